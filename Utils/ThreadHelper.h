#pragma once
// Threads and the hand-off of work to the main thread: the program state that
// says whether the main thread may still be called, the thread base class
// (created suspended, owned by whoever made it), the guarded synchronise
// helpers, waits that keep the Qt event loop running on the main thread, a
// waitable event, and the run queue that starts request threads one at a time
// or side by side. The run queue and the main-thread waits are main-thread
// only; a worker blocked in a hand-off never deadlocks a waiting main thread.

#include "platform/MainThreadCall.h"

#include <QtGlobal>

class QEventLoop;

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;
class QTimer;

// ---- Program state

enum TAppState : quint8 { asCreated = 0, asStarting = 1, asRunning = 2, asBusy = 3, asClosing = 4 };

// Written on the main thread only, read by any thread.
extern std::atomic<TAppState> AppState;

// Moves State by the program's rules (2 and 3 only after 1; 4 is final), then
// enables the main window exactly when the state is asRunning.
void SetAppState(std::atomic<TAppState>& State, int NewState);
bool IsAppRunning(TAppState State);
// The main window registers how it is enabled and disabled.
void SetMainWindowEnabler(std::function<void(bool Enabled)> Enabler);

// ---- Waitable objects

constexpr qint64 INFINITE = 0xFFFFFFFF;
// Results of WaitForHandleWithMessages, with the platform's values.
enum : unsigned { WAIT_OBJECT_0 = 0, WAIT_QUIT = 2, WAIT_TIMEOUT = 258 };

// Something a thread can wait for.
class TWaitHandle {
public:
  virtual ~TWaitHandle() = default;
  // Waits up to TimeoutMs (INFINITE: no limit); true when signalled (an
  // auto-reset object is reset by a successful wait).
  virtual bool WaitFor(qint64 TimeoutMs) = 0;
  // Loop, a main-thread wait's event loop, is told to end each time the
  // object is signalled, until it is removed.
  virtual void AddWaitingLoop(QEventLoop& Loop) = 0;
  virtual void RemoveWaitingLoop(QEventLoop& Loop) = 0;
};

// An event, manual- or auto-reset.
class TEvent : public TWaitHandle {
public:
  explicit TEvent(bool ManualReset = false, bool InitialState = false);
  void SetEvent();
  void ResetEvent();
  bool WaitFor(qint64 TimeoutMs) override;
  void AddWaitingLoop(QEventLoop& Loop) override;
  void RemoveWaitingLoop(QEventLoop& Loop) override;

private:
  std::mutex FLock;
  std::condition_variable FSignal;
  const bool FManualReset;
  bool FState;
  std::vector<QEventLoop*> FWaitingLoops;
};

// ---- Threads

// A worker thread, created suspended; its owner sets the handlers, starts it
// and frees it. A derived class must call TerminateAndWait first in its own
// destructor, so the thread never runs on a half-destroyed object.
class TThread {
public:
  TThread();
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start();
  // Asks Execute to end; it looks at Terminated.
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  bool Started() const { return FStarted; }
  // Execute and OnTerminate have run.
  bool Finished() const { return FFinished.load(); }
  // Waits for the end; on the main thread it keeps serving hand-offs.
  void WaitFor();
  // Runs on the main thread after Execute, through the plain hand-off.
  void SetOnTerminate(std::function<void(TThread* Sender)> Handler);
  std::function<void(TThread* Sender)> OnTerminate() const;

  // The plain hand-off: runs Proc on the main thread and waits for it.
  static void Synchronize(const std::function<void()>& Proc);
  // TThreadHelper::SynchronizeBool with this thread.
  bool SynchronizeBoolOf(const std::function<bool()>& Func);
  // The TThread whose Execute runs on the calling thread, or null.
  static TThread* Current();

protected:
  virtual void Execute() = 0;
  // Called by Terminate, so a thread can wake its own waits.
  virtual void TerminateRequested() {}
  void TerminateAndWait();

private:
  void Run();

  std::thread FThread;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FStarted{false};
  mutable std::mutex FLock;
  std::condition_variable FFinishedSignal;
  std::function<void(TThread*)> FOnTerminate;
};

// The guarded hand-off: the main thread is called only while the program
// runs and the calling thread has not been told to terminate.
struct TThreadHelper {
  static void SynchronizeSafe(TThread* Thread, const std::function<void()>& Proc);
  // Func's result, or false when the call was skipped.
  static bool SynchronizeBool(TThread* Thread, const std::function<bool()>& Func);
  // The same guard without the wait: Proc runs later on Context's thread
  // (the main thread), in the order posted, and is dropped when Context
  // goes first. For listeners, which must never wait for a person.
  static void QueueSafe(QObject* Context, TThread* Thread, std::function<void()> Proc);
};

// ---- Waits

// Sleeps on a steady clock with 1 ms resolution; 0 returns at once.
void SleepPrecise(qint64 Milliseconds);
// On the main thread the event loop keeps running; elsewhere a plain sleep.
void SleepWithMessages(qint64 Milliseconds);
// WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT when the time ran out, WAIT_QUIT
// when the application quit during the wait (main thread only).
unsigned WaitForHandleWithMessages(TWaitHandle& Handle, qint64 Timeout);
// Calls Condition every 50 ms until it gives true, at most Timeout ms; on a
// worker also stops when that thread is told to terminate. The last result.
bool WaitUntil(qint64 Timeout, const std::function<bool()>& Condition);

// ---- Thread variables

// True when the variable is empty or its thread finished (then freed).
template <class T>
bool FreeThreadIfFinished(std::unique_ptr<T>& Thread)
{
  if (Thread && !Thread->Finished()) {
    return false;
  }
  Thread.reset();
  return true;
}

// Frees the thread (a running one is told to terminate and waited for).
template <class T>
void FreeThreadAndNil(std::unique_ptr<T>& Thread)
{
  Thread.reset();
}

// ---- Run queue

class TRunThreadsQueue;

// One thread of the run queue; owns it.
class TThreadQueue {
public:
  TThreadQueue(std::unique_ptr<TThread> Thread, bool ToQueue, TRunThreadsQueue* Owner);
  ~TThreadQueue();
  void OnThreadTerminate(TThread* Sender);

  TRunThreadsQueue* FOwner;
  std::unique_ptr<TThread> FT;
  bool FToQueue;
  std::function<void(TThread*)> FSavedThreadTerminate;
  bool Started = false;
};

// Starts worker threads for the main thread: those added with ToQueue run
// one after the other in the order added, the others at once; finished
// threads are freed on the next tick. Main thread only.
class TRunThreadsQueue {
public:
  TRunThreadsQueue();
  ~TRunThreadsQueue();

  void Add(std::unique_ptr<TThread> Thread, bool ToQueue);
  int ThreadsCount() const { return static_cast<int>(FThreadsList.size()); }
  void Clear();

  std::function<void(TRunThreadsQueue* Sender)> OnStartNextThread;
  std::function<void(TRunThreadsQueue* Sender)> OnEndWorkedThread;

private:
  friend class TThreadQueue;
  void Tick();
  void FreeFinished();

  std::list<std::unique_ptr<TThreadQueue>> FThreadsList;
  std::unique_ptr<QTimer> FStartThreadTimer;
  bool FQueueBusy = false;
};
