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
// by windows above this one.
class TInternalCallbookPeer {
public:
  virtual ~TInternalCallbookPeer() = default;
  virtual QString File() const = 0;
  // Makes the file and its table when missing; false when it cannot.
  virtual bool Create(const QString& FileName) = 0;
  // Puts the grid's saved column layout back (after each load of the rows).
  virtual void RestoreColumns(QTableView& Grid) = 0;
  // "Setup columns": the column set-up dialog, which keeps the layout.
  virtual void SetupColumns(QTableView& Grid) = 0;
  // "Add all calls from Log to internal Callbook" and "Load from *.mdb
  // file": fill the open callbook from a source the operator chooses.
  virtual void AddCallsFromLog(QWidget* Parent, TSqlConnection& Callbook) = 0;
  virtual void LoadFromDatabaseFile(QWidget* Parent, TSqlConnection& Callbook) = 0;
};

class TInternalCallbookForm : public TCaptionPanelForm {
public:
  // Without a peer there is no callbook: the grid stays empty and the
  // peer's menu items are greyed.
  explicit TInternalCallbookForm(TInternalCallbookPeer* Peer = nullptr, QWidget* Parent = nullptr);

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
  // Runs one of the peer's fills on the open callbook and shows the table again.
  void FillCallbook(void (TInternalCallbookPeer::*Fill)(QWidget* Parent, TSqlConnection& Callbook));

private:
  void RowChosen(int Row);
  QStringList EditValues() const;
  bool WithCallbook(const std::function<void(TSqlConnection& Callbook)>& Work);
  qint64 CurrentKey() const;
  QString CallbookFile() const;

  TInternalCallbookPeer* FPeer;
};

// Registers "TInternalCallbookForm" with the program's peer.
void RegisterInternalCallbookForm(TInternalCallbookPeer* Peer);
