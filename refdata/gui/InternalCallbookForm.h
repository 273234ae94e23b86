#pragma once
// `TInternalCallbookForm` ("Internal Callbook"): the operator's own callbook,
// DATA/CallBook.mdb of the data folder, table Calls (Call, Name, QTH, Via,
// State, County, WWLoc): a grid with a search by the start of the call and
// edit fields to add, change and delete entries. Main thread only.

#include "controls/gui/CaptionPanelQZ.h"

#include <array>
#include <functional>

class QLineEdit;
class QMenu;
class QTableView;
class TSqlConnection;
class TSqlRowsModel;

// The callbook's file, made when missing, and the grid menu's items served
// by windows above this one; set at start-up. An unset item stays greyed.
struct TInternalCallbookHooks {
  std::function<QString()> File;
  // Makes the file and its table when missing; false when it cannot.
  std::function<bool(const QString& FileName)> Create;
  // Puts the grid's saved column layout back (after each load of the rows).
  std::function<void(QTableView& Grid)> RestoreColumns;
  // "Setup columns": the column set-up dialog, which keeps the layout.
  std::function<void(QTableView& Grid)> SetupColumns;
  // "Add all calls from Log to internal Callbook" and "Load from *.mdb
  // file": fill the open callbook from a source the operator chooses.
  std::function<void(QWidget* Parent, TSqlConnection& Callbook)> AddCallsFromLog;
  std::function<void(QWidget* Parent, TSqlConnection& Callbook)> LoadFromDatabaseFile;
};
TInternalCallbookHooks& InternalCallbookHooks();

class TInternalCallbookForm : public TCaptionPanelForm {
public:
  explicit TInternalCallbookForm(QWidget* Parent = nullptr);

  // Call, Name, QTH, Via, State, County, WWLoc.
  std::array<QLineEdit*, 7> Edits;
  QLineEdit* FindEdit;
  QTableView* Grid;
  TSqlRowsModel* Rows;
  QMenu* GridMenu;

  void ShowTable();
  void FindCall(const QString& Text);
  void AddButtonClick();
  void DeleteButtonClick();
  void SaveButtonClick();
  void ClearFieldsButtonClick();
  void DeleteAllCalls();
  // Runs a fill hook on the open callbook and shows the table again.
  void FillCallbook(const std::function<void(QWidget* Parent, TSqlConnection& Callbook)>& Fill);

private:
  void RowChosen(int Row);
  void WithGrid(const std::function<void(QTableView& Grid)>& Hook);
  QStringList EditValues() const;
  bool WithCallbook(const std::function<void(TSqlConnection& Callbook)>& Work);
  qint64 CurrentKey() const;
};

// Registers "TInternalCallbookForm".
void RegisterInternalCallbookForm();
