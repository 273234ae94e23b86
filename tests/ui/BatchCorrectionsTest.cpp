// The log-wide corrections on a small fixture log: times cut and moved over
// midnight, band and frequency from each other, RDA districts for selected
// QSOs only, and the one transaction (a break keeps, an error undoes).

#include "tests/logstore/LogStoreFixture.h"
#include "ui/BatchCorrections.h"

#include "platform/SqliteDatabase.h"

#include <QMap>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

namespace {

constexpr double Day = 45000;  // 15 March 2023

double At(int Hour, int Minute, double Second = 0)
{
  return (Hour * 3600 + Minute * 60 + Second) / 86400.0;
}

struct TBatchQSO {
  const char* Call;
  double Date;
  double Time;
  bool Selected = false;
  double Freq = 0;
  const char* Band = "";
  const char* Country = "";
  QVariant QSLRDate = QVariant();
};

class TBatchCorrectionsTest : public TLogStoreTest {
protected:
  void Open(const std::vector<TBatchQSO>& QSOs)
  {
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Batch");
    ASSERT_TRUE(FModule->SetLogName("Batch"));
    for (const TBatchQSO& q : QSOs) {
      AddQSO(*FModule, {q.Call, q.Date, q.Time, QStringLiteral("CW"), QString::fromLatin1(q.Country), QString()});
      TSqlStatement set = FModule->LogConnection.Prepare(
          "UPDATE Batch SET SelectField = ?, Freq = ?, BandADIF = ?, QSLR_Date = ? WHERE Call = ?");
      set.Bind(1, q.Selected);
      set.Bind(2, q.Freq);
      set.Bind(3, QString::fromLatin1(q.Band));
      set.Bind(4, q.QSLRDate);
      set.Bind(5, QString::fromLatin1(q.Call));
      set.Execute();
    }
  }
  // Count QSOs "Q<i>": each at a time of day with 10 seconds, except every
  // seventh; every third with an empty QSL date (1).
  void InsertTimedQSOs(int Count)
  {
    TSqlTransaction transaction(FModule->LogConnection);
    TSqlStatement insert = FModule->LogConnection.Prepare(
        "INSERT INTO Batch (Call, DateQSO, TimeQSO, QSLR_Date, SelectField) VALUES (?, ?, ?, ?, 0)");
    for (int i = 0; i < Count; ++i) {
      insert.Reset();
      insert.Bind(1, QStringLiteral("Q%1").arg(i));
      insert.Bind(2, Day);
      insert.Bind(3, At(i % 24, i % 60, i % 7 == 0 ? 0 : 10));
      insert.Bind(4, i % 3 == 0 ? QVariant(1.0) : QVariant());
      insert.Execute();
    }
    transaction.Commit();
  }
  QMap<QString, QVariant> Stored(const char* Field)
  {
    QMap<QString, QVariant> values;
    TSqlStatement read = FModule->LogConnection.Prepare(QStringLiteral("SELECT Call, %1 FROM Batch").arg(Field));
    while (read.Step()) {
      values[read.ColumnText(0)] = read.ColumnValue(1);
    }
    return values;
  }
};

TEST_F(TBatchCorrectionsTest, RoundTimeCutsSecondsAndClearsEmptyQSLDates)
{
  Open({{"A1A", Day, At(10, 15, 30.4), false, 0, "", "", 1.0},
        {"B1B", Day + At(23, 59, 59), At(23, 59, 59), false, 0, "", "", Day},
        {"C1C", Day, At(8, 0), false, 0, "", "", QVariant()}});
  const TBatchResult result = RoundTimeToMinute(*FModule);
  EXPECT_EQ(result.Done, 3);
  EXPECT_FALSE(result.Broken);
  const auto times = Stored("TimeQSO");
  EXPECT_DOUBLE_EQ(times["A1A"].toDouble(), At(10, 15));
  // The date keeps its whole days.
  EXPECT_DOUBLE_EQ(Stored("DateQSO")["B1B"].toDouble(), Day);
  EXPECT_DOUBLE_EQ(times["B1B"].toDouble(), At(23, 59));
  EXPECT_DOUBLE_EQ(times["C1C"].toDouble(), At(8, 0));
  const auto qslDates = Stored("QSLR_Date");
  EXPECT_TRUE(qslDates["A1A"].isNull());  // at most 1 is no date
  EXPECT_DOUBLE_EQ(qslDates["B1B"].toDouble(), Day);
  EXPECT_TRUE(qslDates["C1C"].isNull());
}

// A log larger than the rows read and written at a time, whose QSOs change
// in different columns or not at all: each ends as its own correction says.
TEST_F(TBatchCorrectionsTest, EveryQSOOfALargeLogGetsItsOwnCorrection)
{
  constexpr int Count = 1100;
  const auto call = [](int I) { return QStringLiteral("Q%1").arg(I); };
  Open({});
  InsertTimedQSOs(Count);
  const TBatchResult result = RoundTimeToMinute(*FModule);
  EXPECT_EQ(result.Done, Count);
  const auto times = Stored("TimeQSO");
  const auto qslDates = Stored("QSLR_Date");
  for (int i = 0; i < Count; ++i) {
    EXPECT_DOUBLE_EQ(times[call(i)].toDouble(), At(i % 24, i % 60)) << i;
    EXPECT_TRUE(qslDates[call(i)].isNull()) << i;
  }
}

// Plus and minus minutes over midnight, for the selected QSOs only.
TEST_F(TBatchCorrectionsTest, TimeCorrectionCrossesMidnightForSelectedQSOs)
{
  Open({{"LATE", Day, At(23, 50), true}, {"EARLY", Day, At(0, 10), true}, {"OTHER", Day, At(12, 0), false}});
  CorrectTimeOfQSOs(*FModule, true, 15);
  auto dates = Stored("DateQSO");
  auto times = Stored("TimeQSO");
  EXPECT_DOUBLE_EQ(dates["LATE"].toDouble(), Day + 1);
  EXPECT_NEAR(times["LATE"].toDouble(), At(0, 5), 1e-9);
  EXPECT_DOUBLE_EQ(dates["EARLY"].toDouble(), Day);
  EXPECT_NEAR(times["EARLY"].toDouble(), At(0, 25), 1e-9);
  EXPECT_DOUBLE_EQ(times["OTHER"].toDouble(), At(12, 0));

  CorrectTimeOfQSOs(*FModule, true, -30);
  dates = Stored("DateQSO");
  times = Stored("TimeQSO");
  EXPECT_DOUBLE_EQ(dates["LATE"].toDouble(), Day);
  EXPECT_NEAR(times["LATE"].toDouble(), At(23, 35), 1e-9);
  EXPECT_DOUBLE_EQ(dates["EARLY"].toDouble(), Day - 1);
  EXPECT_NEAR(times["EARLY"].toDouble(), At(23, 55), 1e-9);
}

TEST_F(TBatchCorrectionsTest, BandFromFrequencyAndFrequencyFromBand)
{
  Open({{"F20", Day, 0, true, 14.025, ""},
        {"F40", Day, 0, true, 7.010, "20M"},
        {"NOFREQ", Day, 0, true, 0, "15M"},
        {"UNSEL", Day, 0, false, 3.5, ""}});
  CorrectBandADIFFromFreq(*FModule, true);
  auto bands = Stored("BandADIF");
  EXPECT_EQ(bands["F20"].toString(), "20M");
  EXPECT_EQ(bands["F40"].toString(), "40M");
  EXPECT_EQ(bands["NOFREQ"].toString(), "15M");  // no frequency: band kept
  EXPECT_EQ(bands["UNSEL"].toString(), "");

  TSqlStatement set = FModule->LogConnection.Prepare("UPDATE Batch SET BandADIF = 'XYZ' WHERE Call = 'F20'");
  set.Execute();
  CorrectFreqFromBandADIF(*FModule, false);
  const auto freqs = Stored("Freq");
  EXPECT_DOUBLE_EQ(freqs["F40"].toDouble(), GetBandFromBandADIF("40M"));
  EXPECT_GT(freqs["NOFREQ"].toDouble(), 20.0);
  // An unknown band leaves the frequency as it was.
  EXPECT_DOUBLE_EQ(freqs["F20"].toDouble(), 14.025);
}

// "For selected stations" never touches an unselected QSO of Russia, nor a
// selected one of another country or with a county.
TEST_F(TBatchCorrectionsTest, RDAOnlyForSelectedQSOsOfRussia)
{
  Open({{"UA3AAA", Day, 0, true, 0, "", "UA"},
        {"UA9BBB", Day, 0, false, 0, "", "UA9"},
        {"DL1CCC", Day, 0, true, 0, "", "DL"},
        {"R1FJD", Day, 0, true, 0, "", "R1FJ"}});
  const auto rda = [](const QString& Call) { return Call == "R1FJD" ? QString("no") : QString("MO-12"); };
  const TBatchResult result = InsertRDAForQSOs(*FModule, true, rda);
  EXPECT_EQ(result.Done, 2);
  const auto states = Stored("State");
  const auto counties = Stored("County");
  EXPECT_EQ(states["UA3AAA"].toString(), "MO");
  EXPECT_EQ(counties["UA3AAA"].toString(), "12");
  for (const char* untouched : {"UA9BBB", "DL1CCC", "R1FJD"}) {
    EXPECT_EQ(counties[untouched].toString(), "") << untouched;
  }
}

// A break keeps the QSOs done; an error (here thrown by the progress) keeps
// none of them.
TEST_F(TBatchCorrectionsTest, BreakKeepsWhatWasDoneAndAnErrorChangesNothing)
{
  Open({{"A", Day, At(1, 0, 10)}, {"B", Day, At(2, 0, 10)}, {"C", Day, At(3, 0, 10)}});
  const TBatchResult broken = RoundTimeToMinute(*FModule, [](int Done, int Total) {
    EXPECT_EQ(Total, 3);
    return Done < 2;
  });
  EXPECT_TRUE(broken.Broken);
  EXPECT_EQ(broken.Changed, 2);
  auto times = Stored("TimeQSO");
  EXPECT_DOUBLE_EQ(times["B"].toDouble(), At(2, 0));
  EXPECT_DOUBLE_EQ(times["C"].toDouble(), At(3, 0, 10));

  EXPECT_THROW(CorrectTimeOfQSOs(*FModule, false, 60,
                                 [](int Done, int) {
                                   if (Done == 2) {
                                     throw std::runtime_error("crash");
                                   }
                                   return true;
                                 }),
               std::runtime_error);
  times = Stored("TimeQSO");
  EXPECT_DOUBLE_EQ(times["A"].toDouble(), At(1, 0));
  EXPECT_FALSE(FModule->LogConnection.InTransaction());
}

// A correction that changes most QSOs of a large log drops the indexes over
// the columns it writes (the log's own and one of the user's) and makes
// them anew before its commit. Whichever way it ends, the log keeps every
// index, each true to the table: done, broken off (the QSOs done are kept),
// failed (nothing is kept), or with a read of the log under way, which
// keeps the indexes up as the QSOs are written.
TEST_F(TBatchCorrectionsTest, IndexesOverChangedColumnsAreMadeAnewHoweverTheCorrectionEnds)
{
  constexpr int Count = 11000;
  constexpr int StopAt = 6000;
  // QSOs from Q<From> on whose time has seconds.
  const auto withSeconds = [](int From) {
    int count = 0;
    for (int i = From; i < Count; ++i) {
      count += i % 7 != 0 ? 1 : 0;
    }
    return count;
  };
  enum TEnd { eDone, eBreak, eError, eReadUnderWay };
  const struct {
    TEnd End;
    int SecondsLeft;  // QSOs whose time keeps its seconds
  } cases[] = {
      {eDone, 0},
      {eBreak, withSeconds(StopAt)},
      {eError, withSeconds(0)},
      {eReadUnderWay, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.End));
    ASSERT_NO_FATAL_FAILURE(Open({}));
    TSqlConnection& log = FModule->LogConnection;
    log.Execute("CREATE INDEX Batch_Time_ind ON Batch (TimeQSO)");
    InsertTimedQSOs(Count);
    const auto indexes = [&log] {
      QMap<QString, QString> sql;
      TSqlStatement read = log.Prepare("SELECT name, sql FROM sqlite_master WHERE type = 'index'");
      while (read.Step()) {
        sql[read.ColumnText(0)] = read.ColumnText(1);
      }
      return sql;
    };
    const auto before = indexes();
    ASSERT_TRUE(before.contains("Batch_DateTime_ind"));
    std::atomic<int> drops{0};
    sqlite3_trace_v2(
        log.Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* Drops, void*, void* Sql) {
          if (QByteArray(static_cast<const char*>(Sql)).startsWith("DROP INDEX")) {
            ++*static_cast<std::atomic<int>*>(Drops);
          }
          return 0;
        },
        &drops);
    TSqlStatement reading = log.Prepare("SELECT KeyField FROM Batch");
    if (c.End == eReadUnderWay) {
      ASSERT_TRUE(reading.Step());
    }
    const auto run = [&] {
      return RoundTimeToMinute(*FModule, [&c](int Done, int) {
        if (c.End == eError && Done == StopAt) {
          throw std::runtime_error("crash");
        }
        return c.End != eBreak || Done < StopAt;
      });
    };
    if (c.End == eError) {
      EXPECT_THROW(run(), std::runtime_error);
    } else {
      EXPECT_EQ(run().Broken, c.End == eBreak);
    }
    reading.Reset();
    sqlite3_trace_v2(log.Handle(), 0, nullptr, nullptr);
    EXPECT_EQ(drops.load(), 3);
    EXPECT_FALSE(log.InTransaction());
    EXPECT_EQ(indexes(), before);
    EXPECT_EQ(log.QueryValue("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(
        log.QueryValue("SELECT count(*) FROM Batch WHERE abs(TimeQSO * 1440 - round(TimeQSO * 1440)) > 1e-9").toInt(),
        c.SecondsLeft);
    log.Execute("DROP TABLE Batch");
  }
}

