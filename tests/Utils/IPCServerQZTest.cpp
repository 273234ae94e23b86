#include "Utils/CommandLine.h"
#include "Utils/IPCServerQZ.h"
#include "Utils/MessagesHook.h"
#include "Utils/ThreadHelper.h"
#include "platform/RuntimeFolder.h"
#include "spotserver/IPCClientQZ.h"
#include "tests/platform/RuntimeFixture.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RecordingMessageSink.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

const QString IpcPeer = QStringLiteral(ZELQO_IPC_PEER);

// Texts the peer's client read, in order (up to the lines read so far).
QStringList ReadTexts(TPeerProcess& Peer, int Count)
{
  QStringList texts;
  for (int i = 0; i < Count; ++i) {
    const QString line = Peer.WaitForLine(QStringLiteral("READ"), 10000);
    if (line.isNull()) {
      break;
    }
    texts << QString::fromUtf8(QByteArray::fromHex(line.mid(5).toLatin1()));
  }
  return texts;
}

// Like a crash: the peer's window socket stays behind, and is removed here
// as the next program of the user would.
void KillHard(TPeerProcess& Peer)
{
  const pid_t pid = Peer.Pid();
  Peer.Kill();
  QFile::remove(RuntimeFolder() + QStringLiteral("/%1.bus").arg(pid));
}

// A server end that records what arrives, and the peer program as client.
class ChannelTest : public TRuntimeFolderTest {
protected:
  void SetUp() override
  {
    TRuntimeFolderTest::SetUp();
    AppState = asRunning;
    static int counter = 0;
    FChannel = IPCChannelName(QStringLiteral("/opt/zelqo/test-%1-Helper%2").arg(getpid()).arg(++counter));
    FServer = std::make_unique<TIPCServerQZ>(FChannel);
    FServer->SetOnReadEvent([this](TIPCCustomQZ*, const QString& Text) { Received << Text; });
    FServer->SetOnCloseOwnerApp([this](TIPCCustomQZ*) { ++CloseRequests; });
  }

  void TearDown() override
  {
    // A peer still running is asked to close, as the main program does.
    if (FPeer && FServer) {
      FServer->CloseRemoteApp();
      FPeer->WaitForExit(5000);
    }
    FPeer.reset();
    FServer.reset();
    AppState = asCreated;
    TRuntimeFolderTest::TearDown();
  }

  TPeerProcess& StartClient(const QStringList& Texts = {})
  {
    QStringList args{"client", FChannel};
    for (const QString& text : Texts) {
      args << "send:" + text;
    }
    FPeer = std::make_unique<TPeerProcess>(IpcPeer, args);
    EXPECT_FALSE(FPeer->WaitForLine("READY").isNull());
    return *FPeer;
  }

  bool WaitReceived(int Count)
  {
    return WaitUntil(10000, [&] { return Received.size() >= Count; });
  }

  QString FChannel;
  std::unique_ptr<TIPCServerQZ> FServer;
  std::unique_ptr<TPeerProcess> FPeer;
  QStringList Received;
  int CloseRequests = 0;
};

}  // namespace

TEST_F(ChannelTest, TextsWrittenBeforeTheClientArriveInOrder)
{
  FServer->WriteString("one");
  FServer->WriteString("two");
  FServer->WriteString("three");
  TPeerProcess& peer = StartClient();
  EXPECT_THAT(ReadTexts(peer, 3), ElementsAre("one", "two", "three"));
  ASSERT_TRUE(WaitReceived(3));  // and the echoes come back in order
  EXPECT_THAT(Received, ElementsAre("one", "two", "three"));
  EXPECT_NE(FServer->RemoteHandle(), 0u);
}

