// The program timers: the transmit-frequency step, the internet look-up's
// request threads run one at a time or side by side, and the periodic backup
// of a log that is being written.

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFiles.h"
#include "tests/support/FakeActiveCallSources.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

TEST(TrxControlStepTest, AltKeysStepTheFrequencyNeverBelowZero)
{
  // Keys is a set of bits, so 0x30 is 0x20 and 0x10 together. Each case is stepped by 1000.
  struct TCase {
    quint64 Freq;
    int Keys;
    quint64 Expected;
  } cases[] = {
      {14000000, 0x20, 14001000},                  // right Alt raises
      {14000000, 0x10, 13999000},                  // left Alt lowers
      {14000000, 0x30, 13999000},                  // both: the left key wins
      {14000000, 0x00, 14000000}, {400, 0x10, 0},  // stops at 0 Hz instead of wrapping round
  };
  for (const TCase& test : cases) {
    EXPECT_EQ(SteppedTxFreq(test.Freq, test.Keys, 1000), test.Expected) << test.Freq << " " << test.Keys;
  }
}

// A request thread that notes when it runs and how many run at once.
struct TRequestLog {
  // Guards all the fields below while request threads run. LookUp polls Done under it, and the
  // tests read the rest after the expected number of threads has noted its end.
  std::mutex Lock;
  QStringList Started;
  int Running = 0;
  // Highest value Running has reached: 1 means strictly one after the other, 2 or more means that
  // runs overlapped.
  int MostAtOnce = 0;
  int Done = 0;
};

class TFakeRequestThread : public TThread {
public:
  TFakeRequestThread(QString Service, TRequestLog& Log) : FService(std::move(Service)), FLog(Log) {}
  // Execute uses FService and FLog, so the thread must have ended before these members are
  // destroyed.
  ~TFakeRequestThread() override { TerminateAndWait(); }

protected:
  void Execute() override
  {
    {
      // The lock is released before the sleep. Held through it, it would keep other threads from
      // noting their start, and MostAtOnce could never rise above 1.
      std::lock_guard lock(FLog.Lock);
      FLog.Started << FService;
      FLog.MostAtOnce = std::max(FLog.MostAtOnce, ++FLog.Running);
    }
    // Long enough for threads started together to overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    std::lock_guard lock(FLog.Lock);
    --FLog.Running;
    ++FLog.Done;
  }

private:
  QString FService;
  TRequestLog& FLog;
};

// The program's side: the windows the test opens, request threads that
// note their runs, the log the test names; no modifier key, no radio.
class TFakeTimersQuestions : public TTimersQuestions {
public:
  explicit TFakeTimersQuestions(TRequestLog& Log) : FLog(Log) {}
  bool IsFormOpen(const QString& FormName) const override { return OpenForms.contains(FormName); }
  std::unique_ptr<TThread> CreateRequestThread(const QString& Service, const QString& Call, bool) override
  {
    // Noted when the request is asked for, not when its thread runs, so an empty list proves that
    // no thread was even created.
    RequestedCalls << Call;
    return std::make_unique<TFakeRequestThread>(Service, FLog);
  }
  int ModifierKeys() const override { return 0; }
  quint64 TxFreq() const override { return 0; }
  QString OpenLogFile() const override { return LogFile; }

  QStringList OpenForms;
  QStringList RequestedCalls;
  QString LogFile;

private:
  TRequestLog& FLog;
};

class TTimersTest : public testing::Test {
protected:
  // Points the global ini files, data folder and active call at this fixture's own members. The
  // old AppState is saved first, as TearDown puts it back.
  void SetUp() override
  {
    FAppState = AppState.load();
    AppState = asRunning;
    SetMainIniFile(&FMain);
    SetViewIniFile(&FView);
    SetDataFolder(FFolder.path() + u'/');
    ActiveCall().Reset();
    ActiveCall().SetSources(&FSources);
    FSources.FEntryOpen = true;
    FSources.FEntryCall = QStringLiteral("DL1ABC");
    ActiveCall().SetForm(&FEntry, acwQSOEntry);
    // Switches on all four callbooks, so a look-up makes four requests unless a test changes the
    // rule; Club Log, where enabled, is the fifth.
    for (const char* setting :
         {"InsertDataFromQRZCOM", "InsertDataFromQRZRU", "InsertDataFromHamQTH", "InsertDataFromeQSLSearch"}) {
      FMain.WriteBool("CallBook", setting, true);
    }
    FTimers.SetQuestions(&FQuestions);
    QObject::connect(&FTimers, &TTimersZelqo::LookUpCleared, [this] { ++FCleared; });
  }

