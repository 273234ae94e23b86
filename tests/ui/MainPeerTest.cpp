#include "Utils/IniFile.h"
#include "tests/ui/MainFormFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
      QFile::link(QStringLiteral(ZELQO_PROGRAM_DIR "/") + QString::fromLatin1(folder),
                  FDir.path() + QStringLiteral("/") + QString::fromLatin1(folder));
    }
  }
  QString Program() const { return FPath; }

private:
  QTemporaryDir FDir;
  QString FPath;
};

class TPeer {
public:
  TPeer(const QString& Program, const QStringList& Arguments, const QStringList& Environment = {})
  {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString& pair : Environment) {
      environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    }
    FProcess.setProcessEnvironment(environment);
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start(Program, Arguments);
    FProcess.waitForStarted(5000);
  }
  ~TPeer() { Kill(); }

  // Waits for a line that starts with Prefix; every line read is kept.
  QString WaitForLine(const QString& Prefix, int TimeoutMs = 60000)
  {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < TimeoutMs) {
      while (FProcess.canReadLine()) {
        const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
        Lines.append(line);
        if (line.startsWith(Prefix)) {
          return line;
        }
      }
      if (FProcess.state() == QProcess::NotRunning && !FProcess.canReadLine()) {
        FProcess.waitForReadyRead(0);
        if (!FProcess.canReadLine()) {
          break;
        }
      }
      FProcess.waitForReadyRead(100);
    }
    return QString();
  }
  bool WaitForEnd(int TimeoutMs = 60000) { return FProcess.waitForFinished(TimeoutMs); }
  int ExitCode() const { return FProcess.exitCode(); }
  qint64 ProcessId() const { return FProcess.processId(); }
  void Kill()
  {
    if (FProcess.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(FProcess.processId()), SIGKILL);
      FProcess.waitForFinished(5000);
    }
  }

  QStringList Lines;

private:
  QProcess FProcess;
};

QString QuickCheck(const QString& FileName)
{
  QProcess python;
  python.start(
      QStringLiteral("python3"),
      {QStringLiteral("-c"),
       QStringLiteral(
           "import sqlite3,sys;c=sqlite3.connect(sys.argv[1]);"
           "print(c.execute('pragma quick_check').fetchone()[0],"
           "[r[0] for r in c.execute(\"select name from sqlite_master where type='table' and name='Main'\")])"),
       FileName});
  python.waitForFinished(30000);
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(MainPeer, ASecondInstanceIsRefusedAndTheFirstIsAskedToShowItself)
{
  TProgramFolder program;
  QTemporaryDir data;
  TPeer first(program.Program(), {QStringLiteral("-D=") + data.path()});
  ASSERT_FALSE(first.WaitForLine(QStringLiteral("RUNNING")).isEmpty()) << first.Lines.join(u'\n').toStdString();

  TPeer second(program.Program(), {QStringLiteral("-D=") + data.path()});
  const QString box = second.WaitForLine(QStringLiteral("BOX "));
  EXPECT_TRUE(box.startsWith(QStringLiteral("BOX Error!|"))) << box.toStdString();
  EXPECT_TRUE(
      box.endsWith(QStringLiteral("Another copy Zelqo running!\\nClose Zelqo or wait when program end of work!")))
      << box.toStdString();
  ASSERT_TRUE(second.WaitForEnd());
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
  TPeer peer(program.Program(),
             {QStringLiteral("-D=") + data.path(), QStringLiteral("Main"), QStringLiteral("-Base=Station.qzd2")},
             {QStringLiteral("ZELQO_PEER_CLOSE=1"), QStringLiteral("ZELQO_PEER_BLOCK=ExportLogToADIF")});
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
  TPeer peer(program.Program(), {QStringLiteral("-D=") + data.path()}, {QStringLiteral("ZELQO_PEER_CLOSE=1")});
  ASSERT_TRUE(peer.WaitForEnd());
  EXPECT_EQ(peer.ExitCode(), 0);
  for (const char* file : {"INI/zelqo.ini", "Log/Zelqo.qzd2", "Log/Zelqo.qzd2_bkp"}) {
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QString::fromLatin1(file)))) << file;
  }
}

TEST(MainPeer, TheTerminationSignalClosesLikeTheCloseButton)
{
  TProgramFolder program;
  QTemporaryDir data;
  TPeer peer(program.Program(), {QStringLiteral("-D=") + data.path()});
  ASSERT_FALSE(peer.WaitForLine(QStringLiteral("RUNNING")).isEmpty());
  ASSERT_EQ(::kill(static_cast<pid_t>(peer.ProcessId()), SIGTERM), 0);
  ASSERT_TRUE(peer.WaitForEnd());
  EXPECT_EQ(peer.ExitCode(), 0);
  EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("Log/Zelqo.qzd2_bkp"))));
  EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("INI/zelqo.ini"))));
}
