#pragma once
// The SQL functions the system's queries use that SQLite lacks, registered on
// every connection by TSqlConnection::Open. Dates and times are day serials
// (days since 1899-12-30, the time of day as the fraction); hour, minute and
// second are taken after rounding the time to whole seconds. NULL in gives
// NULL out. Pure functions; safe on any connection's thread. With them goes
// SQLite's NOCASE collation in a faster form of the same order.

#include <QStringList>

struct sqlite3;

// Registers Hour, Minute, Second, Year, Month, Day, Int and Len, and NOCASE
// as SqlNoCaseCompare. False when SQLite refused one.
bool RegisterSqlFunctions(sqlite3* Db);
// SQLite's own NOCASE order, byte for byte (ASCII letters folded, every other
// byte as it is, a zero byte in A ending the comparison as SQLite's does),
// only faster: the stored indexes of every log are in that order, and the
// bulk loads spend much of their time comparing their keys. The sign is
// SQLite's; the size may differ.
int SqlNoCaseCompare(const char* A, int SizeA, const char* B, int SizeB);
// The names RegisterSqlFunctions registers.
QStringList SqlFunctionNames();
