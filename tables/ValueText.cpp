#include "tables/ValueText.h"

#include "platform/CodePage.h"

#include <QLocale>

#include <cmath>
#include <cstring>

namespace {
// The user's locale without group separators, so that texts read back.
QLocale NumberLocale()
{
  QLocale Locale;
  Locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return Locale;
}

constexpr std::int64_t KMSecsPerDay = 86400000;
// Day number of 1899-12-30, the day serials' day 0.
constexpr std::int32_t KSerialDayZero = 693594;
}  // namespace

bool ParseIntText(const QString& Text, std::int64_t& Value)
{
  bool Ok = false;
  const qlonglong Parsed = Text.trimmed().toLongLong(&Ok, 10);
  Value = Ok ? Parsed : 0;
  return Ok;
}

bool ParseFloatText(const QString& Text, double& Value)
{
  QString Plain = Text.trimmed();
  const QString LocaleSep = QLocale().decimalPoint();
  if (!LocaleSep.isEmpty()) {
    Plain.replace(LocaleSep, QStringLiteral("."));
  }
  Plain.replace(QLatin1Char(','), QLatin1Char('.'));
  bool Ok = false;
  const double Parsed = QLocale::c().toDouble(Plain, &Ok);
  Value = Ok ? Parsed : 0.0;
  return Ok;
}

QString FloatText(double Value)
{
  return NumberLocale().toString(Value, 'g', QLocale::FloatingPointShortest);
}

QString FloatPatternText(double Value)
{
  QString Text = NumberLocale().toString(Value, 'f', 6);
  const QString Sep = NumberLocale().decimalPoint();
  if (Text.contains(Sep)) {
    while (Text.endsWith(QLatin1Char('0'))) {
      Text.chop(1);
    }
    if (Text.endsWith(Sep)) {
      Text.chop(Sep.size());
    }
  }
  if (Text == QLatin1String("-0")) {
    Text = QStringLiteral("0");
  }
  return Text;
}

std::int32_t DayNumberFromDate(const QDate& Date)
{
  if (!Date.isValid()) {
    return 0;
  }
  return std::int32_t(Date.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1);
}

QDate DateFromDayNumber(std::int32_t DayNumber)
{
  if (DayNumber <= 0) {
    return QDate();
  }
  return QDate::fromJulianDay(QDate(1, 1, 1).toJulianDay() + DayNumber - 1);
}

std::int32_t MSecsFromTime(const QTime& Time)
{
  return Time.isValid() ? Time.msecsSinceStartOfDay() : 0;
}

QTime TimeFromMSecs(std::int32_t MSecs)
{
  if (MSecs < 0 || MSecs >= KMSecsPerDay) {
    return QTime();
  }
  return QTime::fromMSecsSinceStartOfDay(MSecs);
}

std::int32_t DayNumberFromSerial(double Serial)
{
  if (!std::isfinite(Serial) || std::fabs(Serial) > 3.0e6) {
    return 0;
  }
  return std::int32_t(std::trunc(Serial)) + KSerialDayZero;
}

std::int32_t MSecsFromSerial(double Serial)
{
  if (!std::isfinite(Serial) || std::fabs(Serial) > 3.0e6) {
    return 0;
  }
  const double Fraction = std::fabs(Serial - std::trunc(Serial));
  return std::int32_t(std::llround(Fraction * double(KMSecsPerDay)) % KMSecsPerDay);
}

QDate ParseDateText(const QString& Text)
{
  const QString Trimmed = Text.trimmed();
  QDate Date = QLocale().toDate(Trimmed, QLocale::ShortFormat);
  if (!Date.isValid()) {
    Date = QDate::fromString(Trimmed, Qt::ISODate);
  }
  return Date;
}

QTime ParseTimeText(const QString& Text)
{
  const QString Trimmed = Text.trimmed();
  QTime Time = QLocale().toTime(Trimmed, QLocale::LongFormat);
  if (!Time.isValid()) {
    Time = QLocale().toTime(Trimmed, QLocale::ShortFormat);
  }
  if (!Time.isValid()) {
    Time = QTime::fromString(Trimmed, Qt::ISODate);
  }
  return Time;
}

QDateTime ParseDateTimeText(const QString& Text)
{
  const QString Trimmed = Text.trimmed();
  QDateTime Value = QLocale().toDateTime(Trimmed, QLocale::ShortFormat);
  if (!Value.isValid()) {
    Value = QDateTime::fromString(Trimmed, Qt::ISODate);
  }
  if (!Value.isValid()) {
    const QDate Date = ParseDateText(Trimmed);
    if (Date.isValid()) {
      Value = QDateTime(Date, QTime(0, 0));
    }
  }
  return Value;
}

int CompareText8(const char* A, int LengthA, const char* B, int LengthB, bool IgnoreCase)
{
  if (LengthA == 0 || LengthB == 0) {
    return LengthA - LengthB;
  }
  const int Common = LengthA < LengthB ? LengthA : LengthB;
  int Result = 0;
  if (IgnoreCase) {
    // The common part is cut at a character boundary on both sides.
    const QString TextA = DecodeText8(CutText8(QByteArray::fromRawData(A, LengthA), Common)).toCaseFolded();
    const QString TextB = DecodeText8(CutText8(QByteArray::fromRawData(B, LengthB), Common)).toCaseFolded();
    Result = QString::localeAwareCompare(TextA, TextB);
  } else {
    Result = std::memcmp(A, B, size_t(Common));
  }
  if (Result != 0) {
    return Result < 0 ? -1 : 1;
  }
  return LengthA - LengthB;
}
