#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DateTime, SerialsCountDaysFromTheEpoch)
{
  struct {
    QDateTime Value;
    double Serial;
  } cases[] = {{QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC), 0.0},
               {QDateTime(QDate(1899, 12, 31), QTime(0, 0), Qt::UTC), 1.0},
               {QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC), 45366.5},
               {QDateTime(QDate(2024, 3, 15), QTime(18, 0), Qt::UTC), 45366.75},
               // Before the epoch the time still counts forward from midnight.
               {QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC), -1.25},
               {QDateTime(QDate(1800, 1, 1), QTime(0, 0), Qt::UTC), -36522.0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(DateTimeToSerial(c.Value), c.Serial) << c.Serial;
    EXPECT_EQ(SerialToDateTime(c.Serial), c.Value) << c.Serial;
    EXPECT_EQ(SerialToDateTime(c.Serial).timeSpec(), Qt::UTC);
    EXPECT_EQ(SerialToDate(c.Serial), c.Value.date()) << c.Serial;
    EXPECT_DOUBLE_EQ(DateToSerial(c.Value.date()), std::trunc(c.Serial)) << c.Serial;
  }
}

TEST(DateTime, TimesRoundToMillisecondsAndCarryIntoTheNextDay)
{
  EXPECT_DOUBLE_EQ(TimeToSerial(QTime(6, 0)), 0.25);
  EXPECT_EQ(SerialToDateTime(45366.0 + 1.0 / 86400).time(), QTime(0, 0, 1));
  // A fraction a hair below a whole day is the next midnight, not 23:59:59.999.
  EXPECT_EQ(SerialToDateTime(45366.9999999999), QDateTime(QDate(2024, 3, 16), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(SerialToDateTime(-1.9999999999), QDateTime(QDate(1899, 12, 28), QTime(0, 0), Qt::UTC));
  // A time of a date-time that is local is taken as it stands.
  EXPECT_DOUBLE_EQ(DateTimeToSerial(QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::LocalTime)), 45366.5);
}

TEST(DateTime, InvalidValuesAndSerials)
{
  EXPECT_EQ(DateTimeToSerial(QDateTime()), 0.0);
  EXPECT_EQ(DateToSerial(QDate()), 0.0);
  EXPECT_EQ(TimeToSerial(QTime()), 0.0);
  EXPECT_FALSE(SerialToDateTime(std::nan("")).isValid());
  EXPECT_FALSE(SerialToDateTime(1e300).isValid());
  EXPECT_FALSE(SerialToDate(INFINITY).isValid());
}
