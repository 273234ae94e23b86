#pragma once
// `TLogQueryRunner`: runs a window's reads of the log on a thread of its own,
// over a connection of its own to the log file, so the window never waits for
// the disk. One read at a time: a new read replaces the one still waiting and
// interrupts the one running; only the newest read's result is handed back,
// queued to the receiver's (main) thread, and nothing arrives after the
// runner is gone. Made, fed and destroyed on the main thread; the work it is
// given must use only its own copies and the connection it is handed.

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

class TSqlConnection;

class TLogQueryRunner {
public:
  using TFailed = std::function<void(const QString& Error)>;

  // Receiver must outlive the runner (the window that owns it).
  explicit TLogQueryRunner(QObject* Receiver);
  // Interrupts a running read and waits for the thread.
  ~TLogQueryRunner();
  TLogQueryRunner(const TLogQueryRunner&) = delete;
  TLogQueryRunner& operator=(const TLogQueryRunner&) = delete;

  // Runs Work(TSqlConnection&) over a connection to LogFile. On the
  // receiver's thread Done gets what Work returned, or Failed the text of the
  // error (a file that cannot be opened, a failing statement); neither runs
  // when a later Run or Cancel came first.
  template <class TWork, class TDone>
  void Run(const QString& LogFile, TWork Work, TDone Done, TFailed Failed)
  {
    using TResult = std::invoke_result_t<TWork&, TSqlConnection&>;
    Post(
        LogFile,
        [Work = std::move(Work), Done = std::move(Done)](TSqlConnection& Log) mutable -> std::function<void()> {
          auto result = std::make_shared<TResult>(Work(Log));
          return [Done, result] { Done(*result); };
        },
        std::move(Failed));
  }
  // Drops the results of every read given so far.
  void Cancel();
  // The newest read's result is still to come.
  bool Busy() const { return FState->Awaited; }

private:
  // A read's work on the worker; it gives what then runs on the receiver's
  // thread.
  using TJob = std::function<std::function<void()>(TSqlConnection& Log)>;
  struct TRequest {
    quint64 Generation = 0;
    QString LogFile;
    TJob Job;
    TFailed Failed;
  };
  // What the hand-offs queued to the receiver look at.
  struct TState {
    std::atomic<quint64> Generation{0};
    bool Awaited = false;  // main thread only
  };

  void Post(const QString& LogFile, TJob Job, TFailed Failed);
  void Loop();
  void Execute(TRequest& Request);
  void Deliver(quint64 Generation, std::function<void()> Handoff);

  QObject* FReceiver;
  std::shared_ptr<TState> FState;
  std::mutex FLock;
  std::condition_variable FWake;
  std::optional<TRequest> FWaiting;    // FLock
  TSqlConnection* FRunning = nullptr;  // FLock: the connection of the running read
  bool FStop = false;                  // FLock
  std::thread FThread;
};
