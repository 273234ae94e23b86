#pragma once
// The backup archive: one ZIP file of a data folder (log databases, the user
// database, settings, filter and layout files) with the path-information
// entry "PathInfo.ini" that the restore tool reads. Written by the main
// program (shutdown and its backup command) and by the backup tool, on their
// main thread. Databases go in as checked copies made through SQLite's
// online backup, so another copy of the program may go on writing them. The
// archive is built in a staging folder beside its final name and takes that
// name only when complete and on disk, so a failed backup never looks like a
// good one and never displaces the previous archive. Failures are shown
// through MSG.

#include <QString>
#include <QStringList>

#include <functional>

// Receives the progress texts ("Begin create ZIP-file: ..."); may be empty.
using TBackupProgress = std::function<void(const QString& Text)>;

// Writes the archive ArchiveFileName of DataFolder. With RenamePrevious an
// existing archive of that name is kept as name + ".old" before the
// extension, once the new archive is complete. True when the archive was
// written; every failure has been shown. A database that cannot be copied
// whole fails the archive, and the message names it. A database another
// program holds for its exclusive use (an exclusive flock) is left out of
// the archive: a box names it, and so does LeftOut when given.
bool WriteBackupZip(const QString& ArchiveFileName, const QString& DataFolder, bool RenamePrevious,
                    const TBackupProgress& Progress = nullptr, QStringList* LeftOut = nullptr);

// The archive name the main program uses for the open log LogName in
// Folder: Folder/LogName_Backup.zip with DeletePrevBackup, else
// Folder/LogName_YYYYMMDD_HHMMSS.zip made unique with "_1", "_2", ...
QString BackupArchiveFileName(const QString& Folder, const QString& LogName, bool DeletePrevBackup);

// The contents of a settings file as archived: every line that holds a
// secret is left out, the plain value of a secret key (IsSecretSetting:
// passwords, Club Log's APIKey, QRZ.com's upload KEY) from an older settings
// file as well as any protected value, so the archive never carries one (a
// restore keeps the secrets of the machine it restores to).
QByteArray SettingsTextWithoutSecrets(const QByteArray& Text);
