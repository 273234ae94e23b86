// The main filter of the log as the find window sets it: texts that would
// reach past the log, cut off the view's query or take the machine are
// refused with their reason and leave the log file as it was; a filter that
// runs long is cancelled from the wait window.

#include "logstore/LogMainFilter.h"

#include "tests/logstore/LogStoreFixture.h"
#include "tests/platform/SqliteTestSupport.h"

#include <gmock/gmock.h>

namespace {

class LogMainFilterTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenLog1());
    for (int i = 0; i < 10; ++i) {
      AddQSO(*FModule, {i % 2 == 0 ? "UA1AAA" : "DL1ABC", 45000.0 + i, 0.5, "CW", "", ""});
    }
    // What a correction of the log would change: empty frequencies and a
    // statistics row.
    FModule->LogConnection.Execute("UPDATE Log1 SET Freq = NULL");
    AddQSO(*FModule, {"CountryStatistic", 45000, 0, "", "", ""});
    FModule->LogDataSetOpenAndSort(false);
    FLogFile = FModule->LogConnection.FileName();
  }

  static TFilterData Filter(const QString& Text)
  {
    TFilterData filter;
    filter.FilterStr = Text;
    return filter;
  }

  QString FLogFile;
};

TEST_F(LogMainFilterTest, FiltersThatLeaveTheLogAreRefusedWithTheirReason)
{
  struct TCase {
    const char* Text;
    const char* Reason;
  };
  const TCase cases[] = {
      {"1) /*", "ends inside a comment or a quoted text"},
      {"1 -- the rest of the query", "ends inside a comment or a quoted text"},
      {"Call = 'UA1AAA", "ends inside a comment or a quoted text"},
      {"1) OR (1", "syntax error"},
      {"1 GROUP BY Call", "syntax error"},
      {"1) AND (SELECT 1) ; DELETE FROM Log1 WHERE (1", "only one statement is allowed"},
      {"format('%.*c', 900000000, 'x') <> ''", "not authorized to use function: format"},
      {"fts3_tokenizer('simple') IS NOT NULL", "not authorized to use function: fts3_tokenizer"},
      {"fts3_tokenizer('mine', X'0000000000000000') IS NULL", "not authorized to use function: fts3_tokenizer"},
      {"load_extension('libx') IS NULL", "not authorized to use function: load_extension"},
      {"sqlite_version() <> ''", "not authorized to use function: sqlite_version"},
      {"Call IN (SELECT name FROM sqlite_master)", "prohibited"},
      {"KeyField IN (WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r)",
       "not authorized"},
      {"length(printf('%.*c', 900000000, 'x')) > 0", "not authorized to use function: printf"},
      {"length(randomblob(900000000)) > 0", "it makes a value larger than 16 MB"},
      {"length((SELECT group_concat(zeroblob(1000000)) FROM Log1 a, Log1 b)) > 0",
       "it makes a value larger than 16 MB"},
  };
  const QByteArray before = FileBytes(FLogFile);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TestMessages().Clear();
    EXPECT_FALSE(SetLogMainFilter(*FModule, Filter(QString::fromUtf8(c.Text))));
    ASSERT_EQ(TestMessages().Count(), 1u);
    EXPECT_THAT(TestMessages().Messages().front().Text.toStdString(),
                testing::AllOf(testing::HasSubstr("The filter is not applied: "), testing::HasSubstr(c.Reason)));
    EXPECT_TRUE(FModule->Filter.MainFilter.FilterStr.isEmpty());
    EXPECT_EQ(FModule->RecordCount(), 11);
  }
  EXPECT_EQ(FileBytes(FLogFile), before);
}

