// The "Award" window on a small log: the Country award with its totals, the
// filters that exclude each other, the continent filter that keeps rows of
// unknown continents, DXCC mode groups, the QSOs behind a cell, and a clear
// message for a missing award database.

#include "contest/gui/ShowAwardForm.h"

#include "contest/AwardDefinitions.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLoader.h"
#include "tests/contest/StatisticLogFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
  TShowAwardSources Sources(const QString& Awards)
  {
    TShowAwardSources sources;
    sources.LogConnection = [this] { return &FLog; };
    sources.Logs = [] { return QStringList{QStringLiteral("Log1")}; };
    sources.AwardsBaseFile = Awards;
    return sources;
  }
  int Count(const QString& Statement)
  {
    const QString sql = QString(Statement).replace(QStringLiteral("%LOGNAME%"), QStringLiteral("Log1"));
    return int(FLog.QueryValue(QStringLiteral("SELECT count(*) FROM (") + sql + QLatin1Char(')')).toLongLong());
  }

  QTemporaryDir FDir;
  TSqlConnection FLog;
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
  TShowAwardForm form(Sources(AwardsFile()));
  EXPECT_EQ(FirstKeys(form.Table()), (QStringList{"DL", "JA", "K", "UA", "ZZZ"}));
  EXPECT_EQ(Cell(form, "DL", "20M"), QStringLiteral("Cfm"));
  EXPECT_EQ(Cell(form, "K", "20M"), QStringLiteral("Wkd"));
  EXPECT_EQ(Cell(form, "UA", "40M"), QStringLiteral("Snt"));
  EXPECT_EQ(Cell(form, "JA", "20M"), QString());
  EXPECT_EQ(form.WkdCfmLabelText(), QStringLiteral("5/3/2"));  // rows, worked, confirmed references

  auto* grid = form.findChild<QTableWidget*>(QStringLiteral("AwardResultGrid"));
  ASSERT_NE(grid, nullptr);
  const int column = 1 + int(form.Table().Columns.indexOf(QStringLiteral("20M")));
  ASSERT_EQ(grid->rowCount(), 7);  // five references, then worked and confirmed
  EXPECT_EQ(grid->item(5, column)->text(), QStringLiteral("3"));
  EXPECT_EQ(grid->item(6, column)->text(), QStringLiteral("2"));

  // The QSOs behind a cell, a worked total and a confirmed total.
  const int fortyMeters = 1 + int(form.Table().Columns.indexOf(QStringLiteral("40M")));
  EXPECT_EQ(Count(form.CellStatement(3, fortyMeters)), 1);
  EXPECT_EQ(Count(form.CellStatement(5, column)), 3);
  EXPECT_EQ(Count(form.CellStatement(6, column)), 2);
  EXPECT_TRUE(form.CellStatement(1, column).isEmpty());  // JA: an empty cell lists nothing

  form.show();
}

TEST_F(ShowAwardFormTest, FiltersExcludeEachOther)
{
  TShowAwardForm form(Sources(AwardsFile()));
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
  TShowAwardForm form(Sources(AwardsFile()));
  auto* continents = form.findChild<QListWidget*>(QStringLiteral("ContinentCheckListBox"));
  continents->findItems(QStringLiteral("EU"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
  EXPECT_EQ(FirstKeys(form.Table()), (QStringList{"DL", "UA", "ZZZ"}));
}

TEST_F(ShowAwardFormTest, DXCCModeMergesTheModesOfAGroup)
{
  TShowAwardForm form(Sources(AwardsFile()));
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
  TShowAwardForm form(Sources(FDir.filePath(QStringLiteral("none.mdb"))));
  bool reported = false;
  for (QLabel* label : form.findChildren<QLabel*>()) {
    reported = reported || label->text().startsWith(QStringLiteral("Can't open award database"));
  }
  EXPECT_TRUE(reported);
  EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("none.mdb"))));
}

}  // namespace
