/*
 * Tests the colour button and the button grid in two layers. The ColorButtonLogic cases check the
 * integer arithmetic for picture places, column gaps and row heights. The widget cases then check
 * that real buttons follow it, along with group behaviour, click counting and painted colours. The
 * grid case uses the same 613 x 90 panel as the layout case, so both must give the same positions.
 */
#include "controls/gui/ColorButtonQZ.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ColorButtonLogic, PicturePositionsUseIntegerHalves)
{
  // A 21 x 15 picture on a 75 x 41 button.
  struct Case {
    TPictureLayout Layout;
    QPoint Expected;
  };
  // Centred values are (75 - 21) / 2 = 27 and (41 - 15) / 2 = 13. Left and top pictures start 3
  // pixels in; right and bottom ones leave 2 pixels: 75 - 21 - 2 = 52 and 41 - 15 - 2 = 24.
  const Case cases[] = {{PLCenterTop, {27, 3}},
                        {PLCenterBottom, {27, 24}},
                        {PLCenterLeft, {3, 13}},
                        {PLCenterRight, {52, 13}},
                        {PLCenter, {27, 13}}};
  for (const Case& c : cases) {
    EXPECT_EQ(PicturePosition(c.Layout, 75, 41, 21, 15), c.Expected) << c.Layout;
  }
}

TEST(ColorButtonLogic, TwelveColumnsInGroupsOfFour)
{
  EXPECT_EQ(ColorButtonsGapBudget(12, 4), 10);
  const std::vector<QRect> rects = ColorButtonsLayout(613, 90, 12, 3, 3, 4);
  ASSERT_EQ(rects.size(), 36u);
  // Columns are 50 apart with 5 more after each group of four: column 4 starts at 1 + 4 * 50 + 5 =
  // 206, column 8 at 1 + 8 * 50 + 10 = 411.
  const int lefts[] = {1, 51, 101, 151, 206, 256, 306, 356, 411, 461, 511, 561};
  for (int col = 0; col < 12; ++col) {
    EXPECT_EQ(rects[col].left(), lefts[col]) << col;
  }
  EXPECT_EQ(rects[0].width(), 50);
  // The last column covers the pixels up to 611.
  EXPECT_EQ(rects[11].right(), 611);
  // The rectangles run row by row, so entry 12 is the first of the second row.
  EXPECT_EQ(rects[12].top(), 31);
  EXPECT_EQ(rects[12].height(), 30);
}

TEST(ColorButtonLogic, GapBudgetAndRowHeightTable)
{
  struct Case {
    int Columns, GroupCount, Budget;
  };
  // Five pixels for each gap between groups, and a group only partly filled counts: 10 columns in
  // fours make three groups and two gaps, 13 make four groups and three gaps.
  const Case budgets[] = {{12, 4, 10}, {10, 4, 10}, {4, 4, 0}, {3, 5, 0}, {13, 4, 15}};
  for (const Case& c : budgets) {
    EXPECT_EQ(ColorButtonsGapBudget(c.Columns, c.GroupCount), c.Budget) << c.Columns << "/" << c.GroupCount;
  }
  // 101 / 2 = 50.5 rounds to the even 50; 103 / 2 = 51.5 rounds to 52, too tall: 51.
  EXPECT_EQ(ColorButtonsRowHeight(101, 2), 50);
  EXPECT_EQ(ColorButtonsRowHeight(103, 2), 51);
  // A single column is two pixels narrower than the client area.
  EXPECT_EQ(ColorButtonsLayout(100, 30, 1, 1, 1, 1)[0], QRect(1, 1, 98, 30));
}

TEST(ColorButtonQZ, GroupIndexKeepsOneButtonDown)
{
  QWidget panel;
  TColorButtonQZ a(&panel), b(&panel), c(&panel);
  for (TColorButtonQZ* button : {&a, &b, &c}) {
    button->SetGroupIndex(1);
  }
  a.SetDown(true);
  b.SetDown(true);
  EXPECT_FALSE(a.Down());
  EXPECT_TRUE(b.Down());
  // Setting the pressed button down again must not toggle it up.
  b.SetDown(true);
  EXPECT_TRUE(b.Down());
  // A group may also have no button down.
  b.SetDown(false);
  EXPECT_FALSE(a.Down() || b.Down() || c.Down());
  // Another group is left alone.
  TColorButtonQZ other(&panel);
  other.SetGroupIndex(2);
  other.SetDown(true);
  c.SetDown(true);
  EXPECT_TRUE(other.Down());
}

