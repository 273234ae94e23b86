#include "Utils/ProtectedData.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <memory>
#include <mutex>

namespace {

const QString Prefix = QStringLiteral("{ZQP1}");
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
// Binds the cipher text to its purpose, so it can't be taken for another kind.
const QByteArray AssociatedData = QByteArrayLiteral("Zelqo protected text 1");

// Serialises making the key file within this process; link() below makes it
// safe between processes.
std::mutex KeyLock;

QString ConfigFolder()
{
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty()) {
    base = QDir::homePath() + QStringLiteral("/.config");
  }
  return base + QStringLiteral("/Zelqo");
}

void ShowKeyError(const QString& What)
{
  MSG(What + QStringLiteral("\r\n") + ProtectedDataKeyFile(), QStringLiteral("Error!"), mbOK | mbIconError, false);
}

bool ReadKeyFile(const QString& FileName, QByteArray& Key)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  Key = file.readAll();
  return Key.size() == KeySize;
}

// Writes a new random key to a private temporary file and links it into
// place; when another process won the race, its key is used.
bool CreateKeyFile(const QString& FileName, QByteArray& Key)
{
  const QString folder = ConfigFolder();
  if (!QDir().mkpath(folder)) {
    return false;
  }
  ::chmod(QFile::encodeName(folder).constData(), 0700);
  Key.resize(KeySize);
  if (RAND_bytes(reinterpret_cast<unsigned char*>(Key.data()), KeySize) != 1) {
    return false;
  }
  const QByteArray temp = QFile::encodeName(FileName + QStringLiteral(".%1.tmp").arg(::getpid()));
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  const bool written = ::write(fd, Key.constData(), KeySize) == KeySize && ::fsync(fd) == 0;
  ::close(fd);
  const bool linked = written && ::link(temp.constData(), QFile::encodeName(FileName).constData()) == 0;
  const int linkError = errno;
  ::unlink(temp.constData());
  if (linked) {
    return true;
  }
  return written && linkError == EEXIST && ReadKeyFile(FileName, Key);
}

bool LoadKey(QByteArray& Key, bool Create)
{
  std::lock_guard lock(KeyLock);
  const QString fileName = ProtectedDataKeyFile();
  if (ReadKeyFile(fileName, Key)) {
    return true;
  }
  return Create && !QFile::exists(fileName) && CreateKeyFile(fileName, Key);
}

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool Encrypt(const QByteArray& Key, const QByteArray& Plain, QByteArray& Sealed)
{
  TCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  QByteArray nonce(NonceSize, Qt::Uninitialized);
  if (!ctx || RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), NonceSize) != 1) {
    return false;
  }
  const auto* key = reinterpret_cast<const unsigned char*>(Key.constData());
  const auto* iv = reinterpret_cast<const unsigned char*>(nonce.constData());
  QByteArray cipher(Plain.size() + TagSize, Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(cipher.data());
  int length = 0;
  int final = 0;
  const bool ok =
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key, iv) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(AssociatedData.constData()),
                        AssociatedData.size()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(Plain.constData()),
                        Plain.size()) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), out + length, &final) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, out + length + final) == 1;
  if (!ok) {
    return false;
  }
  cipher.resize(length + final + TagSize);
  Sealed = nonce + cipher;
  return true;
}

bool Decrypt(const QByteArray& Key, const QByteArray& Sealed, QByteArray& Plain)
{
  if (Sealed.size() < NonceSize + TagSize) {
    return false;
  }
  TCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  const int cipherSize = Sealed.size() - NonceSize - TagSize;
  const auto* iv = reinterpret_cast<const unsigned char*>(Sealed.constData());
  const auto* in = iv + NonceSize;
  QByteArray tag = Sealed.right(TagSize);
  QByteArray plain(cipherSize, Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int length = 0;
  int final = 0;
  const bool ok =
      ctx &&
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(Key.constData()),
                         iv) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(AssociatedData.constData()),
                        AssociatedData.size()) == 1 &&
      EVP_DecryptUpdate(ctx.get(), out, &length, in, cipherSize) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), out + length, &final) == 1;
  if (!ok) {
    return false;
  }
  plain.resize(length + final);
  Plain = plain;
  return true;
}

// The protected form of a non-empty Plain; false with the error's text when
// the key can't be made or used.
bool Seal(const QString& Plain, QString& Stored, QString& Problem)
{
  QByteArray key;
  QByteArray sealed;
  if (!LoadKey(key, true)) {
    Problem = QStringLiteral("Can not make or read the key that protects passwords:");
    return false;
  }
  if (!Encrypt(key, Plain.toUtf8(), sealed)) {
    Problem = QStringLiteral("Can not protect the password with the key");
    return false;
  }
  Stored = Prefix + QString::fromLatin1(sealed.toBase64());
  return true;
}

