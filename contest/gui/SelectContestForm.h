#pragma once
// `TSelectContestForm`, "Create or Select Contest": the configurations of
// the data folder's Contests folder, to open one or to name a new one.
// Main thread, modal.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QWidget;

class TSelectContestForm : public QDialog {
public:
  // NewName: the panel "Enter New Contest name:" is shown and the list only
  // tells which names are taken.
  TSelectContestForm(bool NewName, QWidget* Parent = nullptr);

  // The chosen or new name after OK.
  QString ContestName() const { return FName; }
  QListWidget* ContestList() const { return FList; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  // OK: checks the name and closes with it, or stays open with a message.
  void OKButtonClick();

private:
  bool FNewName;
  QListWidget* FList;
  QWidget* FNamePanel;
  QLineEdit* FNameEdit;
  QString FName;
};

// The configuration names: the sub-folders of <data folder>Contests, sorted.
QStringList ExistingContests();
