/*
 * Converts field values between record slots, text and QVariant, and orders records by them. A
 * slot is the run of bytes at a field's Offset: numbers, dates and short strings lie in it, long
 * strings and memos are reached through a reference. SetFieldFromItem hands strings and unusual
 * kinds to SetFieldFromText; both clear the slot first, then store. GetSlotText goes the other
 * way, and the compare functions read the stored form directly. They must agree that dates are day
 * numbers, times milliseconds, and date-times total milliseconds in a double.
 */
#include "tables/VolgaField.h"

#include "platform/CodePage.h"
#include "tables/ValueText.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstring>

// A vftSmallStr lies in the slot itself with one byte more for its end mark, so Size 20 takes 21
// bytes. Long strings and blob kinds take the size of a reference, whatever their length.
std::uint16_t VolgaStorageSize(TVolgaFieldType Type, int Size)
{
  if (Type == vftSmallStr) {
    return std::uint16_t(Size + 1);
  }
  if (Type == vftString) {
    return KTextRefSize;
  }
  if (IsBlobType(Type)) {
    return KBlobRefSize;
  }
  return std::uint16_t(FixedTypeSize(Type));
}

namespace {
template <typename T>
int CompareNumbers(T A, T B)
{
  // Built from comparisons because a difference could overflow: -2000000000 minus 2000000000 does
  // not fit 32 bits.
  return A < B ? -1 : (B < A ? 1 : 0);
}

int CompareStrings(const char* A, const char* B, bool IgnoreCase)
{
  if (!A || !B) {
    // A missing text sorts before a present one, and two missing ones are equal: 0 - 1 gives -1
    // when only A is missing.
    return (A ? 1 : 0) - (B ? 1 : 0);
  }
  return CompareText8(A, int(std::strlen(A)), B, int(std::strlen(B)), IgnoreCase);
}

int CompareMemos(const std::uint8_t* A, const std::uint8_t* B, bool IgnoreCase)
{
  const char* DataA = reinterpret_cast<const char*>(SlotBlobData(A));
  const char* DataB = reinterpret_cast<const char*>(SlotBlobData(B));
  if (!DataA || !DataB) {
    return (DataA ? 1 : 0) - (DataB ? 1 : 0);
  }
  return CompareText8(DataA, int(SlotBlobLength(A)), DataB, int(SlotBlobLength(B)), IgnoreCase);
}

int CompareSmallStr(const std::uint8_t* A, const std::uint8_t* B, const TVolgaField& Field, bool IgnoreCase)
{
  const char* TextA = reinterpret_cast<const char*>(A);
  const char* TextB = reinterpret_cast<const char*>(B);
  // The search for the end stops at DataSize, so a text that fills its slot does not run into the
  // next field.
  const int LengthA = int(strnlen(TextA, Field.DataSize));
  const int LengthB = int(strnlen(TextB, Field.DataSize));
  // A right-aligned text field orders like a number: shorter first.
  if (Field.Align == 1 && LengthA != LengthB) {
    // "9" against "10" gives 1 - 2 = -1, so 9 comes first. Texts of equal length are compared as
    // text below.
    return LengthA - LengthB;
  }
  return CompareText8(TextA, LengthA, TextB, LengthB, IgnoreCase);
}
}  // namespace

int CompareFieldValues(const std::uint8_t* A, const std::uint8_t* B, const TVolgaField& Field, bool IgnoreCase)
{
  switch (Field.DataType) {
    case vftSmallInt:
      return CompareNumbers(ReadSlot<std::int16_t>(A), ReadSlot<std::int16_t>(B));
    case vftInteger:
    case vftAutoInc:
    case vftDate:
    case vftTime:
      return CompareNumbers(ReadSlot<std::int32_t>(A), ReadSlot<std::int32_t>(B));
    case vftLargeInt:
      return CompareNumbers(ReadSlot<std::int64_t>(A), ReadSlot<std::int64_t>(B));
    case vftBoolean: {
      const bool TrueA = ReadSlot<std::int16_t>(A) != 0;
      const bool TrueB = ReadSlot<std::int16_t>(B) != 0;
      // True sorts before false, and any value other than 0 counts as true.
      return TrueA == TrueB ? 0 : (TrueA ? -1 : 1);
    }
    case vftDouble:
    case vftCurrency:
    case vftDateTime:
      return CompareNumbers(ReadSlot<double>(A), ReadSlot<double>(B));
    case vftSmallStr:
      return CompareSmallStr(A, B, Field, IgnoreCase);
    case vftString:
      return CompareStrings(SlotText(A), SlotText(B), IgnoreCase);
    case vftMemo:
    case vftFmtMemo:
      return CompareMemos(A, B, IgnoreCase);
    default:
      return 0;
  }
}

