#include "Utils/IniFile.h"
#include "Utils/ProtectedData.h"
#include "logstore/BackupArchive.h"
#include "platform/SqliteFiles.h"
#include "tests/platform/SqliteTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The entries of an archive as an independent reader sees them: per entry
// "name|method|utf8 flag|contents" (contents only for PathInfo.ini).
QStringList ReadArchive(const QString& FileName)
{
  const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist():
        text = z.read(i).decode('utf-8').replace('\r\n', '<CRLF>') if i.filename == 'PathInfo.ini' else ''
        print('%s|%d|%d|%s' % (i.filename, i.compress_type, (i.flag_bits >> 11) & 1, text))
)";
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), FileName});
  python.waitForFinished(30000);
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Writes the archive's entry Entry to the file Dest; false when it has none.
bool ExtractEntry(const QString& Archive, const QString& Entry, const QString& Dest)
{
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral(
                    "import sys,zipfile;open(sys.argv[3],'wb').write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                Archive, Entry, Dest});
  python.waitForFinished(30000);
  return python.exitCode() == 0;
}

QStringList EntryNames(const QStringList& Entries)
{
  QStringList names;
  for (const QString& entry : Entries) {
    names.append(entry.section(u'|', 0, 0));
  }
  return names;
}

void WriteFile(const QString& FileName, const QByteArray& Data)
{
  QDir().mkpath(QFileInfo(FileName).path());
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Data);
}

// A data folder with a log database in Log/, the user database and settings.
class BackupArchive : public testing::Test {
protected:
  void SetUp() override
  {
    FData = IncludeSlash(FDataDir.path());
    WriteFile(FData + QStringLiteral("Log/Empty.qzd2"), "");
    MakeSampleDatabase(FData + QStringLiteral("Log/Main.qzd2"), 3000);
    QDir().mkpath(FData + QStringLiteral("DATA"));
    MakeSampleDatabase(FData + QStringLiteral("DATA/UserDataBase.mdb"), 1, QStringLiteral("Users"));
    WriteFile(FData + QStringLiteral("INI/CAT/Rig1.ini"), "[Rig]\r\nPort=1\r\n");
    WriteFile(FData + QStringLiteral("INI/Programs.lst"), "list");
    WriteFile(FData + QStringLiteral("Filters/Mine.ini"), "[F]\r\n");
    WriteFile(FData + QStringLiteral("Forms/ConvertToText.frm"), "form");
    SetDataBaseName(QStringLiteral("Main.qzd2"));
    TestMessages().Clear();
  }

  static QString IncludeSlash(const QString& Folder) { return Folder + QStringLiteral("/"); }

  void SetDataBaseName(const QString& Name)
  {
    TQZIniFile ini(FData + QStringLiteral("INI/zelqo.ini"));
    ini.WriteString(QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), Name);
  }

  QString ArchivePath(const QString& Name) const { return FArchiveDir.filePath(Name); }
  QStringList ArchiveFolder() const
  {
    return QDir(FArchiveDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  }
  // The log Log/Main.qzd2 as the archive holds it: its rows, or -1 when it
  // is missing or not a whole database.
  qint64 ArchivedLogRows(const QString& Archive) const
  {
    const QString copy = FArchiveDir.filePath(QStringLiteral("extracted.qzd2"));
    QFile::remove(copy);
    const bool whole = ExtractEntry(Archive, QStringLiteral("Log/Main.qzd2"), copy) && CheckDatabaseFile(copy);
    const qint64 rows = whole ? CountRows(copy) : -1;
    QFile::remove(copy);
    return rows;
  }

  QTemporaryDir FDataDir;
  QTemporaryDir FArchiveDir;
  QString FData;
};

const QString LogDbPeer = QStringLiteral(ZELQO_LOGDB_PEER);

}  // namespace

