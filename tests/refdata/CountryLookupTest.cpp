// The lookup's rules on a small country file whose entries show each rule.

#include "CountryTestData.h"
#include "Utils/GlobalVariable.h"
#include "refdata/CountryLookup.h"

#include <gtest/gtest.h>

namespace {

const qint32 cToday = Day(2023, 6, 1);

class CountryLookup : public ::testing::Test {
protected:
  void SetUp() override { Load({QStringLiteral("cty.dat")}); }
  void TearDown() override { FreeCountryTables(); }

  // Loads the public fixture files, in order.
  static void Load(const QStringList& Files)
  {
    std::vector<std::pair<QString, quint8>> files;
    for (const QString& file : Files) {
      files.emplace_back(CountryFixture(file), 0);
    }
    const QStringList problems = LoadFreshCountryTables(files);
    ASSERT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
  }
};

struct TCallCase {
  const char* Call;
  qint32 Date;
  const char* MainPref;
  const char* Prefix;
  const char* HomeCall;
  int WAZ;
  int ITU;
};

template <size_t N>
void ExpectCalls(const TCallCase (&Cases)[N])
{
  for (const TCallCase& c : Cases) {
    SCOPED_TRACE(std::string(c.Call) + " at " + std::to_string(c.Date));
    TCountryData data;
    GetCountryDataForCall(QString::fromLatin1(c.Call), c.Date, data);
    EXPECT_EQ(data.MainPref, QString::fromLatin1(c.MainPref));
    EXPECT_EQ(data.Prefix, QString::fromLatin1(c.Prefix));
    EXPECT_EQ(data.HomeCall, QString::fromLatin1(c.HomeCall));
    EXPECT_EQ(data.WAZ, c.WAZ);
    EXPECT_EQ(data.ITU, c.ITU);
  }
}

TEST_F(CountryLookup, CallsResolveByTheRulesOfTheLookup)
{
  const TCallCase cases[] = {
      // Longest prefix, WPX prefix and home call.
      {"K1ABC", cToday, "K", "K1", "K1ABC", 5, 8},
      // The part that names a country decides, on either side.
      {"DL/K1ABC", cToday, "DL", "DL0", "K1ABC", 14, 28},
      {"K1ABC/DL", cToday, "DL", "DL0", "K1ABC", 14, 28},
      // A "/n" part moves the call to that area.
      {"K1ABC/3", cToday, "K", "K3", "K1ABC", 5, 8},
      // Operating suffixes change nothing; /MM and /AM count for no entity.
      {"K1ABC/P", cToday, "K", "K1", "K1ABC", 5, 8},
      {"K1ABC/QRP", cToday, "K", "K1", "K1ABC", 5, 8},
      {"K1ABC/BCN", cToday, "K", "K1", "K1ABC", 5, 8},
      {"K1ABC/MM", cToday, "", "K1", "K1ABC", 0, 0},
      {"K1ABC/AM", cToday, "", "K1", "K1ABC", 0, 0},
      // A part that names no entity is dropped.
      {"K1ABC/QQ", cToday, "K", "K1", "K1ABC", 5, 8},
      // Equal lengths: the part that is a main prefix decides.
      {"K1AB/VP2E", cToday, "VP2E", "VP2", "K1AB", 8, 11},
      {"VP2E/K1AB", cToday, "VP2E", "VP2", "K1AB", 8, 11},
      // Rejected forms give the empty record.
      {"K1ABCDEFGHIJKLMN", cToday, "", "", "", 0, 0},
      {"k1abc", cToday, "", "", "", 0, 0},
      {"K1ABC//P", cToday, "", "", "", 0, 0},
      {"A1/B2/C3/D4", cToday, "", "", "", 0, 0},
      {"", cToday, "", "", "", 0, 0},
      {"E", cToday, "", "", "", 0, 0},
      // No digit: area 0.
      {"RAXQ", cToday, "UA9", "RA0", "RAXQ", 17, 30},
      // A prefix entry's zone overrides.
      {"UA0ABC", cToday, "UA9", "UA0", "UA0ABC", 19, 21},
      // KG4 stands for exactly two letters after it.
      {"KG4AB", cToday, "KG4", "KG4", "KG4AB", 8, 11},
      {"KG4ABC", cToday, "K", "KG4", "KG4ABC", 5, 8},
      // An exact call wins over every prefix, with its zone overrides.
      {"DL0ABC", cToday, "DL", "DL0", "DL0ABC", 14, 28},
      {"K1XYZ", cToday, "DL", "K1", "K1XYZ", 4, 7},
      {"K1XYZ/P", cToday, "K", "K1", "K1XYZ", 5, 8},
      // A dated exact call inside its period, else the undated one.
      {"DL9DAT", Day(2021, 1, 1), "DL", "DL9", "DL9DAT", 14, 28},
      {"DL9DAT", cToday, "K", "DL9", "DL9DAT", 5, 8},
      // A dated prefix counts only inside its period.
      {"DM1ABC", Day(2020, 6, 1), "VP2E", "DM1", "DM1ABC", 8, 11},
      {"DM1ABC", cToday, "", "DM1", "DM1ABC", 0, 0},
      // A "*" (WAE) entity is no DXCC entity.
      {"TA1ABC", cToday, "TA", "TA1", "TA1ABC", 20, 39},
      {"TA1XX", cToday, "TA", "TA1", "TA1XX", 20, 39},
  };
  ExpectCalls(cases);
}

// The public file's entities of Italy and Finland added, with the WAE
// countries of Italy.
class CountryLookupWAE : public CountryLookup {
protected:
  void SetUp() override { Load({QStringLiteral("cty.dat"), QStringLiteral("cty_wae.dat")}); }
};

TEST_F(CountryLookupWAE, WAEZonesAndPortablePrefixesAsWritten)
{
  const TCallCase cases[] = {
      // Where a WAE entry knows the call better, its zones are taken: IG9
      // is Italy in zones 33 and 37.
      {"IG9ABC", cToday, "I", "IG9", "IG9ABC", 33, 37},
      {"IO9Y", cToday, "I", "IO9", "IO9Y", 33, 37},
      {"IT9ABC", cToday, "I", "IT9", "IT9ABC", 15, 28},
      // A portable prefix without a digit names its entity as written; the
      // WPX prefix still gets its "0".
      {"OH/DL7PN", cToday, "OH", "OH0", "DL7PN", 15, 18},
      {"DL7PN/OH", cToday, "OH", "OH0", "DL7PN", 15, 18},
      {"OH0/DL7PN", cToday, "OH0", "OH0", "DL7PN", 15, 18},
      {"DL7PN/OH/0", cToday, "OH0", "OH0", "DL7PN", 15, 18},
  };
  ExpectCalls(cases);
}

TEST_F(CountryLookupWAE, WAECountriesForTheRulesThatCountThem)
{
  const struct {
    const char* Call;
    const char* MainPref;
    const char* Country;
    const char* Continent;
    int WAZ;
    int ITU;
  } cases[] = {
      {"IT9ABC", "*IT9", "Sicily", "EU", 15, 28},
      {"IG9ABC", "*IG9", "African Italy", "AF", 33, 37},
      {"IO9Y", "*IG9", "African Italy", "AF", 33, 37},  // an exact call beats the longer prefix IO9
      {"TA1ABC", "*TA1", "European Turkey", "EU", 20, 39},
      {"TA2ABC", "TA", "Turkey", "AS", 20, 39},
      // A DXCC exact call decides alone: IT9AAK/0 works from the mainland.
      {"IT9AAK/0", "I", "Italy", "EU", 15, 28},
      {"DL1ABC", "DL", "Fed. Rep. of Germany", "EU", 14, 28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Call);
    TCountryData data;
    GetWAECountryDataForCall(QString::fromLatin1(c.Call), cToday, data);
    EXPECT_EQ(data.MainPref, QString::fromLatin1(c.MainPref));
    EXPECT_EQ(data.Country, QString::fromLatin1(c.Country));
    EXPECT_EQ(data.Continent, QString::fromLatin1(c.Continent));
    EXPECT_EQ(data.WAZ, c.WAZ);
    EXPECT_EQ(data.ITU, c.ITU);
    TCountryData dxcc;
    GetCountryDataForCall(QString::fromLatin1(c.Call), cToday, dxcc);
    // Flag and ADIF code stay those of the DXCC entity.
    EXPECT_EQ(data.ADIFCode, dxcc.ADIFCode);
    EXPECT_EQ(data.FlagNumer, dxcc.FlagNumer);
    EXPECT_EQ(data.Prefix, dxcc.Prefix);
  }
}

TEST_F(CountryLookup, ParseCallSplitsHomeAndFlashCall)
{
  TCallData data;
  ParseCall(QStringLiteral("DL/K1ABC/3"), cToday, false, data);
  EXPECT_TRUE(data.Valid);
  EXPECT_TRUE(data.ValidForDXCC);
  EXPECT_EQ(data.HomeCall, u"K1ABC");
  EXPECT_EQ(data.FlashCall, u"DL");
  EXPECT_EQ(data.DigitAfterFlash, u'3');

  ParseCall(QStringLiteral("K1ABC/MM"), cToday, false, data);
  EXPECT_TRUE(data.Valid);
  EXPECT_FALSE(data.ValidForDXCC);
  EXPECT_TRUE(data.FlashCall.isEmpty());
  EXPECT_TRUE(data.DigitAfterFlash.isNull());

  // The shape check looks at the home call only.
  ParseCall(QStringLiteral("DL/K1ABC"), cToday, true, data);
  EXPECT_TRUE(data.Valid);
  ParseCall(QStringLiteral("KABC"), cToday, true, data);
  EXPECT_FALSE(data.Valid);
}

// Every shape the ITU series allow passes the shape check: 1x1 calls,
// four-character suffixes, special-event calls with two or three digits.
TEST_F(CountryLookup, ShapeCheckAcceptsEveryShapeOfTheITUSeries)
{
  const auto valid = [](const char* Call) {
    TCallData data;
    ParseCall(QString::fromLatin1(Call), cToday, true, data);
    return data.Valid;
  };
  for (const char* call : {"K1A", "A4A", "OH2A", "HB9YOTA", "EF8WRTC", "4X75A", "DL100R", "DM775NB", "C02VDD", "3DA0XX",
                           "9A1A", "2E0HSP/P", "JH8Y0H", "K1ABC", "4X4AB", "K0EJ/6"}) {
    EXPECT_TRUE(valid(call)) << call;
  }
  for (const char* call : {"KABC", "K1", "1ABC", "K1ABCDE", "K12345A", "ABC1D", "K1A1", "FT8", "599", "TEST"}) {
    EXPECT_FALSE(valid(call)) << call;
  }
}

TEST(CountryCallPrefix, PrefixAndKeyOfOneCallPart)
{
  struct TCase {
    const char* Part;
    QChar Digit;
    const char* Prefix;
    const char* Key;
  };
  const TCase cases[] = {
      {"K1ABC", QChar(), "K1", "K1ABC"},
      {"K1ABC", u'3', "K3", "K3"},
      {"SP9XYZ", QChar(), "SP9", "SP9XYZ"},
      {"4X4AB", QChar(), "4X4", "4X4AB"},
      {"KH6AB", QChar(), "KH6", "KH6AB"},
      {"DL", QChar(), "DL0", "DL0"},
      {"3DA0XY", QChar(), "3DA0", "3DA0XY"},
      {"3DAXY", QChar(), "3DA0", "3DA0"},
      {"K", QChar(), "K0", "K0"},
      {"K", u'5', "K5", "K5"},
      {"E", QChar(), "", ""},
      {"VP2E", QChar(), "VP2", "VP2E"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Part);
    QString prefix;
    QString key;
    GetCallPrefix(QString::fromLatin1(c.Part), c.Digit, prefix, key);
    EXPECT_EQ(prefix, QString::fromLatin1(c.Prefix));
    EXPECT_EQ(key, QString::fromLatin1(c.Key));
  }
}

TEST_F(CountryLookup, TableAccessByCodeNameAndIndex)
{
  TCountryData data;
  GetCountryDataByADIFCode(0, data);
  EXPECT_TRUE(data.MainPref.isEmpty());
  EXPECT_EQ(data.ADIFCode, 0);
  GetCountryDataByADIFCode(9999, data);
  EXPECT_TRUE(data.MainPref.isEmpty());
  EXPECT_EQ(data.ADIFCode, -1);
  GetCountryDataByADIFCode(230, data);
  EXPECT_EQ(data.MainPref, u"DL");

  GetCountryDataByMainPrefix(QStringLiteral("UA9"), data);
  EXPECT_EQ(data.Country, u"Asiatic Russia");
  EXPECT_EQ(data.P150C, u"UA");
  EXPECT_FALSE(IsKnownMainPrefix(QStringLiteral("*TA1")));
  EXPECT_FALSE(IsKnownMainPrefix(QStringLiteral("TA1")));
  EXPECT_FALSE(IsKnownMainPrefix(QStringLiteral("-DL")));  // no deleted file loaded
  GetCountryDataByName(QStringLiteral("Turkey"), data);
  EXPECT_EQ(data.MainPref, u"TA");
  GetCountryDataByP150C(QStringLiteral("UA"), data);
  EXPECT_EQ(data.MainPref, u"UA9");

  EXPECT_EQ(LastCountryIndex(), 5);
  GetCountryDataByIndex(5, data);
  EXPECT_EQ(data.MainPref, u"KG4");
  GetCountryDataByIndex(6, data);
  EXPECT_TRUE(data.MainPref.isEmpty());

  QStringList list;
  FillMainPrefixList(list, false, QStringLiteral("na"));
  EXPECT_EQ(list, QStringList({u"K"_qs, u"VP2E"_qs, u"KG4"_qs}));
  FillP150CList(list, QString());
  EXPECT_EQ(list, QStringList({u"K"_qs, u"DL"_qs, u"VP2E"_qs, u"UA"_qs, u"TA"_qs, u"KG4"_qs}));
}

TEST_F(CountryLookup, ClearCountryDataKeepsTheDates)
{
  TCountryData data;
  GetCountryDataForCall(QStringLiteral("K1ABC"), cToday, data);
  data.BeginDate = 10;
  data.EndDate = 20;
  ClearCountryData(data);
  EXPECT_TRUE(data.MainPref.isEmpty());
  EXPECT_TRUE(data.HomeCall.isEmpty());
  EXPECT_EQ(data.Lat, 0);
  EXPECT_EQ(data.BeginDate, 10);
  EXPECT_EQ(data.EndDate, 20);
}

TEST(CountryDistrict, DistrictEntryEndsTheSearchAtOnce)
{
  LoadFreshCountryTables({{CountryFixture(QStringLiteral("cty.dat")), 0},
                          {CountryFixture(QStringLiteral("country_district.dat")), clfDistrict}});
  TCountryData data;
  // "D" of the district file wins over the longer public "DL".
  GetCountryDataForCall(QStringLiteral("DL1ABC"), cToday, data);
  EXPECT_EQ(data.Country, u"German district");
  EXPECT_EQ(data.MainPref, u"DL");
  EXPECT_EQ(data.P150C, u"DLD");
  EXPECT_EQ(data.State, u"BB");
  EXPECT_TRUE(data.IsDistrictPref);
  // A public prefix of the same entity is no district match.
  GetCountryDataForCall(QStringLiteral("K1ABC"), cToday, data);
  EXPECT_FALSE(data.IsDistrictPref);

  // The district entity shares its main prefix and is listed once more in
  // the memory table only for its own P150C code.
  QStringList rows;
  FillCountryMemTable([&](const TCountryData& Row) { rows.append(Row.P150C); });
  EXPECT_EQ(rows, QStringList({u"K"_qs, u"DL"_qs, u"VP2E"_qs, u"UA"_qs, u"TA"_qs, u"KG4"_qs, u"DLD"_qs}));
  FreeCountryTables();
}

TEST(CountryLookupEmpty, LookupsWithoutTablesFindNothing)
{
  FreeCountryTables();
  TCountryData data;
  GetCountryDataForCall(QStringLiteral("K1ABC"), cToday, data);
  EXPECT_TRUE(data.MainPref.isEmpty());
  EXPECT_EQ(data.Prefix, u"K1");
  EXPECT_EQ(LastCountryIndex(), -1);
}

}  // namespace

// The DX hint's country part: the heading and distance only once the own
// position is known.
TEST(CountryHintValues, HeadingAndDistanceFromTheOwnPosition)
{
  TCountryData data;
  ClearCountryData(data);
  data.MainPref = QStringLiteral("JA");
  data.Continent = QStringLiteral("AS");
  data.Lat = 36;
  data.Lon = 138;
  const TGeoPosition saved = MyData.HomeCoordinate;
  MyData.HomeCoordinate = TGeoPosition{};
  TDXInfoHintValues values = DXInfoHintValuesOf(data);
  EXPECT_EQ(values.MainPref, QStringLiteral("JA"));
  EXPECT_EQ(values.DistanceKm, 0);
  MyData.HomeCoordinate.Lat = 52;
  MyData.HomeCoordinate.Lon = 13;
  values = DXInfoHintValuesOf(data);
  MyData.HomeCoordinate = saved;
  EXPECT_NEAR(values.DistanceKm, 8900, 200);
  EXPECT_NEAR(values.ShortPathHeading, 40, 10);
}
