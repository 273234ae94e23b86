#pragma once
// The work of the backup creation tool: where it keeps its settings and
// which archive it writes. The archive itself is written by WriteBackupZip
// (logstore/BackupArchive.h), the routine the main program uses too.
// Main thread only (failures are shown through MSG).

#include <QString>
#include <QStringList>

// The tool's work folder, with a trailing "/": the program folder when it is
// writable, else the per-user data folder.
QString BackupToolWorkFolder(const QString& ProgramFolder);

// The tool's settings file: INI/ArchiveCreate.ini of the work folder.
QString ArchiveCreateSettingsFile(const QString& WorkFolder);

// The folder a first start offers for the archives: the home folder.
QString DefaultBackupFolder();

// The outcome of one backup: the archive's name, whether it was written, and
// the databases another program held, which are not in it.
struct TBackupOutcome {
  QString ArchiveFileName;
  bool Written = false;
  QStringList LeftOut;
  // 0 for a whole archive; 1 when it failed or is missing a database.
  int ExitCode() const { return Written && LeftOut.isEmpty() ? 0 : 1; }
};

// Writes the archive of DataFolder into BackupFolder: "Zelqo_Backup.zip"
// with DeleteOldBackup (the previous one kept as "Zelqo_Backup.old.zip"),
// else "Zelqo_YYYYMMDD_HHMMSS.zip" made unique with "_1", "_2", ...
TBackupOutcome CreateBackup(const QString& BackupFolder, const QString& DataFolder, bool DeleteOldBackup);
