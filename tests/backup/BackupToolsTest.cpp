#include "Utils/CommandLine.h"
#include "Utils/IniFile.h"
#include "backup/BackupCreate.h"
#include "backup/BackupRestore.h"
#include "tests/platform/SqliteTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using testing::HasSubstr;

namespace {

// Runs an Info-ZIP tool in Folder; its standard output.
QByteArray RunTool(const QString& Program, const QStringList& Arguments, const QString& Folder = QString(),
                   const QByteArray& Input = QByteArray())
{
  QProcess tool;
  tool.setWorkingDirectory(Folder);
  tool.start(Program, Arguments);
  tool.write(Input);
  tool.closeWriteChannel();
  tool.waitForFinished(30000);
  EXPECT_EQ(tool.exitCode(), 0) << Program.toStdString() << ": " << tool.readAllStandardError().toStdString();
  return tool.readAllStandardOutput();
}

// Starts Holder as a program that holds an exclusive flock on FileName, and
// returns once it holds it.
void HoldExclusively(QProcess& Holder, const QString& FileName)
{
  Holder.start(QStringLiteral("flock"),
               {QStringLiteral("-x"), FileName, QStringLiteral("sleep"), QStringLiteral("60")});
  ASSERT_TRUE(Holder.waitForStarted());
  const int fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_CLOEXEC);
  bool held = false;
  for (int wait = 0; wait < 1000 && !held; ++wait) {
    held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    if (!held) {
      ::flock(fd, LOCK_UN);
      QThread::msleep(10);
    }
  }
  ::close(fd);
  ASSERT_TRUE(held) << "flock never took " << FileName.toStdString();
}

QStringList ArchiveNames(const QString& Archive)
{
  return QString::fromUtf8(RunTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), Archive}))
      .split(u'\n', Qt::SkipEmptyParts);
}

// Every file below Folder, relative to it, sorted.
QStringList FilesBelow(const QString& Folder)
{
  QStringList files;
  QDirIterator it(Folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    files.append(QDir(Folder).relativeFilePath(it.next()));
  }
  files.sort();
  return files;
}

// A data folder with logs, the user database and settings, and folders for
// archives and restores.
class BackupTools : public testing::Test {
protected:
  void SetUp() override
  {
    FData = FDataDir.path() + QStringLiteral("/");
    for (const char* folder : {"Log", "DATA", "INI/CAT"}) {
      QDir().mkpath(FData + QLatin1String(folder));
    }
    MakeSampleDatabase(FData + QStringLiteral("Log/Main.qzd2"), 200);
    MakeSampleDatabase(FData + QStringLiteral("Log/Other.qzd2"), 10);
    MakeSampleDatabase(FData + QStringLiteral("DATA/UserDataBase.mdb"), 1, QStringLiteral("Users"));
    WriteBytes(FData + QStringLiteral("INI/CAT/Rig1.ini"), "[Rig]\r\nPort=1\r\n");
    SetDataBaseName(QStringLiteral("Main.qzd2"));
    TestMessages().Clear();
  }

  void SetDataBaseName(const QString& Name)
  {
    TQZIniFile ini(FData + QStringLiteral("INI/zelqo.ini"));
    ini.WriteString(QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), Name);
  }

  QString Backups() const { return FBackupDir.path(); }

  QTemporaryDir FDataDir;
  QTemporaryDir FBackupDir;
  QString FData;
};

}  // namespace

TEST_F(BackupTools, TheArchivePassesInfoZipWithTheDataFolder)
{
  const TBackupOutcome outcome = CreateBackup(Backups(), FData, false);
  ASSERT_TRUE(outcome.Written) << TestMessages().AllText().toStdString();
  EXPECT_EQ(outcome.ExitCode(), 0);
  EXPECT_THAT(QFileInfo(outcome.ArchiveFileName).fileName().toStdString(),
              testing::MatchesRegex("Zelqo_[0-9]{8}_[0-9]{6}(_[0-9]+)?\\.zip"));
  RunTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), outcome.ArchiveFileName});
  EXPECT_THAT(ArchiveNames(outcome.ArchiveFileName),
              testing::UnorderedElementsAre("PathInfo.ini", "Log/Main.qzd2", "Log/Other.qzd2", "DATA/UserDataBase.mdb",
                                            "INI/CAT/Rig1.ini", "INI/zelqo.ini"));
}

