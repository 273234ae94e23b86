#pragma once
// The rows of a log view, for a cursor or a grid model that fetches pages:
// the keys of every row in view order (filter and sort with bound values),
// then rows read by key, so any row of a view of a million QSOs is reached
// without walking the ones before it. Open counts the view's rows and reads
// the keys at both of its ends (where a cursor stands after opening); a
// view of more than ReadAtOnce rows has the rest of its keys read on a
// thread of its own, over a connection of its own, in the same read
// transaction as the count and the ends, so every key agrees with them; a
// view whose filter costs SQLite many steps for each row it keeps (a
// grouping, a query of its own) has every key read by Open instead of
// running the filter again for each end. A
// caller that needs a key not read yet waits for it, except those that ask
// KnownKeysOf; a page reader on another thread reads the keys of a far page
// by their place in the view, in that same snapshot (ReadLogRows). Holds no
// statement open between calls on the caller's connection (nothing stays
// locked while the operator looks at the grid; the reading thread holds its
// read transaction only while it reads). Belongs to one connection's thread;
// the keys are not refreshed by changes made after Open (reopen to see
// them).

#include "logstore/FieldTags.h"

#include <QString>

#include <bitset>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class TSqlConnection;
class TLogFilter;
class TLogKeyLoad;

// A set of log fields by field index (of FieldTags).
using TLogFieldSet = std::bitset<FieldTagCount>;

// Served about every LogRowsWaitInterval ms while Open waits for the count
// and the keys of a view (and while the main thread reads them itself): a
// wait window keeps painting and answering; true from it cancels the open.
using TLogRowsWait = std::function<bool()>;
inline constexpr int LogRowsWaitInterval = 100;

class TLogRows {
public:
  // Views up to this many rows have all their keys read by Open.
  static constexpr int DefaultReadAtOnce = 10000;
  // Keys read at each end of a larger view before Open returns (a screen's
  // rows and the pages read ahead around them).
  static constexpr int EndKeys = 1024;

  TLogRows() = default;
  ~TLogRows();
  TLogRows(const TLogRows&) = delete;
  TLogRows& operator=(const TLogRows&) = delete;

  // Reads the keys of Table's rows: "SELECT KeyField FROM" the table, then
  // WhereAndOrder (the filter's and the sort's texts), with Filter's values
  // bound; rows of equal sort values follow their keys. Throws TSqlError
  // (the rows stay closed) when the query fails, or with SQLITE_INTERRUPT
  // when Wait cancelled it.
  void Open(TSqlConnection& Connection, const QString& Table, const QString& WhereAndOrder, const TLogFilter& Filter,
            const TLogRowsWait& Wait = nullptr);
  void Close();
  bool IsOpen() const { return FConnection != nullptr; }

  int RecordCount() const { return FCount; }
  // Row counts from 0.
  qint64 KeyAt(int Row) const;
  // The row of a key, -1 when the view does not hold it.
  int IndexOfKey(qint64 Key) const;
  // Whether every key of the view is here (none is waited for any more).
  bool AllKeysRead() const;

  // Reads the whole record of one key; false when the table has no such row
  // (deleted since Open).
  bool FetchRecord(qint64 Key, TLogRecord& Record);
  // Reads rows First .. First + Count - 1 (clipped to the view) in view
  // order; rows deleted since Open are left out.
  std::vector<TLogRecord> FetchRows(int First, int Count);
  // The keys of rows First .. First + Count - 1, clipped to the view.
  std::vector<qint64> KeysOf(int First, int Count) const;
  // The same without waiting: false when some of them are not read yet.
  bool KnownKeysOf(int First, int Count, std::vector<qint64>& Keys) const;
  // The read of the view's keys, for ReadLogRows on another thread.
  std::shared_ptr<const TLogKeyLoad> KeyLoad() const { return FLoad; }

  // The table and the connection the rows were read over (null when
  // closed).
  QString Table() const { return FTable; }
  TSqlConnection* Connection() const { return FConnection; }

  // Views up to this many rows are read whole by Open.
  int ReadAtOnce = DefaultReadAtOnce;
  // When valid, the reading thread waits for it after the count and the
  // ends, before the rest of the keys: a test sees a view whose middle is
  // not read yet.
  std::shared_future<void> RestOfKeysGate;

private:
  // Every key, read now or waited for; the load is then complete.
  const TLogKeyLoad& AllKeys() const;
  // The key of Row when it is here without waiting, else null.
  const qint64* KnownKey(int Row) const;

  TSqlConnection* FConnection = nullptr;
  QString FTable;
  int FCount = 0;
  // The keys: those Open read and, once read, all of them.
  std::shared_ptr<TLogKeyLoad> FLoad;
  // The keys of the view before the last Close, freed off the main thread
  // by the next reading thread.
  std::shared_ptr<TLogKeyLoad> FRetired;
  // Reads the rest of the keys of a large view.
  std::thread FReader;
};

// "SELECT" + every log field + "FROM" + the quoted table.
QString LogSelectString(const QString& Table);

// How to read some fields of QSOs by key: the statement's text and the
// field index and type of each column. Made on the thread that owns the field
// table (main), so that a reader on another thread never reads the table.
struct TLogRecordQuery {
  QString Sql;
  std::vector<std::pair<int, TFieldType>> Columns;
};
// The query of Fields (KeyField always) of Table.
TLogRecordQuery MakeLogRecordQuery(const QString& Table, const TLogFieldSet& Fields);

// Reads the QSOs of Keys over Connection, one record per key in the order of
// Keys, with only the query's fields (the others stay null). A key whose row
// is gone gives a record with a null KeyField. Any thread, on that thread's
// own connection; the statement is finished before it returns. TSqlError
// when the read fails.
std::vector<TLogRecord> ReadLogRecords(TSqlConnection& Connection, const TLogRecordQuery& Query,
                                       const std::vector<qint64>& Keys);
// The same, making the query of Table and Fields (main thread).
std::vector<TLogRecord> ReadLogRecords(TSqlConnection& Connection, const QString& Table,
                                       const std::vector<qint64>& Keys, const TLogFieldSet& Fields);
// Reads rows First .. First + Count - 1 (clipped to the view) of the view
// whose keys Load reads, as ReadLogRecords does: their keys from Load when it
// has them all, else by their place in the view's order, while Load's read
// still holds the view as it was opened. Any thread, on that thread's own
// connection. TSqlError when the read fails or Load ended (the view was
// closed) before it had every key.
std::vector<TLogRecord> ReadLogRows(TSqlConnection& Connection, const TLogRecordQuery& Query, const TLogKeyLoad& Load,
                                    int First, int Count);
