/*
 * Runs the program's shutdown work on a log: compacting it, and writing the exit backup copy. A
 * second process, started through TPeerProcess and driven by text lines, either holds the log as
 * its owner or is killed while it copies in a loop. The tests then look at the files left in a
 * temporary folder, comparing bytes, row counts and folder entries, and at the messages caught by
 * TestMessages().
 */
#include "Utils/MessageBox.h"
#include "logstore/LogBase.h"
#include "logstore/ShutdownCopies.h"
#include "platform/SqliteFiles.h"
#include "tests/platform/RuntimeFixture.h"
#include "tests/platform/SqliteTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>

using testing::HasSubstr;

namespace {

const QString LogDbPeer = QStringLiteral(ZELQO_LOGDB_PEER);

class ShutdownCopiesTest : public TRuntimeFolderTest {
protected:
  QString Path(const QString& Name) const { return FDir.path() + QLatin1Char('/') + Name; }
  // The filter lacks QDir::Hidden, so a hidden file would not be listed.
  QStringList Entries() const { return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
  // A log with room to compact: every second row deleted.
  void MakeLogWithGaps(const QString& FileName, int Rows)
  {
    // A failed ASSERT in this helper ends the helper alone; the calling test goes on.
    MakeSampleDatabase(FileName, Rows);
    TSqlConnection db;
    ASSERT_TRUE(db.Open(FileName, somExisting));
    db.Execute("DELETE FROM Log WHERE KeyField % 2 = 0");
  }
  QTemporaryDir FDir;
};

TEST_F(ShutdownCopiesTest, OnlyTheCopyThatOwnsTheLogCompactsItAtShutdown)
{
  MakeLogWithGaps(Path("Shared.qzd2"), 6000);
  TPeerProcess owner(LogDbPeer, {"own", Path("Shared.qzd2"), FDir.path()});
  // The peer must own the log before base opens it, otherwise base would become the owner and
  // Owner() below would be true.
  ASSERT_EQ(owner.WaitForLine("OWNER"), "OWNER 1");
  TSqlConnection connection;
  TLogBase base(connection, FDir.path());
  base.Open(Path("Shared.qzd2"));
  ASSERT_TRUE(base.Active());
  ASSERT_FALSE(base.Owner());
  // Taken after base has opened the log, so a change made by opening is not blamed on the shutdown
  // call.
  const QByteArray before = FileBytes(Path("Shared.qzd2"));

  // A copy that is not the owner must still close its connection, yet leave the file the same byte
  // for byte.
  EXPECT_FALSE(CompactLogAtShutdown(base, connection));
  EXPECT_FALSE(connection.IsOpen());
  EXPECT_EQ(FileBytes(Path("Shared.qzd2")), before);

  // Once the other copy has let the log go, this one owns it and compacts.
  ASSERT_EQ(owner.Command("close", "CLOSED"), "CLOSED");
  // The first call left the connection closed, so this one starts from a closed connection.
  EXPECT_TRUE(CompactLogAtShutdown(base, connection));
  EXPECT_LT(QFileInfo(Path("Shared.qzd2")).size(), before.size());
  // Of 6000 rows the even keys were deleted, so compacting must keep the 3000 odd ones.
  EXPECT_EQ(CountRows(Path("Shared.qzd2")), 3000);
  base.CloseDataBase();
  owner.Send("quit");
  EXPECT_TRUE(owner.WaitForExit());
}

TEST_F(ShutdownCopiesTest, TheExitCopyKilledAtAnyMomentKeepsTheLastGoodCopy)
{
  MakeSampleDatabase(Path("log.qzd2"), 40000);
  // A good copy has to exist before the first kill, or there would be nothing to fall back on.
  ASSERT_TRUE(WriteExitBackupCopy(Path("log.qzd2"), Path("log_Backup.qzd2"), nullptr));
  for (int delayMs : {0, 3, 7, 12, 19, 33, 51}) {
    TPeerProcess peer(LogDbPeer, {"exit-copy-loop", Path("log.qzd2"), Path("log_Backup.qzd2")});
    // The delay counts from the peer's first COPY line, so the start-up time of the process does
    // not shift the moment of the kill.
    ASSERT_FALSE(peer.WaitForLine("COPY 1").isNull());
    QThread::msleep(delayMs);
    peer.Kill();
    QString error;
    EXPECT_TRUE(CheckDatabaseFile(Path("log_Backup.qzd2"), &error)) << delayMs << " ms: " << error.toStdString();
    EXPECT_EQ(CountRows(Path("log_Backup.qzd2")), 40000) << delayMs << " ms";
  }
  // The next copy clears what the killed ones left.
  QStringList progress;
  ASSERT_TRUE(
      WriteExitBackupCopy(Path("log.qzd2"), Path("log_Backup.qzd2"), [&](const QString& Text) { progress << Text; }));
  // The match is exact, so a leftover temporary file fails it.
  EXPECT_THAT(Entries(), testing::UnorderedElementsAre("log.qzd2", "log_Backup.qzd2"));
  EXPECT_THAT(progress, testing::ElementsAre("Begin copy Database to: " + Path("log_Backup.qzd2"),
                                             "End copy Database to: " + Path("log_Backup.qzd2")));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(ShutdownCopiesTest, AFailedExitCopyIsShownAndKeepsThePreviousCopy)
{
  MakeSampleDatabase(Path("log.qzd2"), 3000);
  ASSERT_TRUE(WriteExitBackupCopy(Path("log.qzd2"), Path("log_Backup.qzd2"), nullptr));
  const QByteArray good = FileBytes(Path("log_Backup.qzd2"));
  // Damaged after the good copy was made, so the next copy fails on its source.
  DamageMiddlePage(Path("log.qzd2"));

  EXPECT_FALSE(WriteExitBackupCopy(Path("log.qzd2"), Path("log_Backup.qzd2"), nullptr));
  EXPECT_EQ(FileBytes(Path("log_Backup.qzd2")), good);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error copy Database!");
  EXPECT_THAT(TestMessages().AllText().toStdString(),
              HasSubstr(("Cannot copy Database to file: " + Path("log_Backup.qzd2")).toStdString()));

  // A folder that cannot be made: said so, nothing copied.
  TestMessages().Clear();
  // A plain file named "file" makes the folder "file/sub" impossible to create.
  WriteBytes(Path("file"), "x");
  // The source is the intact backup, not the damaged log, which leaves the folder as the one
  // reason to fail.
  EXPECT_FALSE(WriteExitBackupCopy(Path("log_Backup.qzd2"), Path("file/sub/copy.qzd2"), nullptr));
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Backup log base error!");
  EXPECT_THAT(TestMessages().AllText().toStdString(),
              HasSubstr(("Can not create directory:\r\n" + Path("file/sub")).toStdString()));
}

}  // namespace
