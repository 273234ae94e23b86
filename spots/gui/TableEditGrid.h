#pragma once
// The editing grid that the telnet server and login-script windows share: an
// engine table shown in a grid that edits it in place, with "Insert line"
// (appends an empty row) and "Delete line" or Ctrl+Delete (asks "Are you
// sure?" and deletes the current row). Main thread only; the table outlives
// the grid.

#include <QWidget>

class QPushButton;
class QTableView;
class TVolgaTable;
class TVolgaTableModel;

class TTableEditGrid : public QWidget {
public:
  TTableEditGrid(TVolgaTable& Table, QWidget* Parent);

  // "Insert line": an empty row, its first cell in edit.
  void InsertLine();
  // "Delete line": the current row, after "Are you sure?".
  void DeleteLine();
  // Makes the table's current record the grid's current row, in the
  // column of the current cell.
  void ShowCurrentRecord();
  // Hands the text of an open cell editor to the table and posts the row.
  void PostPendingEdit();

  QTableView* Grid() const { return FGrid; }
  QPushButton* InsertButton() const { return FInsert; }
  QPushButton* DeleteButton() const { return FDelete; }

private:
  // The grid's current row becomes the table's current record; false when
  // there is none.
  bool TakeCurrentRow();

  TVolgaTable& FTable;
  TVolgaTableModel* FModel = nullptr;
  QTableView* FGrid = nullptr;
  QPushButton* FInsert = nullptr;
  QPushButton* FDelete = nullptr;
};
