#pragma once
// What the main form does with the open log database when the program ends:
// compact it, which only the copy of the program that owns the log does, and
// write the exit copy of it. Main thread, during the shutdown; each step
// shows its own failure through MSG and never stops the shutdown.

#include "logstore/BackupArchive.h"

#include <QString>

class TLogBase;
class TSqlConnection;

// Closes the log's Connection and compacts the log file when this copy owns
// it (or can take its ownership lock now): a copy that does not own the log
// leaves it to the owner, which still has it open, and a log open for
// reading only is not touched. False when nothing was compacted.
bool CompactLogAtShutdown(TLogBase& Base, TSqlConnection& Connection);

// Writes the exit copy CopyFile of the log database DataBaseFile through the
// online backup: checked, and put in place of an earlier copy of that name
// only when whole, so a failure or a killed process keeps the earlier one.
// Progress gets "Begin copy Database to: " and "End copy Database to: " with
// the file. A folder that cannot be made shows "Can not create directory:";
// a failed copy "Cannot copy Database to file: " with the cause.
bool WriteExitBackupCopy(const QString& DataBaseFile, const QString& CopyFile, const TBackupProgress& Progress);
