// Log maintenance on a small fixture log: removing repeated QSOs, the QSL
// status rules, copying a QSO and the contest exchange rules.

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogTables.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/refdata/CountryTestData.h"
#include "tests/support/FakeLogStoreServices.h"

#include <gmock/gmock.h>

#include <utility>
#include <vector>

namespace {

using TValues = std::vector<std::pair<const char*, QVariant>>;

constexpr double Day = 45000;  // a day serial

// Gives the time as a fraction of a day, the way TimeQSO holds it: At(10, 0) is 36000 / 86400 =
// 0.4167. The whole days are kept apart in DateQSO.
double At(int Hour, int Minute, int Second = 0)
{
  return (Hour * 3600 + Minute * 60 + Second) / 86400.0;
}

// Finds a column by its field name. This works on a row from Rows() because that row is filled in
// field tag order, the order GetFieldTagIndex counts in.
QVariant Value(const TLogRecord& Row, const char* Field)
{
  return Row[size_t(GetFieldTagIndex(QLatin1String(Field)))];
}

// Works on an open Log1 that starts without messages. FWait stands in for the wait window and
// records its calls; FLogStore is installed by the one test that needs a base and log name.
class LogMaintenanceTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenLog1());
    // The module gets the address of a member of this fixture, so TearDown has to take it back
    // before that member is destroyed.
    FModule->SetQuestions(&FWait);
    // Some tests count the messages, so anything said while the log was opened must not be among
    // them.
    TestMessages().Clear();
  }
  void TearDown() override
  {
    FModule->SetQuestions(nullptr);
    SetLogStoreServices(nullptr);
    // The recalculation test passes a local ini file here; the reset keeps its address from
    // reaching the next test.
    SetViewIniFile(nullptr);
    TLogStoreTest::TearDown();
  }
  // Inserts one row into the current log and returns its KeyField. The parameters are reset first,
  // or a field not listed here would keep the value of the previous insert.
  qint64 Add(const TValues& Values)
  {
    ResetInsertParameters();
    for (const auto& [field, value] : Values) {
      SetValue(*FModule, field, value);
    }
    return FModule->ExecuteInsertLogCommand();
  }
  qint64 AddQSO(const char* Call, double Date, double Time, const char* Mode = "SSB", const TValues& More = {})
  {
    TValues values{{"Call", Call}, {"DateQSO", Date}, {"TimeQSO", Time}, {"BandADIF", "20M"}, {"Mode", Mode}};
    // The extra values follow the basic ones, so a field named in both is set twice and the one
    // from More comes last.
    values.insert(values.end(), More.begin(), More.end());
    return Add(values);
  }
  // Every row of the log by KeyField.
  std::vector<TLogRecord> Rows()
  {
    // The columns come in field tag order, so column i belongs to tag i and column 0 is KeyField.
    // Ordering by key lists the rows as they were inserted, which lets the tests address them by
    // position.
    TSqlStatement select =
        FModule->LogConnection.Prepare(FieldTagsSelectTemplate.replace("%LOGNAME%", "\"Log1\"") + " ORDER BY KeyField");
    std::vector<TLogRecord> rows;
    while (select.Step()) {
      TLogRecord row;
      for (int i = 0; i < FieldTagCount; ++i) {
        row[size_t(i)] = select.ColumnValue(i);
      }
      rows.push_back(row);
    }
    return rows;
  }

  TWaitWindowAnswers FWait;
  TFakeLogStoreServices FLogStore;
};

