// States, counties and areas on the shipped reference database, with one
// entity added whose combined values use "-" between state and county.

#include "logstore/StateCounty.h"

#include "Utils/NeighbourServices.h"
#include "logstore/DataBaseModule.h"
#include "tests/logstore/ShippedDatabases.h"
#include "tests/refdata/CountryTestData.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using testing::UnorderedElementsAre;

namespace {

// A fixed day handed to SplitStateCountyForCall, so the results do not depend on the date the
// tests run.
const qint32 cToday = Day(2023, 6, 1);

// Gives each test its own copy of the reference databases, since SetUp adds rows to one of them.
// The order in SetUp matters: copy, add the DL rows, open the module on the folder, install it,
// then load the country tables.
class StateCountyTest : public testing::Test {
protected:
  void SetUp() override
  {
    // CopyShippedDatabases joins folder and file name as they are, so the trailing "/" is needed.
    const QString data = FDir.path() + "/DATA/";
    ASSERT_TRUE(CopyShippedDatabases(data));
    {
      // DL: states MO and O'B (a quote in a code), counties joined by "-".
      TSqlConnection db;
      // The connection lives in an inner block and is gone before TDataBaseModule works on the
      // same file.
      ASSERT_TRUE(db.Open(data + "DataBase.mdb", somExisting));
      // SQL doubles a quote inside a text, so 'O''B' is stored as O'B and 'X''1' as X'1. County 12
      // goes in before 07 so that a sorted result can be told from insertion order.
      db.Execute(
          "INSERT INTO PrimaryArea (Country, Code, Description) VALUES ('DL', 'MO', 'Moers'), ('DL', 'O''B', 'Ob');"
          "INSERT INTO SecondaryArea (DXCC, PrimaryAdminCode, SecondaryAdminCode, Separator) VALUES "
          "('DL', 'MO', '12', '-'), ('DL', 'MO', '07', '-'), ('DL', 'O''B', 'X''1', '-');");
    }
    FModule = std::make_unique<TDataBaseModule>(FDir.path());
    ASSERT_EQ(FModule->Tag, 0);
    // Hands over a plain pointer; FModule stays the owner, so the module must be uninstalled
    // before it is destroyed.
    SetDataBaseModule(FModule.get());
    ASSERT_TRUE(
        LoadFreshCountryTables({{CountryFixture("cty.dat"), 0}, {CountryFixture("country_district.dat"), clfDistrict}})
            .isEmpty());
  }
  void TearDown() override
  {
    FreeCountryTables();
    // Must come before FModule.reset(), so that the services are cleared while the module still
    // exists.
    ClearNeighbourServices();
    FModule.reset();
  }

  QTemporaryDir FDir;
  std::unique_ptr<TDataBaseModule> FModule;
};

// Starts from "stale" so that an empty result proves the function wrote to its output even when it
// found no separator.
QString Separator(const QString& MainPref)
{
  QString sep = "stale";
  GetStateCountySeparator(MainPref, sep);
  return sep;
}

}  // namespace

TEST_F(StateCountyTest, ListsTheEntitiesWithAreasAndTheirCodes)
{
  // The old entry must vanish: the fill functions replace the list instead of adding to it.
  QStringList list{"stale"};
  FillCountriesWithAreas(list);
  // KH6, KL, VE and VK are not in the country fixture: each gives an empty line.
  EXPECT_THAT(list, UnorderedElementsAre("United States", "Fed. Rep. of Germany", "", "", "", ""));

  GetStateCodeList("K", list);
  EXPECT_EQ(list.size(), 51);
  EXPECT_TRUE(list.contains("MA"));
  GetCountyCodeList("K", "DE", list);
  EXPECT_THAT(list, UnorderedElementsAre("Kent", "New Castle", "Sussex"));
  // The quote in O'B must reach the query as data; pasted into the SQL text it would end the
  // string.
  GetCountyCodeList("DL", "O'B", list);
  EXPECT_EQ(list, QStringList{"X'1"});
  GetStateCodeList("ZZ", list);
  EXPECT_TRUE(list.isEmpty());

  TSqlStatement states = OpenStateDataSet("DL");
  ASSERT_TRUE(states.IsValid());
  QStringList codes;
  while (states.Step()) {
    // Column 1 holds the state code and column 3 its description, as in "MO=Moers".
    codes << states.ColumnText(1) + "=" + states.ColumnText(3);
  }
  EXPECT_EQ(codes, (QStringList{"MO=Moers", "O'B=Ob"}));
  TSqlStatement counties = OpenCountyDataSet("DL", "MO");
  codes.clear();
  while (counties.Step()) {
    codes << counties.ColumnText(2);
  }
  // 12 was inserted first, so this order comes from the query.
  EXPECT_EQ(codes, (QStringList{"07", "12"}));
}

