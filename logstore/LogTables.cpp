#include "logstore/LogTables.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/StringUtils.h"
#include "logstore/FieldTags.h"
#include "logstore/JetDatabase.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFiles.h"

#include <QDateTime>
#include <QMap>

#include <memory>

namespace {

const QString ErrorCaption = QStringLiteral("Error!");

struct TLogIndex {
  const char* Suffix;
  const char* Columns;
  // The keys of a bulk load arrive in no order: the index is cheaper built
  // once after the load than kept up to date row by row. The others (state
  // and county, empty in most QSOs, and date with time, which a log file
  // mostly gives in order) grow at a few places only and stay.
  bool BuiltAfterBulkLoad;
};

// Call, Country, State and County serve the look-ups and filters; date with
// time serves the default sort of the log view. The call index carries date
// and time too: a call filter (or one call's QSOs) in the default order then
// reads only the index, not a table row per QSO.
constexpr TLogIndex LogIndexes[] = {
    {"_CallDateTime_ind", "\"Call\", \"DateQSO\", \"TimeQSO\"", true},
    {"_Country_ind", "\"Country\"", true},
    {"_State_ind", "\"State\"", false},
    {"_County_ind", "\"County\"", false},
    {"_DateTime_ind", "\"DateQSO\", \"TimeQSO\"", false},
};

// Indexes of an earlier layout that one of LogIndexes serves in full (the
// call alone); dropped wherever the log's indexes are made.
constexpr const char* RetiredIndexSuffixes[] = {"_Call_ind"};

void CheckLogName(const QString& TableName)
{
  if (!IsValidLogName(TableName)) {
    throw TSqlError(QStringLiteral("Invalid log name: ") + TableName, 1);
  }
}

QString IndexName(const QString& TableName, const TLogIndex& Index)
{
  return TableName + QLatin1String(Index.Suffix);
}

void DropIndexes(TSqlConnection& Connection, const QStringList& Names)
{
  for (const QString& name : Names) {
    Connection.Execute(QStringLiteral("DROP INDEX IF EXISTS ") + QuoteSqlName(name));
  }
}

QStringList RetiredIndexNames(const QString& TableName)
{
  QStringList names;
  for (const char* suffix : RetiredIndexSuffixes) {
    names << TableName + QLatin1String(suffix);
  }
  return names;
}

bool HasRetiredIndex(TSqlConnection& Connection, const QString& TableName)
{
  TSqlStatement statement = Connection.Prepare(
      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND name = ?2"));
  statement.Bind(1, TableName);
  for (const QString& name : RetiredIndexNames(TableName)) {
    statement.Reset();
    statement.Bind(2, name);
    if (statement.Step()) {
      return true;
    }
  }
  return false;
}

// The indexes of a current log that still has one of the earlier layout,
// swapped in one transaction. A failure leaves them as they were: the log
// works with them, only slower.
void RenewRetiredIndexes(TSqlConnection& Connection, const QString& Table)
{
  try {
    TSqlTransaction transaction(Connection);
    CreateLogIndexes(Connection, Table);
    transaction.Commit();
  } catch (const TSqlError& e) {
    WriteProgramLog(QStringLiteral("Can not renew the indexes of the log ") + Table + QStringLiteral(": ") + e.Text());
  }
}

QString ColumnDefinition(int Index)
{
  return QuoteSqlName(GetFieldTagName(Index)) + QLatin1Char(' ') + GetFieldTagSQLType(Index);
}

// The storage class SQLite gives a declared column type.
enum TAffinity { afText, afInteger, afReal, afOther };

TAffinity AffinityOf(const QString& DeclaredType)
{
  const QString type = DeclaredType.toUpper();
  if (type.contains(QLatin1String("INT"))) {
    return afInteger;
  }
  if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
      type.contains(QLatin1String("TEXT"))) {
    return afText;
  }
  if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
      type.contains(QLatin1String("DOUB"))) {
    return afReal;
  }
  return afOther;
}

// Column names (upper-cased) of a table with their declared types.
QMap<QString, QString> ColumnTypes(TSqlConnection& Connection, const QString& Table)
{
  TSqlStatement statement = Connection.Prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
  statement.Bind(1, Table);
  QMap<QString, QString> types;
  while (statement.Step()) {
    types.insert(statement.ColumnText(0).toUpper(), statement.ColumnText(1));
  }
  return types;
}

QString OldCopyName(const QString& FileName)
{
  const QDateTime now = QDateTime::currentDateTime();
  return FileName + FormatDateByPattern(QStringLiteral("_DD_MM_YY"), false, now.date()) +
         FormatTimeByPattern(QStringLiteral("_HH_MM"), false, now.time()) + QStringLiteral(".old");
}

