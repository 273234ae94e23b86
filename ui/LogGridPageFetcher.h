#pragma once
// `TLogGridPageFetcher`: reads pages of log rows on a thread of its own, over
// a connection of its own to the log database, so that the grid model has
// the pages next to the visible ones ready before the operator scrolls to
// them, and reads the pages the grid shows and has not got (a jump) before
// any read-ahead. A page whose keys are still being read (a log just opened)
// is read by its place in the view (ReadLogRows). Pages are handed back
// queued to the receiver's (main) thread, never after the fetcher is
// destroyed. A read holds its statement only while it runs; the newest
// requests are read first and requests of an outdated generation are
// skipped. Made and fed on the main thread.

#include "logstore/LogRows.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TLogGridPageRequest {
  quint64 Generation = 0;
  int Page = 0;
  QString DatabaseFile;
  // The fields read (Query's) and how.
  TLogFieldSet Fields;
  TLogRecordQuery Query;
  // The page's rows; their keys, or (when they are not read yet) the read
  // of the view's keys that places them.
  int First = 0;
  int Count = 0;
  std::vector<qint64> Keys;
  std::shared_ptr<const TLogKeyLoad> KeyLoad;
  // Asked for because the grid shows the page (read before read-ahead).
  bool Shown = false;
};

// How a request ended: read, dropped unread (too many waiting), or the read
// failed.
enum TLogGridPageResult { prRead, prDropped, prFailed };

class TLogGridPageFetcher {
public:
  // Rows holds the page when Result is prRead.
  using TDelivery =
      std::function<void(const TLogGridPageRequest& Request, std::vector<TLogRecord>& Rows, TLogGridPageResult Result)>;
  // Most requests kept waiting; older read-ahead is dropped first, then
  // older shown pages.
  static constexpr size_t MaxWaiting = 16;

  // Deliver runs queued on Receiver's thread for every request not skipped
  // as outdated, also for dropped ones. Receiver must outlive the fetcher
  // (the model owns it).
  TLogGridPageFetcher(QObject* Receiver, TDelivery Deliver);
  ~TLogGridPageFetcher();
  TLogGridPageFetcher(const TLogGridPageFetcher&) = delete;
  TLogGridPageFetcher& operator=(const TLogGridPageFetcher&) = delete;

  // A request for a page already waiting replaces it.
  void Request(TLogGridPageRequest Request);
  // Requests of earlier generations are skipped unread from now on.
  void SetGeneration(quint64 Generation) { FGeneration = Generation; }

private:
  void Run();
  // The next request to read (FLock held): the newest shown page, else the
  // newest read-ahead.
  TLogGridPageRequest TakeNext();
  void Deliver(TLogGridPageRequest Request, std::vector<TLogRecord> Rows, TLogGridPageResult Result);

  QObject* FReceiver;
  TDelivery FDeliver;
  std::atomic<quint64> FGeneration{0};
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TLogGridPageRequest> FWaiting;
  bool FStop = false;
  std::thread FThread;
};