TEST_F(LogMaintenanceTest, DupesWithinTheMinutesAreMergedOthersStay)
{
  // The first QSO is on Day at TimeA in SSB; DateB, TimeB and ModeB describe the second. Deleted
  // is the expected result for a limit of two minutes, which itself still counts as a repeat.
  struct TCase {
    const char* Name;
    double DateB, TimeA, TimeB;
    const char* ModeB;
    int Deleted;
  } cases[] = {
      {"two minutes", Day, At(10, 0), At(10, 2), "SSB", 1},
      {"three minutes", Day, At(10, 0), At(10, 3), "SSB", 0},
      {"seconds play no part", Day, At(10, 0, 5), At(10, 2, 55), "SSB", 1},
      {"next hour", Day, At(10, 59), At(11, 1), "SSB", 1},
      {"across midnight", Day + 1, At(23, 59), At(0, 1), "SSB", 1},
      {"other mode", Day, At(10, 0), At(10, 2), "CW", 0},
  };
  for (const TCase& c : cases) {
    // Each case needs its own pair alone in the log, as a QSO left from the case before could
    // merge with it.
    FModule->LogConnection.Execute("DELETE FROM Log1");
    AddQSO("DL1ABC", Day, c.TimeA);
    AddQSO("DL1ABC", c.DateB, c.TimeB, c.ModeB);
    // Whole minutes are compared: 10:00:05 and 10:02:55 are 2 min 50 s apart, but minutes 0 and 2
    // differ by two, so they merge. Across midnight the date counts too: 23:59 and 0:01 of the
    // next day are two minutes apart.
    EXPECT_EQ(DeleteDupeQSO(*FModule, 2), c.Deleted) << c.Name;
    EXPECT_EQ(Rows().size(), size_t(2 - c.Deleted)) << c.Name;
  }
}

