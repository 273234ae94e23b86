#include "Utils/MessageBox.h"
#include "Utils/SocketThreads.h"
#include "tests/support/RigctldPeer.h"

#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

namespace {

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
  TRigctldPeer rig;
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
  TRigctldPeer rig;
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
  TTCPClient client("127.0.0.1", QString::number(FreeTcpPort()));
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
  const quint16 port = FreeUdpPort();
  TReceived received;
  TUDPServer server(QString::number(port), liLocalhost);
  std::mutex lock;
  QList<QByteArray> datagrams;
  server.OnRecvBuffer = [&](TThread*, const QByteArray& Buff, int Count) {
    const std::lock_guard guard(lock);
    datagrams << Buff.left(Count);
  };
  server.Start();
  ASSERT_TRUE(WaitUntil(5000, [&] { return server.Socket() >= 0; }));
  SendUDPString("127.0.0.1", port, "first");
  const QByteArray binary("\x00\x01\xFF", 3);
  SendUDPDatagram("localhost", port, binary.constData(), binary.size());
  ASSERT_TRUE(WaitUntil(5000, [&] {
    const std::lock_guard guard(lock);
    return datagrams.size() == 2;
  }));
  const std::lock_guard guard(lock);
  EXPECT_EQ(datagrams[0], "first");
  EXPECT_EQ(datagrams[1], binary);
}

TEST_F(SocketThreadsTest, DatagramWithoutAHostIsAnError)
{
  EXPECT_THROW(SendUDPString("", 2237, "x"), ESocketError);
  EXPECT_THROW(SendUDPString("no.such.host.invalid", 2237, "x"), ESocketError);
}

// The receive buffer the system lets a program have: any size as root, else
// up to net.core.rmem_max; the kernel reports twice what it keeps for data.
int GrantedReceiveBuffer()
{
  QFile limit("/proc/sys/net/core/rmem_max");
  const int max = limit.open(QIODevice::ReadOnly) ? limit.readAll().trimmed().toInt() : 212992;
  return 2 * (geteuid() == 0 ? TUDPServer::ReceiveBufferRequest : std::min(max, TUDPServer::ReceiveBufferRequest));
}

// A batch handler that does not return while the test sends: what the
// buffer cannot hold the kernel drops, and the listener counts it (the
// kernel tells it with the next datagram queued), so what was handed over
// and what was dropped add up to what was sent. The whole
// thread runs where nobody may wait on a person.
TEST_F(SocketThreadsTest, UdpBatchesHoldABurstAndKernelDropsAreCounted)
{
  constexpr int Burst = 60000;
  const quint16 port = FreeUdpPort();
  TUDPServer server(QString::number(port), liLocalhost);
  std::atomic<bool> hold = true;
  std::atomic<int> received = 0;
  std::atomic<int> largestBatch = 0;
  std::atomic<bool> noWaitOnThread = false;
  server.OnRecvBatch = [&](TThread*, std::vector<TReceivedDatagram>& Batch) {
    noWaitOnThread = NobodyMayWaitHere();
    while (hold) {
      QThread::msleep(5);
    }
    largestBatch = std::max(largestBatch.load(), int(Batch.size()));
    received += int(Batch.size());
    EXPECT_EQ(Batch.front().Sender, "127.0.0.1");
  };
  server.Start();
  ASSERT_TRUE(WaitUntil(5000, [&] { return server.Socket() >= 0; }));
  EXPECT_EQ(server.ReceiveBufferBytes(), GrantedReceiveBuffer());

  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const QByteArray datagram(1000, 'x');
  for (int i = 0; i < Burst; ++i) {
    sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr*>(&address),
           sizeof(address));
  }
  hold = false;
  // The kernel tells the count with the next datagram it queues.
  ASSERT_TRUE(WaitUntil(20000, [&] { return received >= 2000; }));
  QThread::msleep(200);
  sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  close(fd);
  ASSERT_TRUE(WaitUntil(20000, [&] { return received + server.KernelDrops() == Burst + 1; }))
      << received << " + " << server.KernelDrops();
  EXPECT_GT(server.KernelDrops(), 0);
  // Thousands of datagrams waited in the buffer and came in full batches.
  EXPECT_GT(received, 2000);
  EXPECT_EQ(largestBatch, TUDPServer::MaxBatch);
  EXPECT_TRUE(noWaitOnThread);
}
