#pragma once
// Whole-file work on SQLite databases: checked copies through the online
// backup API and VACUUM INTO, the integrity check, and the test for a file
// system shared over the network (where SQLite's locks cannot be trusted).
// A copy is made in a temporary file beside its target and replaces the target
// only when complete and checked, so a failure or a killed process never
// leaves a half copy in its place. Runs on the caller's thread; shows no box.

#include <QString>

class TSqlConnection;

// Opens FileName as an existing database and runs PRAGMA quick_check. False
// with Error set when the file is missing, not a database or damaged.
bool CheckDatabaseFile(const QString& FileName, QString* Error = nullptr);

// Copies the open database of Source into DestFile with the online backup
// API: into a temporary file in DestFile's folder, checked, then renamed over
// DestFile. On any failure DestFile is left as it was and false returned;
// also, at once, while Source itself is inside a transaction.
bool BackupDatabaseToFile(TSqlConnection& Source, const QString& DestFile, QString* Error = nullptr);

// VACUUM INTO a new file DestFile (which must not exist): a compacted copy.
bool VacuumIntoFile(TSqlConnection& Source, const QString& DestFile, QString* Error = nullptr);

// Replaces the content of Dest's database with the database in SourceFile,
// through the online backup API, as one transaction of Dest: other
// connections to Dest's file stay valid, and a failure or a killed process
// leaves Dest's content as it was. Busy is set when another connection kept
// the file locked past Dest's busy timeout.
bool CopyDatabaseInto(const QString& SourceFile, TSqlConnection& Dest, QString* Error = nullptr, bool* Busy = nullptr);

// The name of the network file system that holds Path (a file or folder; a
// missing file is looked up by its folder): "NFS", "SMB", "CIFS", ... Empty
// for a local file system or when it cannot be told.
QString NetworkFileSystemOf(const QString& Path);
// The network file system of a statfs() f_type, empty for any other.
QString NetworkFileSystemName(unsigned long FsType);
