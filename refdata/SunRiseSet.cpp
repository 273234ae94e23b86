#include "refdata/SunRiseSet.h"

#include <algorithm>
#include <cmath>

// The sunrise routine follows the classic low-precision method: the sun's
// place from the series of Van Flandern and Pulkkinen at the start and the end
// of the zone's day, interpolated hour by hour; an event is an hour in which
// the altitude against the refracted horizon changes sign, placed inside the
// hour by a quadratic through its start, middle and end.

namespace {

constexpr double cPi = 3.141592653589793;
constexpr double cTwoPi = 2 * cPi;
constexpr double cRad = 0.017453292519943295;
// Zenith distance of the upper limb at the refracted horizon, 90.833 degrees.
constexpr double cEventZenith = 1.5853349194640094;
// One hour of sidereal angle: 15 degrees times 1.0027379.
constexpr double cSiderealHour = 0.26251616834300473;

double Frac(double X)
{
  return X - std::trunc(X);
}

int Sign(double X)
{
  return (X > 0) - (X < 0);
}

struct TSunPlace {
  double RightAscension;
  double Declination;
};

// The day number of the calendar date, Gregorian from 1583 on and Julian
// before, counted from 2000 January 1.5.
double DaysFrom2000(int Year, int Month, int Day)
{
  const double y = Year;
  const double m = Month;
  const double g = Year < 1583 ? 0 : 1;
  double f = -0.5;
  double j = -std::trunc(7 * (std::trunc((m + 9) / 12) + y) / 4);
  double j3 = 0;
  if (g == 1) {
    const double s = Sign(m - 9);
    const double a = std::fabs(m - 9);
    j3 = std::trunc(y + s * std::trunc(a / 7));
    j3 = -std::trunc((std::trunc(j3 / 100) + 1) * 3 / 4);
  }
  j = j + std::trunc(275 * m / 9) + Day + g * j3;
  j = j + 1721027 + 2 * g + 367 * y;
  if (f < 0) {
    f += 1;
    j -= 1;
  }
  return (j - 2451545) + f;
}

// The sun's right ascension and declination, radians, T days after 2000
// January 1.5; TT is the time in Julian centuries plus one.
TSunPlace SunPlace(double T, double TT)
{
  const double l = cTwoPi * Frac(0.779072 + 0.00273790931 * T);
  const double g = cTwoPi * Frac(0.993126 + 0.0027377785 * T);
  const double v =
      0.39785 * std::sin(l) - 0.01 * std::sin(l - g) + 0.00333 * std::sin(l + g) - 0.00021 * TT * std::sin(l);
  const double u = 1 - 0.03349 * std::cos(g) - 0.00014 * std::cos(2 * l) + 0.00008 * std::cos(l);
  const double w = -0.0001 - 0.04129 * std::sin(2 * l) + 0.03211 * std::sin(g) + 0.00104 * std::sin(2 * l - g) -
                   0.00035 * std::sin(2 * l + g) - 0.00008 * TT * std::sin(g);
  double s = w / std::sqrt(u - v * v);
  const double ra = l + std::atan(s / std::sqrt(1 - s * s));
  s = v / std::sqrt(u);
  return {ra, std::atan(s / std::sqrt(1 - s * s))};
}

// The fraction of the hour, 0..1, at which the quadratic A e^2 + B e + V0
// through the altitudes at the start, middle and end of the hour crosses zero;
// D is the root of its discriminant. A straight line has its root taken
// directly, and rounding never moves the event out of its hour.
double EventFraction(double A, double B, double V0, double D)
{
  double e = 0;
  if (A == 0) {
    e = -V0 / B;
  } else {
    e = (-B + D) / (2 * A);
    if (e > 1 || e < 0) {
      e = (-B - D) / (2 * A);
    }
  }
  return std::clamp(e, 0.0, 1.0);
}

// The event time in whole minutes (the half minute added rounds it); an hour
// of 24 is midnight.
QTime EventTime(double Hours)
{
  int hours = int(std::trunc(Hours));
  const int minutes = int(std::trunc((Hours - hours) * 60));
  if (hours == 24) {
    hours = 0;
  }
  return QTime(hours, minutes);
}

// Azimuth in degrees, 0..360, of the sun at hour angle H and declination D.
double EventAzimuth(double H, double D, double SinPhi, double CosPhi)
{
  const double n = -std::cos(D) * std::sin(H);
  const double d = CosPhi * std::sin(D) - SinPhi * std::cos(D) * std::cos(H);
  double z = std::atan(n / d) / cRad;
  if (d < 0) {
    z += 180;
  }
  if (z < 0) {
    z += 360;
  }
  if (z > 360) {
    z -= 360;
  }
  return z;
}

}  // namespace