TEST_F(LogMaintenanceTest, ARunOfRepeatsCollapsesIntoOneQSOKeepingValues)
{
  // The repeats at 10:02 and 10:04 are each two minutes after the one before, though the last is
  // four minutes after the first. They all merge because the kept QSO takes over the time of each
  // repeat.
  const qint64 kept = AddQSO("DL1ABC", Day, At(10, 0), "SSB", {{"QTH", "Paris"}, {"QSLR", true}, {"ITU", 28}});
  AddQSO("DL1ABC", Day, At(10, 2), "SSB", {{"Name", "Jean"}, {"QSLR", false}});
  AddQSO("DL1ABC", Day, At(10, 4), "SSB", {{"QTH", ""}, {"RSTS", "59"}});
  AddQSO("F5XYZ", Day, At(10, 1));
  // The statistic rows of the log, also under older names, are no QSOs and
  // are left as they are.
  Add({{"Call", "DupeQSO"}, {"Address", "[DL1ABC]"}});
  // Both DupeQSO rows have the same call and no date or time, so they would look like repeats if
  // statistic rows were compared.
  Add({{"Call", "DupeQSO"}, {"Address", "[F5XYZ]"}});
  Add({{"Call", "DXCCStatisticList"}, {"Address", "[A]"}});
  Add({{"Call", "dxccstatisticlist"}, {"Address", "[B]"}});

  EXPECT_EQ(DeleteDupeQSO(*FModule, 2), 2);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Text, MessageBoxText("Delete records: 2"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Check for dupe QSO");

  const std::vector<TLogRecord> rows = Rows();
  // Eight rows less two repeats. The kept QSO is first, F5XYZ second, and the statistic rows
  // follow from index 2.
  ASSERT_EQ(rows.size(), 6u);
  const TLogRecord& qso = rows[0];
  EXPECT_EQ(qso[0].toLongLong(), kept);
  EXPECT_NEAR(Value(qso, "TimeQSO").toDouble(), At(10, 4), 1e-9);
  // An empty value of a repeat never erases what the kept QSO knew.
  EXPECT_EQ(Value(qso, "QTH").toString(), "Paris");
  EXPECT_EQ(Value(qso, "ITU").toInt(), 28);
  EXPECT_EQ(Value(qso, "Name").toString(), "Jean");
  EXPECT_EQ(Value(qso, "RSTS").toString(), "59");
  // A later "not received" does not take back a QSL that the kept QSO already had.
  EXPECT_TRUE(Value(qso, "QSLR").toBool());
  EXPECT_EQ(Value(rows[2], "Address").toString(), "[DL1ABC]");
  EXPECT_EQ(Value(rows[3], "Address").toString(), "[F5XYZ]");
}

TEST_F(LogMaintenanceTest, TheBreakButtonKeepsTheMergesSoFar)
{
  AddQSO("AA1AA", Day, At(10, 0));
  AddQSO("AA1AA", Day, At(10, 1));
  AddQSO("BB1BB", Day, At(10, 0));
  AddQSO("BB1BB", Day, At(10, 1));
  FWait.BreakFromStep = 3;  // break before the third row
  // The AA1AA pair is merged at the second row; the break then leaves both BB1BB rows, so three of
  // four rows remain.
  EXPECT_EQ(DeleteDupeQSO(*FModule, 2), 1);
  EXPECT_THAT(FWait.Calls, testing::ElementsAre("start 4", "Delete dupe QSO : ", "hide"));
  EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(LogMaintenanceTest, RecalculationCoversTheListedLogsInsideThePeriod)
{
  AddQSO("DL1ABC", Day, At(10, 0), "CW", {{"Country", "DL"}, {"QSLR", true}});
  AddQSO("DL1ABC", Day + 10, At(10, 0), "SSB", {{"Country", "DL"}});
  AddQSO("K1XYZ", Day, At(10, 0), "CW", {{"Country", "K"}});
  Add({{"Call", "DupeQSO"}, {"Address", "[X]"}});
  FModule->CreateTable("Log2");
  // Written in plain SQL because Add inserts into the current log, which is still Log1.
  FModule->LogConnection.Execute(
      "INSERT INTO Log2 (Call, DateQSO, BandADIF, Mode, Country) VALUES ('K1ABC', 45000, '40M', 'FT8', 'K')");

  // Country keys unknown to the country tables are skipped.
  ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
  AddQSO("XX9XX", Day, At(10, 0), "CW", {{"Country", "NOPE"}});
  TStatistic dupe(DupeQSOStatisticID, DupeQSOStatisticName);
  TStatistic country(CountryStatisticID, CountryStatisticName);
  // The signals go into the same list as the window's calls, so one comparison checks the order of
  // both.
  QObject::connect(FModule.get(), &TLogDataModule::StatisticRecalculationStarted, FModule.get(),
                   [this] { FWait.Calls << "started"; });
  QObject::connect(FModule.get(), &TLogDataModule::StatisticRecalculationFinished, FModule.get(),
                   [this] { FWait.Calls << "finished"; });
  // Without a list the active log alone counts.
  BeforeRecalculateStatistic(*FModule);
  // DL1ABC twice, K1XYZ and XX9XX make four; the statistic row is not counted, although the
  // window's total of 5 includes it.
  EXPECT_EQ(OnRecalculateStatistic(*FModule, dupe), 4);
  EXPECT_EQ(OnRecalculateStatistic(*FModule, country), 4);
  // DL and K. The QSO with country NOPE is counted in the result but adds no key.
  EXPECT_EQ(country.KeyCount(), 2);
  AfterRecalculateStatistic(*FModule);
  EXPECT_THAT(FWait.Calls, testing::ElementsAre("started", "start 5", "Calculate DupeQSO statistic: ", "start 5",
                                                "Calculate CountryStatistic statistic: ", "hide", "finished"));
  EXPECT_EQ(dupe.KeyCount(), 3);
  // The CW QSO has its QSL, which confirms the country as a whole; the SSB one has none, so that
  // mode stays unconfirmed on 20M below.
  EXPECT_EQ(country.AreaStatistic("DL"), asCfm);
  FreeCountryTables();
  EXPECT_EQ(country.GetStatus("DL", "20M", "SSB") & stNotCfmModeOnThisBand, stNotCfmModeOnThisBand);

  // The view's list names both logs (and one that is gone).
  TQZIniFile view(FDir.path() + "/INI/view.ini");
  // The list's key is built from the base and log names that FLogStore returns below. "log2" finds
  // Log2 despite its case, and "Gone" adds nothing, so the result is 4 + 1 = 5.
  view.WriteList("DupeQSOLogs", "Logs_Base_Log1", {"Log1", "log2", "Gone"});
  SetViewIniFile(&view);
  FLogStore.FBaseName = QStringLiteral("Base");
  FLogStore.FLogName = QStringLiteral("Log1");
  SetLogStoreServices(&FLogStore);
  EXPECT_EQ(OnRecalculateStatistic(*FModule, dupe), 5);
  EXPECT_EQ(dupe.AreaStatistic("K1ABC"), asWkd);

  // The period restricts the rows; a combined download leaves it alone.
  dupe.DatePeriod.SetPeriod(true, Day + 1, false, 0);
  EXPECT_EQ(OnRecalculateStatistic(*FModule, dupe), 1);
  EXPECT_EQ(dupe.KeyCount(), 1);
  FWait.DownloadRunning = true;
  EXPECT_EQ(OnRecalculateStatistic(*FModule, dupe), 0);
  EXPECT_EQ(dupe.KeyCount(), 1);
}

TEST_F(LogMaintenanceTest, RefreshReopensTheViewAndAsksTheNetworkOnlyWhenTold)
{
  TListedStation station(*FModule);
  // The view is opened before the QSO is added, so the count of 1 further down can come from the
  // refresh.
  FModule->LogDataSetOpenAndSort(false);
  EXPECT_EQ(FModule->RecordCount(), 0);
  AddQSO("DL1ABC", Day, At(10, 0));
  RefreshGridForm(*FModule, false);
  EXPECT_EQ(FModule->RecordCount(), 1);
  EXPECT_EQ(station.NextMessageType(300), 0);
  RefreshGridForm(*FModule, true);
  EXPECT_EQ(station.NextMessageType(5000), lnmRefresh);
}

TEST_F(LogMaintenanceTest, QSLStatusCountsTheChosenKinds)
{
  TLogRecord row;
  const auto set = [&](const char* Field, bool Value) { row[size_t(GetFieldTagIndex(Field))] = Value; };
  set("QSLR", true);
  set("LoTWR", false);
  set("QSLS", false);
  set("eQSLS", true);

  const TQSLStatusSettings defaults = LoadQSLStatusSettings(FSettings.get());
  EXPECT_TRUE(GetReseiveQSLStatus(defaults, row));  // paper counts by default
  // eQSLS is set, but by default an eQSL does not count as sent.
  EXPECT_FALSE(GetSentQSLStatus(defaults, row));

  FSettings->WriteBool("QSLStatus", "PaperQSLR", false);
  FSettings->WriteBool("QSLStatus", "LoTWQSLR", true);
  // With LoTW chosen in place of paper, the paper QSL in the row no longer counts.
  EXPECT_FALSE(GetReseiveQSLStatus(LoadQSLStatusSettings(FSettings.get()), row));

  // With no kind set, every kind counts.
  FSettings->WriteBool("QSLStatus", "LoTWQSLR", false);
  FSettings->WriteBool("QSLStatus", "PaperQSLS", false);
  const TQSLStatusSettings none = LoadQSLStatusSettings(FSettings.get());
  EXPECT_TRUE(GetReseiveQSLStatus(none, row));
  EXPECT_TRUE(GetSentQSLStatus(none, row));
  set("QSLR", false);
  set("User20", true);
  // User20 is one of the received kinds too, and here the sole one set.
  EXPECT_TRUE(GetReseiveQSLStatus(none, row));
}

TEST_F(LogMaintenanceTest, CopyOfTheCurrentQSOGetsANewKeyAndTheMinute)
{
  const qint64 original = AddQSO("DL1ABC", Day, At(10, 2, 40), "CW", {{"QTH", "Berlin"}});
  FModule->LogDataSetOpenAndSort(false);
  // The copy is taken from the current row of the view, so a row has to be selected first.
  ASSERT_TRUE(FModule->MoveTo(0));
  const qint64 copy = CopyCurrentQSO(*FModule);
  EXPECT_GT(copy, original);
  const std::vector<TLogRecord> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Value(rows[1], "Call").toString(), "DL1ABC");
  EXPECT_EQ(Value(rows[1], "QTH").toString(), "Berlin");
  // The seconds are dropped: 10:02:40 becomes 10:02, while the date stays.
  EXPECT_NEAR(Value(rows[1], "TimeQSO").toDouble(), At(10, 2), 1e-9);
  EXPECT_EQ(Value(rows[1], "DateQSO").toDouble(), Day);
  EXPECT_EQ(FModule->RecordCount(), 2);
}

TEST_F(LogMaintenanceTest, StatisticRowIsStoredAndConsumedOnce)
{
  AddQSO("DL1ABC", Day, At(10, 0));
  TStatistic statistic(DupeQSOStatisticID, DupeQSOStatisticName);
  statistic.Add("DL1ABC", "20M", 0, false, "SSB");
  statistic.Add("F5XYZ", "40M", 0, true, "CW");
  SaveStatisticForLog(*FModule, statistic);
  // Saving empties the statistic, so this second call stores an empty one. The log still has two
  // rows, the QSO and one statistic row, because the old row is replaced.
  SaveStatisticForLog(*FModule, statistic);  // replaces the row (now empty)
  EXPECT_TRUE(statistic.IsEmpty());
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Value(Rows()[1], "Call").toString(), "DupeQSO");

  statistic.Add("DL1ABC", "20M", 0, false, "SSB");
  SaveStatisticForLog(*FModule, statistic);
  ASSERT_TRUE(LoadStatisticFromLog(*FModule, statistic));
  // F5XYZ does not come back, since its row was replaced by the later saves.
  EXPECT_EQ(statistic.KeyCount(), 1);
  EXPECT_FALSE(statistic.SubKeys("DL1ABC").isEmpty());
  EXPECT_EQ(Rows().size(), 1u);                            // the row is consumed
  EXPECT_TRUE(LoadStatisticFromLog(*FModule, statistic));  // nothing to load
  EXPECT_TRUE(statistic.IsEmpty());

  // A text that is no statistic: false, so the caller recalculates.
  Add({{"Call", "DupeQSO"}, {"Address", "garbage"}});
  EXPECT_FALSE(LoadStatisticFromLog(*FModule, statistic));
  // The unreadable row is removed as well, leaving the QSO.
  EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(LogMaintenanceTest, ReceivedContestNumberSetsStateCountyOrZone)
{
  // State, County and ITU are the expected results, empty where the number must set nothing.
  // "NS51" splits into state NS and county 51, while "NS5" is too short and sets neither. For LZ
  // DX the country decides: LZ sends a state, DL a zone.
  struct TCase {
    const char* Contest;
    const char* Country;
    const char* Number;
    const char* State;
    const char* County;
    QVariant ITU;
  } cases[] = {
      {"RDA Contest", "UA9", "NS51", "NS", "51", {}},
      {"RDA Contest", "UA9", "NS5", "", "", {}},
      {"Russian DX Contest", "UA", "MA", "MA", "", {}},
      {"Russian DX Contest", "UA", "MAX", "", "", {}},
      {"ARRL 10M", "KH6", "HI", "HI", "", {}},
      {"ARRL 10M", "DL", "HI", "", "", {}},
      {"IARU HF Championship", "DL", "28", "", "", 28},
      {"IARU HF Championship", "DL", "DARC", "", "", {}},
      {"LZ DX Contest", "LZ", "SO", "SO", "", {}},
      {"LZ DX Contest", "DL", "28", "", "", 28},
      {"Ukrainian DX Contest", "UR", "KV", "KV", "", {}},
      {"ukrainian dx contest", "UR", "KV", "", "", {}},  // names compare exactly
  };
  for (const TCase& c : cases) {
    TLogRecord row;
    row[size_t(GetFieldTagIndex("ContestName"))] = c.Contest;
    row[size_t(GetFieldTagIndex("Country"))] = c.Country;
    row[size_t(GetFieldTagIndex("ContestNrReceive"))] = c.Number;
    GetInfoFromReceiveContestNr(row);
    EXPECT_EQ(Value(row, "State").toString(), c.State) << c.Contest << " " << c.Number;
    EXPECT_EQ(Value(row, "County").toString(), c.County) << c.Contest << " " << c.Number;
    // An unset ITU reads as 0, so an empty expectation matches a field that was left alone.
    EXPECT_EQ(Value(row, "ITU").toInt(), c.ITU.toInt()) << c.Contest << " " << c.Number;
  }
}

}  // namespace
