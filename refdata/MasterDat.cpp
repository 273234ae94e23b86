/*
 * Searches for calls holding a typed fragment and maintains the master table they come from. A
 * timer tick starts a worker thread, which brings a per-table list in memory up to date, filters,
 * merges and sorts it, and passes a sample back to the window. The lists are shared by all
 * searches under one lock, while a second lock in the thread guards the connection that a
 * terminate may interrupt. Import and clearing work on the caller's connection and leave the lists
 * alone; later searches notice the changed file.
 */
#include "refdata/MasterDat.h"

#include "platform/CodePage.h"
#include "platform/SqliteDatabase.h"

#include <QFile>
#include <QSet>
#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <stdexcept>

std::vector<int> MasterDatSampleRows(int RowCount)
{
  std::vector<int> rows;
  if (RowCount <= cMasterDatMaxEntries) {
    for (int row = 1; row <= RowCount; ++row) {
      rows.push_back(row);
    }
    return rows;
  }
  // With 100 rows the step is 9, so after row 12 come 22, 32 and so on to 92. With 21 rows it is
  // 1: 14, 16, 18, 20, then 21 four times, because the row is capped at RowCount.
  const int step = (RowCount - 10) / 10;
  for (int row = 1; row <= 12; ++row) {
    rows.push_back(row);
  }
  int row = 12;
  while (int(rows.size()) < cMasterDatMaxEntries) {
    row = std::min(row + step + 1, RowCount);
    rows.push_back(row);
  }
  return rows;
}

namespace {

// The distinct calls of one table, kept between searches: read whole once,
// then only the rows added since, while the file's change counter says the
// file changed; a table that lost rows is read whole again.
struct TCallListCache {
  bool Valid = false;
  quint32 Counter = 0;
  // Highest KeyField read so far; later reads start above it.
  qint64 MaxKey = 0;
  // The table's row count at the last read, not the number of distinct calls, so that it can be
  // compared with COUNT(*).
  qint64 Rows = 0;
  QStringList Calls;  // upper-case, each once
  // The same calls as Calls, for a quick duplicate test; AddCall fills both together.
  QSet<QString> Known;
};

// Held for the whole of MatchingCalls, reading included, so searches take turns. The thread's
// FLock is taken inside it, never the other way round.
std::mutex GCacheLock;
std::map<std::pair<QString, QString>, TCallListCache> GCaches;

// The change counter of a database file's header (bytes 24..27), which every
// committed change increments; 0 when it cannot be read.
quint32 FileChangeCounter(const QString& FileName)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(24)) {
    return 0;
  }
  const QByteArray bytes = file.read(4);
  return bytes.size() == 4 ? qFromBigEndian<quint32>(bytes.constData()) : 0;
}

void AddCall(TCallListCache& Cache, const QString& Call)
{
  const QString call = Call.trimmed().toUpper();
  if (!call.isEmpty() && !Cache.Known.contains(call)) {
    Cache.Known.insert(call);
    Cache.Calls << call;
  }
}

// Reads the rows with a key above MaxKey into the cache; false when the
// table's row count shows that rows went (the cache must be read whole).
bool AppendNewRows(TSqlConnection& Db, const QString& Table, TCallListCache& Cache)
{
  // The new rows are gathered first and the cache is changed only after the count agrees. With 100
  // known rows and 3 new ones the total must be 103; 102 means that a known row is gone.
  TSqlStatement added = Db.Prepare(QStringLiteral("SELECT KeyField, Call FROM ") + Table +
                                   QStringLiteral(" WHERE KeyField > ? ORDER BY KeyField"));
  added.Bind(1, Cache.MaxKey);
  std::vector<std::pair<qint64, QString>> rows;
  while (added.Step()) {
    rows.emplace_back(added.ColumnInt64(0), added.ColumnText(1));
  }
  const qint64 total = Db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") + Table).toLongLong();
  if (total != Cache.Rows + qint64(rows.size())) {
    return false;
  }
  for (const auto& [key, call] : rows) {
    AddCall(Cache, call);
    Cache.MaxKey = key;
  }
  Cache.Rows = total;
  return true;
}

