// A save, an import, a compaction of the log and its automatic backup copy
// run over a disk that fails at each of their writes, syncs, truncations,
// file deletions and renames in turn (TFaultVfs), once as a single failure
// and once as a disk that stays full: after every failure the log (and the
// backup copy) opens intact with either its old or its new content, and a
// failed compaction leaves no journal of its temporary file.

#include "logstore/ImportEngines.h"
#include "logstore/JetDatabase.h"
#include "logstore/QSOSave.h"
#include "platform/SqliteFiles.h"
#include "tests/logstore/ImportFixture.h"
#include "tests/support/FaultVfs.h"

#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <functional>
#include <set>

namespace {

class FaultInjectionTest : public TImportTest {
protected:
  void SetUp() override
  {
    // Before any connection opens: every connection of the test goes
    // through the layer.
    FVfs = std::make_unique<TFaultVfs>();
    TImportTest::SetUp();
    FModule->CreateTable("Log1");
    ASSERT_TRUE(FModule->SetLogName("Log1"));
    for (int i = 0; i < 30; ++i) {
      AddQSO(*FModule, {QStringLiteral("DL%1ABC").arg(i), 45000.0 + i, 0.5, "CW", "", ""});
    }
    FLogFile = FModule->LogConnection.FileName();
    // An older state of the log, as its backup copy.
    FModule.reset();
    FOldBackup = FileBytes(FLogFile);
    FModule = NewModule();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), "Log1"));
    // Space to give back, so the compaction has pages to move.
    FModule->LogConnection.Execute("DELETE FROM Log1 WHERE KeyField % 3 = 0");
    FModule.reset();
    FTemplate = FileBytes(FLogFile);
    ASSERT_FALSE(FTemplate.isEmpty());
    FImportFile = FDir.path() + "/import.adi";
    QFile adif(FImportFile);
    ASSERT_TRUE(adif.open(QIODevice::WriteOnly));
    for (int i = 0; i < 20; ++i) {
      adif.write(QStringLiteral("<CALL:6>K%1XYZ <QSO_DATE:8>202401%2 <TIME_ON:4>1200 <BAND:3>20M "
                                "<MODE:2>CW <EOR>\n")
                     .arg(i % 10)
                     .arg(10 + i)
                     .toLatin1());
    }
  }
  void TearDown() override
  {
    TImportTest::TearDown();
    FVfs.reset();
  }

  static QByteArray FileBytes(const QString& File)
  {
    QFile file(File);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static void WriteBytes(const QString& File, const QByteArray& Bytes)
  {
    QFile::remove(File + "-journal");
    QFile file(File);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Bytes);
  }

  // The log as the template holds it, with its older backup copy, open with
  // Log1 active.
  void OpenFreshLog()
  {
    FModule.reset();
    WriteBytes(FLogFile, FTemplate);
    WriteBytes(FLogFile + "_bkp", FOldBackup);
    FModule = NewModule();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), "Log1"));
  }

  // What a reader of the file finds: integrity, then the rows.
  static QString Content(const QString& File)
  {
    QString error;
    if (!CheckDatabaseFile(File, &error)) {
      return "damaged: " + error;
    }
    TSqlConnection connection;
    EXPECT_TRUE(connection.Open(File, somExisting, &error)) << error.toStdString();
    EXPECT_EQ(connection.QueryValue("PRAGMA integrity_check").toString(), "ok");
    TSqlStatement rows = connection.Prepare("SELECT KeyField, Call FROM Log1 ORDER BY KeyField");
    QStringList content;
    while (rows.Step()) {
      content << rows.ColumnText(0) + " " + rows.ColumnText(1);
    }
    return content.join(',');
  }

  // Runs Path once to learn its length, then once for every operation it
  // makes with that operation failing (with Persist every later one too).
  // After each run Changed (the log, unless given) holds the content before
  // the path or after it, and the log is intact.
  void FailEachStep(const std::function<void()>& Path, QString Changed = QString())
  {
    Changed = Changed.isEmpty() ? FLogFile : Changed;
    OpenFreshLog();
    FModule.reset();
    const QString log = Content(FLogFile);
    const QString before = Content(Changed);
    OpenFreshLog();
    FVfs->Arm(0);
    Path();
    const int length = FVfs->Count();
    FVfs->Disarm();
    FModule.reset();
    const QString after = Content(Changed);
    ASSERT_GT(length, 3);
    RecordProperty("operations", length);
    for (const bool persist : {false, true}) {
      for (int n = 1; n <= length; ++n) {
        SCOPED_TRACE(testing::Message() << "failing operation " << n << " of " << length
                                        << (persist ? " and all after it" : ""));
        OpenFreshLog();
        FVfs->Arm(n, TFaultVfs::fkAll, persist);
        try {
          Path();
        } catch (const TSqlError&) {
          // The failure as the caller meets it; the file is what counts.
        }
        EXPECT_TRUE(FVfs->Failed());
        FVfs->Disarm();
        FModule.reset();
        const QString content = Content(Changed);
        EXPECT_TRUE(content == before || content == after) << content.toStdString();
        if (Changed != FLogFile) {
          EXPECT_EQ(Content(FLogFile), log);
        }
        EXPECT_FALSE(QFileInfo::exists(FDir.path() + "/Log/Zelqo.temp.mdb-journal"));
        EXPECT_FALSE(QFileInfo::exists(FDir.path() + "/Log/Zelqo.temp.mdb"));
      }
    }
  }

  std::unique_ptr<TFaultVfs> FVfs;
  QString FLogFile;
  QByteArray FTemplate;
  QByteArray FOldBackup;
  QString FImportFile;
};

TEST_F(FaultInjectionTest, ASaveThatFailsLeavesTheOldOrTheNewLog)
{
  FailEachStep([this] {
    TQSOSave save(*FModule, TQSOSaveSettings());
    TLogRecord values;
    TQSOSave::LogDataSetNewRecord(values, TNewQSOSource());
    values[size_t(GetFieldTagIndex("Call"))] = QStringLiteral("UA9XYZ");
    save.PostQSO(values, true);
  });
}

TEST_F(FaultInjectionTest, AnImportThatFailsLeavesTheOldOrTheNewLog)
{
  FailEachStep([this] {
    TImportRunOptions options;
    options.Type = importADIF;
    RunImport(*FModule, FImportFile, options, TImportProgress());
  });
}

TEST_F(FaultInjectionTest, ACompactionThatFailsLeavesTheLogAndNoJournalOfItsCopy)
{
  FailEachStep([this] { CompactJetDatabase(FLogFile, &FModule->LogConnection, true); });
}

// The copy is made beside the backup and renamed over it: the rename fails
// as well as the writes.
TEST_F(FaultInjectionTest, ABackupCopyThatFailsKeepsTheOldCopy)
{
  FailEachStep([this] { FModule->LogBase.WriteBackupCopy(FVfs.get()); }, FLogFile + "_bkp");
}

}  // namespace
