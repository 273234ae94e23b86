// The ARRL DX and 10 m contests: home (United States, Canada, and Mexico in
// 10 m) against the rest of the world.

#include "tests/plugins/PluginTestSupport.h"

#include <gtest/gtest.h>

namespace {

const TStationSetup HawaiiKH6 = {"KH6", "OC", "31", "HI"};

const TDescription Descriptions[] = {
    {"contest_dx_league_ssb", &EuropeDL, "ARRL DX Contest (SSB)", "10M,15M,20M,40M,80M,160M", "SSB", "Exch|Exch|",
     "Area:1", "", "<USER_EXCHANGE>"},
    {"contest_dx_league_cw", &EuropeDL, "ARRL DX Contest (CW)", "10M,15M,20M,40M,80M,160M", "CW", "Exch|Exch|",
     "Area:1", "", "<USER_EXCHANGE>"},
    {"contest_dx_league_cw", &HawaiiKH6, nullptr, "", "", "Area|Exch|", "DXCC:1", "", "<USER_EXCHANGE>"},
    {"contest_ten_metres", &EuropeDL, "ARRL 10M", "10M", "CW,SSB", "Nr|Exch|", "DXCC:2,Area:2", ",", "<NUMBER_QSO>"},
    {"contest_ten_metres", &AmericaK, nullptr, "", "", "Area|Exch|", "DXCC:2,Area:2", ",", "<USER_EXCHANGE>"},
};

TEST(ARRLRules, EachPluginDescribesItsContest)
{
  ExpectDescriptions(Descriptions, CaseCount(Descriptions));
}

const TQSOCase QSOs[] = {
    {"contest_dx_league_cw", &EuropeDL, "K1AR", "20M", "CW", nullptr, 3, "<LAST_NR>", "<LAST_NR>", "DX works home"},
    {"contest_dx_league_cw", &EuropeDL, "KL7AA", "20M", "CW", nullptr, 3, "<LAST_NR>", "<LAST_NR>",
     "Alaska is home though its main prefix is KL"},
    {"contest_dx_league_cw", &EuropeDL, "KH6AA", "20M", "CW", nullptr, 3, "<LAST_NR>", "<LAST_NR>", "Hawaii is home"},
    {"contest_dx_league_cw", &EuropeDL, "F5AA", "20M", "CW", nullptr, 0, "", "", "DX works DX"},
    {"contest_dx_league_ssb", &AmericaK, "DL2BB", "20M", "SSB", nullptr, 3, "", "DL", "home works DX"},
    {"contest_dx_league_ssb", &AmericaK, "VE3AA", "20M", "SSB", nullptr, 0, "", "", "home works home"},
    {"contest_dx_league_ssb", &HawaiiKH6, "W6AA", "20M", "SSB", nullptr, 0, "", "", "Hawaii works home"},
    {"contest_dx_league_ssb", &AmericaK, "QQ1QQ", "20M", "SSB", nullptr, 0, "", "", "no country"},
    {"contest_dx_league_cw", &EuropeDL, "K1AR", "20M", "CW", "MA", 3, "", "MA", "DX: the received area"},
    {"contest_dx_league_cw", &AmericaK, "DL2BB", "20M", "CW", "100", 3, "", "DL", "home: the country"},
    {"contest_dx_league_cw", &AmericaK, "W1AW", "20M", "CW", "CT", 0, "", "", "home works home, with exchange"},
    {"contest_ten_metres", &EuropeDL, "F5AA", "10M", "CW", nullptr, 4, "", "F\n ", "DX works DX, CW"},
    {"contest_ten_metres", &EuropeDL, "F5AA", "10M", "SSB", nullptr, 2, "", "F\n ", "SSB"},
    {"contest_ten_metres", &EuropeDL, "XE1AA", "10M", "CW", nullptr, 4, "<LAST_NR>", " \n<LAST_NR>", "Mexico: home"},
    {"contest_ten_metres", &AmericaK, "K1AR", "10M", "SSB", "MA", 2, "", " \nMA", "home call: received area"},
    {"contest_ten_metres", &AmericaK, "DL2BB", "10M", "CW", "001", 4, "", "DL\n ", "DX call: its country"},
};

TEST(ARRLRules, PointsAndMultipliersFollowTheRules)
{
  ExpectQSOs(QSOs, CaseCount(QSOs));
}

}  // namespace
