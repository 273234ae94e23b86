// The WPX contests: the prefix computed from the call, and points by
// continent, country and band.

#include "tests/plugins/PluginTestSupport.h"

#include <gtest/gtest.h>

namespace {

const TDescription Descriptions[] = {
    {"contest_wpx_cw", &EuropeDL, "CQ WPX CW", "10M,15M,20M,40M,80M,160M", "CW", "№ QSO|Exch|", "Prefix:0", "",
     "<NUMBER_QSO>"},
    {"contest_wpx_ssb", &EuropeDL, "CQ WPX SSB", "10M,15M,20M,40M,80M,160M", "SSB", "№ QSO|Exch|", "Prefix:0", "",
     "<NUMBER_QSO>"},
    {"contest_wpx_rtty", &AmericaK, "CQ WW RTTY WPX", "10M,15M,20M,40M,80M", "RTTY", "№ QSO|Exch|", "Prefix:0", "",
     "<NUMBER_QSO>"},
};

TEST(WPXRules, EachPluginDescribesItsContest)
{
  ExpectDescriptions(Descriptions, CaseCount(Descriptions));
}

const TQSOCase QSOs[] = {
    {"contest_wpx_cw", &EuropeDL, "N8BJQ", "20M", "CW", nullptr, 3, "", "N8", "other continent"},
    {"contest_wpx_cw", &EuropeDL, "N8BJQ", "40M", "CW", nullptr, 6, "", "N8", "other continent, low band"},
    {"contest_wpx_cw", &EuropeDL, "DL2BB", "40M", "CW", nullptr, 1, "", "DL2", "own country: 1 on a low band too"},
    {"contest_wpx_cw", &EuropeDL, "F5AA", "20M", "CW", nullptr, 1, "", "F5", "Europe, other country"},
    {"contest_wpx_cw", &EuropeDL, "F5AA", "80M", "CW", nullptr, 2, "", "F5", "Europe, other country, low band"},
    {"contest_wpx_ssb", &AmericaK, "VE3AA", "20M", "SSB", nullptr, 2, "", "VE3", "North America, other country"},
    {"contest_wpx_ssb", &AmericaK, "VE3AA", "160M", "SSB", nullptr, 4, "", "VE3", "North America, 160 m"},
    {"contest_wpx_ssb", &AmericaK, "WD8AAA", "40M", "SSB", nullptr, 1, "", "WD8", "own country"},
    {"contest_wpx_ssb", &AmericaK, "QQ1QQ", "20M", "SSB", nullptr, 0, "", "", "no country"},
    {"contest_wpx_cw", &EuropeDL, "N8BJQ", "40M", "CW", "001", 6, "", "N8", "the serial number changes nothing"},
    {"contest_wpx_rtty", &EuropeDL, "DL2BB", "80M", "RTTY", nullptr, 2, "", "DL2", "RTTY: own country, low band"},
    {"contest_wpx_rtty", &EuropeDL, "DL2BB", "20M", "RTTY", nullptr, 1, "", "DL2", "RTTY: own country"},
    {"contest_wpx_rtty", &EuropeDL, "F5AA", "40M", "RTTY", nullptr, 4, "", "F5", "RTTY: own continent, low band"},
    {"contest_wpx_rtty", &EuropeDL, "F5AA", "20M", "RTTY", nullptr, 2, "", "F5", "RTTY: own continent"},
    {"contest_wpx_rtty", &EuropeDL, "K1AR", "80M", "RTTY", nullptr, 6, "", "K1", "RTTY: other continent, low band"},
};

TEST(WPXRules, PointsAndMultipliersFollowTheRules)
{
  ExpectQSOs(QSOs, CaseCount(QSOs));
}

TEST(WPXRules, ThePrefixComesFromTheCall)
{
  PrepareHost();
  // The examples of the CQ WPX rules first, then the kinds of call that
  // once went wrong.
  const char* const cases[][2] = {
      {"N8BJQ", "N8"},       {"WD8AAA", "WD8"},   {"HG19XX", "HG19"},
      {"LY1000X", "LY1000"}, {"XEFTJW", "XE0"},  // no numeral: zero behind the first two letters
      {"PA/N8BJQ", "PA0"},   {"N8BJQ/PA", "PA0"}, {"N8BJQ/KH9", "KH9"},
      {"W1AW/4", "W4"},      {"K1ABC/P", "K1"},   {"K1ABC/QRP", "K1"},
      {"K1ABC/M", "K1"},     {"K1ABC/A", "K1"},   {"K1ABC/J", "K1"},  // licence classes are no prefixes
      {"OH2ABC/E", "OH2"},   {"ES2O/B", "ES2"},                       // nor is a beacon's /B
      {"F/G3ABC", "F0"},                                              // a single letter in front is
      {"9A/EI8KW", "9A0"},                                            // a designator whose only digit leads
      {"4X/N8BJQ", "4X0"},   {"6Y/K1ABC", "6Y0"}, {"9A1AA", "9A1"},
      {"4X4AA", "4X4"},      {"3DA0RS", "3DA0"},  {"2E0ABC", "2E0"},
  };
  TLoadedPlugin plugin(QStringLiteral("contest_wpx_cw"));
  plugin.SetStation(EuropeDL);
  for (const auto& c : cases) {
    QString received;
    QString mults;
    plugin.Library().PluginGetFrom_Call(c[0], "20M", "CW", true, received, mults);
    EXPECT_EQ(mults.toStdString(), c[1]) << c[0];
  }
}

}  // namespace
