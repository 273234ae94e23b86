#pragma once
// Sunrise and sunset of a whole-degree position on a date, and the sub-solar
// point at a UTC time, for the map hints, the QSO entry and the contest
// window's information thread. Both are pure: all working values are local,
// so the main thread and worker threads call them at the same time.

#include <QDate>
#include <QDateTime>
#include <QTime>

// State of a day: both events, or the sun down (-1) or up (1) all day, or
// only a sunset (-2) or only a sunrise (2).
enum : int {
  srsBoth = 0,
  srsDownAllDay = -1,
  srsUpAllDay = 1,
  srsSetOnly = -2,
  srsRiseOnly = 2,
};

struct TSunRiseSetResult {
  int State = srsDownAllDay;
  // Zone time in whole minutes; midnight and azimuth 0 for an event not found.
  QTime Sunrise = QTime(0, 0);
  double SunriseAzimuth = 0;  // degrees from north through east, 0..360
  QTime Sunset = QTime(0, 0);
  double SunsetAzimuth = 0;
};

// Lat and Lon in whole degrees, north and east positive. ZoneHours is what is
// added to the zone's clock to give UTC; the times come out in that zone for
// the zone's day Date.
void CalcSunRiseSet(int Lat, int Lon, int ZoneHours, TSunRiseSetResult& Result, const QDate& Date);

// Where the sun stands in the zenith at UtcTime (seconds ignored for the
// longitude, which moves 15 degrees per hour without equation of time).
void SubsolarPoint(const QDateTime& UtcTime, double& Lat, double& Lon);
