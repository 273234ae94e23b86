// The LZ DX, PACC, HA DX, EA RTTY and IARU HF contests. Call data come from
// the fixtures EA.dom and HQ.dom.

#include "tests/plugins/PluginTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The home stations of the four contests whose rules differ for stations of the host country.
// UserExchange is left empty in them, and the home rows below expect the literal text
// <USER_EXCHANGE> as the sent exchange. The Bulgarian one also has an ITU zone; the others take
// the empty default.
const TStationSetup SofiaLZ = {"LZ", "EU", "20", "", "", "28"};
const TStationSetup DutchPA = {"PA", "EU", "14", ""};
const TStationSetup HungaryHA = {"HA", "EU", "15", ""};
const TStationSetup MadridEA = {"EA", "EU", "14", ""};

// Rows mostly come in pairs: a foreign station with all fields checked, then the home station with
// a null Name, which skips name, bands and modes. The home row shows what changes with the
// station: for LZ the kinds go from LZ:1,ITU:1 to LZ District:1,DXCC:1. Lists has one entry per
// kind, and a kind without values still leaves its comma. So "BU..YA/28," means 28 values for the
// first kind and none for the second, and ",AV..ML/52," means that just the middle one of three
// kinds has a list.
const TDescription Descriptions[] = {
    {"contest_bulgarian_dx", &EuropeDL, "LZ DX Contest", "10M,15M,20M,40M,80M", "CW,SSB", "|Exch|", "LZ:1,ITU:1",
     "BU..YA/28,", "28"},
    {"contest_bulgarian_dx", &SofiaLZ, nullptr, "", "", "|Exch|", "LZ District:1,DXCC:1", "BU..YA/28,",
     "<USER_EXCHANGE>"},
    {"contest_netherlands", &EuropeDL, "PACC Contest", "10M,15M,20M,40M,80M,160M", "CW,SSB", "№ QSO|Exch|", "PA:3",
     "GR..FL/12", "<NUMBER_QSO>"},
    {"contest_netherlands", &DutchPA, nullptr, "", "", "Cnty|Exch|", "PA:3", "GR..FL/12", "<USER_EXCHANGE>"},
    {"contest_hungarian_dx", &EuropeDL, "Hungarian DX Contest", "10M,15M,20M,40M,80M,160M", "CW,SSB", "№ QSO|Exch|",
     "HA:1", "", "<NUMBER_QSO>"},
    {"contest_hungarian_dx", &HungaryHA, nullptr, "", "", "Cnty|Exch|", "HA:1", "", "<USER_EXCHANGE>"},
    {"contest_spanish_rtty", &EuropeDL, "EA RTTY", "10M,15M,20M,40M,80M", "RTTY", "Nr|Exch|",
     "DXCC:1,Provinces:1,Areas:1", ",AV..ML/52,", "<NUMBER_QSO>"},
    {"contest_spanish_rtty", &MadridEA, nullptr, "", "", "Prov|Exch|", "DXCC:1,Provinces:1,Areas:1", ",AV..ML/52,",
     "<USER_EXCHANGE>"},
    {"contest_hf_championship", &EuropeDL, "IARU HF Championship", "10M,15M,20M,40M,80M,160M", "CW,SSB", "|ITU|",
     "ITU:3", "01..90/90", "28"},
};

// CaseCount takes the length from the array type, so a new row is run without a count to keep in
// step.
TEST(NationalRules, EachPluginDescribesItsContest)
{
  ExpectDescriptions(Descriptions, CaseCount(Descriptions));
}

