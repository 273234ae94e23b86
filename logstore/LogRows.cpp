#include "logstore/LogRows.h"

#include "logstore/LogFilterSort.h"
#include "platform/SqliteDatabase.h"

#include <algorithm>

namespace {

// A column value as the log record holds it for the field's type.
QVariant RecordValue(const TSqlStatement& Row, int Column, TFieldType Type)
{
  if (Row.IsNull(Column)) {
    return QVariant();
  }
  switch (Type) {
    case ftString:
    case ftMemo:
      return Row.ColumnText(Column);
    case ftBoolean:
      return Row.ColumnInt64(Column) != 0;
    case ftInteger:
      return int(Row.ColumnInt64(Column));
    case ftFloat:
    case ftDate:
    case ftTime:
      return Row.ColumnDouble(Column);
    case ftUnknown:
      break;
  }
  return Row.ColumnValue(Column);
}

// A read transaction around the rows of a page: the shared lock is taken
// once instead of once per row. Inside a transaction of the caller's
// (a bulk change on the same connection) it does nothing.
class TReadTransaction {
public:
  explicit TReadTransaction(TSqlConnection& Connection) : FConnection(Connection), FOwn(!Connection.InTransaction())
  {
    if (FOwn) {
      FConnection.Execute(QStringLiteral("BEGIN"));
    }
  }
  ~TReadTransaction()
  {
    if (FOwn && FConnection.InTransaction()) {
      try {
        FConnection.Execute(QStringLiteral("COMMIT"));
      } catch (const TSqlError&) {
        // A read-only transaction has nothing to lose.
      }
    }
  }
  TReadTransaction(const TReadTransaction&) = delete;
  TReadTransaction& operator=(const TReadTransaction&) = delete;

private:
  TSqlConnection& FConnection;
  bool FOwn;
};

}  // namespace

QString LogSelectString(const QString& Table)
{
  QString select = FieldTagsSelectTemplate;
  return select.replace(QStringLiteral("%LOGNAME%"), QuoteSqlName(Table));
}

void TLogRows::Open(TSqlConnection& Connection, const QString& Table, const QString& WhereAndOrder,
                    const TLogFilter& Filter)
{
  Close();
  TSqlStatement keys =
      Connection.Prepare(QStringLiteral("SELECT KeyField FROM ") + QuoteSqlName(Table) + WhereAndOrder);
  BindFilterParams(keys, Filter);
  std::vector<qint64> found;
  while (keys.Step()) {
    found.push_back(keys.ColumnInt64(0));
  }
  FKeys = std::move(found);
  FTable = Table;
  FConnection = &Connection;
}

void TLogRows::Close()
{
  FConnection = nullptr;
  FTable.clear();
  FKeys.clear();
}

int TLogRows::IndexOfKey(qint64 Key) const
{
  const auto it = std::find(FKeys.begin(), FKeys.end(), Key);
  return it == FKeys.end() ? -1 : int(it - FKeys.begin());
}

bool TLogRows::FetchRecord(qint64 Key, TLogRecord& Record)
{
  if (FConnection == nullptr) {
    return false;
  }
  std::vector<TLogRecord> rows = ReadLogRecords(*FConnection, FTable, {Key}, TLogFieldSet().set());
  if (!rows.front()[0].isValid()) {
    return false;
  }
  Record = std::move(rows.front());
  return true;
}

std::vector<TLogRecord> TLogRows::FetchRows(int First, int Count)
{
  std::vector<TLogRecord> rows;
  const std::vector<qint64> keys = KeysOf(First, Count);
  if (FConnection == nullptr || keys.empty()) {
    return rows;
  }
  for (TLogRecord& record : ReadLogRecords(*FConnection, FTable, keys, TLogFieldSet().set())) {
    if (record[0].isValid()) {
      rows.push_back(std::move(record));
    }
  }
  return rows;
}

std::vector<qint64> TLogRows::KeysOf(int First, int Count) const
{
  const int begin = std::clamp(First, 0, RecordCount());
  const int end = std::clamp(First + std::max(Count, 0), begin, RecordCount());
  return std::vector<qint64>(FKeys.begin() + begin, FKeys.begin() + end);
}

TLogRecordQuery MakeLogRecordQuery(const QString& Table, const TLogFieldSet& Fields)
{
  TLogRecordQuery query;
  QStringList columns;
  for (int i = 0; i < FieldTagCount; ++i) {
    if (i == 0 || Fields.test(size_t(i))) {
      query.Columns.emplace_back(i, FieldTags[size_t(i)].DataType);
      columns << QuoteSqlName(GetFieldTagName(i));
    }
  }
  query.Sql = QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
              QuoteSqlName(Table) + QStringLiteral(" WHERE KeyField = ?1");
  return query;
}

// One prepared statement serves every key; only the asked-for columns are
// read and converted, which is most of the cost of a page of rows.
std::vector<TLogRecord> ReadLogRecords(TSqlConnection& Connection, const TLogRecordQuery& Query,
                                       const std::vector<qint64>& Keys)
{
  std::vector<TLogRecord> rows(Keys.size());
  if (Keys.empty()) {
    return rows;
  }
  TReadTransaction transaction(Connection);
  TSqlStatement row = Connection.Prepare(Query.Sql);
  for (size_t k = 0; k < Keys.size(); ++k) {
    row.Bind(1, Keys[k]);
    if (row.Step()) {
      for (size_t c = 0; c < Query.Columns.size(); ++c) {
        const auto& [field, type] = Query.Columns[c];
        rows[k][size_t(field)] = RecordValue(row, int(c), type);
      }
    }
    row.Reset();
  }
  return rows;
}

std::vector<TLogRecord> ReadLogRecords(TSqlConnection& Connection, const QString& Table,
                                       const std::vector<qint64>& Keys, const TLogFieldSet& Fields)
{
  return ReadLogRecords(Connection, MakeLogRecordQuery(Table, Fields), Keys);
}
