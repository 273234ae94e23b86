// "Go" of the non-standard call rules in the running program: the QSOs get
// their new country and the country statistic counts them anew.

#include "Utils/gui/FormRegistry.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLoader.h"
#include "refdata/ReferenceTables.h"
#include "refdata/gui/NonStandardCallForm.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/ProgramStatistics.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

class NonStandardCallGoTest : public TProgramRun {};

TEST_F(NonStandardCallGoTest, GoRecalculatesTheCountryStatistic)
{
  {
    TSqlConnection log;
    ASSERT_TRUE(log.Open(FData + QStringLiteral("/Log/") + LogBase, somExisting));
    log.Execute(QStringLiteral("INSERT INTO Main (Call, Country, BandADIF, Mode, DateQSO) "
                               "VALUES ('K1ABC', 'K', '20M', 'CW', ") +
                QString::number(DateToSerial(QDate(1990, 6, 1))) + QStringLiteral(")"));
  }
  Start();
  // The rules look the new call up in the country tables.
  ASSERT_TRUE(LoadCountryTables(TestProgramFolder() + QStringLiteral("/CountryData/cty.dat"), 0));
  ASSERT_NE(CountryStatistic(), nullptr);
  ASSERT_EQ(CountryStatistic()->AreaStatistic(QStringLiteral("KH6")), asNew);
  ASSERT_TRUE(WriteNonStandardRules(
      NonStandardRulesFile(), {{QStringLiteral("K1"), QStringLiteral("KH6"), QDate(1990, 1, 1), QDate(1990, 12, 31)}}));

  // The window as the program makes it: with its peer and its connections.
  std::unique_ptr<QWidget> window(CreateFormByClassName(QStringLiteral("TNonStandardCallForm"), nullptr));
  ASSERT_NE(dynamic_cast<TNonStandardCallForm*>(window.get()), nullptr);
  window->show();
  window->findChild<QPushButton*>(QStringLiteral("GoButton"))->click();
  EXPECT_EQ(CountryStatistic()->AreaStatistic(QStringLiteral("KH6")), asWkd);
  EXPECT_EQ(CountryStatistic()->AreaStatistic(QStringLiteral("K")), asNew) << "its only QSO moved";
}

}  // namespace
