// The "Award" window on a small log: the Country award with its totals
// strips, the filters that exclude each other, the continent filter that
// keeps rows of unknown continents, DXCC mode groups, the QSOs behind a cell,
// the hints, the scroll bar, "Minimize view", and a clear message for a
// missing award database.

#include "contest/gui/ShowAwardForm.h"

#include "Utils/gui/HintWindowQZ.h"
#include "contest/AwardDefinitions.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLoader.h"
#include "tests/contest/StatisticLogFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program as the award window sees it: the test's log "Log1", the
// award database FAwardsFile, and the QSO list it was asked for.
class TFakeAwardPeer : public TShowAwardPeer {
public:
  explicit TFakeAwardPeer(TSqlConnection& Log) : FLog(Log) {}
  TSqlConnection* LogConnection() override { return &FLog; }
  QStringList Logs() override { return {QStringLiteral("Log1")}; }
  QString AwardsBaseFile() override { return FAwardsFile; }
  TSqlConnection* ReferenceDatabase() override { return nullptr; }
  bool SelectLogs(QStringList&) override { return false; }
  void ShowQSOs(const QStringList&, const QString& CommandText) override { FListed = CommandText; }

  TSqlConnection& FLog;
  QString FAwardsFile;
  QString FListed;
};

class ShowAwardFormTest : public testing::Test {
protected:
  void SetUp() override
  {
    OpenStatisticLog(FDir, FLog);
    ASSERT_FALSE(HasFatalFailure());
    FLog.Execute(QStringLiteral(
        "INSERT INTO Log1 (Call, Freq, BandADIF, Mode, Country, Continent, QSLS, QSLR) VALUES "
        "('DL1AA', 14.0, '20M', 'CW', 'DL', 'EU', 1, 1), ('UA3AA', 7.0, '40M', 'SSB', 'UA', 'EU', 1, 0),"
        "('UA4BB', 14.2, '20M', 'FM', 'UA', 'EU', 0, 1), ('K1AA', 14.1, '20M', 'SSB', 'K', 'NA', 0, 0)"));
    TSqlConnection awards;
    ASSERT_TRUE(awards.Open(AwardsFile(), somCreate));
    awards.Execute(
        QStringLiteral("CREATE TABLE AwardsList (AwardName TEXT, FirstField TEXT, SecondField TEXT, "
                       "ThridField TEXT, FirstFieldVisible INTEGER, SecondFieldVisible INTEGER)"));
    // ZZZ is no entity: its continent is unknown.
    SaveAward(awards, {"Country", "Country", "", "", true, true}, {{"DL"}, {"UA"}, {"K"}, {"JA"}, {"ZZZ"}});
  }

  QString AwardsFile() const { return FDir.filePath(QStringLiteral("AwardsBase.mdb")); }
  // The program with the award database Awards.
  TFakeAwardPeer& Peer(const QString& Awards)
  {
    FPeer.FAwardsFile = Awards;
    return FPeer;
  }
  int Count(const QString& Statement)
  {
    const QString sql = QString(Statement).replace(QStringLiteral("%LOGNAME%"), QStringLiteral("Log1"));
    return int(FLog.QueryValue(QStringLiteral("SELECT count(*) FROM (") + sql + QLatin1Char(')')).toLongLong());
  }

  QTemporaryDir FDir;
  TSqlConnection FLog;
  TFakeAwardPeer FPeer{FLog};
};

QStringList FirstKeys(const TCrosstab& Table)
{
  QStringList keys;
  for (const QStringList& row : Table.Keys) {
    keys << row.first();
  }
  return keys;
}

QString Cell(const TShowAwardForm& Form, const QString& Key, const QString& Column)
{
  const TCrosstab& table = Form.Table();
  const int row = int(FirstKeys(table).indexOf(Key));
  const int column = int(table.Columns.indexOf(Column));
  return row >= 0 && column >= 0 ? GetCfmWkd(table.Cells[row][column], false, {}).CfmWkdValue : QStringLiteral("?");
}

