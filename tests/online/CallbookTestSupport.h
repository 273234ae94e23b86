#pragma once
// What the callbook look-up tests share besides their fixtures: the real
// locator of a latitude and longitude for the look-ups, and the check of a
// service's session key against its age and the UTC day. Main thread.

#include "Utils/NeighbourServices.h"
#include "refdata/Locator.h"
#include "tests/online/LoopbackPeer.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

// The look-ups get their locators from the reference data's own routine.
inline void UseRealLocator()
{
  RefDataServices().LatLonToLocator6 = [](double Lat, double Lon) {
    QString locator;
    LatLonToLocator(6, locator, Lat, Lon);
    return locator;
  };
}

// Four look-ups by LookUp, Now being the service's clock: at 23:00; SameDay
// minutes later (the key kept: one log-in); NextDay minutes later still, past
// midnight (a second log-in); TooOld minutes later still, past the key's age
// (a third). LoginPart marks a log-in in the fake's request log.
inline void ExpectSessionKeptWithinAgeAndDay(QDateTime& Now, const std::function<bool()>& LookUp,
                                             const TLoopbackPeer& Peer, const QString& LoginPart, int SameDay,
                                             int NextDay, int TooOld)
{
  Now = QDateTime(QDate(2026, 12, 18), QTime(23, 0), Qt::UTC);
  ASSERT_TRUE(LookUp());
  Now = Now.addSecs(SameDay * 60);
  ASSERT_TRUE(LookUp());
  EXPECT_EQ(Peer.Count(LoginPart), 1);
  Now = Now.addSecs(NextDay * 60);
  ASSERT_TRUE(LookUp());
  EXPECT_EQ(Peer.Count(LoginPart), 2);
  Now = Now.addSecs(TooOld * 60);
  ASSERT_TRUE(LookUp());
  EXPECT_EQ(Peer.Count(LoginPart), 3);
}
