// The contest window's QSO flow against a fixture log and the CQ WW (CW)
// plug-in: dupes, the expected exchange, the status word, the sent
// exchange, logging and recalculating.

#include "tests/contest/ContestMainFixture.h"

#include "Utils/ProgramLog.h"
#include "Utils/ThreadHelper.h"
#include "Utils/UTCTime.h"

#include <QFile>
#include <QThread>

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

using testing::HasSubstr;

namespace {

// Goes through the field's tag index, as a TLogRecord is read by position and not by name. The
// index is used unchecked, so Name must be a field the log knows.
QVariant Field(const TLogRecord& Values, const char* Name)
{
  return Values[size_t(GetFieldTagIndex(QLatin1String(Name)))];
}

// A log with DL1ABC worked on 20 m CW 31 minutes ago (received "14") and
// OK1XYZ worked on 20 m SSB only.
class ContestDupeTest : public TLogStoreTest {
protected:
  // The base class sets up first, since the log must be open before AddQSO can insert. A failed
  // ASSERT here also keeps the test body from running on an empty log.
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenLog1());
    AddQSO("DL1ABC", "20M", "CW", FNow - 31.0 / 1440, "14");
    AddQSO("OK1XYZ", "20M", "SSB", FNow - 1.0 / 1440, "15");
  }
  // When is a day serial whose fraction is the time of day; the log keeps the two apart. For
  // DL1ABC, 46000.5 - 31/1440 is stored as date 46000 and time 0.4785, which is 11:29.
  void AddQSO(const char* Call, const char* Band, const char* Mode, double When, const char* Received)
  {
    ResetInsertParameters();
    SetValue(*FModule, "Call", QString::fromLatin1(Call));
    SetValue(*FModule, "BandADIF", QString::fromLatin1(Band));
    SetValue(*FModule, "Mode", QString::fromLatin1(Mode));
    SetValue(*FModule, "DateQSO", std::floor(When));
    SetValue(*FModule, "TimeQSO", When - std::floor(When));
    SetValue(*FModule, "ContestNrReceive", QString::fromLatin1(Received));
    FModule->ExecuteInsertLogCommand();
  }
  // Noon of a fixed day, passed to CheckDupe as the current time, so the ages of the QSOs do not
  // depend on the real clock.
  const double FNow = 46000.5;
};

// Asks CheckDupe directly, without a contest session, and varies one condition at a time around
// the two logged QSOs.
TEST_F(ContestDupeTest, DupeDependsOnTimeBandModeButNotLetterCase)
{
  struct TCase {
    const char* Call;
    const char* Mode;
    // In minutes, counted back from FNow. The 31 minutes old QSO lies between the 30 and the 40 of
    // the cases, so one limit drops it and the other keeps it.
    int DupeAfter;
    bool Dupe;
  } cases[] = {
      {"DL1ABC", "CW", 0, true},                               // never expires
      {"DL1ABC", "CW", 30, false},                             // 31 minutes old
      {"DL1ABC", "CW", 40, true},  {"dl1abc", "CW", 0, true},  // the log's calls compare without case
      {"OK1XYZ", "CW", 0, false},                              // worked on SSB only
      {"OK1XYZ", "SSB", 0, true},  {"G4'; DROP TABLE Log1; --", "CW", 0, false},  // bound, not spliced
  };
  for (const TCase& c : cases) {
    const TDupeCheck found = CheckDupe(FModule->LogConnection, "Log1", QString::fromLatin1(c.Call), "20M",
                                       QString::fromLatin1(c.Mode), c.DupeAfter, FNow);
    EXPECT_EQ(found.Dupe, c.Dupe) << c.Call << " " << c.Mode << " " << c.DupeAfter;
  }
  // The earlier exchange is found whatever the band: DL1ABC has no QSO on 40 m, yet its "14" from
  // 20 m comes back. A call not in the log gives an empty text.
  EXPECT_EQ(CheckDupe(FModule->LogConnection, "Log1", "DL1ABC", "40M", "CW", 0, FNow).LastReceived, "14");
  EXPECT_EQ(CheckDupe(FModule->LogConnection, "Log1", "F5ABC", "40M", "CW", 0, FNow).LastReceived, "");
  // The call with SQL in it was searched for as plain text, so the table must still be there.
  EXPECT_TRUE(FModule->LogConnection.TableExists("Log1"));
}

