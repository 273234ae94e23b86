#include "contest/statistic/SelectPeriodUnit.h"

#include "Utils/IniFile.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "tests/support/RecordingMessageSink.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

double Day(int Year, int Month, int DayOfMonth)
{
  return DateToSerial(QDate(Year, Month, DayOfMonth));
}

struct TCaptionCase {
  const char* Name;
  TDatePeriod Period;
  const char* Caption;
};

class SelectPeriodCaptionTest : public testing::TestWithParam<TCaptionCase> {};

TEST_P(SelectPeriodCaptionTest, Caption)
{
  EXPECT_EQ(GetParam().Period.GetString(), QString::fromUtf8(GetParam().Caption));
}

INSTANTIATE_TEST_SUITE_P(
    Periods, SelectPeriodCaptionTest,
    testing::Values(
        TCaptionCase{"NoBound", TDatePeriod(), ""},
        TCaptionCase{"LowerOnly", TDatePeriod(true, Day(2024, 3, 3), false, 0), "[03 Mar 2024-..]"},
        TCaptionCase{"UpperOnly", TDatePeriod(false, 0, true, Day(2024, 12, 24)), "[..-24 Dec 2024]"},
        TCaptionCase{"SameMonth", TDatePeriod(true, Day(2024, 1, 5), true, Day(2024, 1, 7)), "[05-07 Jan 2024]"},
        TCaptionCase{"OtherYears", TDatePeriod(true, Day(2023, 12, 30), true, Day(2024, 1, 2)),
                     "[30 Dec 2023-02 Jan 2024]"},
        TCaptionCase{"OtherMonths", TDatePeriod(true, Day(2024, 2, 28), true, Day(2024, 3, 3)), "[28 Feb-03 Mar 2024]"},
        TCaptionCase{"SameDay", TDatePeriod(true, Day(2024, 1, 5), true, Day(2024, 1, 5)), "[05 Jan 2024]"},
        TCaptionCase{"BoundBefore1900ShowsNothing", TDatePeriod(true, 1, false, 0), "[-..]"}),
    [](const testing::TestParamInfo<TCaptionCase>& Info) { return std::string(Info.param.Name); });

// The condition runs on a real statement over QSOs on 1, 5, 7 and 9 January.
class SelectPeriodSqlTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Db.Open(Dir.filePath(QStringLiteral("log.qzd2")), somCreate));
    Db.Execute(QStringLiteral("CREATE TABLE Log (DateQSO REAL)"));
    for (int d : {1, 5, 7, 9}) {
      Db.Execute(QStringLiteral("INSERT INTO Log VALUES (%1)").arg(Day(2024, 1, d)));
    }
  }

  qint64 Count(const TDatePeriod& Period)
  {
    TSqlStatement query =
        Db.Prepare(QStringLiteral("SELECT COUNT(*) FROM Log") + Period.AddDatePeriodSQL(QStringLiteral("WHERE"), "A"));
    Period.SetDatePeriodParameters(query, QStringLiteral("A"));
    EXPECT_TRUE(query.Step());
    return query.ColumnInt64(0);
  }

  QTemporaryDir Dir;
  TSqlConnection Db;
};

TEST_F(SelectPeriodSqlTest, ConditionAndParameters)
{
  EXPECT_EQ(TDatePeriod().AddDatePeriodSQL(QStringLiteral("WHERE"), QString()), QString());
  EXPECT_EQ(Count(TDatePeriod()), 4);

  const TDatePeriod lower(true, Day(2024, 3, 3), false, 0);
  EXPECT_EQ(lower.AddDatePeriodSQL(QStringLiteral("AND"), QString()), " AND (DateQSO >= :BeginDateQSO)");
  EXPECT_EQ(Count(TDatePeriod(true, Day(2024, 1, 5), false, 0)), 3);
  EXPECT_EQ(Count(TDatePeriod(false, 0, true, Day(2024, 1, 5))), 2);

  const TDatePeriod both(true, Day(2024, 1, 5), true, Day(2024, 1, 7));
  EXPECT_EQ(both.AddDatePeriodSQL(QStringLiteral("WHERE"), QStringLiteral("2")),
            " WHERE (DateQSO >= :BeginDateQSO2) AND (DateQSO <= :EndDateQSO2) ");
  EXPECT_EQ(Count(both), 2);

  // Reversed bounds filter by the lower bound alone and bind only its
  // parameter (binding the other one would fail: the statement has none).
  const TDatePeriod reversed(true, Day(2024, 1, 7), true, Day(2024, 1, 5));
  EXPECT_EQ(reversed.AddDatePeriodSQL(QStringLiteral("WHERE"), QString()), " WHERE (DateQSO >= :BeginDateQSO)");
  EXPECT_EQ(Count(reversed), 2);
}