TEST_F(StateCountyTest, SeparatorOfAnEntity)
{
  EXPECT_EQ(Separator("K"), ",");
  EXPECT_EQ(Separator("k"), ",");
  // Comes from the Separator column of the DL rows added in SetUp.
  EXPECT_EQ(Separator("DL"), "-");
  EXPECT_EQ(Separator("VE"), "");  // states but no counties
  EXPECT_EQ(Separator("ZZ"), "");
  EXPECT_EQ(Separator(""), "");
  // Asked again after the first use of the kept query.
  EXPECT_EQ(Separator("DL"), "-");
}

TEST_F(StateCountyTest, ChecksStateAndCountyCodes)
{
  struct TCase {
    const char* MainPref;
    const char* State;
    const char* County;
    bool StateValid;
    bool CountyValid;
  };
  // Letter case does not matter, and an empty code counts as valid even beside a wrong state or
  // for an unknown entity. A county is checked against its state: Middlesex passes with MA and
  // fails with CA.
  const TCase cases[] = {
      {"K", "MA", "Middlesex", true, true},
      {"K", "ma", "middlesex", true, true},
      {"K", "CA", "Middlesex", true, false},  // a county of another state
      {"K", "XX", "", false, true},
      {"K", "", "", true, true},
      {"ZZ", "", "", true, true},  // an entity without areas
      {"ZZ", "AB", "CD", false, false},
      {"", "MA", "Middlesex", false, false},
      {"VE", "ON", "York", true, false},
      {"DL", "O'B", "X'1", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.MainPref) + "/" + c.State + "/" + c.County);
    EXPECT_EQ(IsValidStateCode(c.MainPref, c.State), c.StateValid);
    EXPECT_EQ(IsValidCountyCode(c.MainPref, c.State, c.County), c.CountyValid);
  }
}

TEST_F(StateCountyTest, SplitsCombinedValues)
{
  struct TCase {
    const char* MainPref;
    const char* State;
    const char* County;
    const char* NewState;
    const char* NewCounty;
  };
  // A separator found in the county text decides both parts: "MO-12-3" is cut at the first "-"
  // into MO and 12-3, whatever the state was. Where the entity has no separator, a county that
  // begins with the exact state loses that beginning, so MO with MO12 gives 12. Otherwise both
  // values pass through unchanged.
  const TCase cases[] = {
      {"DL", "", "MO-12", "MO", "12"},
      {"DL", "XY", "MO-12", "MO", "12"},      // the combined value wins
      {"DL", "MO", "12", "MO", "12"},         // no separator in the county
      {"DL", "MO", "MO-12-3", "MO", "12-3"},  // only the first separator counts
      {"DL", "MO", "", "MO", ""},
      {"K", "", "MA,Middlesex", "MA", "Middlesex"},
      {"VE", "MO", "MO12", "MO", "12"},  // no separator: the state is cut off
      {"VE", "MO", "XMO12", "MO", "XMO12"},
      {"VE", "mo", "MO12", "mo", "MO12"},  // cut only when it matches exactly
      {"VE", "", "MO12", "", "MO12"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.MainPref) + "/" + c.State + "/" + c.County);
    QString newState = "stale", newCounty = "stale";
    SplitStateCountyValue(c.MainPref, c.State, c.County, newState, newCounty);
    EXPECT_EQ(newState, c.NewState);
    EXPECT_EQ(newCounty, c.NewCounty);
  }
}