// A callbook fills only the empty fields of the chosen QSOs; with Replace
// it overwrites them too; a call it does not know stays as it was.
TEST_F(TBatchCorrectionsTest, CallbookFillsOnlyEmptyFieldsOfChosenQSOs)
{
  Open({{"DL1ABC", Day, 0}, {"DL2XYZ", Day, 0}, {"F5AAA", Day, 0}});
  FModule->LogConnection.Execute("UPDATE Batch SET Name = 'Hans', QTH = '' WHERE Call = 'DL1ABC'");
  const auto keyOf = [this](const char* Call) {
    TSqlStatement key = FModule->LogConnection.Prepare("SELECT KeyField FROM Batch WHERE Call = ?");
    key.Bind(1, QString::fromLatin1(Call));
    key.Step();
    return key.ColumnInt64(0);
  };
  const TCallbookLookup callbook = [](const QString& Call, TCallbookFields& Fields) {
    if (Call == "F5AAA") {
      return false;
    }
    Fields = {{"Name", "Otto"}, {"QTH", "Berlin"}, {"Via", ""}};
    return true;
  };
  const TBatchResult result =
      FillQSOsFromCallbook(*FModule, {keyOf("DL1ABC"), keyOf("F5AAA")}, InternalCallbookFields(), callbook, false);
  EXPECT_EQ(result.Done, 2);
  EXPECT_EQ(result.Changed, 1);
  EXPECT_EQ(Stored("Name")["DL1ABC"].toString(), "Hans");
  EXPECT_EQ(Stored("QTH")["DL1ABC"].toString(), "Berlin");
  EXPECT_EQ(Stored("QTH")["DL2XYZ"].toString(), "");  // not chosen

  FillQSOsFromCallbook(*FModule, {keyOf("DL1ABC")}, OnlineCallbookFields(), callbook, true);
  EXPECT_EQ(Stored("Name")["DL1ABC"].toString(), "Otto");
}

// A fix within 0.02 degrees of the station leaves its locator alone.
TEST(GPSFixLocatorTest, OnlyAMovedStationGetsTheFixLocator)
{
  const TGeoPosition home{52.5, 13.4};
  EXPECT_EQ(GPSFixLocator(52.51, 13.41, home), "");
  EXPECT_EQ(GPSFixLocator(52.5, 13.43, home), "JO62RM");
  EXPECT_EQ(GPSFixLocator(48.1, 11.6, home), "JN58TC");
}

}  // namespace
