#pragma once
// Day serials, the old platform's stored form of dates and times: whole days
// since 1899-12-30, the time of day as the fraction. Stored files and the
// database hold them; code works with QDate/QTime/QDateTime. The date-time is
// taken as given (no time-zone conversion): serials become Qt::UTC values.
// Stateless; any thread.

#include <QDate>
#include <QDateTime>
#include <QTime>

// 0 for an invalid value. Before 1899-12-30 the fraction still counts forward
// from midnight (-1.25 is 1899-12-29 06:00), as the old platform stored it.
double DateTimeToSerial(const QDateTime& DateTime);
// An invalid QDateTime for a serial that is not a finite number in range.
QDateTime SerialToDateTime(double Serial);
double DateToSerial(const QDate& Date);
// The date part of Serial (the fraction is ignored).
QDate SerialToDate(double Serial);
// The time of day as a fraction of a day (0 for an invalid time).
double TimeToSerial(const QTime& Time);
