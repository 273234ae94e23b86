#include "platform/MainThreadCall.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Runs a worker that hands Proc to the main thread, while the main thread
// serves its event loop until the worker is back.
void HandOffFromWorker(const std::function<void()>& Proc)
{
  std::atomic<bool> back{false};
  std::thread worker([&] {
    RunOnMainThreadAndWait(Proc);
    back = true;
  });
  while (!back) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  worker.join();
}

}  // namespace

TEST(MainThreadCall, WorkerGetsBackOnlyAfterTheMainThreadRanTheCall)
{
  ASSERT_TRUE(IsMainThread());
  std::thread::id ranOn;
  int result = 0;
  HandOffFromWorker([&] {
    ranOn = std::this_thread::get_id();
    result = 42;
  });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(result, 42);
}

TEST(MainThreadCall, ACallDroppedUnrunEndsTheWait)
{
  // Posted calls are swallowed before they run, as when the application
  // goes away with calls still queued.
  class TDropCalls : public QObject {
  public:
    bool eventFilter(QObject* Watched, QEvent* Event) override { return Event->type() == QEvent::MetaCall; }
  } dropCalls;
  QCoreApplication::instance()->installEventFilter(&dropCalls);
  bool ran = false;
  HandOffFromWorker([&] { ran = true; });
  QCoreApplication::instance()->removeEventFilter(&dropCalls);
  EXPECT_FALSE(ran);
}

TEST(MainThreadCall, OnTheMainThreadTheCallRunsAtOnce)
{
  bool ran = false;
  RunOnMainThreadAndWait([&] { ran = true; });
  EXPECT_TRUE(ran);
}
