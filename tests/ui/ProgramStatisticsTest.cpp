// The program's statistics recalculated at log open on their own thread: the
// result equals the one computed at once, QSOs saved meanwhile are kept, and
// a result for a log already left is dropped.

#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogMaintenance.h"
#include "refdata/CountryLookup.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"
#include "tests/support/RigctldPeer.h"
#include "ui/ProgramStatistics.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace {

// Every key with its subkeys, in a fixed order.
using TContents = std::map<QString, std::map<QString, bool>>;

TContents Contents(const TStatistic& Statistic, const QStringList& Keys)
{
  TContents contents;
  for (const QString& key : Keys) {
    const TStatistic::TSubKeys subKeys = Statistic.SubKeys(key);
    for (auto subKey = subKeys.cbegin(); subKey != subKeys.cend(); ++subKey) {
      contents[key][subKey.key()] = subKey.value();
    }
  }
  return contents;
}

class ProgramStatisticsCalculationTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenLog1());
    ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
    AddQSO("DL1ABC", "CW", "DL", true);
    AddQSO("DL1ABC", "SSB", "DL", false);
    AddQSO("K1XYZ", "CW", "K", false);
    AddQSO("XX9XX", "CW", "NOPE", false);
    // The statistics key by main prefix and count every mode, whatever an
    // earlier test of the process set.
    SetStatisticP150C(false);
    SetStatisticDXCCMode(false);
    CreateProgramStatistics();
  }
  void TearDown() override
  {
    FreeProgramStatistics();
    FreeCountryTables();
    TLogStoreTest::TearDown();
  }
  void AddQSO(const char* Call, const char* Mode, const char* Country, bool Confirmed)
  {
    ResetInsertParameters();
    SetValue(*FModule, "Call", Call);
    SetValue(*FModule, "DateQSO", 45000);
    SetValue(*FModule, "BandADIF", "20M");
    SetValue(*FModule, "Mode", Mode);
    SetValue(*FModule, "Country", Country);
    SetValue(*FModule, "QSLR", Confirmed);
    FModule->ExecuteInsertLogCommand();
  }
  // Runs the event loop until neither statistic waits for its result.
  static bool WaitForCalculations()
  {
    return WaitForCondition(30000, [] {
      return !ProgramStatisticPending(CountryStatisticName) && !ProgramStatisticPending(DupeQSOStatisticName);
    });
  }
  const QStringList FCalls{"DL1ABC", "K1XYZ", "XX9XX", "N0NEW"};
  const QStringList FCountries{"DL", "K", "NOPE"};
};

TEST_F(ProgramStatisticsCalculationTest, OpenRecalculatesOnItsThreadAsTheDirectRecalculationDoes)
{
  QSignalSpy finished(FModule.get(), &TLogDataModule::StatisticRecalculationFinished);
  LoadOrRecalculateProgramStatistics(*FModule);
  EXPECT_TRUE(ProgramStatisticPending(DupeQSOStatisticName));
  // Saved before the result is handed over, and kept with it.
  AddToDupeQSOStatistic("N0NEW", "40M", 45001, false, "FT8");
  ASSERT_TRUE(WaitForCalculations());
  EXPECT_EQ(finished.count(), 1);
  const TContents dupe = Contents(*DupeQSOStatistic(), FCalls);
  const TContents country = Contents(*CountryStatistic(), FCountries);
  EXPECT_TRUE(dupe.count("N0NEW"));
  EXPECT_EQ(country.count("NOPE"), 0u);
  EXPECT_TRUE(country.at("DL").at("CW"));

  RecalculateProgramStatistics(*FModule, {CountryStatisticName, DupeQSOStatisticName});
  AddToDupeQSOStatistic("N0NEW", "40M", 45001, false, "FT8");
  EXPECT_EQ(Contents(*DupeQSOStatistic(), FCalls), dupe);
  EXPECT_EQ(Contents(*CountryStatistic(), FCountries), country);
}