TEST(ContestTextTest, LastNrAndCheckCodes)
{
  // The tag marks a guess that an earlier exchange may replace, here "14" by "15". With no earlier
  // exchange the guess stays, without tag and blanks; without the tag it stands even when there is
  // an earlier one.
  EXPECT_EQ(ReplaceLastNr("<LAST_NR>14", "15"), "15");
  EXPECT_EQ(ReplaceLastNr("<LAST_NR> 14 ", ""), "14");
  EXPECT_EQ(ReplaceLastNr("14", "15"), "14");

  // With two parts, code 1 empties the first and code 2 the second, while 3 and 7 empty both. The
  // line break stays in front of "MA" when the first part goes, so the second keeps its place.
  // With a single part, each of the codes 1 to 3 leaves nothing.
  struct TCase {
    int Code;
    bool TwoParts;
    const char* Received;
  } cases[] = {
      {0, true, "05\nMA"}, {1, true, "\nMA"}, {2, true, "05"}, {3, true, ""},  {7, true, ""},
      {0, false, "05"},    {1, false, ""},    {2, false, ""},  {3, false, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ReceivedForCheckCode(c.Code, "05", "MA", c.TwoParts), QString::fromLatin1(c.Received))
        << c.Code << " " << c.TwoParts;
  }
}

TEST(ContestTextTest, CutNumbers)
{
  TCutNumbers all;
  // Leading zeros are dropped at the start of the whole text, not of each number: "599 001" starts
  // with 5, so both zeros of "001" stay and are sent as T.
  all.SendLeadingZero = false;
  all.Send1As = 1;
  all.Send9As = 1;
  all.Send0As = 2;
  EXPECT_EQ(ApplyCutNumbers("599 001", all), "5NN TTA");
  // The text is nothing but leading zeros, so no digit is left to send.
  EXPECT_EQ(ApplyCutNumbers("000", all), "");
  all.Send0As = 1;
  // The first 0 is dropped as a leading zero, then 1 becomes A, the inner 0 becomes O under
  // setting 1, and 9 becomes N.
  EXPECT_EQ(ApplyCutNumbers("0109", all), "AON");
  // Default settings leave the text as it is, leading zeros and all.
  EXPECT_EQ(ApplyCutNumbers("599 001", TCutNumbers()), "599 001");
}

// A contest of three multiplier kinds set up by hand, without a plug-in.
class ContestStatusWordTest : public testing::Test {
protected:
  // Mults and WkdMults grow in step, so one kind number addresses both: 0 is Zone, 1 Country, 2
  // State. The modes go in before the loop because CreateWkdMultTable is given them.
  void SetUp() override
  {
    TContestCfg& cfg = ContestCfg();
    cfg.Clear();
    cfg.Band.push_back({"20M", 1, 0});
    cfg.Mode.push_back({"CW", 0});
    for (const char* name : {"Zone", "Country", "State"}) {
      cfg.Mults.push_back({QString::fromLatin1(name), {}, 0});
      cfg.WkdMults.push_back(std::make_unique<TQZTable>());
      CreateWkdMultTable(*cfg.WkdMults.back(), cfg.Mults.back(), cfg.Mode);
    }
    // One worked value for each kind; the second argument is the kind number. The cases below
    // count as new whatever differs from 14, DL and MA.
    AddWkdMult("14", 0, "20M", "CW");
    AddWkdMult("DL", 1, "20M", "CW");
    AddWkdMult("MA", 2, "20M", "CW");
  }
  // ContestCfg() is shared by all tests of the program, so the bands and kinds set here must not
  // reach the next one.
  void TearDown() override { ContestCfg().Clear(); }
  // The order of these members matters: FSession is built from FView and FLog, and FContest from
  // FSession. C++ constructs members in the order of declaration and destroys them in reverse.
  TSilentContestView FView;
  TFakeContestLog FLog;
  TContestSession FSession{FView, FLog, QString()};
  TContestMain FContest{FSession};
};

