#pragma once
// The local look-up of a call typed into the QSO entry: earlier data of the
// call in the active log and the internal callbook, whether it was worked on
// the band and mode, earlier calls that begin with the text, and the online
// services the station uses. TFindDataForCallThread runs one look-up on a
// worker thread with SQLite connections of its own and hands the result to
// its receiver through the receiver's event loop (queued, never blocking);
// the receiver drops results for a call it no longer shows. No widgets.

#include "Utils/ThreadHelper.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

class TSqlConnection;

// What a look-up searches. The files are opened read-only by the worker.
struct TEntryLookupRequest {
  QString Call;
  QString Band;
  QString Mode;
  bool ShowDropDownCall = false;
  QString LogFile;       // the log database; empty: no log
  QString LogTable;      // the active log
  QString CallBookFile;  // DATA/CallBook.mdb; skipped when missing
  // The services of a call (LoTW, eQSL, Hamlog); must be safe on any thread.
  // Unset: none.
  std::function<void(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog)> IsUserOf;
};

struct TEntryLookupResult {
  QString Call;  // the call searched, to drop results that came too late
  bool WorkedOnBandMode = false;
  QString Name;
  QString Via;
  QString EMail;
  QString QTH;
  QString State;
  QString County;
  QString WWLoc;
  // Earlier calls that begin with the call (only with ShowDropDownCall).
  QStringList Calls;
  // "LoTW", "eQSL", "Hamlog" as far as the station uses them.
  QStringList Services;
};

// The most calls the drop-down list is given.
inline constexpr int MaxDropDownCalls = 100;

// Runs the look-up on connections the caller owns (Log may be closed, then
// only the callbook and the services answer; CallBook may be null).
// Terminated, when given, is polled between the steps. TSqlError on failure.
TEntryLookupResult FindDataForCall(const TEntryLookupRequest& Request, TSqlConnection& Log, TSqlConnection* CallBook,
                                   const std::function<bool()>& Terminated = nullptr);

// One look-up on its own thread. The result (or nothing, when the look-up
// failed or was ended) is posted to OnResult on Receiver's thread, unless the
// thread was told to end or a view or the program is closing. The receiver
// ends and frees the thread before it is destroyed.
class TFindDataForCallThread : public TThread {
public:
  using TResultHandler = std::function<void(const TEntryLookupResult& Result)>;

  TFindDataForCallThread(QObject* Receiver, TEntryLookupRequest Request, TResultHandler OnResult);
  ~TFindDataForCallThread() override;

protected:
  void Execute() override;
  // Interrupts a running query, so ending the thread never waits on SQLite.
  void TerminateRequested() override;

private:
  QObject* FReceiver;
  TEntryLookupRequest FRequest;
  TResultHandler FOnResult;
  std::mutex FLock;
  TSqlConnection* FRunning = nullptr;  // the connection of the running query
};
