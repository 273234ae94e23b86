#pragma once
// The database helpers every log and reference database goes through: open a
// file as a connection, create an empty database, compact it, create, drop and
// copy tables, store files in blob fields, and the mapping of the old
// engine's column types to SQLite's. Main thread; a worker thread opens its
// own connection with CreateADOConnection. Opening errors are shown through
// MSG; TSqlError passes to the caller only where the header says so.

#include "platform/SqliteDatabase.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// The SQLite column type of a column type text of the old engine's DDL:
// "VARCHAR (50)", "YESNO", "COUNTER", "DATE", "MEMO", ... Text types become
// TEXT (their size is kept by the field model and enforced by
// CutTextToFieldSize), Yes/No columns INTEGER NOT NULL DEFAULT 0, dates and
// times REAL day serials, counters the never-reused AUTOINCREMENT key.
QString JetTypeToSqlite(const QString& JetType);

// One column of CREATE TABLE or ALTER TABLE ADD COLUMN: the quoted name and
// the mapped type. Text columns compare without letter case, as the old
// engine did.
QString SqlColumnDefinition(const QString& Name, const QString& JetType);

// Opens FileName on Connection. A missing file shows "OpenADOConnection
// error!\r\nFile not found: <...>" and leaves an open connection untouched;
// a file that does not open as a database shows "...Can not open: <...>" and
// leaves the connection closed. Never creates a file.
bool OpenADOConnection(TSqlConnection& Connection, const QString& FileName);
// A new connection opened by OpenADOConnection, or null.
std::unique_ptr<TSqlConnection> CreateADOConnection(const QString& FileName);

// Creates an empty database file; ErrorText is empty on success. An existing
// file is never replaced.
void CreateJetDatabase(const QString& FileName, QString& ErrorText);

// Compacts the database file. Connection, when given, is closed first and,
// with Reopen, opened again afterwards. The compacted copy is made in a
// temporary file beside it while no other connection can commit, checked,
// and copied back as one transaction, so the original stays as it was on any
// error or when the process dies. A file that another program keeps locked,
// or commits to before the copy goes back, is left alone without a message
// (and the connection stays closed). False when nothing was compacted.
bool CompactJetDatabase(const QString& FileName, TSqlConnection* Connection, bool Reopen);

// Creates TableName with the counter key KeyField and the columns of Columns
// (old-engine DDL, "Name VARCHAR(10), LowFreq FLOAT"), then runs each line of
// ExtraStatements, unless the table exists. Errors show "Error CREATE TABLE: ".
void CreateTableInDatabase(const QString& FileName, const QString& TableName, const QString& KeyField,
                           const QString& ExtraStatements, const QString& Columns);
// Drops the table when it exists (true). TSqlError passes to the caller.
bool DropTableInDatabase(const QString& FileName, const QString& TableName);
// Letter case is ignored. TSqlError passes to the caller.
bool TableExists(TSqlConnection& Connection, const QString& TableName);
// False also when the database cannot be opened.
bool TableExistsInDatabase(const QString& FileName, const QString& TableName);
// Removes from Names every table that FileName does not hold.
void RemoveMissingTables(const QString& FileName, QStringList& Names);
// Copies SourceTable's columns and indexes (and, with UseSelectInto, its
// rows) into DestTable of DestFile, unless DestTable exists there. Index names
// are prefixed with DestTable. TSqlError passes to the caller.
void CopyTableToDatabase(const QString& SourceFile, const QString& SourceTable, const QString& DestFile,
                         bool UseSelectInto, const QString& DestTable);

// The bytes of a file for a blob or memo field. "Error LoadFileToBlob" on
// failure.
bool LoadFileToBlob(QByteArray& Blob, const QString& FileName);
// Writes a blob or memo field to a file, whole or not at all. An empty field
// shows "File for this field not found!" and writes nothing.
bool SaveFileFromBlob(const QByteArray& Blob, const QString& FileName);

// Text cut to Size characters (never inside a surrogate pair): the one place
// where text longer than its column's size is shortened.
QString CutTextToFieldSize(int Size, const QString& Text);
