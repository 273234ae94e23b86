/*
 * Checks how TLogBase opens a log database, takes ownership of it, keeps a backup copy and
 * recovers from damage. A recorder takes the place of the program's own steps and adds a word to a
 * shared list at each callback, so the tests can compare their exact order. A second process
 * competes for the ownership. Answers to message boxes are queued before the call that asks, and
 * AppState, which the whole process shares, is put back after use.
 */
#include "Utils/MessageBox.h"
#include "Utils/ThreadHelper.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogBase.h"
#include "platform/SqliteFiles.h"
#include "tests/platform/RuntimeFixture.h"
#include "tests/platform/SqliteTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFileInfo>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// The other copy of the program, owning the same database.
class TOwnerPeer : public TPeerProcess {
public:
  // The peer opens the file itself and prints OWNER with 1 or 0. Tests wait for "OWNER 1" before
  // they open the file, otherwise either side could become owner first.
  TOwnerPeer(const QString& FileName, const QString& LogFolder)
      : TPeerProcess(QStringLiteral(ZELQO_LOGDB_PEER), {"own", FileName, LogFolder})
  {
  }
};

// Steps that write what they were asked into Calls.
class TRecordingSteps : public TLogBaseSteps {
public:
  explicit TRecordingSteps(QStringList& Calls) : FCalls(Calls) {}
  void ResetSpots() override { FCalls << "ResetSpots"; }
  bool UpgradeLogTables(const QString& Name) override
  {
    // Only the bare file name is kept, so the expected lists do not depend on the temporary
    // folder.
    FCalls << "Upgrade " + QFileInfo(Name).fileName();
    // Reports success, with which the opening goes on to the steps after the upgrade.
    return true;
  }
  void LeaveDatabase() override { FCalls << "Leave"; }
  void PrepareTables(TSqlConnection& Connection) override
  {
    FCalls << "Prepare " + QFileInfo(Connection.FileName()).fileName();
  }
  void UpgradeBandsTable(TSqlConnection&) override { FCalls << "Bands"; }
  void BecameOwner() override { FCalls << "BecameOwner"; }

private:
  QStringList& FCalls;
};

class LogBaseTest : public TRuntimeFolderTest {
protected:
  void SetUp() override
  {
    TRuntimeFolderTest::SetUp();
    FLogFolder = FDir.path() + "/Log";
    QDir().mkpath(FLogFolder);
    FBase = std::make_unique<TLogBase>(FConnection, FLogFolder, &FSteps);
  }
  void TearDown() override
  {
    // TLogBase works on FConnection, so it goes first; the connection is then closed before the
    // temporary folder is deleted.
    FBase.reset();
    FConnection.Close();
    TRuntimeFolderTest::TearDown();
  }
  QString LogPath(const QString& Name) const { return FLogFolder + "/" + Name; }
  static QString LastText()
  {
    const auto messages = TestMessages().Messages();
    return messages.empty() ? QString() : messages.back().Text.mid(MessageBoxText(QString()).size());
  }

  QTemporaryDir FDir;
  QString FLogFolder;
  TSqlConnection FConnection;
  QStringList FCalls;
  // Keeps a reference to FCalls and so has to stay declared after it.
  TRecordingSteps FSteps{FCalls};
  std::unique_ptr<TLogBase> FBase;
};

