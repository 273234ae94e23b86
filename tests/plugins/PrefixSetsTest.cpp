// Every country a prefix set of the rules means is found by its calls in the
// real country file: a member that is no main prefix there never matches.

#include "contest/PluginHost.h"
#include "contest/PluginString.h"
#include "plugins/frame/PrefixSets.h"
#include "tests/plugins/PluginTestSupport.h"

#include <gtest/gtest.h>

namespace {

QString MainPrefixOf(const char* Call)
{
  TCountryData_ data{};
  HostFunctions().HostGetCountryData(&data, TWideArg(QString::fromLatin1(Call)), 0);
  const QString mainPref = FromWideStr(data.MainPref);
  for (TWideStr* field : {&data.MainPref, &data.Prefix, &data.HomeCall, &data.Country, &data.Continent, &data.State}) {
    WideStrAssign(field, nullptr);
  }
  return mainPref;
}

TEST(PrefixSets, EachCountryOfASetIsFoundByItsCalls)
{
  PrepareHost();
  struct TCase {
    const char* Set;
    QStringList Members;
    std::vector<const char*> Calls;  // one call of each country the set means
  };
  const TCase cases[] = {
      {"Russia", RussiaSet(), {"UA3AA", "UA2FA", "UA9AA"}},
      {"Spain", SpainSet(), {"EA1AA", "EA6AA", "EA8AA", "EA9AA"}},
      {"W/VE (CQ WW RTTY)", WWRttySet(), {"K1AR", "KL7AA", "VE3AA"}},
      {"W/VE (CQ WW 160 m)", WW160Set(), {"K1AR", "KL7AA", "VE3AA"}},
      {"W/VE (ARRL DX)", ArrlDXSet(), {"K1AR", "KH6AA", "KL7AA", "VE3AA"}},
      {"W/VE/XE (ARRL 10 m)", ArrlTenSet(), {"K1AR", "KH6AA", "KL7AA", "VE3AA", "XE1AA"}},
      {"call areas (EA RTTY)", CallAreaSet(), {"K1AR", "VE3AA", "JA1AA", "VK2AA"}},
      {"Ukraine", SingleCountrySet("UR"), {"UR5AA"}},
      {"Bulgaria", SingleCountrySet("LZ"), {"LZ1AA"}},
      {"Netherlands", SingleCountrySet("PA"), {"PA3AA"}},
      {"Hungary", SingleCountrySet("HA"), {"HA5AA"}},
  };
  for (const TCase& c : cases) {
    for (const char* call : c.Calls) {
      EXPECT_TRUE(c.Members.contains(MainPrefixOf(call)))
          << c.Set << ": " << call << " is " << MainPrefixOf(call).toStdString();
    }
  }
}

}  // namespace
