#pragma once
// The window of ArchiveRestore, "Zelqo: Restore backup": the archive's name,
// its files with a tick each, the restore folder, Restore and Exit. Every
// change of the archive's name reads the archive again. Main thread only.

#include "backup/BackupRestore.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

class TArchiveRestoreForm : public QWidget {
public:
  explicit TArchiveRestoreForm(const QString& ProgramFolder);

  QLineEdit* BackupFilenameEdit;
  QPushButton* OpenBackupButton;
  QTableWidget* ArchivFilesGrid;
  QLineEdit* RestorePathEdit;
  QPushButton* ChangeRestorePathButton;
  QPushButton* RestoreButton;
  QPushButton* ExitButton;

  // The file dialog for the archive, in the backup folder of the settings.
  void OpenBackup();
  TBackupRestore& Archive() { return FArchive; }

private:
  void ReadArchive();
  void FillGrid();
  void ChangeRestorePath();
  void TickChanged(int Row);

  TBackupRestore FArchive;
};
