// The St Petersburg VHF cup: points by the distance between the own locator
// (the user exchange) and the received one, weighted by band.

#include "tests/plugins/PluginTestSupport.h"

#include <gtest/gtest.h>

namespace {

// 10-character locators on one meridian, 5205/5760 degree apart: 100.4 km.
const TStationSetup Base = {"", "", "", "", "", "", "KP50AA00AA"};
const TStationSetup Square = {"", "", "", "", "", "", "KP50"};
const TStationSetup Unusable = {"", "", "", "", "", "", "ZZ99"};

TEST(VHFCup, DescribesItsContest)
{
  const TDescription descriptions[] = {
      {"contest_spb_vhf_cup", &Square, "Open VHF Cup St Peterburg", "2M,70CM,23CM", "CW,FM,SSB", "Nr|Nr|WWLoc", "", "",
       "<NUMBER_QSO> KP50"},
  };
  ExpectDescriptions(descriptions, CaseCount(descriptions));
}

const TQSOCase QSOs[] = {
    {"contest_spb_vhf_cup", &Base, "RA1AA", "23CM", "CW", "001\nKP50AV06AV", 400, "", "", "100.4 km on 23 cm"},
    {"contest_spb_vhf_cup", &Base, "RA1AA", "70CM", "CW", "001\nKP50AV06AV", 200, "", "", "100.4 km on 70 cm"},
    {"contest_spb_vhf_cup", &Square, "RA1AA", "2M", "FM", "001\nKP51", 111, "", "",
     "both at their squares' centres, one degree apart"},
    {"contest_spb_vhf_cup", &Square, "RA1AA", "2M", "FM", "001\nKP50", 0, "", "", "the own locator"},
    {"contest_spb_vhf_cup", &Square, "RA1AA", "2M", "FM", "001", 0, "", "", "no locator received"},
    {"contest_spb_vhf_cup", &Square, "RA1AA", "2M", "FM", "001\nKP5", 0, "", "", "a bad received locator"},
    {"contest_spb_vhf_cup", &Unusable, "RA1AA", "2M", "FM", "001\nKP51", 0, "", "", "a bad own locator"},
    {"contest_spb_vhf_cup", &Square, "RA1AA", "2M", "FM", nullptr, 0, "", "", "no exchange yet"},
};

TEST(VHFCup, PointsAreTheDistanceWeightedByBand)
{
  ExpectQSOs(QSOs, CaseCount(QSOs));
}

}  // namespace
