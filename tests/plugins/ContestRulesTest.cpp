// The rules of the CQ World Wide plug-ins and the general contest, with calls
// looked up through the host in the public country file.

#include "contest/PluginHost.h"
#include "contest/PluginString.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

const TDescription Descriptions[] = {
    {"contest_ww_ssb", &EuropeDL, "CQ WW (SSB)", "10M,15M,20M,40M,80M,160M", "SSB", "|WAZ|", "WAZ:1,Country:1",
     "01..40/40,01..40/40", "14"},
    {"contest_ww_cw", &EuropeDL, "CQ WW (CW)", "10M,15M,20M,40M,80M,160M", "CW", "|WAZ|", "WAZ:1,Country:1",
     "01..40/40,01..40/40", "14"},
    {"contest_ww_rtty", &EuropeDL, "CQ WW RTTY", "10M,15M,20M,40M,80M", "RTTY", "|WAZ|State", "WAZ:1,Country:1,State:1",
     "01..40/40,01..40/40,01..40/40", "14"},
    {"contest_ww_rtty", &AmericaK, nullptr, "", "", "|WAZ|State", "WAZ:1,Country:1,State:1",
     "01..40/40,01..40/40,01..40/40", "5MA"},
    {"contest_ww160_ssb", &EuropeDL, "CQ WW 160m (SSB)", "160M", "SSB", "WAZ|Exch|", "DXCC:0,Area:0", ",", "14"},
    {"contest_ww160_cw", &EuropeDL, "CQ WW 160m (CW)", "160M", "CW", "WAZ|Exch|", "DXCC:0,Area:0", ",", "14"},
    {"contest_ww160_cw", &AmericaK, nullptr, "", "", "Area|Exch|", "DXCC:0,Area:0", ",", "<USER_EXCHANGE>"},
    {"contest_default", &EuropeDL, "General contest", "10M,15M,20M,40M,80M,160M", "CW,SSB,RTTY", "SntNr|Rcv1|Rcv2",
     "General:0", "G..l/7", "<USER_EXCHANGE>"},
};

TEST(ContestRules, EachPluginDescribesItsContest)
{
  ExpectDescriptions(Descriptions, CaseCount(Descriptions));
  TLoadedPlugin general(QStringLiteral("contest_default"));
  EXPECT_EQ(general.Library().PluginGetMultsList(0, true), QStringLiteral("G\ne\nn\ne\nr\na\nl"));
}

