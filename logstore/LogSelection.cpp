#include "logstore/LogSelection.h"

#include "logstore/LogDataModule.h"
#include "logstore/LogTables.h"
#include "platform/SqliteDatabase.h"

#include <QVariant>

const char* const CopySkippedCalls[5] = {"DXCC_Statistic", "DXCCStatisticList", "DupeQSOList", "CountryStatistic",
                                         "DupeQSO"};

namespace {

// The listed log whose name equals Name in any letter case; empty when none.
QString FindLog(const QStringList& Logs, const QString& Name)
{
  for (const QString& log : Logs) {
    if (log.compare(Name, Qt::CaseInsensitive) == 0) {
      return log;
    }
  }
  return QString();
}

// The columns a copy carries over: all of the source's but its key and its
// picture.
QStringList CopiedColumns(TSqlConnection& Connection, const QString& SourceLog)
{
  QStringList columns = Connection.ColumnNames(SourceLog);
  columns.removeIf([](const QString& Column) {
    return Column.compare(QLatin1String("KeyField"), Qt::CaseInsensitive) == 0 ||
           Column.compare(QLatin1String("Photo"), Qt::CaseInsensitive) == 0;
  });
  return columns;
}

QString QuotedList(const QStringList& Names)
{
  QStringList quoted;
  for (const QString& name : Names) {
    quoted << QuoteSqlName(name);
  }
  return quoted.join(QLatin1Char(','));
}

QString SelectSourceRowsSQL(const QString& SourceLog, const QStringList& Columns)
{
  QStringList skipped;
  for (const char* call : CopySkippedCalls) {
    skipped << QLatin1Char('\'') + QLatin1String(call) + QLatin1Char('\'');
  }
  return QStringLiteral("SELECT ") + QuotedList(Columns) + QStringLiteral(" FROM ") + QuoteSqlName(SourceLog) +
         QStringLiteral(" WHERE \"Call\" IS NULL OR \"Call\" NOT IN (") + skipped.join(QLatin1Char(',')) +
         QStringLiteral(") ORDER BY rowid");
}

QString InsertRowSQL(const QString& TargetLog, const QStringList& Columns)
{
  QStringList params;
  for (int i = 1; i <= Columns.size(); ++i) {
    params << QLatin1Char('?') + QString::number(i);
  }
  return QStringLiteral("INSERT INTO ") + QuoteSqlName(TargetLog) + QLatin1Char('(') + QuotedList(Columns) +
         QStringLiteral(") VALUES(") + params.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Binds the current source row to the insert: text, numbers and null as
// stored; a blob is no QSO value a log column carries and goes in empty.
void BindSourceRow(const TSqlStatement& Source, TSqlStatement& Insert)
{
  for (int column = 0; column < Source.ColumnCount(); ++column) {
    const QVariant value = Source.ColumnValue(column);
    if (value.typeId() == QMetaType::QByteArray) {
      Insert.BindNull(column + 1);
    } else {
      Insert.Bind(column + 1, value);
    }
  }
}

// Inserts the source rows one by one until the end, a break or a failed
// statement; Result counts the rows added.
void CopyRows(TSqlConnection& Connection, const QString& SourceLog, const QString& TargetLog,
              const TCopyLogProgress& Progress, TCopyLogResult& Result)
{
  const QStringList columns = CopiedColumns(Connection, SourceLog);
  TSqlStatement source = Connection.Prepare(SelectSourceRowsSQL(SourceLog, columns));
  TSqlStatement insert = Connection.Prepare(InsertRowSQL(TargetLog, columns));
  while (source.Step()) {
    BindSourceRow(source, insert);
    insert.Execute();
    insert.Reset();
    ++Result.Added;
    if (Progress && Progress(Result.Added)) {
      Result.Broken = true;
      return;
    }
  }
}

}  // namespace

QStringList SelectableLogNames(TSqlConnection& Connection)
{
  QStringList logs = LogTableNames(Connection);
  logs.removeIf([](const QString& Name) { return Name.contains(QLatin1String("_DXCCStat")); });
  return logs;
}

bool IsLogNameLetter(QChar Letter)
{
  const char16_t code = Letter.unicode();
  return (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z') || (code >= u'0' && code <= u'9') ||
         code == u'_';
}

bool IsReservedLogName(const QString& Name)
{
  return Name.compare(QLatin1String("Bands"), Qt::CaseInsensitive) == 0 ||
         Name.compare(QLatin1String("Modes"), Qt::CaseInsensitive) == 0;
}

bool IsValidNewLogName(const QString& Name)
{
  if (Name.isEmpty() || IsReservedLogName(Name)) {
    return false;
  }
  for (QChar letter : Name) {
    if (!IsLogNameLetter(letter)) {
      return false;
    }
  }
  // The length limit and the reserved prefixes of SQL names apply as well.
  return IsValidLogName(Name);
}

bool IsActiveLog(const TLogDataModule& Module, const QString& Name)
{
  return !Module.LogName().isEmpty() && Module.LogName().compare(Name, Qt::CaseInsensitive) == 0;
}

TLogSelectionResult PrepareLogToOpen(TLogDataModule& Module, const QString& EditText, const QString& Selected,
                                     QString& LogName)
{
  const QString name = EditText.isEmpty() ? Selected : EditText;
  if (name.isEmpty()) {
    return lsrEmptyName;
  }
  if (IsReservedLogName(name)) {
    return lsrInvalidName;
  }
  const QString stored = FindLog(SelectableLogNames(Module.LogConnection), name);
  if (!stored.isEmpty()) {
    LogName = stored;
    return lsrDone;
  }
  // A pasted name can hold what the edit's key filter refuses.
  if (!IsValidNewLogName(name)) {
    return lsrInvalidName;
  }
  Module.CreateTable(name);
  LogName = name;
  return lsrDone;
}

TLogSelectionResult RenameLog(TLogDataModule& Module, const QString& OldName, const QString& NewName)
{
  if (IsActiveLog(Module, OldName)) {
    return lsrActiveLog;
  }
  if (NewName.isEmpty()) {
    return lsrEmptyName;
  }
  if (!IsValidLogName(OldName) || !IsValidNewLogName(NewName)) {
    return lsrInvalidName;
  }
  TSqlConnection& connection = Module.LogConnection;
  TSqlTransaction transaction(connection);
  connection.Execute(QStringLiteral("ALTER TABLE ") + QuoteSqlName(OldName) + QStringLiteral(" RENAME TO ") +
                     QuoteSqlName(NewName));
  DropLogIndexes(connection, OldName);
  CreateLogIndexes(connection, NewName);
  transaction.Commit();
  return lsrDone;
}

TLogSelectionResult DeleteLog(TLogDataModule& Module, const QString& Name)
{
  if (IsActiveLog(Module, Name)) {
    return lsrActiveLog;
  }
  if (!IsValidLogName(Name)) {
    return lsrInvalidName;
  }
  // Dropping a table drops its indexes with it.
  Module.LogConnection.Execute(QStringLiteral("DROP TABLE ") + QuoteSqlName(Name));
  return lsrDone;
}

TCopyLogResult CopyAllQSOToActiveLog(TLogDataModule& Module, const QString& SourceLog, const TCopyLogProgress& Progress)
{
  TCopyLogResult result;
  if (Module.LogName().isEmpty()) {
    result.Result = lsrNoActiveLog;
    return result;
  }
  if (IsActiveLog(Module, SourceLog)) {
    result.Result = lsrActiveLog;
    return result;
  }
  if (!IsValidLogName(SourceLog)) {
    result.Result = lsrInvalidName;
    return result;
  }
  TSqlTransaction transaction(Module.LogConnection);
  try {
    CopyRows(Module.LogConnection, SourceLog, Module.LogName(), Progress, result);
  } catch (const TSqlError& e) {
    result.Error = e.Text();
  }
  // A failed statement undoes only itself, so the rows before it commit.
  try {
    transaction.Commit();
  } catch (const TSqlError& e) {
    // A commit that failed leaves the transaction open: nothing was added.
    result.Added = 0;
    result.Error = e.Text();
    transaction.Rollback();
  }
  return result;
}
