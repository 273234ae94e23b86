#pragma once
// The partial-call list: the master list of active calls in DATA/
// MasterDat.mdb (table MasterDat, column Call), filled from MASTER.SCP-style
// files, and the search that finds the calls containing a typed fragment in
// that list and in the current log. The distinct calls of both tables are
// kept in memory between searches and brought up to date by the rows added
// since (the files' change counters tell when), so a keystroke scans a
// list, not a million-row table. `TFindInMasterDatThread` runs one search
// on its own connections and hands its entries to the main thread only when
// it was not terminated; a terminate also interrupts a running read, so a
// new keystroke never waits for an old search. Import runs on the caller's thread in one
// transaction.

#include "Utils/ThreadHelper.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TSqlConnection;
struct sqlite3;

// The single entry shown when nothing matches.
inline const QString cMasterDatUnique = QStringLiteral("Unique");
// Fragments shorter than this empty the list instead of searching.
constexpr int cMasterDatMinFragment = 3;
constexpr int cMasterDatMaxEntries = 20;

// The rows (1-based) shown of RowCount matching rows: all up to 20; else the
// first 12, then every (RowCount - 10) div 10 + 1 rows, the last row taken
// again when a step passes it, until 20 are taken.
std::vector<int> MasterDatSampleRows(int RowCount);

// Where a search looks: the master list file and, when LogFile is not
// empty, the log table LogTable of that file.
struct TMasterDatSources {
  QString MasterDatFile;
  QString LogFile;
  QString LogTable;
};

// The entries for Fragment: "Unique" when no call matches, else the sampled
// matching calls (sorted, letter case ignored). A call whose text was changed
// in place keeps its old text in the list until the table loses rows or
// the program restarts. Throws TSqlError when a database fails, and
// std::invalid_argument for a log table name that is not valid.
// Interrupt, when given, receives the open connection (and null when done) so
// another thread may interrupt the query.
QStringList FindInMasterDat(const TMasterDatSources& Sources, const QString& Fragment,
                            const std::function<void(sqlite3*)>& Interrupt = nullptr);

// One search on a worker thread; the owner frees it after it finished.
class TFindInMasterDatThread : public TThread {
public:
  using TResultEvent = std::function<void(const QString& Call, const QStringList& Entries)>;
  // OnResult runs on the main thread with the entries, unless the thread was
  // terminated first. A failed search gives an empty list.
  TFindInMasterDatThread(const TMasterDatSources& Sources, const QString& Call, TResultEvent OnResult);
  ~TFindInMasterDatThread() override;

  QString FCall;

protected:
  void Execute() override;
  void TerminateRequested() override;

private:
  TMasterDatSources FSources;
  TResultEvent FOnResult;
  std::mutex FLock;
  sqlite3* FRunning = nullptr;
};

// The search timer's logic of one window: each tick either asks a running
// search to end (the timer keeps running) or starts a search for the QSO
// entry's call; entries reach the window only while they still belong to the
// entry's call. One search at a time for all windows. Main thread only.
class TMasterDatSearcher {
public:
  using TEntriesEvent = std::function<void(const QStringList& Entries)>;
  // EntryCall gives the QSO entry's call; Sources where to look (asked at
  // each search); OnEntries replaces the window's entries.
  TMasterDatSearcher(std::function<QString()> EntryCall, std::function<TMasterDatSources()> Sources,
                     TEntriesEvent OnEntries);
  ~TMasterDatSearcher();
  TMasterDatSearcher(const TMasterDatSearcher&) = delete;
  TMasterDatSearcher& operator=(const TMasterDatSearcher&) = delete;

  // One timer tick; true when the timer must keep running.
  bool Tick();
  bool Searching() const;

private:
  std::function<QString()> FEntryCall;
  std::function<TMasterDatSources()> FSources;
  TEntriesEvent FOnEntries;
  std::shared_ptr<bool> FAlive;
};

// The progress of an import: the line number and the calls added so far;
// false ends the import.
using TMasterDatProgress = std::function<bool(int LineNumber, int Added)>;
// A line's error: shown to the operator, the import goes on.
using TMasterDatLineError = std::function<void(const QString& Message)>;

// Adds the calls of a list file to MasterDat, each once: lines upper-cased
// and trimmed, lines holding "#" and empty lines skipped. One transaction;
// the number of calls added. False in Ok when the file does not open.
int ImportMasterDatFile(TSqlConnection& MasterDat, const QString& FileName, const TMasterDatProgress& Progress,
                        const TMasterDatLineError& LineError, bool* Ok = nullptr);
// "DELETE FROM MasterDat".
void ClearMasterDat(TSqlConnection& MasterDat);
// A downloaded list with every blank removed (what is saved as DATA/Master.dat).
QByteArray StripBlanks(const QByteArray& Text);