TEST_F(BackupArchive, HoldsTheDataFolderInItsOrderWithSlashNames)
{
  const QString archive = FArchiveDir.filePath(QStringLiteral("Main_Backup.zip"));
  QStringList progress;
  ASSERT_TRUE(WriteBackupZip(archive, FData, false, [&](const QString& Text) { progress.append(Text); }));
  const QStringList entries = ReadArchive(archive);
  EXPECT_THAT(EntryNames(entries),
              ElementsAre("PathInfo.ini", "Log/Main.qzd2", "DATA/UserDataBase.mdb", "INI/CAT/Rig1.ini", "INI/zelqo.ini",
                          "INI/Programs.lst", "Filters/Mine.ini", "Forms/ConvertToText.frm"));
  // One line, no line break, the data folder with its trailing separator.
  EXPECT_EQ(entries.first(), QStringLiteral("PathInfo.ini|8|1|WorkDir=") + FData);
  for (const QString& entry : entries) {
    EXPECT_EQ(entry.section(u'|', 1, 1), QStringLiteral("8")) << entry.toStdString();
  }
  EXPECT_THAT(progress, ElementsAre(QStringLiteral("Begin create ZIP-file: ") + archive));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(BackupArchive, ALogDatabaseOutsideTheDataFolderComesFirst)
{
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.filePath(QStringLiteral("Field Day.db"));
  MakeSampleDatabase(outside, 1);
  SetDataBaseName(outside);
  const QString archive = FArchiveDir.filePath(QStringLiteral("a.zip"));
  ASSERT_TRUE(WriteBackupZip(archive, FData, false));
  const QStringList entries = ReadArchive(archive);
  ASSERT_GE(entries.size(), 2);
  EXPECT_TRUE(entries.at(0).startsWith(QStringLiteral("Field Day.qzd2|8|")));
  EXPECT_EQ(entries.at(1), QStringLiteral("PathInfo.ini|8|1|WorkDir=") + FData + QStringLiteral("<CRLF>Log=") +
                               elsewhere.path() + QStringLiteral("/"));
}

TEST_F(BackupArchive, NonAsciiNamesCarryTheUtf8Flag)
{
  WriteFile(FData + QStringLiteral("INI/Views/GeneralViews/Контест/zelqo_view.ini"), "[MainForm]\r\n");
  const QString archive = FArchiveDir.filePath(QStringLiteral("a.zip"));
  ASSERT_TRUE(WriteBackupZip(archive, FData, false));
  EXPECT_THAT(ReadArchive(archive),
              testing::Contains(QStringLiteral("INI/Views/GeneralViews/Контест/zelqo_view.ini|8|1|")));
}

TEST_F(BackupArchive, SecretsPlainOrProtectedStayOutOfTheArchive)
{
  {
    TQZIniFile ini(FData + QStringLiteral("INI/zelqo.ini"));
    WriteProtectedString(ini, QStringLiteral("QRZCOM"), QStringLiteral("Password"), QStringLiteral("hunter2"));
    ini.WriteString(QStringLiteral("QRZCOM"), QStringLiteral("Login"), QStringLiteral("N0CALL"));
  }
  // Plain passwords, as an older settings file keeps them.
  WriteFile(FData + QStringLiteral("INI/Old.ini"),
            "[LoTW]\r\nCall=N0CALL\r\nPassword=plain1\r\nTQSLPassword = plain2\r\n");
  const QString archive = FArchiveDir.filePath(QStringLiteral("a.zip"));
  ASSERT_TRUE(WriteBackupZip(archive, FData, false));
  QProcess unzip;
  unzip.start(QStringLiteral("python3"),
              {QStringLiteral("-c"),
               QStringLiteral("import sys,zipfile;print(zipfile.ZipFile(sys.argv[1]).read('INI/zelqo.ini').decode())"),
               archive});
  unzip.waitForFinished(30000);
  const QString text = QString::fromUtf8(unzip.readAllStandardOutput());
  EXPECT_THAT(text.toStdString(), HasSubstr("Login=N0CALL"));
  EXPECT_THAT(text.toStdString(), testing::Not(HasSubstr("Password")));
  ASSERT_TRUE(ExtractEntry(archive, QStringLiteral("INI/Old.ini"), ArchivePath(QStringLiteral("old.ini"))));
  EXPECT_EQ(FileBytes(ArchivePath(QStringLiteral("old.ini"))), QByteArray("[LoTW]\r\nCall=N0CALL\r\n"));
  // The machine's own file keeps its secret.
  TQZIniFile ini(FData + QStringLiteral("INI/zelqo.ini"));
  EXPECT_EQ(ReadProtectedString(ini, QStringLiteral("QRZCOM"), QStringLiteral("Password")), QStringLiteral("hunter2"));
}

// A view file of an older version with every secret of the program in the
// clear: the start-up rewrite protects each one in its file, and neither the
// file nor an archive of the folder holds any of them in the clear.
TEST_F(BackupArchive, EveryPlainSecretIsProtectedAtStartUpAndLeftOutOfTheArchive)
{
  const QString view = FData + QStringLiteral("INI/Views/GeneralViews/Contest/zelqo_view.ini");
  QByteArray text = "[HotKeys]\r\nKEY=F1\r\n";
  QStringList plains;
  for (int i = 0; i < SecretSettingCount; ++i) {
    const QString plain = QStringLiteral("secret%1").arg(i, 2, 10, QLatin1Char('0'));
    plains << plain;
    text +=
        QByteArray("[") + SecretSettings[i].Section + "]\r\n" + SecretSettings[i].Ident + "=" + plain.toUtf8() + "\r\n";
  }
  WriteFile(view, text);
  EXPECT_EQ(ProtectPlainSecretsInDataFolder(FData), SecretSettingCount);
  EXPECT_EQ(ProtectPlainSecretsInDataFolder(FData), 0);
  const QByteArray rewritten = FileBytes(view);
  const QString archive = FArchiveDir.filePath(QStringLiteral("a.zip"));
  ASSERT_TRUE(WriteBackupZip(archive, FData, false));
  ASSERT_TRUE(ExtractEntry(archive, QStringLiteral("INI/Views/GeneralViews/Contest/zelqo_view.ini"),
                           ArchivePath(QStringLiteral("view.ini"))));
  const QByteArray archived = FileBytes(ArchivePath(QStringLiteral("view.ini")));
  for (const QString& plain : plains) {
    EXPECT_THAT(rewritten.toStdString(), testing::Not(HasSubstr(plain.toStdString())));
    EXPECT_THAT(archived.toStdString(), testing::Not(HasSubstr(plain.toStdString())));
  }
  // Keys that are no secrets stay, in the file and in the archive.
  EXPECT_THAT(archived.toStdString(), HasSubstr("[HotKeys]\r\nKEY=F1\r\n"));
  EXPECT_EQ(archived.count('='), 1) << archived.toStdString();
  TQZIniFile ini(view);
  for (int i = 0; i < SecretSettingCount; ++i) {
    EXPECT_EQ(
        ReadProtectedString(ini, QLatin1String(SecretSettings[i].Section), QLatin1String(SecretSettings[i].Ident)),
        plains.at(i));
  }
}

TEST_F(BackupArchive, AFixedNameKeepsThePreviousArchiveAsOld)
{
  const QString name = BackupArchiveFileName(FArchiveDir.path(), QStringLiteral("Main"), true);
  EXPECT_EQ(name, FArchiveDir.filePath(QStringLiteral("Main_Backup.zip")));
  ASSERT_TRUE(WriteBackupZip(name, FData, true));
  ASSERT_TRUE(WriteBackupZip(name, FData, true));
  EXPECT_TRUE(QFileInfo::exists(name));
  EXPECT_TRUE(QFileInfo::exists(FArchiveDir.filePath(QStringLiteral("Main_Backup.old.zip"))));
}

TEST_F(BackupArchive, DatedNamesWithinOneSecondGetACounter)
{
  const QString first = BackupArchiveFileName(FArchiveDir.path(), QStringLiteral("Main"), false);
  ASSERT_TRUE(WriteBackupZip(first, FData, false));
  const QString second = BackupArchiveFileName(FArchiveDir.path(), QStringLiteral("Main"), false);
  EXPECT_THAT(QFileInfo(first).fileName().toStdString(), testing::MatchesRegex("Main_[0-9]{8}_[0-9]{6}\\.zip"));
  if (QFileInfo(second).fileName().left(20) == QFileInfo(first).fileName().left(20)) {
    EXPECT_EQ(second, first.chopped(4) + QStringLiteral("_1.zip"));
  }
}

TEST_F(BackupArchive, AnEmptyDataBaseNameWritesNoArchive)
{
  SetDataBaseName(QString());
  const QString archive = FArchiveDir.filePath(QStringLiteral("a.zip"));
  EXPECT_FALSE(WriteBackupZip(archive, FData, false));
  EXPECT_FALSE(QFileInfo::exists(archive));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Can not read info from:\r\n"));
}

// Each failure ends the archive with its message; the previous archive
// stays in place as it was, and nothing else is left beside it.
TEST_F(BackupArchive, AFailedArchiveNamesItsCauseAndLeavesThePreviousInPlace)
{
  const QString archive = ArchivePath(QStringLiteral("Main_Backup.zip"));
  ASSERT_TRUE(WriteBackupZip(archive, FData, true));
  QFile::remove(ArchivePath(QStringLiteral("Main_Backup.old.zip")));
  const QByteArray previous = FileBytes(archive);
  const struct {
    QString File;
    QByteArray Content;  // empty: removed
    QString Expected;
  } cases[] = {
      {QStringLiteral("DATA/UserDataBase.mdb"), {}, QStringLiteral("ClassName = EFOpenError\r\n")},
      {QStringLiteral("Log/Damaged.qzd2"), QByteArray(9000, 'x'),
       QStringLiteral("ClassName = EDatabaseError\r\nCannot copy database \"") + FData +
           QStringLiteral("Log/Damaged.qzd2\"")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    const QByteArray kept = FileBytes(FData + c.File);
    if (c.Content.isEmpty()) {
      QFile::remove(FData + c.File);
    } else {
      WriteFile(FData + c.File, c.Content);
    }
    TestMessages().Clear();
    EXPECT_FALSE(WriteBackupZip(archive, FData, true));
    const std::vector<TRecordedMessage> boxes = TestMessages().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().Caption, QStringLiteral("Error create ZIP-file"));
    EXPECT_THAT(boxes.front().Text.toStdString(), HasSubstr(c.Expected.toStdString()));
    EXPECT_EQ(FileBytes(archive), previous);
    EXPECT_THAT(ArchiveFolder(), ElementsAre("Main_Backup.zip"));
    if (c.Content.isEmpty()) {
      WriteFile(FData + c.File, kept);
    } else {
      QFile::remove(FData + c.File);
    }
  }
}

// Archives made one after the other while another copy of the program saves
// QSOs into the log: each is whole with the log in it, or it is not made and
// the previous one is still in place.
TEST_F(BackupArchive, AnArchiveMadeWhileAnotherCopyWritesIsWholeOrNotMade)
{
  const QString archive = ArchivePath(QStringLiteral("Main_Backup.zip"));
  TPeerProcess saver(LogDbPeer,
                     {QStringLiteral("save-loop"), FData + QStringLiteral("Log/Main.qzd2"), QStringLiteral("600")});
  ASSERT_FALSE(saver.WaitForLine(QStringLiteral("SAVED")).isNull());
  int made = 0;
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 6 && saver.Running() && timer.elapsed() < 60000; ++i) {
    const QByteArray previous = FileBytes(archive);
    if (WriteBackupZip(archive, FData, true)) {
      ++made;
      EXPECT_GE(ArchivedLogRows(archive), 3000) << "archive " << i;
    } else {
      EXPECT_EQ(FileBytes(archive), previous) << "archive " << i;
    }
  }
  EXPECT_GT(made, 0) << TestMessages().AllText().toStdString();
}

