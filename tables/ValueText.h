#pragma once
// Texts of stored values for both table engines: integer and floating parses
// that read "," and "." alike, the shortest float text and the "0.######"
// pattern in the user's locale, day numbers (1 = 1 January of year 1) and
// milliseconds of the day, and 8-bit text comparison. Stateless; any thread.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>

// Decimal integer; blanks around it allowed. False for anything else.
bool ParseIntText(const QString& Text, std::int64_t& Value);
// Floating number with "," or "." (or the locale's separator) as decimal
// separator and an optional exponent. False for anything else.
bool ParseFloatText(const QString& Text, double& Value);
// The shortest text that reads back as Value, with the locale's separator.
QString FloatText(double Value);
// Value with at most six decimals, trailing zeros dropped ("0.######").
QString FloatPatternText(double Value);

// Day number: one plus the days since 0001-01-01; 0 is no date.
std::int32_t DayNumberFromDate(const QDate& Date);
QDate DateFromDayNumber(std::int32_t DayNumber);
std::int32_t MSecsFromTime(const QTime& Time);
QTime TimeFromMSecs(std::int32_t MSecs);
// Day serial (days since 1899-12-30) to day number and milliseconds.
std::int32_t DayNumberFromSerial(double Serial);
std::int32_t MSecsFromSerial(double Serial);

// Dates and times in the user's locale; invalid values for a text that does
// not read.
QDate ParseDateText(const QString& Text);
QTime ParseTimeText(const QString& Text);
QDateTime ParseDateTimeText(const QString& Text);

// Two 8-bit texts: an empty one sorts first (difference of lengths), else the
// common leading part decides (IgnoreCase: the locale's comparison without
// regard to case, else byte values), else the shorter sorts first.
int CompareText8(const char* A, int LengthA, const char* B, int LengthB, bool IgnoreCase);
