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

// The callbook's file, made when missing; set at start-up.
struct TInternalCallbookHooks {
  std::function<QString()> File;
  // Makes the file and its table when missing; false when it cannot.
  std::function<bool(const QString& FileName)> Create;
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

private:
  void RowChosen(int Row);
  QStringList EditValues() const;
  bool WithCallbook(const std::function<void(TSqlConnection& Callbook)>& Work);
  qint64 CurrentKey() const;
};

// Registers "TInternalCallbookForm".
void RegisterInternalCallbookForm();
