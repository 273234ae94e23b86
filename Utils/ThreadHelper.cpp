/*
 * Runs work on worker threads and brings it back to the main thread without the two blocking each
 * other. A thread's Run calls Execute, then its end handler through the hand-off, and marks itself
 * finished last; waiting and freeing build on that order. The guarded calls look at AppState
 * twice, on the caller and again on the main thread. Main-thread waits run a nested event loop
 * that a TEvent ends with a posted exit code, and the run queue starts its entries from a timer
 * tick.
 */
#include "Utils/ThreadHelper.h"

#include "Utils/MessageBox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <typeinfo>

std::atomic<TAppState> AppState{asCreated};

namespace {

constexpr int SignalledExitCode = 0x5A51;
constexpr int TimerExitCode = 0x5A52;
constexpr qint64 WaitUntilStepMs = 50;
constexpr int RunQueueTickMs = 10;

std::mutex EnablerLock;
std::function<void(bool)> MainWindowEnabler;

thread_local TThread* CurrentThread = nullptr;

std::chrono::steady_clock::time_point DeadlineAfter(qint64 Milliseconds)
{
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
}

}  // namespace

// ---- Program state

void SetAppState(std::atomic<TAppState>& State, int NewState)
{
  const TAppState current = State.load();
  // asRunning and asBusy are refused from asCreated and asClosing, and a refused change keeps the
  // old state. After asClosing a late asRunning leaves asClosing in place; the enabler below is
  // still called and gets false.
  const bool taken = NewState == asCreated || NewState == asStarting || NewState == asClosing ||
                     ((NewState == asRunning || NewState == asBusy) && current != asCreated && current != asClosing);
  if (taken) {
    State.store(static_cast<TAppState>(NewState));
  }
  std::function<void(bool)> enabler;
  {
    std::lock_guard lock(EnablerLock);
    enabler = MainWindowEnabler;
  }
  if (enabler) {
    enabler(State.load() == asRunning);
  }
}

bool IsAppRunning(TAppState State)
{
  return State == asRunning;
}

void SetMainWindowEnabler(std::function<void(bool)> Enabler)
{
  std::lock_guard lock(EnablerLock);
  MainWindowEnabler = std::move(Enabler);
}

// ---- TEvent

TEvent::TEvent(bool ManualReset, bool InitialState) : FManualReset(ManualReset), FState(InitialState) {}

void TEvent::SetEvent()
{
  std::lock_guard lock(FLock);
  FState = true;
  // Wakes all waiters, but on an auto-reset event the first one to get the lock clears FState and
  // the others go back to waiting.
  FSignal.notify_all();
  // Inside the lock, so a loop removed by RemoveWaitingLoop is never told
  // after; the loop's own thread ends it.
  for (QEventLoop* loop : FWaitingLoops) {
    // Queued, because exit has no effect on a loop that is not running yet: the call stays pending
    // until exec handles it on the loop's own thread.
    QMetaObject::invokeMethod(
        loop, [loop] { loop->exit(SignalledExitCode); }, Qt::QueuedConnection);
  }
}

void TEvent::ResetEvent()
{
  std::lock_guard lock(FLock);
  FState = false;
}

bool TEvent::WaitFor(qint64 TimeoutMs)
{
  std::unique_lock lock(FLock);
  auto signalled = [this] { return FState; };
  if (TimeoutMs >= INFINITE) {
    FSignal.wait(lock, signalled);
  } else if (!FSignal.wait_until(lock, DeadlineAfter(std::max<qint64>(TimeoutMs, 0)), signalled)) {
    return false;
  }
  // Still under the lock that saw the signal, so one SetEvent releases at most one waiter of an
  // auto-reset event.
  if (!FManualReset) {
    FState = false;
  }
  return true;
}

void TEvent::AddWaitingLoop(QEventLoop& Loop)
{
  std::lock_guard lock(FLock);
  FWaitingLoops.push_back(&Loop);
}

void TEvent::RemoveWaitingLoop(QEventLoop& Loop)
{
  std::lock_guard lock(FLock);
  std::erase(FWaitingLoops, &Loop);
}

// ---- TThread

TThread::TThread() = default;

TThread::~TThread()
{
  // The derived part is gone by now and TerminateRequested is the empty base version, so it cannot
  // wake a derived thread's waits. After a derived destructor has waited, this second call finds
  // nothing left to wait for.
  TerminateAndWait();
}

void TThread::Start()
{
  std::lock_guard lock(FLock);
  if (!FStarted) {
    FStarted = true;
    FThread = std::thread([this] { Run(); });
  }
}

void TThread::Terminate()
{
  FTerminated = true;
  TerminateRequested();
}

void TThread::TerminateAndWait()
{
  if (FStarted) {
    Terminate();
    WaitFor();
  }
}

