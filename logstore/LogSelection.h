#pragma once
// The log management behind the log selection windows: which tables of a log
// database are offered as logs, which names a new log may take, and opening,
// creating, renaming, deleting and copying logs of the open log database on
// the log data module's connection. Main thread only. Nothing here shows a
// box: each operation tells its caller what it refused, and failed
// statements pass to the caller as TSqlError.

#include <QString>
#include <QStringList>

#include <functional>

class TLogDataModule;
class TSqlConnection;

// The logs of an open log database as the log selection lists them: its log
// tables (LogTableNames, so never Bands or Modes) less the per-log statistics
// tables, whose names contain "_DXCCStat".
QStringList SelectableLogNames(TSqlConnection& Connection);

// A character a new log name may hold: A-Z, a-z, 0-9 and "_".
bool IsLogNameLetter(QChar Letter);
// Bands or Modes, in any letter case: the tables every log database holds.
bool IsReservedLogName(const QString& Name);
// A name a new log may take: not empty, only IsLogNameLetter characters and
// not reserved.
bool IsValidNewLogName(const QString& Name);

// Name is the module's active log (letter case ignored, as table names are).
bool IsActiveLog(const TLogDataModule& Module, const QString& Name);

// What a log operation refused, or lsrDone.
enum TLogSelectionResult {
  lsrDone,
  // The name to open or the new name is empty.
  lsrEmptyName,
  // Bands or Modes, or a new name with other characters than IsLogNameLetter.
  lsrInvalidName,
  // The operation may not act on the active log.
  lsrActiveLog,
  // No log is active to copy into.
  lsrNoActiveLog,
};

// The Open step of the log selection: the log is EditText when it is not
// empty, else Selected. A log the database already holds is taken under its
// stored name; any other valid name is created as a new, empty log. On
// lsrDone LogName holds the log to make active. TSqlError when creating fails.
TLogSelectionResult PrepareLogToOpen(TLogDataModule& Module, const QString& EditText, const QString& Selected,
                                     QString& LogName);

// Renames the log OldName to NewName, never the active log. SQLite keeps the
// index names of a renamed table, and the log's index names begin with the
// log's name, so they are built anew under NewName in the same transaction;
// otherwise a later log named OldName would silently go without its indexes.
// TSqlError when OldName is no log or NewName is taken.
TLogSelectionResult RenameLog(TLogDataModule& Module, const QString& OldName, const QString& NewName);

// Drops the log Name with its indexes, never the active log. TSqlError when
// Name is no log of the database.
TLogSelectionResult DeleteLog(TLogDataModule& Module, const QString& Name);

// After each copied row: the number of rows added so far; true asks the copy
// to end after that row.
using TCopyLogProgress = std::function<bool(int Added)>;

struct TCopyLogResult {
  TLogSelectionResult Result = lsrDone;
  int Added = 0;
  // The operator asked to stop.
  bool Broken = false;
  // The text of the failed statement that ended the copy; empty when none.
  QString Error;
};

// The rows of a log that are no QSOs and that a copy leaves behind: the
// stored statistics of the source log and those of older versions.
extern const char* const CopySkippedCalls[5];

// Copies every QSO of SourceLog into the active log, in key order, as one
// transaction: all columns but KeyField (the active log gives new keys) and
// Photo (pictures stay with their log); picture-like (blob) values are
// inserted empty. Rows whose Call is one of CopySkippedCalls are skipped. A
// failed insert ends the copy with its text in Error; the rows added before
// it, like those of a copy broken off by Progress, are kept.
TCopyLogResult CopyAllQSOToActiveLog(TLogDataModule& Module, const QString& SourceLog,
                                     const TCopyLogProgress& Progress);