TEST_F(ShowAwardFormTest, ShowsCountryAwardWithTotals)
{
  TShowAwardForm form(Peer(AwardsFile()));
  EXPECT_EQ(FirstKeys(form.Table()), (QStringList{"DL", "JA", "K", "UA", "ZZZ"}));
  EXPECT_EQ(Cell(form, "DL", "20M"), QStringLiteral("Cfm"));
  EXPECT_EQ(Cell(form, "K", "20M"), QStringLiteral("Wkd"));
  EXPECT_EQ(Cell(form, "UA", "40M"), QStringLiteral("Snt"));
  EXPECT_EQ(Cell(form, "JA", "20M"), QString());
  EXPECT_EQ(form.WkdCfmLabelText(), QStringLiteral("5/3/2"));  // rows, worked, confirmed references

  auto* grid = form.findChild<QTableWidget*>(QStringLiteral("AwardResultGrid"));
  ASSERT_NE(grid, nullptr);
  const int column = 1 + int(form.Table().Columns.indexOf(QStringLiteral("20M")));
  ASSERT_EQ(grid->rowCount(), 5);
  // The strips under the grid: first the sums, then one column per band
  // lined up with the grid's band column.
  auto* title = form.findChild<QTableWidget*>(QStringLiteral("TitleWkdCfmGrid"));
  auto* worked = form.findChild<QTableWidget*>(QStringLiteral("WkdGrid"));
  auto* confirmed = form.findChild<QTableWidget*>(QStringLiteral("CfmGrid"));
  ASSERT_TRUE(title && worked && confirmed);
  EXPECT_EQ(title->item(0, 0)->text(), QStringLiteral("Wkd/Cfm"));
  EXPECT_EQ(title->item(0, column)->text(), QStringLiteral("20M"));
  EXPECT_EQ(worked->item(0, column)->text(), QStringLiteral("3"));
  EXPECT_EQ(confirmed->item(0, column)->text(), QStringLiteral("2"));
  EXPECT_EQ(worked->item(0, 0)->text(), QStringLiteral("4"));  // 20M 3, 40M 1
  EXPECT_EQ(confirmed->columnWidth(column), grid->columnWidth(column));
  // The choice panel's totals: a header, one row per band, then "Total".
  auto* totals = form.findChild<QTableWidget*>(QStringLiteral("WkdCfmGrid"));
  ASSERT_EQ(totals->rowCount(), form.Table().Columns.size() + 2);
  EXPECT_EQ(totals->item(0, 0)->text(), QStringLiteral("Band"));
  EXPECT_EQ(totals->item(column, 0)->text(), QStringLiteral("20M"));
  EXPECT_EQ(totals->item(totals->rowCount() - 1, 1)->text(), QStringLiteral("4"));

  // The QSOs behind a cell, a worked total and a confirmed total.
  const int fortyMeters = 1 + int(form.Table().Columns.indexOf(QStringLiteral("40M")));
  EXPECT_EQ(Count(form.CellStatement(3, fortyMeters)), 1);
  EXPECT_EQ(Count(form.CellStatement(-1, column)), 3);
  EXPECT_EQ(Count(form.CellStatement(-1, column, true)), 2);
  EXPECT_TRUE(form.CellStatement(1, column).isEmpty());  // JA: an empty cell lists nothing
  // A double click on a strip lists every shown row's QSOs of its column.
  const QString& listed = FPeer.FListed;
  TShowAwardForm listingForm(Peer(AwardsFile()));
  listingForm.StripDoubleClick(listingForm.findChild<QTableWidget*>(QStringLiteral("CfmGrid")), column);
  EXPECT_EQ(Count(listed), 2);
  listingForm.StripDoubleClick(listingForm.findChild<QTableWidget*>(QStringLiteral("WkdGrid")), 0);
  EXPECT_EQ(Count(listed), 4);  // every band and mode

  form.show();
}

TEST_F(ShowAwardFormTest, HintsOverCriteriaAndTotals)
{
  ASSERT_TRUE(LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0));
  TShowAwardForm form(Peer(AwardsFile()));
  form.show();
  auto* grid = form.findChild<QTableWidget*>(QStringLiteral("AwardResultGrid"));
  const int column = 1 + int(form.Table().Columns.indexOf(QStringLiteral("20M")));
  const auto hint = [] { return HintWindow() != nullptr ? HintWindow()->text() : QString(); };
  form.ShowCellHint(grid, 0, 0);
  EXPECT_TRUE(hint().startsWith(QStringLiteral("DL: Fed. Rep. of Germany"))) << hint().toStdString();
  form.ShowCellHint(grid, 0, column);  // a band cell has none
  EXPECT_EQ(HintWindow(), nullptr);
  form.ShowCellHint(form.findChild<QTableWidget*>(QStringLiteral("WkdGrid")), 0, 0);
  EXPECT_EQ(hint(), QStringLiteral("Total Worked"));
  form.ShowCellHint(form.findChild<QTableWidget*>(QStringLiteral("CfmGrid")), 0, column);
  EXPECT_EQ(hint(), QStringLiteral("20M Confirmed"));
  HideHintWindow();
}

