#include "refdata/SunRiseSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// One line of the reference file, computed outside this code with NOAA's
// solar equations (fixtures/make_sunriseset_reference.py).
struct TReferenceDay {
  int Lat = 0, Lon = 0, Zone = 0;
  QDate Date;
  int State = 0;
  QTime Sunrise, Sunset;  // invalid when the day has no such event
  QString Line;
};

std::vector<TReferenceDay> LoadReference()
{
  std::vector<TReferenceDay> days;
  QFile file(QStringLiteral(ZELQO_SOURCE_DIR "/tests/refdata/fixtures/sunriseset_reference.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    return days;
  }
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (line.startsWith(QLatin1Char('#')) || f.size() != 8) {
      continue;
    }
    TReferenceDay day;
    day.Lat = f[0].toInt();
    day.Lon = f[1].toInt();
    day.Zone = f[2].toInt();
    // Before 1583 the text is a Julian-calendar date; the routine reads the
    // year, month and day as such, so they go in unchanged.
    const QStringList ymd = f[3].split(QLatin1Char('-'));
    day.Date = QDate(ymd[0].toInt(), ymd[1].toInt(), ymd[2].toInt());
    day.State = f[5].toInt();
    day.Sunrise = QTime::fromString(f[6], QStringLiteral("HH:mm:ss"));
    day.Sunset = QTime::fromString(f[7], QStringLiteral("HH:mm:ss"));
    day.Line = line;
    days.push_back(day);
  }
  return days;
}

// Minutes between two times of day, the shorter way round midnight.
int MinutesApart(const QTime& A, const QTime& B)
{
  const int d = std::abs(A.secsTo(B));
  return std::min(d, 86400 - d) / 60;
}

TSunRiseSetResult Calc(int Lat, int Lon, int Zone, const QDate& Date)
{
  TSunRiseSetResult result;
  CalcSunRiseSet(Lat, Lon, Zone, result, Date);
  return result;
}

bool SameResult(const TSunRiseSetResult& A, const TSunRiseSetResult& B)
{
  return A.State == B.State && A.Sunrise == B.Sunrise && A.Sunset == B.Sunset && A.SunriseAzimuth == B.SunriseAzimuth &&
         A.SunsetAzimuth == B.SunsetAzimuth;
}

}  // namespace

TEST(SunRiseSet, KnownDays)
{
  auto r = Calc(0, 0, 0, QDate(2024, 3, 20));
  EXPECT_EQ(r.State, srsBoth);
  EXPECT_EQ(r.Sunrise, QTime(6, 4));
  EXPECT_NEAR(r.SunriseAzimuth, 89.9, 0.05);
  EXPECT_EQ(r.Sunset, QTime(18, 11));
  EXPECT_NEAR(r.SunsetAzimuth, 270.3, 0.05);

  r = Calc(40, -74, 5, QDate(2024, 6, 21));
  EXPECT_EQ(r.State, srsBoth);
  EXPECT_EQ(r.Sunrise, QTime(4, 28));
  EXPECT_EQ(r.Sunset, QTime(19, 28));
}

TEST(SunRiseSet, PolarDaysAndDaysWithOneEvent)
{
  struct {
    QDate Date;
    int State;
    QTime Sunrise, Sunset;
  } cases[] = {
      {QDate(2024, 6, 21), srsUpAllDay, QTime(0, 0), QTime(0, 0)},
      {QDate(2024, 12, 21), srsDownAllDay, QTime(0, 0), QTime(0, 0)},
      {QDate(2024, 5, 15), srsRiseOnly, QTime(0, 32), QTime(0, 0)},
      {QDate(2024, 7, 26), srsSetOnly, QTime(0, 0), QTime(23, 54)},
  };
  for (const auto& c : cases) {
    const auto r = Calc(70, 0, 0, c.Date);
    EXPECT_EQ(r.State, c.State) << c.Date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(r.Sunrise, c.Sunrise) << c.Date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(r.Sunset, c.Sunset) << c.Date.toString(Qt::ISODate).toStdString();
    // Fields of an event that was not found stay 0.
    if (r.State == srsRiseOnly) {
      EXPECT_EQ(r.SunsetAzimuth, 0);
    }
    if (r.State == srsSetOnly) {
      EXPECT_EQ(r.SunriseAzimuth, 0);
    }
  }
}

