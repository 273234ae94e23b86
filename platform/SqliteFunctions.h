#pragma once
// The SQL functions the system's queries use that SQLite lacks, registered on
// every connection by TSqlConnection::Open. Dates and times are day serials
// (days since 1899-12-30, the time of day as the fraction); hour, minute and
// second are taken after rounding the time to whole seconds. NULL in gives
// NULL out. Pure functions; safe on any connection's thread.

#include <QStringList>

struct sqlite3;

// Registers Hour, Minute, Second, Year, Month, Day, Int and Len. False when
// SQLite refused one.
bool RegisterSqlFunctions(sqlite3* Db);
// The names RegisterSqlFunctions registers.
QStringList SqlFunctionNames();