  void TearDown() override
  {
    // Stops the timers while the ini files are still set, because StopTimers stores a value in the
    // view file. The global pointers are cleared afterwards, since the members they point to end
    // with the fixture.
    FTimers.StopTimers();
    ActiveCall().disconnect();
    ActiveCall().SetSources(nullptr);
    ActiveCall().Reset();
    SetMainIniFile(nullptr);
    SetViewIniFile(nullptr);
    AppState = FAppState;
  }

  // Runs the internet look-up and waits until its threads have ended.
  void LookUp(int Expected)
  {
    // Calls the timer's handler directly instead of waiting for its interval. If fewer than
    // Expected threads end, the wait gives up after 5 seconds and the checks in the calling test
    // fail.
    FTimers.SearchInInternetBaseTimerTimer();
    WaitUntil(5000, [this, Expected] {
      std::lock_guard lock(FLog.Lock);
      return FLog.Done >= Expected;
    });
  }

  QTemporaryDir FFolder;
  TQZIniFile FMain{FFolder.filePath("zelqo.ini")};
  TQZIniFile FView{FFolder.filePath("zelqo_view.ini")};
  QObject FEntry;
  TFakeActiveCallSources FSources;
  // Declared before FQuestions and FTimers and so destroyed after them, as the request threads
  // write to it by reference.
  TRequestLog FLog;
  TFakeTimersQuestions FQuestions{FLog};
  TTimersZelqo FTimers;
  int FCleared = 0;
  TAppState FAppState = asCreated;
};

TEST_F(TTimersTest, QueuedCallbooksRunOneAfterTheOtherInTheStoredOrder)
{
  FMain.WriteBool("CallBook", "UseInetQueue", true);
  // "Unknown" matches no service and is skipped without stopping the rest: five names give four
  // requests, hence LookUp(4).
  FMain.WriteList("CallBook", "InetQueue", {"HamQTH", "eQSL", "Unknown", "QRZ.ru", "QRZ.com"});
  LookUp(4);
  EXPECT_EQ(FLog.Started, QStringList({"HamQTH", "eQSL", "QRZ.ru", "QRZ.com"}));
  EXPECT_EQ(FLog.MostAtOnce, 1);
}

TEST_F(TTimersTest, UnqueuedCallbooksAndClubLogRunSideBySide)
{
  FView.WriteBool("ClublogForm", "AutoShowHideMenu_Checked", true);
  LookUp(5);
  EXPECT_EQ(FLog.Done, 5);
  // Not an exact number, because how many of the five 80 ms runs overlap is up to the scheduler.
  EXPECT_GT(FLog.MostAtOnce, 1);
  EXPECT_EQ(FLog.Started.count(QStringLiteral("Clublog")), 1);
}

TEST_F(TTimersTest, AClubLogRequestRunsBesideTheQueue)
{
  FMain.WriteBool("CallBook", "UseInetQueue", true);
  FView.WriteBool("ClublogForm", "AutoShowHideMenu_Checked", true);
  LookUp(5);
  // One callbook from the queue plus Club Log. 1 would mean that Club Log waited in the queue,
  // more than 2 that the callbooks did not.
  EXPECT_EQ(FLog.MostAtOnce, 2);
}

TEST_F(TTimersTest, ATwoLetterCallClearsTheCallbookWindowsAndAsksNobody)
{
  FSources.FEntryCall = QStringLiteral("DL");
  FTimers.SearchInInternetBaseTimerTimer();
  EXPECT_EQ(FCleared, 1);
  EXPECT_TRUE(FQuestions.RequestedCalls.isEmpty());
  // The queue is created only when there is something to ask, so it must still be missing here.
  EXPECT_EQ(FTimers.InetSearchQueue(), nullptr);
}

TEST_F(TTimersTest, ServicesNotWantedAreNotAsked)
{
  // A contest window takes the insertion rule away; only an open window asks.
  FQuestions.OpenForms = {QStringLiteral("ContestForm"), QStringLiteral("HamQTHForm")};
  // Of the four callbooks switched on in SetUp, only the one with an open window is left, so one
  // request is expected.
  LookUp(1);
  EXPECT_EQ(FLog.Started, QStringList({"HamQTH"}));
}

TEST_F(TTimersTest, ActiveCallChangesRestartTheLookUpTimers)
{
  ConnectActiveCallToTimers(FTimers);
  ActiveCall().SetAction(atCall);
  EXPECT_TRUE(FTimers.SearchInLocalBaseTimer.isActive());
  EXPECT_TRUE(FTimers.SearchInInternetBaseTimer.isActive());
}

// A log file that a writer keeps changing: each transaction adds two rows.
class TBackupTest : public TTimersTest {
protected:
  // Creates the log with an empty QSO table, then names it as the open log, which is where the
  // backup looks for its source. The return type has to be void for ASSERT_TRUE.
  void CreateLog(const QString& FileName)
  {
    FLogFile = FileName;
    QDir().mkpath(QFileInfo(FileName).path());
    TSqlConnection log;
    ASSERT_TRUE(log.Open(FLogFile, somCreate));
    log.Execute(QStringLiteral("CREATE TABLE QSO (KeyField INTEGER PRIMARY KEY AUTOINCREMENT, Call TEXT)"));
    FQuestions.LogFile = FLogFile;
  }

