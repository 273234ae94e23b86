#include "ui/StatisticCalculator.h"

#include "Utils/ProgramLog.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "platform/SqliteDatabase.h"

#include <QBuffer>
#include <QMetaObject>

#include <malloc.h>
#include <sqlite3.h>

#include <chrono>

namespace {

// Rows of one read: a saved QSO waits at most for one such read.
constexpr int RowsPerRead = 20000;
// A stored statistic's rows are deleted when the log is free, tried this
// often this far apart (a minute in all).
constexpr int DeleteAttempts = 3000;
constexpr std::chrono::milliseconds DeleteRetryPause{20};

}  // namespace

TStatisticCalculator::TStatisticCalculator(QObject* Receiver, TDelivery Deliver)
    : FReceiver(Receiver), FDeliver(std::move(Deliver))
{
  FThread = std::thread([this]() { Run(); });
}

TStatisticCalculator::~TStatisticCalculator()
{
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FWake.notify_one();
  FThread.join();
}

void TStatisticCalculator::Request(TStatisticRequest Request)
{
  {
    std::lock_guard<std::mutex> lock(FLock);
    FWaiting.push_back(std::move(Request));
  }
  FWake.notify_one();
}

bool TStatisticCalculator::Calculate(TStatisticRequest& Request, TStatisticResult& Result)
{
  const quint64 generation = Request.Generation;
  const auto current = [this, generation] { return !FStop && FGeneration == generation; };
  TStatisticLogOptions options = Request.Options;
  options.Step = current;
  options.RowsPerRead = RowsPerRead;
  TakeStored(Request);
  TSqlConnection connection;
  bool opened = false;
  for (TStatisticJob& job : Request.Jobs) {
    if (LoadStored(job)) {
      continue;
    }
    if (!opened) {
      opened = true;
      try {
        QString error;
        if (!connection.Open(Request.DatabaseFile, somExisting, &error)) {
          throw TSqlError(error, 0);
        }
        // This connection only ever reads.
        connection.Execute(QStringLiteral("PRAGMA query_only=1"));
      } catch (const TSqlError& e) {
        Result.Errors << QStringLiteral("Error calculate statistic\r\n") + e.Text();
        connection.Close();
      }
    }
    for (const QString& log : job.Logs) {
      if (!connection.IsOpen()) {
        break;
      }
      try {
        AddLogToStatistic(*job.Statistic, connection, log, options);
      } catch (const TSqlError& e) {
        Result.Errors << QStringLiteral("Error calculate statistic for log ") + log + QStringLiteral("\r\n") + e.Text();
      }
      if (!current()) {
        return false;
      }
    }
  }
  Result.Generation = generation;
  Result.Jobs = std::move(Request.Jobs);
  return true;
}

void TStatisticCalculator::TakeStored(TStatisticRequest& Request)
{
  if (Request.StoredLog.isEmpty()) {
    return;
  }
  // A connection of its own that may delete the rows, only for this.
  TSqlConnection connection;
  QString error;
  if (!connection.Open(Request.DatabaseFile, Request.KeepStored ? somReadOnly : somExisting, &error)) {
    WriteProgramLog(QStringLiteral("Load statistics: ") + error);
    return;
  }
  // The rows go without their tens of megabytes of text being overwritten
  // and journalled first: the same text is stored again when the log is
  // left, and the delete's lock stays short.
  connection.Execute(QStringLiteral("PRAGMA secure_delete=FAST"));
  for (TStatisticJob& job : Request.Jobs) {
    try {
      job.Stored = ReadStoredStatisticText(connection, Request.StoredLog, job.Statistic->IDStr);
      if (!Request.KeepStored) {
        DeleteWhenFree(connection, Request, job.Statistic->IDStr);
      }
    } catch (const TSqlError& e) {
      WriteProgramLog(TextWithCause(QStringLiteral("Load statistic ") + job.Statistic->IDStr, e));
    }
  }
}

void TStatisticCalculator::DeleteWhenFree(TSqlConnection& Connection, const TStatisticRequest& Request,
                                          const QString& Name)
{
  // A write that waits for the readers of the log (the window's first rows,
  // the key list of a million QSOs) would hold every new reader meanwhile:
  // it never waits, but gives way and tries again.
  Connection.SetBusyTimeout(0);
  for (int attempt = 1;; ++attempt) {
    try {
      TSqlTransaction transaction(Connection);
      DeleteStoredStatisticRows(Connection, Request.StoredLog, Name);
      transaction.Commit();
      return;
    } catch (const TSqlError& e) {
      if (Connection.InTransaction()) {
        Connection.Execute(QStringLiteral("ROLLBACK"));
      }
      if ((e.Code() & 0xff) != SQLITE_BUSY || attempt >= DeleteAttempts || FStop || FGeneration != Request.Generation) {
        throw;
      }
    }
    std::this_thread::sleep_for(DeleteRetryPause);
  }
}

bool TStatisticCalculator::LoadStored(TStatisticJob& Job)
{
  if (Job.Stored.isEmpty()) {
    return Job.Logs.isEmpty();
  }
  bool loaded = false;
  {
    QBuffer buffer(&Job.Stored);
    buffer.open(QIODevice::ReadOnly);
    loaded = Job.Statistic->LoadFromStream(buffer);
  }
  Job.Stored = QByteArray();
  if ((loaded && !Job.Statistic->IsEmpty()) || Job.Logs.isEmpty()) {
    return true;
  }
  Job.Statistic->Clear();
  return false;
}

void TStatisticCalculator::Run()
{
  for (;;) {
    TStatisticRequest request;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [this]() { return FStop || !FWaiting.empty(); });
      if (FStop) {
        return;
      }
      request = std::move(FWaiting.front());
      FWaiting.pop_front();
    }
    if (request.Generation != FGeneration) {
      continue;
    }
    auto result = std::make_shared<TStatisticResult>();
    const bool calculated = Calculate(request, *result);
    // Reading a large log or stored text leaves much freed memory behind
    // in this thread's heap; it goes back to the system.
    request = TStatisticRequest();
    malloc_trim(0);
    if (!calculated) {
      continue;
    }
    // The receiver is the context: a hand-over still queued when it is
    // destroyed is discarded with it.
    QMetaObject::invokeMethod(
        FReceiver, [deliver = FDeliver, result]() { deliver(*result); }, Qt::QueuedConnection);
  }
}
