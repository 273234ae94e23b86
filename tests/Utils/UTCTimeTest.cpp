// The UTC clock in child processes under real time zones, the manual offset,
// minute truncation, greetings and the version text.

#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramVersion.h"
#include "Utils/UTCTime.h"
#include "platform/DateTime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Environment variable that tells the child from the normal test run. An empty value counts as not
// set, so RunChild gives it "1".
const char* ChildFlag = "ZELQO_UTC_CHILD";

// Runs in a child process only: reports the clock as the child's zone sees it.
TEST(UTCTimeChild, Report)
{
  if (qEnvironmentVariableIsEmpty(ChildFlag)) {
    GTEST_SKIP() << "runs as a child of UTCTime.*";
  }
  TQZIniFile ini{QString()};
  ReadTimeSetup(ini);
  // The offset is a fraction of a day: -3 hours are -0.125, and times 86400 that gives -10800
  // seconds. Rounding removes the floating-point remainder.
  std::printf("OFFSET_SEC=%lld\n", static_cast<long long>(std::llround(GetUTCOffset() * 86400)));
  std::printf("NOWUTC_MS=%lld\n", static_cast<long long>(NowUTC().toMSecsSinceEpoch()));
  ini.WriteBool(QStringLiteral("TimeSetup"), QStringLiteral("UseTimeZone"), false);
  ini.WriteFloat(QStringLiteral("TimeSetup"), QStringLiteral("UTC"), -3);
  // The changed settings take effect only when they are read again.
  ReadTimeSetup(ini);
  const QDateTime local = QDateTime::currentDateTime();
  const QDateTime manual = NowUTC();
  // The local clock reading relabelled as UTC. The zone's own offset thus drops out of the
  // difference, and only the manual offset remains: -3 hours, or -10800000 ms.
  const QDateTime wall(local.date(), local.time(), Qt::UTC);
  std::printf("MANUAL_DIFF_MS=%lld\n", static_cast<long long>(wall.msecsTo(manual)));
  std::printf("MANUAL_OFFSET_SEC=%lld\n", static_cast<long long>(std::llround(GetUTCOffset() * 86400)));
  std::fflush(stdout);
}

// The child's report as key/value pairs.
QMap<QString, qint64> RunChild(const QString& Zone)
{
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TZ"), Zone);
  env.insert(QString::fromLatin1(ChildFlag), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=UTCTimeChild.Report")});
  // A child that fails or takes too long is not reported here; its values are missing from the
  // map, which the caller checks.
  child.waitForFinished(30000);
  QMap<QString, qint64> values;
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const int equals = line.indexOf('=');
    // Keeps KEY=value lines and drops the test framework's own output, whose lines may hold an
    // equals sign but also contain spaces. The key must not be empty.
    if (equals > 0 && line.indexOf(' ') < 0) {
      values.insert(QString::fromLatin1(line.left(equals)), line.mid(equals + 1).toLongLong());
    }
  }
  return values;
}

TEST(UTCTime, NowUTCFollowsTheSystemClockInEveryZone)
{
  // Lord Howe shifts by 30 minutes in summer: an offset made of the zone's
  // bias and a fixed hour is 30 minutes wrong there half of the year.
  for (const char* zone : {"America/New_York", "Australia/Lord_Howe", "UTC"}) {
    const QMap<QString, qint64> report = RunChild(QString::fromLatin1(zone));
    ASSERT_TRUE(report.contains(QStringLiteral("NOWUTC_MS"))) << zone;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The sign is turned round because the program's offset is what must be added to local time to
    // get UTC: New York at 5 hours behind gives +18000 seconds.
    const qint64 expectedOffset = -QTimeZone(QByteArray(zone)).offsetFromUtc(now);
    EXPECT_EQ(report[QStringLiteral("OFFSET_SEC")], expectedOffset) << zone;
    // The parent reads its clock after the child has ended, so the tolerance has to cover the
    // child's run.
    EXPECT_LT(std::abs(report[QStringLiteral("NOWUTC_MS")] - now.toMSecsSinceEpoch()), 10000) << zone;
    // The manual setting: local time minus three hours.
    EXPECT_LT(std::abs(report[QStringLiteral("MANUAL_DIFF_MS")] + 3 * 3600000), 1000) << zone;
    EXPECT_EQ(report[QStringLiteral("MANUAL_OFFSET_SEC")], -3 * 3600) << zone;
  }
}