TEST_F(ChannelTest, TextsBothWaysIncludingTheEmptyText)
{
  TPeerProcess& peer = StartClient({"hello", "", "Grüße"});
  // The answer to the announcement reads an empty buffer first.
  EXPECT_THAT(ReadTexts(peer, 1), ElementsAre(""));
  ASSERT_TRUE(WaitReceived(4));
  EXPECT_THAT(Received, ElementsAre("hello", "", "Grüße", ""));
  Received.clear();
  FServer->WriteString("x");
  FServer->WriteString("");
  FServer->WriteString("y");
  EXPECT_THAT(ReadTexts(peer, 3), ElementsAre("x", "", "y"));
  ASSERT_TRUE(WaitReceived(3));
  EXPECT_THAT(Received, ElementsAre("x", "", "y"));
}

TEST_F(ChannelTest, LongTextsAreCutAtACharacterBoundary)
{
  const QString a254(254, 'a');
  struct TCase {
    QString Sent, Arrives;
  } cases[] = {
      {a254 + "b", a254 + "b"},               // 255 bytes: the most a buffer holds
      {a254 + "bc", a254 + "b"},              // 256 bytes
      {a254 + QString::fromUtf8("é"), a254},  // a two-byte character would end at byte 256
  };
  TPeerProcess& peer = StartClient();
  ReadTexts(peer, 1);  // the announcement's answer
  for (const TCase& c : cases) {
    FServer->WriteString(c.Sent);
  }
  EXPECT_THAT(ReadTexts(peer, 3), ElementsAre(cases[0].Arrives, cases[1].Arrives, cases[2].Arrives));
}

TEST_F(ChannelTest, CloseRequestsBothWays)
{
  TPeerProcess& peer = StartClient();
  ReadTexts(peer, 1);
  FServer->WriteString("CLOSEME");  // the peer asks the server to close
  ASSERT_TRUE(WaitUntil(10000, [&] { return CloseRequests == 1; }));
  FServer->CloseRemoteApp();
  EXPECT_FALSE(peer.WaitForLine("CLOSE").isNull());
  EXPECT_TRUE(peer.WaitForExit());
  EXPECT_EQ(peer.ExitCode(), 0);
}

TEST_F(ChannelTest, BurstLargerThanTheRingArrivesWholeAndInOrderBothWays)
{
  TPeerProcess& peer = StartClient();
  ReadTexts(peer, 1);
  ASSERT_TRUE(WaitReceived(1));
  Received.clear();
  // Written faster than the peer reads: the ring fills, the rest waits in
  // the queue, and the peer's echoes overflow its own ring the same way.
  QStringList sent;
  for (int i = 0; i < 2 * int(TChannelRing::SlotCount) + 10; ++i) {
    sent << QStringLiteral("SPOT %1").arg(i);
    FServer->WriteString(sent.last());
  }
  EXPECT_EQ(ReadTexts(peer, sent.size()), sent);
  ASSERT_TRUE(WaitReceived(sent.size()));
  EXPECT_EQ(Received, sent);
}

// A command that needs the helper's answer waits for it inside the read
// handler, while the main thread polls for texts before it sleeps.
TEST_F(ChannelTest, AHandlerThatWaitsForTheAnswerToItsOwnTextGetsIt)
{
  TPeerProcess& peer = StartClient();
  ReadTexts(peer, 1);
  ASSERT_TRUE(WaitReceived(1));
  Received.clear();
  bool answered = false;
  FServer->SetOnReadEvent([&](TIPCCustomQZ* Sender, const QString& Text) {
    Received << Text;
    if (Text == QStringLiteral("ASK")) {
      Sender->WriteString(QStringLiteral("ANSWER"));
      answered = WaitUntil(10000, [&] { return Received.contains(QStringLiteral("ANSWER")); });
    }
  });
  for (int round = 0; round < 3; ++round) {
    answered = false;
    Received.clear();
    FServer->WriteString(QStringLiteral("ASK"));
    ASSERT_TRUE(WaitReceived(2));
    EXPECT_TRUE(answered);
    EXPECT_THAT(Received, ElementsAre("ASK", "ANSWER"));
  }
}

