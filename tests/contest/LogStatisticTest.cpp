// The unique-calls table and window ("W" and "C" per band, the caption, a
// click that hands the call and the period to the log grid) and the
// band/mode statistic (frequency order, totals, "Only Cfm", DXCC groups) on a
// small fixture log.

#include "Utils/gui/HintWindowQZ.h"
#include "contest/BandModeStatistic.h"
#include "contest/UniqueCallsStatistic.h"
#include "contest/gui/BandModeStatisticForm.h"
#include "contest/gui/UniqueCallsForm.h"

#include "platform/SqliteDatabase.h"
#include "tests/contest/StatisticLogFixture.h"

#include <QAction>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LogStatisticTest : public testing::Test {
protected:
  void SetUp() override
  {
    OpenStatisticLog(FDir, FLog);
    ASSERT_FALSE(HasFatalFailure());
    // W1AW: worked on 20M, confirmed only on 40M; DL1AA on 15M in CW, FT8
    // and RTTY (a digital group mode) and once in a mode of no DXCC group.
    FLog.Execute(
        QStringLiteral("INSERT INTO Log1 (Call, Freq, BandADIF, Mode, DateQSO, QSLR, LoTWR) VALUES "
                       "('W1AW', 14.0, '20M', 'CW', 45000, 0, 0), ('W1AW', 7.0, '40M', 'SSB', 45001, 1, 0),"
                       "('W1AW', 14.1, '20M', 'SSB', 45002, 0, 1), ('DL1AA', 21.0, '15M', 'CW', 45003, 1, 0),"
                       "('DL1AA', 21.07, '15M', 'FT8', 45004, 0, 0), ('DL1AA', 21.08, '15M', 'RTTY', 45005, 1, 0),"
                       "('DL1AA', 21.09, '15M', 'XMODE', 45006, 1, 0)"));
  }

  TLogCountsChoice Choice(const QStringList& Bands, const QStringList& Modes) const
  {
    TLogCountsChoice choice;
    choice.Logs = {QStringLiteral("Log1")};
    choice.Bands = Bands;
    choice.Modes = Modes;
    choice.Confirmed.Received[0] = true;  // paper only
    return choice;
  }
  // The fixture's log, "Log1".
  class TFixtureLogPeer : public TLogStatisticPeer {
  public:
    explicit TFixtureLogPeer(TSqlConnection& Log) : FLog(Log) {}
    TSqlConnection* LogConnection() override { return &FLog; }
    QStringList Logs() override { return {QStringLiteral("Log1")}; }

  private:
    TSqlConnection& FLog;
  };

  QTemporaryDir FDir;
  TSqlConnection FLog;
  TFixtureLogPeer FPeer{FLog};
};

TEST_F(LogStatisticTest, UniqueCallsMarkWorkedAndConfirmedPerBand)
{
  const TCrosstab table = UniqueCallsTable(FLog, Choice({"40M", "20M", "15M"}, {"CW", "SSB", "FT8", "RTTY"}));
  ASSERT_EQ(table.Keys, (QVector<QStringList>{{"DL1AA"}, {"W1AW"}}));
  EXPECT_EQ(UniqueCallMark(table.Cells[1][0]), QStringLiteral("C"));
  EXPECT_EQ(UniqueCallMark(table.Cells[1][1]), QStringLiteral("W"));  // LoTW is not a chosen kind
  EXPECT_EQ(UniqueCallMark(table.Cells[1][2]), QString());
  EXPECT_EQ(UniqueCallHint(table.Cells[0][2]), QStringLiteral("Wkd: 3\nCfm: 2"));

  TDatePeriod period(false, 0, true, 45001.5);
  const TCrosstab early = UniqueCallsTable(FLog, [&] {
    TLogCountsChoice choice = Choice({"40M", "20M", "15M"}, {"CW", "SSB"});
    choice.Period = period;
    return choice;
  }());
  EXPECT_EQ(early.Keys, (QVector<QStringList>{{"W1AW"}}));
  EXPECT_EQ(UniqueCallsCaption(1, {"CW", "SSB"}, TDatePeriod()), QStringLiteral("Calls = 1 (CW,SSB)"));
  QStringList many{"CW", "SSB", "FT8"};
  for (int mode = 0; mode < 49; ++mode) {
    many << QStringLiteral("M%1").arg(mode);
  }
  EXPECT_EQ(UniqueCallsCaption(1, many, TDatePeriod()), QStringLiteral("Calls = 1 (CW,SSB,FT8 and 49 more)"));
}