const TQSOCase QSOs[] = {
    {"contest_ww_cw", &EuropeDL, "K1AR", "20M", "CW", nullptr, 3, "<LAST_NR>5", "5\nK",
     "other continent; zone 5 plain, though the list says 05"},
    {"contest_ww_cw", &EuropeDL, "F5AA", "20M", "CW", nullptr, 1, "<LAST_NR>14", "14\nF",
     "own continent, European station"},
    {"contest_ww_cw", &EuropeDL, "DL2BB", "20M", "CW", nullptr, 0, "<LAST_NR>14", "14\nDL", "own country"},
    {"contest_ww_ssb", &AmericaK, "VE3AA", "20M", "CW", nullptr, 2, "<LAST_NR>4", "4\nVE",
     "own continent, North American"},
    // A received zone is a number, written as GetFrom_Call writes the zone.
    {"contest_ww_ssb", &AmericaK, "VE3AA", "20M", "CW", "04", 2, "", "4\nVE", "received zone 04 is zone 4"},
    {"contest_ww_ssb", &AmericaK, "VE3AA", "20M", "CW", "4", 2, "", "4\nVE", "and so is 4"},
    {"contest_ww_ssb", &AmericaK, "VE3AA", "20M", "CW", "4 ", 2, "", "4\nVE", "and \"4 \""},
    {"contest_ww_ssb", &AmericaK, "VE3AA", "20M", "CW", "04\n", 2, "", "4\nVE", "and a zone with an empty line"},
    // Anything but a CQ zone is no zone multiplier.
    {"contest_ww_ssb", &AmericaK, "VE3AA", "20M", "CW", "x4", 2, "", " \nVE", "no number: no zone"},
    {"contest_ww_cw", &EuropeDL, "PY2TEST", "20M", "CW", "K1ABC", 3, "", " \nPY", "a call in the zone field"},
    {"contest_ww_cw", &EuropeDL, "PY2TEST", "20M", "CW", "41", 3, "", " \nPY", "no zone 41"},
    {"contest_ww_cw", &EuropeDL, "PY2TEST", "20M", "CW", "0", 3, "", " \nPY", "no zone 0"},
    {"contest_ww_cw", &EuropeDL, "PY2TEST", "20M", "CW", "-5", 3, "", " \nPY", "no negative zone"},
    {"contest_ww_cw", &EuropeDL, "PY2TEST", "20M", "CW", "40", 3, "", "40\nPY", "zone 40"},
    {"contest_ww_ssb", &AmericaK, "QQ1QQ", "20M", "CW", nullptr, 0, "", "", "no country"},
    {"contest_ww_rtty", &EuropeDL, "F5AA", "20M", "CW", nullptr, 2, "<LAST_NR>14", "14\nF", "RTTY: own continent"},
    {"contest_ww_rtty", &EuropeDL, "K1AR", "20M", "CW", nullptr, 3, "<LAST_NR>05\nMA", "05\nK\nMA",
     "W/VE call with call data"},
    {"contest_ww_rtty", &EuropeDL, "K2XX", "20M", "CW", nullptr, 3, "<LAST_NR>05", "05\nK",
     "W/VE call without call data"},
    {"contest_ww_rtty", &EuropeDL, "k1ar", "20M", "CW", nullptr, 3, "<LAST_NR>05", "05\nK",
     "call data keys keep their case"},
    {"contest_ww_rtty", &EuropeDL, "W1SEC", "20M", "CW", nullptr, 3, "<LAST_NR>05", "05\nK",
     "a line after a section header"},
    {"contest_ww_rtty", &EuropeDL, "JA1AA", "20M", "CW", "15\n", 3, "", "15\nJA",
     "DX call, zone and an empty second part"},
    {"contest_ww_rtty", &EuropeDL, "K1AR", "20M", "CW", "5\nMA", 3, "", "05\nK\nMA", "W/VE call with zone and state"},
    {"contest_ww_rtty", &EuropeDL, "K1AR", "20M", "CW", "x5", 3, "", " \nK", "a zone that is no number is none"},
    {"contest_ww_rtty", &EuropeDL, "K1AR", "20M", "CW", "x5\nMA", 3, "", " \nK\nMA", "the state counts all the same"},
    // CQ WW RTTY: 1 point own country, 2 the own continent, 3 another.
    {"contest_ww_rtty", &EuropeDL, "DL2BB", "20M", "RTTY", nullptr, 1, "<LAST_NR>14", "14\nDL", "RTTY: own country"},
    {"contest_ww_rtty", &EuropeDL, "DL2BB", "20M", "RTTY", "14", 1, "", "14\nDL", "RTTY: own country, received"},
    {"contest_ww_rtty", &AmericaK, "W2XX", "20M", "RTTY", "05\nNY", 1, "", "05\nK\nNY", "RTTY: W works W"},
    {"contest_ww_rtty", &AmericaK, "VE3AA", "20M", "RTTY", "04\nON", 2, "", "04\nVE\nON", "RTTY: W works VE"},
    // CQ WW counts the WAE countries besides the DXCC entities, with their
    // continents: IT9 is a country of Europe, IG9 is in Africa, TA1 in Europe.
    {"contest_ww_cw", &EuropeDL, "IT9ABC", "20M", "CW", nullptr, 1, "<LAST_NR>15", "15\n*IT9", "Sicily"},
    {"contest_ww_cw", &EuropeDL, "IG9ABC", "20M", "CW", nullptr, 3, "<LAST_NR>33", "33\n*IG9", "African Italy"},
    {"contest_ww_cw", &EuropeDL, "TA1ABC", "20M", "CW", nullptr, 1, "<LAST_NR>20", "20\n*TA1", "European Turkey"},
    {"contest_ww_cw", &EuropeDL, "TA2ABC", "20M", "CW", nullptr, 3, "<LAST_NR>20", "20\nTA", "Asiatic Turkey"},
    {"contest_ww_ssb", &EuropeDL, "4U1VIC", "20M", "SSB", nullptr, 1, "<LAST_NR>15", "15\n*4U1V",
     "Vienna Intl Ctr, an exact call"},
    {"contest_ww_ssb", &EuropeDL, "GB0SI", "20M", "SSB", nullptr, 1, "<LAST_NR>14", "14\n*GM/S", "Shetland"},
    {"contest_ww_ssb", &EuropeDL, "I1ABC", "20M", "SSB", "15", 1, "", "15\nI", "mainland Italy"},
    {"contest_ww_rtty", &EuropeDL, "IG9ABC", "20M", "RTTY", nullptr, 3, "<LAST_NR>33", "33\n*IG9",
     "RTTY: African Italy"},
    {"contest_ww_rtty", &AmericaK, "TA1ABC", "20M", "RTTY", "20", 3, "", "20\n*TA1", "RTTY: European Turkey"},
    {"contest_ww160_cw", &EuropeDL, "K1AR", "160M", "CW", nullptr, 10, "<LAST_NR>", " \n<LAST_NR>", "160 m: W/VE call"},
    {"contest_ww160_cw", &EuropeDL, "KL7AA", "160M", "CW", nullptr, 10, "<LAST_NR>", " \n<LAST_NR>",
     "Alaska is in the set"},
    {"contest_ww160_cw", &EuropeDL, "F5AA", "160M", "CW", nullptr, 5, "<LAST_NR>14", "F\n ", "160 m: own continent"},
    {"contest_ww160_ssb", &EuropeDL, "DL2BB", "160M", "CW", nullptr, 2, "<LAST_NR>14", "DL\n ", "160 m: own country"},
    {"contest_ww160_ssb", &EuropeDL, "K1AR", "160M", "CW", "MA", 10, "", " \nMA", "160 m: the received area"},
    {"contest_default", &EuropeDL, "K1AR", "20M", "CW", nullptr, -1, "", "",
     "general contest: points left to the host"},
    {"contest_default", &EuropeDL, "K1AR", "20M", "CW", "599 001", -1, "", "", "general contest: with an exchange"},
};

