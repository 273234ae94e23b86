#pragma once
// The one source of UTC time stamps (QSO times, spot times, the clock, the
// maps' day and night), with the program's own time-zone setting, and the
// local time and greeting of a DX station. Worker threads read the time while
// the main thread may re-read the settings: each setting is one atomic value,
// written only by ReadTimeSetup on the main thread.

#include <QDateTime>
#include <QString>

class TQZIniFile;

// TimeSetup/UseTimeZone (default true) and TimeSetup/UTC (hours, default 0).
void ReadTimeSetup(const TQZIniFile& IniFile);

// Days to add to local time to get UTC: from the system's zone data when
// UseTimeZone is set (its real offset now, daylight saving included, whatever
// its size), else the manual hours / 24.
double GetUTCOffset();
// The current UTC time (Qt::UTC). With UseTimeZone it is the system clock's
// UTC; otherwise the local time plus the manual offset.
QDateTime NowUTC();
QDateTime NowUTCToMinute();

// Rounds to the nearest whole millisecond (a half to the even neighbour),
// then drops seconds and milliseconds. Serial form: a day serial from
// 1899-12-30 on.
double TruncToMinute(double DateTime);
QDateTime TruncToMinute(const QDateTime& DateTime);

// NowUTC minus the UTC hours of Call's country; NowUTC for an empty call.
QDateTime GetDXLocalTime(const QString& Call);
// "GM" for a day fraction from 0.2 to 0.5, "GD" above 0.5 up to 0.75, else
// "GE"; the first form at the DX station's local time.
QString GetGreetingForTime(const QString& Call);
QString GetGreetingForDayFraction(double Fraction);
