#pragma once
// Setting and clearing the main filter of the active log. A filter may hold
// SQL the operator typed or a filter file brought (free conditions, their
// grouping), so before it is applied it is checked and tried out:
// - the condition must be one expression that nothing after it in the view's
//   query can change (no comment or quote left open, brackets that close);
// - the view's query with it, the very text the view runs, is prepared under
//   an SQLite authorizer that lets it read the log and nothing else: one
//   statement, no writes, no ATTACH or PRAGMA, no other table (besides the
//   club table of the database the filter itself attaches), and only the
//   functions of FilterFunctionNames;
// - that query is run once on a connection of its own off the main thread,
//   with a cap on the size of any value it makes and a soft cap on SQLite's
//   memory, while the wait window offers to cancel it; the view's count and
//   keys are then read under the same memory cap, wait window and cancel.
// The database a filter reads besides the log is attached by a bound path.
// Main thread only; failures are shown through MSG with their reason and
// leave the view and the log as they were.

#include "logstore/LogFilterSort.h"

#include <QString>
#include <QStringList>

#include <functional>

class TLogDataModule;
class TSqlConnection;

// The largest text or blob a filter may make: far above any value of a log,
// far below what would take the machine's memory.
inline constexpr int FilterValueLimit = 16 * 1024 * 1024;

// The functions a filter may call, in lower case: SQLite's core scalar and
// aggregate functions, its date and time functions, its maths functions and
// the system's own (SqliteFunctions.h).
const QStringList& FilterFunctionNames();

// Empty when Filter's condition on the log Table is one expression that
// reads only the log (and, with an attached database, its ClubMembers
// table); else why not. The attached database must be attached already
// (AttachFilterDatabase).
QString CheckFilterReadsLogOnly(TSqlConnection& Connection, const QString& Table, const TFilterData& Filter);

// Attaches File as FilterDatabaseSchema (read through a bound path; a file
// that does not exist is not created), replacing another file attached
// there; an empty File detaches. TSqlError when it fails.
void AttachFilterDatabase(TSqlConnection& Connection, const QString& File);

// How a filter's try-out shows while it lasts. Wait is called every
// FilterWaitInterval ms once the filter has run that long, with the wait
// text; true asks to cancel. Done follows the last Wait. Either may be empty
// (then the filter cannot be cancelled).
struct TFilterWait {
  std::function<bool(const QString& Text)> Wait;
  std::function<void()> Done;
};
inline constexpr int FilterWaitInterval = 100;

// Checks Filter and tries it out, makes it the module's main filter and
// reopens the log; false (with a message that says why, the filter and the
// view unchanged) when it is refused, cancelled or stopped at a limit.
bool SetLogMainFilter(TLogDataModule& Module, const TFilterData& Filter, const TFilterWait& Wait = {});
// Empties the main filter, detaches its database and reopens the log.
void ClearLogMainFilter(TLogDataModule& Module);