// A copy of the program that died in the middle of a write left a hot
// journal: the archive holds the log as it was committed.
TEST_F(BackupArchive, AnUnfinishedWriteOfACopyThatDiedStaysOutOfTheArchive)
{
  const QString log = FData + QStringLiteral("Log/Main.qzd2");
  {
    TPeerProcess writer(LogDbPeer, {QStringLiteral("hold-write"), log});
    ASSERT_FALSE(writer.WaitForLine(QStringLiteral("WRITTEN")).isNull());
    writer.Kill();
  }
  ASSERT_TRUE(QFileInfo::exists(log + QStringLiteral("-journal")));
  const QString archive = ArchivePath(QStringLiteral("a.zip"));
  ASSERT_TRUE(WriteBackupZip(archive, FData, false)) << TestMessages().AllText().toStdString();
  const QString copy = ArchivePath(QStringLiteral("log.qzd2"));
  ASSERT_TRUE(ExtractEntry(archive, QStringLiteral("Log/Main.qzd2"), copy));
  TSqlConnection db;
  ASSERT_TRUE(db.Open(copy, somExisting));
  EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM Log WHERE Note = 'uncommitted'")).toInt(), 0);
  EXPECT_EQ(db.QueryValue(QStringLiteral("SELECT count(*) FROM Log")).toInt(), 3000);
}

// Archives killed at any moment: the previous archive stays whole, and the
// next archive clears what the killed ones left.
TEST_F(BackupArchive, AnArchiveKilledAtAnyMomentKeepsThePreviousAndLeavesNothingForLong)
{
  MakeSampleDatabase(FData + QStringLiteral("Log/Big.qzd2"), 20000);
  const QString archive = ArchivePath(QStringLiteral("Main_Backup.zip"));
  ASSERT_TRUE(WriteBackupZip(archive, FData, true));
  for (int delayMs : {0, 5, 15, 30, 60, 100}) {
    TPeerProcess peer(LogDbPeer, {QStringLiteral("archive-loop"), archive, FData});
    ASSERT_FALSE(peer.WaitForLine(QStringLiteral("ARCHIVE 1")).isNull());
    QThread::msleep(delayMs);
    peer.Kill();
    EXPECT_EQ(ArchivedLogRows(archive), 3000) << delayMs << " ms";
  }
  ASSERT_TRUE(WriteBackupZip(archive, FData, true));
  EXPECT_THAT(ArchiveFolder(), testing::UnorderedElementsAre("Main_Backup.zip", "Main_Backup.old.zip"));
}
