#include "platform/MessageBus.h"
#include "tests/platform/RuntimeFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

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

bool WaitFor(const std::function<bool()>& Condition)
{
  QElapsedTimer timer;
  timer.start();
  while (!Condition() && timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return Condition();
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

TEST_F(MessageBusTest, PostToAGoneWindowFails)
{
  EXPECT_FALSE(MessageBus::PostMessage(0, 1, 0, 0));
  EXPECT_FALSE(MessageBus::PostMessage((TWindowHandle(999999999) << 32) | 1, 1, 0, 0));
}