void ReadWhole(TSqlConnection& Db, const QString& Table, TCallListCache& Cache)
{
  // The reset also clears Valid, which is set again only after the last query, so a read that
  // throws midway is not taken for a complete list.
  Cache = TCallListCache();
  TSqlStatement calls = Db.Prepare(QStringLiteral("SELECT DISTINCT Call FROM ") + Table);
  while (calls.Step()) {
    // DISTINCT compares the stored text; calls that differ only in case or outer blanks are merged
    // by AddCall.
    AddCall(Cache, calls.ColumnText(0));
  }
  Cache.MaxKey = Db.QueryValue(QStringLiteral("SELECT COALESCE(MAX(KeyField), 0) FROM ") + Table).toLongLong();
  Cache.Rows = Db.QueryValue(QStringLiteral("SELECT COUNT(*) FROM ") + Table).toLongLong();
  Cache.Valid = true;
}

// The calls of Table in File that contain Fragment (upper-case).
QStringList MatchingCalls(const QString& File, const QString& Table, const QString& Fragment,
                          const std::function<void(sqlite3*)>& Interrupt)
{
  std::lock_guard<std::mutex> guard(GCacheLock);
  TCallListCache& cache = GCaches[{File, Table}];
  // Taken before the database is read: a commit during the read leaves an older counter here, and
  // the next search looks again. A counter of 0 forces a look each time.
  const quint32 counter = FileChangeCounter(File);
  if (!cache.Valid || counter == 0 || counter != cache.Counter) {
    TSqlConnection db;
    QString error;
    if (!db.Open(File, somExisting, &error)) {
      throw TSqlError(error, SQLITE_CANTOPEN);
    }
    if (Interrupt) {
      Interrupt(db.Handle());
    }
    try {
      const QString table = QuoteSqlName(Table);
      if (!cache.Valid || !AppendNewRows(db, table, cache)) {
        ReadWhole(db, table, cache);
      }
      cache.Counter = counter;
    } catch (...) {
      // After any failure, an interrupt included, the next search reads the whole table.
      cache.Valid = false;
      if (Interrupt) {
        // The handle is withdrawn while db is still open; the rethrow then destroys the
        // connection.
        Interrupt(nullptr);
      }
      throw;
    }
    if (Interrupt) {
      Interrupt(nullptr);
    }
  }
  QStringList matches;
  for (const QString& call : cache.Calls) {
    if (call.contains(Fragment)) {
      matches << call;
    }
  }
  return matches;
}

QStringList SampledCalls(const QStringList& Calls)
{
  if (Calls.isEmpty()) {
    return {cMasterDatUnique};
  }
  QStringList entries;
  for (const int row : MasterDatSampleRows(int(Calls.size()))) {
    // The sampled rows count from 1, the list from 0.
    entries << Calls[row - 1];
  }
  return entries;
}

}  // namespace

