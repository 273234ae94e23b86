// The filter window's main filter on a small fixture log: the conditions the
// window builds as a table of cases against the QSOs they must show, the
// custom SQL the authorizer refuses, and the filter files.

#include "Utils/IniFile.h"
#include "logstore/LogMainFilter.h"
#include "platform/SqliteDatabase.h"
#include "tests/logstore/LogStoreFixture.h"
#include "ui/FindFilter.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The fixture log, one QSO per row, keys 1 to 7 in date order.
struct TFilterQSO {
  const char* Call;
  const char* Band;
  const char* Mode;
  bool QSLR;
  bool LoTWR;
  int ContestPoints;
};
// A QSO's key is its place in this array plus one, since SetUp inserts the rows in order into a
// new table. The expected key lists below depend on that order.
const TFilterQSO FilterQSOs[] = {
    {"UA1AAA", "20M", "CW", true, false, 5},     // 1
    {"UA1AAA", "20M", "CW", false, false, 0},    // 2: same call and band, entered later
    {"UA1AAA", "40M", "SSB", false, true, 0},    // 3
    {"UA9BBB", "40M", "CW", true, true, 3},      // 4
    {"DL1CCC", "20M", "FT8", false, false, 0},   // 5
    {"O'BRIEN", "20M", "SSB", false, false, 0},  // 6: a quote in the call
    {"UA3DDD", "80M", "CW", false, false, 0},    // 7
};
// Each QSO falls one day after the one before, so key k has the date FirstDay + k - 1; key 4 is on
// 45003.
constexpr double FirstDay = 45000;

// The result indexes TFindFilterState::States, which runs parallel to the boxes. An unknown name
// fails the test but still returns 0, so the caller does not index out of range.
int StateIndex(const char* Name)
{
  const std::vector<TFindStateBox>& boxes = FindStateBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (QLatin1String(boxes[i].Name) == QLatin1String(Name)) {
      return int(i);
    }
  }
  ADD_FAILURE() << Name;
  return 0;
}

class TFindFilterTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    // The steps build on each other: the log must be open before "Grid" is created, and "Grid"
    // must be the chosen log before QSOs are added.
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Grid");
    ASSERT_TRUE(FModule->SetLogName("Grid"));
    double day = FirstDay;
    for (const TFilterQSO& qso : FilterQSOs) {
      AddQSO(*FModule, {qso.Call, day++, 0.5, qso.Mode, "UA", ""});
      // The key is read straight after the insert, before another one can replace it. The UPDATE
      // then fills in the columns that AddQSO is not given.
      const qint64 key = FModule->LogConnection.LastInsertRowId();
      TSqlStatement set = FModule->LogConnection.Prepare(
          "UPDATE Grid SET BandADIF = ?1, QSLR = ?2, LoTWR = ?3, ContestPoints = ?4 WHERE KeyField = ?5");
      set.Bind(1, QString::fromLatin1(qso.Band));
      set.Bind(2, qso.QSLR);
      set.Bind(3, qso.LoTWR);
      set.Bind(4, qso.ContestPoints);
      set.Bind(5, key);
      set.Execute();
    }
    MakeUserDataBase();
    // The UPDATEs went straight to the connection, past the module, so the view is opened again
    // after them.
    FModule->LogDataSetOpenAndSort(false);
  }

  // Builds the club table in a database file of its own, apart from the log. RCC holds the calls
  // of keys 4 and 7, DARC that of key 5, so a club filter must match by call across two databases.
  void MakeUserDataBase()
  {
    // SQLite creates a missing database file but not its folder.
    QDir().mkpath(FDir.path() + "/DATA");
    TSqlConnection user;
    ASSERT_TRUE(user.Open(UserDataBaseFile(), somCreate));
    user.Execute("CREATE TABLE ClubMembers (Call TEXT, Club TEXT)");
    user.Execute("INSERT INTO ClubMembers VALUES ('UA9BBB', 'RCC'), ('UA3DDD', 'RCC'), ('DL1CCC', 'DARC')");
  }
  // The extension says nothing about the format: MakeUserDataBase creates this as an SQLite file.
  QString UserDataBaseFile() const { return FDir.path() + "/DATA/UserDataBase.mdb"; }

  // The keys the view shows after the filter of State is set.
  std::vector<qint64> Filtered(const TFindFilterState& State)
  {
    const TFindFilterResult result = BuildFindFilter(State, "Grid", UserDataBaseFile());
    // Checks in this method use EXPECT, because the ASSERT macros of GoogleTest return without a
    // value and do not compile in a function that returns one.
    EXPECT_TRUE(result.Warnings.isEmpty()) << result.Warnings.join("\n").toStdString();
    EXPECT_TRUE(SetLogMainFilter(*FModule, result.Filter)) << TestMessages().AllText().toStdString();
    std::vector<qint64> keys;
    // Keys are collected in the order of the view, so a case also fails if the right QSOs come in
    // the wrong order.
    for (int row = 0; row < FModule->RecordCount(); ++row) {
      keys.push_back(FModule->Rows.KeyAt(row));
    }
    return keys;
  }
};

