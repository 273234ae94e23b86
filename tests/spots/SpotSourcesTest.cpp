#include "spots/SpotSources.h"

#include "Utils/IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SpotSources, InitReadsTheSourceSettingsAndTheMapFlagIsWrittenBack)
{
  QTemporaryDir folder;
  TQZIniFile settings(folder.filePath(QStringLiteral("SpotMachine.ini")));
  settings.WriteInteger(QStringLiteral("SpotMachineForm"), QStringLiteral("Telnet2_GetSpotType"), 2);
  settings.WriteString(QStringLiteral("SpotMachineForm"), QStringLiteral("Telnet2_SpotSuffix"), QStringLiteral("-2"));
  settings.WriteBool(QStringLiteral("TelnetSetup"), QStringLiteral("ShowSelfSpotFromTelnet2"), true);
  settings.WriteInteger(QStringLiteral("SpotMachineForm"), QStringLiteral("WWWCluster_GetSpotType"), 7);

  const QString idents[] = {QString(), "Telnet", "Telnet2", "Telnet3", "WWWCluster"};
  for (int source = 1; source <= 4; ++source) {
    SpotSources[size_t(source)].Init(source, settings);
    EXPECT_EQ(SpotSources[size_t(source)].FIdent, idents[source]);
  }
  const std::shared_ptr<const TSpotSourceSettings> second = SpotSources[2].Settings();
  EXPECT_EQ(second->FGetSpotType, gstAlarmedColored);
  EXPECT_EQ(second->FSpotSuffix, QStringLiteral("-2"));
  EXPECT_TRUE(second->FShowSelfSpotOnMap);
  EXPECT_EQ(SpotSources[1].Settings()->FGetSpotType, gstAll);
  EXPECT_FALSE(SpotSources[1].Settings()->FShowSelfSpotOnMap);
  // A value outside the three types reads as the default.
  EXPECT_EQ(SpotSources[4].Settings()->FGetSpotType, gstAll);

  const std::shared_ptr<const TSpotSourceSettings> third = SpotSources[3].Settings();
  SpotSources[3].SetShowSelfSpotOnMap(true);
  EXPECT_TRUE(settings.ReadBool(QStringLiteral("TelnetSetup"), QStringLiteral("ShowSelfSpotFromTelnet3"), false));
  // A change publishes new settings: a snapshot already taken stays as it was.
  EXPECT_TRUE(SpotSources[3].Settings()->FShowSelfSpotOnMap);
  EXPECT_FALSE(third->FShowSelfSpotOnMap);

  SpotSources[1].SetConnection(QStringLiteral("dx.example"), 7300);
  EXPECT_EQ(SpotSources[1].Host(), QStringLiteral("dx.example"));
  EXPECT_EQ(SpotSources[1].Port(), 7300);
}

}  // namespace
