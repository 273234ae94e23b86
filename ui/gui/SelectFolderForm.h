#pragma once
// `TSelectFolderForm`: the folder choice of the settings dialog, a tree of
// the file system's folders with OK and Cancel. Main thread only.

#include <QDialog>

class QFileSystemModel;
class QTreeView;

class TSelectFolderForm : public QDialog {
  Q_OBJECT

public:
  // Starts at StartFolder, or at FallbackFolder when that is empty or
  // cannot be opened.
  TSelectFolderForm(const QString& Caption, const QString& StartFolder, const QString& FallbackFolder,
                    QWidget* Parent = nullptr);

  QString SelectedFolder() const;
  QTreeView* FolderList() const { return FTree; }
  void SelectFolder(const QString& Folder);

private:
  QFileSystemModel* FModel = nullptr;
  QTreeView* FTree = nullptr;
};

// The dialog modally: the chosen folder on OK, Default on Cancel.
QString SelectFolder(const QString& Caption, const QString& StartFolder, const QString& FallbackFolder,
                     const QString& Default, QWidget* Parent);