// GetCallStatus returns the status and also edits the list it is given, putting "-" before each
// value already worked. StatusPanelText then relies on those marks and shows just the unmarked
// values.
TEST_F(ContestStatusWordTest, NewKindsGiveOneOrDoubleMult)
{
  struct TCase {
    QStringList Mults;
    quint32 Status;
    QStringList Marked;
    const char* Panel;
  } cases[] = {
      {{"14", "DL", "MA"}, ccsNoNewMult, {"-14", "-DL", "-MA"}, "New call"},
      {{"15", "DL", "MA"}, ccsOneNewMult, {"15", "-DL", "-MA"}, "New Mult:  15"},
      {{"15", "OK", "MA"}, ccsTwoNewMults, {"15", "OK", "-MA"}, "New Double Mult:  15 OK"},
      // A third new kind stays a double.
      {{"15", "OK", "CT"}, ccsTwoNewMults, {"15", "OK", "CT"}, "New Double Mult:  15 OK CT"},
  };
  // Not const, since GetCallStatus writes its marks into c.Mults, which the next two checks read.
  for (TCase& c : cases) {
    EXPECT_EQ(FContest.GetCallStatus("X", "20M", c.Mults, "CW"), c.Status) << c.Panel;
    EXPECT_EQ(c.Mults, c.Marked);
    EXPECT_EQ(StatusPanelText(c.Status, c.Mults), QString::fromLatin1(c.Panel));
  }
  QStringList mults = {"15"};
  // The set-up contest has no 40 m band, and mode names compare with case, unlike the calls in the
  // dupe check: "cw" is not "CW".
  EXPECT_EQ(FContest.GetCallStatus("X", "40M", mults, "CW"), ccsErrorBandMode);
  EXPECT_EQ(FContest.GetCallStatus("X", "20M", mults, "cw"), ccsErrorBandMode);
  EXPECT_EQ(StatusPanelText(ccsDupe, mults), "");
  // The QSO number does not go below 1; a 0 is raised to it.
  FContest.SetQSONumber(0);
  EXPECT_EQ(FContest.QSONumber(), 1);
}

// Takes TContestLogTest as it is, whereas ContestDupeAfterTest further down changes the dupe limit
// on the same base.
class ContestFlowTest : public TContestLogTest {};

// Asks for the status of a call before and after one QSO is logged. The list, the points and the
// received exchange are outputs, so the same variables serve for each call.
TEST_F(ContestFlowTest, StatusOfCallsWhileLogging)
{
  QStringList mults;
  int points = 0;
  QString received;
  EXPECT_EQ(FContest->GetCountryStatusContest("DL1ABC", "20M", "CW", mults, points, received), ccsTwoNewMults);
  EXPECT_EQ(received, "14");  // no earlier exchange: "<LAST_NR>" goes
  EXPECT_EQ(mults, QStringList({"14", "DL"}));
  EXPECT_EQ(StatusPanelText(ccsTwoNewMults, mults), "New Double Mult:  14 DL");
  EXPECT_EQ(points, 0);  // own country
  // A bare prefix is not accepted as a call and gets the same status as a band outside the
  // contest.
  EXPECT_EQ(FContest->GetCountryStatusContest("DL", "20M", "CW", mults, points, received), ccsErrorBandMode);
  EXPECT_EQ(FContest->GetCountryStatusContest("DL1ABC", "2M", "CW", mults, points, received), ccsErrorBandMode);

  QString error;
  // The multipliers are booked as passed, not taken from the exchange: zone 14 counts as worked on
  // 20 m although "15" was received. That is why F5ABC below finds 14 worked and just F new.
  ASSERT_NE(FContest->AppendQSOInLog(QSOWith("DL1ABC", "15"), {"14", "DL"}, 0, error), 0) << error.toStdString();
  // The earlier exchange replaces the plug-in's guess.
  EXPECT_EQ(FContest->GetCountryStatusContest("DL1ABC", "20M", "CW", mults, points, received), ccsDupe);
  EXPECT_EQ(received, "15");
  EXPECT_EQ(mults, QStringList({"-14", "-DL"}));
  // Dupes and multipliers are counted per band here, so the call, its zone and its country are all
  // new again on 40 m.
  EXPECT_EQ(FContest->GetCountryStatusContest("DL1ABC", "40M", "CW", mults, points, received), ccsTwoNewMults);
  EXPECT_EQ(FContest->GetCountryStatusContest("F5ABC", "20M", "CW", mults, points, received), ccsOneNewMult);
  EXPECT_EQ(mults, QStringList({"-14", "F"}));
  EXPECT_EQ(points, 1);
}

