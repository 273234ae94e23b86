#pragma once
// `TExpandedSortForm`, "Expanded sort": the log sorted by several fields in
// the order the operator lines them up; and `TAdvSForm`, "Search": the log's
// cursor moved to the first, next or previous QSO whose chosen field begins
// with a text. Both act on the log data module (ui/ViewTemplates.h does
// the work). Main thread only.

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class TLogDataModule;

class TExpandedSortForm : public QDialog {
  Q_OBJECT

public:
  // Fields: the field names of the log grid's columns.
  TExpandedSortForm(TLogDataModule& Module, const QStringList& Fields, QWidget* Parent = nullptr);

  QListWidget* AvailableFieldsList;
  QListWidget* SortOrderList;

  // "->" and "<-": the selected line to the other list.
  void MoveToSortOrder();
  void MoveToAvailable();
  // "Sort".
  void SortButtonClick();

private:
  TLogDataModule& FModule;
};

class TAdvSForm : public QDialog {
  Q_OBJECT

public:
  // AfterMove: the cursor of the log moved (the grid follows it); may be empty.
  TAdvSForm(TLogDataModule& Module, std::function<void()> AfterMove, QWidget* Parent = nullptr);

  QComboBox* FieldComboBox;
  QLineEdit* StringSearchEdit;

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void Search(int Move);

  TLogDataModule& FModule;
  std::function<void()> FAfterMove;
};