TEST(UniqueCalls, FindPanelDatesFollowThePeriod)
{
  const double today = 45100;
  const struct {
    TDatePeriod Period;
    TFindDateFilter Filter;
  } cases[] = {
      {TDatePeriod(), {false, 0, 0}},
      {TDatePeriod(false, 0, true, 45010.25), {true, 0, 45010.99999999}},  // day 0 without a lower bound
      {TDatePeriod(true, 45000.5, false, 0), {true, 45000, today + 0.99999999}},
  };
  for (const auto& c : cases) {
    const TFindDateFilter filter = FindDateFilterOf(c.Period, today);
    EXPECT_EQ(filter.UseTime, c.Filter.UseTime);
    EXPECT_DOUBLE_EQ(filter.FromDate, c.Filter.FromDate);
    EXPECT_DOUBLE_EQ(filter.ToDate, c.Filter.ToDate);
  }
}

TEST_F(LogStatisticTest, UniqueCallsWindowCountsAndHandsACallToTheLogGrid)
{
  TUniqueCallsForm form(FPeer);
  QSignalSpy asked(&form, &TUniqueCallsForm::CallQSOsAsked);
  form.show();
  EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Calls = 2 (")));
  auto* grid = form.findChild<QTableWidget*>(QStringLiteral("CallsGrid"));
  const int twenty = 1 + int(form.Table().Columns.indexOf(QStringLiteral("20M")));
  ASSERT_GT(twenty, 0);
  EXPECT_EQ(grid->item(1, twenty)->text(), QStringLiteral("W"));
  // A band cell's counts show in the program's hint window; the call does not.
  form.ShowCellHint(1, twenty);
  ASSERT_NE(HintWindow(), nullptr);
  EXPECT_EQ(HintWindow()->text(), QStringLiteral("Wkd: 2\nCfm: 0"));
  form.ShowCellHint(1, 0);
  EXPECT_EQ(HintWindow(), nullptr);
  form.CallClick(1);
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked[0][0].toString(), QStringLiteral("W1AW"));
}

TEST_F(LogStatisticTest, BandModeStatisticInFrequencyOrderWithGroups)
{
  const TBandModeStatistic modes = BandModeStatistic(FLog, Choice({"15M", "20M", "40M"}, {"CW", "SSB", "FT8", "RTTY"}));
  ASSERT_EQ(modes.Rows.size(), 3);
  EXPECT_EQ(modes.Rows[0].Band, QStringLiteral("40M"));  // by frequency, not by the choice's order
  EXPECT_EQ(modes.Rows[2].Band, QStringLiteral("15M"));
  EXPECT_FALSE(modes.Rows[0].Cells[0].has_value());  // 40M: SSB only
  EXPECT_EQ(FormatCounts(modes.Rows[0].Total, sfWkdCfm), QStringLiteral("1/1"));
  EXPECT_EQ(FormatCounts(modes.Rows[2].Total, sfWkdCfm), QStringLiteral("3/2"));
  EXPECT_EQ(FormatCounts(modes.ColumnTotals[0], sfCfm), QStringLiteral("1"));  // CW
  EXPECT_EQ(FormatCounts(modes.Total, sfWkd), QStringLiteral("6"));

  const TBandModeStatistic groups = BandModeStatistic(
      FLog, Choice({"15M", "20M", "40M"}, {"CW", "SSB", "FT8", "RTTY", "XMODE"}), {"CW", "PHONE", "DIGITAL"});
  EXPECT_EQ(FormatCounts(groups.Rows[2].Total, sfWkdCfm), QStringLiteral("3/2"));      // XMODE counts nowhere
  EXPECT_EQ(FormatCounts(*groups.Rows[2].Cells[2], sfWkdCfm), QStringLiteral("2/1"));  // FT8 and RTTY
  EXPECT_EQ(FormatCounts(*groups.Rows[1].Cells[1], sfWkdCfm), QStringLiteral("1/0"));
}

TEST_F(LogStatisticTest, BandModeWindowShowsOnlyConfirmedCounts)
{
  TBandModeStatisticForm form(FPeer);
  form.show();
  form.MenuAction(QStringLiteral("CfmMenu"))->trigger();
  auto* grid = form.findChild<QTableWidget*>(QStringLiteral("BandModeStatisticGrid"));
  const int rows = grid->rowCount();
  ASSERT_EQ(rows, 4);  // three bands and the footer
  EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("40M"));
  EXPECT_EQ(grid->item(rows - 1, grid->columnCount() - 1)->text(), QStringLiteral("3"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Band/Mode Statistic"));
}

}  // namespace