// The contest's setup file names the database and the log it belongs to. The test changes the log
// name there while the contest is closed and expects OpenContest(true) to follow it.
TEST_F(ContestFlowTest, TheContestKeepsItsLogAndOpeningTheLastOneSwitchesBack)
{
  TQZIniFile* setup = FSession->ContestSetupFile();
  EXPECT_EQ(setup->ReadString("ContestSetup", "DataBaseNameForContest", ""), FModule->LogBase.FileName());
  EXPECT_EQ(setup->ReadString("ContestSetup", "LogNameForContest", ""), QStringLiteral("Log1"));

  FModule->CreateTable("Log2");
  FSession->CloseContest();
  setup->WriteString("ContestSetup", "LogNameForContest", "Log2");
  // Taken before the switch and compared afterwards, so the test holds whatever state the program
  // was in.
  const TAppState state = AppState.load();
  ASSERT_TRUE(FSession->OpenContest(true));
  EXPECT_EQ(FModule->LogName(), QStringLiteral("Log2"));
  // Busy only while switching.
  EXPECT_EQ(AppState.load(), state);
  // Closing must leave the new log name in the setup file, or the next opening would go back to
  // another log.
  FSession->CloseContest();
  EXPECT_EQ(setup->ReadString("ContestSetup", "LogNameForContest", ""), QStringLiteral("Log2"));
}

// Follows one QSO into the log row, the worked tables, the score table and the files, then makes
// an insert fail and checks that none of the counters moved.
TEST_F(ContestFlowTest, LoggedQSOHasItsFieldsAndTablesFollow)
{
  EXPECT_EQ(FContest->QSONumber(), 1);
  LogCall("DL1ABC");
  QStringList mults = {"14", "K"};  // a zone already worked, a new country
  QString error;
  TContestQSO qso = QSOWith("W1AW", "14");
  // The key of the new row, or 0 on failure with the cause in error. The key is used below to read
  // back the very row that was written.
  const qint64 key = FContest->AppendQSOInLog(qso, mults, 3, error);
  ASSERT_NE(key, 0) << error.toStdString();
  EXPECT_EQ(FContest->QSONumber(), 3);

  TLogRecord row;
  ASSERT_TRUE(ReadLogRow(*FModule, key, row));
  EXPECT_EQ(Field(row, "Call").toString(), "W1AW");
  EXPECT_EQ(Field(row, "BandADIF").toString(), "20M");
  EXPECT_DOUBLE_EQ(Field(row, "Freq").toDouble(), 14.025);
  EXPECT_EQ(Field(row, "BandADIF_Rx").toString(), "20M");
  EXPECT_DOUBLE_EQ(Field(row, "Freq_Rx").toDouble(), 14.026);
  EXPECT_EQ(Field(row, "Mode").toString(), "CW");
  EXPECT_EQ(Field(row, "RSTR").toString(), "599");
  EXPECT_EQ(Field(row, "RSTS").toString(), "599");
  EXPECT_EQ(Field(row, "ContestName").toString(), "CQ WW (CW)");
  EXPECT_EQ(Field(row, "ContestNrSend").toString(), "14");
  EXPECT_EQ(Field(row, "ContestNrReceive").toString(), "14");
  EXPECT_EQ(Field(row, "Info").toString(), "fixture");
  // One entry per kind, parted by "/". Zone 14 came with DL1ABC and is no longer new, so it is
  // stored as "-", while K is kept by name.
  EXPECT_EQ(Field(row, "ContestMults").toString(), "-/K");
  EXPECT_EQ(Field(row, "ContestPoints").toInt(), 3);

  EXPECT_FALSE(IsNewMult("K", 1, "20M", "CW"));
  TQZTable& score = FSession->DataModule().StatisticTable();
  // Find moves the table to the 20 m CW row, and FieldByName then reads from that row. The values
  // add up from two QSOs: 0 points for the own country plus 3, one zone (14) and two countries (DL
  // and K).
  ASSERT_TRUE(score.Find("BandMode", {"20M CW"}, true));
  EXPECT_EQ(score.FieldByName("QSO")->AsInteger(), 2);
  EXPECT_EQ(score.FieldByName("Points")->AsInteger(), 3);
  EXPECT_EQ(score.FieldByName("WAZ")->AsInteger(), 1);
  EXPECT_EQ(score.FieldByName("Country")->AsInteger(), 2);
  for (const char* file : {"WAZ.qzd", "Country.qzd", "StatisticTable.qzd"}) {
    EXPECT_TRUE(QFile::exists(FDir.path() + "/Contests/ww/" + file)) << file;
  }

  // A log that refuses the QSO: nothing else changes.
  FModule->LogConnection.Execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON Log1 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  // The trigger aborts the insert, so the key is 0 and the trigger's text arrives in error. Zone
  // 15 and OK must stay new, or the next station from there would lose its multiplier.
  EXPECT_EQ(FContest->AppendQSOInLog(QSOWith("OK1XYZ", "15"), {"15", "OK"}, 1, error), 0);
  EXPECT_THAT(error.toStdString(), HasSubstr("disk full"));
  EXPECT_TRUE(IsNewMult("15", 0, "20M", "CW"));
  EXPECT_TRUE(IsNewMult("OK", 1, "20M", "CW"));
  ASSERT_TRUE(score.Find("BandMode", {"20M CW"}, true));
  EXPECT_EQ(score.FieldByName("QSO")->AsInteger(), 2);
  EXPECT_EQ(FContest->QSONumber(), 3);
  EXPECT_EQ(FContest->LastSessionQSO(), key);
}

