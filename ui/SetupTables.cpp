#include "ui/SetupTables.h"

#include "Utils/ColorFontText.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "platform/SqliteDatabase.h"

#include <QHash>
#include <QRegularExpression>

TSqlTableEditModel::TSqlTableEditModel(TSqlConnection& Database, const QString& Table, const QStringList& Columns,
                                       const QString& OrderBy, QObject* Parent)
    : QAbstractTableModel(Parent), FDatabase(Database), FTable(Table), FColumns(Columns), FOrderBy(OrderBy)
{
}

void TSqlTableEditModel::SetBooleanColumns(const QStringList& Columns)
{
  for (const QString& column : Columns) {
    FBooleanColumns.insert(ColumnIndex(column));
  }
}

void TSqlTableEditModel::SetColorColumn(const QString& Column)
{
  FColorColumn = ColumnIndex(Column);
}

bool TSqlTableEditModel::Load()
{
  beginResetModel();
  FRowIds.clear();
  FRows.clear();
  bool ok = Write([this] {
    QStringList quoted;
    for (const QString& column : FColumns) {
      quoted << QuoteSqlName(column);
    }
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(quoted.join(u','), QuoteSqlName(FTable));
    if (!FOrderBy.isEmpty()) {
      sql += QStringLiteral(" ORDER BY ") + FOrderBy;
    }
    TSqlStatement select = FDatabase.Prepare(sql);
    while (select.Step()) {
      FRowIds.push_back(select.ColumnInt64(0));
      QVariantList row;
      for (int column = 1; column <= FColumns.size(); ++column) {
        row << select.ColumnValue(column);
      }
      FRows.push_back(row);
    }
  });
  if (!ok) {
    FRowIds.clear();
    FRows.clear();
  }
  endResetModel();
  return ok;
}

QVariant TSqlTableEditModel::Value(int Row, const QString& Column) const
{
  const int column = ColumnIndex(Column);
  if (Row < 0 || Row >= rowCount() || column < 0) {
    return {};
  }
  return FRows[Row][column];
}

void TSqlTableEditModel::Execute(const QString& Sql, const QVariantList& Values)
{
  TSqlStatement statement = FDatabase.Prepare(Sql);
  for (int i = 0; i < Values.size(); ++i) {
    statement.Bind(i + 1, Values[i]);
  }
  statement.Execute();
}

// Inside InOneTransaction a failure goes on to roll the whole change back;
// alone, it is shown and the write is left out.
bool TSqlTableEditModel::Write(const std::function<void()>& Work)
{
  if (FTransactionDepth > 0) {
    Work();
    return true;
  }
  try {
    Work();
    return true;
  } catch (const std::exception& e) {
    MSG(TextWithCause(QStringLiteral("Error write table ") + FTable, e), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
}

bool TSqlTableEditModel::SetValue(int Row, const QString& Column, const QVariant& Value)
{
  const int column = ColumnIndex(Column);
  if (Row < 0 || Row >= rowCount() || column < 0) {
    return false;
  }
  const bool ok = Write([&] {
    Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(QuoteSqlName(FTable), QuoteSqlName(Column)),
            {Value, FRowIds[Row]});
  });
  if (!ok) {
    return false;
  }
  FRows[Row][column] = Value;
  if (FTransactionDepth == 0) {
    emit dataChanged(index(Row, column), index(Row, column));
    if (Posted) {
      Posted();
    }
  }
  return true;
}

int TSqlTableEditModel::AppendRow(const QVariantMap& Values)
{
  QVariantList row;
  QStringList names;
  QVariantList bound;
  for (const QString& column : FColumns) {
    const QVariant value = Values.value(column);
    row << value;
    if (Values.contains(column)) {
      names << QuoteSqlName(column);
      bound << value;
    }
  }
  qint64 rowId = 0;
  const bool ok = Write([&] {
    if (names.isEmpty()) {
      Execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteSqlName(FTable)), {});
    } else {
      Execute(
          QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(QuoteSqlName(FTable), names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')),
          bound);
    }
    rowId = FDatabase.LastInsertRowId();
  });
  if (!ok) {
    return -1;
  }
  const int at = rowCount();
  const bool notify = FTransactionDepth == 0;
  if (notify) {
    beginInsertRows({}, at, at);
  }
  FRowIds.push_back(rowId);
  FRows.push_back(row);
  if (notify) {
    endInsertRows();
    if (Posted) {
      Posted();
    }
  }
  return at;
}

