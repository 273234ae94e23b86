#pragma once
// Whole-file work on SQLite databases: checked copies through the online
// backup API and VACUUM INTO, the integrity check, and the test for a file
// system shared over the network (where SQLite's locks cannot be trusted).
// A copy is made in a staging folder beside its target and replaces the
// target only when complete and checked, so a failure or a killed process
// never leaves a half copy in its place (and the next copy removes what a
// killed one left). Runs on the caller's thread; shows no box.

#include <QString>
#include <QtGlobal>

#include <functional>

class TFileRenamer;
class TSqlConnection;

// Opens FileName as an existing database and runs PRAGMA quick_check. False
// with Error set when the file is missing, not a database or damaged.
bool CheckDatabaseFile(const QString& FileName, QString* Error = nullptr);

// Copies the open database of Source into DestFile with the online backup
// API: into a staging folder beside DestFile, checked, then renamed over
// DestFile once on disk. On any failure DestFile is left as it was and false
// returned; also, at once, while Source itself is inside a transaction.
// Renamer, when given, puts the copy in place (TStagingFolder).
bool BackupDatabaseToFile(TSqlConnection& Source, const QString& DestFile, QString* Error = nullptr,
                          TFileRenamer* Renamer = nullptr);
// The same for the database file SourceFile, read over a connection of its
// own; false also when SourceFile cannot be opened.
bool BackupDatabaseFileToFile(const QString& SourceFile, const QString& DestFile, QString* Error = nullptr);

// VACUUM INTO a new file DestFile (which must not exist): a compacted copy.
bool VacuumIntoFile(TSqlConnection& Source, const QString& DestFile, QString* Error = nullptr);

// The data version of the database file open on Connection as its last
// transaction found it (what PRAGMA data_version reports, read without a
// transaction of its own): it changes with every commit to the file.
quint32 DatabaseDataVersion(TSqlConnection& Connection);

// What CopyDatabaseInto did.
enum TCopyIntoResult {
  cirCopied,
  cirBusy,     // another connection kept the file locked past Dest's busy timeout
  cirChanged,  // something was committed to the file after DataVersion
  cirFailed,
};

// Replaces the content of Dest's database with the database in SourceFile,
// through the online backup API, as one transaction of Dest: other
// connections to Dest's file stay valid, and a failure or a killed process
// leaves Dest's content as it was. Only when nothing was committed to the
// file since Dest saw DataVersion (DatabaseDataVersion): checked once Dest
// holds the file's exclusive lock, before a page is written. ReleaseLock,
// when given, lets go of the caller's own lock on the file (another
// connection's) right before Dest takes it, so the gap is as short as can be.
TCopyIntoResult CopyDatabaseInto(const QString& SourceFile, TSqlConnection& Dest, quint32 DataVersion,
                                 QString* Error = nullptr, const std::function<void()>& ReleaseLock = nullptr);

// The name of the network file system that holds Path (a file or folder; a
// missing file is looked up by its folder): "NFS", "SMB", "CIFS", ... Empty
// for a local file system or when it cannot be told.
QString NetworkFileSystemOf(const QString& Path);
// The network file system of a statfs() f_type, empty for any other.
QString NetworkFileSystemName(unsigned long FsType);
