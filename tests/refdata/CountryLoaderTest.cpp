// Reading the country files: headers, prefix lines, merging of later files,
// the deleted-entity file, and broken lines that must not end a load.

#include "../support/RecordingMessageSink.h"
#include "CountryTestData.h"
#include "refdata/CountryLoader.h"
#include "refdata/CountryLookup.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using ::testing::HasSubstr;

namespace {

// The entries of a table with that text, in table order.
std::vector<TPrefix_Record> EntriesOf(const TPrefix_Records_Array& Records, const QString& Pref)
{
  std::vector<TPrefix_Record> found;
  std::copy_if(Records.begin(), Records.end(), std::back_inserter(found),
               [&](const TPrefix_Record& R) { return R.Pref == Pref; });
  return found;
}

class CountryLoader : public ::testing::Test {
protected:
  void TearDown() override { FreeCountryTables(); }
};

TEST_F(CountryLoader, PublicHeadersTakeCompanionDataAndEastLongitude)
{
  ASSERT_TRUE(LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0}}).isEmpty());
  TCountryData data;
  GetCountryDataByMainPrefix(QStringLiteral("DL"), data);
  EXPECT_EQ(data.Country, u"Fed. Rep. of Germany");
  EXPECT_EQ(data.Continent, u"EU");
  EXPECT_DOUBLE_EQ(data.Lat, 51.0);
  EXPECT_DOUBLE_EQ(data.Lon, 10.0);
  EXPECT_DOUBLE_EQ(data.UTC, -1.0);
  EXPECT_EQ(data.FlagNumer, 230);
  EXPECT_EQ(data.ADIFCode, 230);
  EXPECT_EQ(data.P150C, u"DL");
  EXPECT_FALSE(data.IsDistrictPref);
  // No companion line: flag and code 0.
  GetCountryDataByMainPrefix(QStringLiteral("TA"), data);
  EXPECT_EQ(data.FlagNumer, 0);
  EXPECT_EQ(data.ADIFCode, 0);

  // '    DL,DA,=DL0ABC(14)[28],...' : two prefixes and an exact call with zones.
  const TCountryTables& tables = CountryTables();
  ASSERT_EQ(EntriesOf(tables.Prefixes, QStringLiteral("DL")).size(), 1u);
  ASSERT_EQ(EntriesOf(tables.Prefixes, QStringLiteral("DA")).size(), 1u);
  const std::vector<TPrefix_Record> exact = EntriesOf(tables.ExactCalls, QStringLiteral("DL0ABC"));
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0].WAZ, 14);
  EXPECT_EQ(exact[0].ITU, 28);
  EXPECT_EQ(tables.Countries[exact[0].CountryIndex].MainPref, u"DL");
  // KG4 stands for exactly two letters after it.
  const std::vector<TPrefix_Record> kg4 = EntriesOf(tables.Prefixes, QStringLiteral("KG4**"));
  ASSERT_EQ(kg4.size(), 1u);
  EXPECT_TRUE(kg4[0].ExactLength);
  EXPECT_EQ(kg4[0].LengthPrefix, 5);
  // "*" entities go to the WAE tables with their entries, not to the DXCC ones.
  EXPECT_TRUE(EntriesOf(tables.Prefixes, QStringLiteral("TA1")).empty());
  EXPECT_TRUE(EntriesOf(tables.ExactCalls, QStringLiteral("TA1XX")).empty());
  EXPECT_FALSE(IsKnownMainPrefix(QStringLiteral("*TA1")));
  const std::vector<TPrefix_Record> wae = EntriesOf(tables.WAEPrefixes, QStringLiteral("TA1"));
  ASSERT_EQ(wae.size(), 1u);
  EXPECT_EQ(tables.WAECountries[wae[0].CountryIndex].MainPref, u"*TA1");
  EXPECT_EQ(tables.WAECountries[wae[0].CountryIndex].Continent, u"EU");
  EXPECT_EQ(EntriesOf(tables.WAEExactCalls, QStringLiteral("TA1XX")).size(), 1u);
  // Sorted by text.
  EXPECT_TRUE(std::is_sorted(tables.Prefixes.begin(), tables.Prefixes.end(),
                             [](const TPrefix_Record& A, const TPrefix_Record& B) { return A.Pref < B.Pref; }));
}