// A null Received asks for points and multipliers from the call alone; otherwise the logged
// exchange is passed too and Template is not compared. MultInfo has one line per multiplier kind,
// in the order of Kinds above, and a single space marks a kind the QSO does not count for. So
// EA1AA worked from Madrid gives "EA\n<LAST_NR>\n ": country EA, the province still to be typed,
// no call area. In the IARU rows a received zone overrides the one from the call: F5AA scores 3 by
// its own zone 27, but 1 when 28 was logged, the zone of the station itself.
const TQSOCase QSOs[] = {
    // LZ DX.
    {"contest_bulgarian_dx", &EuropeDL, "LZ1AA", "20M", "CW", nullptr, 10, "<LAST_NR>", "<LAST_NR>\n ", "LZ call"},
    {"contest_bulgarian_dx", &EuropeDL, "F5AA", "20M", "CW", nullptr, 1, "27", " \n27", "DX: own continent"},
    {"contest_bulgarian_dx", &EuropeDL, "K1AR", "20M", "CW", nullptr, 3, "8", " \n8", "DX: other continent"},
    {"contest_bulgarian_dx", &SofiaLZ, "F5AA", "20M", "CW", nullptr, 1, "27", " \nF", "home counts the country"},
    {"contest_bulgarian_dx", &EuropeDL, "LZ1AA", "20M", "CW", "SF", 10, "", "SF\n ", "received district"},
    {"contest_bulgarian_dx", &EuropeDL, "K1AR", "20M", "CW", "8", 3, "", " \n8", "DX: received zone"},
    {"contest_bulgarian_dx", &SofiaLZ, "K1AR", "20M", "CW", "8", 3, "", " \nK", "home: the country"},
    // PACC.
    {"contest_netherlands", &EuropeDL, "PA3AA", "20M", "CW", nullptr, 1, "<LAST_NR>", "<LAST_NR>", "Dutch call"},
    {"contest_netherlands", &DutchPA, "DL2BB", "20M", "CW", nullptr, 0, "", "", "home works another country"},
    {"contest_netherlands", &EuropeDL, "F5AA", "20M", "CW", nullptr, 0, "", "", "DX works DX"},
    {"contest_netherlands", &EuropeDL, "PA3AA", "20M", "CW", "NH", 1, "", "NH", "received province"},
    {"contest_netherlands", &DutchPA, "DL2BB", "20M", "CW", "001", 0, "", "", "other country, received"},
    // HA DX.
    {"contest_hungarian_dx", &EuropeDL, "HA5AA", "20M", "CW", nullptr, 6, "<LAST_NR>", "<LAST_NR>", "HA call"},
    {"contest_hungarian_dx", &EuropeDL, "F5AA", "20M", "CW", nullptr, 1, "", "", "own continent"},
    {"contest_hungarian_dx", &EuropeDL, "K1AR", "20M", "CW", nullptr, 3, "", "", "other continent"},
    {"contest_hungarian_dx", &EuropeDL, "HA5AA", "20M", "CW", "BP", 6, "", "BP", "received county"},
    {"contest_hungarian_dx", &HungaryHA, "K1AR", "20M", "CW", "001", 3, "", "", "other call, received"},
    // EA RTTY.
    {"contest_spanish_rtty", &MadridEA, "EA1AA", "20M", "RTTY", nullptr, 2, "<LAST_NR>", "EA\n<LAST_NR>\n ",
     "home works home, no call data"},
    {"contest_spanish_rtty", &MadridEA, "EA3XX", "20M", "RTTY", nullptr, 2, "<LAST_NR>B", "EA\n<LAST_NR>B\n ",
     "province from EA.dom"},
    {"contest_spanish_rtty", &EuropeDL, "EA8AA", "20M", "RTTY", nullptr, 3, "<LAST_NR>", "EA8\n<LAST_NR>\n ",
     "DX works the Canaries"},
    {"contest_spanish_rtty", &EuropeDL, "JA1AA", "20M", "RTTY", nullptr, 1, "", "JA\n \nJA1", "JA call area"},
    {"contest_spanish_rtty", &EuropeDL, "K1AR", "20M", "RTTY", nullptr, 1, "", "K\n \nK1", "K call area"},
    {"contest_spanish_rtty", &EuropeDL, "F5AA", "20M", "RTTY", nullptr, 1, "", "F\n \n ", "no area"},
    {"contest_spanish_rtty", &MadridEA, "EA1AA", "20M", "RTTY", "M", 2, "", "EA\nM\n ", "received province"},
    {"contest_spanish_rtty", &MadridEA, "VK2AA", "20M", "RTTY", "001", 1, "", "VK\n \nVK2", "VK, received"},
    // IARU HF.
    {"contest_hf_championship", &EuropeDL, "DA0HQ", "20M", "CW", nullptr, 1, "<LAST_NR>DARC", "DARC",
     "headquarters from HQ.dom"},
    {"contest_hf_championship", &EuropeDL, "QQ1HQ", "20M", "CW", nullptr, 1, "<LAST_NR>XYZ", "XYZ",
     "headquarters without country data"},
    {"contest_hf_championship", &EuropeDL, "DL2BB", "20M", "CW", nullptr, 1, "<LAST_NR>28", "28", "own zone"},
    {"contest_hf_championship", &EuropeDL, "F5AA", "20M", "CW", nullptr, 3, "<LAST_NR>27", "27", "own continent"},
    {"contest_hf_championship", &EuropeDL, "K1AR", "20M", "CW", nullptr, 5, "<LAST_NR>8", "8", "other continent"},
    {"contest_hf_championship", &EuropeDL, "QQ1QQ", "20M", "CW", nullptr, 0, "", "", "no country"},
    {"contest_hf_championship", &EuropeDL, "QQ1QQ", "20M", "CW", "12", 5, "", "12", "no country, other zone"},
    {"contest_hf_championship", &EuropeDL, "F5AA", "20M", "CW", "28", 1, "", "28", "received own zone"},
    // A zone is the number it is: "08" and "8" are one multiplier.
    {"contest_hf_championship", &EuropeDL, "K1AR", "20M", "CW", "08", 5, "", "8", "zone 08 is zone 8"},
    {"contest_hf_championship", &EuropeDL, "K1AR", "20M", "CW", "8", 5, "", "8", "and so is 8"},
    {"contest_hf_championship", &EuropeDL, "DL2BB", "20M", "CW", "028", 1, "", "28", "own zone with zeros"},
    {"contest_hf_championship", &EuropeDL, "F5AA", "20M", "CW", "27", 3, "", "27", "received, own continent"},
    // Headquarters and officials score 1 point, also from a logged exchange.
    {"contest_hf_championship", &EuropeDL, "DA0HQ", "20M", "CW", "DARC", 1, "", "DARC", "logged headquarters"},
    {"contest_hf_championship", &EuropeDL, "W1AW", "20M", "CW", "ARRL", 1, "", "ARRL", "headquarters not in HQ.dom"},
    {"contest_hf_championship", &EuropeDL, "K1ZZ", "20M", "CW", "AC", 1, "", "AC", "administrative council"},
    {"contest_hf_championship", &EuropeDL, "VK3ZZ", "20M", "CW", "R3", 1, "", "R3", "region 3 official"},
    // Anything else is no multiplier and scores as the call's own zone.
    {"contest_hf_championship", &EuropeDL, "PY2TEST", "20M", "CW", "K1ABC", 5, "", " ", "a call in the zone field"},
    {"contest_hf_championship", &EuropeDL, "F5AA", "20M", "CW", "91", 3, "", " ", "no ITU zone 91"},
    {"contest_hf_championship", &EuropeDL, "F5AA", "20M", "CW", "R4", 3, "", " ", "no region 4"},
};