TEST_F(ProgramStatisticsCalculationTest, AResultForALogLeftIsDroppedAndAnUnfinishedOneIsNotStored)
{
  LoadOrRecalculateProgramStatistics(*FModule);
  // Leaving the log before the result came stores nothing for it.
  SaveProgramStatistics(*FModule);
  EXPECT_FALSE(ProgramStatisticPending(DupeQSOStatisticName));
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log1 WHERE Call = 'DupeQSO'").toInt(), 0);

  FModule->CreateTable("Log2");
  ASSERT_TRUE(FModule->SetLogName("Log2"));
  AddQSO("OK1AA", "CW", "OK", false);
  LoadOrRecalculateProgramStatistics(*FModule);
  ASSERT_TRUE(WaitForCalculations());
  // Results come in order, so Log1's would have come before Log2's.
  EXPECT_EQ(DupeQSOStatistic()->KeyCount(), 1);
  EXPECT_EQ(DupeQSOStatistic()->AreaStatistic("OK1AA"), asWkd);
  EXPECT_EQ(DupeQSOStatistic()->AreaStatistic("DL1ABC"), asNew);

  // A stored statistic is taken from the log and loaded on the calculator
  // too: the window never waits for a large one. Its row is gone then, so
  // a session that ends without storing it again leaves none behind.
  const auto storedRows = [this] {
    return FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log2 WHERE Call = 'DupeQSO'").toInt();
  };
  SaveProgramStatistics(*FModule);
  ASSERT_EQ(storedRows(), 1);
  LoadOrRecalculateProgramStatistics(*FModule);
  ASSERT_TRUE(WaitForCalculations());
  EXPECT_EQ(storedRows(), 0);
  EXPECT_EQ(DupeQSOStatistic()->KeyCount(), 1);
  EXPECT_EQ(DupeQSOStatistic()->AreaStatistic("OK1AA"), asWkd);

  // Left before the calculator took the row: no row stays either.
  SaveProgramStatistics(*FModule);
  LoadOrRecalculateProgramStatistics(*FModule);
  SaveProgramStatistics(*FModule);
  EXPECT_EQ(storedRows(), 0);
}

TEST_F(ProgramStatisticsCalculationTest, AStoredTextJoinsTheQSOsSavedWhileItLoadsAndABadOneIsRecalculated)
{
  LoadOrRecalculateProgramStatistics(*FModule);
  ASSERT_TRUE(WaitForCalculations());
  const TContents dupe = Contents(*DupeQSOStatistic(), FCalls);
  SaveProgramStatistics(*FModule);

  LoadOrRecalculateProgramStatistics(*FModule);
  EXPECT_TRUE(ProgramStatisticPending(DupeQSOStatisticName));
  AddToDupeQSOStatistic("N0NEW", "40M", 45001, false, "FT8");
  ASSERT_TRUE(WaitForCalculations());
  TContents expected = dupe;
  expected["N0NEW"] = {{"ALL", false}, {"40M", false}, {"FT8", false}, {"40M#FT8", false}};
  EXPECT_EQ(Contents(*DupeQSOStatistic(), FCalls), expected);

  // A stored text with a bad value is recalculated from the log instead.
  SaveProgramStatistics(*FModule);
  TSqlStatement spoil = FModule->LogConnection.Prepare("UPDATE Log1 SET Address = ? WHERE Call = 'DupeQSO'");
  const QByteArray bad = QByteArray("\x07\x00\x00\x00", 4) + "Ver.1.1[K1XYZ]\r\nALL=maybe\r\n";
  spoil.Bind(1, bad);
  spoil.Execute();
  spoil = TSqlStatement();
  LoadOrRecalculateProgramStatistics(*FModule);
  ASSERT_TRUE(WaitForCalculations());
  EXPECT_EQ(Contents(*DupeQSOStatistic(), FCalls), dupe);
}

}  // namespace