// A sunset 20 seconds before the zone's midnight rounds to 24:00 and is given
// as 00:00 of that day; a day later it falls after midnight and the day has
// no sunset.
TEST(SunRiseSet, EventRoundedToMidnightIsGivenAsZeroHours)
{
  auto r = Calc(-60, 107, 12, QDate(2024, 10, 18));
  EXPECT_EQ(r.State, srsBoth);
  EXPECT_EQ(r.Sunset, QTime(23, 57));
  r = Calc(-60, 107, 12, QDate(2024, 10, 19));
  EXPECT_EQ(r.State, srsBoth);
  EXPECT_EQ(r.Sunset, QTime(0, 0));
  EXPECT_GT(r.SunsetAzimuth, 180);
  r = Calc(-60, 107, 12, QDate(2024, 10, 20));
  EXPECT_EQ(r.State, srsRiseOnly);
}

// Against the independent reference: the same state, and each event within
// two minutes, over a grid of latitudes, longitudes, zones and dates, with
// polar days and nights and two Julian-calendar dates.
TEST(SunRiseSet, AgreesWithIndependentReference)
{
  const std::vector<TReferenceDay> days = LoadReference();
  ASSERT_GT(days.size(), 100u);
  for (const auto& day : days) {
    const auto r = Calc(day.Lat, day.Lon, day.Zone, day.Date);
    const std::string where = day.Line.toStdString();
    ASSERT_EQ(r.State, day.State) << where;
    if (day.Sunrise.isValid()) {
      EXPECT_LE(MinutesApart(r.Sunrise, day.Sunrise), 2) << where << " got " << r.Sunrise.toString().toStdString();
    }
    if (day.Sunset.isValid()) {
      EXPECT_LE(MinutesApart(r.Sunset, day.Sunset), 2) << where << " got " << r.Sunset.toString().toStdString();
    }
    EXPECT_EQ(r.Sunrise.second(), 0);
    EXPECT_EQ(r.Sunset.second(), 0);
  }
}

// Sunrise and sunset azimuths mirror each other about the meridian: east of
// north at sunrise, west at sunset, further north in the northern summer.
TEST(SunRiseSet, AzimuthsMirrorAboutTheMeridian)
{
  const auto r = Calc(50, 0, 0, QDate(2024, 6, 21));
  ASSERT_EQ(r.State, srsBoth);
  EXPECT_GT(r.SunriseAzimuth, 0);
  EXPECT_LT(r.SunriseAzimuth, 90);
  EXPECT_NEAR(r.SunriseAzimuth + r.SunsetAzimuth, 360, 1);
}

// The main thread and the contest window's thread call the routine at once.
TEST(SunRiseSet, ConcurrentCallsGiveTheSameResults)
{
  const std::vector<TReferenceDay> days = LoadReference();
  ASSERT_FALSE(days.empty());
  std::vector<TSunRiseSetResult> expected;
  for (const auto& day : days) {
    expected.push_back(Calc(day.Lat, day.Lon, day.Zone, day.Date));
  }
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int pass = 0; pass < 20; ++pass) {
        for (size_t i = 0; i < days.size(); ++i) {
          const auto& day = days[i];
          if (!SameResult(Calc(day.Lat, day.Lon, day.Zone, day.Date), expected[i])) {
            ++mismatches[t];
          }
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST(SunRiseSet, SubsolarPoint)
{
  struct {
    QDateTime Utc;
    double Lon;
  } cases[] = {
      {QDateTime(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC), 0},
      {QDateTime(QDate(2024, 3, 20), QTime(0, 0), Qt::UTC), 180},
      {QDateTime(QDate(2024, 3, 20), QTime(23, 59), Qt::UTC), -179.75},
      // Seconds do not move the longitude.
      {QDateTime(QDate(2024, 3, 20), QTime(6, 30, 59), Qt::UTC), 82.5},
  };
  for (const auto& c : cases) {
    double lat = 99, lon = 99;
    SubsolarPoint(c.Utc, lat, lon);
    EXPECT_DOUBLE_EQ(lon, c.Lon) << c.Utc.toString(Qt::ISODate).toStdString();
    // At the March equinox the sun stands over the equator.
    EXPECT_NEAR(lat, 0, 0.5);
  }
  // The solstices: the tropics, 23.44 degrees.
  double lat = 0, lon = 0;
  SubsolarPoint(QDateTime(QDate(2024, 6, 20), QTime(20, 51), Qt::UTC), lat, lon);
  EXPECT_NEAR(lat, 23.44, 0.01);
  SubsolarPoint(QDateTime(QDate(2024, 12, 21), QTime(9, 21), Qt::UTC), lat, lon);
  EXPECT_NEAR(lat, -23.44, 0.01);
  // A time given in another zone counts as the same instant.
  double lat2 = 0, lon2 = 0;
  SubsolarPoint(QDateTime(QDate(2024, 12, 21), QTime(11, 21), Qt::OffsetFromUTC, 7200), lat2, lon2);
  EXPECT_EQ(lat2, lat);
  EXPECT_EQ(lon2, lon);
}
