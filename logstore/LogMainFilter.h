#pragma once
// Setting and clearing the main filter of the active log. A filter may hold
// SQL the operator typed or a filter file brought (free conditions, their
// grouping), so before it is applied the whole condition is prepared under
// an SQLite authorizer that lets it read the log and nothing else: one
// statement, no writes, no ATTACH or PRAGMA, no other table (besides the
// club table of the database the filter itself attaches). The database a
// filter reads besides the log is attached by a bound path. Main thread
// only; failures are shown through MSG and leave the view as it was.

#include "logstore/LogFilterSort.h"

#include <QString>

class TLogDataModule;
class TSqlConnection;

// Empty when Filter's condition on the log Table reads only the log (and,
// with an attached database, its ClubMembers table); else why not. The
// attached database must be attached already (AttachFilterDatabase).
QString CheckFilterReadsLogOnly(TSqlConnection& Connection, const QString& Table, const TFilterData& Filter);

// Attaches File as FilterDatabaseSchema (read through a bound path; a file
// that does not exist is not created), replacing another file attached
// there; an empty File detaches. TSqlError when it fails.
void AttachFilterDatabase(TSqlConnection& Connection, const QString& File);

// Checks Filter, makes it the module's main filter and reopens the log;
// false (with a message, the filter and the view unchanged) when it is
// refused or the log cannot take it.
bool SetLogMainFilter(TLogDataModule& Module, const TFilterData& Filter);
// Empties the main filter, detaches its database and reopens the log.
void ClearLogMainFilter(TLogDataModule& Module);
