// The installed layout: `cmake --install` of this build into a temporary
// DESTDIR, and the installed Zelqo3 started from there with a fresh home and
// a read-only program folder. Every tool window opens, and the windows and
// dialogs that read shipped data (beacon monitor, locator map, maps, awards,
// rig files, contest plug-ins, the IOTA list) find it: no message says a
// file is missing, nothing is written into the installed tree, and what the
// program writes lands in ~/.local/share/Zelqo.

#include "Utils/IniFile.h"
#include "contest/ContestPluginLibrary.h"
#include "contest/gui/SetupContestForm.h"
#include "tests/app/ZelqoProgram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Runs Program with Arguments to its end; its output on failure.
testing::AssertionResult RunToEnd(const QString& Program, const QStringList& Arguments,
                                  const QProcessEnvironment& Environment = QProcessEnvironment::systemEnvironment())
{
  QProcess process;
  process.setProcessEnvironment(Environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(Program, Arguments);
  if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    return testing::AssertionFailure() << Program.toStdString() << " " << Arguments.join(u' ').toStdString()
                                       << " failed:\n"
                                       << process.readAll().toStdString();
  }
  return testing::AssertionSuccess();
}

// Every file and folder under Folder with its size and last change, so a
// write anywhere below shows as a difference.
QStringList TreeState(const QString& Folder)
{
  QStringList state;
  QDirIterator entries(Folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    entries.next();
    const QFileInfo& info = entries.fileInfo();
    state << info.filePath() + u' ' + QString::number(info.size()) + u' ' +
                 info.lastModified().toString(Qt::ISODateWithMs);
  }
  state.sort();
  return state;
}

void MakeReadOnly(const QString& Folder)
{
  QDirIterator entries(Folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  QStringList paths{Folder};
  while (entries.hasNext()) {
    paths << entries.next();
  }
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.isSymLink()) {
      QFile::setPermissions(
          path, info.permissions() & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
    }
  }
}

// A message that a file the program reads is not there ("File ... not
// exists!", "World.dat file not found!"); a missing sound card is no file.
bool SaysAFileIsMissing(const QString& Text)
{
  if (!Text.contains(QLatin1String("file"), Qt::CaseInsensitive)) {
    return false;
  }
  for (const char* words :
       {"not exist", "not found", "missing", "Unable to open", "Can't open", "Cannot open", "not load"}) {
    if (Text.contains(QLatin1String(words), Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

// The report line of the window opened by Menu says that it shows (after
// any box its opening showed).
bool Opened(const QStringList& Report, const QString& Menu)
{
  return std::any_of(Report.begin(), Report.end(), [&Menu](const QString& Line) {
    return Line.startsWith(Menu + QStringLiteral(" -> ")) && Line.endsWith(QStringLiteral(" open"));
  });
}

class InstalledProgram : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FStage.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), FStage.path());
    ASSERT_TRUE(RunToEnd(QStringLiteral(ZELQO_CMAKE_COMMAND),
                         {QStringLiteral("--install"), QStringLiteral(ZELQO_BUILD_DIR), QStringLiteral("--prefix"),
                          QStringLiteral("/usr"), QStringLiteral("--strip")},
                         environment));
  }
  void TearDown() override
  {
    // The temporary folder must be writable again to go.
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), FStage.path()});
  }
  QString Prefix() const { return FStage.path() + QStringLiteral("/usr"); }

  QTemporaryDir FStage;
};

