#include "logstore/JetDatabase.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "platform/SqliteFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

const QString CompactCaption = QStringLiteral("Error compact Database!");

// The old engine waited ten times 100 ms for the file.
constexpr int CompactBusyTimeoutMs = 1000;

void CompactMessage(const QString& Text)
{
  MSG(Text, CompactCaption, mbOK | mbIconError);
}

// The type word of an old-engine type text: "VARCHAR (50)" gives "VARCHAR".
QString JetTypeWord(const QString& JetType)
{
  return JetType.section(QLatin1Char('('), 0, 0).trimmed().toUpper();
}

bool IsTextType(const QString& SqliteType)
{
  return SqliteType == QLatin1String("TEXT");
}

// --- Compaction steps ------------------------------------------------------------

QString CompactTempName(const QString& FileName)
{
  const QFileInfo info(FileName);
  return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".temp.mdb");
}

// Removes the temporary copy and then its journal: a copy that failed on a
// full disk leaves its journal hot, and a hot journal without its file would
// be played into the next file of that name. The journal stays while the
// copy does. False when the copy could not be removed.
bool RemoveTemp(const QString& Temp)
{
  if (QFileInfo::exists(Temp) && !DeleteFileEx(Temp)) {
    return false;
  }
  const QString journal = Temp + QStringLiteral("-journal");
  if (QFileInfo::exists(journal) && !DeleteFileEx(journal)) {
    WriteProgramLog(QStringLiteral("Can not delete file ") + journal);
  }
  return true;
}

// A stale temporary file from an earlier run is removed; one that stays makes
// the VACUUM INTO below fail, which keeps the original.
void RemoveStaleTemp(const QString& Temp, QStringList& Messages)
{
  if (!RemoveTemp(Temp)) {
    Messages << QStringLiteral("Can not delete file old tmp-file\r\n") + Temp;
  }
}

// Makes the checked, compacted copy Temp of the database open on Db.
bool MakeCompactedCopy(TSqlConnection& Db, const QString& FileName, const QString& Temp, QStringList& Messages)
{
  QString error;
  if (!VacuumIntoFile(Db, Temp, &error)) {
    Messages << QStringLiteral("Can not compact database\r\n") + FileName + QStringLiteral("\r\n") + error;
    return false;
  }
  if (!CheckDatabaseFile(Temp, &error)) {
    Messages << QStringLiteral("The compacted copy is damaged; the database is left as it was\r\n") + Temp +
                    QStringLiteral("\r\n") + error;
    return false;
  }
  return true;
}

// Copies the compacted copy back over the database as one transaction, but
// only when nothing was committed to the file since the copy was taken at
// data version Version. WriteLock is let go right before the copy-back takes
// the file's lock. Busy is set when another program kept the file locked or
// wrote to it meanwhile: the file then stays as it was.
bool ReplaceWithCompacted(TSqlConnection& Db, const QString& FileName, const QString& Temp, quint32 Version,
                          std::unique_ptr<TSqlTransaction>& WriteLock, bool& Busy, QStringList& Messages)
{
  QString error;
  const TCopyIntoResult result = CopyDatabaseInto(Temp, Db, Version, &error, [&] { WriteLock.reset(); });
  Busy = result == cirBusy || result == cirChanged;
  if (result == cirFailed) {
    Messages << QStringLiteral("Can not copy file \r\n") + Temp + QStringLiteral("\r\n") + QStringLiteral("to file ") +
                    QStringLiteral("\r\n") + FileName + QStringLiteral("\r\n") + error;
  }
  return result == cirCopied;
}

// Takes the file's write lock on Guard, a connection of its own, so that no
// other connection commits while the compacted copy is taken and checked.
// False when another program keeps the file locked.
bool LockOutWriters(TSqlConnection& Guard, const QString& FileName, std::unique_ptr<TSqlTransaction>& Lock)
{
  if (!Guard.Open(FileName, somExisting)) {
    return false;
  }
  Guard.SetBusyTimeout(CompactBusyTimeoutMs);
  try {
    Lock = std::make_unique<TSqlTransaction>(Guard);
  } catch (const TSqlError& e) {
    WriteProgramLog(QStringLiteral("Can not lock ") + FileName + QStringLiteral(": ") + e.Text());
    return false;
  }
  return true;
}