TEST_F(BackupTools, DatedNamesInOneSecondGetACounterAndTheFixedNameKeepsOneOld)
{
  QString first;
  QString second;
  for (int attempt = 0; attempt < 5; ++attempt) {  // until two land in one second
    const QString folder = Backups() + QStringLiteral("/attempt%1").arg(attempt);
    first = CreateBackup(folder, FData, false).ArchiveFileName;
    second = CreateBackup(folder, FData, false).ArchiveFileName;
    if (second.startsWith(first.chopped(4))) {
      break;
    }
  }
  EXPECT_EQ(second, first.chopped(4) + QStringLiteral("_1.zip"));

  const TBackupOutcome once = CreateBackup(Backups(), FData, true);
  const QByteArray firstBytes = FileBytes(once.ArchiveFileName);
  const TBackupOutcome twice = CreateBackup(Backups(), FData, true);
  EXPECT_EQ(QFileInfo(twice.ArchiveFileName).fileName(), QStringLiteral("Zelqo_Backup.zip"));
  EXPECT_EQ(FileBytes(Backups() + QStringLiteral("/Zelqo_Backup.old.zip")), firstBytes);
  EXPECT_TRUE(QFileInfo::exists(twice.ArchiveFileName));
}

// Another program holds a log for its own use: the archive is made without
// it, the box names it, and the tool's exit status says so.
TEST_F(BackupTools, ALogHeldByAnotherProgramIsNamedAndFailsTheExitStatus)
{
  const QString held = FData + QStringLiteral("Log/Other.qzd2");
  QProcess holder;
  HoldExclusively(holder, held);
  const TBackupOutcome outcome = CreateBackup(Backups(), FData, true);
  holder.kill();
  holder.waitForFinished();
  EXPECT_TRUE(outcome.Written);
  EXPECT_EQ(outcome.LeftOut, QStringList{held});
  EXPECT_EQ(outcome.ExitCode(), 1);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr(held.toStdString()));
  EXPECT_FALSE(ArchiveNames(outcome.ArchiveFileName).contains(QStringLiteral("Log/Other.qzd2")));
}

// ---- Restore ---------------------------------------------------------------

TEST_F(BackupTools, OurArchiveRestoresByteForByte)
{
  const QString archive = CreateBackup(Backups(), FData, true).ArchiveFileName;
  QTemporaryDir target;
  TBackupRestore restore(TestProgramFolder());
  ASSERT_EQ(restore.Open(archive), aorOpened);
  EXPECT_EQ(restore.WorkDir(), FData);
  EXPECT_TRUE(restore.LogDir().isEmpty());
  EXPECT_EQ(restore.Restore(target.path()), rrRestored) << TestMessages().AllText().toStdString();
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Archiv successfully restored"));
  QStringList names = ArchiveNames(archive);
  names.removeAll(QStringLiteral("PathInfo.ini"));
  names.sort();
  EXPECT_EQ(FilesBelow(target.path()), names);
  for (const QString& name : names) {
    EXPECT_EQ(FileBytes(target.filePath(name)), RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, name}))
        << name.toStdString();
  }
}