int CompareRecordsByFields(const std::uint8_t* RecA, const std::uint8_t* RecB, const TVolgaFieldList& Fields, int Count)
{
  // A Count that is negative or too large means all fields; 0 compares none and gives 0. Later
  // fields matter only while the earlier ones are equal, and letter case counts here.
  const int Used = Count < 0 || Count > int(Fields.size()) ? int(Fields.size()) : Count;
  for (int I = 0; I < Used; ++I) {
    const TVolgaField& Field = *Fields[size_t(I)];
    const int Result = CompareFieldValues(RecA + Field.Offset, RecB + Field.Offset, Field, false);
    if (Result != 0) {
      return Result;
    }
  }
  return 0;
}

namespace {
bool IsTrueText(const QByteArray& Text)
{
  // "ДА" as the Cyrillic code page wrote it, before any decoding.
  if (Text == QByteArray("\xC4\xC0")) {
    return true;
  }
  // The decoded text may be in either letter case. "Yes" has to stay in the list, as it is what
  // GetSlotText writes for true.
  const QString Upper = DecodeText8(Text).toUpper();
  return Upper == QLatin1String("TRUE") || Upper == QLatin1String("YES") || Upper == QLatin1String("T") ||
         Upper == QLatin1String("1") || Upper == QStringLiteral(u"ДА");
}

void StoreInteger(std::uint8_t* Dest, TVolgaFieldType Type, std::int64_t Value)
{
  if (Type == vftSmallInt) {
    WriteSlot<std::int16_t>(Dest, std::int16_t(Value));
  } else if (Type == vftLargeInt) {
    WriteSlot<std::int64_t>(Dest, Value);
  } else {
    WriteSlot<std::int32_t>(Dest, std::int32_t(Value));
  }
}

void StoreDateTime(std::uint8_t* Dest, TVolgaFieldType Type, std::int32_t DayNumber, std::int32_t MSecs)
{
  if (Type == vftDate) {
    WriteSlot<std::int32_t>(Dest, DayNumber);
  } else if (Type == vftTime) {
    WriteSlot<std::int32_t>(Dest, MSecs);
  } else {
    // Day 2 at 06:00 is 2 * 86400000 + 21600000 = 194400000; DateTimeText splits it again with the
    // same day length.
    WriteSlot<double>(Dest, double(DayNumber) * 86400000.0 + double(MSecs));
  }
}

void StoreDateTimeText(std::uint8_t* Dest, TVolgaFieldType Type, const QString& Text)
{
  if (Type == vftDate) {
    StoreDateTime(Dest, Type, DayNumberFromDate(ParseDateText(Text)), 0);
  } else if (Type == vftTime) {
    const QTime Time = ParseTimeText(Text);
    StoreDateTime(Dest, Type, 0, MSecsFromTime(Time));
  } else {
    const QDateTime Value = ParseDateTimeText(Text);
    // An invalid result writes nothing, and the slot stays as the caller cleared it.
    if (Value.isValid()) {
      StoreDateTime(Dest, Type, DayNumberFromDate(Value.date()), MSecsFromTime(Value.time()));
    }
  }
}

void StoreTextBytes(std::uint8_t* Dest, const QByteArray& Text, const TVolgaField& Field)
{
  const QByteArray Cut = CutText8(Text, Field.Size);
  if (Field.DataType == vftSmallStr) {
    // No end mark is written after the text, so the slot must have been cleared before the copy.
    std::memcpy(Dest, Cut.constData(), size_t(Cut.size()));
  } else if (Field.DataType == vftString) {
    SetSlotText(Dest, Cut.constData(), int(Cut.size()));
  } else {
    SetSlotBlob(Dest, Cut.constData(), std::uint32_t(Cut.size()));
  }
}
}  // namespace