// Compacts the database open on Db through the checked copy Temp. The copy
// is taken while no other connection can commit; it goes back only when the
// file's data version shows that nothing was committed since, so a QSO that
// another copy of the program saved meanwhile is never overwritten. Failures
// come back in Messages, to be shown once the lock is let go: another copy
// must not wait for it while a box is open.
bool CompactThroughCopy(TSqlConnection& Db, const QString& FileName, const QString& Temp, bool& Busy,
                        QStringList& Messages)
{
  TSqlConnection guard;
  std::unique_ptr<TSqlTransaction> lock;
  if (!LockOutWriters(guard, FileName, lock)) {
    Busy = true;
    return false;
  }
  RemoveStaleTemp(Temp, Messages);
  if (!MakeCompactedCopy(Db, FileName, Temp, Messages)) {
    return false;
  }
  // The write lock cannot pass from the guard to the copy-back; it is let go
  // at the last moment, and the data version covers the moment between.
  return ReplaceWithCompacted(Db, FileName, Temp, DatabaseDataVersion(Db), lock, Busy, Messages);
}

// --- Table copy ------------------------------------------------------------------

const QString SourceSchema = QStringLiteral("zelqo_src");

struct TCopyColumn {
  QString Name;
  QString Type;
  bool NotNull = false;
  QVariant Default;
  int PrimaryKey = 0;
};

std::vector<TCopyColumn> SourceColumns(TSqlConnection& Db, const QString& Schema, const QString& Table)
{
  TSqlStatement statement =
      Db.Prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2)"));
  statement.Bind(1, Table);
  statement.Bind(2, Schema);
  std::vector<TCopyColumn> columns;
  while (statement.Step()) {
    columns.push_back({statement.ColumnText(0), statement.ColumnText(1), statement.ColumnInt64(2) != 0,
                       statement.ColumnValue(3), static_cast<int>(statement.ColumnInt64(4))});
  }
  if (columns.empty()) {
    throw TSqlError(QStringLiteral("no such table: ") + Table, 1);
  }
  return columns;
}

QString ColumnCollation(TSqlConnection& Db, const QString& Schema, const QString& Table, const QString& Column,
                        bool& AutoIncrement)
{
  const char* collation = nullptr;
  int autoInc = 0;
  sqlite3_table_column_metadata(Db.Handle(), Schema.toUtf8().constData(), Table.toUtf8().constData(),
                                Column.toUtf8().constData(), nullptr, &collation, nullptr, nullptr, &autoInc);
  AutoIncrement = autoInc != 0;
  return collation != nullptr ? QString::fromUtf8(collation) : QString();
}