TEST_F(LogBaseTest, OpensByBareNameInTheLogFolderAndAgainOnlyChecksTheBands)
{
  MakeSampleDatabase(LogPath("MyLog.qzd2"), 10);
  FBase->Open("MyLog.qzd2");
  EXPECT_TRUE(FBase->Active());
  EXPECT_TRUE(FBase->Owner());
  EXPECT_EQ(FBase->FileName(), LogPath("MyLog.qzd2"));
  EXPECT_EQ(FBase->GetBaseName(), "MyLog");
  EXPECT_EQ(FConnection.FileName(), LogPath("MyLog.qzd2"));
  // The upgrade gets only a file name and runs before the old database is left; Prepare already
  // receives a connection on the new file.
  EXPECT_EQ(FCalls, QStringList({"ResetSpots", "Upgrade MyLog.qzd2", "Leave", "Prepare MyLog.qzd2", "Bands"}));

  FCalls.clear();
  // The full path must be recognised as the database opened by its bare name; otherwise the whole
  // sequence would run again.
  FBase->Open(LogPath("MyLog.qzd2"));
  EXPECT_TRUE(FBase->Active());
  EXPECT_TRUE(FBase->Owner());
  EXPECT_EQ(FCalls, QStringList{"Bands"});

  // Another database: ownership moves with it, the first file is free again.
  MakeSampleDatabase(LogPath("Second.qzd2"), 1);
  FBase->Open("Second.qzd2");
  EXPECT_TRUE(FBase->Active());
  EXPECT_EQ(FConnection.FileName(), LogPath("Second.qzd2"));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(LogBaseTest, AMissingFileIsNotCreatedAndNotOpened)
{
  FBase->Open("Nothing.qzd2");
  EXPECT_FALSE(FBase->Active());
  EXPECT_FALSE(QFileInfo::exists(LogPath("Nothing.qzd2")));
  EXPECT_EQ(LastText(), "OpenADOConnection error!\r\nFile not found: <" + LogPath("Nothing.qzd2") + ">");
  EXPECT_EQ(TestMessages().Count(), 1u);  // no recovery question without a backup
  FBase->Open("");
  EXPECT_FALSE(FBase->Active());
}

// A damaged database and a good backup: how each damage is recovered.
TEST_F(LogBaseTest, DamagedFilesAreKeptAsBadAndRecoveredFromTheBackupOnYes)
{
  // SQLite accepts a file of zero bytes as a new, empty database, so the emptied log has to be
  // noticed even though opening it need not fail.
  const std::vector<std::pair<QString, std::function<void(const QString&)>>> damages = {
      {"truncated", [](const QString& File) { TruncateFile(File); }},
      {"not a database", [](const QString& File) { WriteBytes(File, QByteArray(20000, 'Z')); }},
      {"emptied", [](const QString& File) { WriteBytes(File, QByteArray()); }},
  };
  for (const auto& [kind, damage] : damages) {
    SCOPED_TRACE(kind.toStdString());
    const QString file = LogPath(kind + ".qzd2");
    MakeSampleDatabase(file, 3000);
    {
      TSqlConnection db;
      ASSERT_TRUE(db.Open(file, somExisting));
      ASSERT_TRUE(BackupDatabaseToFile(db, file + "_bkp"));
      // The log now has 3001 rows and the backup 3000, so the count after the recovery tells which
      // of the two was used.
      db.Execute("INSERT INTO Log (Call) VALUES ('AFTER_BACKUP')");
    }
    damage(file);
    // Taken after the damage: both the untouched file and its _bad copy must match these bytes.
    const QByteArray damaged = FileBytes(file);

    // "No": the damaged file stays as it is, a copy of it is kept.
    TestMessages().Clear();
    // OK closes the report of the failed open, No answers the recovery question that follows it.
    TestMessages().QueueAnswers({idOK, idNo});
    FBase->Open(file);
    EXPECT_FALSE(FBase->Active());
    EXPECT_EQ(FileBytes(file), damaged);
    EXPECT_EQ(FileBytes(file + "_bad"), damaged);
    const auto messages = TestMessages().Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].Caption, "Error oprn log database!");
    EXPECT_THAT(messages[1].Text.toStdString(),
                HasSubstr(("Log database file \r\n" + file +
                           "\r\nis corrupt!\r\nFound automatic backup of log "
                           "database.\r\nTry recover database?\r\nDamaged database is saved in a file\r\n" +
                           file + "_bad\r\n")
                              .toStdString()));
    // The English text alone: no second language below it.
    EXPECT_FALSE(messages[1].Text.contains(QStringLiteral("-----")));
    // The flags can hold more than the buttons, so the mask picks out the button choice.
    EXPECT_EQ(messages[1].Flags & mbButtonsMask, unsigned(mbYesNo));

    // "Yes": the backup takes its place and opens.
    TestMessages().QueueAnswers({idOK, idYes});
    // After "No" the file is still damaged, so this open meets the same two boxes again.
    FBase->Open(file);
    EXPECT_TRUE(FBase->Active());
    EXPECT_EQ(FBase->FileName(), file);
    EXPECT_EQ(CountRows(file), 3000);
    EXPECT_EQ(FileBytes(file + "_bad"), damaged);
  }
}

TEST_F(LogBaseTest, ADamagedFileWithoutBackupIsNotOpenedAndNotAsked)
{
  WriteBytes(LogPath("Bad.qzd2"), QByteArray(9000, 'x'));
  FBase->Open("Bad.qzd2");
  EXPECT_FALSE(FBase->Active());
  // The damaged file is copied aside even when there is no backup to recover from.
  EXPECT_TRUE(QFileInfo::exists(LogPath("Bad.qzd2_bad")));
  EXPECT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(LastText().toStdString(), HasSubstr("Can not open"));
}