void SetFieldFromText(std::uint8_t* Dest, const QByteArray& Text, const TVolgaField& Field)
{
  // Cleared first, so that an empty text or a number that cannot be parsed leaves no trace of the
  // old value. For booleans, unknown text stores false.
  ClearSlot(Dest, Field.Slot());
  if (Text.isEmpty()) {
    return;
  }
  const TVolgaFieldType Type = Field.DataType;
  switch (Type) {
    case vftSmallInt:
    case vftInteger:
    case vftAutoInc:
    case vftLargeInt: {
      std::int64_t Value = 0;
      if (ParseIntText(DecodeText8(Text), Value)) {
        StoreInteger(Dest, Type, Value);
      }
      return;
    }
    case vftBoolean:
      WriteSlot<std::int16_t>(Dest, IsTrueText(Text) ? -1 : 0);
      return;
    case vftDouble:
    case vftCurrency: {
      double Value = 0;
      if (ParseFloatText(DecodeText8(Text), Value)) {
        WriteSlot<double>(Dest, Value);
      }
      return;
    }
    case vftDate:
    case vftTime:
    case vftDateTime:
      StoreDateTimeText(Dest, Type, DecodeText8(Text));
      return;
    case vftSmallStr:
    case vftString:
    case vftMemo:
    case vftFmtMemo:
      StoreTextBytes(Dest, Text, Field);
      return;
    default:
      return;
  }
}

void SetFieldFromItem(std::uint8_t* Dest, const QVariant& Item, const TVolgaField& Field)
{
  ClearSlot(Dest, Field.Slot());
  const TVolgaFieldType Type = Field.DataType;
  switch (Item.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
      SetFieldFromText(Dest, Item.typeId() == QMetaType::QByteArray ? Item.toByteArray() : EncodeText8(Item.toString()),
                       Field);
      return;
    case QMetaType::Bool:
      if (Type == vftBoolean) {
        WriteSlot<std::int16_t>(Dest, Item.toBool() ? -1 : 0);
      } else {
        SetFieldFromText(Dest, Item.toBool() ? "1" : "0", Field);
      }
      return;
    case QMetaType::Double:
    case QMetaType::Float:
      if (Type == vftDate || Type == vftTime || Type == vftDateTime) {
        const double Serial = Item.toDouble();
        // A floating-point item for a date kind is a serial date and is split into day and
        // milliseconds. Integer items skip this and are stored below as they come, so for vftDate
        // they must already be a day number.
        StoreDateTime(Dest, Type, DayNumberFromSerial(Serial), MSecsFromSerial(Serial));
        return;
      }
      [[fallthrough]];
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      if (Type == vftDouble || Type == vftCurrency || Type == vftDateTime) {
        WriteSlot<double>(Dest, Item.toDouble());
      } else if (Type == vftBoolean) {
        WriteSlot<std::int16_t>(Dest, Item.toDouble() != 0 ? -1 : 0);
      } else if (FixedTypeSize(Type) > 0) {
        // Halves go away from zero: 2.5 is stored as 3 and -2.5 as -3.
        StoreInteger(Dest, Type, std::int64_t(std::llround(Item.toDouble())));
      } else {
        SetFieldFromText(Dest, EncodeText8(Item.toString()), Field);
      }
      return;
    default:
      // QDate, QTime and QDateTime items have no case above, so they arrive here and are parsed
      // again from their text. An invalid item leaves the slot cleared.
      if (Item.isValid() && Item.canConvert<QString>()) {
        SetFieldFromText(Dest, EncodeText8(Item.toString()), Field);
      }
      return;
  }
}

