#include "ui/LogGridPageFetcher.h"

#include "platform/SqliteDatabase.h"

#include <QMetaObject>

#include <algorithm>
#include <iterator>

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
    const auto same = std::find_if(FWaiting.begin(), FWaiting.end(), [&Request](const TLogGridPageRequest& Waiting) {
      return Waiting.Page == Request.Page && Waiting.Generation == Request.Generation;
    });
    if (same != FWaiting.end()) {
      Request.Shown = Request.Shown || same->Shown;
      FWaiting.erase(same);
    }
    FWaiting.push_back(std::move(Request));
    while (FWaiting.size() > MaxWaiting) {
      const auto readAhead = std::find_if(FWaiting.begin(), FWaiting.end(),
                                          [](const TLogGridPageRequest& Waiting) { return !Waiting.Shown; });
      const auto oldest = readAhead != FWaiting.end() ? readAhead : FWaiting.begin();
      dropped.push_back(std::move(*oldest));
      FWaiting.erase(oldest);
    }
  }
  FWake.notify_one();
  for (TLogGridPageRequest& request : dropped) {
    Deliver(std::move(request), {}, prDropped);
  }
}

// Queued also for a dropped request, so that the receiver never hears back
// while it is still asking (during a paint).
void TLogGridPageFetcher::Deliver(TLogGridPageRequest Request, std::vector<TLogRecord> Rows, TLogGridPageResult Result)
{
  // The receiver is the context: a hand-over still queued when it is
  // destroyed is discarded with it.
  QMetaObject::invokeMethod(
      FReceiver,
      [deliver = FDeliver, request = std::move(Request), rows = std::move(Rows), Result]() mutable {
        deliver(request, rows, Result);
      },
      Qt::QueuedConnection);
}

// The newest request is next to where the grid is now; a page the grid
// shows empty goes before any read-ahead.
TLogGridPageRequest TLogGridPageFetcher::TakeNext()
{
  auto next = std::find_if(FWaiting.rbegin(), FWaiting.rend(),
                           [](const TLogGridPageRequest& Waiting) { return Waiting.Shown; });
  if (next == FWaiting.rend()) {
    next = FWaiting.rbegin();
  }
  TLogGridPageRequest request = std::move(*next);
  FWaiting.erase(std::next(next).base());
  return request;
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
      request = TakeNext();
    }
    if (request.Generation != FGeneration) {
      continue;
    }
    std::vector<TLogRecord> rows;
    TLogGridPageResult result = prFailed;
    try {
      if (connection.FileName() != request.DatabaseFile) {
        QString error;
        if (!connection.Open(request.DatabaseFile, somExisting, &error)) {
          throw TSqlError(error, 0);
        }
        // This connection only ever reads.
        connection.Execute(QStringLiteral("PRAGMA query_only=1"));
      }
      rows = request.KeyLoad ? ReadLogRows(connection, request.Query, *request.KeyLoad, request.First, request.Count)
                             : ReadLogRecords(connection, request.Query, request.Keys);
      result = prRead;
    } catch (const TSqlError&) {
      // Left to the main thread, which reads the page itself.
      connection.Close();
    }
    Deliver(std::move(request), std::move(rows), result);
  }
}
