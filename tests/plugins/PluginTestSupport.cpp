/*
 * Runs tables of expected answers against the real built plug-ins. PrepareHost has to come first:
 * it puts the plug-ins and their call data in the program folder, loads the country tables and
 * fills the host functions. Each Expect... function calls it and then makes a new TLoadedPlugin
 * per row, so a station written for one row does not stay in the folder of the next. SetStation
 * passes the station on through a configuration file in that folder. The trace set for each row
 * names the plug-in and the case when a comparison fails.
 */
#include "tests/plugins/PluginTestSupport.h"

#include "Utils/IniFile.h"
#include "contest/PluginHost.h"
#include "refdata/CountryLoader.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

const TStationSetup EuropeDL = {"DL", "EU", "14", "", "", "28"};
const TStationSetup AmericaK = {"K", "NA", "5", "MA", "", "8"};

QString ShippedPluginPath(const QString& Name)
{
  return TestProgramFolder() + QStringLiteral("/Contests/") + Name + QStringLiteral(".so");
}

namespace {

// Copies every file of Source into Target, replacing older copies.
void CopyFolder(const QString& Source, const QString& Target, const QStringList& Patterns)
{
  ASSERT_TRUE(QDir().mkpath(Target));
  const QDir source(Source);
  for (const QString& name : source.entryList(Patterns, QDir::Files)) {
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first or the
    // assertion below would fail.
    QFile::remove(Target + QLatin1Char('/') + name);
    ASSERT_TRUE(QFile::copy(source.filePath(name), Target + QLatin1Char('/') + name)) << name.toStdString();
  }
}

// The built plug-ins and the call data files beside them, copied once into
// this test process's program folder.
void CopyPluginFolder()
{
  const QString target = TestProgramFolder() + QStringLiteral("/Contests");
  CopyFolder(QStringLiteral(ZELQO_BUILT_PLUGINS), target, {QStringLiteral("*.so")});
  CopyFolder(TestDataFile(QStringLiteral("contest-plugins")), target, {QStringLiteral("*.dom")});
}

QStringList Lines(const QString& Text)
{
  // Splitting an empty text would give one empty entry, and an empty list would then be counted as
  // having one value.
  return Text.isEmpty() ? QStringList() : Text.split(QLatin1Char('\n'));
}

// "first..last/count" of a list, or empty.
QString ListSummary(const QStringList& List)
{
  if (List.isEmpty()) {
    return {};
  }
  // Shows the ends and the size without spelling out the values: 28 entries from BU to YA become
  // "BU..YA/28".
  return List.first() + QStringLiteral("..") + List.last() + QLatin1Char('/') + QString::number(List.size());
}

}  // namespace

void PrepareHost()
{
  // A function-local static is initialised once per process, so later calls skip the copying.
  static const bool copied = [] {
    CopyPluginFolder();
    return true;
  }();
  (void)copied;
  // Also a static: the result is kept, so if loading fails, each later call fails on the assertion
  // below without trying again.
  static const bool loaded = LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0);
  ASSERT_TRUE(loaded);
  InitHostFunctions();
}

TLoadedPlugin::TLoadedPlugin(const QString& Name)
{
  QString error;
  // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed load is
  // recorded here and the object still exists; Loaded() tells the caller.
  EXPECT_TRUE(FLibrary.Load(ShippedPluginPath(Name), error)) << error.toStdString();
}

void TLoadedPlugin::SetStation(const TStationSetup& Station)
{
  const QString folder = FData.filePath(QStringLiteral("Contests/station"));
  ASSERT_TRUE(QDir().mkpath(folder));
  {
    // The block closes the file object before the plug-in is given the folder, so the saved
    // station is on disk by then.
    TQZIniFile ini(folder + QStringLiteral("/Contest.ini"));
    const QString section = QStringLiteral("StationSetup");
    ini.WriteString(section, QStringLiteral("Country"), QString::fromLatin1(Station.Country));
    ini.WriteString(section, QStringLiteral("Continent"), QString::fromLatin1(Station.Continent));
    ini.WriteString(section, QStringLiteral("WAZ"), QString::fromLatin1(Station.WAZ));
    ini.WriteString(section, QStringLiteral("State"), QString::fromLatin1(Station.State));
    ini.WriteString(section, QStringLiteral("County"), QString::fromLatin1(Station.County));
    ini.WriteString(section, QStringLiteral("ITU"), QString::fromLatin1(Station.ITU));
    ini.SaveAnyWay();
  }
  // The plug-in gets the data folder with a closing slash and the configuration name "station",
  // which matches the path written above. The user exchange is passed directly and is not in the
  // file.
  FLibrary.PluginSetContestData(FData.path() + QLatin1Char('/'), QStringLiteral("station"),
                                QString::fromLatin1(Station.UserExchange));
}

