#pragma once
// Position arithmetic shared by the whole system: Maidenhead locators to and
// from latitude/longitude, great-circle distance, azimuth and destination
// point, and the degrees-minutes-seconds forms of the station's coordinates.
// Every function is pure and may run on any thread; distance, azimuth and the
// locator reads run for every spot and keystroke, so they never allocate.

#include <QString>
#include <QStringView>

#include <cstdint>

// Coordinates are degrees, latitude north positive, longitude east positive.
struct TCoordinate {
  double Lat = 0;
  double Lon = 0;
};

// An angle in sexagesimal form; Negative means south or west.
struct TDegMinSec {
  std::uint16_t Degrees = 0;
  std::uint16_t Minutes = 0;
  double Seconds = 0;
  bool Negative = false;
};

// The rounded factors every position computation of the system uses, so that
// distances and bearings match those stored and shown elsewhere.
inline constexpr double cPi = 3.141592653589793;
inline constexpr double cTwoPi = 6.283185307179586;
inline constexpr double cDegToRad = 0.017453;
inline constexpr double cRadToDeg = 57.295781;

// ---- Locators --------------------------------------------------------------

// 4, 6, 8 or 10 characters: field letters A-R, square digits, subsquare
// letters A-X, extended digits, extended letters A-X; letter case ignored.
bool IsValidLocator(QStringView Locator);
// The south-west corner of the locator's square, or with PadToCentre the
// position the system uses for it (the shorter locator completed with
// "MM55MM"). An invalid locator gives false with Lat and Lon 0.
bool LocatorToLatLon(QStringView Locator, double& Lat, double& Lon, bool PadToCentre);
// The upper-case locator of Length 4, 6, 8 or 10 characters (another length
// gives the longest of these not above it, at least 4). Longitude is taken
// round the globe and latitude kept inside -90..90, so the text is always a
// valid locator; a position that is not a number gives an empty text.
void LatLonToLocator(int Length, QString& Locator, double Lat, double Lon);

// The locator of Length characters of the position of Call's entity at
// today's date (CountryLookup.h); empty when the call has no entity.
void GetCountryLocatorForCall(const QString& Call, int Length, QString& Locator);

// ---- Great circles ---------------------------------------------------------

// Azimuth from point 1 to point 2, 0 <= result < 360; 0 for identical points.
double GetAzimuth(double Lat1, double Lon1, double Lat2, double Lon2);
// Great-circle distance in km; 0 for identical points.
double GetDistance(double Lat1, double Lon1, double Lat2, double Lon2);
// Distance in km from (Lat2, Lon2) to the locator's position, or to (Lat1,
// Lon1) when the locator is not valid. A failed computation is shown to the
// user and gives 0.
double GetDistanceFromLocator(QStringView Locator, double Lat1, double Lon1, double Lat2, double Lon2);
// The point DistanceKm away from (Lat1, Lon1) along Bearing. Longitude counts
// westwards here: callers with east-positive longitudes pass 360 - azimuth.
void GetDestinationPoint(double& Lat2, double& Lon2, double Lat1, double Lon1, double Bearing, double DistanceKm);

// Lon + 180, brought down into the range up to 360 (map columns).
double ShiftLongitudeTo360(double Lon);
// Radians brought into -pi..pi by one addition or subtraction of 2 pi.
double NormalizeAngle(double Radians);

// ---- Degrees, minutes, seconds ---------------------------------------------

double DegMinSecToDegrees(const TDegMinSec& Value);
void DegreesToDegMinSec(double Degrees, TDegMinSec& Value);
// At most 180 degrees for a longitude and 90 for a latitude (and then no
// minutes or seconds), minutes and seconds below 60.
bool IsValidDegMinSec(const TDegMinSec& Value, bool IsLongitude);
// Integer degrees and minutes, decimal seconds with "," or "."; a leading "-"
// on the degrees makes the angle south or west. False when a text does not
// convert or the angle is not valid.
bool ParseDegMinSec(const QString& DegText, const QString& MinText, const QString& SecText, TDegMinSec& Value,
                    bool IsLongitude);
// ParseDegMinSec, then DegMinSecToDegrees; Degrees is 0 when it fails.
bool DegMinSecTextToDegrees(const QString& DegText, const QString& MinText, const QString& SecText, double& Degrees,
                            bool IsLongitude);
// The three texts of a valid angle, seconds rounded to whole seconds (a
// rounded 60 carries into the minutes); empty texts and false otherwise.
bool DegMinSecToText(const TDegMinSec& Value, bool IsLongitude, QString& DegText, QString& MinText, QString& SecText);
// A position as the operator reads it, one decimal each in the locale's
// number format and the hemisphere as a letter, no sign: "23.7°S  132.3°E".
QString LatLonText(double Lat, double Lon);