TEST_F(LogBaseTest, OwnershipAcrossProcessesMovesWhenTheOwnerClosesOrDies)
{
  MakeSampleDatabase(LogPath("Shared.qzd2"), 5);
  // The activity tick is tested in the running state; the old state is restored before the second
  // half of the test.
  const TAppState oldState = AppState.load();
  AppState.store(asRunning);

  {
    TOwnerPeer peer(LogPath("Shared.qzd2"), FLogFolder);
    ASSERT_EQ(peer.WaitForLine("OWNER"), "OWNER 1");
    FBase->Open("Shared.qzd2");
    EXPECT_TRUE(FBase->Active());  // a second copy works on the file all the same
    EXPECT_FALSE(FBase->Owner());

    // Still not owner at the activity tick: the timer goes off.
    FBase->NoteSavedQSO();
    FBase->ActivityTimerTick();
    EXPECT_FALSE(FBase->Owner());
    EXPECT_FALSE(FBase->ActivityTimerActive());

    // Waiting for the answer makes sure that the peer has let go before the tick tries.
    ASSERT_EQ(peer.Command("close", "CLOSED"), "CLOSED");
    FBase->NoteSavedQSO();
    FBase->ActivityTimerTick();
    EXPECT_TRUE(FBase->Owner());
    EXPECT_EQ(FCalls.last(), "BecameOwner");
    // The peer must not believe that it is still owner, as there may be just one.
    EXPECT_EQ(peer.Command("check", "OWNER"), "OWNER 0");
    peer.Send("quit");
    EXPECT_TRUE(peer.WaitForExit());
  }

  // Gives the ownership up; otherwise the next peer could not report "OWNER 1".
  FBase->CloseDataBase();
  EXPECT_FALSE(FBase->Owner());
  AppState.store(oldState);

  // An owner that is killed leaves the lock free.
  TOwnerPeer peer(LogPath("Shared.qzd2"), FLogFolder);
  ASSERT_EQ(peer.WaitForLine("OWNER"), "OWNER 1");
  TSqlConnection connection;
  // Made without steps, which shows that opening and ownership work without them.
  TLogBase late(connection, FLogFolder);
  late.Open("Shared.qzd2");
  EXPECT_TRUE(late.Active());
  EXPECT_FALSE(late.Owner());
  peer.Kill();
  // Asked directly, with no saved QSO or timer tick needed.
  EXPECT_TRUE(late.CheckForOwner());
}

TEST_F(LogBaseTest, TheBackupCopyReplacesTheOldOneOnlyWhenGood)
{
  MakeSampleDatabase(LogPath("Log.qzd2"), 3000);
  FBase->Open("Log.qzd2");
  ASSERT_TRUE(FBase->Active());
  ASSERT_TRUE(FBase->WriteBackupCopy());
  EXPECT_EQ(CountRows(LogPath("Log.qzd2_bkp")), 3000);

  // A save starts the activity timer; a tick before the quiet minute writes
  // nothing.
  const TAppState oldState = AppState.load();
  AppState.store(asRunning);
  FBase->NoteSavedQSO();
  EXPECT_TRUE(FBase->ActivityTimerActive());
  // Written after the backup: a copy made by the tick would hold 3001 rows, not 3000.
  FConnection.Execute("INSERT INTO Log (Call) VALUES ('NEW')");
  FBase->ActivityTimerTick();
  EXPECT_EQ(CountRows(LogPath("Log.qzd2_bkp")), 3000);
  AppState.store(oldState);

  const QByteArray good = FileBytes(LogPath("Log.qzd2_bkp"));
  // The file is changed while no connection is open, so no cached pages can hide the damage. Only
  // a page in the middle is hurt, which is why the open that follows still succeeds.
  FConnection.Close();
  DamageMiddlePage(LogPath("Log.qzd2"));
  ASSERT_TRUE(FConnection.Open(LogPath("Log.qzd2"), somExisting));
  EXPECT_FALSE(FBase->WriteBackupCopy());
  // Byte for byte the same, so the failed copy never took the place of the good one.
  EXPECT_EQ(FileBytes(LogPath("Log.qzd2_bkp")), good);
  EXPECT_THAT(LastText().toStdString(), HasSubstr("The previous backup is kept"));
  FBase->CloseDataBase();
  EXPECT_FALSE(FBase->ActivityTimerActive());
}

}  // namespace
