// The "Award" window on a small log: the Country award's rows with their
// states and the worked and confirmed totals, and a clear message for a
// missing award database.

#include "contest/gui/ShowAwardForm.h"

#include "contest/AwardDefinitions.h"
#include "logstore/FieldTags.h"
#include "logstore/LogTables.h"
#include "platform/SqliteDatabase.h"

#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ShowAwardFormTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    InitFieldTags(FDir.path());
    ASSERT_TRUE(FLog.Open(FDir.filePath(QStringLiteral("log.qzd2")), somCreate));
    CreateLogTable(FLog, QStringLiteral("Log1"));
    FLog.Execute(
        QStringLiteral("INSERT INTO Log1 (Call, Freq, BandADIF, Mode, Country, QSLS, QSLR) VALUES "
                       "('DL1AA', 14.0, '20M', 'CW', 'DL', 1, 1), ('UA3AA', 7.0, '40M', 'SSB', 'UA', 1, 0),"
                       "('K1AA', 14.1, '20M', 'SSB', 'K', 0, 0)"));
    TSqlConnection awards;
    ASSERT_TRUE(awards.Open(AwardsFile(), somCreate));
    awards.Execute(
        QStringLiteral("CREATE TABLE AwardsList (AwardName TEXT, FirstField TEXT, SecondField TEXT, "
                       "ThridField TEXT, FirstFieldVisible INTEGER, SecondFieldVisible INTEGER)"));
    SaveAward(awards, {"Country", "Country", "", "", true, true}, {{"DL"}, {"UA"}, {"K"}, {"JA"}});
  }

  QString AwardsFile() const { return FDir.filePath(QStringLiteral("AwardsBase.mdb")); }
  TShowAwardSources Sources(const QString& Awards)
  {
    return {[this] { return &FLog; }, [] { return QStringList{QStringLiteral("Log1")}; }, Awards};
  }

  QTemporaryDir FDir;
  TSqlConnection FLog;
};

QString Text(QTableWidget* Grid, int Row, int Column)
{
  return Grid->item(Row, Column) != nullptr ? Grid->item(Row, Column)->text() : QString();
}

TEST_F(ShowAwardFormTest, ShowsCountryAwardWithStatesAndTotals)
{
  TShowAwardForm form(Sources(AwardsFile()));
  auto* grid = form.findChild<QTableWidget*>();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(form.Table().Columns, (QStringList{"40M", "20M"}));  // low band first
  ASSERT_EQ(grid->rowCount(), 6);                                // four references, then the totals
  EXPECT_EQ(Text(grid, 0, 0), QStringLiteral("DL"));
  EXPECT_EQ(Text(grid, 0, 2), QStringLiteral("Cfm"));
  EXPECT_EQ(Text(grid, 1, 0), QStringLiteral("JA"));  // sorted by reference
  EXPECT_EQ(Text(grid, 1, 1), QString());             // JA is not worked
  EXPECT_EQ(Text(grid, 2, 2), QStringLiteral("Wkd"));
  EXPECT_EQ(Text(grid, 3, 1), QStringLiteral("Snt"));
  EXPECT_EQ(Text(grid, 4, 2), QStringLiteral("2"));
  EXPECT_EQ(Text(grid, 5, 2), QStringLiteral("1"));
  form.show();
  form.grab().save(QStringLiteral("/tmp/ShowAward.png"));
}

TEST_F(ShowAwardFormTest, MissingAwardDatabaseIsReported)
{
  TShowAwardForm form(Sources(FDir.filePath(QStringLiteral("none.mdb"))));
  bool reported = false;
  for (QLabel* label : form.findChildren<QLabel*>()) {
    reported = reported || label->text().startsWith(QStringLiteral("Can't open award database"));
  }
  EXPECT_TRUE(reported);
}

}  // namespace
