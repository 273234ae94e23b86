#pragma once
// The local look-up of a call typed into the QSO entry or the manual QSO
// editor: earlier data of the call in every log the operator searches and in
// the internal callbook, whether it was worked on the band and mode, earlier
// calls that begin with the text, the state of its country, its stored
// locator, the RIC callbook and the online services the station uses. No
// network is used. TFindDataForCallThread runs one look-up on a worker thread
// with SQLite connections of its own and hands the result to its receiver
// through the receiver's event loop (queued, never blocking); the CD-ROM
// callbooks are asked there, on the receiver's thread, and the receiver
// drops results for a call it no longer shows. No widgets.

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
  QString LogFile;   // the log database; empty: no log
  QString LogTable;  // the active log
  // The logs to search, in the operator's order (names from the settings,
  // checked before use); empty: the active log.
  QStringList LogsForSearch;
  QString CallBookFile;  // DATA/CallBook.mdb; skipped when missing
  // [CallBook] InsertDataFromRICCallbook: name, QTH and e-mail from RIC.
  bool UseRICCallbook = false;
  // The services of a call (LoTW, eQSL, Hamlog); must be safe on any thread.
  // Unset: none.
  std::function<void(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog)> IsUserOf;
  // The CD-ROM callbooks, asked on the receiver's thread when name or QTH is
  // still empty; they fill only what is empty. Unset: none.
  std::function<void(const QString& Call, QString& Name, QString& QTH)> SearchOfflineCallbooks;
};

struct TEntryLookupResult {
  QString Call;  // the call searched, to drop results that came too late
  bool WorkedOnBandMode = false;
  QString Name;
  QString Via;
  QString EMail;  // from the RIC callbook only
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

// The colour of a call worked before on the band and mode (TColor 8292095).
inline constexpr quint32 DupeCallColor = 0x7E86FF;

// The logs of Request to search in Log, in order: the checked names of the
// logs-to-search list that Log holds, each once; the active log when none.
QStringList SearchedLogTables(const TEntryLookupRequest& Request, TSqlConnection& Log);

// Runs the look-up on connections the caller owns (Log may be closed, then
// only the callbook, the reference data and the services answer; CallBook
// may be null). The CD-ROM callbooks are not asked here.
// Terminated, when given, is polled between the steps. TSqlError on failure.
TEntryLookupResult FindDataForCall(const TEntryLookupRequest& Request, TSqlConnection& Log, TSqlConnection* CallBook,
                                   const std::function<bool()>& Terminated = nullptr);

// Asks Request's CD-ROM callbooks when the result lacks a name or a QTH.
void SearchOfflineCallbooks(const TEntryLookupRequest& Request, TEntryLookupResult& Result);

// One look-up on its own thread. The result (or nothing, when the look-up
// failed or was ended) is completed by SearchOfflineCallbooks and handed to
// OnResult on Receiver's thread, unless the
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
