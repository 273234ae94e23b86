/*
 * Checks which QSOs a log view shows and in what order, from the WHERE and ORDER BY texts to the
 * cursor position after opening. The text tests use TLogFilter and TLogSort alone. The others set
 * both on the module of a log with six QSOs, call LogDataSetOpenAndSort and read the rows back.
 * The last three cover a view that does not open: a failing filter is dropped, a broken log brings
 * up a question, and inside a write that question waits.
 */
#include "logstore/LogWriteQueue.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/platform/SqliteTestSupport.h"
#include "tests/support/RigctldPeer.h"

#include <gmock/gmock.h>

namespace {

TEST(LogFilterSortTextTest, WhereAndOrderByTexts)
{
  // Sort names are compared with the known fields, so the field table is set up before any text is
  // built.
  InitFieldTags(QString());
  TLogFilter filter;
  TLogSort sort;
  EXPECT_EQ(filter.GetTotalFilterString(), "");
  EXPECT_EQ(sort.GetSortString(filter), " ORDER BY \"DateQSO\" ASC, \"TimeQSO\" ASC");
  // Asking for the text also fills an empty field list with the default order.
  EXPECT_EQ(sort.Fields, QStringList({"DateQSO", "TimeQSO"}));

  filter.MainFilter.FilterStr = "(Call=:Call)";
  auto mode = std::make_unique<TFilterData>();
  mode->FilterStr = "(Mode=:Mode)";
  // The pointer is passed by reference: a filter with a condition is taken over and leaves null
  // behind.
  filter.AddAdditionalFilters(mode);
  EXPECT_EQ(mode, nullptr);
  auto empty = std::make_unique<TFilterData>();
  filter.AddAdditionalFilters(empty);
  EXPECT_NE(empty, nullptr);  // not taken: stays the caller's
  EXPECT_EQ(filter.GetTotalFilterString(), " WHERE (Call=:Call) AND (Mode=:Mode) ");
  filter.ClearMainFilter();
  EXPECT_EQ(filter.GetTotalFilterString(), " WHERE (Mode=:Mode) ");

  sort.Fields = {"Photo", "Call", "NoSuchField", "QSL_R", "Freq"};
  sort.ASC = false;
  // Photo becomes a condition, NoSuchField and QSL_R are left out, and Call and Freq remain with
  // DESC on each. The text begins with AND because the filter has already written WHERE.
  EXPECT_EQ(sort.GetSortString(filter), " AND Photo <> '' ORDER BY \"Call\" DESC, \"Freq\" DESC");
  filter.ClearAdditionalFilterStrings();
  // With no filter left the same condition has to begin with WHERE itself, so the sort text fits
  // only the filter it was built with.
  EXPECT_EQ(sort.GetSortString(filter), " WHERE Photo <> '' ORDER BY \"Call\" DESC, \"Freq\" DESC");

  // Pictures alone still give the view an order.
  sort.Fields = {"Photo"};
  sort.ASC = true;
  EXPECT_EQ(sort.GetSortString(filter), " WHERE Photo <> '' ORDER BY \"DateQSO\" ASC, \"TimeQSO\" ASC");
  // Unlike an empty list, one with Photo alone is not overwritten: the default order goes into the
  // text only.
  EXPECT_EQ(sort.Fields, QStringList{"Photo"});

  sort.Fields = {"TimeQSO", "Call"};
  // With TimeQSO in front the result is DateQSO, the same as for an unknown name or a cleared
  // sort.
  EXPECT_EQ(sort.SortField(), "DateQSO");
  sort.Fields = {"Nonsense\" DESC; --"};
  // The name would end the quoted column and add its own text to the statement; as it is no known
  // field, it never gets there.
  EXPECT_EQ(sort.SortField(), "DateQSO");
  sort.Clear();
  EXPECT_EQ(sort.SortField(), "DateQSO");
  EXPECT_EQ(sort.Fields.size(), 2);
}

TEST(LogFilterSortTextTest, DatePeriodParameters)
{
  struct TCase {
    bool UseFrom;
    double From;
    bool UseTo;
    double To;
    QStringList Names;
  };
  const TCase cases[] = {
      {true, 100, true, 200, {"BeginDateQSO", "EndDateQSO"}},
      {true, 200, true, 100, {"BeginDateQSO"}},  // to before from
      {true, 100, false, 0, {"BeginDateQSO"}},
      {false, 0, true, 200, {"EndDateQSO"}},
      {false, 100, false, 200, {}},
  };
  for (const TCase& c : cases) {
    TFilterData data;
    // A parameter left from an earlier filter must be gone afterwards: the call replaces the list
    // and does not add to it.
    data.Params.emplace_back("Old", ftString, "x");
    data.CreateFilterParamDataFromDatePeriod(c.UseFrom, c.From, c.UseTo, c.To);
    QStringList names;
    for (const TFilterParamData& param : data.Params) {
      names << param.Name;
      EXPECT_EQ(param.DataType, ftDate);
    }
    EXPECT_EQ(names, c.Names);
  }
}

class LogFilterSortTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("Fixture");
    ASSERT_TRUE(FModule->SetLogName("Fixture"));
    // The rows are chosen for their ties: DL1ABC stands in two spellings, G4AAA and K1XYZ share
    // day 45001 and differ only in time (0.20 before 0.90), two rows have a picture, and one call
    // contains a quote.
    const TFixtureQSO qsos[] = {
        {"DL1ABC", 45000, 0.50, "CW", "DL", ""},  {"dl1abc", 45002, 0.10, "SSB", "DL", "a.jpg"},
        {"K1XYZ", 45001, 0.90, "FT8", "K", ""},   {"G4AAA", 45001, 0.20, "CW", "G", "b.jpg"},
        {"JA1ZZZ", 45003, 0.00, "SSB", "JA", ""}, {"O'BRIEN", 45004, 0.30, "CW", "EI", ""},
    };
    for (const TFixtureQSO& qso : qsos) {
      AddQSO(*FModule, qso);
    }
  }
};