TEST_F(BackupTools, ReplacedFilesAreKeptAndNothingTickedRestoresNothing)
{
  const QString archive = CreateBackup(Backups(), FData, true).ArchiveFileName;
  const QString rig = FData + QStringLiteral("INI/CAT/Rig1.ini");
  WriteBytes(rig, "changed since the backup");
  TBackupRestore restore(TestProgramFolder());
  ASSERT_EQ(restore.Open(archive), aorOpened);
  for (TArchiveFileRow& row : restore.Rows()) {
    row.Restore = false;
  }
  TestMessages().Clear();
  EXPECT_EQ(restore.Restore(restore.WorkDir()), rrNothing);
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::Not(HasSubstr("successfully")));
  EXPECT_EQ(FileBytes(rig), "changed since the backup");

  for (TArchiveFileRow& row : restore.Rows()) {
    row.Restore = row.ArchivFileName == QStringLiteral("INI/CAT/Rig1.ini");
  }
  TestMessages().QueueAnswers({idCancel});
  EXPECT_EQ(restore.Restore(restore.WorkDir()), rrCancelled);
  EXPECT_EQ(FileBytes(rig), "changed since the backup");
  EXPECT_EQ(restore.Restore(restore.WorkDir()), rrRestored);
  EXPECT_EQ(FileBytes(rig), "[Rig]\r\nPort=1\r\n");
  const QStringList kept = QDir(FData).entryList({QStringLiteral("RestoreBackup_*")}, QDir::Dirs);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(FileBytes(FData + kept.first() + QStringLiteral("/INI/CAT/Rig1.ini")), "changed since the backup");
}

TEST_F(BackupTools, ALogOutsideTheDataFolderGoesBackToItsFolder)
{
  QTemporaryDir logs;
  MakeSampleDatabase(logs.filePath(QStringLiteral("Far.qzd2")), 5);
  SetDataBaseName(logs.filePath(QStringLiteral("Far.qzd2")));
  const QString archive = CreateBackup(Backups(), FData, true).ArchiveFileName;
  const QByteArray farLog =
      RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, QStringLiteral("Far.qzd2")});
  QFile::remove(logs.filePath(QStringLiteral("Far.qzd2")));
  QFile::remove(FData + QStringLiteral("Log/Main.qzd2"));

  TBackupRestore restore(TestProgramFolder());
  ASSERT_EQ(restore.Open(archive), aorOpened);
  EXPECT_EQ(restore.LogDir(), logs.path() + QStringLiteral("/"));
  // A restore folder of the operator's own choice takes every file.
  EXPECT_EQ(restore.Destination(QStringLiteral("Far.qzd2"), Backups()), Backups() + QStringLiteral("/Far.qzd2"));
  EXPECT_EQ(restore.Restore(restore.WorkDir()), rrRestored) << TestMessages().AllText().toStdString();
  EXPECT_THAT(TestMessages().AllText().toStdString(),
              HasSubstr(("Far.qzd2 goes to " + QDir::cleanPath(logs.path())).toStdString()));
  EXPECT_EQ(FileBytes(logs.filePath(QStringLiteral("Far.qzd2"))), farLog);
  EXPECT_TRUE(QFileInfo::exists(FData + QStringLiteral("Log/Main.qzd2")));
  EXPECT_FALSE(QFileInfo::exists(FData + QStringLiteral("Far.qzd2")));
}

