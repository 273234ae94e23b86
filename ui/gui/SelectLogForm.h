#pragma once
// `TSelectLogForm`, the modal "Select log" window: opens or creates a log of
// the open log database and renames, deletes or copies the other logs, through
// the log management of logstore/LogSelection.h on the log data module's
// connection. RunLogSelection is the main form's "New/Open log in database"
// command. Main thread only; the window never changes the active log itself.

#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class TLogDataModule;

class TSelectLogForm : public QDialog {
public:
  explicit TSelectLogForm(TLogDataModule& Module, QWidget* Parent = nullptr);
  ~TSelectLogForm() override;

  QListWidget* TablesListBox;
  QLineEdit* NewLogNameEdit;
  QPushButton* OpenButton;
  QPushButton* RenameButton;
  QPushButton* DeleteButton;
  QPushButton* CopyButton;
  QPushButton* CancelButton;

  // The log chosen with Open (set when the window ends with OK).
  QString SelectedLogName;

  // A log must be chosen: Cancel, Rename, Delete and the copy are hidden,
  // and Esc no longer ends the window.
  void HideManagementButtons();
  // Fills TablesListBox with the logs of the database and selects the active
  // one.
  void FillLogList();

  void OpenButtonClick();
  void RenameButtonClick();
  void DeleteButtonClick();
  void CopyButtonClick();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  QString SelectedLog() const;
  void FinishCopy();

  TLogDataModule& FModule;
};

// The "New/Open log in database" command: shows the window modally (without
// the management buttons when FromMenu is false, at start-up) and, when it
// ends with OK, makes the chosen log the active log. True when a log was
// chosen and made active.
bool RunLogSelection(TLogDataModule& Module, bool FromMenu, QWidget* Parent = nullptr);
