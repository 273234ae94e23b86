/*
 * Checks a string grid, first the arithmetic behind it and then the widget itself. The plain
 * functions turn column widths into percentages and back into pixels, derive a font size from a
 * row height and step a row for the wheel. The fixture's grid has three columns and four rows, one
 * of each fixed, and its labelled cells show where rows and columns end up. Refused row changes
 * are counted as beeps, while bad size indexes arrive as recorded messages.
 */
#include "controls/gui/StringGridQZ.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/SystemBeep.h"
#include "tests/support/RecordingMessageSink.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(StringGridLogic, OneFixedAndTwoScrollableColumnsOn445Pixels)
{
  const TGridShares shares = RecordGridShares({40, 100, 300}, 1, 64);
  // Shares are percentages of the scrollable widths alone: 100 of 100 + 300 is 25.
  EXPECT_DOUBLE_EQ(shares.Shares[1], 25.0);
  EXPECT_DOUBLE_EQ(shares.Shares[2], 75.0);
  const int space = GridFitSpace(445, 1, 3);
  EXPECT_EQ(space, 441);
  // The fixed column keeps its 40, which leaves 401. The shares give 100.25 and 300.75, cut to 100
  // and 300, and the pixel left over goes to the first scrollable column.
  EXPECT_EQ(FitGridSizes(shares, 1, space), (std::vector<int>{40, 101, 300}));
}

TEST(StringGridLogic, LeftOverPixelsGoToTheFirstColumnsAndZeroTakesTheDefault)
{
  // Three equal shares of 100 pixels: 33 each and one more for the first.
  const TGridShares equal = RecordGridShares({10, 10, 10}, 0, 64);
  EXPECT_EQ(FitGridSizes(equal, 0, 100), (std::vector<int>{34, 33, 33}));
  const TGridShares withDefault = RecordGridShares({0, 64}, 0, 64);
  EXPECT_EQ(withDefault.Sizes, (std::vector<int>{64, 64}));
  EXPECT_TRUE(FitGridSizes({}, 0, 100).empty());
}

TEST(StringGridLogic, FontSizeFollowsTheRowHeight)
{
  struct Case {
    // A Min or Max of -1 sets no limit.
    int Height, Min, Max, Size;
  };
  // At 96 pixels per inch: 4 px = 3 pt, 18 px = 13 pt, 20 px = 15 pt, 24 px = 18 pt.
  const Case cases[] = {{2, -1, -1, 1},   {4, -1, -1, 1},   {18, -1, -1, 11}, {20, -1, -1, 12},
                        {24, -1, -1, 14}, {24, -1, 10, 10}, {4, 6, -1, 6},    {200, -1, -1, 146}};
  // The size stays some points below the row's height, 13 to 11 and 18 to 14, but does not fall
  // under 1. Max then lowers 14 to 10, and Min lifts 1 to 6.
  for (const Case& c : cases) {
    EXPECT_EQ(AutoFontSizeForRow(c.Height, 96, c.Min, c.Max), c.Size) << c.Height;
  }
  // A maximum is raised to at least 8 and a minimum to at least 1, but -1 passes unchanged because
  // it stands for no limit.
  EXPECT_EQ(NormalizeMaxFontHeight(5), 8);
  EXPECT_EQ(NormalizeMaxFontHeight(-1), -1);
  EXPECT_EQ(NormalizeMaxFontHeight(20), 20);
  EXPECT_EQ(NormalizeMinFontHeight(0), 1);
  EXPECT_EQ(NormalizeMinFontHeight(-1), -1);
}

TEST(StringGridLogic, WheelStepsStayInTheScrollableRows)
{
  // With one fixed row and five in all, the selection can move from row 1 to row 4 and stops at
  // either end.
  EXPECT_EQ(WheelStepRow(1, 1, 5, true), 2);
  EXPECT_EQ(WheelStepRow(4, 1, 5, true), 4);
  EXPECT_EQ(WheelStepRow(2, 1, 5, false), 1);
  EXPECT_EQ(WheelStepRow(1, 1, 5, false), 1);
}

class StringGridQZ : public testing::Test {
protected:
  void SetUp() override
  {
    // The handler holds a pointer to this fixture, so TearDown has to take it out again.
    SetSystemBeepHandler([this] { ++Beeps; });
    Grid.SetColCount(3);
    Grid.SetRowCount(4);
    Grid.SetFixedCols(1);
    Grid.SetFixedRows(1);
    // Only column 1 is labelled, with r0 to r3, so a moved row or column can be recognised by its
    // text.
    for (int row = 0; row < 4; ++row) {
      Grid.SetCells(1, row, QStringLiteral("r%1").arg(row));
    }
  }
  void TearDown() override { SetSystemBeepHandler({}); }

  TStringGridQZ Grid;
  int Beeps = 0;
};