bool TSqlTableEditModel::DeleteRow(int Row)
{
  if (Row < 0 || Row >= rowCount()) {
    return false;
  }
  const bool ok = Write(
      [&] { Execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(QuoteSqlName(FTable)), {FRowIds[Row]}); });
  if (!ok) {
    return false;
  }
  beginRemoveRows({}, Row, Row);
  FRowIds.erase(FRowIds.begin() + Row);
  FRows.erase(FRows.begin() + Row);
  endRemoveRows();
  if (Posted) {
    Posted();
  }
  return true;
}

bool TSqlTableEditModel::InOneTransaction(const std::function<void()>& Work)
{
  beginResetModel();
  ++FTransactionDepth;
  bool ok = true;
  try {
    TSqlTransaction transaction(FDatabase);
    Work();
    transaction.Commit();
  } catch (const std::exception& e) {
    ok = false;
    MSG(TextWithCause(QStringLiteral("Error write table ") + FTable, e), QStringLiteral("Error!"), mbOK | mbIconError);
  }
  --FTransactionDepth;
  endResetModel();
  if (!ok) {
    Load();  // the copy holds writes the rollback took back
  } else if (Posted) {
    Posted();
  }
  return ok;
}

int TSqlTableEditModel::rowCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TSqlTableEditModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TSqlTableEditModel::data(const QModelIndex& Index, int Role) const
{
  if (!Index.isValid()) {
    return {};
  }
  const QVariant& value = FRows[Index.row()][Index.column()];
  if (FBooleanColumns.contains(Index.column())) {
    return Role == Qt::CheckStateRole ? QVariant(value.toInt() != 0 ? Qt::Checked : Qt::Unchecked) : QVariant();
  }
  if (Index.column() == FColorColumn) {
    return Role == Qt::BackgroundRole ? QVariant(ColorToQColor(static_cast<TColor>(value.toLongLong()))) : QVariant();
  }
  return Role == Qt::DisplayRole || Role == Qt::EditRole ? value : QVariant();
}

QVariant TSqlTableEditModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < FColumns.size()) {
    return FColumns[Section];
  }
  return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags TSqlTableEditModel::flags(const QModelIndex& Index) const
{
  Qt::ItemFlags result = QAbstractTableModel::flags(Index);
  if (FBooleanColumns.contains(Index.column())) {
    return result | Qt::ItemIsUserCheckable;
  }
  // The colour is chosen in the colour dialog, not typed.
  return Index.column() == FColorColumn ? result : result | Qt::ItemIsEditable;
}

bool TSqlTableEditModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
  if (!Index.isValid()) {
    return false;
  }
  const QString& column = FColumns[Index.column()];
  if (Role == Qt::CheckStateRole && FBooleanColumns.contains(Index.column())) {
    return SetValue(Index.row(), column, Value.toInt() == Qt::Checked ? 1 : 0);
  }
  if (Role != Qt::EditRole || Value == FRows[Index.row()][Index.column()]) {
    return false;
  }
  return SetValue(Index.row(), column, Value);
}

bool MergeRDAList(TSqlTableEditModel& Model, const QString& Text)
{
  return Model.InOneTransaction([&] {
    QHash<QString, int> rowOfCall;
    for (int row = 0; row < Model.rowCount(); ++row) {
      rowOfCall.insert(Model.Value(row, QStringLiteral("Call")).toString(), row);
    }
    for (const QString& line : Text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
      if (line.trimmed().isEmpty()) {
        continue;
      }
      const int equals = line.indexOf(u'=');
      // An empty call is stored as '', never as NULL.
      const QString call = equals < 0 ? QStringLiteral("") : line.left(equals).trimmed();
      const QString reference = (equals < 0 ? line : line.mid(equals + 1)).trimmed();
      const auto found = rowOfCall.constFind(call);
      if (found != rowOfCall.constEnd()) {
        Model.SetValue(*found, QStringLiteral("RDA"), reference);
      } else {
        rowOfCall.insert(call, Model.AppendRow({{QStringLiteral("Call"), call}, {QStringLiteral("RDA"), reference}}));
      }
    }
  });
}