TEST(ColorButtonQZ, DoubleClickCountsAsTwoClicks)
{
  TColorButtonQZ button;
  button.resize(60, 25);
  button.show();
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseDClick(&button, Qt::LeftButton);
  // A push button fires clicked on release, so the double-click event has to count as the second
  // press for this release to complete it.
  QTest::mouseRelease(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
}

TEST(ColorButtonQZ, PaintsFaceColourAndPressedColour)
{
  TColorButtonQZ button;
  button.resize(60, 30);
  button.SetColor(clYellow);
  button.SetColorDown(clRed);
  // With no caption, picture or focus mark the middle pixel shows the bare face colour.
  button.SetSelectFocused(false);
  const QPoint middle(30, 15);
  EXPECT_EQ(button.grab().toImage().pixelColor(middle), QColor(Qt::yellow));
  button.SetDown(true);
  EXPECT_EQ(button.grab().toImage().pixelColor(middle), QColor(Qt::red));
  button.SetDown(false);
  button.SetFrame3D(false);
  EXPECT_EQ(button.grab().toImage().pixelColor(middle), QColor(Qt::yellow));
}

TEST(ColorButtonsQZ, FillsThePanelAndFollowsItsSize)
{
  QWidget panel;
  panel.resize(613, 90);
  // Qt holds back resize events for hidden widgets, so the panel must be visible for the resize
  // below to reach the grid.
  panel.show();
  TColorButtonsQZ buttons(&panel);
  int clicked = -1;
  buttons.CreateButtons(12, 3, 3, 4, [&](TColorButtonQZ* Sender) { clicked = Sender->property("n").toInt(); });
  EXPECT_EQ(buttons.ScrollBox(), nullptr);
  EXPECT_EQ(buttons.GetButton(4, 0)->geometry().left(), 206);
  // The two-argument form takes column, then row: 1 * 12 + 1 = 13.
  EXPECT_EQ(buttons.GetButton(13), buttons.GetButton(1, 1));
  buttons.GetButton(5)->setObjectName(QStringLiteral("F6"));
  EXPECT_EQ(buttons.ButtonByName(QStringLiteral("F6")), buttons.GetButton(5));
  EXPECT_EQ(buttons.ButtonByName(QStringLiteral("f6")), nullptr);

  buttons.GetButton(7)->setProperty("n", 7);
  buttons.GetButton(7)->click();
  EXPECT_EQ(clicked, 7);

  panel.resize(313, 60);
  // (313 - 2 - 10) / 12 gives 25 pixels per column and 60 / 3 gives 20 per row, so the second row
  // starts at 21.
  EXPECT_EQ(buttons.GetButton(0, 1)->geometry(), QRect(1, 21, 25, 20));
}

TEST(ColorButtonsQZ, FewerVisibleRowsScrollByOneRow)
{
  QWidget panel;
  panel.resize(300, 100);
  TColorButtonsQZ buttons(&panel);
  // Four rows with two visible: each is 100 / 2 = 50 high, and the rest is reached through a
  // scroll area that then holds the buttons.
  buttons.CreateButtons(3, 4, 2, 3, {});
  ASSERT_NE(buttons.ScrollBox(), nullptr);
  EXPECT_EQ(buttons.GetButton(0, 0)->parentWidget(), buttons.ScrollBox()->widget());
  EXPECT_EQ(buttons.GetButton(0, 1)->geometry().height(), 50);
  EXPECT_EQ(buttons.ScrollBox()->verticalScrollBar()->singleStep(), 50);
  EXPECT_EQ(buttons.ScrollBox()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // Freeing the buttons removes the scroll area too, and lookups return null afterwards.
  buttons.FreeButtons();
  EXPECT_EQ(buttons.ScrollBox(), nullptr);
  EXPECT_EQ(buttons.GetButton(0), nullptr);
}

}  // namespace