TEST(SelectPeriodTest, ChangeEvents)
{
  TDatePeriod period;
  // A new date of a bound not in use is no change of the period, but the
  // date itself changed.
  EXPECT_FALSE(period.SetPeriod(false, Day(2024, 1, 1), false, 0));
  EXPECT_TRUE(period.SetFromDate(Day(2024, 2, 1)));
  EXPECT_FALSE(period.SetFromDate(Day(2024, 2, 1)));
  EXPECT_TRUE(period.SetPeriod(true, Day(2024, 3, 1), true, Day(2024, 4, 1)));
  EXPECT_FALSE(period.SetPeriod(true, Day(2024, 3, 1), true, Day(2024, 4, 1)));
  EXPECT_TRUE(period.ClearPeriod());
  EXPECT_FALSE(period.UseFrom());
  EXPECT_EQ(period.FromDate(), -1);
  EXPECT_EQ(period.ToDate(), -1);
}

class SelectPeriodSettingsTest : public testing::Test {
protected:
  void TearDown() override { SetSelectPeriodDialog(nullptr); }

  QTemporaryDir Dir;
  TQZIniFile Ini{Dir.filePath(QStringLiteral("zelqo.ini"))};
};

TEST_F(SelectPeriodSettingsTest, MissingKeysReadAsDefaults)
{
  TDatePeriod period(true, 5, true, 6);
  period.ReadDatePeriod(Ini, QStringLiteral("CountryStatisticDatePeriod"));
  EXPECT_FALSE(period.UseFrom());
  EXPECT_FALSE(period.UseTo());
  EXPECT_EQ(period.FromDate(), 46);
  EXPECT_EQ(period.ToDate(), int(DateToSerial(QDate::currentDate())));
}

TEST_F(SelectPeriodSettingsTest, WrittenPeriodReadsBackAndBadNumberIsReported)
{
  TDatePeriod(true, Day(2024, 1, 5) + 0.5, true, Day(2024, 1, 7)).WriteDatePeriod(Ini, QStringLiteral("P"));
  EXPECT_EQ(Ini.ReadInteger(QStringLiteral("P"), QStringLiteral("FromDate"), 0), int(Day(2024, 1, 5)));
  TDatePeriod period;
  period.ReadDatePeriod(Ini, QStringLiteral("P"));
  EXPECT_TRUE(period.UseFrom());
  EXPECT_TRUE(period.UseTo());
  EXPECT_EQ(period.GetString(), QStringLiteral("[05-07 Jan 2024]"));

  Ini.WriteString(QStringLiteral("P"), QStringLiteral("FromDate"), QStringLiteral("abc"));
  period.ReadDatePeriod(Ini, QStringLiteral("P"));
  EXPECT_EQ(period.FromDate(), 46);
  EXPECT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("FromDate"));
}

TEST_F(SelectPeriodSettingsTest, SelectDatePeriodThroughTheDialog)
{
  TDatePeriod period(true, Day(2024, 1, 5), false, 0);
  // No dialog: as if cancelled.
  EXPECT_FALSE(period.SelectDatePeriod(Ini, QStringLiteral("P")));
  EXPECT_FALSE(Ini.SectionExists(QStringLiteral("P")));

  TSelectPeriodValues shown;
  SetSelectPeriodDialog([&shown](TSelectPeriodValues& Values) {
    shown = Values;
    return true;
  });
  // OK without a change still writes the four keys.
  EXPECT_TRUE(period.SelectDatePeriod(Ini, QStringLiteral("P")));
  EXPECT_TRUE(shown.UseFrom);
  EXPECT_EQ(shown.FromDate, Day(2024, 1, 5));
  for (const char* key : {"FromDatePeriod", "FromDate", "ToDatePeriod", "ToDate"}) {
    EXPECT_NE(Ini.ReadString(QStringLiteral("P"), QLatin1String(key), QStringLiteral("none")), "none") << key;
  }

  SetSelectPeriodDialog([](TSelectPeriodValues&) { return false; });
  EXPECT_FALSE(period.SelectDatePeriod(Ini, QStringLiteral("P")));
}

TEST(SelectPeriodTest, DialogRefusesReversedBounds)
{
  EXPECT_TRUE(CheckSelectedPeriod({true, Day(2024, 1, 5), true, Day(2024, 1, 5)}));
  EXPECT_TRUE(CheckSelectedPeriod({true, Day(2024, 1, 7), false, Day(2024, 1, 5)}));
  EXPECT_EQ(TestMessages().Count(), 0u);
  EXPECT_FALSE(CheckSelectedPeriod({true, Day(2024, 1, 7), true, Day(2024, 1, 5)}));
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("From date is older then to date!"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error time period!"));
}

}  // namespace