// CREATE TABLE of DestTable with the columns, keys, defaults and collations
// of the source table.
QString CopyTableStatement(TSqlConnection& Db, const QString& Schema, const QString& Source, const QString& Dest)
{
  const std::vector<TCopyColumn> columns = SourceColumns(Db, Schema, Source);
  QStringList keys;
  for (const TCopyColumn& column : columns) {
    if (column.PrimaryKey > 0) {
      keys << QuoteSqlName(column.Name);
    }
  }
  QStringList parts;
  for (const TCopyColumn& column : columns) {
    bool autoIncrement = false;
    const QString collation = ColumnCollation(Db, Schema, Source, column.Name, autoIncrement);
    QString part = QuoteSqlName(column.Name) + QLatin1Char(' ') + column.Type;
    if (column.PrimaryKey > 0 && keys.size() == 1) {
      part += autoIncrement ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT") : QStringLiteral(" PRIMARY KEY");
    }
    if (column.NotNull) {
      part += QStringLiteral(" NOT NULL");
    }
    if (!column.Default.isNull()) {
      part += QStringLiteral(" DEFAULT ") + column.Default.toString();
    }
    if (!collation.isEmpty() && collation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0) {
      part += QStringLiteral(" COLLATE ") + collation;
    }
    parts << part;
  }
  if (keys.size() > 1) {
    parts << QStringLiteral("PRIMARY KEY (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  return QStringLiteral("CREATE TABLE main.") + QuoteSqlName(Dest) + QStringLiteral(" (") +
         parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QStringList IndexColumns(TSqlConnection& Db, const QString& Schema, const QString& Index)
{
  TSqlStatement statement = Db.Prepare(QStringLiteral("SELECT name FROM pragma_index_info(?1, ?2) ORDER BY seqno"));
  statement.Bind(1, Index);
  statement.Bind(2, Schema);
  QStringList columns;
  while (statement.Step()) {
    if (statement.IsNull(0)) {
      return {};  // an index on an expression is not copied
    }
    columns << statement.ColumnText(0);
  }
  return columns;
}

QStringList PrimaryKeyColumns(TSqlConnection& Db, const QString& Schema, const QString& Table)
{
  std::vector<TCopyColumn> columns = SourceColumns(Db, Schema, Table);
  std::erase_if(columns, [](const TCopyColumn& Column) { return Column.PrimaryKey == 0; });
  std::sort(columns.begin(), columns.end(),
            [](const TCopyColumn& A, const TCopyColumn& B) { return A.PrimaryKey < B.PrimaryKey; });
  QStringList names;
  for (const TCopyColumn& column : columns) {
    names << column.Name;
  }
  return names;
}

// CREATE INDEX statements for the source table's indexes, one per column
// list, named after DestTable and their columns. The primary key is part of
// the table, unless the rows were copied with SELECT INTO.
QStringList CopyIndexStatements(TSqlConnection& Db, const QString& Schema, const QString& Source, const QString& Dest,
                                bool UseSelectInto)
{
  TSqlStatement statement =
      Db.Prepare(QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?1, ?2) ORDER BY seq DESC"));
  statement.Bind(1, Source);
  statement.Bind(2, Schema);
  QStringList keys;
  QStringList statements;
  const auto add = [&](const QStringList& Columns, bool Unique) {
    const QString key = Columns.join(QLatin1Char('_'));
    if (Columns.isEmpty() || keys.contains(key)) {
      return;
    }
    QStringList quoted;
    for (const QString& column : Columns) {
      quoted << QuoteSqlName(column);
    }
    keys << key;
    statements << (Unique ? QStringLiteral("CREATE UNIQUE INDEX main.") : QStringLiteral("CREATE INDEX main.")) +
                      QuoteSqlName(Dest + QLatin1Char('_') + key) + QStringLiteral(" ON ") + QuoteSqlName(Dest) +
                      QStringLiteral(" (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
  };
  if (UseSelectInto) {
    // The copied rows lost their key: it becomes a unique index.
    add(PrimaryKeyColumns(Db, Schema, Source), true);
  }
  while (statement.Step()) {
    if (statement.ColumnText(2) != QLatin1String("pk")) {
      add(IndexColumns(Db, Schema, statement.ColumnText(0)), statement.ColumnInt64(1) != 0);
    }
  }
  return statements;
}

bool SameFile(const QString& A, const QString& B)
{
  return QFileInfo(A).canonicalFilePath() == QFileInfo(B).canonicalFilePath();
}

void RequireValidName(const QString& Name)
{
  if (!IsValidSqlName(Name)) {
    throw TSqlError(QStringLiteral("Invalid table name: ") + Name, 1);
  }
}

}  // namespace

// --- Types -----------------------------------------------------------------------

QString JetTypeToSqlite(const QString& JetType)
{
  static const std::map<QString, QString> Types = {
      {QStringLiteral("VARCHAR"), QStringLiteral("TEXT")},
      {QStringLiteral("CHAR"), QStringLiteral("TEXT")},
      {QStringLiteral("TEXT"), QStringLiteral("TEXT")},
      {QStringLiteral("MEMO"), QStringLiteral("TEXT")},
      {QStringLiteral("SMALLINT"), QStringLiteral("INTEGER")},
      {QStringLiteral("INTEGER"), QStringLiteral("INTEGER")},
      {QStringLiteral("LONG"), QStringLiteral("INTEGER")},
      {QStringLiteral("WORD"), QStringLiteral("INTEGER")},
      {QStringLiteral("BYTE"), QStringLiteral("INTEGER")},
      {QStringLiteral("YESNO"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
      {QStringLiteral("BIT"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
      {QStringLiteral("FLOAT"), QStringLiteral("REAL")},
      {QStringLiteral("DOUBLE"), QStringLiteral("REAL")},
      {QStringLiteral("REAL"), QStringLiteral("REAL")},
      {QStringLiteral("CURRENCY"), QStringLiteral("REAL")},
      {QStringLiteral("DATE"), QStringLiteral("REAL")},
      {QStringLiteral("TIME"), QStringLiteral("REAL")},
      {QStringLiteral("DATETIME"), QStringLiteral("REAL")},
      {QStringLiteral("COUNTER"), QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")},
      {QStringLiteral("LONGBINARY"), QStringLiteral("BLOB")},
      {QStringLiteral("IMAGE"), QStringLiteral("BLOB")},
  };
  const auto it = Types.find(JetTypeWord(JetType));
  return it != Types.end() ? it->second : QStringLiteral("TEXT");
}

QString SqlColumnDefinition(const QString& Name, const QString& JetType)
{
  const QString type = JetTypeToSqlite(JetType);
  return QuoteSqlName(Name) + QLatin1Char(' ') + type +
         (IsTextType(type) ? QStringLiteral(" COLLATE NOCASE") : QString());
}

// --- Connections -----------------------------------------------------------------

bool OpenADOConnection(TSqlConnection& Connection, const QString& FileName)
{
  const QString caption = QStringLiteral("Error !");
  if (!QFileInfo(FileName).isFile()) {
    MSG(QStringLiteral("OpenADOConnection error!\r\nFile not found: <") + FileName + QLatin1Char('>'), caption,
        mbOK | mbIconError);
    return false;
  }
  if (!Connection.Open(FileName, somExisting)) {
    MSG(QStringLiteral("OpenADOConnection error!\r\nCan not open: <") + FileName + QLatin1Char('>'), caption,
        mbOK | mbIconError);
    return false;
  }
  return true;
}

std::unique_ptr<TSqlConnection> CreateADOConnection(const QString& FileName)
{
  auto connection = std::make_unique<TSqlConnection>();
  if (!OpenADOConnection(*connection, FileName)) {
    return nullptr;
  }
  return connection;
}

void CreateJetDatabase(const QString& FileName, QString& ErrorText)
{
  ErrorText.clear();
  if (QFileInfo::exists(FileName)) {
    ErrorText = QStringLiteral("Database already exists.");
    return;
  }
  // Made whole under a temporary name, so a half-made file never carries the
  // database's name.
  const QString temp = FileName + QStringLiteral(".new");
  QFile::remove(temp);
  {
    TSqlConnection connection;
    if (!connection.Open(temp, somCreate, &ErrorText)) {
      QFile::remove(temp);
      return;
    }
    try {
      // Writes the header, so the file is a database from the start (an empty
      // file is never taken for one).
      connection.Execute(QStringLiteral("PRAGMA application_id = 1514950991"));
    } catch (const TSqlError& e) {
      ErrorText = e.Text();
    }
  }
  if (ErrorText.isEmpty() && !QFile::rename(temp, FileName)) {
    ErrorText = QStringLiteral("Can not create file ") + FileName;
  }
  if (!ErrorText.isEmpty()) {
    QFile::remove(temp);
  }
}

// --- Compaction ------------------------------------------------------------------

bool CompactJetDatabase(const QString& FileName, TSqlConnection* Connection, bool Reopen)
{
  const QString temp = CompactTempName(FileName);
  if (Connection != nullptr) {
    Connection->Close();
  }
  TSqlConnection db;
  if (!db.Open(FileName, somExisting)) {
    return false;
  }
  db.SetBusyTimeout(CompactBusyTimeoutMs);
  bool busy = false;
  QStringList messages;
  const bool compacted = CompactThroughCopy(db, FileName, temp, busy, messages);
  db.Close();
  for (const QString& message : messages) {
    CompactMessage(message);
  }
  if (!RemoveTemp(temp) && compacted) {
    CompactMessage(QStringLiteral("Can not delete file tmp-file\r\n") + temp);
  }
  if (Connection != nullptr && Reopen && !busy) {
    OpenADOConnection(*Connection, FileName);
  }
  return compacted;
}

// --- Tables ----------------------------------------------------------------------

void CreateTableInDatabase(const QString& FileName, const QString& TableName, const QString& KeyField,
                           const QString& ExtraStatements, const QString& Columns)
{
  std::unique_ptr<TSqlConnection> connection = CreateADOConnection(FileName);
  if (!connection) {
    return;
  }
  try {
    RequireValidName(TableName);
    if (TableExists(*connection, TableName)) {
      return;
    }
    QStringList columns{SqlColumnDefinition(KeyField, QStringLiteral("COUNTER"))};
    for (const QString& column : Columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const QString text = column.trimmed();
      const QString name = text.section(QLatin1Char(' '), 0, 0);
      RequireValidName(name);
      columns << SqlColumnDefinition(name, text.section(QLatin1Char(' '), 1));
    }
    connection->Execute(QStringLiteral("CREATE TABLE ") + QuoteSqlName(TableName) + QLatin1Char('(') +
                        columns.join(QStringLiteral(", ")) + QStringLiteral(");"));
    for (const QString& statement :
         ExtraStatements.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
      connection->Execute(statement);
    }
  } catch (const TSqlError& e) {
    MSG(TextWithCause(QStringLiteral("Error CREATE TABLE: ") + TableName, e), QStringLiteral("Error!"),
        mbOK | mbIconError);
  }
}

bool DropTableInDatabase(const QString& FileName, const QString& TableName)
{
  if (!IsValidSqlName(TableName) || !TableExistsInDatabase(FileName, TableName)) {
    return false;
  }
  std::unique_ptr<TSqlConnection> connection = CreateADOConnection(FileName);
  if (!connection) {
    return false;
  }
  connection->Execute(QStringLiteral("DROP TABLE ") + QuoteSqlName(TableName));
  return true;
}

bool TableExists(TSqlConnection& Connection, const QString& TableName)
{
  return Connection.TableExists(TableName);
}

bool TableExistsInDatabase(const QString& FileName, const QString& TableName)
{
  std::unique_ptr<TSqlConnection> connection = CreateADOConnection(FileName);
  try {
    return connection && connection->TableExists(TableName);
  } catch (const TSqlError& e) {
    WriteProgramLog(QStringLiteral("Can not look for table ") + TableName + QStringLiteral(" in ") + FileName +
                    QStringLiteral(": ") + e.Text());
    return false;
  }
}

void RemoveMissingTables(const QString& FileName, QStringList& Names)
{
  if (Names.isEmpty()) {
    return;
  }
  QStringList tables;
  std::unique_ptr<TSqlConnection> connection = CreateADOConnection(FileName);
  try {
    if (connection) {
      tables = connection->TableNames();
    }
  } catch (const TSqlError& e) {
    WriteProgramLog(QStringLiteral("Can not list the tables of ") + FileName + QStringLiteral(": ") + e.Text());
    tables.clear();
  }
  for (qsizetype i = Names.size() - 1; i >= 0; --i) {
    if (!tables.contains(Names[i], Qt::CaseInsensitive)) {
      Names.removeAt(i);
    }
  }
}

void CopyTableToDatabase(const QString& SourceFile, const QString& SourceTable, const QString& DestFile,
                         bool UseSelectInto, const QString& DestTable)
{
  RequireValidName(SourceTable);
  RequireValidName(DestTable);
  if (TableExistsInDatabase(DestFile, DestTable)) {
    return;
  }
  std::unique_ptr<TSqlConnection> dest = CreateADOConnection(DestFile);
  if (!dest || !QFileInfo(SourceFile).isFile()) {
    return;
  }
  const bool sameFile = SameFile(SourceFile, DestFile);
  const QString schema = sameFile ? QStringLiteral("main") : SourceSchema;
  if (!sameFile) {
    TSqlStatement attach = dest->Prepare(QStringLiteral("ATTACH DATABASE ? AS ") + SourceSchema);
    attach.Bind(1, SourceFile);
    attach.Execute();
  }
  {
    TSqlTransaction transaction(*dest);
    const QString source = schema + QLatin1Char('.') + QuoteSqlName(SourceTable);
    dest->Execute(UseSelectInto ? QStringLiteral("CREATE TABLE main.") + QuoteSqlName(DestTable) +
                                      QStringLiteral(" AS SELECT * FROM ") + source
                                : CopyTableStatement(*dest, schema, SourceTable, DestTable));
    for (const QString& statement : CopyIndexStatements(*dest, schema, SourceTable, DestTable, UseSelectInto)) {
      dest->Execute(statement);
    }
    transaction.Commit();
  }
  if (!sameFile) {
    dest->Execute(QStringLiteral("DETACH DATABASE ") + SourceSchema);
  }
}

// --- Blobs and text --------------------------------------------------------------

bool LoadFileToBlob(QByteArray& Blob, const QString& FileName)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    MSG(QStringLiteral("Error LoadFileToBlob"), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  constexpr qint64 BlockSize = 0x100000;
  QByteArray bytes;
  while (!file.atEnd()) {
    const QByteArray block = file.read(BlockSize);
    if (block.isEmpty() && file.error() != QFile::NoError) {
      MSG(QStringLiteral("Error LoadFileToBlob"), QStringLiteral("Error!"), mbOK | mbIconError);
      return false;
    }
    bytes += block;
  }
  Blob = bytes;
  return true;
}

bool SaveFileFromBlob(const QByteArray& Blob, const QString& FileName)
{
  if (Blob.isEmpty()) {
    MSG(QStringLiteral("File for this field not found!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(Blob) != Blob.size() || !file.commit()) {
    MSG(QStringLiteral("Error SaveFileFromBlob"), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  return true;
}

QString CutTextToFieldSize(int Size, const QString& Text)
{
  if (Size < 0 || Text.size() <= Size) {
    return Text;
  }
  qsizetype length = Size;
  if (length > 0 && Text.at(length - 1).isHighSurrogate()) {
    --length;
  }
  return Text.left(length);
}
