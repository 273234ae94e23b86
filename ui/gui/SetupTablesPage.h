#pragma once
// The settings dialog's grid pages "Band Setup", "Mode Setup", "IOTA" and
// "RDA base": the band plan and modes of the open log database, the
// sub-modes, the three mode conversions and the RDA list of the user database
// and the IOTA list of the reference database. Every posted row is in its
// table at once, whichever button closes the dialog; a change of the band,
// mode or conversion tables is loaded into the band plan at once, so every
// frequency look-up follows it. Main thread only.

#include <QObject>
#include <QString>

class QTableView;
class QWidget;
class TQZIniFile;
class TSqlConnection;
class TSqlTableEditModel;

// The databases the pages edit; a null or closed one leaves its grids empty
// and greyed.
struct TSetupTableDatabases {
  TSqlConnection* Log = nullptr;        // Bands, Modes
  TSqlConnection* User = nullptr;       // SubModes, RDA and the conversions
  TSqlConnection* Reference = nullptr;  // IOTA
};

class TSetupTablePages : public QObject {
public:
  TSetupTablePages(const TSetupTableDatabases& Databases, TQZIniFile& MainIni, const QString& DataFolder,
                   QObject* Parent = nullptr);

  QWidget* BandPage = nullptr;
  QWidget* ModePage = nullptr;
  QWidget* IOTAPage = nullptr;
  QWidget* RDAPage = nullptr;

  // Null where the database is not open.
  TSqlTableEditModel* Bands = nullptr;
  TSqlTableEditModel* Modes = nullptr;
  TSqlTableEditModel* SubModes = nullptr;
  TSqlTableEditModel* LogModesToADIFModes = nullptr;
  TSqlTableEditModel* ADIFModesToLogModes = nullptr;
  TSqlTableEditModel* ExtProgModesToLogModes = nullptr;
  TSqlTableEditModel* IOTA = nullptr;
  TSqlTableEditModel* RDA = nullptr;

  // Fills the grids' pick lists from the band plan, the modes and the
  // profiles; the dialog calls it when shown.
  void FillPickLists();
  // Hands a cell still being edited to its table (OK does this).
  void PostPendingEdits();

  // The pop-up menu items.
  void ResetTable(TSqlTableEditModel* Model);
  void UpdateRDAList();
  void ChooseBandColor(int Row);
  void ChooseBandProfile(int Row);
  // "Are you sure?", then the row goes.
  void DeleteCurrentRow(QTableView* Grid);

  // The address of the RDA list (main settings, section RDA, key ListURL).
  QString RDAListAddress() const;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  TSqlTableEditModel* NewModel(TSqlConnection* Database, const QString& Table, const QStringList& Columns,
                               const QString& OrderBy);
  QTableView* NewGrid(const QString& Name, TSqlTableEditModel* Model);
  void CreateBandPage();
  void CreateModePage();
  void CreateListPages();
  void AddResetItem(QTableView* Grid, const QString& Caption);
  void ReloadBandPlan();

  TSetupTableDatabases FDatabases;
  TQZIniFile& FMainIni;
  QString FDataFolder;
};
