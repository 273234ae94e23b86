#pragma once
// `TDeleteQSOForm`, the "Delete" dialog of the log grid: shows the QSOs that
// "Delete" would remove (the selected QSOs, or the current QSO when none is
// selected) in the log grid's column layout, and deletes them. Opened
// application-modal by the grid window; it does its work itself and closes.
// Main thread only; reads its rows in pages like the grid and holds no
// statement open.

#include "logstore/LogRows.h"

#include <QDialog>

class QPushButton;
class QTableView;
class TLogDataModule;
class TLogGridModel;
class TQSOSave;
class TQZIniFile;

class TDeleteQSOForm : public QDialog {
  Q_OBJECT

public:
  // ViewSettings may be null (the default layout). The selected QSOs go
  // through Save's delete; the current QSO is the grid's own command, asked
  // for by DeleteCurrentRequested.
  TDeleteQSOForm(TLogDataModule& Module, TQSOSave& Save, TQZIniFile* ViewSettings, qint64 CurrentKey,
                 QWidget* Parent = nullptr);

  QTableView* GridLog() const { return FGrid; }
  TLogGridModel* Model() const { return FModel; }
  QPushButton* DeleteButton() const { return FDelete; }
  QPushButton* CancelButton() const { return FCancel; }
  // The selected QSOs are shown (else the current QSO).
  bool SelectedMode() const { return FSelected; }

  // "Delete": removes the QSOs shown and closes the dialog.
  void DeleteButtonClick();

signals:
  // "Delete" on the current QSO: the grid confirms and deletes it.
  void DeleteCurrentRequested();

private:
  void OpenRows();

  TLogDataModule& FModule;
  TQSOSave& FSave;
  qint64 FCurrentKey;
  TLogRows FRows;
  TLogGridModel* FModel = nullptr;
  QTableView* FGrid = nullptr;
  QPushButton* FDelete = nullptr;
  QPushButton* FCancel = nullptr;
  bool FSelected = false;
};
