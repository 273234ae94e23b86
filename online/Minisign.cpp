#include "online/Minisign.h"

#include <QList>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int cKeyIdBytes = 8;
constexpr int cPublicKeyBytes = 32;
constexpr int cSignatureBytes = 64;
const QByteArray cTrustedPrefix = QByteArrayLiteral("trusted comment: ");

// The lines of a minisign file that are not its untrusted comment.
QList<QByteArray> ContentLines(const QByteArray& Text)
{
  QList<QByteArray> lines;
  for (const QByteArray& line : Text.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.isEmpty() && !trimmed.startsWith("untrusted comment:")) {
      lines.append(trimmed);
    }
  }
  return lines;
}

QByteArray Base64(const QByteArray& Text)
{
  const auto decoded = QByteArray::fromBase64Encoding(Text, QByteArray::AbortOnBase64DecodingErrors);
  return decoded ? *decoded : QByteArray();
}

bool Ed25519Verify(const QByteArray& Key, const QByteArray& Message, const QByteArray& Signature)
{
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(Key.constData()),
                                  size_t(Key.size())),
      EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(Signature.constData()),
                          size_t(Signature.size()), reinterpret_cast<const unsigned char*>(Message.constData()),
                          size_t(Message.size())) == 1;
}

QByteArray Blake2b512(const QByteArray& Data)
{
  QByteArray digest(EVP_MAX_MD_SIZE, '\0');
  unsigned int length = 0;
  if (EVP_Digest(Data.constData(), size_t(Data.size()), reinterpret_cast<unsigned char*>(digest.data()), &length,
                 EVP_blake2b512(), nullptr) != 1) {
    return {};
  }
  digest.truncate(int(length));
  return digest;
}

}  // namespace

bool VerifyMinisign(const QByteArray& Data, const QByteArray& Signature, const QByteArray& PublicKey, QString& Error)
{
  const QList<QByteArray> keyLines = ContentLines(PublicKey);
  const QByteArray key = keyLines.isEmpty() ? QByteArray() : Base64(keyLines.first());
  if (key.size() != 2 + cKeyIdBytes + cPublicKeyBytes || !key.startsWith("Ed")) {
    Error = QStringLiteral("the public key is not a minisign key");
    return false;
  }
  const QList<QByteArray> lines = ContentLines(Signature);
  const QByteArray signature = lines.isEmpty() ? QByteArray() : Base64(lines.first());
  if (lines.size() < 3 || signature.size() != 2 + cKeyIdBytes + cSignatureBytes ||
      !lines.at(1).startsWith(cTrustedPrefix)) {
    Error = QStringLiteral("the signature file is damaged");
    return false;
  }
  if (signature.mid(2, cKeyIdBytes) != key.mid(2, cKeyIdBytes)) {
    Error = QStringLiteral("the file was signed with another key");
    return false;
  }
  const QByteArray algorithm = signature.left(2);
  if (algorithm != "Ed" && algorithm != "ED") {
    Error = QStringLiteral("the signature algorithm is unknown");
    return false;
  }
  const QByteArray publicKey = key.mid(2 + cKeyIdBytes);
  const QByteArray fileSignature = signature.mid(2 + cKeyIdBytes);
  const QByteArray message = algorithm == "ED" ? Blake2b512(Data) : Data;
  const QByteArray trustedComment = lines.at(1).mid(cTrustedPrefix.size());
  if (message.isEmpty() != Data.isEmpty() || !Ed25519Verify(publicKey, message, fileSignature) ||
      !Ed25519Verify(publicKey, fileSignature + trustedComment, Base64(lines.at(2)))) {
    Error = QStringLiteral("the signature does not match the file");
    return false;
  }
  return true;
}