TEST_F(CountryLoader, UserFileMergesByNameAndOverridesEntries)
{
  const QStringList problems =
      LoadFreshCountryTables({{CountryFixture(QStringLiteral("user/cty.dat")), 0},
                              {CountryFixture(QStringLiteral("user/country_user.dat")), clfDistrict | clfMergeByName}});
  ASSERT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
  const TCountryTables& tables = CountryTables();
  ASSERT_EQ(tables.Countries.size(), 3u);  // Turkey replaced in place, Berlin appended
  EXPECT_EQ(tables.Countries[1].Country, u"Turkey");
  EXPECT_EQ(tables.Countries[1].ADIFCode, 390);
  EXPECT_DOUBLE_EQ(tables.Countries[1].Lon, 35.0);  // as written in a user file
  EXPECT_EQ(tables.Countries[1].P150C, u"TA");
  EXPECT_TRUE(tables.Countries[1].IsDistrictPref);
  EXPECT_EQ(tables.Countries[2].Country, u"Berlin");
  EXPECT_EQ(tables.Countries[2].State, u"BE");
  EXPECT_EQ(tables.Countries[2].P150C, u"DLB");

  // The same prefix in both files is one entry of the user file's entity.
  const std::vector<TPrefix_Record> dl = EntriesOf(tables.Prefixes, QStringLiteral("DL"));
  ASSERT_EQ(dl.size(), 1u);
  EXPECT_EQ(dl[0].CountryIndex, 2u);
  EXPECT_TRUE(dl[0].IsDistrictPref);
  // The public prefix of a replaced entity points at the replaced row.
  const std::vector<TPrefix_Record> ta = EntriesOf(tables.Prefixes, QStringLiteral("TA"));
  ASSERT_EQ(ta.size(), 1u);
  EXPECT_EQ(ta[0].CountryIndex, 1u);
  EXPECT_FALSE(ta[0].IsDistrictPref);

  // A missing file changes nothing.
  EXPECT_FALSE(LoadCountryTables(CountryFixture(QStringLiteral("user/missing.dat")), clfDistrict | clfMergeByName));
  EXPECT_EQ(tables.Countries.size(), 3u);
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(CountryLoader, BrokenLinesAreSkippedAndReportedInOneWarning)
{
  FreeCountryTables();
  const QString file = CountryFixture(QStringLiteral("broken/cty.dat"));
  ASSERT_TRUE(LoadCountryTables(file, 0));
  // One box for all problems of the load.
  ASSERT_EQ(TestMessages().Count(), 1u);
  const QString text = TestMessages().AllText();
  EXPECT_THAT(text.toStdString(),
              HasSubstr(("Error convert data from " + file + "\r\nBroken header without fields").toStdString()));
  EXPECT_THAT(text.toStdString(), HasSubstr("Error in K1<20200101"));
  EXPECT_THAT(text.toStdString(), HasSubstr("Error in zone of DA[28"));
  EXPECT_THAT(text.toStdString(), HasSubstr("Error in zone of DB(x)"));

  const TCountryTables& tables = CountryTables();
  ASSERT_EQ(tables.Countries.size(), 2u);
  EXPECT_TRUE(EntriesOf(tables.Prefixes, QStringLiteral("DA")).empty());
  EXPECT_TRUE(EntriesOf(tables.Prefixes, QStringLiteral("DB")).empty());
  EXPECT_TRUE(EntriesOf(tables.Prefixes, QStringLiteral("XX")).empty());
  EXPECT_EQ(EntriesOf(tables.Prefixes, QStringLiteral("DC")).size(), 1u);
  EXPECT_EQ(EntriesOf(tables.Prefixes, QStringLiteral("TA")).size(), 1u);

  // A dated entry stands beside the undated one of the same text.
  const std::vector<TPrefix_Record> k1 = EntriesOf(tables.Prefixes, QStringLiteral("K1"));
  ASSERT_EQ(k1.size(), 2u);
  const auto dated = std::find_if(k1.begin(), k1.end(), [](const TPrefix_Record& R) { return R.BeginDate != 0; });
  ASSERT_NE(dated, k1.end());
  EXPECT_EQ(dated->BeginDate, Day(2020, 1, 1));
  EXPECT_EQ(dated->EndDate, Day(2021, 12, 31));
  // A date group without its ">" keeps the entry undated, text as written.
  const std::vector<TPrefix_Record> open = EntriesOf(tables.Prefixes, QStringLiteral("K1<20200101"));
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].BeginDate, 0);
}

TEST_F(CountryLoader, StartUpLoadOfTheShippedFilesHasNoWarning)
{
  EXPECT_TRUE(LoadCountryDataFiles(TestProgramFolder()).isEmpty());
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  const TCountryTables& tables = CountryTables();
  EXPECT_GT(tables.Countries.size(), 300u);
  EXPECT_EQ(tables.DeletedCountries.size(), 62u);

  // The deleted entities keep their codes and periods.
  TCountryData data;
  GetCountryDataByMainPrefix(QStringLiteral("-DL"), data);
  EXPECT_EQ(data.ADIFCode, 81);
  EXPECT_EQ(data.BeginDate, Day(1945, 11, 15));
  EXPECT_EQ(data.EndDate, Day(1973, 9, 16));
  GetCountryDataByMainPrefix(QStringLiteral("-Y2"), data);
  EXPECT_EQ(data.BeginDate, Day(1973, 9, 17));
  EXPECT_DOUBLE_EQ(data.Lon, 13.4);
  QStringList withDeleted;
  FillMainPrefixList(withDeleted, true, QString());
  EXPECT_TRUE(withDeleted.contains(u"-KH5K"_qs));

  // The district example keeps the DXCC entity and tells Sicily apart.
  GetCountryDataForCall(QStringLiteral("IT9ABC"), TodayDayNumber(), data);
  EXPECT_EQ(data.Country, u"Sicily");
  EXPECT_EQ(data.MainPref, u"I");
  EXPECT_EQ(data.ADIFCode, 248);
  EXPECT_EQ(data.P150C, u"IT9");
  EXPECT_TRUE(data.IsDistrictPref);
  GetCountryDataForCall(QStringLiteral("I1ABC"), TodayDayNumber(), data);
  EXPECT_EQ(data.Country, u"Italy");
}

TEST_F(CountryLoader, StartUpLoadWithoutThePublicFileWarnsOnce)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString text = LoadCountryDataFiles(folder.path());
  EXPECT_THAT(text.toStdString(), HasSubstr("Can not load " + (folder.path() + "/CountryData/cty.dat").toStdString()));
  EXPECT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(LastCountryIndex(), -1);
}

}  // namespace
