// The rules of the CQ World Wide plug-ins and the general contest, with calls
// looked up through the host in the public country file.

#include "contest/PluginHost.h"
#include "contest/PluginString.h"
#include "tests/plugins/PluginTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const TStationSetup EuropeDL = {"DL", "EU", "14", ""};
const TStationSetup AmericaK = {"K", "NA", "5", "MA"};

// What a plug-in tells the contest window before the first QSO.
struct TDescription {
  const char* Plugin;
  const char* Name;
  const char* Bands;
  const char* Modes;
  const char* Labels;  // sent|received 1|received 2
  const char* Kinds;   // name:type, ...
  int ZoneListKinds;   // kinds whose list is the zones 01..40
};

const TDescription Descriptions[] = {
    {"contest_ww_ssb", "CQ WW (SSB)", "10M,15M,20M,40M,80M,160M", "SSB", "|WAZ|", "WAZ:1,Country:1", 2},
    {"contest_ww_cw", "CQ WW (CW)", "10M,15M,20M,40M,80M,160M", "CW", "|WAZ|", "WAZ:1,Country:1", 2},
    {"contest_ww_rtty", "CQ WW RTTY", "10M,15M,20M,40M,80M", "RTTY", "|WAZ|State", "WAZ:1,Country:1,State:1", 3},
    {"contest_ww160_ssb", "CQ WW 160m (SSB)", "160M", "SSB", "WAZ|Exch|", "DXCC:0,Area:0", 0},
    {"contest_ww160_cw", "CQ WW 160m (CW)", "160M", "CW", "WAZ|Exch|", "DXCC:0,Area:0", 0},
    {"contest_default", "General contest", "10M,15M,20M,40M,80M,160M", "CW,SSB,RTTY", "SntNr|Rcv1|Rcv2", "General:0",
     0},
};

QStringList Lines(const QString& Text)
{
  return Text.split(QLatin1Char('\n'));
}

TEST(ContestRules, EachPluginDescribesItsContest)
{
  PrepareHost();
  QStringList zones;
  for (int zone = 1; zone <= 40; ++zone) {
    zones << QStringLiteral("%1").arg(zone, 2, 10, QLatin1Char('0'));
  }
  for (const TDescription& d : Descriptions) {
    SCOPED_TRACE(d.Plugin);
    TLoadedPlugin plugin(QString::fromLatin1(d.Plugin));
    plugin.SetStation(EuropeDL);
    TContestPluginLibrary& p = plugin.Library();
    EXPECT_EQ(p.PluginGetContestName().toStdString(), d.Name);
    EXPECT_EQ(Lines(p.PluginGetBandsName(true)).join(',').toStdString(), d.Bands);
    EXPECT_EQ(Lines(p.PluginGetModesName(true)).join(',').toStdString(), d.Modes);
    QString sent, rcv1, rcv2;
    p.PluginGetLabelsCaption(sent, rcv1, rcv2, true);
    EXPECT_EQ(QStringList({sent, rcv1, rcv2}).join('|').toStdString(), d.Labels);
    QStringList kinds;
    int zoneLists = 0;
    for (int kind = 0; kind < p.PluginGetMultsCount(true); ++kind) {
      QString name;
      const int type = p.PluginGetMultsName(kind, name, true);
      kinds << name + QLatin1Char(':') + QString::number(type);
      zoneLists += Lines(p.PluginGetMultsList(kind, true)) == zones ? 1 : 0;
    }
    EXPECT_EQ(kinds.join(',').toStdString(), d.Kinds);
    EXPECT_EQ(zoneLists, d.ZoneListKinds);
  }
  TLoadedPlugin general(QStringLiteral("contest_default"));
  EXPECT_EQ(general.Library().PluginGetMultsList(0, true), QStringLiteral("G\ne\nn\ne\nr\na\nl"));
}

// One QSO through GetFrom_Call (and GetFrom_Call_Nr when Received is set).
struct TQSOCase {
  const char* Plugin;
  const TStationSetup* Station;
  const char* Call;
  const char* Received;  // null: GetFrom_Call
  int Points;
  const char* Template;  // GetFrom_Call only
  const char* MultInfo;
  const char* Why;
};

