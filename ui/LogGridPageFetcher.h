#pragma once
// `TLogGridPageFetcher`: reads pages of log rows on a thread of its own, over
// a connection of its own to the log database, so that the grid model has
// the pages next to the visible ones ready before the operator scrolls to
// them. Pages are handed back queued to the receiver's (main) thread, never
// after the fetcher is destroyed. A read holds its statement only while it
// runs; the newest requests are read first and requests of an outdated
// generation are skipped. Made and fed on the main thread.

#include "logstore/LogRows.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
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
  std::vector<qint64> Keys;
};

class TLogGridPageFetcher {
public:
  // Read is true when Rows holds the page; false when the request was
  // dropped (too many waiting) or the read failed.
  using TDelivery = std::function<void(const TLogGridPageRequest& Request, std::vector<TLogRecord>& Rows, bool Read)>;
  // Most requests kept waiting; older ones are dropped first.
  static constexpr size_t MaxWaiting = 16;

  // Deliver runs on Receiver's thread for every request not skipped as
  // outdated. Receiver must outlive the fetcher (the model owns it).
  TLogGridPageFetcher(QObject* Receiver, TDelivery Deliver);
  ~TLogGridPageFetcher();
  TLogGridPageFetcher(const TLogGridPageFetcher&) = delete;
  TLogGridPageFetcher& operator=(const TLogGridPageFetcher&) = delete;

  void Request(TLogGridPageRequest Request);
  // Requests of earlier generations are skipped unread from now on.
  void SetGeneration(quint64 Generation) { FGeneration = Generation; }

private:
  void Run();
  void Deliver(TLogGridPageRequest Request, std::vector<TLogRecord> Rows, bool Read);

  QObject* FReceiver;
  TDelivery FDeliver;
  std::atomic<quint64> FGeneration{0};
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TLogGridPageRequest> FWaiting;
  bool FStop = false;
  std::thread FThread;
};
