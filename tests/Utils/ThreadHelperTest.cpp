/*
 * Runs the thread helpers with real threads: the application state rules, hand-offs from a worker
 * to the main thread, waits that keep events moving, and a queue of threads. Apart from the state
 * test, each test gives its workers a lambda as their body, starts them and then waits on the
 * test's own thread, which plays the main thread. Workers write to the test's locals by reference,
 * so those locals must outlive them and are read only after the worker has ended or signalled.
 */
#include "Utils/ThreadHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A thread that runs a function.
class TLambdaThread : public TThread {
public:
  explicit TLambdaThread(std::function<void(TLambdaThread*)> Body) : FBody(std::move(Body)) {}
  // The wait has to happen here: FBody is destroyed as soon as this destructor body ends, and
  // waiting in the base destructor would let Execute call a function that is already gone.
  ~TLambdaThread() override { TerminateAndWait(); }

protected:
  void Execute() override { FBody(this); }

private:
  std::function<void(TLambdaThread*)> FBody;
};

class ThreadHelperTest : public testing::Test {
protected:
  // AppState is global, so TearDown puts it back for the tests that follow.
  void SetUp() override { AppState = asRunning; }
  void TearDown() override { AppState = asCreated; }
};

}  // namespace

TEST(AppStateTest, StateMovesOnlyByTheProgramsRules)
{
  // Steps are applied in order, starting from asCreated. {2} alone changes nothing while {1, 2}
  // reaches asRunning; after 4 neither 2 nor 3 leads out of asClosing; 7 leaves asRunning as it
  // was.
  struct TCase {
    std::vector<int> Steps;
    TAppState Expected;
  } cases[] = {
      {{2}, asCreated},       {{1, 2}, asRunning},    {{1, 2, 3, 2}, asRunning},
      {{1, 4, 2}, asClosing}, {{1, 4, 3}, asClosing}, {{1, 2, 7}, asRunning},
  };
  std::vector<bool> enabled;
  SetMainWindowEnabler([&](bool Enabled) { enabled.push_back(Enabled); });
  for (const TCase& c : cases) {
    std::atomic<TAppState> state{asCreated};
    for (int step : c.Steps) {
      SetAppState(state, step);
    }
    EXPECT_EQ(state.load(), c.Expected);
    EXPECT_EQ(enabled.back(), c.Expected == asRunning);
  }
  // The callback refers to the local vector, so it must be removed before the test returns.
  SetMainWindowEnabler({});
}

TEST_F(ThreadHelperTest, HandOffRunsOnTheMainThreadOnlyWhileRunning)
{
  std::vector<std::pair<TAppState, bool>> results;
  Qt::HANDLE mainThread = QThread::currentThreadId();
  Qt::HANDLE ranOn = nullptr;
  for (TAppState state : {asRunning, asBusy, asClosing}) {
    AppState = state;
    TLambdaThread worker([&](TLambdaThread* Self) {
      const bool result = Self->SynchronizeBoolOf([&] {
        ranOn = QThread::currentThreadId();
        return true;
      });
      // No lock is needed: the main thread waits for this worker to end before it starts the next
      // one or reads the vector.
      results.emplace_back(state, result);
    });
    worker.Start();
    // The main thread waits with its event loop running, so the hand-off is served.
    EXPECT_TRUE(WaitUntil(5000, [&] { return worker.Finished(); }));
  }
  EXPECT_THAT(results,
              testing::ElementsAre(std::pair{asRunning, true}, std::pair{asBusy, false}, std::pair{asClosing, false}));
  EXPECT_EQ(ranOn, mainThread);
}

TEST_F(ThreadHelperTest, TerminatedThreadHandsNothingOff)
{
  bool ran = false;
  TEvent go;
  TLambdaThread worker([&](TLambdaThread* Self) {
    go.WaitFor(INFINITE);
    TThreadHelper::SynchronizeSafe(Self, [&] { ran = true; });
  });
  worker.Start();
  // Terminate has to come before the event is set. The body is held at its first line until then,
  // so it reaches the hand-off only when the thread is already marked as terminated.
  worker.Terminate();
  go.SetEvent();
  worker.WaitFor();
  EXPECT_FALSE(ran);
}