TEST_F(ChannelTest, PeerThatDiesMidStreamHangsNothingAndItsSuccessorGetsTheRest)
{
  TPeerProcess& first = StartClient();
  ReadTexts(first, 1);
  FServer->WriteString("before");
  EXPECT_THAT(ReadTexts(first, 1), ElementsAre("before"));
  ASSERT_TRUE(WaitReceived(2));  // "" and "before" echoed
  Received.clear();

  // The peer stops reading, then dies while a burst beyond a full ring waits.
  ASSERT_EQ(kill(first.Pid(), SIGSTOP), 0);
  QStringList sent;
  for (int i = 0; i < int(TChannelRing::SlotCount) + 50; ++i) {
    sent << QString::number(i);
    FServer->WriteString(sent.last());
  }
  KillHard(first);

  // A new copy of the helper on the same channel takes every text, in order.
  TPeerProcess& second = StartClient();
  EXPECT_EQ(ReadTexts(second, sent.size()), sent);
  ASSERT_TRUE(WaitReceived(sent.size()));
  EXPECT_EQ(Received, sent);
  KillHard(second);
  FServer->WriteString("after");
  FServer.reset();  // returns although the sender may wait on a dead peer
}

TEST_F(ChannelTest, ServerMadeAgainGetsWhatTheOldOneLeftAndTheNewHelpersTexts)
{
  // The old server end never reads, as a main program that ended would not:
  // the helper's text and its wake-up stay unanswered.
  FServer->SetOnReadEvent({});
  StartClient({"left"});
  // Made again while the old helper still holds the channel, as the main
  // program does before it ends the old helper and starts a new one.
  FServer = std::make_unique<TIPCServerQZ>(FChannel);
  FServer->SetOnReadEvent([this](TIPCCustomQZ*, const QString& Text) { Received << Text; });
  KillHard(*FPeer);
  StartClient({"new"});
  ASSERT_TRUE(WaitReceived(3));  // and the echo of the empty answer to its announcement
  EXPECT_THAT(Received, ElementsAre("left", "new", ""));
}

TEST_F(ChannelTest, PeerThatStopsReadingDropsTheOldestTextsWithAReport)
{
  QStringList reports;
  SetMessagesListHandler([&](const QString& Text) { reports << Text; });
  // No client: the first texts fill the ring, the rest wait in the queue.
  for (int i = 0; i < int(TChannelRing::SlotCount) + TIPCCustomQZ::MaxQueuedTexts + 5; ++i) {
    FServer->WriteString(QString::number(i));
  }
  SetMessagesListHandler({});
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains("does not read")) << reports[0].toStdString();
}

TEST_F(ChannelTest, ClientWithoutServerGivesUpAfterThreeSeconds)
{
  const QString lonely = FChannel + "_none";
  TIPCClientQZ client(lonely);
  EXPECT_EQ(client.RemoteHandle(), 0u);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error " + lonely);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith("Server Handle = 0!"));
}

class SingleInstanceTest : public TRuntimeFolderTest {};

TEST_F(SingleInstanceTest, AGlobalMutexIsFreedWhenItsHolderIsKilled)
{
  const QString name = QStringLiteral("/opt/zelqo/test-%1.QzMutex").arg(getpid());
  auto mutex = CreateGlobalMutex(name, false);
  TPeerProcess holder(IpcPeer, {"holdmutex", name});
  ASSERT_FALSE(holder.WaitForLine("HELD").isNull());
  EXPECT_EQ(mutex->Acquire(50), wrTimeout);
  KillHard(holder);
  EXPECT_EQ(mutex->Acquire(2000), wrSignaled);
  mutex->Release();
}

TEST_F(SingleInstanceTest, SecondInstanceIsRefusedAndAsksTheFirstToShowItself)
{
  TPeerProcess first(IpcPeer, {"instance"});
  ASSERT_FALSE(first.WaitForLine("FIRST").isNull());
  TPeerProcess second(IpcPeer, {"instance"});
  EXPECT_FALSE(second.WaitForLine("SECOND").isNull());
  EXPECT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitCode(), 3);
  EXPECT_FALSE(first.WaitForLine("FLASH").isNull());
  EXPECT_TRUE(first.WaitForExit());
}
