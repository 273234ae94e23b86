#include "Utils/IniFile.h"
#include "Utils/ProtectedData.h"
#include "logstore/BackupArchive.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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
    WriteFile(FData + QStringLiteral("Log/Main.qzd2"), "log database");
    WriteFile(FData + QStringLiteral("Log/Empty.qzd2"), "");
    WriteFile(FData + QStringLiteral("DATA/UserDataBase.mdb"), "user database");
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

  QTemporaryDir FDataDir;
  QTemporaryDir FArchiveDir;
  QString FData;
};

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
  WriteFile(outside, "outside log");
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

TEST_F(BackupArchive, ProtectedSecretsStayOutOfTheArchive)
{
  {
    TQZIniFile ini(FData + QStringLiteral("INI/zelqo.ini"));
    WriteProtectedString(ini, QStringLiteral("QRZCOM"), QStringLiteral("Password"), QStringLiteral("hunter2"));
    ini.WriteString(QStringLiteral("QRZCOM"), QStringLiteral("Login"), QStringLiteral("N0CALL"));
  }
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
  // The machine's own file keeps its secret.
  TQZIniFile ini(FData + QStringLiteral("INI/zelqo.ini"));
  EXPECT_EQ(ReadProtectedString(ini, QStringLiteral("QRZCOM"), QStringLiteral("Password")), QStringLiteral("hunter2"));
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

TEST_F(BackupArchive, AFailedArchiveLeavesNoFileThatLooksValid)
{
  const QString archive = FArchiveDir.filePath(QStringLiteral("Main_Backup.zip"));
  ASSERT_TRUE(WriteBackupZip(archive, FData, true));
  QFile::remove(FData + QStringLiteral("DATA/UserDataBase.mdb"));
  EXPECT_FALSE(WriteBackupZip(archive, FData, true));
  const std::vector<TRecordedMessage> boxes = TestMessages().Messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes.front().Caption, QStringLiteral("Error create ZIP-file"));
  EXPECT_THAT(boxes.front().Text.toStdString(), HasSubstr("ClassName = EFOpenError\r\n"));
  // The previous good archive is still there under its name; nothing else.
  EXPECT_THAT(QDir(FArchiveDir.path()).entryList(QDir::Files), ElementsAre("Main_Backup.zip"));
  EXPECT_THAT(EntryNames(ReadArchive(archive)), testing::Contains("DATA/UserDataBase.mdb"));
}
