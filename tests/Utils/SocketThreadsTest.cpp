#include "Utils/SocketThreads.h"
#include "tests/support/RigctldPeer.h"

#include <QCoreApplication>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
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
