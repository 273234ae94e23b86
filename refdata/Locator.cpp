#include "refdata/Locator.h"

#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "refdata/CountryLookup.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Earth figures of the two great-circle routines: distance uses 111.1 km per
// degree of arc, the destination point a radius of 6366.71 km.
constexpr double cKmPerDegree = 111.1;
constexpr double cEarthRadiusKm = 6366.71;

// Locators are ASCII: only a-z are folded, so no other script's letter can
// turn into a field letter.
char16_t UpperAscii(QChar C)
{
  const char16_t u = C.unicode();
  return (u >= u'a' && u <= u'z') ? char16_t(u - (u'a' - u'A')) : u;
}

bool IsInRange(QChar C, char16_t First, char16_t Last)
{
  const char16_t u = UpperAscii(C);
  return u >= First && u <= Last;
}

// The value of locator character Index: letters count from "A", digits from "0".
int LocatorValue(QStringView Locator, qsizetype Index)
{
  const char16_t u = UpperAscii(Locator[Index]);
  return (u >= u'0' && u <= u'9') ? u - u'0' : u - u'A';
}

// Rounding can push the argument of an arc cosine or arc sine a hair outside
// -1..1 for almost identical or almost antipodal points; the true value is
// then the limit itself.
double ClampUnit(double X)
{
  return std::clamp(X, -1.0, 1.0);
}

// The five characters of one axis of a locator. X is the axis in locator
// units: (Lon + 180) / 2 or Lat + 90, inside 0 <= X < 180.
struct TAxisChars {
  char16_t Field, Square, Subsquare, ExtendedDigit, ExtendedLetter;
};

TAxisChars AxisChars(double X)
{
  TAxisChars c{};
  const double tens = std::trunc(X / 10);
  c.Field = char16_t(u'A' + int(tens));
  X -= tens * 10;
  const double square = std::trunc(X);
  c.Square = char16_t(u'0' + int(square));
  X -= square;
  const int k = std::min(23, int(std::trunc(X * 24)));
  c.Subsquare = char16_t(u'A' + k);
  // The small offset keeps positions given to a few decimals (the padded
  // centre 0.5229167 and the like) from falling just below their square. It
  // must not carry a point at the very top of a subsquare out of it: the
  // extended pairs always refine the subsquare already chosen.
  X = X - k / 24.0 + 0.00002777778;
  const int m = std::clamp(int(std::trunc(X * 240)), 0, 9);
  c.ExtendedDigit = char16_t(u'0' + m);
  const int n = std::clamp(int(std::trunc((X - m / 240.0) * 5760)), 0, 23);
  c.ExtendedLetter = char16_t(u'A' + n);
  return c;
}

// Longitude is periodic, so a value outside the grid names a meridian inside
// it; 180 itself is -180.
double LongitudeAxis(double Lon)
{
  double x = std::fmod((Lon + 180) / 2, 180.0);
  if (x < 0) {
    x += 180;
  }
  return x >= 180 ? 0.0 : x;
}

// Latitude 90 and beyond belongs to the top row of the grid.
double LatitudeAxis(double Lat)
{
  return std::clamp(Lat + 90, 0.0, std::nextafter(180.0, 0.0));
}

std::uint16_t SaturatedWord(double X)
{
  if (!(X > 0)) {
    return 0;
  }
  return X >= 65535 ? std::uint16_t(65535) : std::uint16_t(X);
}

}  // namespace

bool IsValidLocator(QStringView Locator)
{
  const qsizetype len = Locator.size();
  if (len != 4 && len != 6 && len != 8 && len != 10) {
    return false;
  }
  // Pairs: field letters, square digits, subsquare letters, extended digits,
  // extended letters.
  static constexpr char16_t cLast[5] = {u'R', u'9', u'X', u'9', u'X'};
  for (qsizetype i = 0; i < len; ++i) {
    const int pair = int(i / 2);
    const char16_t first = (pair % 2 == 1) ? u'0' : u'A';
    if (!IsInRange(Locator[i], first, cLast[pair])) {
      return false;
    }
  }
  return true;
}

