#include "backup/BackupCreate.h"

#include "logstore/BackupArchive.h"
#include "ui/DataFolder.h"

#include <QDir>

QString BackupToolWorkFolder(const QString& ProgramFolder)
{
  return ChooseDataFolder(QString(), ProgramFolder);
}

QString ArchiveCreateSettingsFile(const QString& WorkFolder)
{
  return WorkFolder + QStringLiteral("INI/ArchiveCreate.ini");
}

QString DefaultBackupFolder()
{
  return QDir::homePath();
}

TBackupOutcome CreateBackup(const QString& BackupFolder, const QString& DataFolder, bool DeleteOldBackup)
{
  TBackupOutcome outcome;
  outcome.ArchiveFileName = BackupArchiveFileName(BackupFolder, QStringLiteral("Zelqo"), DeleteOldBackup);
  outcome.Written = WriteBackupZip(outcome.ArchiveFileName, DataFolder, DeleteOldBackup, nullptr, &outcome.LeftOut);
  return outcome;
}