TEST_F(ThreadHelperTest, DestroyingAWorkerBlockedInAHandOffCompletes)
{
  std::atomic<bool> inHandOff{false};
  bool terminateRanOnMain = false;
  // Whether the hand-off runs depends on whether Terminate came first (then
  // it is skipped); what must hold is that the destruction never hangs.
  auto worker = std::make_unique<TLambdaThread>([&](TLambdaThread* Self) {
    inHandOff = true;
    TThreadHelper::SynchronizeSafe(Self, [] {});
  });
  worker->SetOnTerminate([&](TThread*) { terminateRanOnMain = QThread::currentThread() == qApp->thread(); });
  worker->Start();
  // Holds the test until the body is about to hand off. Yielding dispatches no events, so nothing
  // can serve the hand-off before the destruction begins.
  while (!inHandOff) {
    std::this_thread::yield();
  }
  worker.reset();  // no event loop runs here: the wait itself serves the hand-off
  EXPECT_TRUE(terminateRanOnMain);
}

TEST_F(ThreadHelperTest, WaitsOnTheMainThread)
{
  TEvent event;
  EXPECT_EQ(WaitForHandleWithMessages(event, 30), unsigned(WAIT_TIMEOUT));
  // A delay whose 100 ns count does not fit in 32 bits still works.
  TLambdaThread setter([&](TLambdaThread*) {
    SleepPrecise(20);
    event.SetEvent();
  });
  setter.Start();
  QElapsedTimer timer;
  timer.start();
  // 500000 ms are 5,000,000,000 units of 100 ns, above the 32-bit limit of 4,294,967,295. The
  // event comes after about 20 ms, so the wait must end long before its limit.
  EXPECT_EQ(WaitForHandleWithMessages(event, 500000), unsigned(WAIT_OBJECT_0));
  EXPECT_LT(timer.elapsed(), 5000);

  // The zero sleeps and the condition that holds at its first check must return at once, and only
  // the second WaitUntil uses up its 60 ms; together they have to stay under 2000 ms.
  timer.restart();
  SleepWithMessages(0);
  SleepPrecise(0);
  int calls = 0;
  EXPECT_TRUE(WaitUntil(10000, [&] { return ++calls > 0; }));
  EXPECT_FALSE(WaitUntil(60, [] { return false; }));
  EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(ThreadHelperTest, WaitUntilOnAWorkerStopsWhenTerminated)
{
  // Starts as true, so that a false can only have come from WaitUntil giving up.
  std::atomic<bool> result{true};
  TLambdaThread worker([&](TLambdaThread*) { result = WaitUntil(INFINITE, [] { return false; }); });
  worker.Start();
  SleepPrecise(60);
  worker.Terminate();
  worker.WaitFor();
  EXPECT_FALSE(result);
}

TEST_F(ThreadHelperTest, FreeThreadIfFinishedKeepsARunningThread)
{
  TEvent release;
  std::unique_ptr<TThread> thread = std::make_unique<TLambdaThread>([&](TLambdaThread*) { release.WaitFor(INFINITE); });
  thread->Start();
  TThread* raw = thread.get();
  EXPECT_FALSE(FreeThreadIfFinished(thread));
  EXPECT_EQ(thread.get(), raw);
  release.SetEvent();
  // Polled, because setting the event only lets the body return; the thread counts as finished a
  // moment later.
  EXPECT_TRUE(WaitUntil(5000, [&] { return FreeThreadIfFinished(thread); }));
  EXPECT_EQ(thread, nullptr);
}

namespace {

// Records when each thread of the run queue ran.
struct TRunLog {
  // Guards Events and MaxRunning against the workers. The tests read both without it, but only
  // once the queue is empty.
  std::mutex Lock;
  std::vector<std::string> Events;
  std::atomic<int> Running{0};
  int MaxRunning = 0;

  // Name, WorkMs and Extra are copied into the thread, but the log is used through its pointer and
  // must outlive it. The tests declare the log before the queue, so the queue is destroyed first.
  std::unique_ptr<TThread> Thread(const std::string& Name, int WorkMs, std::function<void()> Extra = {})
  {
    return std::make_unique<TLambdaThread>([=, this](TLambdaThread*) {
      {
        std::lock_guard lock(Lock);
        Events.push_back("start " + Name);
        MaxRunning = std::max(MaxRunning, ++Running);
      }
      // Called without the lock: otherwise the second thread could not note its start, and two
      // threads that wait for each other would never meet.
      if (Extra) {
        Extra();
      }
      SleepPrecise(WorkMs);
      std::lock_guard lock(Lock);
      --Running;
      Events.push_back("end " + Name);
    });
  }
};

}  // namespace

TEST_F(ThreadHelperTest, QueuedThreadsRunOneAtATimeInOrder)
{
  TRunLog log;
  int ended = 0;
  TRunThreadsQueue queue;
  queue.OnEndWorkedThread = [&](TRunThreadsQueue*) { ++ended; };
  for (const char* name : {"a", "b", "c"}) {
    queue.Add(log.Thread(name, 30), true);
  }
  EXPECT_TRUE(WaitUntil(10000, [&] { return queue.ThreadsCount() == 0; }));
  EXPECT_THAT(log.Events, testing::ElementsAre("start a", "end a", "start b", "end b", "start c", "end c"));
  // The event comes once for the whole run of three threads, not once for each.
  EXPECT_EQ(ended, 1);
}

TEST_F(ThreadHelperTest, UnqueuedThreadsRunSideBySide)
{
  TRunLog log;
  std::atomic<int> arrived{0};
  // Each waits until the other has started: they meet only when both run at once.
  auto meet = [&] {
    ++arrived;
    QElapsedTimer timer;
    timer.start();
    // The limit makes the test fail instead of hang if the threads run one after the other:
    // MaxRunning then stays at 1.
    while (arrived < 2 && timer.elapsed() < 5000) {
      SleepPrecise(1);
    }
  };
  TRunThreadsQueue queue;
  queue.Add(log.Thread("x", 0, meet), false);
  queue.Add(log.Thread("y", 0, meet), false);
  EXPECT_TRUE(WaitUntil(10000, [&] { return queue.ThreadsCount() == 0; }));
  EXPECT_EQ(log.MaxRunning, 2);
}

TEST_F(ThreadHelperTest, ClearDropsWaitingThreadsAndStopsRunningOnes)
{
  TRunLog log;
  TEvent started;
  std::atomic<bool> sawTerminate{false};
  TRunThreadsQueue queue;
  queue.Add(std::make_unique<TLambdaThread>([&](TLambdaThread* Self) {
              started.SetEvent();
              sawTerminate = WaitUntil(INFINITE, [] { return false; }) == false && Self->Terminated();
            }),
            true);
  queue.Add(log.Thread("never", 0), true);
  // Clear must find the first thread inside its body, not still waiting to be started.
  ASSERT_EQ(WaitForHandleWithMessages(started, 5000), unsigned(WAIT_OBJECT_0));
  queue.Clear();
  // The waiting thread is dropped at once, but the running one is only told to stop and still
  // counts until a later tick frees it.
  EXPECT_EQ(queue.ThreadsCount(), 1);
  queue.Add(log.Thread("after", 0), false);  // restarts the ticks that free the rest
  EXPECT_TRUE(WaitUntil(5000, [&] { return queue.ThreadsCount() == 0; }));
  EXPECT_TRUE(sawTerminate);
  EXPECT_THAT(log.Events, testing::ElementsAre("start after", "end after"));
}