QStringList FindInMasterDat(const TMasterDatSources& Sources, const QString& Fragment,
                            const std::function<void(sqlite3*)>& Interrupt)
{
  const bool withLog = !Sources.LogFile.isEmpty();
  // The table name becomes part of the SQL text and cannot be bound as a value, so it is checked
  // before any file is opened.
  if (withLog && !IsValidSqlName(Sources.LogTable)) {
    throw std::invalid_argument("invalid log table name");
  }
  const QString fragment = Fragment.trimmed().toUpper();
  QStringList calls = MatchingCalls(Sources.MasterDatFile, QStringLiteral("MasterDat"), fragment, Interrupt);
  if (withLog) {
    calls += MatchingCalls(Sources.LogFile, Sources.LogTable, fragment, Interrupt);
    // Each list is free of duplicates in itself, but a call can be in both.
    calls.removeDuplicates();
  }
  std::sort(calls.begin(), calls.end(),
            [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
  return SampledCalls(calls);
}

TFindInMasterDatThread::TFindInMasterDatThread(const TMasterDatSources& Sources, const QString& Call,
                                               TResultEvent OnResult)
    : FCall(Call), FSources(Sources), FOnResult(std::move(OnResult))
{
}

TFindInMasterDatThread::~TFindInMasterDatThread()
{
  // Must happen here: Execute uses FSources, FLock and FRunning, which are destroyed before the
  // base class destructor runs.
  TerminateAndWait();
}

void TFindInMasterDatThread::Execute()
{
  QStringList entries;
  try {
    entries = FindInMasterDat(FSources, FCall, [this](sqlite3* Db) {
      std::lock_guard<std::mutex> guard(FLock);
      FRunning = Db;
    });
  } catch (const std::exception&) {
    // A missing database or unreadable log: the window shows an empty list.
    entries.clear();
  }
  if (Terminated()) {
    return;
  }
  Synchronize([this, &entries] {
    // Asked again on the main thread, since a terminate can arrive after the check above.
    if (!Terminated() && FOnResult) {
      FOnResult(FCall, entries);
    }
  });
}

void TFindInMasterDatThread::TerminateRequested()
{
  // MatchingCalls clears FRunning under this lock before its connection closes, so the handle
  // stays open during the interrupt.
  std::lock_guard<std::mutex> guard(FLock);
  if (FRunning != nullptr) {
    sqlite3_interrupt(FRunning);
  }
}

namespace {

// The one search thread of all windows.
std::unique_ptr<TFindInMasterDatThread>& SearchThread()
{
  static std::unique_ptr<TFindInMasterDatThread> thread;
  return thread;
}

}  // namespace

TMasterDatSearcher::TMasterDatSearcher(std::function<QString()> EntryCall, std::function<TMasterDatSources()> Sources,
                                       TEntriesEvent OnEntries)
    : FEntryCall(std::move(EntryCall)),
      FSources(std::move(Sources)),
      FOnEntries(std::move(OnEntries)),
      FAlive(std::make_shared<bool>(true))
{
}

TMasterDatSearcher::~TMasterDatSearcher()
{
  // Results of a search still running find the window gone.
  *FAlive = false;
  if (SearchThread()) {
    SearchThread()->Terminate();
  }
}

bool TMasterDatSearcher::Searching() const
{
  return SearchThread() && !SearchThread()->Finished();
}

bool TMasterDatSearcher::Tick()
{
  if (Searching()) {
    // The new search has to wait for a later tick, once the old thread has finished.
    SearchThread()->Terminate();
    return true;
  }
  SearchThread().reset();
  const QString call = FEntryCall();
  if (call.size() < cMasterDatMinFragment) {
    FOnEntries({});
    return false;
  }
  std::weak_ptr<bool> alive = FAlive;
  SearchThread() = std::make_unique<TFindInMasterDatThread>(
      FSources(), call, [this, alive](const QString& Call, const QStringList& Entries) {
        // The order matters: the alive flag is tested before any member is used, as the window may
        // be gone. Entries for "DL1" are dropped if the entry meanwhile reads "DL1A".
        if (auto live = alive.lock(); live && *live && FEntryCall() == Call) {
          FOnEntries(Entries);
        }
      });
  SearchThread()->Start();
  return false;
}

int ImportMasterDatFile(TSqlConnection& MasterDat, const QString& FileName, const TMasterDatProgress& Progress,
                        const TMasterDatLineError& LineError, bool* Ok)
{
  QFile file(FileName);
  if (Ok != nullptr) {
    *Ok = file.open(QIODevice::ReadOnly);
  } else {
    file.open(QIODevice::ReadOnly);
  }
  if (!file.isOpen()) {
    return 0;
  }
  TSqlTransaction transaction(MasterDat);
  TSqlStatement find = MasterDat.Prepare(QStringLiteral("SELECT 1 FROM MasterDat WHERE (Call = :Call)"));
  TSqlStatement insert = MasterDat.Prepare(QStringLiteral("INSERT INTO MasterDat (Call) Values (:Call)"));
  int added = 0;
  int lineNumber = 0;
  while (!file.atEnd()) {
    const QString call = DecodeText8(file.readLine()).toUpper().trimmed();
    ++lineNumber;
    if (!call.isEmpty() && !call.contains(QLatin1Char('#'))) {
      try {
        // A statement must be reset before it is bound again; doing it first also covers a line
        // whose predecessor failed.
        find.Reset();
        find.Bind(1, call);
        // The query sees rows inserted earlier in this transaction, so a call repeated in the file
        // is added once.
        if (!find.Step()) {
          insert.Reset();
          insert.Bind(1, call);
          insert.Execute();
          ++added;
        }
      } catch (const TSqlError& E) {
        if (LineError) {
          LineError(QStringLiteral("ClassName = TSqlError\r\n") + E.Text());
        }
      }
    }
    // Called for skipped lines too. Ending the import here still reaches the commit, so the calls
    // added so far are kept.
    if (Progress && !Progress(lineNumber, added)) {
      break;
    }
  }
  transaction.Commit();
  return added;
}

void ClearMasterDat(TSqlConnection& MasterDat)
{
  MasterDat.Execute(QStringLiteral("DELETE FROM MasterDat"));
}

QByteArray StripBlanks(const QByteArray& Text)
{
  // Only the space character goes; line breaks stay, and the import needs them to separate calls.
  QByteArray result = Text;
  result.removeIf([](char c) { return c == ' '; });
  return result;
}
