// Filling the statistics from a real log table: worked and confirmed per band
// and mode, the confirming QSL kinds, the date period, the dupe statistic and
// the rows that store the statistics themselves.

#include "contest/statistic/StatisticLogQuery.h"

#include "Utils/IniFile.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/FieldTags.h"
#include "logstore/LogTables.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLoader.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the fixture log; the other columns keep their defaults.
struct TLogRow {
  const char* Call;
  QDate Date;
  const char* Band;
  const char* Mode;
  const char* Country;
  const char* P150C = "";
  bool QSLR = false;
  bool LoTWR = false;
};

const QDate Jan10(2024, 1, 10);
const QDate Feb10(2024, 2, 10);
const QDate Mar10(2024, 3, 10);

class StatisticLogQueryTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    // The log's columns come from the field model of the data folder.
    InitFieldTags(FDir.path());
    ASSERT_TRUE(FLog.Open(FDir.filePath(QStringLiteral("log.qzd2")), somCreate));
    CreateLogTable(FLog, Log);
    ASSERT_TRUE(LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0));
    Insert({
        {"DL1AA", Jan10, "20M", "CW", "DL", "DL", true, false},
        {"DL1AA", Jan10, "20M", "CW", "DL", "DL", false, false},  // the same QSO twice
        {"DL2BB", Feb10, "40M", "SSB", "DL", "DL", false, true},
        {"dl1aa", Mar10, "20M", "SSB", "DL", "DL", false, false},
        {"JA1CC", Feb10, "15M", "FT8", "JA", "JA", false, false},
        {"XX0XX", Feb10, "15M", "FT8", "XX9Q", "", false, false},  // unknown entity
        {"W1DD", Mar10, "", "CW", "K", "K", true, false},          // no band
    });
    // The stored statistics rows: only Call and Address, as the log store writes them.
    TSqlStatement stored = FLog.Prepare(QStringLiteral("INSERT INTO Log1 (Call, Address) VALUES (?1, 'x')"));
    for (const QString& name : {CountryStatisticName, DupeQSOStatisticName}) {
      stored.Bind(1, name);
      stored.Execute();
      stored.Reset();
    }
    // A row that only looks like one, with QSO data: still not a QSO.
    Insert({{"countrystatistic", Feb10, "10M", "CW", "I", "I", true, false}});
  }
  void TearDown() override
  {
    FreeCountryTables();
    SetStatisticP150C(false);
  }

  void Insert(const std::vector<TLogRow>& Rows)
  {
    TSqlStatement insert =
        FLog.Prepare(QStringLiteral("INSERT INTO Log1 (Call, DateQSO, BandADIF, Mode, Country, P150C, QSLR, LoTWR) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    for (const TLogRow& row : Rows) {
      insert.Bind(1, QString::fromUtf8(row.Call));
      insert.Bind(2, DateToSerial(row.Date));
      insert.Bind(3, QString::fromUtf8(row.Band));
      insert.Bind(4, QString::fromUtf8(row.Mode));
      insert.Bind(5, QString::fromUtf8(row.Country));
      insert.Bind(6, QString::fromUtf8(row.P150C));
      // Yes/No columns as the old log stored them: -1 for True.
      insert.Bind(7, qint64(row.QSLR ? -1 : 0));
      insert.Bind(8, qint64(row.LoTWR ? -1 : 0));
      insert.Execute();
      insert.Reset();
    }
  }

  const QString Log = QStringLiteral("Log1");
  QTemporaryDir FDir;
  TSqlConnection FLog;
};

TEST_F(StatisticLogQueryTest, CountryStatisticCountsWorkedAndConfirmed)
{
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  AddLogToStatistic(statistic, FLog, Log, {QStringList{QStringLiteral("QSLR")}, {}, {}});

  // Unknown entities, rows without a band and the statistics rows are left out.
  EXPECT_EQ(statistic.KeyCount(), 2);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("I")), asNew);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("XX9Q")), asNew);
  const TStatistic::TSubKeys dl{{"ALL", true},  {"20M", true},  {"CW", true},       {"20M#CW", true},
                                {"40M", false}, {"SSB", false}, {"40M#SSB", false}, {"20M#SSB", false}};
  EXPECT_EQ(statistic.SubKeys(QStringLiteral("DL")), dl);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("JA")), asWkd);
  EXPECT_EQ(statistic.GetStatus(QStringLiteral("DL"), QStringLiteral("40M"), QStringLiteral("CW")), 0x0251);
}

TEST_F(StatisticLogQueryTest, ConfirmingKindsComeFromTheSettings)
{
  TQZIniFile settings{QString()};
  EXPECT_EQ(ReceivedQSLColumns(settings), QStringList{QStringLiteral("QSLR")});
  settings.WriteBool(QStringLiteral("QSLStatus"), QStringLiteral("PaperQSLR"), false);
  EXPECT_EQ(ReceivedQSLColumns(settings).size(), 16);  // none chosen: all count
  settings.WriteBool(QStringLiteral("QSLStatus"), QStringLiteral("LoTWQSLR"), true);
  const QStringList lotwOnly = ReceivedQSLColumns(settings);
  EXPECT_EQ(lotwOnly, QStringList{QStringLiteral("LoTWR")});

  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  AddLogToStatistic(statistic, FLog, Log, {lotwOnly, {}, {}});
  EXPECT_FALSE(statistic.SubKeys(QStringLiteral("DL")).value(QStringLiteral("20M#CW"), true));
  EXPECT_TRUE(statistic.SubKeys(QStringLiteral("DL")).value(QStringLiteral("40M#SSB")));

  EXPECT_THROW(AddLogToStatistic(statistic, FLog, Log, {QStringList{QStringLiteral("Call; DROP")}, {}, {}}), TSqlError);
}

