#include "tables/DBFCodePage.h"

#include "platform/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

struct TLanguageDriver {
  quint8 Driver;
  const char* CodePage;
};

// The single-byte code pages of the dBASE and FoxPro language drivers. Drivers
// of multi-byte code pages are left out: a fixed-width field could not be cut
// safely, so such tables fall back to the system code page.
constexpr TLanguageDriver LanguageDrivers[] = {
    {0x01, "IBM437"},       {0x02, "IBM850"},       {0x03, "windows-1252"}, {0x08, "IBM865"},
    {0x09, "IBM437"},       {0x0A, "IBM850"},       {0x0B, "IBM437"},       {0x0D, "IBM437"},
    {0x0E, "IBM850"},       {0x0F, "IBM437"},       {0x10, "IBM850"},       {0x11, "IBM437"},
    {0x12, "IBM850"},       {0x14, "IBM850"},       {0x15, "IBM437"},       {0x16, "IBM850"},
    {0x17, "IBM865"},       {0x18, "IBM437"},       {0x19, "IBM437"},       {0x1A, "IBM850"},
    {0x1B, "IBM437"},       {0x1C, "IBM863"},       {0x1D, "IBM850"},       {0x1F, "IBM852"},
    {0x22, "IBM852"},       {0x23, "IBM852"},       {0x24, "IBM860"},       {0x25, "IBM850"},
    {0x26, "IBM866"},       {0x37, "IBM850"},       {0x40, "IBM852"},       {0x50, "windows-874"},
    {0x57, "windows-1252"}, {0x58, "windows-1252"}, {0x59, "windows-1252"}, {0x64, "IBM852"},
    {0x65, "IBM866"},       {0x66, "IBM865"},       {0x67, "IBM861"},       {0x6A, "IBM737"},
    {0x6B, "IBM857"},       {0x7C, "windows-874"},  {0x7D, "windows-1255"}, {0x7E, "windows-1256"},
    {0xC8, "windows-1250"}, {0xC9, "windows-1251"}, {0xCA, "windows-1254"}, {0xCB, "windows-1253"},
};

QByteArray CodePageOf(quint8 Driver)
{
  for (const TLanguageDriver& entry : LanguageDrivers) {
    if (entry.Driver == Driver && QStringDecoder(entry.CodePage).isValid()) {
      return entry.CodePage;
    }
  }
  return {};
}

}  // namespace

TDBFCodePage::TDBFCodePage(quint8 LanguageDriver) : FLanguageDriver(LanguageDriver), FName(CodePageOf(LanguageDriver))
{
}

QString TDBFCodePage::Decode(const QByteArray& Bytes) const
{
  if (FName.isEmpty()) {
    return DecodeText8(Bytes);
  }
  QStringDecoder decoder(FName.constData(), QStringConverter::Flag::Stateless);
  return decoder.decode(Bytes);
}

QByteArray TDBFCodePage::Encode(const QString& Text, int MaxBytes) const
{
  if (FName.isEmpty()) {
    return EncodeText8Cut(Text, MaxBytes);
  }
  // Every code page of the table is single-byte, so any cut is a character
  // boundary. A character the code page lacks becomes "?": the converter's own
  // substitute may be 0x1A, the table's end mark.
  QStringEncoder encoder(FName.constData(), QStringConverter::Flag::Stateless);
  QByteArray bytes;
  for (qsizetype i = 0; i < Text.size() && bytes.size() < MaxBytes; ++i) {
    const qsizetype length = (Text[i].isHighSurrogate() && i + 1 < Text.size()) ? 2 : 1;
    const QByteArray one = encoder.encode(QStringView(Text).mid(i, length));
    if (encoder.hasError() || one.size() != 1) {
      // The error state sticks: a fresh converter goes on.
      encoder = QStringEncoder(FName.constData(), QStringConverter::Flag::Stateless);
      bytes += '?';
    } else {
      bytes += one;
    }
    i += length - 1;
  }
  return bytes;
}
