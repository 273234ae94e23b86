#include "refdata/BeaconMonitor.h"

#include <gtest/gtest.h>

TEST(BeaconMonitor, SlotsAtGivenTimes)
{
  struct TCase {
    int Minute, Second;
    const char* Band;
    int Slot;
  };
  const TCase cases[] = {
      // The start of every cycle: slot 1 on 14 MHz, the bands above lag.
      {0, 0, "20M", 1},
      {3, 0, "18M", 18},
      {6, 0, "15M", 17},
      {9, 0, "12M", 16},
      {57, 0, "10M", 15},
      // The last second of a cycle.
      {2, 59, "20M", 18},
      {2, 59, "10M", 14},
      {5, 59, "18M", 17},
      // Mid-cycle, no wrap: slot 7 on 14 MHz.
      {1, 5, "20M", 7},
      {1, 5, "15M", 5},
      // A band text that is none of the five counts as 14 MHz.
      {1, 5, "40M", 7},
      {0, 0, "", 1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ActiveBeaconSlot(QString::fromLatin1(c.Band), c.Minute, c.Second), c.Slot)
        << c.Minute << ":" << c.Second << " " << c.Band;
  }
}

TEST(BeaconMonitor, BandTable)
{
  EXPECT_EQ(BeaconBand(QStringLiteral("17M")).FreqHz, 14100000u);
  EXPECT_EQ(BeaconBand(QStringLiteral("17M")).ButtonTag, 20);
  EXPECT_EQ(BeaconBand(QStringLiteral("12M")).FreqHz, 24930000u);
  EXPECT_EQ(BandShapeIndex(QStringLiteral("10M")), 5);
}

TEST(BeaconMonitor, FourCharacterLocatorStandsAtTheSquaresCentre)
{
  // Slot 14, KP20: the square runs 24..26 E and 60..61 N.
  const TCoordinate lohja = BeaconPosition(14);
  EXPECT_NEAR(lohja.Lon, 25.0, 0.1);
  EXPECT_NEAR(lohja.Lat, 60.5, 0.05);
  // FN30AS (New York) lies near 40.8 N, 74.0 W.
  const TCoordinate newYork = BeaconPosition(1);
  EXPECT_NEAR(newYork.Lat, 40.77, 0.05);
  EXPECT_NEAR(newYork.Lon, -73.96, 0.05);
}