// Archives made by Info-ZIP with hostile entries: nothing is written at all,
// inside the target or outside it.
TEST_F(BackupTools, EntriesLeadingOutsideTheTargetAreRefused)
{
  QTemporaryDir work;
  QTemporaryDir outside;
  const QString target = work.filePath(QStringLiteral("target"));
  const QString source = work.filePath(QStringLiteral("src"));
  QDir().mkpath(target);
  QDir().mkpath(source);
  WriteBytes(source + QStringLiteral("/PathInfo.ini"), "WorkDir=" + QFile::encodeName(target) + "/");
  WriteBytes(source + QStringLiteral("/good.ini"), "good");
  WriteBytes(source + QStringLiteral("/abs"), "escaped");
  WriteBytes(work.filePath(QStringLiteral("x")), "escaped");
  QFile::link(outside.path(), source + QStringLiteral("/lnk"));

  struct TCase {
    const char* Name;
    QString File;       // as given to zip in src/
    QByteArray Rename;  // a zipnote script, when the name needs it
  };
  const TCase cases[] = {
      {"parent folder", QStringLiteral("../x"), {}},
      {"absolute path", QStringLiteral("abs"), "@ abs\n@=" + QFile::encodeName(outside.filePath("abs")) + "\n"},
      {"symbolic link", QStringLiteral("lnk"), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString archive = work.filePath(QString::fromLatin1(c.Name).replace(u' ', u'_') + QStringLiteral(".zip"));
    RunTool(QStringLiteral("zip"),
            {QStringLiteral("-qy"), archive, QStringLiteral("PathInfo.ini"), QStringLiteral("good.ini"), c.File},
            source);
    if (!c.Rename.isEmpty()) {
      RunTool(QStringLiteral("zipnote"), {QStringLiteral("-w"), archive}, QString(), c.Rename);
    }
    WriteBytes(work.filePath(QStringLiteral("x")), "original");
    TBackupRestore restore(TestProgramFolder());
    ASSERT_EQ(restore.Open(archive), aorOpened);
    ASSERT_EQ(restore.Rows().size(), 2u);
    TestMessages().Clear();
    EXPECT_EQ(restore.Restore(target), rrRefused);
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("refused"));
    EXPECT_EQ(FilesBelow(target), QStringList());
    EXPECT_EQ(FilesBelow(outside.path()), QStringList());
    EXPECT_EQ(FileBytes(work.filePath(QStringLiteral("x"))), "original");
  }

  // A folder of the target that is a link to elsewhere stops the restore.
  QDir().mkpath(source + QStringLiteral("/INI"));
  WriteBytes(source + QStringLiteral("/INI/zelqo.ini"), "settings");
  QFile::link(outside.path(), target + QStringLiteral("/INI"));
  const QString archive = work.filePath(QStringLiteral("linked_folder.zip"));
  RunTool(QStringLiteral("zip"),
          {QStringLiteral("-q"), archive, QStringLiteral("PathInfo.ini"), QStringLiteral("INI/zelqo.ini")}, source);
  TBackupRestore restore(TestProgramFolder());
  ASSERT_EQ(restore.Open(archive), aorOpened);
  TestMessages().Clear();
  EXPECT_EQ(restore.Restore(target), rrFailed);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Error restore file:\r\nINI/zelqo.ini"));
  EXPECT_EQ(FilesBelow(outside.path()), QStringList());
}

TEST_F(BackupTools, ARunningMainProgramOrALogInUseRefusesTheRestore)
{
  const QString archive = CreateBackup(Backups(), FData, true).ArchiveFileName;
  const QByteArray before = FileBytes(FData + QStringLiteral("Log/Main.qzd2"));
  TBackupRestore restore(TestProgramFolder());
  ASSERT_EQ(restore.Open(archive), aorOpened);
  {
    const auto instance = CreateGlobalMutex(QDir(TestProgramFolder()).filePath(QStringLiteral("Zelqo3")), false);
    TestMessages().Clear();
    EXPECT_EQ(restore.Restore(restore.WorkDir()), rrRefused);
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Zelqo3 is running"));
  }
  QProcess holder;
  HoldExclusively(holder, FData + QStringLiteral("Log/Main.qzd2"));
  TestMessages().Clear();
  EXPECT_EQ(restore.Restore(restore.WorkDir()), rrRefused);
  holder.kill();
  holder.waitForFinished();
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("In use by another program"));
  EXPECT_EQ(FileBytes(FData + QStringLiteral("Log/Main.qzd2")), before);
  EXPECT_TRUE(QDir(FData).entryList({QStringLiteral("RestoreBackup_*")}, QDir::Dirs).isEmpty());
}

TEST_F(BackupTools, AFileThatIsNoArchiveIsNamed)
{
  const QString notZip = FData + QStringLiteral("INI/zelqo.ini");
  TBackupRestore restore(TestProgramFolder());
  EXPECT_EQ(restore.Open(FData + QStringLiteral("INI/zel")), aorNoFile);
  EXPECT_EQ(TestMessages().Count(), 0u);
  EXPECT_EQ(restore.Open(notZip), aorNotArchive);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr(("Error open archiv:\r\n" + notZip).toStdString()));
  EXPECT_TRUE(restore.Rows().empty());
  EXPECT_FALSE(restore.CanRestore());
}
