#include "Utils/SocketThreads.h"
#include "tests/support/ChildProcess.h"

#include <QCoreApplication>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace {

// A port nobody listens on right now (taken from the system, then freed).
quint16 FreePort(int Type)
{
  const int fd = socket(AF_INET, Type, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The inodes of the TCP sockets listening on 127.0.0.1:Port (from the kernel's table).
QSet<QString> ListeningInodes(quint16 Port)
{
  const QString local = QStringLiteral("0100007F:%1").arg(Port, 4, 16, QChar('0')).toUpper();
  QSet<QString> inodes;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  while (std::getline(table, line)) {
    const QStringList fields = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
    // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
    constexpr qsizetype LocalField = 1, StateField = 3, InodeField = 9;
    constexpr const char* ListenState = "0A";
    if (fields.size() > InodeField && fields[LocalField] == local && fields[StateField] == ListenState) {
      inodes.insert(fields[InodeField]);
    }
  }
  return inodes;
}

// True when process Pid itself listens on 127.0.0.1:Port. Looked up without
// connecting: rigctld 4.5 closes a finished client's descriptor three times,
// so a probe connection that ends just as the next client is accepted closes
// that client's socket (it got the same descriptor number). And it must be
// this process: another test run may have taken the port first.
bool ProcessListensOn(qint64 Pid, quint16 Port)
{
  const QSet<QString> inodes = ListeningInodes(Port);
  std::error_code error;
  const QLatin1StringView socketPrefix("socket:[");
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", error)) {
    // A socket descriptor links to "socket:[inode]".
    const QString target = QString::fromStdString(std::filesystem::read_symlink(entry.path(), error).string());
    if (target.startsWith(socketPrefix) && inodes.contains(target.mid(socketPrefix.size()).chopped(1))) {
      return true;
    }
  }
  return false;
}

// Hamlib's rigctld with the dummy rig on a free loopback port. The port is
// free when chosen but may be taken before rigctld binds it (rigctld then
// exits), so a new port is tried.
class TRigctld {
public:
  TRigctld()
  {
    constexpr int Attempts = 5;
    for (int attempt = 0; attempt < Attempts && !Start(FreePort(SOCK_STREAM)); ++attempt) {
      FProcess.Kill();
    }
  }
  bool Listening() { return FProcess.Running() && ProcessListensOn(FProcess.Pid(), Port); }
  quint16 Port = 0;

private:
  bool Start(quint16 NewPort)
  {
    Port = NewPort;
    // The dummy rig keeps nothing that needs an orderly end: it is killed.
    const QStringList arguments{"-m", "1", "-T", "127.0.0.1", "-t", QString::number(Port)};
    FProcess.Start(QStandardPaths::findExecutable("rigctld"), arguments, false);
    WaitUntil(10000, [this] { return !FProcess.Running() || Listening(); });
    return Listening();
  }
  TChildProcess FProcess;
};

// What a socket thread handed to its handlers.
struct TReceived {
  std::mutex Lock;
  QByteArray Bytes;
  bool SynchOnMain = true;
  int Errors = 0;
  QStringList Lines()
  {
    std::lock_guard lock(Lock);
    return QString::fromLatin1(Bytes).split('\n', Qt::SkipEmptyParts);
  }
};

class SocketThreadsTest : public testing::Test {
protected:
  void SetUp() override { AppState = asRunning; }
  void TearDown() override { AppState = asCreated; }
};

}  // namespace

TEST_F(SocketThreadsTest, TcpClientTalksToRigctld)
{
  TRigctld rig;
  ASSERT_TRUE(rig.Listening());
  TReceived received;
  TTCPClient client("127.0.0.1", QString::number(rig.Port));
  client.SendStr("f\n", 0);  // before Start: ignored
  client.OnRecvBufferSynch = [&](TThread*, const QByteArray& Buff, int Count) {
    std::lock_guard lock(received.Lock);
    received.Bytes += Buff.left(Count);
    received.SynchOnMain = received.SynchOnMain && QThread::currentThread() == qApp->thread();
  };
  client.Start();
  ASSERT_TRUE(WaitUntil(5000, [&] { return client.Connected(); }));
  client.SendStr("f\n", 0);
  ASSERT_TRUE(WaitUntil(5000, [&] { return received.Lines().size() == 1; }));
  EXPECT_THAT(received.Lines(), testing::ElementsAre("145000000"));
  EXPECT_TRUE(received.SynchOnMain);
}

TEST_F(SocketThreadsTest, ElevenCommandsQueuedDuringADelayDropTheOldest)
{
  TRigctld rig;
  ASSERT_TRUE(rig.Listening());
  TReceived received;
  TTCPClient client("127.0.0.1", QString::number(rig.Port));
  client.OnRecvBuffer = [&](TThread*, const QByteArray& Buff, int Count) {
    std::lock_guard lock(received.Lock);
    received.Bytes += Buff.left(Count);
  };
  client.Start();
  ASSERT_TRUE(WaitUntil(5000, [&] { return client.Connected(); }));
  client.SendBytes({}, 800);  // empty: only a delay that keeps the thread busy
  SleepWithMessages(200);
  // The oldest of the eleven sets the frequency; if it went out, the reads would show it.
  client.SendStr("F 14000000\n", 0);
  for (int i = 0; i < 10; ++i) {
    client.SendStr("f\n", 0);
  }
  ASSERT_TRUE(WaitUntil(5000, [&] { return received.Lines().size() >= 10; }));
  SleepWithMessages(100);
  EXPECT_EQ(received.Lines(), QStringList(10, "145000000"));
}

TEST_F(SocketThreadsTest, RefusedConnectionReportsOnErrorAndEnds)
{
  TReceived received;
  int terminated = 0;
  TTCPClient client("127.0.0.1", QString::number(FreePort(SOCK_STREAM)));
  client.OnError = [&](TThread*, int ErrorId, const QString& Text) {
    std::lock_guard lock(received.Lock);
    received.Errors += ErrorId == ECONNREFUSED && !Text.isEmpty() ? 1 : 100;
  };
  client.OnErrorSynch = [&](TThread*, int, const QString&) { received.Errors += 1000; };
  client.OnTerminateSynch = [&](TThread*) { ++terminated; };
  client.Start();
  ASSERT_TRUE(WaitUntil(5000, [&] { return client.Finished(); }));
  EXPECT_EQ(received.Errors, 1);
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(client.Connected());
}

TEST_F(SocketThreadsTest, UdpServerReceivesDatagramsOnLoopback)
{
  const quint16 port = FreePort(SOCK_DGRAM);
  TReceived received;
  TUDPServer server(QString::number(port), liLocalhost);
  QList<QByteArray> datagrams;
  server.OnRecvBufferSynch = [&](TThread*, const QByteArray& Buff, int Count) { datagrams << Buff.left(Count); };
  server.Start();
  ASSERT_TRUE(WaitUntil(5000, [&] { return server.Socket() >= 0; }));
  SendUDPString("127.0.0.1", port, "first");
  const QByteArray binary("\x00\x01\xFF", 3);
  SendUDPDatagram("localhost", port, binary.constData(), binary.size());
  ASSERT_TRUE(WaitUntil(5000, [&] { return datagrams.size() == 2; }));
  EXPECT_EQ(datagrams[0], "first");
  EXPECT_EQ(datagrams[1], binary);
}

TEST_F(SocketThreadsTest, DatagramWithoutAHostIsAnError)
{
  EXPECT_THROW(SendUDPString("", 2237, "x"), ESocketError);
  EXPECT_THROW(SendUDPString("no.such.host.invalid", 2237, "x"), ESocketError);
}
