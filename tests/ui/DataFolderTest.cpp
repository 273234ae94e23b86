#include "ui/DataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

void CopyTree(const QString& From, const QString& To)
{
  QDirIterator it(From, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = To + file.mid(From.size());
    QDir().mkpath(QFileInfo(target).path());
    ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
  }
}

QString Fixture(const QString& Name)
{
  return QStringLiteral(ZELQO_SOURCE_DIR "/tests/ui/fixtures/") + Name;
}

}  // namespace

TEST(DataFolder, ChoosesTheFolderOfTheDSwitch)
{
  QTemporaryDir program;
  const QString base = program.path() + QStringLiteral("/");
  struct TCase {
    QString DSwitch;
    QString Expected;
  };
  const TCase cases[] = {
      {QString(), base},
      {QStringLiteral("Data"), base + QStringLiteral("Data/")},
      {QStringLiteral("Data/"), base + QStringLiteral("Data/")},
      {QStringLiteral("Data\\Sub\\"), base + QStringLiteral("Data/Sub/")},
      {QStringLiteral("/srv/zelqo"), QStringLiteral("/srv/zelqo/")},
      {QStringLiteral("/srv/zelqo//"), QStringLiteral("/srv/zelqo/")},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ChooseDataFolder(c.DSwitch, program.path()), c.Expected) << c.DSwitch.toStdString();
  }
}

TEST(DataFolder, AReadOnlyProgramFolderGivesThePerUserFolder)
{
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root writes into read-only folders";
  }
  QTemporaryDir program;
  ::chmod(QFile::encodeName(program.path()).constData(), 0555);
  EXPECT_EQ(ChooseDataFolder(QString(), program.path()), PerUserDataFolder());
  EXPECT_EQ(ChooseDataFolder(QStringLiteral("Data"), program.path()), PerUserDataFolder() + QStringLiteral("Data/"));
  ::chmod(QFile::encodeName(program.path()).constData(), 0755);
}

TEST(DataFolder, AnOlderLayoutIsMovedIntoPlace)
{
  QTemporaryDir program;
  QTemporaryDir data;
  CopyTree(Fixture(QStringLiteral("OldLayout")), data.path());
  const QString folder = data.path() + QStringLiteral("/");
  ASSERT_TRUE(PrepareDataFolder(folder, program.path()));
  MoveOlderLayoutFiles(folder);

  for (const char* path :
       {"INI/zelqo.ini", "INI/profile.ini", "INI/CAT/Rig1.ini", "Forms/ConvertToText.frm",
        "INI/Views/GeneralViews/Contest/zelqo_view.ini", "INI/Views/GeneralViews/Contest/Programs.lst",
        "INI/Views/ProfileViews/Prof/zelqo_view.ini", "INI/Views/LogViews/MyLog/zelqo_view.ini",
        "INI/Views/GeneralViews/Contest/SpotServer/WWWSpots.ini"}) {
    EXPECT_TRUE(QFileInfo::exists(folder + QString::fromLatin1(path))) << path;
  }
  // Files the program does not own stay where they are.
  for (const char* path : {"notes.ini", "mylayout.frm"}) {
    EXPECT_TRUE(QFileInfo::exists(folder + QString::fromLatin1(path))) << path;
  }
  for (const char* path : {"zelqo.ini", "Rig1.ini", "INI/Rig1.ini", "Views/Contest.ini", "INI/zelqo_view_Prof.ini",
                           "INI/WWWSpots_Contest.ini", "ConvertToText.frm"}) {
    EXPECT_FALSE(QFileInfo::exists(folder + QString::fromLatin1(path))) << path;
  }
  for (const char* dir : {"Log", "DATA", "Awards", "Labels", "VoiceMacros", "Filters", "Forms", "Temp", "Debug",
                          "Errors", "Downloads", "LoTWUploads", "INI/SpotServer", "INI/Views/LogViews"}) {
    EXPECT_TRUE(QFileInfo(folder + QString::fromLatin1(dir)).isDir()) << dir;
  }
}

TEST(DataFolder, AFirstRunCopiesTheShippedFilesOnlyIntoAnotherFolder)
{
  QTemporaryDir program;
  const QString prog = program.path() + QStringLiteral("/");
  QDir().mkpath(prog + QStringLiteral("INI/Views"));
  QDir().mkpath(prog + QStringLiteral("DATA"));
  QFile::copy(Fixture(QStringLiteral("OldLayout/zelqo.ini")), prog + QStringLiteral("INI/Views/zelqo_view.ini"));
  QFile::copy(Fixture(QStringLiteral("OldLayout/notes.ini")), prog + QStringLiteral("DATA/Callbook.mdb"));
  QFile::copy(Fixture(QStringLiteral("OldLayout/notes.ini")), prog + QStringLiteral("DATA/readme.txt"));

  QTemporaryDir data;
  const QString folder = data.path() + QStringLiteral("/");
  ASSERT_TRUE(PrepareDataFolder(folder, program.path()));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("INI/Views/zelqo_view.ini")));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("DATA/Callbook.mdb")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("DATA/readme.txt")));

  // A data folder that already has its settings gets nothing copied.
  QTemporaryDir second;
  const QString other = second.path() + QStringLiteral("/");
  QDir().mkpath(other + QStringLiteral("INI"));
  QFile::copy(Fixture(QStringLiteral("OldLayout/zelqo.ini")), other + QStringLiteral("INI/zelqo.ini"));
  ASSERT_TRUE(PrepareDataFolder(other, program.path()));
  EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("DATA/Callbook.mdb")));
}

// The beacon monitor and the locator map read their map from the data
// folder's Maps/: it comes along at a first run and into data folders made
// before it shipped, and a map the operator replaced stays.
TEST(DataFolder, TheShippedMapsReachEveryDataFolder)
{
  QTemporaryDir program;
  const QString maps = program.path() + QStringLiteral("/Maps/");
  QDir().mkpath(maps);
  for (const char* name : {"GreenMap.gif", "Other.gif"}) {
    QFile map(maps + QLatin1String(name));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write("shipped");
  }
  QTemporaryDir data;
  const QString folder = data.path() + QStringLiteral("/");
  QDir().mkpath(folder + QStringLiteral("INI"));
  QDir().mkpath(folder + QStringLiteral("Maps"));
  QFile::copy(Fixture(QStringLiteral("OldLayout/zelqo.ini")), folder + QStringLiteral("INI/zelqo.ini"));
  QFile own(folder + QStringLiteral("Maps/Other.gif"));
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write("own");
  own.close();

  ASSERT_TRUE(PrepareDataFolder(folder, program.path()));
  QFile green(folder + QStringLiteral("Maps/GreenMap.gif"));
  ASSERT_TRUE(green.open(QIODevice::ReadOnly));
  EXPECT_EQ(green.readAll(), QByteArray("shipped"));
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  EXPECT_EQ(own.readAll(), QByteArray("own"));
}

TEST(DataFolder, AFolderThatCannotBeMadeFails)
{
  QTemporaryDir parent;
  QFile blocker(parent.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(PrepareDataFolder(blocker.fileName() + QStringLiteral("/data/"), parent.path()));
}