TEST(ContestRules, PointsAndMultipliersFollowTheRules)
{
  ExpectQSOs(QSOs, CaseCount(QSOs));
}

TEST(ContestRules, ZonesAndSerialNumbersAreChecked)
{
  const TCheckCase cases[] = {
      {"contest_ww_cw", "PY2TEST", "K1ABC", 1}, {"contest_ww_cw", "PY2TEST", "11", 0},
      {"contest_ww_cw", "PY2TEST", "05", 0},    {"contest_ww_cw", "PY2TEST", "", 0},
      {"contest_ww_cw", "PY2TEST", "41", 1},    {"contest_ww_ssb", "PY2TEST", "0", 1},
      {"contest_ww_rtty", "K1AR", "x5", 1},     {"contest_ww_rtty", "K1AR", "5", 0},
      {"contest_wpx_cw", "K1AR", "001", 0},     {"contest_wpx_ssb", "K1AR", "K1ABC", 1},
      {"contest_wpx_rtty", "K1AR", "12A", 1},   {"contest_wpx_cw", "K1AR", "", 0},
  };
  ExpectChecks(cases, CaseCount(cases));
}

TEST(ContestRules, MissingConfigurationLeavesTheStationEmpty)
{
  PrepareHost();
  TLoadedPlugin plugin(QStringLiteral("contest_ww_cw"));
  plugin.Library().PluginSetContestData(QStringLiteral("/nonexistent/"), QStringLiteral("none"), QString());
  QString received;
  QString mults;
  // No continent of our own: every country counts as another continent.
  EXPECT_EQ(plugin.Library().PluginGetFrom_Call("DL2BB", "20M", "CW", true, received, mults), 3);
  EXPECT_TRUE(plugin.Library().BuildSentExchange("DL2BB", "20M", "CW", true).isEmpty());
}

TEST(ContestRules, ReloadingForgetsTheStation)
{
  PrepareHost();
  {
    TLoadedPlugin plugin(QStringLiteral("contest_ww_cw"));
    plugin.SetStation(EuropeDL);
    EXPECT_EQ(plugin.Library().BuildSentExchange("DL2BB", "20M", "CW", true), QStringLiteral("14"));
  }
  TLoadedPlugin again(QStringLiteral("contest_ww_cw"));
  EXPECT_TRUE(again.Library().BuildSentExchange("DL2BB", "20M", "CW", true).isEmpty());
}

TEST(ContestRules, HostCountryDataFillsAllButTheArea)
{
  PrepareHost();
  TCountryData_ data{};
  data.Area = u'7';
  data.MainPref = ToWideStr(QStringLiteral("old"));  // replaced, not leaked
  HostFunctions().HostGetCountryData(&data, TWideArg(QStringLiteral("k1ar")), 0);
  EXPECT_EQ(FromWideStr(data.MainPref).toStdString(), "K");
  EXPECT_EQ(FromWideStr(data.Continent).toStdString(), "NA");
  EXPECT_EQ(data.WAZ, 5);
  EXPECT_EQ(data.Area, u'7');
  for (TWideStr* field : {&data.MainPref, &data.Prefix, &data.HomeCall, &data.Country, &data.Continent, &data.State}) {
    WideStrAssign(field, nullptr);
  }
}

}  // namespace
