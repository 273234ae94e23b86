#pragma once
// The window of ArchiveCreate, "Create log backup": the data folder to back
// up, the folder for the archive, "Delete old backup", Create and Exit.
// Keeps its place and the three choices in INI/ArchiveCreate.ini of the work
// folder. Main thread only.

#include "backup/BackupCreate.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TQZIniFile;

class TArchiveCreateForm : public QWidget {
public:
  explicit TArchiveCreateForm(const QString& ProgramFolder);
  ~TArchiveCreateForm() override;

  QLineEdit* BackupFileDirectoryEdit;
  QLineEdit* ConfigDirectoryEdit;
  QCheckBox* DeleteOldBackupCheckBox;
  QPushButton* CreateButton;
  QPushButton* ExitButton;

  // Writes the archive, shows its folder and closes the window.
  void CreateBackupAndClose();
  // The program's exit status: non-zero after a failed or partial backup.
  int ExitCode() const { return FExitCode; }

private:
  QLineEdit* AddFolderRow(class QGridLayout* Grid, int Row, const QString& Label, const QString& Name);

  QString FWorkFolder;
  std::unique_ptr<TQZIniFile> FIniFile;
  int FExitCode = 0;
};
