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
  std::vector<TLogRecord> rows = ReadByKeys(&Key, &Key + 1);
  if (rows.empty()) {
    return false;
  }
  Record = std::move(rows.front());
  return true;
}

std::vector<TLogRecord> TLogRows::FetchRows(int First, int Count)
{
  const int begin = std::clamp(First, 0, RecordCount());
  const int end = std::clamp(First + std::max(Count, 0), begin, RecordCount());
  return ReadByKeys(FKeys.data() + begin, FKeys.data() + end);
}

// One prepared statement serves every key of the page.
std::vector<TLogRecord> TLogRows::ReadByKeys(const qint64* Begin, const qint64* End)
{
  std::vector<TLogRecord> rows;
  if (FConnection == nullptr || Begin == End) {
    return rows;
  }
  TSqlStatement row = FConnection->Prepare(LogSelectString(FTable) + QStringLiteral(" WHERE KeyField = ?1"));
  for (const qint64* key = Begin; key != End; ++key) {
    row.Bind(1, *key);
    if (row.Step()) {
      TLogRecord& record = rows.emplace_back();
      for (int i = 0; i < FieldTagCount; ++i) {
        record[size_t(i)] = RecordValue(row, i, FieldTags[size_t(i)].DataType);
      }
    }
    row.Reset();
  }
  return rows;
}