void TThread::Run()
{
  CurrentThread = this;
  try {
    Execute();
  } catch (const std::exception& E) {
    ShowExceptionInfo(typeid(*this).name(), E);
  }
  const std::function<void(TThread*)> handler = OnTerminate();
  if (handler) {
    // The plain hand-off, not the guarded one, so the handler also runs after Terminate or while
    // the program closes. The handler must not free the thread: that would wait for FFinished,
    // which is set only after the handler has returned.
    Synchronize([this, &handler] { handler(this); });
  }
  std::lock_guard lock(FLock);
  FFinished = true;
  FFinishedSignal.notify_all();
}

void TThread::WaitFor()
{
  std::unique_lock lock(FLock);
  if (!FStarted || FThread.get_id() == std::this_thread::get_id()) {
    return;
  }
  if (IsMainThread() && QCoreApplication::instance() != nullptr) {
    // Serve the hand-offs the thread may be blocked in, and nothing else:
    // no timers or input run inside a destructor.
    while (!FFinishedSignal.wait_for(lock, std::chrono::milliseconds(1), [this] { return FFinished.load(); })) {
      // Released so that Run can take the lock to fetch the handler and to set FFinished; holding
      // it here would stall both threads.
      lock.unlock();
      QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
      lock.lock();
    }
  } else {
    FFinishedSignal.wait(lock, [this] { return FFinished.load(); });
  }
  // FFinished is set under FLock, so seeing it here means Run has let go of the lock and the join
  // is short. A second WaitFor finds nothing to join.
  if (FThread.joinable()) {
    FThread.join();
  }
}

void TThread::SetOnTerminate(std::function<void(TThread*)> Handler)
{
  std::lock_guard lock(FLock);
  FOnTerminate = std::move(Handler);
}

std::function<void(TThread*)> TThread::OnTerminate() const
{
  std::lock_guard lock(FLock);
  return FOnTerminate;
}

void TThread::Synchronize(const std::function<void()>& Proc)
{
  RunOnMainThreadAndWait(Proc);
}

bool TThread::SynchronizeBoolOf(const std::function<bool()>& Func)
{
  return TThreadHelper::SynchronizeBool(this, Func);
}

TThread* TThread::Current()
{
  return CurrentThread;
}

// ---- Guarded hand-off

void TThreadHelper::SynchronizeSafe(TThread* Thread, const std::function<void()>& Proc)
{
  if (!IsAppRunning(AppState.load()) || (Thread != nullptr && Thread->Terminated())) {
    return;
  }
  // Checked again on the main thread: the state may have changed while the
  // request waited, and only the main thread changes it.
  TThread::Synchronize([&Proc] {
    if (IsAppRunning(AppState.load())) {
      Proc();
    }
  });
}

void TThreadHelper::QueueSafe(QObject* Context, TThread* Thread, std::function<void()> Proc)
{
  if (!IsAppRunning(AppState.load()) || (Thread != nullptr && Thread->Terminated())) {
    return;
  }
  // Proc is moved into the posted call because the caller goes on at once; SynchronizeSafe can use
  // a reference since its caller stays blocked.
  QMetaObject::invokeMethod(
      Context,
      [Proc = std::move(Proc)] {
        if (IsAppRunning(AppState.load())) {
          Proc();
        }
      },
      Qt::QueuedConnection);
}

bool TThreadHelper::SynchronizeBool(TThread* Thread, const std::function<bool()>& Func)
{
  bool result = false;
  SynchronizeSafe(Thread, [&result, &Func] { result = Func(); });
  return result;
}

// ---- Waits

void SleepPrecise(qint64 Milliseconds)
{
  if (Milliseconds > 0) {
    std::this_thread::sleep_until(DeadlineAfter(Milliseconds));
  }
}

void SleepWithMessages(qint64 Milliseconds)
{
  if (Milliseconds <= 0) {
    return;
  }
  if (!IsMainThread()) {
    SleepPrecise(Milliseconds);
    return;
  }
  TEvent never(true, false);
  WaitForHandleWithMessages(never, Milliseconds);
}

unsigned WaitForHandleWithMessages(TWaitHandle& Handle, qint64 Timeout)
{
  if (!IsMainThread() || QCoreApplication::instance() == nullptr) {
    return Handle.WaitFor(Timeout) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  if (Handle.WaitFor(0)) {
    return WAIT_OBJECT_0;
  }
  const QDeadlineTimer deadline =
      Timeout >= INFINITE ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(Timeout, Qt::PreciseTimer);
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&loop] { loop.exit(TimerExitCode); });
  Handle.AddWaitingLoop(loop);
  unsigned result = WAIT_TIMEOUT;
  for (;;) {
    if (!deadline.isForever()) {
      const qint64 remaining = deadline.remainingTime();
      if (remaining <= 0) {
        result = Handle.WaitFor(0) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        break;
      }
      // QTimer takes an int, so a long wait goes in rounds: 3000000000 ms runs 2147483647 ms
      // first, then the other 852516353 ms.
      timer.start(static_cast<int>(std::min<qint64>(remaining, INT_MAX)));
    }
    const int code = loop.exec();
    if (code == SignalledExitCode || code == TimerExitCode) {
      // Another waiter may have taken an auto-reset signal before this thread got to it; the wait
      // then goes on with the time left.
      if (code == SignalledExitCode && Handle.WaitFor(0)) {
        result = WAIT_OBJECT_0;
        break;
      }
      continue;
    }
    // Any other end of the loop is the application quitting.
    result = WAIT_QUIT;
    break;
  }
  // The handle keeps a plain pointer to this local loop, so it must be removed before the loop is
  // destroyed.
  Handle.RemoveWaitingLoop(loop);
  return result;
}

