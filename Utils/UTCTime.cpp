#include "Utils/UTCTime.h"

#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"

#include <atomic>
#include <cmath>

namespace {

constexpr double MsPerDay = 86400000.0;

std::atomic<bool> UseTimeZone{true};
// The manual offset as a fraction of a day.
std::atomic<double> ManualOffset{0.0};

}  // namespace

void ReadTimeSetup(const TQZIniFile& IniFile)
{
  const QString section = QStringLiteral("TimeSetup");
  UseTimeZone = IniFile.ReadBool(section, QStringLiteral("UseTimeZone"), true);
  ManualOffset = IniFile.ReadFloat(section, QStringLiteral("UTC"), 0) / 24.0;
}

double GetUTCOffset()
{
  if (!UseTimeZone) {
    return ManualOffset;
  }
  // UTC = local - offsetFromUtc; the system's zone data knows every daylight
  // rule (Lord Howe's 30 minutes among them).
  return -QDateTime::currentDateTime().offsetFromUtc() / 86400.0;
}

QDateTime NowUTC()
{
  if (UseTimeZone) {
    return QDateTime::currentDateTimeUtc();
  }
  const QDateTime local = QDateTime::currentDateTime();
  const QDateTime wall(local.date(), local.time(), Qt::UTC);
  return wall.addMSecs(std::llround(ManualOffset * MsPerDay));
}

QDateTime NowUTCToMinute()
{
  return TruncToMinute(NowUTC());
}

double TruncToMinute(double DateTime)
{
  // nearbyint rounds halves to the even neighbour in the default mode.
  const double ms = std::nearbyint(DateTime * MsPerDay);
  return std::floor(ms / 60000.0) * 60000.0 / MsPerDay;
}

QDateTime TruncToMinute(const QDateTime& DateTime)
{
  const QTime time = DateTime.time();
  return QDateTime(DateTime.date(), QTime(time.hour(), time.minute()), DateTime.timeSpec());
}

QDateTime GetDXLocalTime(const QString& Call)
{
  const QDateTime now = NowUTC();
  TCallCountry country;
  if (Call.isEmpty() || !CountryOfCall(Call, country)) {
    return now;
  }
  return now.addMSecs(-std::llround(country.UTC * 3600000.0));
}

QString GetGreetingForTime(const QString& Call)
{
  return GetGreetingForDayFraction(GetDXLocalTime(Call).time().msecsSinceStartOfDay() / MsPerDay);
}

QString GetGreetingForDayFraction(double Fraction)
{
  if (Fraction >= 0.2 && Fraction <= 0.5) {
    return QStringLiteral("GM");
  }
  if (Fraction > 0.5 && Fraction <= 0.75) {
    return QStringLiteral("GD");
  }
  return QStringLiteral("GE");
}
