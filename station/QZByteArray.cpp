/*
 * Edits, cuts, searches and converts a byte string held in one QByteArray. Positions and lengths
 * outside the array are mostly clamped or answered with an empty result, so callers can work on
 * short replies without checking first; SetByte is the exception. The cutting methods build on
 * each other: MidFrom finds its delimiters with IndexAt and LastIndexAt and ends in Mid, which
 * does the clamping.
 */
#include "station/QZByteArray.h"

#include "Utils/FileUtils.h"
#include "Utils/StringUtils.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace {

// Gives -1 for anything but a hex digit, also for a character outside Latin-1, which toLatin1
// turns into 0. For 'c' it is 99 - 97 + 10 = 12.
int HexDigit(QChar Char)
{
  const char c = Char.toLatin1();
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

}  // namespace

void TQZByteArray::SetByteArrayLength(int N)
{
  if (N != Length()) {
    FByteArray.resize(qMax(N, 0), '\0');
  }
}

quint8 TQZByteArray::GetByte(int Pos) const
{
  return Pos >= 0 && Pos < Length() ? quint8(FByteArray[Pos]) : 0;
}

void TQZByteArray::SetByte(int Pos, quint8 B)
{
  // Checked in debug builds only; the caller must keep to the range.
  Q_ASSERT(Pos >= 0 && Pos < Length());
  FByteArray[Pos] = char(B);
}

void TQZByteArray::CopyFromUtf16(const QString& Text)
{
  // No terminator is added. On a little-endian machine "AB" becomes 41 00 42 00, of which
  // AsAnsiStr would return just "A".
  FByteArray = QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
}

QByteArray TQZByteArray::AsAnsiStr() const
{
  const qsizetype zero = FByteArray.indexOf('\0');
  return zero < 0 ? FByteArray : FByteArray.left(zero);
}

QString TQZByteArray::AsStr() const
{
  return DecodeText8(AsAnsiStr());
}

QString TQZByteArray::AsString() const
{
  return QString(reinterpret_cast<const QChar*>(FByteArray.constData()), Length() / 2);
}

bool TQZByteArray::Insert(int Pos, QByteArrayView Bytes)
{
  if (Bytes.isEmpty() || Pos < 0 || Pos > Length()) {
    return false;
  }
  FByteArray.insert(Pos, Bytes);
  return true;
}

void TQZByteArray::Delete(int Pos, int Len)
{
  if (Pos < 0 || Pos >= Length() || Len <= 0) {
    return;
  }
  // With 5 bytes, Delete(3, 10) removes min(10, 2) = 2 bytes.
  FByteArray.remove(Pos, qMin(Len, Length() - Pos));
}

void TQZByteArray::DeleleAfter(int Pos)
{
  if (Pos + 1 < Length()) {
    FByteArray.truncate(qMax(Pos + 1, 0));
  }
}

void TQZByteArray::DeleleLast(int Num)
{
  if (Num > 0) {
    FByteArray.chop(qMin(Num, Length()));
  }
}

TQZByteArray TQZByteArray::Mid(int Pos, int Len) const
{
  if (Pos < 0) {
    // Mid(-2, 5) becomes Mid(0, 3): the two positions before the start count as used up.
    Len += Pos;
    Pos = 0;
  }
  if (Len <= 0 || Pos >= Length()) {
    return {};
  }
  return TQZByteArray(FByteArray.mid(Pos, qMin(Len, Length() - Pos)));
}

TQZByteArray TQZByteArray::MidFrom(QByteArrayView Arr1, QByteArrayView Arr2, TPosFrom PosFrom1, TPosFrom PosFrom2) const
{
  int start = 0;
  if (!Arr1.isEmpty()) {
    start = PosFrom1 == pfBegin ? IndexAt(Arr1) : LastIndexAt(Arr1);
    if (start < 0) {
      return {};
    }
    start += int(Arr1.size());
  }
  int end = Length();
  if (!Arr2.isEmpty()) {
    end = PosFrom2 == pfBegin ? IndexAt(Arr2) : LastIndexAt(Arr2);
    if (end < 0) {
      return {};
    }
  }
  // MidFromPos includes its end, hence end - 1. In "FA014;" with "FA" and ";" start is 2 and end
  // is 5, giving "014". If end lies before start the length is negative and Mid returns an empty
  // array.
  return MidFromPos(start, end - 1);
}

int TQZByteArray::IndexAt(QByteArrayView Other, int BeginPos) const
{
  if (Other.isEmpty() || BeginPos >= Length()) {
    return -1;
  }
  return int(FByteArray.indexOf(Other, qMax(BeginPos, 0)));
}

int TQZByteArray::LastIndexAt(QByteArrayView Other) const
{
  // QByteArray would report a match for an empty pattern, so that case is answered here.
  return Other.isEmpty() ? -1 : int(FByteArray.lastIndexOf(Other));
}

void TQZByteArray::SetMask(const TQZByteArray& Mask)
{
  for (int i = 0; i < Length(); ++i) {
    // GetByte returns 0 past the end of a shorter mask, which clears the remaining bytes.
    FByteArray[i] = char(GetByte(i) & Mask.GetByte(i));
  }
}

void TQZByteArray::Fill(char Ch, int FillSize)
{
  const int count = FillSize < 0 || FillSize > Length() ? Length() : FillSize;
  std::fill_n(FByteArray.begin(), count, Ch);
}

void TQZByteArray::Reverse()
{
  std::reverse(FByteArray.begin(), FByteArray.end());
}

void TQZByteArray::ReplaceByte(quint8 SourceByte, quint8 DestByte)
{
  FByteArray.replace(char(SourceByte), char(DestByte));
}

QString TQZByteArray::AsHexStr(bool SpaceBetweenByte) const
{
  return QString::fromLatin1(FByteArray.toHex(SpaceBetweenByte ? ' ' : '\0').toUpper());
}

void TQZByteArray::FromHexStr(const QString& Str, bool SpaceBetweenByte)
{
  QString digits = Str;
  if (SpaceBetweenByte) {
    digits.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
  }
  // Collected apart from FByteArray, so a bad pair can throw with the old content still in place.
  // "FE.94" without its dot gives 15 * 16 + 14 = 254 and 9 * 16 + 4 = 148.
  QByteArray bytes;
  bytes.reserve(digits.size() / 2);
  for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
    const int high = HexDigit(digits[i]);
    const int low = HexDigit(digits[i + 1]);
    if (high < 0 || low < 0) {
      throw EConvertError(QStringLiteral("'%1' is not a valid hex byte").arg(digits.mid(i, 2)).toStdString());
    }
    bytes.append(char(high * 16 + low));
  }
  FByteArray = bytes;
}

bool TQZByteArray::SaveToFile(const QString& FileName) const
{
  return WriteToFile(FileName, FByteArray);
}

bool TQZByteArray::ReadFromFile(const QString& FileName)
{
  // The "::" is needed: the member of the same name hides the global function.
  return ::ReadFromFile(FileName, FByteArray);
}