// The same call can appear for two stations, since the station picks the rules: in LZ DX, F5AA
// gives zone 27 to the German station but country F to the Bulgarian one, for 1 point each.
TEST(NationalRules, PointsAndMultipliersFollowTheRules)
{
  ExpectQSOs(QSOs, CaseCount(QSOs));
}

// CheckNr answers 0 for an exchange it accepts and 1 for one it refuses. A refusal does not take
// the points away: in the table above F5AA with zone 91 still scores 3, just without a multiplier.
TEST(NationalRules, IARUAcceptsAnITUZoneOrAHeadquarters)
{
  // The zones are tried at their limits: 90 passes, while 91 and 0 are refused, and a leading zero
  // makes no difference. Officials pass as AC or as a region such as R2, but R4 is refused. A full
  // call such as K1ABC is neither a zone nor a headquarters. The empty exchange gives 0, so a
  // field that has not been filled in yet is not reported as wrong.
  const TCheckCase cases[] = {
      {"contest_hf_championship", "K1AR", "8", 0},     {"contest_hf_championship", "K1AR", "08", 0},
      {"contest_hf_championship", "K1AR", "90", 0},    {"contest_hf_championship", "K1AR", "91", 1},
      {"contest_hf_championship", "K1AR", "0", 1},     {"contest_hf_championship", "PY2TEST", "K1ABC", 1},
      {"contest_hf_championship", "DA0HQ", "DARC", 0}, {"contest_hf_championship", "K1ZZ", "AC", 0},
      {"contest_hf_championship", "K1ZZ", "R2", 0},    {"contest_hf_championship", "K1ZZ", "R4", 1},
      {"contest_hf_championship", "K1AR", "", 0},
  };
  ExpectChecks(cases, CaseCount(cases));
}

// The answer depends on the call as well as on the text: NH passes from PA3AA and is refused from
// DL2BB, which is not Dutch.
TEST(NationalRules, PACCAcceptsOnlyADutchProvince)
{
  // "N" is a single letter and "XX" has the right length but is no province. "R\n" makes sure that
  // a trailing line break is not overlooked, as a pattern ending in $ could do by matching just
  // before it. The Hungarian row is a contrast: that plug-in answers 0 even for "x".
  const TCheckCase cases[] = {
      {"contest_netherlands", "PA3AA", "NH", 0}, {"contest_netherlands", "PA3AA", "XX", 1},
      {"contest_netherlands", "PA3AA", "N", 1},  {"contest_netherlands", "PA3AA", "R\n", 1},
      {"contest_netherlands", "DL2BB", "NH", 1}, {"contest_hungarian_dx", "HA5AA", "x", 0},
  };
  ExpectChecks(cases, CaseCount(cases));
}

}  // namespace