void ExpectDescriptions(const TDescription* Cases, std::size_t Count)
{
  PrepareHost();
  // Copies the rows into a vector, because a bare pointer and a count cannot be used in a
  // range-based for.
  for (const TDescription& d : std::vector<TDescription>(Cases, Cases + Count)) {
    SCOPED_TRACE(std::string(d.Plugin) + " for " + d.Station->Country);
    TLoadedPlugin plugin(QString::fromLatin1(d.Plugin));
    plugin.SetStation(*d.Station);
    TContestPluginLibrary& p = plugin.Library();
    // A null name marks a row that repeats a plug-in for another station, where only the parts
    // below are compared.
    if (d.Name != nullptr) {
      EXPECT_EQ(p.PluginGetContestName().toStdString(), d.Name);
      EXPECT_EQ(Lines(p.PluginGetBandsName(true)).join(',').toStdString(), d.Bands);
      EXPECT_EQ(Lines(p.PluginGetModesName(true)).join(',').toStdString(), d.Modes);
    }
    QString sent, rcv1, rcv2;
    p.PluginGetLabelsCaption(sent, rcv1, rcv2, true);
    EXPECT_EQ(QStringList({sent, rcv1, rcv2}).join('|').toStdString(), d.Labels);
    QStringList kinds;
    QStringList lists;
    for (int kind = 0; kind < p.PluginGetMultsCount(true); ++kind) {
      QString name;
      const int type = p.PluginGetMultsName(kind, name, true);
      kinds << name + QLatin1Char(':') + QString::number(type);
      // An empty summary is added as well, so the commas in Lists keep their places by kind.
      lists << ListSummary(Lines(p.PluginGetMultsList(kind, true)));
    }
    EXPECT_EQ(kinds.join(',').toStdString(), d.Kinds);
    EXPECT_EQ(lists.join(',').toStdString(), d.Lists);
    EXPECT_EQ(p.BuildSentExchange("F5AA", "20M", "CW", true).toStdString(), d.SendNr);
  }
}

void ExpectQSOs(const TQSOCase* Cases, std::size_t Count)
{
  PrepareHost();
  for (const TQSOCase& q : std::vector<TQSOCase>(Cases, Cases + Count)) {
    SCOPED_TRACE(std::string(q.Plugin) + " " + q.Call + ": " + q.Why);
    TLoadedPlugin plugin(QString::fromLatin1(q.Plugin));
    plugin.SetStation(*q.Station);
    QString received;
    QString mults;
    // Null, and not an empty string, selects the look-up by call alone; an empty Received would go
    // to the other function.
    if (q.Received == nullptr) {
      EXPECT_EQ(plugin.Library().PluginGetFrom_Call(q.Call, q.Band, q.Mode, true, received, mults), q.Points);
      EXPECT_EQ(received.toStdString(), q.Template);
    } else {
      EXPECT_EQ(plugin.Library().PluginGetFrom_Call_Nr(q.Call, q.Received, q.Band, q.Mode, true, mults), q.Points);
    }
    EXPECT_EQ(mults.toStdString(), q.MultInfo);
  }
}

void ExpectChecks(const TCheckCase* Cases, std::size_t Count)
{
  PrepareHost();
  for (const TCheckCase& c : std::vector<TCheckCase>(Cases, Cases + Count)) {
    SCOPED_TRACE(std::string(c.Plugin) + " " + c.Call + " \"" + c.Received1 + "\"");
    // No station is set here, so the result has to follow from the call, the exchange and the
    // country data alone.
    TLoadedPlugin plugin(QString::fromLatin1(c.Plugin));
    EXPECT_EQ(plugin.Library().PluginCheckNr(c.Call, c.Received1, "", true), c.Result);
  }
}
