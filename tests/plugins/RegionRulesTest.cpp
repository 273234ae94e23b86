// The RDA, Russian DX, Russian WW PSK and Ukrainian DX contests: home
// stations send a region code, the rest a serial number. Call data come from
// the fixtures RDA.dom and contest_russian_dx.dom.

#include "tests/plugins/PluginTestSupport.h"

#include <gtest/gtest.h>

namespace {

// State and County are separate fields that the contests combine differently: RDA sends both as
// "MA12", while the PSK contest sends just "MA".
const TStationSetup MoscowUA = {"UA", "EU", "16", "MA", "12"};
// The Asiatic side of Russia, with its own main prefix UA9. Its district number 05 must not show
// up in the Russian DX exchange, which is "NS".
const TStationSetup SiberiaUA9 = {"UA9", "AS", "17", "NS", "05"};
// Has a region but no county, which is enough for the Ukrainian contest: it sends "KV".
const TStationSetup KyivUR = {"UR", "EU", "16", "KV"};

// Each contest has a row for a foreign station, which sends a serial number, and one for a home
// station, which sends its region. In RDA the station also changes the kinds: the German one has
// RDA:0 alone, while the Moscow one has Country:1 in front, so the district moves from the first
// line of the multiplier text to the second. None of the kinds here has a list of values, so Lists
// is empty for one kind and a bare comma for two.
const TDescription Descriptions[] = {
    {"contest_districts", &EuropeDL, "RDA Contest", "10M,15M,20M,40M,80M,160M", "CW,SSB", "Send|Exch|", "RDA:0", "",
     "<NUMBER_QSO>"},
    {"contest_districts", &MoscowUA, nullptr, "", "", "Send|Exch|", "Country:1,RDA:0", ",", "MA12"},
    {"contest_russian_dx", &EuropeDL, "Russian DX Contest", "10M,15M,20M,40M,80M,160M", "CW,SSB", "Send|Exch|",
     "Country:1,Oblast:1", ",", "<NUMBER_QSO>"},
    {"contest_russian_dx", &SiberiaUA9, nullptr, "", "", "Send|Exch|", "Country:1,Oblast:1", ",", "NS"},
    {"contest_psk_worldwide", &EuropeDL, "Russian WW PSK Contest", "10M,15M,20M,40M,80M,160M", "BPSK31,BPSK63,BPSK125",
     "№ QSO|Exch|", "Country:2,Oblast:2", ",", "<NUMBER_QSO>"},
    {"contest_psk_worldwide", &MoscowUA, nullptr, "", "", "Oblast|Exch|", "Country:2,Oblast:2", ",", "MA"},
    {"contest_ukrainian_dx", &EuropeDL, "Ukrainian DX Contest", "10M,15M,20M,40M,80M,160M", "CW,SSB", "Send|Exch|",
     "Country:1,Oblast:1", ",", "<NUMBER_QSO>"},
    {"contest_ukrainian_dx", &KyivUR, nullptr, "", "", "Send|Exch|", "Country:1,Oblast:1", ",", "KV"},
};

// The home rows leave out name, bands and modes, which the foreign row of the same plug-in has
// already checked.
TEST(RegionRules, EachPluginDescribesItsContest)
{
  ExpectDescriptions(Descriptions, CaseCount(Descriptions));
}

// In the multiplier text an empty line and a line with a space are different things. "UA\n" means
// that a region is due but not known yet, while "F\n " means that the call has no region to count.
// A region in the call data is filled in ahead: RA3AAA gives "<LAST_NR>MO51", but "ra3aaa" finds
// no district and still scores 10, because the country is recognised in lower case too. In the PSK
// contest the band matters: a station on the own continent gives 3 points on 20M and 6 on 40M or
// 160M.
const TQSOCase QSOs[] = {
    // RDA, DX station.
    {"contest_districts", &EuropeDL, "UA3AA", "20M", "CW", nullptr, 10, "<LAST_NR>", "<LAST_NR>", "Russian call"},
    {"contest_districts", &EuropeDL, "UA2FA", "20M", "CW", nullptr, 10, "<LAST_NR>", "<LAST_NR>", "Kaliningrad"},
    {"contest_districts", &EuropeDL, "UA9AA", "20M", "CW", nullptr, 10, "<LAST_NR>", "<LAST_NR>", "Asiatic Russia"},
    {"contest_districts", &EuropeDL, "RA3AAA", "20M", "CW", nullptr, 10, "<LAST_NR>MO51", "<LAST_NR>MO51",
     "district from RDA.dom"},
    {"contest_districts", &EuropeDL, "ra3aaa", "20M", "CW", nullptr, 10, "<LAST_NR>", "<LAST_NR>",
     "call data keys keep their case"},
    {"contest_districts", &EuropeDL, "RA3BBB", "20M", "CW", nullptr, 10, "<LAST_NR>", "<LAST_NR>",
     "a line after a section header is not call data"},
    {"contest_districts", &EuropeDL, "F5AA", "20M", "CW", nullptr, 0, "", "", "DX works DX"},
    {"contest_districts", &EuropeDL, "UA3AA", "20M", "CW", "MO51", 10, "", "MO51", "received district"},
    {"contest_districts", &EuropeDL, "F5AA", "20M", "CW", "001", 0, "", "", "DX works DX, with exchange"},
    // RDA, home station.
    {"contest_districts", &MoscowUA, "UA3AA", "20M", "CW", nullptr, 1, "<LAST_NR>", " \n<LAST_NR>", "home, Europe"},
    {"contest_districts", &MoscowUA, "UA2FA", "20M", "CW", nullptr, 1, "<LAST_NR>", "UA2\n<LAST_NR>",
     "Kaliningrad counts as a country"},
    {"contest_districts", &MoscowUA, "UA9AA", "20M", "CW", nullptr, 2, "<LAST_NR>", " \n<LAST_NR>", "home, Asia"},
    {"contest_districts", &MoscowUA, "F5AA", "20M", "CW", nullptr, 3, "", "F\n ", "other call, own continent"},
    {"contest_districts", &MoscowUA, "JA1AA", "20M", "CW", nullptr, 5, "", "JA\n ", "other call, other continent"},
    {"contest_districts", &MoscowUA, "UA2FA", "20M", "CW", "KA01", 1, "", "UA2\nKA01", "Kaliningrad, received"},
    {"contest_districts", &MoscowUA, "UA3AA", "20M", "CW", "MO51", 1, "", " \nMO51", "home call, received"},
    {"contest_districts", &MoscowUA, "F5AA", "20M", "CW", "001", 3, "", "F\n ", "other call, received"},
    // Russian DX.
    {"contest_russian_dx", &EuropeDL, "UA3AA", "20M", "CW", nullptr, 10, "<LAST_NR>MA", "UA\nMA",
     "region from the call data"},
    {"contest_russian_dx", &EuropeDL, "DL2BB", "20M", "CW", nullptr, 2, "", "DL\n ", "DX: own country"},
    {"contest_russian_dx", &EuropeDL, "F5AA", "20M", "CW", nullptr, 3, "", "F\n ", "DX: own continent"},
    {"contest_russian_dx", &EuropeDL, "K1AR", "20M", "CW", nullptr, 5, "", "K\n ", "DX: other continent"},
    {"contest_russian_dx", &MoscowUA, "UA9AA", "20M", "CW", nullptr, 5, "<LAST_NR>", "UA9\n", "home, other continent"},
    {"contest_russian_dx", &MoscowUA, "UA3AA", "20M", "CW", nullptr, 2, "<LAST_NR>MA", "UA\nMA", "home, Europe"},
    {"contest_russian_dx", &MoscowUA, "F5AA", "20M", "CW", nullptr, 3, "", "F\n ", "home works Europe"},
    {"contest_russian_dx", &MoscowUA, "UA3AA", "20M", "CW", "MA", 2, "", "UA\nMA", "received region"},
    {"contest_russian_dx", &MoscowUA, "F5AA", "20M", "CW", "001", 3, "", "F\n ", "other call, received"},
    // Russian WW PSK.
    {"contest_psk_worldwide", &EuropeDL, "DL2BB", "80M", "BPSK31", nullptr, 2, "", "DL\n ", "own country, 80 m"},
    {"contest_psk_worldwide", &EuropeDL, "K1AR", "20M", "BPSK31", nullptr, 5, "", "K\n ", "other continent"},
    {"contest_psk_worldwide", &EuropeDL, "F5AA", "40M", "BPSK63", nullptr, 6, "", "F\n ", "own continent, 40 m"},
    {"contest_psk_worldwide", &EuropeDL, "UA3AA", "20M", "BPSK31", nullptr, 3, "<LAST_NR>", "UA\n",
     "home call: its state from the country data (none here)"},
    {"contest_psk_worldwide", &EuropeDL, "UA3AA", "160M", "BPSK31", "MA", 6, "", "UA\nMA", "received region"},
    // Ukrainian DX.
    {"contest_ukrainian_dx", &KyivUR, "JA1AA", "20M", "CW", nullptr, 3, "", "JA\n ", "home works Asia"},
    {"contest_ukrainian_dx", &KyivUR, "F5AA", "20M", "CW", nullptr, 2, "", "F\n ", "home works Europe"},
    {"contest_ukrainian_dx", &KyivUR, "UR5AA", "20M", "CW", nullptr, 1, "", "UR\n", "home works home"},
    {"contest_ukrainian_dx", &EuropeDL, "UR5AA", "20M", "CW", nullptr, 10, "", "UR\n", "DX works home"},
    {"contest_ukrainian_dx", &EuropeDL, "DL2BB", "20M", "CW", nullptr, 1, "", "DL\n ", "DX: own country"},
    {"contest_ukrainian_dx", &EuropeDL, "F5AA", "20M", "CW", nullptr, 2, "", "F\n ", "DX: own continent"},
    {"contest_ukrainian_dx", &EuropeDL, "K1AR", "20M", "CW", nullptr, 3, "", "K\n ", "DX: other continent"},
    {"contest_ukrainian_dx", &EuropeDL, "UR5AA", "20M", "CW", "KV", 10, "", "UR\nKV", "received oblast"},
};

// The station of a row decides its rules. In RDA, UA2FA gives the German station 10 points and a
// district, while it gives the Moscow station 1 point and also counts as the country UA2.
TEST(RegionRules, PointsAndMultipliersFollowTheRules)
{
  ExpectQSOs(QSOs, CaseCount(QSOs));
}

// Which form is accepted depends on the country of the call: a Russian call must give a district
// and other calls a number. So "123" is refused from UA3AA and accepted from DL2BB.
TEST(RegionRules, RDAChecksTheDistrictOrTheNumber)
{
  // A district is two capital letters followed by two digits, so "ab12" fails on its case and
  // "A1B2" on its order. For other calls "12A" fails because it is not all digits. QQ1QQ has no
  // country and is treated like a foreign call. An empty exchange is accepted, as nothing has been
  // entered yet. The last row shows that the Russian DX plug-in does not refuse even "x".
  const TCheckCase cases[] = {
      {"contest_districts", "UA3AA", "AB12", 0}, {"contest_districts", "UA3AA", "ab12", 1},
      {"contest_districts", "UA3AA", "A1B2", 1}, {"contest_districts", "UA3AA", "123", 1},
      {"contest_districts", "UA3AA", "", 0},     {"contest_districts", "DL2BB", "123", 0},
      {"contest_districts", "DL2BB", "12A", 1},  {"contest_districts", "QQ1QQ", "123", 0},
      {"contest_russian_dx", "UA3AA", "x", 0},
  };
  ExpectChecks(cases, CaseCount(cases));
}

}  // namespace
