// Time synchronisation against a real SNTP server: Debian's chronyd, started
// by the test as its own child on a free loopback port ("local stratum 10",
// clock control off). The offset is measured and shown, the clock is left as
// it was, and a server that is gone gives the failure hint.

#include "Utils/ThreadHelper.h"
#include "refdata/TimeSync.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Wall clock minus steady clock, in seconds: changes only when someone sets
// the clock.
double ClockSetting()
{
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count() -
         duration<double>(steady_clock::now().time_since_epoch()).count();
}

class TTimeSyncTest : public testing::Test {
protected:
  void SetUp() override
  {
    FAppState = AppState.load();
    AppState = asRunning;
  }

  void TearDown() override
  {
    FreeSynchronizeTimeThread();
    AppState = FAppState;
    if (FServer.Running()) {
      FServer.Kill();
    }
  }

  void StartChrony()
  {
    const QString chronyd = QStandardPaths::findExecutable(QStringLiteral("chronyd"), {"/usr/sbin", "/sbin"});
    ASSERT_FALSE(chronyd.isEmpty()) << "chronyd is missing: install chrony (make deps)";
    FPort = FreeUdpPort();
    QFile config(FFolder.filePath("chrony.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("port %1\nbindaddress 127.0.0.1\nallow 127.0.0.1\nlocal stratum 10\ncmdport 0\n"
                                "pidfile %2\ndriftfile %3\n")
                     .arg(FPort)
                     .arg(FFolder.filePath("chronyd.pid"), FFolder.filePath("drift"))
                     .toUtf8());
    config.close();
    // As the test's own user; a user other than root also tells chronyd not
    // to insist on root (-U).
    QStringList args = {
        "-x", "-d", "-u", QString::fromLocal8Bit(getpwuid(geteuid())->pw_name), "-f", config.fileName()};
    if (geteuid() != 0) {
      args << QStringLiteral("-U");
    }
    ASSERT_TRUE(FServer.Start(chronyd, args, true));
    ASSERT_TRUE(WaitForCondition(10000, [this] { return QuerySNTPServer(Server(), 500).Ok; }))
        << "chronyd did not answer on port " << FPort;
  }

  QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }

  // Runs one synchronisation to its end.
  void Synchronize(const QString& Server)
  {
    SynchronizeTimeWithServer(Server, RecordHint());
    ASSERT_NE(SynchronizeTimeThread(), nullptr);
    ASSERT_TRUE(WaitUntil(10000, [] { return SynchronizeTimeThread()->Finished(); }));
  }

  // The hints of the synchronisations, in FHints.
  TTimeSyncHint RecordHint()
  {
    return [this](const QString& Text) { FHints << Text; };
  }

  QTemporaryDir FFolder;
  TChildProcess FServer;
  quint16 FPort = 0;
  QStringList FHints;
  TAppState FAppState = asCreated;
};

TEST_F(TTimeSyncTest, MeasuresTheOffsetAndLeavesTheClockAlone)
{
  StartChrony();
  const double clockBefore = ClockSetting();
  Synchronize(Server());
  const TSNTPResult result = SynchronizeTimeThread()->Result();
  ASSERT_TRUE(result.Ok) << result.Error.toStdString();
  // chronyd serves this very computer's clock.
  EXPECT_LT(std::abs(result.OffsetSeconds), 0.5);
  EXPECT_NEAR(ClockSetting(), clockBefore, 0.05);
  ASSERT_EQ(FHints.size(), 1);
  EXPECT_TRUE(FHints[0].startsWith(QStringLiteral("Time synchronize via: \r\n") + Server() +
                                   QStringLiteral("\r\nTime deviation was: ")))
      << FHints[0].toStdString();
  EXPECT_TRUE(FHints[0].contains(QStringLiteral("system time service")));
}

TEST_F(TTimeSyncTest, AServerThatIsGoneGivesTheFailureHint)
{
  StartChrony();
  FServer.Kill();
  Synchronize(Server());
  EXPECT_FALSE(SynchronizeTimeThread()->Result().Ok);
  EXPECT_EQ(FHints, QStringList({QStringLiteral("Error synchronize time via: \r\n") + Server()}));
}

TEST_F(TTimeSyncTest, StartsNothingWithoutAServerOrWhileOneRuns)
{
  SynchronizeTimeWithServer(QStringLiteral("  "), RecordHint());
  EXPECT_EQ(SynchronizeTimeThread(), nullptr);
  // A server that never answers keeps the first request running.
  const int silent = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  socklen_t length = sizeof(address);
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
  const QString server = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
  SynchronizeTimeWithServer(server, RecordHint());
  TSynchronizeTimeThread* first = SynchronizeTimeThread();
  SynchronizeTimeWithServer(QStringLiteral("127.0.0.1:1"), RecordHint());
  EXPECT_EQ(SynchronizeTimeThread(), first);
  EXPECT_EQ(SynchronizeTimeThread()->FTimeServer, server);
  ASSERT_TRUE(WaitUntil(10000, [] { return SynchronizeTimeThread()->Finished(); }));
  EXPECT_EQ(SynchronizeTimeThread()->Result().Error, QStringLiteral("no answer"));
  close(silent);
}

}  // namespace