void RunReported(TSqlConnection& Connection, const QString& Sql, const QString& Error)
{
  try {
    Connection.Execute(Sql);
  } catch (const TSqlError& e) {
    MSG(Error + QStringLiteral("\r\n") + e.Text(), ErrorCaption, mbOK | mbIconError);
  }
}

QString ADIFExtraDefinition()
{
  return QuoteSqlName(QLatin1String(ADIFExtraColumn)) + QStringLiteral(" TEXT");
}

// A log of this schema without the ADIF text column gains it; nothing else
// changes, so no copy is made first.
void AddADIFExtraColumn(TSqlConnection& Connection, const QString& Table)
{
  if (!Connection.ColumnNames(Table).contains(QLatin1String(ADIFExtraColumn), Qt::CaseInsensitive)) {
    RunReported(
        Connection,
        QStringLiteral("ALTER TABLE ") + QuoteSqlName(Table) + QStringLiteral(" ADD COLUMN ") + ADIFExtraDefinition(),
        QStringLiteral("Error create field ") + QLatin1String(ADIFExtraColumn));
  }
}

// Adds the missing columns of one old log table; reports the columns of a
// kind that SQLite cannot change in place.
void UpgradeLogTable(TSqlConnection& Connection, const QString& Table)
{
  const QMap<QString, QString> types = ColumnTypes(Connection, Table);
  for (int i = 1; i < FieldTagCount; ++i) {
    const QString name = GetFieldTagName(i);
    const QString place = name + QStringLiteral(" (") + QString::number(i) + QLatin1Char(')');
    const auto found = types.constFind(name.toUpper());
    if (found == types.constEnd()) {
      RunReported(
          Connection,
          QStringLiteral("ALTER TABLE ") + QuoteSqlName(Table) + QStringLiteral(" ADD COLUMN ") + ColumnDefinition(i),
          QStringLiteral("Error create field ") + place);
    } else if (AffinityOf(found.value()) != AffinityOf(GetFieldTagSQLType(i))) {
      MSG(QStringLiteral("Error change type/size for field ") + place, ErrorCaption, mbOK | mbIconError);
    }
  }
  CreateLogIndexes(Connection, Table);
}

// True when some table was upgraded (and the file should be compacted).
bool UpgradeTables(TSqlConnection& Connection, const QString& FileName)
{
  bool copied = false;
  for (const QString& table : LogTableNames(Connection)) {
    if (Connection.ColumnNames(table).contains(QStringLiteral("HamlogR"), Qt::CaseInsensitive)) {
      if (HasRetiredIndex(Connection, table)) {
        RenewRetiredIndexes(Connection, table);
      }
      AddADIFExtraColumn(Connection, table);
      continue;
    }
    if (!copied) {
      QString error;
      if (!BackupDatabaseToFile(Connection, OldCopyName(FileName), &error)) {
        throw TSqlError(QStringLiteral("Can not copy the database before the upgrade: ") + error, 1);
      }
      copied = true;
    }
    UpgradeLogTable(Connection, table);
    AddADIFExtraColumn(Connection, table);
  }
  return copied;
}

}  // namespace

bool IsValidLogName(const QString& Name)
{
  if (!IsValidSqlName(Name) || Name.contains(QLatin1Char('=')) || Name.contains(QLatin1Char('/')) ||
      Name.contains(QLatin1Char('\\'))) {
    return false;
  }
  return Name.compare(QLatin1String("Bands"), Qt::CaseInsensitive) != 0 &&
         Name.compare(QLatin1String("Modes"), Qt::CaseInsensitive) != 0;
}

QString CreateLogTableSQL(const QString& TableName)
{
  QStringList columns;
  for (int i = 0; i < FieldTagCount; ++i) {
    columns << ColumnDefinition(i);
  }
  columns << ADIFExtraDefinition();
  return QStringLiteral("CREATE TABLE ") + QuoteSqlName(TableName) + QLatin1Char('(') +
         columns.join(QStringLiteral(", ")) + QStringLiteral(");");
}

QStringList LogIndexNames(const QString& TableName)
{
  QStringList names;
  for (const TLogIndex& index : LogIndexes) {
    names << IndexName(TableName, index);
  }
  return names;
}

QStringList CreateLogIndexesSQL(const QString& TableName)
{
  QStringList statements;
  for (const TLogIndex& index : LogIndexes) {
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS ") + QuoteSqlName(IndexName(TableName, index)) +
                      QStringLiteral(" ON ") + QuoteSqlName(TableName) + QStringLiteral(" (") +
                      QLatin1String(index.Columns) + QLatin1Char(')');
  }
  return statements;
}

void DropLogIndexes(TSqlConnection& Connection, const QString& TableName)
{
  DropIndexes(Connection, LogIndexNames(TableName) + RetiredIndexNames(TableName));
}

