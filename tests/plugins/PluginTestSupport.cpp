#include "tests/plugins/PluginTestSupport.h"

#include "Utils/IniFile.h"
#include "contest/PluginHost.h"
#include "refdata/CountryLoader.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

QString ShippedPluginPath(const QString& Name)
{
  return TestProgramFolder() + QStringLiteral("/Contests/") + Name + QStringLiteral(".so");
}

namespace {

// The built plug-ins, copied once into this test process's program folder.
void CopyBuiltPlugins()
{
  const QString target = TestProgramFolder() + QStringLiteral("/Contests");
  ASSERT_TRUE(QDir().mkpath(target));
  const QDir built(QStringLiteral(ZELQO_BUILT_PLUGINS));
  for (const QString& name : built.entryList({QStringLiteral("*.so")}, QDir::Files)) {
    QFile::remove(target + QLatin1Char('/') + name);
    ASSERT_TRUE(QFile::copy(built.filePath(name), target + QLatin1Char('/') + name)) << name.toStdString();
  }
}

}  // namespace

void PrepareHost()
{
  static const bool copied = [] {
    CopyBuiltPlugins();
    return true;
  }();
  (void)copied;
  static const bool loaded = LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0);
  ASSERT_TRUE(loaded);
  InitHostFunctions();
}

TLoadedPlugin::TLoadedPlugin(const QString& Name)
{
  QString error;
  EXPECT_TRUE(FLibrary.Load(ShippedPluginPath(Name), error)) << error.toStdString();
}

void TLoadedPlugin::SetStation(const TStationSetup& Station, const QString& UserExchange)
{
  const QString folder = FData.filePath(QStringLiteral("Contests/station"));
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    TQZIniFile ini(folder + QStringLiteral("/Contest.ini"));
    const QString section = QStringLiteral("StationSetup");
    ini.WriteString(section, QStringLiteral("Country"), QString::fromLatin1(Station.Country));
    ini.WriteString(section, QStringLiteral("Continent"), QString::fromLatin1(Station.Continent));
    ini.WriteString(section, QStringLiteral("WAZ"), QString::fromLatin1(Station.WAZ));
    ini.WriteString(section, QStringLiteral("State"), QString::fromLatin1(Station.State));
    ini.SaveAnyWay();
  }
  FLibrary.PluginSetContestData(FData.path() + QLatin1Char('/'), QStringLiteral("station"), UserExchange);
}
