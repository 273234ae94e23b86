#pragma once
// The log tables of a log database: which names may name a log, the table
// and index layout of a new log, bringing old log tables and the band table up
// to the current model, and dropping and rebuilding a log's secondary
// indexes around a bulk load. Every log name is checked here before it
// reaches SQL and is always quoted. Called by the log data module on the main
// thread (the upgrade on its own connection); errors of whole statements are
// thrown as TSqlError, column upgrade failures are shown and skipped.

#include <QString>
#include <QStringList>

#include <bitset>

class TSqlConnection;

// A name that may name a log: a valid SQL name (IsValidSqlName) that is no
// settings-file key breaker ("=", "/", "\") and not one of the band and mode
// tables every log database holds.
bool IsValidLogName(const QString& Name);

// The CREATE TABLE statement of a log: the counter key KeyField, then the
// log fields 1..99 in model order with their column types.
QString CreateLogTableSQL(const QString& TableName);
// The secondary indexes of a log: call with date and time, Country, State,
// County, and date with time for the default sort; each name begins with the
// table's name, so two logs in one file never share an index name.
QStringList CreateLogIndexesSQL(const QString& TableName);
QStringList LogIndexNames(const QString& TableName);
// Drops the indexes of LogIndexNames that exist, and those of an earlier
// layout (the call-only index).
void DropLogIndexes(TSqlConnection& Connection, const QString& TableName);
// Drops the indexes a bulk load into an empty log builds afterwards (those
// whose keys arrive in no order); CreateLogIndexes makes them again.
void DropBulkLoadIndexes(TSqlConnection& Connection, const QString& TableName);
// Creates the missing indexes of a log (their sorts on helper threads) and
// drops those of an earlier layout that they replace.
void CreateLogIndexes(TSqlConnection& Connection, const QString& TableName);

// Creates an empty log with its indexes, as one transaction. TSqlError for a
// name that IsValidLogName refuses, for a table that exists, or when SQLite
// fails.
void CreateLogTable(TSqlConnection& Connection, const QString& TableName);

// The prepared INSERT of one QSO: every log field 1..99 as the parameter
// ":" + its name.
QString InsertLogSQL(const QString& TableName);

// Parameters of one row of BatchInsertLogSQL: the fields 1..99, the
// KeyField, the ADIF text column.
inline constexpr int BatchInsertRowParams = 101;
// The columns of those parameters (from 0) that an insert names.
using TInsertColumns = std::bitset<BatchInsertRowParams>;
// The INSERT of Rows QSOs in one statement: row R (from 0) binds field I
// (1..99) as parameter R * 101 + I, its KeyField as R * 101 + 100 and its
// ADIF text (ADIFExtraColumn) as R * 101 + 101. A row the table refuses
// stops the statement and keeps the rows before it (OR FAIL): the rows need
// no statement journal. With Columns only those columns are named (and
// their parameters used); the others take their defaults.
QString BatchInsertLogSQL(const QString& TableName, int Rows, const TInsertColumns& Columns = TInsertColumns().set());

// The log tables of an open database (all tables but Bands, Modes and those
// whose names IsValidLogName refuses), in creation order.
QStringList LogTableNames(TSqlConnection& Connection);

// Brings every log table of FileName that lacks the newest column (HamlogR)
// up to the field model: adds the missing columns and indexes, after a dated
// ".old" copy of the file taken once per call, then compacts the file. A
// column of another kind cannot be changed in place; it is reported ("Error
// change type/size for field ...") and left. False when the file cannot be
// opened or read. A current log that still has an index of an earlier layout
// gets the indexes that replace it (a failure there is written to the
// program log and leaves the log as it was).
bool UpgradeLogTables(const QString& FileName);

// Adds the column TrxMode to an old Bands table and fills it from each row's
// Mode and LowFreq. Nothing without a Bands table or when it has the column.
void UpgradeBandsTable(TSqlConnection& Connection);
// The radio mode of a band-plan row: CW, FM and AM stay; SSB is LSB below
// 10 MHz and USB above; every other mode DIG_L below 10 MHz, DIG_U above.
QString TrxModeForBandRow(const QString& Mode, double LowFreq);
