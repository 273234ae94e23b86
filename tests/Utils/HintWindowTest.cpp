#include "Utils/gui/HintWindowQZ.h"

#include "Utils/HintText.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(HintText, PlacementKeepsFivePixelsFromThePoint)
{
  const QSize size(100, 40);
  const QPoint point(500, 300);
  EXPECT_EQ(PlaceHintRect(size, point, 0), QRect(395, 255, 100, 40));
  EXPECT_EQ(PlaceHintRect(size, point, 1), QRect(505, 255, 100, 40));
  EXPECT_EQ(PlaceHintRect(size, point, 2), QRect(395, 305, 100, 40));
  EXPECT_EQ(PlaceHintRect(size, point, 3), QRect(505, 305, 100, 40));
  EXPECT_EQ(PlaceHintRect(size, point, 7), QRect(0, 0, 100, 40));
}

TEST(HintText, LongPathHeading)
{
  EXPECT_DOUBLE_EQ(LongPathHeading(300), 120);
  EXPECT_DOUBLE_EQ(LongPathHeading(180), 360);
  EXPECT_DOUBLE_EQ(LongPathHeading(0), 180);
}

TEST(HintText, DXStationLines)
{
  TDXInfoHintValues values;
  EXPECT_EQ(DXInfoHintText(values), QStringLiteral("Country not found!"));
  values.MainPref = QStringLiteral("JA");
  values.Country = QStringLiteral("Japan");
  values.P150C = QStringLiteral("JA");
  values.Continent = QStringLiteral("AS");
  values.WAZ = 25;
  values.ITU = 45;
  values.ShortPathHeading = 40.5;  // halves to even: 40, long path 220.5 -> 220
  values.DistanceKm = 8612.5;
  EXPECT_EQ(DXInfoHintText(values),
            QStringLiteral("JA: Japan\r\nP150C: JA\r\nAS: 40°/220°/8612 km.\r\nWAZ: 25/ITU: 45"));
  values.LoTWUser = true;
  values.HamlogUser = true;
  values.Freq = QStringLiteral("14025.0");
  values.IOTA = QStringLiteral("AS-007");
  values.Spotter = QStringLiteral("UA9XX");
  values.SpotTime = QStringLiteral("12:34");
  const QStringList lines = DXInfoHintText(values).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.mid(4),
            (QStringList{QStringLiteral("LoTW user"), QStringLiteral("Hamlog user"), QStringLiteral("Freq: 14025.0"),
                         QStringLiteral("AS-007"), QStringLiteral("Spotter: UA9XX"), QStringLiteral("12:34")}));
}

class HintWindow : public testing::Test {
protected:
  void TearDown() override { HideHintWindow(); }
  QWidget Owner;
  QWidget Other;
};

TEST_F(HintWindow, SameTextStaysWhereItWas)
{
  ShowHintAt(&Owner, {400, 300}, QStringLiteral("DL: Germany"), 3, 10000);
  ASSERT_NE(::HintWindow(), nullptr);
  const QRect first = ::HintWindow()->geometry();
  EXPECT_EQ(first.topLeft(), QPoint(405, 305));
  ShowHintAt(&Owner, {100, 100}, QStringLiteral("DL: Germany"), 3, 10000);
  EXPECT_EQ(::HintWindow()->geometry(), first);
  HideHintWindow();
  EXPECT_EQ(::HintWindow(), nullptr);
  ShowHintAt(&Owner, {100, 100}, QStringLiteral("DL: Germany"), 3, 10000);
  EXPECT_EQ(::HintWindow()->geometry().topLeft(), QPoint(105, 105));
}

TEST_F(HintWindow, AnotherOwnerGetsANewWindowAndTheTimerCloses)
{
  ShowHintAt(&Owner, {400, 300}, QStringLiteral("one"), 3, 10000);
  QPointer<THintWindowQZ> first = ::HintWindow();
  ShowHintAt(&Other, {400, 300}, QStringLiteral("one"), 3, 50);
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(::HintWindow(), nullptr);
  EXPECT_TRUE(::HintWindow()->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([] { return ::HintWindow() == nullptr; }, 2000));
}

TEST_F(HintWindow, FollowModeClosesWhenTheMouseIsNotOverTheOwner)
{
  Owner.setGeometry(0, 0, 50, 50);
  ShowHintAt(&Owner, {400, 300}, QStringLiteral("follow"), 1, -1);
  ASSERT_NE(::HintWindow(), nullptr);
  EXPECT_TRUE(::HintWindow()->FollowMode());
  // The owner is not even shown, so the mouse cannot be over it.
  EXPECT_TRUE(QTest::qWaitFor([] { return ::HintWindow() == nullptr; }, 2000));
}

}  // namespace