TEST_F(ContestFlowTest, SentExchangeAndCutNumbers)
{
  TQZIniFile& ini = *FSession->ContestSetupFile();
  // Without a user exchange the contest's own one is sent, here zone 14.
  EXPECT_EQ(FContest->BuildSentExchange("", "20M", "CW", true), "14");
  ini.WriteString("StationSetup", "SendNumber", "#");
  ini.WriteBool("StationSetup", "UseUserExchange", true);
  // The user exchange takes effect once the contest is opened again. The "#" in it stands for the
  // QSO number, so number 7 is sent as "7".
  ASSERT_TRUE(FSession->OpenContest(false));
  FContest->SetQSONumber(7);
  EXPECT_EQ(FContest->BuildSentExchange("", "20M", "CW", true), "7");

  // Unlike the exchange above, these settings work without reopening the contest: SetNumberFormat
  // follows them at once. They apply to CW; on SSB the text stays as it is.
  ini.WriteBool("ContestSetup", "SendLeadingZero", false);
  ini.WriteInteger("ContestSetup", "Send1As", 1);
  ini.WriteInteger("ContestSetup", "Send9As", 1);
  ini.WriteInteger("ContestSetup", "Send0As", 2);
  EXPECT_EQ(FContest->SetNumberFormat("599 001", "CW"), "5NN TTA");
  EXPECT_EQ(FContest->SetNumberFormat("00", "CW"), "");
  EXPECT_EQ(FContest->SetNumberFormat("599 001", "SSB"), "599 001");
}

TEST_F(ContestFlowTest, DeletesOnlyItsOwnLastQSO)
{
  QString error;
  // With no QSO logged in this session there is nothing to delete, which is reported as a failure
  // with a text.
  EXPECT_FALSE(FContest->DeleteLastSessionQSO(error));
  EXPECT_FALSE(error.isEmpty());
  const qint64 first = LogCall("DL1ABC");
  const qint64 second = LogCall("F5ABC");
  ASSERT_TRUE(FContest->DeleteLastSessionQSO(error)) << error.toStdString();
  TLogRecord row;
  EXPECT_FALSE(ReadLogRow(*FModule, second, row));
  EXPECT_TRUE(ReadLogRow(*FModule, first, row));
  // After the deletion the QSO before it becomes the last one again.
  EXPECT_EQ(FContest->LastSessionQSO(), first);
}

// A table's rows as text, for comparing two runs.
QStringList TableText(TQZTable& Table)
{
  QStringList text;
  for (int r = 0; r < Table.RecordCount(); ++r) {
    // Moves the table's current record and leaves it on the last row, so a caller that reads
    // fields afterwards has to position the table again.
    Table.GotoRec(r);
    QStringList row;
    for (int f = 0; f < Table.Fields().Count(); ++f) {
      row << Table.Fields().Fields(f)->AsString();
    }
    text << row.join(',');
  }
  // Closes each table's text, so a row that moved from one table to the next shows as a
  // difference. An empty table gives just this mark.
  return text << "--";
}