  QString FLogFile;
};

TEST_F(TBackupTest, APeriodicCopyOfALogBeingWrittenIsConsistent)
{
  CreateLog(FFolder.filePath("Log/MyLog.qzd2"));
  const QString backupFolder = FFolder.filePath("Backup");
  FMain.WriteString("BackupSetup", "DirDatabaseBackup", backupFolder);
  std::atomic<bool> stop{false};
  std::thread writer([this, &stop] {
    // The writer has a connection of its own, so the backup meets it as it would any other user of
    // the file.
    TSqlConnection log;
    log.Open(FLogFile, somExisting);
    while (!stop) {
      TSqlTransaction transaction(log);
      log.Execute(QStringLiteral("INSERT INTO QSO (Call) VALUES ('DL1ABC')"));
      log.Execute(QStringLiteral("INSERT INTO QSO (Call) VALUES ('DL2ABC')"));
      transaction.Commit();
      // A log is written QSO by QSO; a writer that never lets go of the
      // file would starve any reader, the copy included.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // Gives the writer time to commit some rows before the copy starts; the check for more than 0
  // rows relies on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  FTimers.BackupTimerTimer();
  // The copy goes on after BackupTimerTimer has returned, so its end has to be awaited before the
  // file is opened.
  WaitUntil(20000, [this] { return !FTimers.BackupRunning(); });
  stop = true;
  // Joined before the first ASSERT, which may leave the test early: destroying a std::thread that
  // is still joinable ends the program. The flag must be set first or the join would never return.
  writer.join();
  const QString copy = backupFolder + QStringLiteral("/MyLog.qzd2");
  QString error;
  ASSERT_TRUE(CheckDatabaseFile(copy, &error)) << error.toStdString();
  TSqlConnection backup;
  ASSERT_TRUE(backup.Open(copy, somExisting));
  const qint64 rows = backup.QueryValue(QStringLiteral("SELECT COUNT(*) FROM QSO")).toLongLong();
  EXPECT_GT(rows, 0);
  // Every committed state of the log holds an even number of rows, so an odd count means that the
  // copy caught a transaction in the middle.
  EXPECT_EQ(rows % 2, 0) << "a transaction was copied half";
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(TBackupTest, TheLogsOwnFolderIsRefusedAndReportedOnce)
{
  CreateLog(FFolder.filePath("MyLog.qzd2"));
  // The backup folder is the one the log lies in, so the copy would have the log's own path.
  FMain.WriteString("BackupSetup", "DirDatabaseBackup", FFolder.path());
  FTimers.BackupTimerTimer();
  // The second run meets the same refusal but must not add a second message.
  FTimers.BackupTimerTimer();
  EXPECT_FALSE(FTimers.BackupRunning());
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Backup log base error!"));
  TSqlConnection log;
  // The log must still open after the refused backups.
  EXPECT_TRUE(log.Open(FLogFile, somExisting));
}

TEST_F(TTimersTest, StartTimersFollowsTheSettings)
{
  QStringList synchronised;
  QObject::connect(&FTimers, &TTimersZelqo::TimeSyncDue,
                   [&synchronised](const QString& Server) { synchronised << Server; });
  FMain.WriteBool("Time", "Synch", true);
  FMain.WriteInteger("Time", "Interval", 5);
  FMain.WriteString("Time", "URLServer", "pool.example");
  FView.WriteBool("MainForm", "TrxControlTimer_Enabled", true);
  FView.WriteInteger("MainForm", "TrxControlTimer_Tag", 50);
  FTimers.StartTimers();
  // The first synchronisation is due at the start itself, not after the first interval.
  EXPECT_EQ(synchronised, QStringList({"pool.example"}));
  // The setting is in minutes and the timer in milliseconds: 5 becomes 300000.
  EXPECT_EQ(FTimers.TimeSynchTimer.interval(), 5 * 60000);
  EXPECT_TRUE(FTimers.TrxControlTimer.isActive());
  EXPECT_EQ(FTimers.TrxControlTag, 50);
  EXPECT_FALSE(FTimers.BackupTimer.isActive());
  // Differs from the stored 50, so reading 20 back shows that StopTimers saved the current value.
  FTimers.TrxControlTag = 20;
  FTimers.StopTimers();
  EXPECT_EQ(FView.ReadInteger("MainForm", "TrxControlTimer_Tag", 0), 20);
  EXPECT_FALSE(FTimers.ShiftStateTimer.isActive());
}

}  // namespace