void CalcSunRiseSet(int Lat, int Lon, int ZoneHours, TSunRiseSetResult& Result, const QDate& Date)
{
  Result = TSunRiseSetResult{};
  if (!Date.isValid()) {
    return;
  }
  const double z0 = ZoneHours / 24.0;
  double t = DaysFrom2000(Date.year(), Date.month(), Date.day());
  const double tt = t / 36525 + 1;

  // Sidereal angle at the zone's midnight.
  const double t0 = t / 36525;
  double s = 24110.5 + 8640184.813 * t0;
  s = s + 86636.6 * z0 + 86400 * (Lon / 360.0);
  const double st0 = Frac(s / 86400) * 360 * cRad;

  t += z0;
  const TSunPlace start = SunPlace(t, tt);
  TSunPlace end = SunPlace(t + 1, tt);
  if (end.RightAscension < start.RightAscension) {
    end.RightAscension += cTwoPi;
  }

  const double z = std::cos(cEventZenith);
  const double sinPhi = std::sin(Lat * cRad);
  const double cosPhi = std::cos(Lat * cRad);
  // Altitude against the event's horizon, as the cosine of the zenith distance.
  const auto altitude = [&](double Dec, double HourAngle) {
    return sinPhi * std::sin(Dec) + cosPhi * std::cos(Dec) * std::cos(HourAngle) - z;
  };
  const double dRa = end.RightAscension - start.RightAscension;
  const double dDec = end.Declination - start.Declination;
  double a0 = start.RightAscension;
  double d0 = start.Declination;
  double v0 = 0;
  double v2 = 0;
  bool riseFound = false;
  bool setFound = false;

  for (int c = 0; c < 24; ++c) {
    const double p = (c + 1) / 24.0;
    const double a2 = start.RightAscension + p * dRa;
    const double d2 = start.Declination + p * dDec;
    const double l0 = st0 + c * cSiderealHour;
    const double l2 = l0 + cSiderealHour;
    const double h0 = l0 - a0;
    const double h2 = l2 - a2;
    const double h1 = (h2 + h0) / 2;
    const double d1 = (d2 + d0) / 2;
    if (c == 0) {
      v0 = altitude(d0, h0);
    }
    v2 = altitude(d2, h2);
    if (Sign(v0) != Sign(v2)) {
      const double v1 = altitude(d1, h1);
      const double a = 2 * v2 - 4 * v1 + 2 * v0;
      const double b = 4 * v1 - 3 * v0 - v2;
      const double disc = b * b - 4 * a * v0;
      if (disc >= 0) {
        const double e = EventFraction(a, b, v0, std::sqrt(disc));
        const QTime time = EventTime(c + e + 1.0 / 120);
        const double azimuth = EventAzimuth(h0 + e * (h2 - h0), d1, sinPhi, cosPhi);
        // A later event of the same kind on the same day replaces an earlier one.
        if (v0 < 0 && v2 > 0) {
          riseFound = true;
          Result.Sunrise = time;
          Result.SunriseAzimuth = azimuth;
        } else if (v0 > 0 && v2 < 0) {
          setFound = true;
          Result.Sunset = time;
          Result.SunsetAzimuth = azimuth;
        }
      }
    }
    a0 = a2;
    d0 = d2;
    v0 = v2;
  }

  if (riseFound || setFound) {
    Result.State = !riseFound ? srsSetOnly : !setFound ? srsRiseOnly : srsBoth;
  } else {
    Result.State = v2 < 0 ? srsDownAllDay : srsUpAllDay;
  }
}

void SubsolarPoint(const QDateTime& UtcTime, double& Lat, double& Lon)
{
  constexpr double cDegToRad = 0.017453;
  constexpr double cRadToDeg = 57.295781;
  const QDateTime utc = UtcTime.toUTC();
  const QTime time = utc.time();
  Lon = 180 - 0.25 * (time.hour() * 60 + time.minute());
  // Days from 2000 January 1, 12:00 UTC: the Julian day number counts from
  // noon, so midnight is half a day before it.
  const double n = double(utc.date().toJulianDay() - 2451545) - 0.5 + time.msecsSinceStartOfDay() / 86400000.0;
  const double g = (357.529 + 0.98560028 * n) * cDegToRad;
  const double q = 280.459 + 0.98564736 * n;
  const double lambda = (q + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * cDegToRad;
  const double epsilon = (23.439 - 0.00000036 * n) * cDegToRad;
  Lat = std::asin(std::sin(epsilon) * std::sin(lambda)) * cRadToDeg;
}