// The worked tables' rows.
QStringList TablesText()
{
  QStringList text;
  for (const auto& table : ContestCfg().WkdMults) {
    text << TableText(*table);
  }
  return text;
}

// Call, ContestMults and ContestPoints of every QSO of a log.
QStringList ScoredRows(TLogDataModule& Module, const QString& Log)
{
  QStringList rows;
  // Ordered by key so that two runs can be compared row by row. A row reads like "W1AW 5/K 3".
  TSqlStatement q =
      Module.LogConnection.Prepare("SELECT Call, ContestMults, ContestPoints FROM " + Log + " ORDER BY KeyField");
  while (q.Step()) {
    rows << q.ColumnText(0) + " " + q.ColumnText(1) + " " + q.ColumnText(2);
  }
  return rows;
}

// Logs four QSOs in Log1 and two in Log2, keeps the resulting tables as text, and expects the
// recalculation over both logs to arrive at the same.
TEST_F(ContestFlowTest, RecalculationOverTwoLogsMatchesLoggingOneByOne)
{
  for (const char* call : {"DL1ABC", "F5ABC", "DL2XYZ"}) {
    LogCall(QString::fromLatin1(call));
  }
  LogCall("OK1XYZ", "40M");
  FModule->CreateTable("Log2");
  ASSERT_TRUE(FModule->SetLogName("Log2"));
  // The open log has changed under the contest, so it is told before the next QSO is logged.
  FContest->RefreshLogLocation();
  LogCall("W1AW");
  LogCall("F6XYZ", "40M");
  const QStringList tables = TablesText();
  // The recalculation makes the score table anew: no reference is kept.
  auto score = [this]() -> TQZTable& { return FSession->DataModule().StatisticTable(); };
  ASSERT_EQ(score().RecordCount(), 2);
  const QStringList logged = ScoredRows(*FModule, "Log2");
  // Spoil the open log's values: the recalculation writes them back.
  FModule->LogConnection.Execute("UPDATE Log2 SET ContestMults = 'x', ContestPoints = 99");

  // The same order in which the logs were filled, because a multiplier goes to the first QSO that
  // brings it.
  FLog.FRecalculateLogs = {"Log1", "Log2"};
  QString error;
  int steps = 0;
  ASSERT_TRUE(FContest->RecalculateContest([&](int, int) { return ++steps > 0; }, error)) << error.toStdString();
  // One call of the progress function per QSO: four from Log1 and two from Log2.
  EXPECT_EQ(steps, 6);
  EXPECT_EQ(TablesText(), tables);
  ASSERT_TRUE(score().Find("BandMode", {"20M CW"}, true));
  // Three 20 m QSOs from Log1 and W1AW from Log2.
  EXPECT_EQ(score().FieldByName("QSO")->AsInteger(), 4);
  EXPECT_EQ(ScoredRows(*FModule, "Log2"), logged);

  // A write that fails part-way leaves log and tables as they were.
  FModule->LogConnection.Execute("UPDATE Log2 SET ContestMults = 'kept'");
  FModule->LogConnection.Execute(
      "CREATE TRIGGER refuse BEFORE UPDATE ON Log2 WHEN NEW.Call = 'F6XYZ' "
      "BEGIN SELECT RAISE(ABORT, 'no room'); END");
  EXPECT_FALSE(FContest->RecalculateContest(nullptr, error));
  EXPECT_THAT(error.toStdString(), HasSubstr("no room"));
  // Both rows still hold 'kept', so the writes are all or nothing: W1AW's row, which the trigger
  // does not refuse, is not changed either.
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log2 WHERE ContestMults = 'kept'").toInt(), 2);
  EXPECT_EQ(TablesText(), tables);
  ASSERT_TRUE(score().Find("BandMode", {"20M CW"}, true));
  EXPECT_EQ(score().FieldByName("QSO")->AsInteger(), 4);
}