TEST_F(TFindFilterTest, ConditionsShowTheirQSOs)
{
  // Set changes a state that is otherwise at its defaults. Keys is compared with the view, and
  // Text only where it is not null.
  struct TCase {
    const char* Why;
    std::function<void(TFindFilterState&)> Set;
    std::vector<qint64> Keys;
    const char* Text;  // the condition text, when it matters
  };
  const TCase cases[] = {
      {"call pattern with bands",
       [](TFindFilterState& S) {
         // The star becomes a LIKE pattern held in a bound parameter, and each band gets a
         // parameter of its own. UA3DDD fits the pattern but is on 80M, so key 7 stays out.
         S.Call = "UA*";
         S.Bands = {"20M", "40M"};
       },
       {1, 2, 3, 4},
       "(Call LIKE :FindCall0) AND  BandADIF IN(:FindBand1,:FindBand2)"},
      {"OR of paper and LoTW received",
       [](TFindFilterState& S) {
         // QSLR is set on keys 1 and 4, LoTWR on 3 and 4. OrMode puts both tests inside one pair
         // of brackets, so a further part joined with AND applies to both.
         S.States[size_t(StateIndex("QSLRCheckBox"))] = true;
         S.States[size_t(StateIndex("LoTWQSLRCheckBox"))] = true;
         S.OrMode = true;
       },
       {1, 3, 4},
       "(QSLR = True OR LoTWR = True)"},
      {"AND of the same two",
       [](TFindFilterState& S) {
         S.States[size_t(StateIndex("QSLRCheckBox"))] = true;
         S.States[size_t(StateIndex("LoTWQSLRCheckBox"))] = true;
       },
       {4},
       "(QSLR = True) AND (LoTWR = True)"},
      {"not received on paper",
       [](TFindFilterState& S) { S.States[size_t(StateIndex("Not_QSLRCheckBox"))] = true; },
       {2, 3, 5, 6, 7},
       nullptr},
      {"From after To applies From alone",
       [](TFindFilterState& S) {
         S.UseFromDate = true;
         // The fraction is cut to the whole day: 45003.7 counts as 45003, which is the date of key
         // 4. With the fraction kept, key 4 would be lost. The To day, 45001, lies before it and
         // is ignored.
         S.FromDate = FirstDay + 3.7;
         S.UseToDate = true;
         S.ToDate = FirstDay + 1;
       },
       {4, 5, 6, 7},
       nullptr},
      {"both dates include their days",
       [](TFindFilterState& S) {
         S.UseFromDate = S.UseToDate = true;
         // The range is 45001 to 45002 with both ends included, the days of keys 2 and 3.
         S.FromDate = FirstDay + 1;
         S.ToDate = FirstDay + 2;
       },
       {2, 3},
       nullptr},
      {"one QSO per call and band among the pattern's",
       [](TFindFilterState& S) {
         S.Call = "UA*";
         // Keys 1 and 2 share call and band, and the later entry, 2, is the one that stays. Key 3
         // has the same call on another band and is kept too.
         S.DupesIndex = 2;
       },
       {2, 3, 4, 7},
       nullptr},
      {"one QSO per call", [](TFindFilterState& S) { S.DupesIndex = 1; }, {3, 4, 5, 6, 7}, nullptr},
      {"club through the attached user database", [](TFindFilterState& S) { S.ClubName = "RCC"; }, {4, 7}, nullptr},
      {"club after another part",
       [](TFindFilterState& S) {
         // Both RCC members were worked in CW, so the mode leaves the keys as they are. The case
         // is about joining the club part to another condition in the same filter.
         S.ClubName = "RCC";
         S.Modes = {"CW"};
       },
       {4, 7},
       nullptr},
      {"free condition on ContestPoints",
       [](TFindFilterState& S) {
         S.Frames[0].CustomField = true;
         S.Frames[0].FieldName = "ContestPoints";
         // The value arrives as text but is matched against a numeric field; only key 1 has 5
         // points.
         S.Frames[0].Value = "5";
       },
       {1},
       "(\"ContestPoints\" = :FindValue1_0)"},
      {"not empty text field",
       [](TFindFilterState& S) {
         S.Frames[2].CustomField = true;
         S.Frames[2].FieldName = "BandADIF";
         // NotEmpty needs no Value. Every fixture row has a band, so the call pattern is what
         // narrows the result to key 5. Frames 0 and 1 stay unused, which shows that a later frame
         // works alone.
         S.Frames[2].NotEmpty = true;
         S.Call = "DL*";
       },
       {5},
       nullptr},
      {"quoted call in the list",
       [](TFindFilterState& S) {
         // The quote in the call must not end the SQL text. The keys come back as 5, 6 in log
         // order, although the list names the call of key 6 first.
         S.Calls = {"O'BRIEN", "DL1CCC"};
       },
       {5, 6},
       nullptr},
      {"custom WHERE and its grouping",
       [](TFindFilterState& S) {
         S.Frames[1].CustomField = S.Frames[1].CustomCommand = true;
         S.Frames[1].CustomWHERE = "Mode = 'CW'";
         // The WHERE text leaves keys 1, 2, 4 and 7. Grouping by Mode alone would keep a single CW
         // row, so the expected 2, 4, 7 shows that the call still counts in the grouping and only
         // key 1 drops out.
         S.Frames[1].CustomORDERBY = "Mode";
         S.DupesIndex = 1;
       },
       {2, 4, 7},
       nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TFindFilterState state;
    c.Set(state);
    // The filter is not cleared between cases, so each new one must fully replace the one before.
    EXPECT_EQ(Filtered(state), c.Keys);
    if (c.Text) {
      EXPECT_EQ(BuildFindFilter(state, "Grid", UserDataBaseFile()).Filter.FilterStr, QString::fromUtf8(c.Text));
    }
  }
  // Clearing shows the whole log again.
  ClearLogMainFilter(*FModule);
  EXPECT_EQ(FModule->RecordCount(), 7);
}

TEST_F(TFindFilterTest, FreeConditionsWarnAndLeaveTheirPartOut)
{
  TFindFilterState state;
  state.Call = "UA9*";
  // The frames are filled by position: the fourth flag is CustomCommand, followed by the WHERE
  // text, the grouping text, the field name, the value and Unique. A member added in the middle
  // would shift these values.
  state.Frames[0] = {true, false, false, false, {}, {}, "ContestPoints", "", false};           // no value
  state.Frames[1] = {true, true, false, false, {}, {}, "", "", false};                         // no field
  state.Frames[2] = {true, false, false, true, "", {}, "", "", false};                         // no WHERE
  // SQL cannot bind a column name as a parameter, so the name has to be compared with the log's
  // fields before it goes into the text.
  state.Frames[3] = {true, false, false, false, {}, {}, "Call; DROP TABLE Grid", "x", false};  // no log field
  // ContestPoints is numeric, so a value that does not read as a number is turned down with a
  // warning.
  state.Frames[4] = {true, false, false, false, {}, {}, "ContestPoints", "five", false};       // no number
  const TFindFilterResult result = BuildFindFilter(state, "Grid", UserDataBaseFile());
  EXPECT_EQ(result.Warnings.size(), 5);
  // value() gives an empty string past the end of the list, so too few warnings show as a failed
  // comparison and not as a crash.
  EXPECT_EQ(result.Warnings.value(0), "Field name or/and field value for Custum field1 is empty!");
  EXPECT_EQ(result.Warnings.value(1), "Field name for Custum field1 is empty!");
  EXPECT_EQ(result.Warnings.value(2), "Field name or/and custom WHERE value for Custum field1 is empty!");
  // A frame with a warning adds nothing to the condition, while the call pattern still applies.
  EXPECT_EQ(result.Filter.FilterStr, "(Call LIKE :FindCall0)");
}

TEST_F(TFindFilterTest, CustomSqlThatLeavesTheLogIsRefused)
{
  const QString outside = FDir.path() + "/outside.db";
  const char* const refused[] = {
      "Call IN (SELECT name FROM sqlite_master)",                 // another table
      "1=1)) ; DELETE FROM Grid; SELECT ((1",                     // a second statement that writes
      "1=1)) ; ATTACH DATABASE 'X' AS y; SELECT ((1",             // attaches
      "Call = load_extension('libx')",                            // loads code
      "1=1) --",                                                  // cuts off what follows
      "KeyField IN (SELECT KeyField FROM FilterDB.ClubMembers)",  // no club condition attached it
  };
  // Other really exists, so the grouping text that selects from it further down is valid SQL. Its
  // refusal must come from the check and not from a missing table.
  FModule->LogConnection.Execute("CREATE TABLE Other (KeyField INTEGER)");
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    // Cleared for each text, so the count of one below belongs to this refusal alone.
    TestMessages().Clear();
    TFindFilterState state;
    state.Frames[0].CustomField = state.Frames[0].CustomCommand = true;
    // Only the ATTACH text contains 'X'. It gets a path in the test's own folder, where the end of
    // the test can look for the file.
    state.Frames[0].CustomWHERE = QString::fromUtf8(text).replace("'X'", "'" + outside + "'");
    EXPECT_FALSE(SetLogMainFilter(*FModule, BuildFindFilter(state, "Grid", UserDataBaseFile()).Filter));
    EXPECT_EQ(TestMessages().Count(), 1u);
    // A refused filter must not stay behind as the module's main filter, where a later opening of
    // the log could use it.
    EXPECT_TRUE(FModule->Filter.MainFilter.FilterStr.isEmpty());
  }
  // A grouping text is checked the same way.
  TFindFilterState state;
  state.Frames[0].CustomField = state.Frames[0].CustomCommand = true;
  // This WHERE text is harmless, so only the grouping text can cause the refusal. DupesIndex is
  // set because grouping plays a part only when duplicates are reduced.
  state.Frames[0].CustomWHERE = "1=1";
  state.Frames[0].CustomORDERBY = "(SELECT count(*) FROM Other)";
  state.DupesIndex = 1;
  EXPECT_FALSE(SetLogMainFilter(*FModule, BuildFindFilter(state, "Grid", UserDataBaseFile()).Filter));
  // The view still shows the whole log after the refusals. The direct count at the end asks the
  // table itself, so a DELETE that got through would be noticed even if the view had not been
  // refreshed.
  EXPECT_EQ(FModule->RecordCount(), 7);
  EXPECT_FALSE(QFileInfo::exists(outside));
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT count(*) FROM Grid").toInt(), 7);
}