TEST(UTCTime, TruncToMinuteRoundsToTheMillisecondFirst)
{
  const double day = DateToSerial(QDate(2024, 3, 5));
  auto at = [&](int H, int M, double S) { return day + (H * 3600 + M * 60 + S) / 86400.0; };
  struct TCase {
    double Value;
    double Expected;
  };
  // 59.9996 s rounds to 60.000 s and so belongs to 12:35, while 59.5 s stays in 12:34; just before
  // midnight the carry reaches the next day. Without the rounding, a full minute stored as a
  // double slightly too small would fall back to the minute before.
  const TCase cases[] = {
      {at(12, 34, 59.9996), at(12, 35, 0)},
      {at(12, 34, 59.5), at(12, 34, 0)},
      {at(12, 34, 0), at(12, 34, 0)},
      {at(23, 59, 59.9999), day + 1},
  };
  for (const TCase& c : cases) {
    // 1e-9 of a day is about 0.09 ms, finer than the millisecond the function rounds to.
    EXPECT_NEAR(TruncToMinute(c.Value), c.Expected, 1e-9) << c.Value;
  }
  const QDateTime value(QDate(2024, 3, 5), QTime(12, 34, 56, 789), Qt::UTC);
  EXPECT_EQ(TruncToMinute(value), QDateTime(QDate(2024, 3, 5), QTime(12, 34), Qt::UTC));
}

TEST(UTCTime, GreetingsByTheDXStationsTimeOfDay)
{
  struct TCase {
    int H, M;
    const char* Greeting;
  };
  // The limits are fractions of the day, and the upper ones still belong to the earlier greeting:
  // 4:48 is 0.2 and starts GM, 12:00 is 0.5 and still GM, 18:00 is 0.75 and still GD. The evening
  // greeting runs on past midnight until 4:47.
  const TCase cases[] = {{4, 48, "GM"}, {12, 0, "GM"}, {12, 1, "GD"}, {18, 0, "GD"},
                         {18, 1, "GE"}, {2, 0, "GE"},  {4, 47, "GE"}};
  for (const TCase& c : cases) {
    const double fraction = QTime(c.H, c.M).msecsSinceStartOfDay() / 86400000.0;
    EXPECT_EQ(GetGreetingForDayFraction(fraction), QString::fromLatin1(c.Greeting)) << c.H << ":" << c.M;
  }
}

TEST(UTCTime, DXLocalTimeTakesTheCountrysOffset)
{
  TQZIniFile ini{QString()};
  ReadTimeSetup(ini);
  // Only K1ABC has a country, 5 hours west of UTC as the country file
  // gives it.
  class TOneCountry final : public TRefDataQuestions {
  public:
    bool CountryForCall(const QString& Call, TCallCountry& Country) const override
    {
      // Filled in for every call, known or not, so the caller has to go by the return value: the
      // empty call below must get plain UTC in spite of the 5.
      Country.UTC = 5;
      return Call == QStringLiteral("K1ABC");
    }
    bool IsValidLocator(const QString&) const override { return false; }
    bool LocatorToLatLon(const QString&, double&, double&) const override { return false; }
    QString LatLonToLocator6(double, double) const override { return {}; }
    bool DegMinSecTextToDegrees(const QString&, const QString&, const QString&, double&, bool) const override
    {
      return false;
    }
    QString StateCountySeparator(const QString&) const override { return {}; }
  } oneCountry;
  SetRefDataQuestions(&oneCountry);
  const QDateTime expected = QDateTime::currentDateTimeUtc().addSecs(-5 * 3600);
  EXPECT_LT(std::abs(GetDXLocalTime(QStringLiteral("K1ABC")).secsTo(expected)), 5);
  EXPECT_LT(std::abs(GetDXLocalTime(QString()).secsTo(QDateTime::currentDateTimeUtc())), 5);
  // oneCountry is a local, so its registration must be removed before the test returns.
  ClearNeighbourServices();
}

TEST(ProgramVersion, TextHoldsNumbersAndEnglishBuildDate)
{
  TProgramVersion version;
  version.Major = 3;
  version.Minor = 1;
  version.Build = 240;
  version.LinkDate = QDate(2024, 3, 5);
  // The day is padded to two digits and the month is a short English name.
  EXPECT_EQ(FormatProgramVersionText(version), QStringLiteral("3.1 build 240 (05-Mar-2024)"));
  ReadProgramVersion();
  EXPECT_EQ(ProgramVersion().BuildDate, ProgramVersion().LinkDate.toString(QStringLiteral("yyyy-MM-dd")));
  // The program's real numbers change from build to build, so only the shape of its text is
  // checked.
  const QRegularExpression shape(QStringLiteral("^\\d+\\.\\d+ build \\d+ \\(\\d\\d-[A-Z][a-z]{2}-\\d{4}\\)$"));
  EXPECT_TRUE(shape.match(GetProgramVersionText()).hasMatch()) << GetProgramVersionText().toStdString();
}

}  // namespace