bool LocatorToLatLon(QStringView Locator, double& Lat, double& Lon, bool PadToCentre)
{
  Lat = 0;
  Lon = 0;
  if (!IsValidLocator(Locator)) {
    return false;
  }
  // Values of the ten characters; padding completes a short locator with
  // "MM55MM", else the missing pairs count as 0.
  int v[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (PadToCentre) {
    static constexpr int cPad[10] = {0, 0, 0, 0, 12, 12, 5, 5, 12, 12};
    std::copy(std::begin(cPad), std::end(cPad), v);
  }
  for (qsizetype i = 0; i < Locator.size(); ++i) {
    v[i] = LocatorValue(Locator, i);
  }
  Lon = (v[4] / 24.0 + (v[0] * 10 + v[2]) + v[6] / 240.0 + v[8] / 5760.0) * 2 - 180;
  Lat = v[5] / 24.0 + (v[1] * 10 + v[3]) + v[7] / 240.0 + v[9] / 5760.0 - 90;
  return true;
}

void LatLonToLocator(int Length, QString& Locator, double Lat, double Lon)
{
  if (!std::isfinite(Lat) || !std::isfinite(Lon)) {
    Locator.clear();
    return;
  }
  const int len = Length >= 10 ? 10 : Length >= 8 ? 8 : Length >= 6 ? 6 : 4;
  const TAxisChars lon = AxisChars(LongitudeAxis(Lon));
  const TAxisChars lat = AxisChars(LatitudeAxis(Lat));
  const char16_t all[10] = {lon.Field,          lat.Field,         lon.Square,        lat.Square,
                            lon.Subsquare,      lat.Subsquare,     lon.ExtendedDigit, lat.ExtendedDigit,
                            lon.ExtendedLetter, lat.ExtendedLetter};
  Locator.resize(len);
  QChar* out = Locator.data();
  for (int i = 0; i < len; ++i) {
    out[i] = QChar(all[i]);
  }
}

double NormalizeAngle(double Radians)
{
  if (Radians > cPi) {
    return Radians - cTwoPi;
  }
  if (Radians < -cPi) {
    return Radians + cTwoPi;
  }
  return Radians;
}

double GetAzimuth(double Lat1, double Lon1, double Lat2, double Lon2)
{
  if (Lat1 == Lat2 && Lon1 == Lon2) {
    return 0;
  }
  const double lat1 = Lat1 * cDegToRad;
  const double lat2 = Lat2 * cDegToRad;
  const double dLon = (Lon1 - Lon2) * cDegToRad;
  const double theta = std::atan2(std::sin(dLon) * std::cos(lat2),
                                  std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon));
  const double deg = NormalizeAngle(theta) * cRadToDeg;
  const double azimuth = deg <= 0 ? -deg : 360 - deg;
  // 360 minus a tiny angle rounds to 360 itself, which is north again.
  return azimuth >= 360 ? 0.0 : azimuth;
}

double GetDistance(double Lat1, double Lon1, double Lat2, double Lon2)
{
  if (Lat1 == Lat2 && Lon1 == Lon2) {
    return 0;
  }
  const double lat1 = Lat1 * cDegToRad;
  const double lat2 = Lat2 * cDegToRad;
  const double q =
      std::cos(lat1) * std::cos(lat2) * std::cos((Lon2 - Lon1) * cDegToRad) + std::sin(lat1) * std::sin(lat2);
  return std::acos(ClampUnit(q)) * cKmPerDegree * cRadToDeg;
}

double GetDistanceFromLocator(QStringView Locator, double Lat1, double Lon1, double Lat2, double Lon2)
{
  if (IsValidLocator(Locator)) {
    LocatorToLatLon(Locator, Lat1, Lon1, true);
  }
  const double distance = GetDistance(Lat2, Lon2, Lat1, Lon1);
  // Only a position that is not a number (or infinite) can fail here.
  if (!std::isfinite(distance)) {
    MSG(QStringLiteral("WWLoc = ") + Locator.toString() + QStringLiteral("DX_Lat/DX_Lon = ") + FloatToStrGeneral(Lat1) +
            QLatin1Char('/') + FloatToStrGeneral(Lon1),
        QStringLiteral("Error calculate distance!"), mbOK | mbIconError);
    return 0;
  }
  return distance;
}

void GetDestinationPoint(double& Lat2, double& Lon2, double Lat1, double Lon1, double Bearing, double DistanceKm)
{
  const double lat1 = Lat1 * cDegToRad;
  const double lon1 = Lon1 * cDegToRad;
  const double bearing = Bearing * cDegToRad;
  const double delta = DistanceKm / cEarthRadiusKm;
  const double lat2 =
      std::asin(ClampUnit(std::sin(lat1) * std::cos(delta) + std::cos(lat1) * std::sin(delta) * std::cos(bearing)));
  const double dLon = std::atan2(std::sin(bearing) * std::sin(delta) * std::cos(lat1),
                                 std::cos(delta) - std::sin(lat1) * std::sin(lat2));
  const double lon2 = NormalizeAngle(lon1 - dLon + cPi) - cPi;
  Lat2 = lat2 * cRadToDeg;
  Lon2 = lon2 * cRadToDeg;
  if (Lon2 < -180) {
    Lon2 += 360;
  }
}