TEST_F(TFindFilterTest, FilterFilesRoundTripAndAskBeforeCustomSql)
{
  TFindFilterState saved;
  saved.UseFromDate = true;
  // The fraction is there to be lost: the file keeps whole days, so 45000.75 is read back as
  // 45000.
  saved.FromDate = FirstDay + 0.75;
  saved.Call = "UA*";
  saved.Calls = {"UA1AAA", "O'BRIEN"};
  saved.Bands = {"20M"};
  saved.Continents[3] = true;
  saved.States[size_t(StateIndex("Not_HamlogSCheckBox"))] = true;
  saved.OrMode = true;
  saved.ClubName = "RCC";
  saved.DupesIndex = 4;
  saved.Frames[2] = {true, false, false, true, "Mode = 'CW'", "Mode", "QTH", "x", true};
  const QString file = FDir.path() + "/Filters/test.fl";
  QDir().mkpath(FDir.path() + "/Filters");
  {
    // This object writes the file and ends with the block. The reading below uses a second object,
    // so the values must really have passed through the file.
    TQZIniFile ini(file);
    SaveFindFilter(ini, saved);
    ini.SaveAnyWay();
  }
  EXPECT_TRUE(QFile(file).open(QIODevice::ReadOnly));
  const TQZIniFile ini(file);
  TFindFilterState loaded;
  // The last argument is the day used for a date whose key is missing. Both dates were saved here,
  // so 12345 must not appear in either.
  LoadFindFilter(ini, loaded, 12345);
  EXPECT_EQ(loaded.FromDate, FirstDay);
  EXPECT_EQ(loaded.ToDate, 0);  // written as the day of an empty editor
  EXPECT_EQ(loaded.Calls, saved.Calls);
  EXPECT_EQ(loaded.Bands, saved.Bands);
  EXPECT_EQ(loaded.Continents, saved.Continents);
  EXPECT_EQ(loaded.States, saved.States);
  EXPECT_EQ(loaded.DupesIndex, 4);
  EXPECT_EQ(loaded.Frames[2].CustomWHERE, "Mode = 'CW'");
  EXPECT_TRUE(loaded.Frames[2].Unique);
  // A second load adds the calls again.
  LoadFindFilter(ini, loaded, 12345);
  // Loading appends to the call list without emptying it first, so two calls become four. A caller
  // who wants only the file's calls must start from a fresh state.
  EXPECT_EQ(loaded.Calls.size(), 4);

  // The custom SQL is shown and used only on Yes.
  TFindFilterState refused = loaded;
  // The answer must be queued before the call that asks. The refusal runs on a copy, which leaves
  // loaded unchanged for the Yes that follows.
  TestMessages().QueueAnswers({idNo});
  EXPECT_FALSE(ConfirmLoadedCustomSQL(refused));
  EXPECT_TRUE(TestMessages().AllText().contains("Mode = 'CW'"));
  EXPECT_FALSE(refused.Frames[2].CustomCommand);
  // No removes the SQL text as well as the flag, so checking the box again later cannot bring the
  // refused text back.
  EXPECT_TRUE(refused.Frames[2].CustomWHERE.isEmpty());
  TestMessages().QueueAnswers({idYes});
  EXPECT_TRUE(ConfirmLoadedCustomSQL(loaded));
  EXPECT_TRUE(loaded.Frames[2].CustomCommand);

  // A file without keys gives the defaults: today, nothing checked.
  TFindFilterState empty;
  // With no keys to read, the date falls back to the day passed in, while its switch stays off and
  // the date does not filter.
  LoadFindFilter(TQZIniFile(QString()), empty, 12345);
  EXPECT_EQ(empty.FromDate, 12345);
  EXPECT_FALSE(empty.UseFromDate);
}

}  // namespace
