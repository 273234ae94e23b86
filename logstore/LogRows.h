#pragma once
// The rows of a log view, for a cursor or a grid model that fetches pages:
// one query reads the keys of every row in view order (filter and sort with
// bound values), then rows are read by key, so any row of a view of a million
// QSOs is reached without walking the ones before it. Holds no statement open
// between calls (nothing stays locked while the operator looks at the grid).
// Belongs to one connection's thread; the keys are not refreshed by changes
// made after Open (reopen to see them).

#include "logstore/FieldTags.h"

#include <QString>

#include <bitset>
#include <utility>
#include <vector>

class TSqlConnection;
class TLogFilter;

// A set of log fields by field index (of FieldTags).
using TLogFieldSet = std::bitset<FieldTagCount>;

class TLogRows {
public:
  // Reads the keys of Table's rows: "SELECT KeyField FROM" the table, then
  // WhereAndOrder (the filter's and the sort's texts), with Filter's values
  // bound. Throws TSqlError (the rows stay closed) when the query fails.
  void Open(TSqlConnection& Connection, const QString& Table, const QString& WhereAndOrder, const TLogFilter& Filter);
  void Close();
  bool IsOpen() const { return FConnection != nullptr; }

  int RecordCount() const { return int(FKeys.size()); }
  // Row counts from 0.
  qint64 KeyAt(int Row) const { return FKeys.at(size_t(Row)); }
  // The row of a key, -1 when the view does not hold it.
  int IndexOfKey(qint64 Key) const;

  // Reads the whole record of one key; false when the table has no such row
  // (deleted since Open).
  bool FetchRecord(qint64 Key, TLogRecord& Record);
  // Reads rows First .. First + Count - 1 (clipped to the view) in view
  // order; rows deleted since Open are left out.
  std::vector<TLogRecord> FetchRows(int First, int Count);
  // The keys of rows First .. First + Count - 1, clipped to the view.
  std::vector<qint64> KeysOf(int First, int Count) const;

  // The table and the connection the rows were read over (null when
  // closed).
  QString Table() const { return FTable; }
  TSqlConnection* Connection() const { return FConnection; }

private:
  TSqlConnection* FConnection = nullptr;
  QString FTable;
  std::vector<qint64> FKeys;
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