double ShiftLongitudeTo360(double Lon)
{
  double a = Lon + 180;
  // Steps of 360 down into (0, 360]; fmod does them at once and cannot hang
  // on an infinite value.
  if (a > 360) {
    a = std::fmod(a, 360.0);
    if (a == 0) {
      a = 360;
    }
  }
  return a;
}

double DegMinSecToDegrees(const TDegMinSec& Value)
{
  const double degrees = Value.Degrees + Value.Minutes / 60.0 + Value.Seconds / 3600;
  return Value.Negative ? -degrees : degrees;
}

void DegreesToDegMinSec(double Degrees, TDegMinSec& Value)
{
  Value.Negative = Degrees < 0;
  const double a = std::fabs(Degrees);
  const double whole = std::trunc(a);
  Value.Degrees = SaturatedWord(whole);
  const double f = a - whole;
  Value.Minutes = SaturatedWord(std::trunc(f * 60));
  Value.Seconds = (f - Value.Minutes / 60.0) * 3600;
}

bool IsValidDegMinSec(const TDegMinSec& Value, bool IsLongitude)
{
  const int limit = IsLongitude ? 180 : 90;
  if (Value.Degrees > limit || Value.Minutes >= 60 || !(Value.Seconds < 60)) {
    return false;
  }
  return Value.Degrees < limit || (Value.Minutes == 0 && Value.Seconds == 0);
}

namespace {

// The absolute value of an integer text, when it converts and fits 16 bits.
bool ParseWordAbs(const QString& Text, std::uint16_t& Value)
{
  qint64 v = 0;
  if (!TryStrToInt64Strict(Text, v) || v < -65535 || v > 65535) {
    return false;
  }
  Value = std::uint16_t(v < 0 ? -v : v);
  return true;
}

// The absolute value of a decimal text written with "," or ".".
bool ParseSecondsAbs(const QString& Text, double& Value)
{
  QStringView digits(Text);
  if (digits.startsWith(QLatin1Char('-'))) {
    digits = digits.mid(1);
  }
  return TryStrToFloatLoose(digits.toString(), Value);
}

}  // namespace

bool ParseDegMinSec(const QString& DegText, const QString& MinText, const QString& SecText, TDegMinSec& Value,
                    bool IsLongitude)
{
  Value = TDegMinSec{};
  const QString deg = DegText.trimmed();
  Value.Negative = deg.startsWith(QLatin1Char('-'));
  if (!ParseWordAbs(deg, Value.Degrees) || !ParseWordAbs(MinText.trimmed(), Value.Minutes) ||
      !ParseSecondsAbs(SecText.trimmed(), Value.Seconds)) {
    return false;
  }
  return IsValidDegMinSec(Value, IsLongitude);
}

bool DegMinSecTextToDegrees(const QString& DegText, const QString& MinText, const QString& SecText, double& Degrees,
                            bool IsLongitude)
{
  TDegMinSec value;
  if (!ParseDegMinSec(DegText, MinText, SecText, value, IsLongitude)) {
    Degrees = 0;
    return false;
  }
  Degrees = DegMinSecToDegrees(value);
  return true;
}

bool DegMinSecToText(const TDegMinSec& Value, bool IsLongitude, QString& DegText, QString& MinText, QString& SecText)
{
  if (!IsValidDegMinSec(Value, IsLongitude)) {
    DegText.clear();
    MinText.clear();
    SecText.clear();
    return false;
  }
  int degrees = Value.Degrees;
  int minutes = Value.Minutes;
  // Halves to the even neighbour; 59.5 seconds and more show as the next
  // minute, so the texts read back as a valid angle.
  int seconds = int(std::nearbyint(Value.Seconds));
  if (seconds == 60) {
    seconds = 0;
    if (++minutes == 60) {
      minutes = 0;
      ++degrees;
    }
  }
  DegText = (Value.Negative ? QStringLiteral("-") : QString()) + QString::number(degrees);
  MinText = QString::number(minutes);
  SecText = QString::number(seconds);
  return true;
}

void GetCountryLocatorForCall(const QString& Call, int Length, QString& Locator)
{
  TCountryData data;
  GetCountryDataForCall(Call, TodayDayNumber(), data);
  Locator.clear();
  if (!data.MainPref.isEmpty()) {
    LatLonToLocator(Length, Locator, data.Lat, data.Lon);
  }
}

QString LatLonText(double Lat, double Lon)
{
  const auto angle = [](double Degrees, char Positive, char Negative) {
    // A value that rounds to 0.0 has no hemisphere to name: north or east.
    const double rounded = std::round(Degrees * 10) / 10;
    return QLocale().toString(std::abs(rounded), 'f', 1) + QStringLiteral("°") +
           QLatin1Char(rounded < 0 ? Negative : Positive);
  };
  return angle(Lat, 'N', 'S') + QStringLiteral("  ") + angle(Lon, 'E', 'W');
}
