#include "platform/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five codes it
// leaves undefined map to the C1 control of the same value, as Windows does.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString DecodeCp1252(const QByteArray& Bytes)
{
  QString text(Bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (unsigned char byte : Bytes) {
    *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(Cp1252High[byte - 0x80]) : QChar(byte);
  }
  return text;
}

bool IsUtf8ContinuationByte(char Byte)
{
  return (static_cast<unsigned char>(Byte) & 0xC0) == 0x80;
}

QString DecodeWith(QStringConverter::Encoding Encoding, const QByteArray& Bytes)
{
  QStringDecoder decoder(Encoding, QStringConverter::Flag::Stateless);
  return decoder.decode(Bytes);
}

// The bytes at P as one word of TWord's size.
template <typename TWord>
quint64 WordAt(const char* P)
{
  TWord word;
  std::memcpy(&word, P, sizeof word);
  return word;
}

}  // namespace

bool IsAscii8(QByteArrayView Bytes)
{
  // No byte may have its high bit set. Eight bytes are read at a time, the
  // last word overlapping the one before; a shorter text is read in two
  // overlapping halves, so no text costs a loop over its last bytes.
  constexpr quint64 HighBits = 0x8080808080808080ULL;
  const char* p = Bytes.data();
  const qsizetype size = Bytes.size();
  quint64 high = 0;
  if (size >= 8) {
    for (qsizetype at = 0; at + 8 <= size; at += 8) {
      high |= WordAt<quint64>(p + at);
    }
    high |= WordAt<quint64>(p + size - 8);
  } else if (size >= 4) {
    high = WordAt<quint32>(p) | WordAt<quint32>(p + size - 4);
  } else if (size > 0) {
    high = uchar(p[0]) | uchar(p[size / 2]) | uchar(p[size - 1]);
  }
  return (high & HighBits) == 0;
}

QString DecodeText8(const QByteArray& Bytes)
{
  // Most texts are ASCII, which reads the same in every code page.
  if (!Bytes.isEmpty() && IsAscii8(Bytes)) {
    return QString::fromLatin1(Bytes);
  }
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(Bytes);
  if (!decoder.hasError()) {
    return text;
  }
  return DecodeCp1252(Bytes);
}

QByteArray EncodeText8(const QString& Text)
{
  return Text.toUtf8();
}

QByteArray CutText8(const QByteArray& Bytes, int MaxBytes)
{
  if (MaxBytes <= 0) {
    return {};
  }
  if (Bytes.size() <= MaxBytes) {
    return Bytes;
  }
  int end = MaxBytes;
  // Step back over continuation bytes to the lead byte that does not fit whole.
  while (end > 0 && IsUtf8ContinuationByte(Bytes[end])) {
    --end;
  }
  return Bytes.left(end);
}

QByteArrayView EncodeText8Into(std::string& Scratch, const QString& Text)
{
  const QChar* characters = Text.constData();
  const qsizetype size = Text.size();
  char16_t all = 0;
  for (qsizetype i = 0; i < size; ++i) {
    all |= characters[i].unicode();
  }
  // Most texts are ASCII: their characters' low bytes, without a new buffer.
  if (all < 0x80) {
    Scratch.resize(size_t(size));
    char* bytes = Scratch.data();
    for (qsizetype i = 0; i < size; ++i) {
      bytes[i] = char(characters[i].unicode());
    }
  } else {
    const QByteArray bytes = EncodeText8(Text);
    Scratch.assign(bytes.constData(), size_t(bytes.size()));
  }
  return QByteArrayView(Scratch.data(), qsizetype(Scratch.size()));
}

QByteArray EncodeText8Cut(const QString& Text, int MaxBytes)
{
  return CutText8(EncodeText8(Text), MaxBytes);
}

TTextEncoding DetectByteOrderMark(const QByteArray& Bytes, int* MarkLength)
{
  TTextEncoding encoding = teNone;
  int length = 0;
  if (Bytes.startsWith("\xEF\xBB\xBF")) {
    encoding = teUtf8;
    length = 3;
  } else if (Bytes.startsWith("\xFF\xFE")) {
    encoding = teUtf16LE;
    length = 2;
  } else if (Bytes.startsWith("\xFE\xFF")) {
    encoding = teUtf16BE;
    length = 2;
  }
  if (MarkLength) {
    *MarkLength = length;
  }
  return encoding;
}

QString DecodeTextFile(const QByteArray& Bytes, TTextEncoding Encoding)
{
  int markLength = 0;
  const TTextEncoding marked = DetectByteOrderMark(Bytes, &markLength);
  if (Encoding == teNone) {
    Encoding = marked;
  } else if (marked != Encoding) {
    markLength = 0;
  }
  const QByteArray body = Bytes.mid(markLength);
  switch (Encoding) {
    case teUtf8:
      return DecodeWith(QStringConverter::Utf8, body);
    case teUtf16LE:
      return DecodeWith(QStringConverter::Utf16LE, body);
    case teUtf16BE:
      return DecodeWith(QStringConverter::Utf16BE, body);
    case teNone:
      break;
  }
  return DecodeText8(body);
}

QByteArray EncodeText(const QString& Text, TTextEncoding Encoding)
{
  switch (Encoding) {
    case teUtf16LE:
      return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless).encode(Text);
    case teUtf16BE:
      return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless).encode(Text);
    case teUtf8:
    case teNone:
      break;
  }
  return EncodeText8(Text);
}
