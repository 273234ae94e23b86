#include "refdata/Locator.h"

#include "tests/support/RecordingMessageSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double cNaN = std::numeric_limits<double>::quiet_NaN();

QString Locator(int Length, double Lat, double Lon)
{
  QString text;
  LatLonToLocator(Length, text, Lat, Lon);
  return text;
}

}  // namespace

TEST(Locator, Validity)
{
  struct {
    const char* Text;
    bool Valid;
  } cases[] = {
      {"ko85pt", true},    {"KO85", true},       {"KO8", false},          {"SA00", false},      {"KO85PZ", false},
      {"", false},         {"RR99XX99XX", true}, {"AA00AA00AA", true},    {"KO85PT1", false},   {"KO85PT12", true},
      {"KO85PT1A", false}, {"KO85PT12AB", true}, {"KO85PT12AY", false},   {"KO85PT12A", false}, {"K085", false},
      {"KOA5", false},     {"KO85PTPT", false},  {"KO85PT12ABCD", false}, {"ko85pt12ab", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidLocator(QString::fromLatin1(c.Text)), c.Valid) << c.Text;
  }
  // Only ASCII letters fold: the dotless i and the long s must not become
  // "I" and "S".
  EXPECT_FALSE(IsValidLocator(QStringLiteral("K\u013185")));
  EXPECT_FALSE(IsValidLocator(QStringLiteral("\u017FA00")));
}

TEST(Locator, ToLatLon)
{
  struct {
    const char* Text;
    bool Pad;
    bool Ok;
    double Lat, Lon;
  } cases[] = {
      {"JJ00", false, true, 0, 0},
      {"JJ00", true, true, 0.5229167, 1.0458333},
      {"jj00mm", true, true, 0.5229167, 1.0458333},
      {"JJ00MM55MM", false, true, 0.5229167, 1.0458333},
      {"AA00", false, true, -90, -180},
      {"RR99XX99XX", false, true, 90 - 1 / 5760.0, 180 - 2 / 5760.0},
      {"KO85", true, true, 55.5229167, 37.0458333},
      {"KO85PT", false, true, 55 + 19 / 24.0, 36 + 15 / 12.0},
      {"KO8", true, false, 0, 0},
      {"XX00", true, false, 0, 0},
  };
  for (const auto& c : cases) {
    double lat = 99;
    double lon = 99;
    EXPECT_EQ(LocatorToLatLon(QString::fromLatin1(c.Text), lat, lon, c.Pad), c.Ok) << c.Text;
    EXPECT_NEAR(lat, c.Lat, 1e-7) << c.Text;
    EXPECT_NEAR(lon, c.Lon, 1e-7) << c.Text;
  }
}