// The separate bar moves the current row and follows it; "Minimize view"
// leaves only the choice panel and gives the table its width back.
TEST_F(ShowAwardFormTest, ScrollBarAndMinimizedView)
{
  TShowAwardForm form(Peer(AwardsFile()));
  form.show();
  auto* grid = form.findChild<QTableWidget*>(QStringLiteral("AwardResultGrid"));
  auto* bar = form.findChild<QScrollBar*>(QStringLiteral("AwardResultGridScrollBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isEnabled());
  EXPECT_EQ(bar->maximum(), 4);
  bar->setValue(3);
  EXPECT_EQ(grid->currentRow(), 3);
  grid->setCurrentCell(1, 1);
  EXPECT_EQ(bar->value(), 1);
  form.findChild<QCheckBox*>(QStringLiteral("ShowOnlyNOTCfmQSOAtAllCheckBox"))->setChecked(true);
  EXPECT_FALSE(bar->isEnabled());  // one row left

  auto* minimize = form.findChild<QAction*>(QStringLiteral("MinimizeViewMenu"));
  ASSERT_NE(minimize, nullptr);
  const int fullWidth = form.width();
  minimize->trigger();
  EXPECT_FALSE(form.findChild<QWidget*>(QStringLiteral("TablePanel"))->isVisible());
  EXPECT_LT(form.width(), fullWidth / 2);
  minimize->trigger();
  EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("TablePanel"))->isVisible());
  EXPECT_GT(form.width(), fullWidth / 2);
}

TEST_F(ShowAwardFormTest, FiltersExcludeEachOther)
{
  TShowAwardForm form(Peer(AwardsFile()));
  auto* notWorked = form.findChild<QCheckBox*>(QStringLiteral("ShowOnlyNOTWkdQSOCheckBox"));
  auto* confirmed = form.findChild<QCheckBox*>(QStringLiteral("ShowOnlyCfmQSOCheckBox"));
  auto* notConfirmedAtAll = form.findChild<QCheckBox*>(QStringLiteral("ShowOnlyNOTCfmQSOAtAllCheckBox"));
  notWorked->setChecked(true);
  EXPECT_EQ(FirstKeys(form.Table()), (QStringList{"JA", "ZZZ"}));
  EXPECT_EQ(form.WkdCfmLabelText(), QStringLiteral("2 not Wkd"));
  confirmed->setChecked(true);
  EXPECT_FALSE(notWorked->isChecked());
  EXPECT_EQ(FirstKeys(form.Table()), (QStringList{"DL", "UA"}));
  EXPECT_EQ(Cell(form, "UA", "40M"), QString());  // only the confirmed QSO counts
  notConfirmedAtAll->setChecked(true);
  EXPECT_FALSE(confirmed->isChecked());
  EXPECT_EQ(FirstKeys(form.Table()), QStringList{QStringLiteral("K")});
}

TEST_F(ShowAwardFormTest, ContinentFilterKeepsUnknownContinents)
{
  ASSERT_TRUE(LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0));
  TShowAwardForm form(Peer(AwardsFile()));
  auto* continents = form.findChild<QListWidget*>(QStringLiteral("ContinentCheckListBox"));
  continents->findItems(QStringLiteral("EU"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
  EXPECT_EQ(FirstKeys(form.Table()), (QStringList{"DL", "UA", "ZZZ"}));
}

TEST_F(ShowAwardFormTest, DXCCModeMergesTheModesOfAGroup)
{
  TShowAwardForm form(Peer(AwardsFile()));
  for (QRadioButton* button : form.findChildren<QRadioButton*>()) {
    if (button->text() == QLatin1String("By Modes")) {
      button->setChecked(true);
    }
  }
  EXPECT_EQ(Cell(form, "UA", "SSB"), QStringLiteral("Snt"));
  form.findChild<QCheckBox*>(QStringLiteral("UseDXCCModeCheckBox"))->setChecked(true);
  EXPECT_TRUE(form.Table().Columns.contains(QStringLiteral("PHONE")));
  EXPECT_EQ(Cell(form, "UA", "PHONE"), QStringLiteral("Cfm"));  // SSB sent, FM confirmed
  EXPECT_EQ(Cell(form, "DL", "CW"), QStringLiteral("Cfm"));
  EXPECT_EQ(Cell(form, "DL", "PHONE"), QString());
}

TEST_F(ShowAwardFormTest, MissingAwardDatabaseIsReported)
{
  TShowAwardForm form(Peer(FDir.filePath(QStringLiteral("none.mdb"))));
  bool reported = false;
  for (QLabel* label : form.findChildren<QLabel*>()) {
    reported = reported || label->text().startsWith(QStringLiteral("Can't open award database"));
  }
  EXPECT_TRUE(reported);
  EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("none.mdb"))));
}

}  // namespace