void DropBulkLoadIndexes(TSqlConnection& Connection, const QString& TableName)
{
  QStringList names;
  for (const TLogIndex& index : LogIndexes) {
    if (index.BuiltAfterBulkLoad) {
      names << IndexName(TableName, index);
    }
  }
  DropIndexes(Connection, names);
}

void CreateLogIndexes(TSqlConnection& Connection, const QString& TableName)
{
  DropIndexes(Connection, RetiredIndexNames(TableName));
  for (const QString& statement : CreateLogIndexesSQL(TableName)) {
    Connection.Execute(statement);
  }
}

void CreateLogTable(TSqlConnection& Connection, const QString& TableName)
{
  CheckLogName(TableName);
  TSqlTransaction transaction(Connection);
  Connection.Execute(CreateLogTableSQL(TableName));
  CreateLogIndexes(Connection, TableName);
  transaction.Commit();
}

QString InsertLogSQL(const QString& TableName)
{
  QStringList names;
  QStringList params;
  for (int i = 1; i < FieldTagCount; ++i) {
    names << GetFieldTagName(i);
    params << QLatin1Char(':') + GetFieldTagName(i);
  }
  return QStringLiteral("INSERT INTO ") + QuoteSqlName(TableName) + QLatin1Char('(') + names.join(QLatin1Char(',')) +
         QStringLiteral(") VALUES(") + params.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString BatchInsertLogSQL(const QString& TableName, int Rows, const TInsertColumns& Columns)
{
  static_assert(BatchInsertRowParams == FieldTagCount + 1);
  QStringList names;
  for (int i = 1; i < FieldTagCount; ++i) {
    names << GetFieldTagName(i);
  }
  names << QStringLiteral("KeyField") << QLatin1String(ADIFExtraColumn);
  QStringList named;
  for (int i = 0; i < BatchInsertRowParams; ++i) {
    if (Columns[size_t(i)]) {
      named << names[i];
    }
  }
  names = named;
  QStringList rows;
  for (int row = 0; row < Rows; ++row) {
    QStringList params;
    for (int i = 1; i <= BatchInsertRowParams; ++i) {
      if (Columns[size_t(i - 1)]) {
        params << QLatin1Char('?') + QString::number(row * BatchInsertRowParams + i);
      }
    }
    rows << QLatin1Char('(') + params.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  return QStringLiteral("INSERT OR FAIL INTO ") + QuoteSqlName(TableName) + QLatin1Char('(') +
         names.join(QLatin1Char(',')) + QStringLiteral(") VALUES ") + rows.join(QLatin1Char(','));
}

QStringList LogTableNames(TSqlConnection& Connection)
{
  QStringList names;
  for (const QString& table : Connection.TableNames()) {
    if (IsValidLogName(table)) {
      names << table;
    }
  }
  return names;
}

bool UpgradeLogTables(const QString& FileName)
{
  std::unique_ptr<TSqlConnection> connection = CreateADOConnection(FileName);
  if (!connection) {
    return false;
  }
  bool upgraded = false;
  try {
    upgraded = UpgradeTables(*connection, FileName);
  } catch (const TSqlError&) {
    return false;
  }
  if (upgraded) {
    CompactJetDatabase(FileName, connection.get(), false);
  }
  return true;
}

QString TrxModeForBandRow(const QString& Mode, double LowFreq)
{
  if (Mode == QLatin1String("CW") || Mode == QLatin1String("FM") || Mode == QLatin1String("AM")) {
    return Mode;
  }
  const bool lower = LowFreq < 10.0;
  if (Mode == QLatin1String("SSB")) {
    return lower ? QStringLiteral("LSB") : QStringLiteral("USB");
  }
  return lower ? QStringLiteral("DIG_L") : QStringLiteral("DIG_U");
}

void UpgradeBandsTable(TSqlConnection& Connection)
{
  const QString bands = QStringLiteral("Bands");
  if (!Connection.TableExists(bands) ||
      Connection.ColumnNames(bands).contains(QStringLiteral("TrxMode"), Qt::CaseInsensitive)) {
    return;
  }
  TSqlTransaction transaction(Connection);
  Connection.Execute(QStringLiteral("ALTER TABLE Bands ADD COLUMN TrxMode TEXT"));
  TSqlStatement rows = Connection.Prepare(QStringLiteral("SELECT rowid, Mode, LowFreq FROM Bands"));
  TSqlStatement update = Connection.Prepare(QStringLiteral("UPDATE Bands SET TrxMode = ?1 WHERE rowid = ?2"));
  while (rows.Step()) {
    update.Bind(1, TrxModeForBandRow(rows.ColumnText(1), rows.ColumnDouble(2)));
    update.Bind(2, rows.ColumnInt64(0));
    update.Execute();
    update.Reset();
  }
  transaction.Commit();
}