TEST_F(LogMainFilterTest, HarmlessFiltersAreApplied)
{
  struct TCase {
    const char* Text;
    int Rows;
  };
  const TCase cases[] = {
      {"Call LIKE 'UA%' /* a note */", 5},
      {"-- a note on its own line\nYear(DateQSO) >= 2023 AND Call <> 'CountryStatistic'", 10},
      {"abs(KeyField) > 0 AND date('now') <> '' AND upper(Call) = 'DL1ABC'", 5},
      {"KeyField IN (SELECT max(KeyField) FROM Log1 GROUP BY Call)", 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_TRUE(SetLogMainFilter(*FModule, Filter(QString::fromUtf8(c.Text))))
        << TestMessages().AllText().toStdString();
    EXPECT_EQ(FModule->RecordCount(), c.Rows);
  }
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

// A self-join that would run for minutes: the wait window shows, its cancel
// stops the filter, and the view and the log stay as they were.
TEST_F(LogMainFilterTest, ALongFilterIsCancelledFromTheWaitWindow)
{
  {
    TSqlTransaction transaction(FModule->LogConnection);
    for (int i = 0; i < 2000; ++i) {
      AddQSO(*FModule, {QStringLiteral("K%1ABC").arg(i), 45100.0 + i, 0.5, "SSB", "", ""});
    }
    transaction.Commit();
  }
  FModule->LogDataSetOpenAndSort(false);
  const QByteArray before = FileBytes(FLogFile);
  int waits = 0;
  bool done = false;
  TFilterWait wait;
  wait.Wait = [&](const QString& Text) {
    EXPECT_EQ(Text, "Filtering the log...");
    return ++waits >= 2;
  };
  wait.Done = [&] { done = true; };
  EXPECT_FALSE(SetLogMainFilter(
      *FModule,
      Filter("KeyField IN (SELECT a.KeyField FROM Log1 a, Log1 b, Log1 c WHERE a.Call || b.Call || c.Call = 'x')"),
      wait));
  EXPECT_GE(waits, 2);
  EXPECT_TRUE(done);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(TestMessages().Messages().front().Text.toStdString(),
              testing::EndsWith("The filter is not applied: it was cancelled."));
  EXPECT_TRUE(FModule->Filter.MainFilter.FilterStr.isEmpty());
  EXPECT_EQ(FModule->RecordCount(), 2011);
  EXPECT_EQ(FileBytes(FLogFile), before);
}

// A filter whose trial the operator waits out: the view's own count and
// keys take as long again, and the same wait window still answers. Its
// cancel leaves the filter unapplied and the whole log in view.
TEST_F(LogMainFilterTest, TheViewOfAFilterIsCancelledAfterItsTrial)
{
  {
    TSqlTransaction transaction(FModule->LogConnection);
    for (int i = 0; i < 1500; ++i) {
      AddQSO(*FModule, {QStringLiteral("K%1ABC").arg(i), 45100.0 + i, 0.5, "SSB", "", ""});
    }
    transaction.Commit();
  }
  FModule->LogDataSetOpenAndSort(false);
  int waitsAfterTrial = 0;
  int dones = 0;
  bool trialOver = false;
  TFilterWait wait;
  // The trial ends by itself; the first wait of the view's open cancels it.
  wait.Wait = [&](const QString&) {
    trialOver = trialOver || FModule->Rows.IsOpen() == false;
    if (trialOver) {
      ++waitsAfterTrial;
    }
    return trialOver;
  };
  wait.Done = [&] { ++dones; };
  EXPECT_FALSE(SetLogMainFilter(
      *FModule, Filter("KeyField IN (SELECT a.KeyField FROM Log1 a, Log1 b WHERE a.Call || b.Call LIKE '%x%')"), wait));
  EXPECT_GE(waitsAfterTrial, 1);
  EXPECT_EQ(dones, 1);
  ASSERT_EQ(TestMessages().Count(), 1u) << TestMessages().AllText().toStdString();
  EXPECT_THAT(TestMessages().Messages().front().Text.toStdString(),
              testing::EndsWith("The filter is not applied: it was cancelled."));
  EXPECT_TRUE(FModule->Filter.MainFilter.FilterStr.isEmpty());
  EXPECT_EQ(FModule->RecordCount(), 1511);
}

}  // namespace