const TQSOCase QSOs[] = {
    {"contest_ww_cw", &EuropeDL, "K1AR", nullptr, 3, "<LAST_NR>5", "5\nK",
     "other continent; zone 5 plain, though the list says 05"},
    {"contest_ww_cw", &EuropeDL, "F5AA", nullptr, 1, "<LAST_NR>14", "14\nF", "own continent, European station"},
    {"contest_ww_cw", &EuropeDL, "DL2BB", nullptr, 0, "<LAST_NR>14", "14\nDL", "own country"},
    {"contest_ww_ssb", &AmericaK, "VE3AA", nullptr, 2, "<LAST_NR>4", "4\nVE", "own continent, North American"},
    {"contest_ww_ssb", &AmericaK, "VE3AA", "04", 2, "", "04\nVE", "received zone as typed"},
    {"contest_ww_ssb", &AmericaK, "QQ1QQ", nullptr, 0, "", "", "no country"},
    {"contest_ww_rtty", &EuropeDL, "F5AA", nullptr, 2, "<LAST_NR>14", "14\nF", "RTTY: own continent"},
    {"contest_ww_rtty", &EuropeDL, "K1AR", nullptr, 3, "<LAST_NR>05\nMA", "05\nK\nMA", "W/VE call with call data"},
    {"contest_ww_rtty", &EuropeDL, "K2XX", nullptr, 3, "<LAST_NR>05", "05\nK", "W/VE call without call data"},
    {"contest_ww_rtty", &EuropeDL, "k1ar", nullptr, 3, "<LAST_NR>05", "05\nK", "call data keys keep their case"},
    {"contest_ww_rtty", &EuropeDL, "W1SEC", nullptr, 3, "<LAST_NR>05", "05\nK", "a line after a section header"},
    {"contest_ww_rtty", &EuropeDL, "JA1AA", "15\n", 3, "", "15\nJA", "DX call, zone and an empty second part"},
    {"contest_ww_rtty", &EuropeDL, "K1AR", "5\nMA", 3, "", "05\nK\nMA", "W/VE call with zone and state"},
    {"contest_ww_rtty", &EuropeDL, "K1AR", "x5", 3, "", "x5\nK", "a zone that is no number stays as typed"},
    {"contest_ww160_cw", &EuropeDL, "K1AR", nullptr, 10, "<LAST_NR>", " \n<LAST_NR>", "160 m: W/VE call"},
    {"contest_ww160_cw", &EuropeDL, "KL7AA", nullptr, 10, "<LAST_NR>", " \n<LAST_NR>", "Alaska is in the set"},
    {"contest_ww160_cw", &EuropeDL, "F5AA", nullptr, 5, "<LAST_NR>14", "F\n ", "160 m: own continent"},
    {"contest_ww160_ssb", &EuropeDL, "DL2BB", nullptr, 2, "<LAST_NR>14", "DL\n ", "160 m: own country"},
    {"contest_ww160_ssb", &EuropeDL, "K1AR", "MA", 10, "", " \nMA", "160 m: the received area"},
    {"contest_default", &EuropeDL, "K1AR", nullptr, -1, "", "", "general contest: points left to the host"},
    {"contest_default", &EuropeDL, "K1AR", "599 001", -1, "", "", "general contest: with an exchange"},
};

class ContestRulesQSO : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    PrepareHost();
    // The RTTY call data, in the plug-ins' folder, read when the library loads.
    QFile file(TestProgramFolder() + QStringLiteral("/Contests/contest_ww_rtty.dom"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; zone and state of known stations\nK1AR=05MA\n\n[Other]\nW1SEC=05CT\n");
  }
};

TEST_F(ContestRulesQSO, PointsAndMultipliersFollowTheRules)
{
  PrepareHost();
  for (const TQSOCase& q : QSOs) {
    SCOPED_TRACE(q.Why);
    TLoadedPlugin plugin(QString::fromLatin1(q.Plugin));
    plugin.SetStation(*q.Station);
    QString received;
    QString mults;
    if (q.Received == nullptr) {
      EXPECT_EQ(plugin.Library().PluginGetFrom_Call(q.Call, "20M", "CW", true, received, mults), q.Points);
      EXPECT_EQ(received.toStdString(), q.Template);
    } else {
      EXPECT_EQ(plugin.Library().PluginGetFrom_Call_Nr(q.Call, q.Received, "20M", "CW", true, mults), q.Points);
    }
    EXPECT_EQ(mults.toStdString(), q.MultInfo);
  }
}

TEST_F(ContestRulesQSO, SentExchangeFollowsTheStation)
{
  PrepareHost();
  struct TCase {
    const char* Plugin;
    const TStationSetup* Station;
    const char* Sent;
    const char* Label;
  };
  const TCase cases[] = {
      {"contest_ww_cw", &EuropeDL, "14", ""},
      {"contest_ww_rtty", &EuropeDL, "14", ""},
      {"contest_ww_rtty", &AmericaK, "5MA", ""},
      {"contest_ww160_cw", &EuropeDL, "14", "WAZ"},
      {"contest_ww160_cw", &AmericaK, "<USER_EXCHANGE>", "Area"},
      {"contest_default", &EuropeDL, "<USER_EXCHANGE>", "SntNr"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Plugin) + " " + c.Station->Country);
    TLoadedPlugin plugin(QString::fromLatin1(c.Plugin));
    plugin.SetStation(*c.Station);
    EXPECT_EQ(plugin.Library().BuildSentExchange("F5AA", "20M", "CW", true).toStdString(), c.Sent);
    QString sent, rcv1, rcv2;
    plugin.Library().PluginGetLabelsCaption(sent, rcv1, rcv2, true);
    if (*c.Label != 0) {
      EXPECT_EQ(sent.toStdString(), c.Label);
    }
  }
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