// W1AW three times on 20 m and once on 40 m: the window logs each dupe with
// no points and no multiplier, also when the exchange was typed after the
// status (whose points come from the exchange alone), and the recalculation
// scores the log as the window did: 3 points on 20 m, not 9.
TEST_F(ContestFlowTest, DupesScoreNothingLiveAndWhenRecalculated)
{
  LogCall("W1AW");
  LogCall("W1AW");
  QString error;
  // Passes 3 points and two multipliers on purpose. AppendQSOInLog has to find the dupe itself and
  // store "-/-" and 0 instead.
  ASSERT_NE(FContest->AppendQSOInLog(QSOWith("W1AW", "5"), {"5", "K"}, 3, error), 0) << error.toStdString();
  LogCall("W1AW", "40M");
  const QStringList live = ScoredRows(*FModule, "Log1");
  EXPECT_EQ(live, QStringList({"W1AW 5/K 3", "W1AW -/- 0", "W1AW -/- 0", "W1AW 5/K 3"}));
  TQZTable& score = FSession->DataModule().StatisticTable();
  ASSERT_TRUE(score.Find("BandMode", {"20M CW"}, true));
  // Dupes still count as QSOs, so the row shows three of them but the points of the first alone.
  EXPECT_EQ(score.FieldByName("QSO")->AsInteger(), 3);
  EXPECT_EQ(score.FieldByName("Points")->AsInteger(), 3);
  // Kept as text, since the recalculation replaces the score table and score must not be used
  // after it. The last check therefore asks for the table anew.
  const QStringList liveTables = TablesText() + TableText(score);

  FModule->LogConnection.Execute("UPDATE Log1 SET ContestMults = 'x', ContestPoints = 99");
  ASSERT_TRUE(FContest->RecalculateContest(nullptr, error)) << error.toStdString();
  EXPECT_EQ(ScoredRows(*FModule, "Log1"), live);
  EXPECT_EQ(TablesText() + TableText(FSession->DataModule().StatisticTable()), liveTables);
}

// With "Dupes after" 30 minutes a QSO is a dupe while the call's last QSO on
// the band and mode is younger than that; zones received as "4" and "04"
// are one zone.
class ContestDupeAfterTest : public TContestLogTest {
protected:
  // Set in the constructor because GoogleTest runs it before SetUp, so the limit is in place when
  // the base class sets up.
  ContestDupeAfterTest() { FDupeAfter = 30; }
  // Inserts straight into the log, past the contest window, so multipliers and points come from
  // the recalculation alone. Minute counts from 12:00 and may pass 59: 80 gives 800/1440, which is
  // 13:20.
  void AddContestQSO(const char* Call, int Minute, const char* Received)
  {
    ResetInsertParameters();
    SetValue(*FModule, "Call", QString::fromLatin1(Call));
    SetValue(*FModule, "BandADIF", QStringLiteral("20M"));
    SetValue(*FModule, "Mode", QStringLiteral("CW"));
    SetValue(*FModule, "DateQSO", 46000);
    SetValue(*FModule, "TimeQSO", (12 * 60 + Minute) / 1440.0);
    SetValue(*FModule, "ContestName", ContestCfg().ContestName);
    SetValue(*FModule, "ContestNrReceive", QString::fromLatin1(Received));
    FModule->ExecuteInsertLogCommand();
  }
};

// A call typed into the zone field, logged before the exchange was checked,
// is no zone when the log is recalculated: it never counts as a multiplier.
TEST_F(ContestDupeAfterTest, ARecalculatedExchangeThatIsNoZoneIsNoMultiplier)
{
  AddContestQSO("PY2TEST", 10, "K1ABC");
  AddContestQSO("PY2AA", 11, "11");
  QString error;
  ASSERT_TRUE(FContest->RecalculateContest(nullptr, error)) << error.toStdString();
  // "K1ABC" gives no zone, but the country PY still counts for that QSO. The second station brings
  // zone 11, while PY is already worked.
  EXPECT_EQ(ScoredRows(*FModule, "Log1"), QStringList({"PY2TEST -/PY 3", "PY2AA 11/- 3"}));
  TQZTable& score = FSession->DataModule().StatisticTable();
  ASSERT_TRUE(score.Find("BandMode", {"20M CW"}, true));
  EXPECT_EQ(score.FieldByName("WAZ")->AsInteger(), 1);
}