// A filter that names the log it groups goes when another log is opened; a
// plain condition stays.
TEST_F(LogFilterSortTest, AFilterThatNamesItsLogStaysWithIt)
{
  FModule->CreateTable("Other");
  FModule->CreateTable("Third");
  FModule->Filter.MainFilter.FilterStr = QStringLiteral("Mode = 'CW'");
  ASSERT_TRUE(FModule->SetLogName("Other"));
  EXPECT_EQ(FModule->Filter.MainFilter.FilterStr, QStringLiteral("Mode = 'CW'"));
  // The subquery reads its keys from the table Other. Applied to Third it would pick rows by the
  // keys of a different log, so changing the log clears it.
  FModule->Filter.MainFilter.FilterStr = QStringLiteral("KeyField IN (SELECT MAX(KeyField) FROM ") +
                                         QuoteSqlName("Other") + QStringLiteral(" GROUP BY Call)");
  ASSERT_TRUE(FModule->SetLogName("Third"));
  EXPECT_TRUE(FModule->Filter.MainFilter.FilterStr.isEmpty());
}

// Filters and sorts against the fixture log: what the view holds, in order.
TEST_F(LogFilterSortTest, ViewsOfTheFixtureLog)
{
  struct TCase {
    const char* Name;
    QString Main;
    std::vector<TFilterParamData> Params;
    QString Additional;
    std::vector<TFilterParamData> AdditionalParams;
    QStringList SortFields;
    bool ASC;
    QStringList Calls;
  };
  // Calls lists the rows in view order. Sorting by Mode and Call after Bogus is dropped gives the
  // CW calls, then FT8, then SSB. For country DL both calls are equal without letter case, so the
  // time decides and dl1abc (0.10) precedes DL1ABC (0.50). In the last case both conditions share
  // :Mode; the additional filter's CW is bound for both, so three rows come back and not none.
  const TCase cases[] = {
      {"default sort by date and time",
       "",
       {},
       "",
       {},
       {},
       true,
       {"DL1ABC", "G4AAA", "K1XYZ", "dl1abc", "JA1ZZZ", "O'BRIEN"}},
      {"descending", "", {}, "", {}, {}, false, {"O'BRIEN", "JA1ZZZ", "dl1abc", "K1XYZ", "G4AAA", "DL1ABC"}},
      {"call without letter case",
       "(Call=:Call)",
       {{"Call", ftString, "DL1ABC"}},
       "",
       {},
       {},
       true,
       {"DL1ABC", "dl1abc"}},
      {"call and mode",
       "(Call=:Call)",
       {{"Call", ftString, "dl1abc"}},
       "(Mode=:Mode)",
       {{"Mode", ftString, "SSB"}},
       {},
       true,
       {"dl1abc"}},
      {"country, sorted by call without letter case, then time",
       "(Country=:Country)",
       {{"Country", ftString, "DL"}},
       "",
       {},
       {"Call", "TimeQSO"},
       true,
       {"dl1abc", "DL1ABC"}},
      {"date period",
       "(DateQSO >= :BeginDateQSO) AND (DateQSO <= :EndDateQSO)",
       {{"BeginDateQSO", ftDate, 45001.0}, {"EndDateQSO", ftDate, 45002.0}},
       "",
       {},
       {},
       true,
       {"G4AAA", "K1XYZ", "dl1abc"}},
      {"only QSOs with pictures", "", {}, "", {}, {"Photo", "Call"}, true, {"dl1abc", "G4AAA"}},
      {"pictures within a filter", "(Mode=:Mode)", {{"Mode", ftString, "CW"}}, "", {}, {"Photo"}, true, {"G4AAA"}},
      {"a quote in a value is a value", "(Call=:Call)", {{"Call", ftString, "O'BRIEN"}}, "", {}, {}, true, {"O'BRIEN"}},
      {"an injection attempt finds nothing",
       "(Call=:Call)",
       {{"Call", ftString, "x' OR '1'='1"}},
       "",
       {},
       {},
       true,
       {}},
      {"unknown sort fields are dropped",
       "",
       {},
       "",
       {},
       {"Bogus", "Mode", "Call"},
       true,
       {"DL1ABC", "G4AAA", "O'BRIEN", "K1XYZ", "dl1abc", "JA1ZZZ"}},
      {"a parameter the condition does not use is skipped",
       "(Mode=:Mode)",
       {{"Mode", ftString, "FT8"}, {"Unused", ftString, "x"}},
       "",
       {},
       {},
       true,
       {"K1XYZ"}},
      {"the value set last wins",
       "(Mode=:Mode)",
       {{"Mode", ftString, "FT8"}},
       "(Mode=:Mode)",
       {{"Mode", ftString, "CW"}},
       {},
       true,
       {"DL1ABC", "G4AAA", "O'BRIEN"}},
  };
  for (const TCase& c : cases) {
    TLogDataModule& module = *FModule;
    // The cases share one module, so the filters of the previous case are cleared first; otherwise
    // its conditions would be joined to the new ones.
    module.Filter.ClearMainFilter();
    module.Filter.ClearAdditionalFilterStrings();
    module.Filter.MainFilter.FilterStr = c.Main;
    module.Filter.MainFilter.Params = c.Params;
    auto additional = std::make_unique<TFilterData>();
    additional->FilterStr = c.Additional;
    additional->Params = c.AdditionalParams;
    // A case without an additional condition hands over an empty filter, which is not taken and is
    // freed here.
    module.Filter.AddAdditionalFilters(additional);
    module.Sort.Fields = c.SortFields;
    module.Sort.ASC = c.ASC;
    // With false the current QSO is not looked up again, and the cursor goes to the end of the
    // view where the newest QSO stands in the date order.
    module.LogDataSetOpenAndSort(false);
    EXPECT_EQ(ViewCalls(module), c.Calls) << c.Name;
    // The cursor: last row ascending, first row descending.
    EXPECT_EQ(module.RecNo(), c.Calls.isEmpty() ? -1 : (c.ASC ? c.Calls.size() - 1 : 0)) << c.Name;
  }
  // Unknown sort fields and unused parameters are dropped without a message.
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(LogFilterSortTest, CommandTextAndBookmark)
{
  EXPECT_EQ(FModule->GetCommandText(),
            FieldTagsSelectTemplate.replace("%LOGNAME%", "\"Fixture\"") + " ORDER BY \"DateQSO\" ASC, \"TimeQSO\" ASC");
  FModule->LogDataSetOpenAndSort(false);
  // In date order the rows are DL1ABC, G4AAA, K1XYZ and so on, and positions count from 0, so 2 is
  // K1XYZ.
  ASSERT_TRUE(FModule->Locate(FModule->Rows.KeyAt(2)));
  EXPECT_EQ(FModule->LogDataSet.FindField("Call")->AsString(), "K1XYZ");
  FModule->Sort.Fields = {"Call"};
  // With true the cursor follows the QSO into the new order: DL1ABC, dl1abc, G4AAA, JA1ZZZ, K1XYZ,
  // O'BRIEN, so it moves from position 2 to 4.
  FModule->LogDataSetOpenAndSort(true);
  EXPECT_EQ(FModule->LogDataSet.FindField("Call")->AsString(), "K1XYZ");
  EXPECT_EQ(FModule->RecNo(), 4);
  // Paging clips to the view.
  EXPECT_EQ(FModule->Rows.FetchRows(4, 10).size(), 2u);
  // Asks for the positions -1, 0 and 1; the first does not exist, which leaves two rows.
  EXPECT_EQ(FModule->Rows.FetchRows(-1, 3).size(), 2u);
  // The last position is 5, so a page starting at 6 is empty and not an error.
  EXPECT_TRUE(FModule->Rows.FetchRows(6, 1).empty());
}

TEST_F(LogFilterSortTest, SortIsKeptInTheViewFile)
{
  FModule->Sort.Fields = {"Call", "Mode"};
  FModule->Sort.ASC = false;
  FModule->SaveToViewFile();
  // Both settings are changed after saving, so the values found below can only come from the view
  // file.
  FModule->Sort.Clear();
  FModule->Sort.ASC = true;
  FModule->RestoreFromViewFile();
  EXPECT_EQ(FModule->Sort.Fields, QStringList({"Call", "Mode"}));
  EXPECT_FALSE(FModule->Sort.ASC);
}

// A filter that does not open is dropped with its reason, and the whole log
// is shown in its default order; the log is not offered a correction and
// stays as it was.
TEST_F(LogFilterSortTest, AFilterThatFailsToOpenShowsTheWholeLog)
{
  // Compared at the end to show that a failing filter writes nothing to the log.
  const QByteArray before = FileBytes(FModule->LogConnection.FileName());
  FModule->Filter.MainFilter.FilterStr = "(NoSuchColumn = :X)";
  FModule->Sort.Fields = {"Call"};
  FModule->LogDataSetOpenAndSort(false);
  ASSERT_EQ(TestMessages().Count(), 1u) << TestMessages().AllText().toStdString();
  EXPECT_THAT(TestMessages().Messages().front().Text.toStdString(),
              testing::AllOf(testing::HasSubstr("The filter could not be applied to the log Fixture"),
                             testing::HasSubstr("no such column: NoSuchColumn")));
  EXPECT_EQ(FModule->RecordCount(), 6);
  EXPECT_EQ(FModule->Filter.GetTotalFilterString(), "");
  // The sort goes back to the default together with the filter, although Call is a valid field by
  // itself.
  EXPECT_EQ(FModule->Sort.Fields, QStringList({"DateQSO", "TimeQSO"}));
  EXPECT_EQ(FileBytes(FModule->LogConnection.FileName()), before);
}

// A log whose whole view does not open is offered the correction.
TEST_F(LogFilterSortTest, ALogThatFailsToOpenIsOfferedTheCorrection)
{
  // Removes the table behind the module's back, so not even the view without a filter can open.
  FModule->LogConnection.Execute("DROP TABLE Fixture");
  // Queued first because the box is answered inside the next call. No declines the correction, and
  // the view stays closed.
  TestMessages().QueueAnswers({idNo});
  FModule->LogDataSetOpenAndSort(false);
  ASSERT_GE(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages().front().Caption, "Error open log!");
  EXPECT_THAT(TestMessages().Messages().front().Text.toStdString(),
              testing::EndsWith("Error open log: Fixture\r\nTry correct log?"));
  EXPECT_FALSE(FModule->Rows.IsOpen());
}

// Reached inside a write (a QSO from outside refreshes the grid), the
// question waits for the write's end, and its answer still takes effect:
// Yes corrects the log.
TEST_F(LogFilterSortTest, InsideAWriteTheCorrectionIsOfferedWhenTheWriteIsDone)
{
  FModule->LogConnection.Execute("DROP TABLE Fixture");
  TestMessages().QueueAnswers({idYes});
  RunLogWrite([this] {
    FModule->LogDataSetOpenAndSort(false);
    // Checked while the write is still running: a box here would hold the write open until the
    // user answered.
    EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  });
  // The question comes some time after RunLogWrite, so the test has to wait. Two boxes are
  // expected: the question, which gets the queued Yes, and then the report of the correction.
  ASSERT_TRUE(WaitForCondition(3000, [] { return TestMessages().Count() >= 2; }));
  EXPECT_THAT(TestMessages().Messages().front().Text.toStdString(),
              testing::EndsWith("Error open log: Fixture\r\nTry correct log?"));
  // The correction ran (and found no table to correct).
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("\r\n\r\nError correct log Fixture"));
}

}  // namespace
