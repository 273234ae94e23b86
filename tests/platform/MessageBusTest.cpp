#include "platform/MessageBus.h"
#include "tests/platform/RuntimeFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <utility>

namespace {

// A window that records the messages it gets and the thread they arrive on.
class TRecordingWindow : public QObject {
public:
  bool event(QEvent* Event) override
  {
    if (Event->type() != TBusMessageEvent::EventType()) {
      return QObject::event(Event);
    }
    const auto* message = static_cast<TBusMessageEvent*>(Event);
    Received.push_back({message->Msg, message->WParam, message->LParam});
    OnMainThread = QThread::currentThread() == qApp->thread();
    return true;
  }
  struct TItem {
    unsigned Msg;
    qint64 WParam, LParam;
    bool operator==(const TItem&) const = default;
  };
  std::vector<TItem> Received;
  bool OnMainThread = false;
};

bool WaitFor(const std::function<bool()>& Condition, qint64 TimeoutMs = 5000)
{
  QElapsedTimer timer;
  timer.start();
  while (!Condition() && timer.elapsed() < TimeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return Condition();
}

// A datagram as another program of this user may send it: the bus's header,
// then the message's name.
QByteArray RawDatagram(quint32 Window, quint32 Msg, qint64 WParam, const QByteArray& Name)
{
  struct {
    quint32 Magic = 0x5A514D42;
    quint32 Window;
    qint64 WParam;
    qint64 LParam = 0;
    quint32 Msg;
    quint32 NameLength;
  } header;
  header.Window = Window;
  header.WParam = WParam;
  header.Msg = Msg;
  header.NameLength = static_cast<quint32>(Name.size());
  return QByteArray(reinterpret_cast<const char*>(&header), sizeof(header)) + Name;
}

}  // namespace

class MessageBusTest : public TRuntimeFolderTest {};

TEST_F(MessageBusTest, RegisteredIdsAreStableAndInTheRegisteredRange)
{
  const unsigned id = MessageBus::RegisterWindowMessage("chan.QzReadMessage");
  EXPECT_EQ(MessageBus::RegisterWindowMessage("chan.QzReadMessage"), id);
  EXPECT_NE(MessageBus::RegisterWindowMessage("chan.QzWriteMessage"), id);
  EXPECT_GE(id, 0xC000u);
  EXPECT_LE(id, 0xFFFFu);
}

TEST_F(MessageBusTest, PostFromAWorkerArrivesOnTheMainThreadInOrder)
{
  TRecordingWindow window, other;
  const TWindowHandle handle = MessageBus::AllocateHandle(&window);
  const TWindowHandle otherHandle = MessageBus::AllocateHandle(&other);
  ASSERT_NE(handle, 0u);
  const unsigned msg = MessageBus::RegisterWindowMessage("test.Message");
  std::thread([&] {
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(MessageBus::PostMessage(handle, msg, i, -i));
    }
  }).join();
  ASSERT_TRUE(WaitFor([&] { return window.Received.size() == 3; }));
  EXPECT_EQ(window.Received[2], (TRecordingWindow::TItem{msg, 2, -2}));
  EXPECT_TRUE(window.OnMainThread);
  EXPECT_TRUE(other.Received.empty());
  MessageBus::DeallocateHandle(handle);
  MessageBus::DeallocateHandle(otherHandle);
}

TEST_F(MessageBusTest, BroadcastReachesEveryWindowAndDropsDeadEndpoints)
{
  TRecordingWindow first, second;
  const TWindowHandle a = MessageBus::AllocateHandle(&first);
  const TWindowHandle b = MessageBus::AllocateHandle(&second);
  // The socket of a process that died without closing it.
  const QByteArray stale = QFile::encodeName(RuntimePath() + "/999999999.bus");
  const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, stale.constData());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(fd);

  EXPECT_EQ(MessageBus::BroadcastMessage(MessageBus::RegisterWindowMessage("MyMessageToFlash"), 7, 8), 1);
  EXPECT_EQ(MessageBus::BroadcastMessage(1, 0, 0, false), 0);
  ASSERT_TRUE(WaitFor([&] { return first.Received.size() == 1 && second.Received.size() == 1; }));
  EXPECT_FALSE(QFile::exists(stale));
  MessageBus::DeallocateHandle(a);
  MessageBus::DeallocateHandle(b);
}

TEST_F(MessageBusTest, APollSeesAWaitingMessageAndLeavesItToTheWindow)
{
  TRecordingWindow window;
  const TWindowHandle handle = MessageBus::AllocateHandle(&window);
  ASSERT_NE(handle, 0u);
  EXPECT_FALSE(MessageBus::PollForMessage(std::chrono::microseconds(200)));
  const unsigned msg = MessageBus::RegisterWindowMessage("test.Polled");
  std::thread([&] { EXPECT_TRUE(MessageBus::PostMessage(handle, msg, 1, 2)); }).join();
  EXPECT_TRUE(MessageBus::PollForMessage(std::chrono::seconds(10)));
  EXPECT_TRUE(window.Received.empty());
  ASSERT_TRUE(WaitFor([&] { return window.Received.size() == 1; }));
  EXPECT_EQ(window.Received[0], (TRecordingWindow::TItem{msg, 1, 2}));
  MessageBus::DeallocateHandle(handle);
  // Without a window there is no socket to poll.
  EXPECT_FALSE(MessageBus::PollForMessage(std::chrono::microseconds(200)));
}

