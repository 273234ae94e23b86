// Country data set by hand on the current QSO and on selected QSOs: with and
// without "Manually call data", the statistic question both ways, and a
// failed write that changes none of them.

#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/QSOEntryFixture.h"
#include "ui/CountryChange.h"

namespace {

class CountryChangeTest : public TQSOEntryFixture {
protected:
  void SetUp() override
  {
    TQSOEntryFixture::SetUp();
    for (int i = 0; i < 5; ++i) {
      ResetInsertParameters();
      SetValue(*FModule, "Call", "DL1ABC");
      SetValue(*FModule, "DateQSO", 45000.0);
      SetValue(*FModule, "Country", "UA");
      SetValue(*FModule, "SelectField", i >= 2);
      FKeys.push_back(FModule->ExecuteInsertLogCommand());
    }
    // The cursor on the first QSO, which is not selected.
    FModule->LogDataSetOpenAndSort(false);
    ASSERT_TRUE(FModule->Locate(FKeys[0]));
  }
  QString Country(qint64 Key)
  {
    TLogRecord values;
    EXPECT_TRUE(ReadLogRow(*FModule, Key, values));
    return values[size_t(GetFieldTagIndex("Country"))].toString() +
           (values[size_t(GetFieldTagIndex(CountryByHandField))].toBool() ? "*" : "");
  }
  QStringList Countries()
  {
    QStringList countries;
    for (const qint64 key : FKeys) {
      countries << Country(key);
    }
    return countries;
  }

  std::vector<qint64> FKeys;
  const TCountryChangeValues FManual = MakeCountryChangeValues(true, "F", "F", "14", "27", "F1", "EU");
};

TEST_F(CountryChangeTest, CurrentOrCurrentAndSelectedQSOsAndTheStatisticQuestion)
{
  struct TCase {
    bool Selected;
    int Answer;
    QStringList Expected;
  };
  const TCase cases[] = {
      {false, idNo, {"F*", "UA", "UA", "UA", "UA"}},
      {true, idYes, {"F*", "UA", "F*", "F*", "F*"}},
  };
  for (const TCase& c : cases) {
    FModule->LogConnection.Execute(QStringLiteral("UPDATE Log1 SET Country = 'UA', ") +
                                   QuoteSqlName(CountryByHandField) + QStringLiteral(" = 0"));
    TestMessages().Clear();
    TestMessages().QueueAnswers({c.Answer});
    int recalculated = 0;
    ASSERT_TRUE(ChangeCountryOfQSOs(*FModule, c.Selected, FManual));
    AskRecalculateCountryStatistic([&] { ++recalculated; });
    EXPECT_EQ(Countries(), c.Expected) << c.Selected;
    EXPECT_EQ(recalculated, c.Answer == idYes ? 1 : 0);
    EXPECT_TRUE(TestMessages().AllText().contains("Recalculate country statistic?"));
  }
}

TEST_F(CountryChangeTest, WithoutManualDataTheCallsLookUpIsRestoredAndTheFlagCleared)
{
  ASSERT_TRUE(ChangeCountryOfQSOs(*FModule, true, FManual));
  ASSERT_EQ(Country(FKeys[2]), "F*");
  const TCountryChangeValues lookUp = MakeCountryChangeValues(false, "F", "F", "14", "27", "F1", "EU");
  ASSERT_TRUE(ChangeCountryOfQSOs(*FModule, true, lookUp));
  // The unselected second QSO was never touched.
  EXPECT_EQ(Countries(), QStringList({"DL", "UA", "DL", "DL", "DL"}));
}

TEST_F(CountryChangeTest, OKReadsWAZAndITUAsWholeNumbers)
{
  const TCountryChangeValues values = MakeCountryChangeValues(true, "DL", "DL", "", "x7", "DL1", "EU");
  EXPECT_EQ(values.WAZ, 0);
  EXPECT_EQ(values.ITU, 0);
  TCountryData germany;
  GetCountryDataByMainPrefix("DL", germany);
  EXPECT_EQ(values.FlagNumer, germany.FlagNumer);
}

// The current and the selected QSOs change in one transaction: a write that
// fails on the last of them leaves every one as it was.
TEST_F(CountryChangeTest, AFailedWriteChangesNone)
{
  FModule->LogConnection.Execute(QString("CREATE TRIGGER Refuse BEFORE UPDATE ON Log1 WHEN new.KeyField = %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                     .arg(FKeys[4]));
  EXPECT_FALSE(ChangeCountryOfQSOs(*FModule, true, FManual));
  EXPECT_EQ(Countries(), QStringList(5, "UA"));
  EXPECT_TRUE(TestMessages().AllText().contains("refused"));
}

// A break during the walk over the selected QSOs leaves every QSO as it was.
TEST_F(CountryChangeTest, ABreakChangesNone)
{
  int steps = 0;
  EXPECT_FALSE(ChangeCountryOfQSOs(*FModule, true, FManual, [&](int, int) { return ++steps < 3; }));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(Countries(), QStringList(5, "UA"));
}

}  // namespace