TEST_F(StringGridQZ, ColAutoFitStretchesOverTheClientWidth)
{
  // Without scroll bar and frame the client area is the full 445 pixels, as in the arithmetic test
  // above.
  Grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid.setFrameShape(QFrame::NoFrame);
  Grid.resize(445, 200);
  Grid.SetColWidths(0, 40);
  Grid.SetColWidths(1, 100);
  Grid.SetColWidths(2, 300);
  // Showing records the proportions.
  Grid.show();
  Grid.SetColAutoFit(true);
  EXPECT_EQ(Grid.RealGetColWidths(0), 40);
  EXPECT_EQ(Grid.RealGetColWidths(1), 101);
  EXPECT_EQ(Grid.RealGetColWidths(2), 300);
  // Turning it off shows the stored widths again.
  Grid.SetColAutoFit(false);
  EXPECT_EQ(Grid.RealGetColWidths(1), 100);
  EXPECT_EQ(Grid.ColWidths(2), 300);
  // A stored width set while fitting records the proportions again.
  Grid.SetColAutoFit(true);
  Grid.SetColWidths(2, 100);
  // The new shares come from the stored widths 100 and 100, not from the fitted ones: half of 401
  // is 200 each, and the odd pixel goes to the first.
  EXPECT_EQ(Grid.RealGetColWidths(1), 201);
  EXPECT_EQ(Grid.RealGetColWidths(2), 200);
}

TEST_F(StringGridQZ, BadIndexShowsTheMessage)
{
  // Index 3 is one past the last column; each refused call gives its own message, in call order.
  Grid.SetColWidths(3, 10);
  Grid.SetRowHeights(-1, 10);
  const auto messages = TestMessages().Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].Text, MessageBoxText(QStringLiteral("Column index out of rage!")));
  EXPECT_EQ(messages[0].Caption, QStringLiteral("Error!"));
  EXPECT_EQ(messages[1].Text, MessageBoxText(QStringLiteral("Row index out of rage!")));
}

TEST_F(StringGridQZ, InsertAndDeleteRows)
{
  Grid.InsertRow(2);
  ASSERT_EQ(Grid.RowCount(), 5);
  // A new row's cells hold a single blank, not an empty text.
  EXPECT_EQ(Grid.Cells(1, 2), QStringLiteral(" "));
  EXPECT_EQ(Grid.Cells(1, 3), QStringLiteral("r2"));
  Grid.DeleteRow(2);
  EXPECT_EQ(Grid.Cells(1, 2), QStringLiteral("r2"));
  // Deleting the last row only lowers the count.
  Grid.DeleteRow(3);
  EXPECT_EQ(Grid.RowCount(), 3);
  EXPECT_EQ(Grid.Cells(1, 2), QStringLiteral("r2"));
  EXPECT_EQ(Beeps, 0);
  Grid.InsertRow(4);
  // Row 4 lies beyond the three rows left, so the call beeps and changes nothing.
  EXPECT_EQ(Beeps, 1);
  EXPECT_EQ(Grid.RowCount(), 3);
  // The fixed row and one more stay.
  Grid.DeleteRow(1);
  Grid.DeleteRow(1);
  // The first call lowers the count from 3 to 2; the second is refused with a beep.
  EXPECT_EQ(Grid.RowCount(), 2);
  EXPECT_EQ(Beeps, 2);
}

TEST_F(StringGridQZ, MoveAndInsertColumns)
{
  Grid.SetCells(2, 1, QStringLiteral("c2"));
  // The moved column takes index 1 and pushes the former column 1 to index 2.
  Grid.MoveColumn(2, 1);
  EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("c2"));
  EXPECT_EQ(Grid.Cells(2, 1), QStringLiteral("r1"));
  Grid.InsertColumn(0);
  EXPECT_EQ(Grid.ColCount(), 4);
  EXPECT_EQ(Grid.Cells(0, 0), QStringLiteral(" "));
  // Inserting at 0, even before the fixed column, shifts all the others by one, so r1 goes from 2
  // to 3.
  EXPECT_EQ(Grid.Cells(3, 1), QStringLiteral("r1"));
}

TEST_F(StringGridQZ, WheelMovesTheSelectionOneRow)
{
  Grid.resize(300, 300);
  Grid.show();
  Grid.SetRow(1);
  const QPoint middle = Grid.viewport()->rect().center();
  // An angle of -120 is one wheel notch towards the user, which moves one row down.
  QWheelEvent down(middle, Grid.viewport()->mapToGlobal(middle), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(Grid.viewport(), &down);
  EXPECT_EQ(Grid.Row(), 2);
  bool asked = false;
  Grid.OnMouseWheelDown = [&asked](TStringGridQZ*, bool& Handled) {
    asked = true;
    // Setting Handled suppresses the grid's own step, so the row stays at 2 below.
    Handled = true;
  };
  QCoreApplication::sendEvent(Grid.viewport(), &down);
  EXPECT_TRUE(asked);
  EXPECT_EQ(Grid.Row(), 2);
}

}  // namespace
