#include "ui/LogGridPageFetcher.h"

#include "platform/SqliteDatabase.h"

#include <QMetaObject>

TLogGridPageFetcher::TLogGridPageFetcher(QObject* Receiver, TDelivery Deliver)
    : FReceiver(Receiver), FDeliver(std::move(Deliver))
{
  FThread = std::thread([this]() { Run(); });
}

TLogGridPageFetcher::~TLogGridPageFetcher()
{
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FWake.notify_one();
  FThread.join();
}

void TLogGridPageFetcher::Request(TLogGridPageRequest Request)
{
  std::vector<TLogGridPageRequest> dropped;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FWaiting.push_back(std::move(Request));
    while (FWaiting.size() > MaxWaiting) {
      dropped.push_back(std::move(FWaiting.front()));
      FWaiting.pop_front();
    }
  }
  FWake.notify_one();
  // The caller learns at once that these will not come.
  for (TLogGridPageRequest& request : dropped) {
    std::vector<TLogRecord> none;
    FDeliver(request, none, false);
  }
}

void TLogGridPageFetcher::Deliver(TLogGridPageRequest Request, std::vector<TLogRecord> Rows, bool Read)
{
  // The receiver is the context: a hand-over still queued when it is
  // destroyed is discarded with it.
  QMetaObject::invokeMethod(
      FReceiver,
      [deliver = FDeliver, request = std::move(Request), rows = std::move(Rows), Read]() mutable {
        deliver(request, rows, Read);
      },
      Qt::QueuedConnection);
}

void TLogGridPageFetcher::Run()
{
  TSqlConnection connection;
  for (;;) {
    TLogGridPageRequest request;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [this]() { return FStop || !FWaiting.empty(); });
      if (FStop) {
        return;
      }
      // The newest request first: it is next to where the grid is now.
      request = std::move(FWaiting.back());
      FWaiting.pop_back();
    }
    if (request.Generation != FGeneration) {
      continue;
    }
    std::vector<TLogRecord> rows;
    bool read = false;
    try {
      if (connection.FileName() != request.DatabaseFile) {
        QString error;
        if (!connection.Open(request.DatabaseFile, somExisting, &error)) {
          throw TSqlError(error, 0);
        }
        // This connection only ever reads.
        connection.Execute(QStringLiteral("PRAGMA query_only=1"));
      }
      rows = ReadLogRecords(connection, request.Query, request.Keys);
      read = true;
    } catch (const TSqlError&) {
      // Left to the main thread, which reads the page itself when shown.
      connection.Close();
    }
    Deliver(std::move(request), std::move(rows), read);
  }
}
