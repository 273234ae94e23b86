#include "platform/SqliteFiles.h"
#include "tests/platform/SqliteTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

class SqliteFilesTest : public testing::Test {
protected:
  QString Path(const QString& Name) const { return FDir.path() + QLatin1Char('/') + Name; }
  // Files and folders: a staging folder left behind shows here too.
  QStringList Files() const { return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name); }
  QTemporaryDir FDir;
};

TEST_F(SqliteFilesTest, CheckTellsGoodFromDamagedFiles)
{
  MakeSampleDatabase(Path("good.qzd2"), 3000);
  EXPECT_TRUE(CheckDatabaseFile(Path("good.qzd2")));

  QFile::copy(Path("good.qzd2"), Path("page.qzd2"));
  DamageMiddlePage(Path("page.qzd2"));
  QString error;
  EXPECT_FALSE(CheckDatabaseFile(Path("page.qzd2"), &error));
  EXPECT_FALSE(error.isEmpty());

  WriteBytes(Path("text.qzd2"), QByteArray(8192, 'x'));
  EXPECT_FALSE(CheckDatabaseFile(Path("text.qzd2")));
  EXPECT_FALSE(CheckDatabaseFile(Path("missing.qzd2")));
}

TEST_F(SqliteFilesTest, BackupOfAnOpenDatabaseIsCompleteAndLeavesNoTemporaryFile)
{
  MakeSampleDatabase(Path("log.qzd2"), 1000);
  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("log.qzd2"), somExisting));
  // Another connection in the middle of a write: its rows are not copied.
  TSqlConnection writer;
  ASSERT_TRUE(writer.Open(Path("log.qzd2"), somExisting));
  TSqlTransaction pending(writer);
  writer.Execute("INSERT INTO Log (Call) VALUES ('UNCOMMITTED')");
  ASSERT_TRUE(BackupDatabaseToFile(db, Path("log.qzd2_bkp")));
  pending.Rollback();
  EXPECT_EQ(CountRows(Path("log.qzd2_bkp")), 1000);
  EXPECT_EQ(Files(), QStringList({"log.qzd2", "log.qzd2_bkp"}));

  // This connection's own open write cannot be copied: refused at once.
  TSqlTransaction own(db);
  db.Execute("DELETE FROM Log");
  QString error;
  EXPECT_FALSE(BackupDatabaseToFile(db, Path("log.qzd2_bkp"), &error));
  EXPECT_EQ(CountRows(Path("log.qzd2_bkp")), 1000);
}

TEST_F(SqliteFilesTest, BackupOfADamagedDatabaseKeepsThePreviousGoodCopy)
{
  MakeSampleDatabase(Path("log.qzd2"), 3000);
  {
    TSqlConnection db;
    ASSERT_TRUE(db.Open(Path("log.qzd2"), somExisting));
    ASSERT_TRUE(BackupDatabaseToFile(db, Path("log.qzd2_bkp")));
  }
  const QByteArray goodCopy = FileBytes(Path("log.qzd2_bkp"));
  DamageMiddlePage(Path("log.qzd2"));

  TSqlConnection db;
  ASSERT_TRUE(db.Open(Path("log.qzd2"), somExisting));  // header and schema still read
  QString error;
  EXPECT_FALSE(BackupDatabaseToFile(db, Path("log.qzd2_bkp"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(FileBytes(Path("log.qzd2_bkp")), goodCopy);
  EXPECT_EQ(Files(), QStringList({"log.qzd2", "log.qzd2_bkp"}));
}

TEST_F(SqliteFilesTest, CopyIntoReplacesContentUnderOpenConnections)
{
  MakeSampleDatabase(Path("big.qzd2"), 500);
  MakeSampleDatabase(Path("small.qzd2"), 7);
  TSqlConnection reader;
  ASSERT_TRUE(reader.Open(Path("big.qzd2"), somExisting));
  EXPECT_EQ(reader.QueryValue("SELECT count(*) FROM Log").toInt(), 500);

  TSqlConnection dest;
  ASSERT_TRUE(dest.Open(Path("big.qzd2"), somExisting));
  ASSERT_EQ(CopyDatabaseInto(Path("small.qzd2"), dest, DatabaseDataVersion(dest)), cirCopied);
  EXPECT_EQ(reader.QueryValue("SELECT count(*) FROM Log").toInt(), 7);
  EXPECT_EQ(QFile(Path("big.qzd2")).size(), QFile(Path("small.qzd2")).size());
}

TEST_F(SqliteFilesTest, CopyIntoAFileLockedByAnotherWriterReportsBusyAndChangesNothing)
{
  MakeSampleDatabase(Path("a.qzd2"), 50);
  MakeSampleDatabase(Path("b.qzd2"), 5);
  TSqlConnection writer;
  ASSERT_TRUE(writer.Open(Path("a.qzd2"), somExisting));
  TSqlTransaction pending(writer);
  writer.Execute("INSERT INTO Log (Call) VALUES ('X')");

  TSqlConnection dest;
  ASSERT_TRUE(dest.Open(Path("a.qzd2"), somExisting));
  dest.SetBusyTimeout(100);
  EXPECT_EQ(CopyDatabaseInto(Path("b.qzd2"), dest, DatabaseDataVersion(dest)), cirBusy);
  pending.Rollback();
  EXPECT_EQ(CountRows(Path("a.qzd2")), 50);
}

// The compaction's guard: what another connection committed after the
// version was read is never overwritten.
TEST_F(SqliteFilesTest, CopyIntoGivesUpWhenAnotherConnectionCommittedSinceTheVersion)
{
  MakeSampleDatabase(Path("a.qzd2"), 50);
  MakeSampleDatabase(Path("b.qzd2"), 5);
  TSqlConnection dest;
  ASSERT_TRUE(dest.Open(Path("a.qzd2"), somExisting));
  const quint32 version = DatabaseDataVersion(dest);
  TSqlConnection other;
  ASSERT_TRUE(other.Open(Path("a.qzd2"), somExisting));
  other.Execute("INSERT INTO Log (Call) VALUES ('SAVED')");

  QString error;
  EXPECT_EQ(CopyDatabaseInto(Path("b.qzd2"), dest, version, &error), cirChanged);
  EXPECT_EQ(CountRows(Path("a.qzd2")), 51);
  // Once the caller has seen that commit, the copy goes through.
  EXPECT_NE(DatabaseDataVersion(dest), version);
  EXPECT_EQ(CopyDatabaseInto(Path("b.qzd2"), dest, DatabaseDataVersion(dest)), cirCopied);
  EXPECT_EQ(CountRows(Path("a.qzd2")), 5);
}

TEST(NetworkFileSystemTest, KnownNetworkFileSystemsAndLocalFolders)
{
  struct TCase {
    unsigned long Type;
    QString Name;
  };
  const TCase cases[] = {
      {0x6969, "NFS"},      {0xFF534D42, "CIFS"}, {0xFE534D42, "SMB2"}, {0x517B, "SMB"},  {0x01021997, "9P"},
      {0x00C36400, "Ceph"}, {0xEF53, ""},         {0x01021994, ""},     {0x9123683E, ""}, {0x58465342, ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(NetworkFileSystemName(c.Type), c.Name) << std::hex << c.Type;
  }
  QTemporaryDir dir;
  EXPECT_EQ(NetworkFileSystemOf(dir.path()), "");
  EXPECT_EQ(NetworkFileSystemOf(dir.path() + "/not-yet-created.qzd2"), "");
}

}  // namespace