// The key of a "Key=Value" line of ReadSection.
QString KeyOf(const QString& Line)
{
  return Line.left(Line.indexOf(QLatin1Char('='))).trimmed();
}

}  // namespace

const TSecretSetting SecretSettings[] = {
    {"LoTW", "Password"},   {"LoTW", "TQSLPassword"}, {"eQSL", "Password"},       {"HRDlog", "Password"},
    {"HamQTH", "Password"}, {"ClubLog", "Password"},  {"ClubLog", "APIKey"},      {"QRZCOM", "Password"},
    {"QRZCOM", "KEY"},      {"QRZRU", "Password"},    {"EmailSetup", "Password"},
};
const int SecretSettingCount = int(std::size(SecretSettings));

bool IsSecretSetting(const QString& Section, const QString& Ident)
{
  if (Ident.endsWith(QLatin1String("Password"), Qt::CaseInsensitive)) {
    return true;
  }
  for (int i = 0; i < SecretSettingCount; ++i) {
    if (Section.compare(QLatin1String(SecretSettings[i].Section), Qt::CaseInsensitive) == 0 &&
        Ident.compare(QLatin1String(SecretSettings[i].Ident), Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

int ProtectPlainSecrets(TQZIniFile& IniFile)
{
  int rewritten = 0;
  QStringList sections;
  IniFile.GetSectionList(sections);
  for (const QString& section : sections) {
    QStringList lines;
    IniFile.ReadSection(section, lines);
    for (const QString& line : lines) {
      const QString ident = KeyOf(line);
      const QString stored = IniFile.ReadString(section, ident, QString());
      if (stored.isEmpty() || IsProtectedText(stored) || !IsSecretSetting(section, ident)) {
        continue;
      }
      QString sealed;
      QString problem;
      if (!Seal(stored, sealed, problem)) {
        ShowKeyError(problem);
        return -1;
      }
      IniFile.WriteString(section, ident, sealed);
      ++rewritten;
    }
  }
  return rewritten;
}

int ProtectPlainSecretsInDataFolder(const QString& DataFolder)
{
  int rewritten = 0;
  QDirIterator files(QDir(DataFolder).filePath(QStringLiteral("INI")), {QStringLiteral("*.ini")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    TQZIniFile file(files.next());
    file.SaveWhenExit = false;
    const int count = ProtectPlainSecrets(file);
    if (count < 0) {
      break;  // no usable key: the other files would fail the same way
    }
    if (count > 0 && file.SaveAnyWay()) {
      rewritten += count;
      WriteProgramLog(QStringLiteral("Plain secrets protected: %1 in %2").arg(count).arg(file.FileName()));
    }
  }
  return rewritten;
}

QString ProtectedDataKeyFile()
{
  return ConfigFolder() + QStringLiteral("/ProtectedData.key");
}

bool IsProtectedText(const QString& Stored)
{
  return Stored.startsWith(Prefix);
}

QString ProtectText(const QString& Plain)
{
  if (Plain.isEmpty()) {
    return QString();
  }
  QString stored;
  QString problem;
  if (!Seal(Plain, stored, problem)) {
    ShowKeyError(problem);
    return QString();
  }
  return stored;
}

bool UnprotectText(const QString& Stored, QString& Plain)
{
  Plain.clear();
  if (!IsProtectedText(Stored)) {
    Plain = Stored;
    return true;
  }
  QByteArray key;
  QByteArray plain;
  const auto decoded =
      QByteArray::fromBase64Encoding(Stored.mid(Prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || !LoadKey(key, false) || !Decrypt(key, *decoded, plain)) {
    return false;
  }
  Plain = QString::fromUtf8(plain);
  return true;
}

void WriteProtectedString(TQZIniFile& IniFile, const QString& Section, const QString& Ident, const QString& Plain)
{
  const QString stored = ProtectText(Plain);
  // A secret that could not be protected is not written in the clear.
  if (stored.isEmpty() && !Plain.isEmpty()) {
    return;
  }
  IniFile.WriteString(Section, Ident, stored);
}

QString ReadProtectedString(TQZIniFile& IniFile, const QString& Section, const QString& Ident)
{
  const QString stored = IniFile.ReadString(Section, Ident, QString());
  QString plain;
  UnprotectText(stored, plain);
  // A plain value of an older file is protected in the store, so the next
  // save leaves it out of the clear. Without a usable key it stays as it
  // is: the read still gives it, and the next write shows the key's error.
  QString sealed;
  QString problem;
  if (!stored.isEmpty() && !IsProtectedText(stored) && Seal(plain, sealed, problem)) {
    IniFile.WriteString(Section, Ident, sealed);
  }
  return plain;
}
