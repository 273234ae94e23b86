// A descriptor passed over the window-message socket: the receiver gets a
// working copy under the sender's number, a close request closes a copy it
// still holds, and one a window does not take is closed, never leaked.

#include "platform/PassedDescriptors.h"
#include "tests/platform/RuntimeFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

class TCloseRequestWindow : public QObject {
public:
  explicit TCloseRequestWindow(TPassedDescriptors& Passed) : FPassed(Passed) {}
  bool event(QEvent* Event) override
  {
    quint32 number = 0;
    if (Event->type() == TBusMessageEvent::EventType() &&
        FPassed.IsCloseRequest(*static_cast<TBusMessageEvent*>(Event), number)) {
      ++CloseRequests;
      LastNumber = number;
      return true;
    }
    return QObject::event(Event);
  }
  int CloseRequests = 0;
  quint32 LastNumber = 0;

private:
  TPassedDescriptors& FPassed;
};

void PumpFor(int Ms)
{
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < Ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

class PassedDescriptorsTest : public TRuntimeFolderTest {};

TEST_F(PassedDescriptorsTest, ACopyArrivesUnderItsNumberAndCloseRequestsCloseIt)
{
  TPassedDescriptors passed;
  TCloseRequestWindow window(passed);
  const TWindowHandle handle = MessageBus::AllocateHandle(&window);
  ASSERT_NE(handle, 0u);
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);

  const quint32 first = PassDescriptor(handle, pipeEnds[1]);
  const quint32 second = PassDescriptor(handle, pipeEnds[1]);
  ASSERT_NE(first, NoPassedDescriptor);
  EXPECT_NE(second, first);
  EXPECT_EQ(PassDescriptor(handle, -1), NoPassedDescriptor);
  close(pipeEnds[1]);
  PumpFor(100);

  const int copy = passed.Take(first);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(passed.Take(first), -1);
  ASSERT_EQ(write(copy, "K", 1), 1);
  char byte = 0;
  ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'K');

  // The copy still held is closed by the request; the one taken is the
  // receiver's to close.
  ASSERT_TRUE(RequestDescriptorClose(handle, second));
  ASSERT_TRUE(RequestDescriptorClose(handle, first));
  PumpFor(100);
  EXPECT_EQ(window.CloseRequests, 2);
  EXPECT_EQ(window.LastNumber, first);
  EXPECT_EQ(passed.Take(second), -1);
  close(copy);
  // Every write end is closed now: the reader sees the end.
  EXPECT_EQ(read(pipeEnds[0], &byte, 1), 0);
  close(pipeEnds[0]);
  MessageBus::DeallocateHandle(handle);
}

TEST_F(PassedDescriptorsTest, ADescriptorNobodyTakesIsClosed)
{
  QObject window;
  const TWindowHandle handle = MessageBus::AllocateHandle(&window);
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  const unsigned msg = MessageBus::RegisterWindowMessage(QStringLiteral("ZLQ_PassDescriptor"));
  ASSERT_TRUE(MessageBus::PostDescriptor(handle, msg, 1, 0, pipeEnds[1]));
  close(pipeEnds[1]);
  PumpFor(100);
  char byte = 0;
  EXPECT_EQ(read(pipeEnds[0], &byte, 1), 0);
  close(pipeEnds[0]);
  MessageBus::DeallocateHandle(handle);
}

}  // namespace