TEST_F(StateCountyTest, NormalizesOnlyMissingOrInvalidPairs)
{
  struct TCase {
    const char* MainPref;
    const char* State;
    const char* County;
    const char* NewState;
    const char* NewCounty;
  };
  // A pair is split when it is not valid as it stands. CA with "MA,Middlesex" is no valid pair, so
  // the combined text replaces both and the state changes to MA. For DL the state MO is valid
  // alone, but "MO-07" is no county code, so the pair is still split.
  const TCase cases[] = {
      {"K", "", "MA,Middlesex", "MA", "Middlesex"},
      {"K", "CA", "MA,Middlesex", "MA", "Middlesex"},
      {"K", "MA", "Middlesex", "MA", "Middlesex"},   // already valid
      {"", "", "MA,Middlesex", "", "MA,Middlesex"},  // no entity: left alone
      {"DL", "MO", "MO-07", "MO", "07"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.MainPref) + "/" + c.State + "/" + c.County);
    // Both values are changed in place, so they start from the case's input and not from "stale".
    QString state = c.State, county = c.County;
    NormalizeStateCounty(c.MainPref, state, county);
    EXPECT_EQ(state, c.NewState);
    EXPECT_EQ(county, c.NewCounty);
  }
}

TEST_F(StateCountyTest, SplitsCallbookTextsForACall)
{
  struct TCase {
    const char* MainPref;
    const char* StateText;
    const char* CountyText;
    const char* Call;
    const char* State;
    const char* County;
  };
  // The texts are split at the entity's separator, and without a combined text both results are
  // empty. With a call, the region of its district can replace the state when the lengths differ:
  // for DL1ABC, NRW has three letters and BB two, so BB is taken, while XY is kept.
  const TCase cases[] = {
      {"DL", "MO-12", "", "", "MO", "12"},
      {"DL", "MO-12", "NRW-07", "", "NRW", "07"},             // the county text wins
      {"DL", "MO", "12", "", "", ""},                         // neither text is combined
      {"VE", "ON-12", "", "", "", ""},                        // no separator for the entity
      {"DL", "", "NRW-12", "DL1ABC", "BB", "12"},             // the district prefix's region
      {"DL", "", "XY-12", "DL1ABC", "XY", "12"},              // same length: kept
      {"K", "MA,Middlesex", "", "K1ABC", "MA", "Middlesex"},  // no region: kept
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.MainPref) + "/" + c.StateText + "/" + c.CountyText + "/" + c.Call);
    QString state = "stale", county = "stale";
    // The county output comes before the state output here, the reverse of SplitStateCountyValue.
    // Both are strings, so the compiler would not notice a swap.
    SplitStateCountyForCall(c.MainPref, c.StateText, c.CountyText, cToday, c.Call, county, state);
    EXPECT_EQ(state, c.State);
    EXPECT_EQ(county, c.County);
  }
}

TEST_F(StateCountyTest, WithoutReferenceDatabaseNothingHasAreas)
{
  // Uninstalls the module without destroying it; FModule still owns it until TearDown.
  SetDataBaseModule(nullptr);
  QStringList list{"stale"};
  FillCountriesWithAreas(list);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(Separator("K"), "");
  // An empty state stays valid without a database, while MA, valid with it, is now refused.
  EXPECT_TRUE(IsValidStateCode("K", ""));
  EXPECT_FALSE(IsValidStateCode("K", "MA"));
  // The missing database shows as an invalid statement, which a caller must test before stepping
  // through it.
  EXPECT_FALSE(OpenStateDataSet("K").IsValid());
}
