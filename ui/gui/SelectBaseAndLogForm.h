#pragma once
// `TSelectBaseAndLogForm`, the modal "Select Base and Log" window: the
// operator picks a log database file and one of its logs, for the windows
// that import from another log database (QSL managers, import setups, the
// internal callbook). It reads the file's table names on a connection of its
// own, which it closes when it ends; it never writes. Main thread only.

#include "platform/SqliteDatabase.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TSelectBaseAndLogForm : public QDialog {
public:
  explicit TSelectBaseAndLogForm(QWidget* Parent = nullptr);
  ~TSelectBaseAndLogForm() override;

  QLineEdit* FilenameEdit;
  QPushButton* BrowseButton;
  QGroupBox* LogsGroupBox;
  QListWidget* TablesListBox;
  QPushButton* OKButton;
  QPushButton* CloseButton;
  TSqlConnection LogConnection;

  // Set when the window ends with OK: the file and the chosen log.
  QString SelectBaseName;
  QString SelectLogName;

  // Puts FileName into FilenameEdit and lists its logs; "Error open
  // DataBase!" when it does not open as a log database.
  void OpenBaseFile(const QString& FileName);
  // Browse: the open dialog, then OpenBaseFile.
  void BrowseButtonClick();
  // OK: nothing while no log is selected.
  void OKButtonClick();

  void done(int Result) override;
};