bool WaitUntil(qint64 Timeout, const std::function<bool()>& Condition)
{
  const QDeadlineTimer deadline =
      Timeout >= INFINITE ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(Timeout, Qt::PreciseTimer);
  const TThread* worker = IsMainThread() ? nullptr : TThread::Current();
  for (;;) {
    // Tested before the deadline, so Condition runs at least once, even with Timeout 0. With
    // Timeout 120 and a Condition that stays false, the pauses are about 50, 50 and 20 ms,
    // followed by a last test.
    const bool result = Condition();
    if (result || deadline.hasExpired() || (worker != nullptr && worker->Terminated())) {
      return result;
    }
    const qint64 remaining = deadline.isForever() ? WaitUntilStepMs : deadline.remainingTime();
    SleepWithMessages(std::min(WaitUntilStepMs, std::max<qint64>(remaining, 1)));
  }
}

// ---- Run queue

TThreadQueue::TThreadQueue(std::unique_ptr<TThread> Thread, bool ToQueue, TRunThreadsQueue* Owner)
    : FOwner(Owner), FT(std::move(Thread)), FToQueue(ToQueue)
{
  // The thread's own handler is kept and called from OnThreadTerminate, so it must be set before
  // the thread is added. Setting one later would replace the queue's handler, and FQueueBusy would
  // stay set.
  FSavedThreadTerminate = FT->OnTerminate();
  FT->SetOnTerminate([this](TThread* Sender) { OnThreadTerminate(Sender); });
}

TThreadQueue::~TThreadQueue()
{
  // Explicit, so the thread's end (and OnThreadTerminate) runs while this entry is whole.
  FT.reset();
}

void TThreadQueue::OnThreadTerminate(TThread* Sender)
{
  if (FSavedThreadTerminate) {
    FSavedThreadTerminate(Sender);
  }
  if (FToQueue) {
    FOwner->FQueueBusy = false;
  }
}

TRunThreadsQueue::TRunThreadsQueue() : FStartThreadTimer(std::make_unique<QTimer>())
{
  FStartThreadTimer->setInterval(RunQueueTickMs);
  QObject::connect(FStartThreadTimer.get(), &QTimer::timeout, [this] { Tick(); });
}

TRunThreadsQueue::~TRunThreadsQueue()
{
  FStartThreadTimer.reset();
  while (!FThreadsList.empty()) {
    FThreadsList.pop_front();
  }
}

void TRunThreadsQueue::Add(std::unique_ptr<TThread> Thread, bool ToQueue)
{
  FStartThreadTimer->stop();
  FThreadsList.push_back(std::make_unique<TThreadQueue>(std::move(Thread), ToQueue, this));
  // The thread does not start here but on the tick about 10 ms after the last Add.
  FStartThreadTimer->start();
}

void TRunThreadsQueue::FreeFinished()
{
  std::erase_if(FThreadsList, [](const auto& Entry) { return Entry->FT->Finished(); });
}

void TRunThreadsQueue::Tick()
{
  FStartThreadTimer->stop();
  FreeFinished();
  for (auto& entry : FThreadsList) {
    // With A and B queued and C not, the first tick starts A and C; B waits until A's end handler
    // has cleared FQueueBusy and a later tick comes.
    if (entry->Started || (entry->FToQueue && FQueueBusy)) {
      continue;
    }
    entry->Started = true;
    FQueueBusy = FQueueBusy || entry->FToQueue;
    entry->FT->Start();
    if (OnStartNextThread) {
      OnStartNextThread(this);
    }
  }
  if (!FThreadsList.empty()) {
    FStartThreadTimer->start();
  } else if (OnEndWorkedThread) {
    OnEndWorkedThread(this);
  }
}

void TRunThreadsQueue::Clear()
{
  FStartThreadTimer->stop();
  for (auto it = FThreadsList.begin(); it != FThreadsList.end();) {
    // Entries that never started or have finished can go at once. A running one is only told to
    // end, without waiting; it stays in the list until a later tick or the destructor frees it.
    if (!(*it)->Started || (*it)->FT->Finished()) {
      it = FThreadsList.erase(it);
    } else {
      (*it)->FT->Terminate();
      ++it;
    }
  }
}