TEST_F(MessageBusTest, PostToAGoneWindowFails)
{
  EXPECT_FALSE(MessageBus::PostMessage(0, 1, 0, 0));
  EXPECT_FALSE(MessageBus::PostMessage((TWindowHandle(999999999) << 32) | 1, 1, 0, 0));
}

TEST_F(MessageBusTest, AFloodOfForeignNamesLeavesTheProgramAnswering)
{
  TRecordingWindow window;
  const TWindowHandle handle = MessageBus::AllocateHandle(&window);
  ASSERT_NE(handle, 0u);
  const unsigned own = MessageBus::RegisterWindowMessage("test.Own");
  constexpr int FloodNames = 20000;  // more than the 16,384 registered ids

  // A blocking socket: the sender waits while the main thread drains the queue.
  const QByteArray path = QFile::encodeName(RuntimePath()) + '/' + QByteArray::number(getpid()) + ".bus";
  std::thread sender([&] {
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.constData());
    for (int i = 0; i < FloodNames; ++i) {
      const QByteArray data = RawDatagram(0, 0xC000, i, "flood." + QByteArray::number(i));
      sendto(fd, data.constData(), data.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    close(fd);
    EXPECT_TRUE(MessageBus::PostMessage(handle, own, 1, 2));
  });
  // Generous: the sender waits for the main thread at every full queue.
  const bool answered = WaitFor([&] { return !window.Received.empty(); }, 60000);
  sender.join();
  ASSERT_TRUE(answered);
  // Only the own message came through; the foreign names took no ids.
  EXPECT_EQ(window.Received, (std::vector<TRecordingWindow::TItem>{{own, 1, 2}}));
  EXPECT_NE(MessageBus::RegisterWindowMessage("test.AfterTheFlood"), 0u);
  MessageBus::DeallocateHandle(handle);
}

// A window may end itself, and with it the process's last window and
// socket, from its own handler, and make a new one there: the message after
// reaches the new window, and the one for the ended window nobody.
TEST_F(MessageBusTest, AWindowEndedFromItsHandlerLeavesTheBusWorking)
{
  const unsigned msg = MessageBus::RegisterWindowMessage("test.EndYourself");
  TRecordingWindow successor;
  TWindowHandle successorHandle = 0;
  class TEndingWindow : public QObject {
  public:
    std::function<void()> OnMessage;
    bool event(QEvent* Event) override
    {
      if (Event->type() == TBusMessageEvent::EventType() && OnMessage) {
        std::exchange(OnMessage, nullptr)();
        return true;
      }
      return QObject::event(Event);
    }
  } ending;
  const TWindowHandle handle = MessageBus::AllocateHandle(&ending);
  ASSERT_NE(handle, 0u);
  bool ended = false;
  ending.OnMessage = [&] {
    MessageBus::DeallocateHandle(handle);
    successorHandle = MessageBus::AllocateHandle(&successor);
    ended = true;
  };
  // Two at once: the second is read after the handler closed the socket.
  ASSERT_TRUE(MessageBus::PostMessage(handle, msg, 1, 0));
  ASSERT_TRUE(MessageBus::PostMessage(handle, msg, 2, 0));
  ASSERT_TRUE(WaitFor([&] { return ended; }));
  ASSERT_NE(successorHandle, 0u);
  EXPECT_TRUE(MessageBus::PostMessage(successorHandle, msg, 3, 0));
  ASSERT_TRUE(WaitFor([&] { return !successor.Received.empty(); }));
  EXPECT_EQ(successor.Received, (std::vector<TRecordingWindow::TItem>{{msg, 3, 0}}));
  MessageBus::DeallocateHandle(successorHandle);
}

TEST_F(MessageBusTest, RegisteringFailsCleanlyWhenEveryIdIsTaken)
{
  // In a child process: the filled table would stay for the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto fill = [] {
    std::set<unsigned> ids;
    const unsigned first = MessageBus::RegisterWindowMessage("fill.0");
    for (int i = 0; i < 0x4000; ++i) {
      ids.insert(MessageBus::RegisterWindowMessage(QStringLiteral("fill.%1").arg(i)));
    }
    const bool allDistinct = ids.size() == 0x4000 && ids.count(0) == 0;
    const bool full = MessageBus::RegisterWindowMessage("one.too.many") == 0;
    const bool kept = MessageBus::RegisterWindowMessage("fill.0") == first;
    std::_Exit(allDistinct && full && kept ? 0 : 1);
  };
  EXPECT_EXIT(fill(), testing::ExitedWithCode(0), "");
}