namespace {
// The first character of the locale's short date format that is neither a
// letter nor a blank; "/" when it has none.
QString LocaleDateSeparator()
{
  const QString Format = QLocale().dateFormat(QLocale::ShortFormat);
  for (const QChar C : Format) {
    if (!C.isLetter() && !C.isSpace()) {
      return QString(C);
    }
  }
  return QStringLiteral("/");
}

QString DateText(std::int32_t DayNumber, bool YearFirst)
{
  const QDate Date = DateFromDayNumber(DayNumber);
  if (!Date.isValid()) {
    return QString();
  }
  if (YearFirst) {
    const QString Sep = LocaleDateSeparator();
    // Where the locale writes dd.MM.yyyy, 5 March 2024 becomes 2024.03.05, which also sorts by
    // date as plain text.
    return Date.toString(QStringLiteral("yyyy%1MM%1dd").arg(Sep));
  }
  return QLocale().toString(Date, QLocale::ShortFormat);
}

QString DateTimeText(double MSecsTotal, bool YearFirst)
{
  // A value of 0 is no date and no time.
  if (MSecsTotal <= 0 || !std::isfinite(MSecsTotal) || MSecsTotal > 1e15) {
    return QString();
  }
  // The 1e15 limit above keeps the day count below 11.6 million, so narrowing it to 32 bits cannot
  // overflow.
  const auto Total = std::int64_t(MSecsTotal);
  const auto Day = std::int32_t(Total / 86400000);
  const QDate Date = DateFromDayNumber(Day);
  const QTime Time = TimeFromMSecs(std::int32_t(Total % 86400000));
  if (!Date.isValid()) {
    return QString();
  }
  if (YearFirst) {
    return DateText(Day, true) + QLatin1Char(' ') + Time.toString(QStringLiteral("HH:mm:ss"));
  }
  return QLocale().toString(QDateTime(Date, Time), QLocale::ShortFormat);
}
}  // namespace

QString GetSlotText(const std::uint8_t* Slot, const TVolgaField& Field, bool YearFirst)
{
  switch (Field.DataType) {
    case vftSmallInt:
      return QString::number(ReadSlot<std::int16_t>(Slot));
    case vftInteger:
    case vftAutoInc:
      return QString::number(ReadSlot<std::int32_t>(Slot));
    case vftLargeInt:
      return QString::number(ReadSlot<std::int64_t>(Slot));
    case vftBoolean:
      return ReadSlot<std::int16_t>(Slot) != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    case vftDouble:
    case vftCurrency:
      return FloatPatternText(ReadSlot<double>(Slot));
    case vftDate:
      return DateText(ReadSlot<std::int32_t>(Slot), YearFirst);
    case vftTime: {
      const std::int32_t MSecs = ReadSlot<std::int32_t>(Slot);
      const QTime Time = TimeFromMSecs(MSecs);
      // A time of 0 counts as empty, as in DateTimeText, so midnight gives no text.
      return MSecs <= 0 || !Time.isValid() ? QString() : QLocale().toString(Time, QLocale::LongFormat);
    }
    case vftDateTime:
      return DateTimeText(ReadSlot<double>(Slot), YearFirst);
    case vftSmallStr:
    case vftString:
    case vftMemo:
    case vftFmtMemo:
      return DecodeText8(SlotBytes(Slot, Field.Slot()));
    default:
      return QStringLiteral("Not Found");
  }
}

int VolgaTypeFromName(const QString& Name)
{
  static const char* const KNames[] = {"Unknown",  "SmallInt", "Integer", "Int64",    "Boolean", "Double",
                                       "Currency", "Date",     "Time",    "DateTime", "AutoInc", "SmallStr",
                                       "String",   "BLOB",     "Memo",    "FmtMemo",  "Graphic"};
  // The position in the list is the result, "SmallInt" giving 1 and "Graphic" 16, so reordering
  // the names changes what callers get. Case must match; an unlisted name gives 0, as "Unknown"
  // does.
  for (int I = 0; I < int(std::size(KNames)); ++I) {
    if (Name == QLatin1String(KNames[I])) {
      return I;
    }
  }
  return 0;
}

// The mutex is created on the first call, which C++ does exactly once even when threads race for
// it. Callers share this one object and do the locking themselves.
std::mutex& VolgaSortLock()
{
  static std::mutex Lock;
  return Lock;
}