// The age is measured from the call's last QSO even if that was itself a dupe. The QSO at minute
// 45 is 45 minutes after the first but 25 after the second, so it scores nothing.
TEST_F(ContestDupeAfterTest, RecalculationKeepsTheWindowsDupeRule)
{
  AddContestQSO("W1AW", 0, "5");
  AddContestQSO("W1AW", 20, "05");  // 20 minutes after: dupe
  AddContestQSO("W1AW", 45, "5 ");  // 25 minutes after the dupe: dupe
  AddContestQSO("W1AW", 80, "5");   // 35 minutes after: counts again
  AddContestQSO("VE3AA", 81, "4");
  AddContestQSO("VA3XX", 82, "04");  // the same zone and country
  QString error;
  ASSERT_TRUE(FContest->RecalculateContest(nullptr, error)) << error.toStdString();
  // The fourth W1AW earns points again but no multipliers, as 5 and K stay worked after the dupe
  // limit has passed. VA3XX's "04" is the same zone as VE3AA's "4".
  EXPECT_EQ(ScoredRows(*FModule, "Log1"),
            QStringList({"W1AW 5/K 3", "W1AW -/- 0", "W1AW -/- 0", "W1AW -/- 3", "VE3AA 4/VE 3", "VA3XX -/- 3"}));
  TQZTable& score = FSession->DataModule().StatisticTable();
  ASSERT_TRUE(score.Find("BandMode", {"20M CW"}, true));
  // Four QSOs score 3 points each: W1AW at minutes 0 and 80, VE3AA and VA3XX. The zones are 5 and
  // 4.
  EXPECT_EQ(score.FieldByName("Points")->AsInteger(), 12);
  EXPECT_EQ(score.FieldByName("WAZ")->AsInteger(), 2);
}

TEST_F(ContestFlowTest, WorkerChecksDupesWhileTheMainThreadLogs)
{
  // Atomic because both threads use them while the worker runs.
  std::atomic<bool> done{false};
  std::atomic<int> dupes{0};
  std::atomic<int> errors{0};
  std::thread worker([&] {
    while (!done) {
      QStringList mults;
      int points = 0;
      QString received;
      const quint32 status = FContest->GetCountryStatusContest("DL1ABC", "20M", "CW", mults, points, received);
      // The comparison adds 0 or 1. A failed check is counted apart, so an error cannot pass for
      // "not a dupe".
      dupes += status == ccsDupe;
      errors += status == ccsUnknown || status == ccsErrorBandMode;
    }
  });
  // DL1ABC comes second, so the worker is asking for that call while QSOs are written before and
  // after it.
  for (const char* call : {"F5ABC", "DL1ABC", "OK1XYZ", "W1AW", "G4ABC"}) {
    LogCall(QString::fromLatin1(call));
  }
  // Until the worker has seen the dupe (bounded, never a timing check).
  for (int i = 0; i < 2000 && dupes == 0; ++i) {
    QThread::msleep(1);
  }
  // Must be set before the join, or the worker's loop would not end. The join comes before the
  // checks, so the counters are final.
  done = true;
  worker.join();
  EXPECT_GT(dupes.load(), 0);
  EXPECT_EQ(errors.load(), 0);
}

TEST_F(ContestFlowTest, WorkerWithoutItsOwnConnectionGivesUnknown)
{
  // Makes DL1ABC a dupe, so the worker's "unknown" and the main thread's answer at the end can be
  // told apart.
  LogCall("DL1ABC");
  // The log file is gone for new connections; the main one keeps it.
  ASSERT_TRUE(QFile::remove(FModule->LogConnection.FileName()));
  // Needs no lock: the worker alone fills it, and it is read after the join.
  std::vector<quint32> statuses;
  // A plain thread: ThreadSanitizer sees its start and join.
  std::thread worker([&] {
    // Two failing checks, so that the count of one message in the program log shows the failure is
    // reported once and not per check.
    for (int i = 0; i < 2; ++i) {
      QStringList mults;
      int points = 0;
      QString received;
      statuses.push_back(FContest->GetCountryStatusContest("DL1ABC", "20M", "CW", mults, points, received));
    }
  });
  worker.join();
  EXPECT_EQ(statuses, std::vector<quint32>({ccsUnknown, ccsUnknown}));
  QFile log(ProgramLogFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(log.readAll()).count("Contest dupe check"), 1);
  // The main thread still reads the log it holds open.
  QStringList mults;
  int points = 0;
  QString received;
  EXPECT_EQ(FContest->GetCountryStatusContest("DL1ABC", "20M", "CW", mults, points, received), ccsDupe);
}

}  // namespace