TEST_F(InstalledProgram, LaysOutProgramsPlugInsDataAndDesktopFiles)
{
  const QString prefix = Prefix();
  for (const char* path :
       {"bin/Zelqo3", "lib/zelqo/ClusterRelay", "lib/zelqo/CwKeyerServer", "lib/zelqo/QsoRecorder",
        "lib/zelqo/Contests/contest_default.so", "share/zelqo/ClusterRelay", "share/zelqo/Calculator",
        "share/zelqo/CountryData/cty.dat", "share/zelqo/CountryData/DxccIota.txt", "share/zelqo/DATA/DataBase.mdb",
        "share/zelqo/Awards/AwardsBase.mdb", "share/zelqo/Maps/GreenMap.gif", "share/zelqo/World.dat",
        "share/zelqo/flags.dll", "share/applications/org.zelqo.Zelqo.desktop",
        "share/icons/hicolor/scalable/apps/org.zelqo.Zelqo.svg", "share/mime/packages/org.zelqo.Zelqo.xml",
        "share/metainfo/org.zelqo.Zelqo.metainfo.xml", "share/doc/zelqo/copyright"}) {
    EXPECT_TRUE(QFileInfo::exists(prefix + u'/' + QLatin1String(path))) << path;
  }
  EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/lib/zelqo/test_app"))) << "tests are not installed";
  // Only the main program is on the PATH: the companions' plain names
  // ("Calculator", "Reload") are no other package's business.
  EXPECT_EQ(QDir(prefix + QStringLiteral("/bin")).entryList(QDir::Files), QStringList{QStringLiteral("Zelqo3")});
  EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/Zelqo3")).isExecutable());

  // The programs look for the plug-ins in the program folder's Contests/,
  // and each one loads from there.
  const QString folder = prefix + QStringLiteral("/share/zelqo");
  const QStringList plugins = ContestPluginNames(folder);
  EXPECT_TRUE(plugins.contains(QStringLiteral("contest_default"))) << plugins.join(u' ').toStdString();
  TContestPluginLibrary plugin;
  QString error;
  EXPECT_TRUE(plugin.Load(folder + QStringLiteral("/Contests/contest_ww_cw.so"), error)) << error.toStdString();

  // The IOTA list keys each entity by its three-digit ADIF code.
  TQZIniFile iota(folder + QStringLiteral("/CountryData/DxccIota.txt"));
  iota.SaveWhenExit = false;
  EXPECT_TRUE(iota.ReadString(QString(), QStringLiteral("230"), QString()).contains(QStringLiteral("EU-042")));
  EXPECT_TRUE(iota.ReadString(QString(), QStringLiteral("004"), QString()).contains(QStringLiteral("AF-001")));

  EXPECT_TRUE(RunToEnd(QStringLiteral("appstreamcli"),
                       {QStringLiteral("validate"), QStringLiteral("--no-net"),
                        prefix + QStringLiteral("/share/metainfo/org.zelqo.Zelqo.metainfo.xml")}));
  EXPECT_TRUE(RunToEnd(QStringLiteral("desktop-file-validate"),
                       {prefix + QStringLiteral("/share/applications/org.zelqo.Zelqo.desktop")}));
  EXPECT_TRUE(
      RunToEnd(QStringLiteral("xmllint"),
               {QStringLiteral("--noout"), prefix + QStringLiteral("/share/mime/packages/org.zelqo.Zelqo.xml")}));
}

TEST_F(InstalledProgram, RunsFromAReadOnlyProgramFolderWithEveryWindowFindingItsData)
{
  const QString folder = Prefix() + QStringLiteral("/share/zelqo");
  MakeReadOnly(folder);
  const QStringList installed = TreeState(folder);

  TZelqoProgram program(Prefix());
  ASSERT_TRUE(program.Start());
  QStringList report;
  ASSERT_TRUE(program.OpenEveryToolWindow(report));
  // The radio setup lists the rig files of the program folder; its window
  // and any box it showed are closed again.
  const QStringList before = program.Windows();
  EXPECT_TRUE(program.Command(QStringLiteral("menu Radio1SetupMenu")));
  for (const QString& open : program.Windows()) {
    if (!before.contains(open)) {
      report << QStringLiteral("Radio1SetupMenu: [") + open.section(u'\t', 2).replace(u'\t', u' ') + u']';
      program.Command(QStringLiteral("closewindow ") + open.section(u'\t', 0, 0));
    }
  }
  QString boxes;
  EXPECT_TRUE(program.Command(QStringLiteral("boxes"), &boxes));
  // Some windows say that a Windows-only program is not available here; the
  // test asks only for the missing files below.
  program.Stop();

  for (const QString& line : report + boxes.split(u'\n', Qt::SkipEmptyParts)) {
    EXPECT_FALSE(SaysAFileIsMissing(line)) << line.toStdString();
  }
  // The beacon monitor and the locator map draw the shipped map.
  for (const char* menu : {"BeaconsMenu", "WWLocMapMenu", "MapMenu", "GlobeMenu"}) {
    EXPECT_TRUE(Opened(report, QLatin1String(menu))) << menu << "\n" << report.join(u'\n').toStdString();
  }
  EXPECT_EQ(TreeState(folder), installed) << "the program wrote into its installed folder";
  const QString data = program.DataFolder();
  for (const char* path : {"INI/zelqo.ini", "Maps/GreenMap.gif", "DATA/DataBase.mdb", "Awards/AwardsBase.mdb"}) {
    EXPECT_TRUE(QFileInfo::exists(data + u'/' + QLatin1String(path))) << path;
  }
}

}  // namespace
