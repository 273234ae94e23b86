/*
 * Hands log reads from the main thread to one worker. Post puts a request in the single waiting
 * slot, Loop takes it, Execute runs it over a fresh connection and Deliver queues the outcome
 * back. A generation number, raised by each Post and Cancel, tells a current result from a stale
 * one.
 */
#include "contest/LogQueryRunner.h"

#include "platform/SqliteDatabase.h"

#include <sqlite3.h>

// FThread is declared last in the class, so the lock, the slot and the flags exist before Loop
// starts.
TLogQueryRunner::TLogQueryRunner(QObject* Receiver)
    : FReceiver(Receiver), FState(std::make_shared<TState>()), FThread([this] { Loop(); })
{
}

TLogQueryRunner::~TLogQueryRunner()
{
  Cancel();
  {
    const std::lock_guard<std::mutex> guard(FLock);
    FStop = true;
    FWaiting.reset();
    // FRunning points to a local of Execute, which resets it under this lock before the connection
    // dies.
    if (FRunning != nullptr) {
      sqlite3_interrupt(FRunning->Handle());
    }
  }
  FWake.notify_one();
  FThread.join();
}

void TLogQueryRunner::Cancel()
{
  ++FState->Generation;
  FState->Awaited = false;
}

void TLogQueryRunner::Post(const QString& LogFile, TJob Job, TFailed Failed)
{
  const quint64 generation = ++FState->Generation;
  FState->Awaited = true;
  {
    const std::lock_guard<std::mutex> guard(FLock);
    FWaiting = TRequest{generation, LogFile, std::move(Job), std::move(Failed)};
    // The running read's result would be dropped: stop it now.
    if (FRunning != nullptr) {
      sqlite3_interrupt(FRunning->Handle());
    }
  }
  FWake.notify_one();
}

void TLogQueryRunner::Loop()
{
  for (;;) {
    TRequest request;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [this] { return FStop || FWaiting.has_value(); });
      if (FStop) {
        return;
      }
      request = std::move(*FWaiting);
      // A moved-from optional still holds a value; without the reset the wait would end at once
      // again.
      FWaiting.reset();
    }
    Execute(request);
  }
}

void TLogQueryRunner::Execute(TRequest& Request)
{
  std::function<void()> handoff;
  TSqlConnection log;
  QString error;
  try {
    if (log.Open(Request.LogFile, somExisting, &error)) {
      {
        const std::lock_guard<std::mutex> guard(FLock);
        FRunning = &log;
      }
      handoff = Request.Job(log);
    } else {
      error = QObject::tr("Can not open ") + Request.LogFile + QStringLiteral(": ") + error;
    }
  } catch (const std::exception& Error) {
    error = QString::fromUtf8(Error.what());
  }
  {
    const std::lock_guard<std::mutex> guard(FLock);
    FRunning = nullptr;
  }
  // An empty handoff marks a failed open or a thrown error.
  if (!handoff) {
    TFailed failed = std::move(Request.Failed);
    handoff = [failed, error] {
      if (failed) {
        failed(error);
      }
    };
  }
  Deliver(Request.Generation, std::move(handoff));
}

void TLogQueryRunner::Deliver(quint64 Generation, std::function<void()> Handoff)
{
  if (Generation != FState->Generation) {
    return;
  }
  QMetaObject::invokeMethod(
      FReceiver,
      [state = FState, Generation, handoff = std::move(Handoff)] {
        // A later read or a cancel came while this one was queued.
        if (state->Generation == Generation) {
          // Cleared first, because the handoff may start a new read that sets it again.
          state->Awaited = false;
          handoff();
        }
      },
      Qt::QueuedConnection);
}
