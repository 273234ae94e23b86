#pragma once
// What the callbook look-up tests share besides their fixtures: the check of
// a service's session key rule against its age and the UTC day. Main thread.

#include "online/CallbookLookup.h"
#include "tests/online/LoopbackPeer.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

// Two look-ups by LookUp in a row log in once (LoginPart marks a log-in in
// the fake's request log). Then the key rule of MaxAge days: a key is kept
// SameDay minutes later, not TooOld minutes after that (past its age), and
// not past midnight however young.
inline void ExpectSessionKeptWithinAgeAndDay(const std::function<bool()>& LookUp, const TLoopbackPeer& Peer,
                                             const QString& LoginPart, double MaxAge, int SameDay, int TooOld)
{
  ASSERT_TRUE(LookUp());
  ASSERT_TRUE(LookUp());
  EXPECT_EQ(Peer.Count(LoginPart), 1);
  const QDateTime obtained(QDate(2026, 12, 18), QTime(10, 0), Qt::UTC);
  const QDateTime kept = obtained.addSecs(SameDay * 60);
  EXPECT_TRUE(SessionKeyFresh(obtained, kept, MaxAge));
  EXPECT_FALSE(SessionKeyFresh(obtained, kept.addSecs(TooOld * 60), MaxAge));
  const QDateTime lateEvening(QDate(2026, 12, 18), QTime(23, 55), Qt::UTC);
  EXPECT_FALSE(SessionKeyFresh(lateEvening, lateEvening.addSecs(10 * 60), MaxAge));
  EXPECT_FALSE(SessionKeyFresh(QDateTime(), kept, MaxAge));
}
