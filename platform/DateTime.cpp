#include "platform/DateTime.h"

#include <cmath>

namespace {

constexpr double MSecsPerDay = 86400000.0;
// Far enough for every stored date (years 1 to 9999) and inside QDate's range.
constexpr double MaxSerialDays = 3000000.0;

QDate SerialEpoch()
{
  return QDate(1899, 12, 30);
}

}  // namespace

double TimeToSerial(const QTime& Time)
{
  if (!Time.isValid()) {
    return 0.0;
  }
  return Time.msecsSinceStartOfDay() / MSecsPerDay;
}

double DateToSerial(const QDate& Date)
{
  if (!Date.isValid()) {
    return 0.0;
  }
  return static_cast<double>(SerialEpoch().daysTo(Date));
}

double DateTimeToSerial(const QDateTime& DateTime)
{
  if (!DateTime.isValid()) {
    return 0.0;
  }
  const double Days = DateToSerial(DateTime.date());
  const double Fraction = TimeToSerial(DateTime.time());
  // Before the epoch the integer part is negative and the time still counts
  // forward from midnight, so the fraction is subtracted.
  return Days < 0 ? Days - Fraction : Days + Fraction;
}

QDate SerialToDate(double Serial)
{
  if (!std::isfinite(Serial) || std::fabs(Serial) > MaxSerialDays) {
    return QDate();
  }
  return SerialEpoch().addDays(static_cast<qint64>(std::trunc(Serial)));
}

QDateTime SerialToDateTime(double Serial)
{
  if (!std::isfinite(Serial) || std::fabs(Serial) > MaxSerialDays) {
    return QDateTime();
  }
  double Days = std::trunc(Serial);
  qint64 MSecs = std::llround(std::fabs(Serial - Days) * MSecsPerDay);
  // A fraction that rounds up to a whole day belongs to the next day away
  // from the epoch.
  if (MSecs >= static_cast<qint64>(MSecsPerDay)) {
    MSecs -= static_cast<qint64>(MSecsPerDay);
    Days += Serial < 0 ? -1.0 : 1.0;
  }
  const QDate Date = SerialEpoch().addDays(static_cast<qint64>(Days));
  return QDateTime(Date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(MSecs)), Qt::UTC);
}
