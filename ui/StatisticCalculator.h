#pragma once
// `TStatisticCalculator`: takes statistics' stored texts from the log and
// loads them, or
// recalculates them from their logs on a thread of its own, over a read-only connection of its own to the log database,
// so that opening a large log never waits for them. Results are handed back queued to the receiver's (main) thread,
// never after the calculator is destroyed. A newer generation ends the running calculation at its next row and skips
// older requests unread. Made and fed on the main thread.

#include "contest/statistic/StatisticLogQuery.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TSqlConnection;
class TStatistic;

// One statistic to fill: from its stored text when there is one and it
// loads, else from the logs it covers (none: what loaded stays).
struct TStatisticJob {
  // Empty, with the ID, name and date period of the statistic it stands for.
  std::shared_ptr<TStatistic> Statistic;
  QStringList Logs;
  QByteArray Stored;
};

struct TStatisticRequest {
  quint64 Generation = 0;
  QString DatabaseFile;
  std::vector<TStatisticJob> Jobs;
  // The log whose rows store the statistics: each job takes its stored text
  // from there first (empty: the jobs come with theirs, or none). A log open
  // for reading only keeps its rows (KeepStored).
  QString StoredLog;
  bool KeepStored = false;
  // Without Step; the calculator sets its own.
  TStatisticLogOptions Options;
};

// A finished request: its jobs filled, and a text per log that could not be
// read (those logs are skipped). Cancelled requests are never delivered.
struct TStatisticResult {
  quint64 Generation = 0;
  std::vector<TStatisticJob> Jobs;
  QStringList Errors;
};

class TStatisticCalculator {
public:
  using TDelivery = std::function<void(TStatisticResult& Result)>;

  // Deliver runs queued on Receiver's thread. Receiver must outlive the
  // calculator.
  TStatisticCalculator(QObject* Receiver, TDelivery Deliver);
  ~TStatisticCalculator();
  TStatisticCalculator(const TStatisticCalculator&) = delete;
  TStatisticCalculator& operator=(const TStatisticCalculator&) = delete;

  void Request(TStatisticRequest Request);
  // Requests of earlier generations are cancelled from now on.
  void SetGeneration(quint64 Generation) { FGeneration = Generation; }

private:
  void Run();
  // False when the request was cancelled on the way.
  bool Calculate(TStatisticRequest& Request, TStatisticResult& Result);
  // Takes each job's stored text from the request's stored log; a failure
  // goes to the program log, and the statistic is recalculated.
  void TakeStored(TStatisticRequest& Request);
  // Deletes the stored rows of statistic Name once no reader of the log is
  // in the way; TSqlError when that fails otherwise or the request is
  // cancelled meanwhile.
  void DeleteWhenFree(TSqlConnection& Connection, const TStatisticRequest& Request, const QString& Name);
  // True when the job needs no recalculation: its stored text loaded, or it
  // has no logs to be recalculated from.
  static bool LoadStored(TStatisticJob& Job);

  QObject* FReceiver;
  TDelivery FDeliver;
  std::atomic<quint64> FGeneration{0};
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::condition_variable FWake;
  std::deque<TStatisticRequest> FWaiting;
  std::thread FThread;
};