TEST_F(StatisticLogQueryTest, DatePeriodRestrictsTheRows)
{
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  statistic.DatePeriod.SetPeriod(true, DateToSerial(Feb10), true, DateToSerial(Feb10));
  AddLogToStatistic(statistic, FLog, Log, {QStringList{QStringLiteral("QSLR")}, {}, {}});
  const TStatistic::TSubKeys dl{{"ALL", false}, {"40M", false}, {"SSB", false}, {"40M#SSB", false}};
  EXPECT_EQ(statistic.SubKeys(QStringLiteral("DL")), dl);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("JA")), asWkd);

  TStatistic fromMarch(DupeQSOStatisticID, DupeQSOStatisticName);
  fromMarch.DatePeriod.SetPeriod(true, DateToSerial(Mar10), false, 0);
  AddLogToStatistic(fromMarch, FLog, Log);
  EXPECT_EQ(fromMarch.KeyCount(), 1);
  EXPECT_EQ(fromMarch.AreaStatistic(QStringLiteral("dl1aa")), asWkd);
}

TEST_F(StatisticLogQueryTest, ReadingInRunsGivesTheSameStatistics)
{
  const QStringList keys{"DL", "JA", "K", "XX9Q", "I", "DL1AA", "dl1aa", "DL2BB", "JA1CC", "XX0XX", "W1DD"};
  for (const quint8 id : {CountryStatisticID, DupeQSOStatisticID}) {
    TStatistic whole(id, CountryStatisticName);
    whole.DatePeriod.SetPeriod(true, DateToSerial(Jan10), true, DateToSerial(Feb10));
    AddLogToStatistic(whole, FLog, Log);
    for (const int rowsPerRead : {1, 2, 100}) {
      TStatistic inRuns(id, CountryStatisticName);
      inRuns.DatePeriod = whole.DatePeriod;
      TStatisticLogOptions options;
      options.RowsPerRead = rowsPerRead;
      AddLogToStatistic(inRuns, FLog, Log, options);
      EXPECT_EQ(inRuns.KeyCount(), whole.KeyCount()) << int(id) << " " << rowsPerRead;
      for (const QString& key : keys) {
        EXPECT_EQ(inRuns.SubKeys(key), whole.SubKeys(key)) << key.toStdString() << " " << rowsPerRead;
      }
    }
  }
}

TEST_F(StatisticLogQueryTest, DupeStatisticKeysCallsAndNeverConfirms)
{
  TStatistic statistic(DupeQSOStatisticID, DupeQSOStatisticName);
  int steps = 0;
  const int rows = AddLogToStatistic(statistic, FLog, Log, {{}, [&] { return ++steps > 0; }});
  EXPECT_EQ(rows, steps);
  // Distinct rows: the twice-logged QSO is read once; the row without a band
  // is read but not counted; statistics rows are not read at all.
  EXPECT_EQ(rows, 6);
  for (const char* call : {"DL1AA", "dl1aa", "DL2BB", "JA1CC", "XX0XX"}) {
    EXPECT_EQ(statistic.AreaStatistic(QString::fromUtf8(call)), asWkd) << call;
  }
  EXPECT_EQ(statistic.KeyCount(), 5);
  EXPECT_EQ(statistic.AreaStatistic(DupeQSOStatisticName), asNew);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("countrystatistic")), asNew);
  EXPECT_EQ(statistic.GetStatus(QStringLiteral("DL1AA"), QStringLiteral("20M"), QStringLiteral("CW")), 0x01F1);
}

TEST_F(StatisticLogQueryTest, BreakEndsTheRowsAndStatisticsAddUp)
{
  TStatistic statistic(DupeQSOStatisticID, DupeQSOStatisticName);
  EXPECT_EQ(AddLogToStatistic(statistic, FLog, Log, {{}, [] { return false; }}), 1);
  EXPECT_EQ(statistic.KeyCount(), 1);
  // A second log adds to what the first one gave.
  CreateLogTable(FLog, QStringLiteral("Log2"));
  FLog.Execute(QStringLiteral("INSERT INTO Log2 (Call, BandADIF, Mode) VALUES ('OH1EE', '80M', 'CW')"));
  AddLogToStatistic(statistic, FLog, QStringLiteral("Log2"));
  EXPECT_EQ(statistic.KeyCount(), 2);
  EXPECT_THROW(AddLogToStatistic(statistic, FLog, QStringLiteral("Log1\"; DROP"), {}), TSqlError);
}

TEST_F(StatisticLogQueryTest, P150CKeysTheCountryStatistic)
{
  SetStatisticP150C(true);
  // A code the country tables do not know is not counted, whatever the
  // row's country.
  Insert({{"DL3ZZ", Feb10, "10M", "CW", "DL", "ZZ9", true, false}});
  TStatistic statistic(CountryStatisticID, CountryStatisticName);
  AddLogToStatistic(statistic, FLog, Log);
  EXPECT_EQ(statistic.KeyCount(), 2);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("DL")), asCfm);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("JA")), asWkd);
  EXPECT_EQ(statistic.AreaStatistic(QStringLiteral("ZZ9")), asNew);
}

}  // namespace
