#include "Utils/IniFile.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFiles.h"
#include "tests/support/PeerProcess.h"
#include "tests/ui/MainFormFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <csignal>

namespace {

// The main program run by the peer from a program folder of its own: the
// single-instance guard is named after the program file, so tests running
// side by side never meet each other's copies.
class TProgramFolder {
public:
  TProgramFolder()
  {
    FPath = FDir.path() + QStringLiteral("/Zelqo3");
    QFile::copy(QStringLiteral(ZELQO_MAIN_PEER), FPath);
    QFile::setPermissions(FPath, QFile::permissions(QStringLiteral(ZELQO_MAIN_PEER)));
    for (const char* folder : {"CountryData", "DATA"}) {
      QFile::link(TestProgramFolder() + QStringLiteral("/") + QString::fromLatin1(folder),
                  FDir.path() + QStringLiteral("/") + QString::fromLatin1(folder));
    }
  }
  QString Program() const { return FPath; }

private:
  QTemporaryDir FDir;
  QString FPath;
};

// The main program always runs offscreen.
const QString Offscreen = QStringLiteral("QT_QPA_PLATFORM=offscreen");

// "ok" and the table Main when the file is a whole log database.
QString QuickCheck(const QString& FileName)
{
  QString error;
  if (!CheckDatabaseFile(FileName, &error)) {
    return error;
  }
  TSqlConnection connection;
  return connection.Open(FileName, somExisting) && connection.TableExists(QStringLiteral("Main"))
             ? QStringLiteral("ok ['Main']")
             : QStringLiteral("no table Main");
}

}  // namespace

TEST(MainPeer, ASecondInstanceIsRefusedAndTheFirstIsAskedToShowItself)
{
  TProgramFolder program;
  QTemporaryDir data;
  TPeerProcess first(program.Program(), {QStringLiteral("-D=") + data.path()}, {Offscreen});
  ASSERT_FALSE(first.WaitForLine(QStringLiteral("RUNNING")).isEmpty()) << first.Lines.join(u'\n').toStdString();

  TPeerProcess second(program.Program(), {QStringLiteral("-D=") + data.path()}, {Offscreen});
  const QString box = second.WaitForLine(QStringLiteral("BOX "));
  EXPECT_TRUE(box.startsWith(QStringLiteral("BOX Error!|"))) << box.toStdString();
  EXPECT_TRUE(
      box.endsWith(QStringLiteral("Another copy Zelqo running!\\nClose Zelqo or wait when program end of work!")))
      << box.toStdString();
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitCode(), 0);
  // The refused copy started nothing.
  EXPECT_FALSE(second.Lines.join(u'\n').contains(QStringLiteral("HOOK ")));

  EXPECT_FALSE(first.WaitForLine(QStringLiteral("FLASH")).isEmpty());
}

TEST(MainPeer, AKillDuringTheShutdownBackupsKeepsTheSettingsAndTheLog)
{
  TProgramFolder program;
  QTemporaryDir data;
  MakeLogDatabase(data.path(), QStringLiteral("Station.qzd2"), QStringLiteral("Main"));
  WriteMainSetting(data.path(), QStringLiteral("BackupSetup"), QStringLiteral("BackupToADIF"), QStringLiteral("True"));
  TPeerProcess peer(
      program.Program(),
      {QStringLiteral("-D=") + data.path(), QStringLiteral("Main"), QStringLiteral("-Base=Station.qzd2")},
      {Offscreen, QStringLiteral("ZELQO_PEER_CLOSE=1"), QStringLiteral("ZELQO_PEER_BLOCK=Create ADIF file")});
  ASSERT_FALSE(peer.WaitForLine(QStringLiteral("BLOCKED ")).isEmpty()) << peer.Lines.join(u'\n').toStdString();
  peer.Kill();

  TQZIniFile ini(data.filePath(QStringLiteral("INI/zelqo.ini")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), QString()),
            QStringLiteral("Station.qzd2"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("MainSetup"), QStringLiteral("ActiveTableName"), QString()),
            QStringLiteral("Main"));
  EXPECT_EQ(QuickCheck(data.filePath(QStringLiteral("Log/Station.qzd2"))), QStringLiteral("ok ['Main']"));
  EXPECT_EQ(QuickCheck(data.filePath(QStringLiteral("Log/Station.qzd2_bkp"))), QStringLiteral("ok ['Main']"));
}

TEST(MainPeer, ClosingLeavesTheDataFolderWithSettingsLogAndItsCopy)
{
  TProgramFolder program;
  QTemporaryDir data;
  TPeerProcess peer(program.Program(), {QStringLiteral("-D=") + data.path()},
                    {Offscreen, QStringLiteral("ZELQO_PEER_CLOSE=1")});
  ASSERT_TRUE(peer.WaitForExit());
  EXPECT_EQ(peer.ExitCode(), 0);
  for (const char* file : {"INI/zelqo.ini", "Log/Zelqo.qzd2", "Log/Zelqo.qzd2_bkp"}) {
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QString::fromLatin1(file)))) << file;
  }
}

TEST(MainPeer, TheToolWindowsOpenAtTheEndAreOpenAgainAtTheNextStart)
{
  TProgramFolder program;
  QTemporaryDir data;
  MakeLogDatabase(data.path(), QStringLiteral("Station.qzd2"), QStringLiteral("Main"));
  TPeerProcess peer(program.Program(),
                    {QStringLiteral("-D=") + data.path(), QStringLiteral("Main"), QStringLiteral("-Base=Station.qzd2")},
                    {Offscreen, QStringLiteral("ZELQO_PEER_CLOSE=1")});
  ASSERT_TRUE(peer.WaitForExit());
  EXPECT_EQ(peer.ExitCode(), 0);
  // The end of the event loop closed no window before the view kept which
  // are open and where.
  TQZIniFile view(data.filePath(QStringLiteral("INI/zelqo_view.ini")));
  EXPECT_TRUE(view.ReadBool(QStringLiteral("MainForm"), QStringLiteral("QSOEntryMenu_Checked"), false));
  EXPECT_TRUE(view.ReadBool(QStringLiteral("MainForm"), QStringLiteral("GridMenu_Checked"), false));
  EXPECT_FALSE(view.ReadString(QStringLiteral("GridForm"), QStringLiteral("Width"), QString()).isEmpty());
}

TEST(MainPeer, TheTerminationSignalClosesLikeTheCloseButton)
{
  TProgramFolder program;
  QTemporaryDir data;
  TPeerProcess peer(program.Program(), {QStringLiteral("-D=") + data.path()}, {Offscreen});
  ASSERT_FALSE(peer.WaitForLine(QStringLiteral("RUNNING")).isEmpty());
  ASSERT_EQ(::kill(peer.Pid(), SIGTERM), 0);
  ASSERT_TRUE(peer.WaitForExit());
  EXPECT_EQ(peer.ExitCode(), 0);
  EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("Log/Zelqo.qzd2_bkp"))));
  EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("INI/zelqo.ini"))));
}