TEST(Locator, FromLatLon)
{
  struct {
    int Length;
    double Lat, Lon;
    const char* Expected;
  } cases[] = {
      {6, 0.52, 1.04, "JJ00MM"},
      {10, 0.5229167, 1.0458333, "JJ00MM55MM"},
      {4, 55.75, 37.62, "KO85"},
      {8, 55.75, 37.62, "KO85TS40"},
      {4, -90, -180, "AA00"},
      {10, 89.9999, 179.9999, "RR99XX99XX"},
      // Other lengths give the longest allowed one not above them.
      {7, 0.52, 1.04, "JJ00MM"},
      {2, 0.52, 1.04, "JJ00"},
      {12, 0.5229167, 1.0458333, "JJ00MM55MM"},
      // Longitude 180 is -180; latitude 90 and beyond stays in the top row;
      // the grid is never left, so the text is always a valid locator.
      {4, 10, 180, "AK00"},
      {4, 10, 540.5, "AK00"},
      {4, 10, -181, "RK90"},
      {6, 90, 0, "JR09AX"},
      {4, -95, 0, "JA00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Locator(c.Length, c.Lat, c.Lon), QString::fromLatin1(c.Expected)) << c.Length << " " << c.Lat;
  }
  EXPECT_TRUE(Locator(4, cNaN, 0).isEmpty());
  EXPECT_TRUE(Locator(4, 0, std::numeric_limits<double>::infinity()).isEmpty());
}

// A point in the top 0.1 arc second of a subsquare: the rounding offset of the
// extended digits must not push them to a tenth digit (":") or a 25th letter.
TEST(Locator, TopOfSubsquareStaysInIt)
{
  const double lat = 0.5 + 1 / 24.0 - 0.00001;  // just below JJ00xN
  const QString text = Locator(10, lat, 1.5);
  EXPECT_TRUE(IsValidLocator(text)) << text.toStdString();
  EXPECT_EQ(text.mid(5, 1), QStringLiteral("M"));
  EXPECT_EQ(text.mid(7, 1), QStringLiteral("9"));
  EXPECT_EQ(text.mid(9, 1), QStringLiteral("X"));
}

// LatLon -> locator -> LatLon: the point lies in the locator's square (up to
// the 0.1 arc second offset the conversion adds), and the padded position of
// the locator lies in the same square (a 10-character locator has nothing to
// pad: its position is the south-west corner).
TEST(Locator, RoundTripStaysInsideTheSquare)
{
  const struct {
    int Length;
    double Height;  // degrees of latitude; longitude is twice as wide
  } sizes[] = {{4, 1.0}, {6, 1 / 24.0}, {8, 1 / 240.0}, {10, 1 / 5760.0}};
  const double slack = 1 / 36000.0 + 1e-9;
  int checked = 0;
  for (double lat = -89.99; lat < 90; lat += 7.3217) {
    for (double lon = -179.97; lon < 180; lon += 11.0713) {
      for (const auto& s : sizes) {
        const QString text = Locator(s.Length, lat, lon);
        ASSERT_TRUE(IsValidLocator(text)) << text.toStdString();
        double south = 0, west = 0, midLat = 0, midLon = 0;
        ASSERT_TRUE(LocatorToLatLon(text, south, west, false));
        ASSERT_TRUE(LocatorToLatLon(text, midLat, midLon, true));
        const auto where = [&] { return text.toStdString() + " " + std::to_string(lat) + " " + std::to_string(lon); };
        EXPECT_GE(lat, south - slack) << where();
        EXPECT_LT(lat, south + s.Height) << where();
        EXPECT_GE(lon, west - 2 * slack) << where();
        EXPECT_LT(lon, west + 2 * s.Height) << where();
        EXPECT_GE(midLat, south);
        EXPECT_LT(midLat, south + s.Height);
        EXPECT_GE(midLon, west);
        EXPECT_LT(midLon, west + 2 * s.Height);
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST(Locator, AzimuthAndDistance)
{
  struct {
    double Lat1, Lon1, Lat2, Lon2, Azimuth, Km;
  } cases[] = {
      {0, 0, 0, 10, 90, 1111.0},
      {0, 0, 10, 0, 0, 1111.0},
      {0, 10, 0, 0, 270, 1111.0},
      {0, 0, -10, 0, 180, 1111.0},
      {0, 0, 0, 1, 90, 111.1},
      // London to New York: about 5566 km at 288.3 degrees.
      {51.5, -0.12, 40.71, -74.0, 288.33, 5566.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(GetAzimuth(c.Lat1, c.Lon1, c.Lat2, c.Lon2), c.Azimuth, 0.1) << c.Lat2 << " " << c.Lon2;
    EXPECT_NEAR(GetDistance(c.Lat1, c.Lon1, c.Lat2, c.Lon2), c.Km, c.Km * 0.002) << c.Lat2 << " " << c.Lon2;
  }
  EXPECT_EQ(GetAzimuth(12.5, 45, 12.5, 45), 0);
  EXPECT_EQ(GetDistance(12.5, 45, 12.5, 45), 0);
}

// Almost identical and almost antipodal points put the arc cosine's argument
// a hair outside -1..1; the result must still be a number, never an error.
TEST(Locator, NearlyIdenticalAndAntipodalPointsGiveNumbers)
{
  // At latitude -81.77 cos^2 + sin^2 rounds to 1.0000000000000002.
  EXPECT_EQ(GetDistance(-81.77, 0, -81.77, 1e-12), 0);
  for (double lat = -89.5; lat < 90; lat += 3.7) {
    for (double lon = -179.5; lon < 180; lon += 13.1) {
      for (double eps : {1e-13, 1e-10, 1e-8}) {
        for (double near : {GetDistance(lat, lon, lat + eps, lon - eps), GetDistance(lat, lon, lat, lon + eps)}) {
          EXPECT_TRUE(std::isfinite(near) && near >= 0 && near < 0.01) << lat << " " << lon;
        }
        const double far = GetDistance(lat, lon, -lat + eps, lon + 180 - eps);
        EXPECT_TRUE(std::isfinite(far) && far > 19900) << lat << " " << lon;
        const double azimuth = GetAzimuth(lat, lon, lat + eps, lon - eps);
        EXPECT_TRUE(azimuth >= 0 && azimuth < 360) << lat << " " << lon;
      }
    }
  }
}

TEST(Locator, DistanceFromLocator)
{
  // A valid locator's padded position replaces point 1.
  EXPECT_NEAR(GetDistanceFromLocator(QStringLiteral("jj00"), 50, 50, 0.5229167, 1.0458333), 0, 1e-3);
  EXPECT_NEAR(GetDistanceFromLocator(QStringLiteral("JJ00"), 50, 50, 0.5229167, 2.0458333), 111.1, 0.5);
  // Otherwise point 1 itself counts.
  EXPECT_NEAR(GetDistanceFromLocator(QStringLiteral("XX"), 0, 0, 0, 1), 111.1, 0.1);
  EXPECT_EQ(TestMessages().Count(), 0u);

  EXPECT_EQ(GetDistanceFromLocator(QString(), 1.5, cNaN, 0, 1), 0);
  ASSERT_EQ(TestMessages().Count(), 1u);
  const TRecordedMessage box = TestMessages().Messages().front();
  EXPECT_EQ(box.Caption, QStringLiteral("Error calculate distance!"));
  EXPECT_THAT(box.Text.toStdString(), testing::HasSubstr("WWLoc = DX_Lat/DX_Lon = 1"));
}

TEST(Locator, DestinationPoint)
{
  // Longitude counts westwards: a bearing of 90 lowers it.
  double lat = 0, lon = 0;
  GetDestinationPoint(lat, lon, 0, 0, 90, 1000);
  EXPECT_NEAR(lat, 0, 1e-3);
  EXPECT_NEAR(lon, -1000 / 6366.71 * 57.295781, 1e-6);

  // The maps' use: east-positive longitudes with the mirrored bearing give
  // the point on the azimuth, at the distance.
  for (double azimuth : {0.0, 45.0, 135.0, 200.0, 300.0}) {
    for (double km : {500.0, 5000.0, 15000.0}) {
      GetDestinationPoint(lat, lon, 50, 10, 360 - azimuth, km);
      EXPECT_LE(lon, 180);
      EXPECT_GE(lon, -180);
      EXPECT_NEAR(GetAzimuth(50, 10, lat, lon), azimuth, 0.1) << azimuth << " " << km;
      EXPECT_NEAR(GetDistance(50, 10, lat, lon), km, km * 0.001) << azimuth << " " << km;
    }
  }
  // From the pole straight out: the arc sine's argument is at its limit.
  GetDestinationPoint(lat, lon, 90, 0, 0, 0);
  EXPECT_TRUE(std::isfinite(lat) && std::isfinite(lon));
}

TEST(Locator, AngleRanges)
{
  EXPECT_EQ(ShiftLongitudeTo360(-180), 0);
  EXPECT_EQ(ShiftLongitudeTo360(180), 360);
  EXPECT_EQ(ShiftLongitudeTo360(200), 20);
  EXPECT_EQ(ShiftLongitudeTo360(540), 360);
  EXPECT_EQ(ShiftLongitudeTo360(-200), -20);
  EXPECT_FALSE(std::isfinite(ShiftLongitudeTo360(std::numeric_limits<double>::infinity())));

  EXPECT_DOUBLE_EQ(NormalizeAngle(4), 4 - cTwoPi);
  EXPECT_DOUBLE_EQ(NormalizeAngle(-4), -4 + cTwoPi);
  EXPECT_DOUBLE_EQ(NormalizeAngle(3), 3);
  // One step only.
  EXPECT_DOUBLE_EQ(NormalizeAngle(10), 10 - cTwoPi);
}

TEST(Locator, DegMinSecValidity)
{
  struct {
    int Deg, Min;
    double Sec;
    bool Longitude, Valid;
  } cases[] = {
      {90, 0, 0, false, true},      {90, 0, 1, false, false}, {180, 30, 0, true, false}, {180, 0, 0, true, true},
      {89, 59, 59.99, false, true}, {91, 0, 0, false, false}, {120, 0, 0, true, true},   {12, 60, 0, false, false},
      {12, 3, 60, false, false},    {90, 1, 0, false, false},
  };
  for (const auto& c : cases) {
    const TDegMinSec value{std::uint16_t(c.Deg), std::uint16_t(c.Min), c.Sec, false};
    EXPECT_EQ(IsValidDegMinSec(value, c.Longitude), c.Valid) << c.Deg << " " << c.Min << " " << c.Sec;
  }
}

TEST(Locator, DegMinSecTexts)
{
  struct {
    int Deg, Min;
    double Sec;
    bool Negative;
    const char *DegText, *MinText, *SecText;
  } cases[] = {
      {12, 3, 4.5, false, "12", "3", "4"},
      {12, 3, 5.5, false, "12", "3", "6"},
      {0, 30, 0, true, "-0", "30", "0"},
      // A rounded 60 carries, so the texts read back as a valid angle.
      {12, 3, 59.7, false, "12", "4", "0"},
      {12, 59, 59.5, false, "13", "0", "0"},
  };
  QString deg, min, sec;
  for (const auto& c : cases) {
    const TDegMinSec value{std::uint16_t(c.Deg), std::uint16_t(c.Min), c.Sec, c.Negative};
    EXPECT_TRUE(DegMinSecToText(value, false, deg, min, sec));
    EXPECT_EQ(deg, QString::fromLatin1(c.DegText));
    EXPECT_EQ(min, QString::fromLatin1(c.MinText));
    EXPECT_EQ(sec, QString::fromLatin1(c.SecText));
  }
  EXPECT_FALSE(DegMinSecToText(TDegMinSec{91, 0, 0, false}, false, deg, min, sec));
  EXPECT_TRUE(deg.isEmpty() && min.isEmpty() && sec.isEmpty());
}

TEST(Locator, ParseDegMinSec)
{
  struct {
    const char *Deg, *Min, *Sec;
    bool Longitude, Ok;
    double Degrees;
  } cases[] = {
      {"55", "45", "30", false, true, 55.758333333},
      {"-0", "30", "0", false, true, -0.5},
      {"-37", "37", "12,5", true, true, -37.620138889},
      {" -37 ", "37", " 12.5 ", true, true, -37.620138889},
      {"12", "-3", "-4", false, true, 12.051111111},
      {"180", "0", "0", true, true, 180},
      {"180", "0", "0", false, false, 0},
      {"12", "3", "abc", false, false, 0},
      {"x", "3", "4", false, false, 0},
      {"12", "", "4", false, false, 0},
      {"12", "3", "1.2.3", false, false, 0},
      // 16 bits must not wrap into a valid angle.
      {"65546", "0", "0", true, false, 0},
  };
  for (const auto& c : cases) {
    double degrees = 99;
    EXPECT_EQ(DegMinSecTextToDegrees(QString::fromLatin1(c.Deg), QString::fromLatin1(c.Min), QString::fromLatin1(c.Sec),
                                     degrees, c.Longitude),
              c.Ok)
        << c.Deg << " " << c.Min << " " << c.Sec;
    EXPECT_NEAR(degrees, c.Degrees, 1e-8) << c.Deg << " " << c.Min << " " << c.Sec;
  }
}

TEST(Locator, DegreesToDegMinSecAndBack)
{
  for (double x : {0.0, 55.758333333, -37.620138889, 179.999, -0.25, 90.0}) {
    TDegMinSec value;
    DegreesToDegMinSec(x, value);
    EXPECT_EQ(value.Negative, x < 0);
    EXPECT_LT(value.Minutes, 60);
    EXPECT_LT(value.Seconds, 60);
    EXPECT_NEAR(DegMinSecToDegrees(value), x, 1e-9) << x;
  }
  TDegMinSec value;
  DegreesToDegMinSec(-12.5125, value);
  EXPECT_EQ(value.Degrees, 12);
  EXPECT_EQ(value.Minutes, 30);
  EXPECT_NEAR(value.Seconds, 45, 1e-9);
  EXPECT_TRUE(value.Negative);
}
