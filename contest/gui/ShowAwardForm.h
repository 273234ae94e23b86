#pragma once
// The "Award" window: one award's references against the selected logs, by
// bands or by modes, each cell "Cfm", "Snt" or "Wkd" (or the QSL methods'
// marks), filtered by bands, modes, propagation, continents, operators,
// confirmation and a date period, with the worked and confirmed totals per
// column in three strips under the table and in the choice panel. Reads the
// log through the connection its opener hands over; main thread.

#include "contest/AwardCrosstab.h"
#include "contest/AwardExport.h"
#include "contest/AwardResults.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QTableWidget;

// What the award window asks of the program; app/ implements it. Main
// thread.
class TShowAwardPeer {
public:
  virtual ~TShowAwardPeer() = default;
  // The open log's connection (null while none is open) and its log names.
  virtual TSqlConnection* LogConnection() = 0;
  virtual QStringList Logs() = 0;
  // The award database file, read when a window is made.
  virtual QString AwardsBaseFile() = 0;
  // The reference database the award editor takes states and counties from.
  virtual TSqlConnection* ReferenceDatabase() = 0;
  // "Select logs": lets the operator choose the award logs (pre-checked
  // Logs); true on OK.
  virtual bool SelectLogs(QStringList& Logs) = 0;
  // Lists the QSOs of CommandText ("%LOGNAME%" each log) in the window
  // "QSOForBandMode".
  virtual void ShowQSOs(const QStringList& Logs, const QString& CommandText) = 0;
};

class TShowAwardForm : public QWidget {
public:
  // The logs the window counts; the program refreshes them from the view
  // when a log is opened.
  QStringList* SelectedLogs() { return &FSelectedLogs; }
  explicit TShowAwardForm(TShowAwardPeer& Peer, QWidget* Owner = nullptr);
  ~TShowAwardForm() override;

  // Refills the award list and shows the active award.
  void FillAwards();
  // Recomputes the table of the chosen award; Sender is the filter box that
  // changed, if one did.
  void AwardComboBoxChange(QCheckBox* Sender = nullptr);
  // The rows and columns shown, after the continent, confirmation and DXCC
  // mode handling.
  const TCrosstab& Table() const { return FTable; }
  QString WkdCfmLabelText() const;
  // The "Result" menu: the award by bands and by modes side by side, saved
  // as a semicolon-separated file or an .xlsx workbook.
  void SaveToCSVMenuClick();
  void SaveToExcelMenuClick();
  // "Edit award": the award editor, then the award list anew.
  void EditAwardMenuClick();
  void SelectLogsMenuClick();
  void SelectTimePeriodMenuClick();
  // Lists the QSOs behind a cell of the result grid (Row -1: its header,
  // every shown row) or of a totals strip.
  void ResultGridDoubleClick(int Row, int Column);
  void StripDoubleClick(QTableWidget* Strip, int Column);
  // The statement a double click hands on (empty for an empty cell): Row -1
  // takes every shown row; Confirmed adds the confirmation condition.
  QString CellStatement(int Row, int Column, bool Confirmed = false) const;
  // "Minimize view": only the choice panel, or the panel and the table part;
  // DoResize fits the window's width to what shows.
  void SetView(bool DoResize);
  // The hint over a grid cell (result grid criteria, worked and confirmed
  // strips) in the program's hint window; hidden elsewhere.
  void ShowCellHint(QTableWidget* Grid, int Row, int Column);

private:
  using TAwardWriter = std::function<bool(const QString&, const TAwardExport&, const TAwardExportProgress&, QString&)>;
  QWidget* CreateChoicePanel();
  QListWidget* CreateCheckList(const QString& Name, const QStringList& Items);
  void FillModesList();
  TAwardFilter CurrentFilter() const;
  TAwardShowChoice ShowChoice(const TAwardFilter& Filter, const QString& FirstField) const;
  void SaveResult(const QString& Title, const QString& Filter, const QString& ProgressText, const TAwardWriter& Write);
  TQSLChoice ChosenMethods() const;
  bool ByBands() const;
  bool DXCCColumns() const;
  void RebuildSortItems();
  void ShowTable();
  void FillTotals();
  void ResizeLayout();
  QWidget* CreateTablePanel();
  QTableWidget* CreateStrip(const QString& Name);
  QWidget* CreateTotalsPanel();
  void CreatePopupMenu();
  void ChooseFont(QTableWidget* Grid);
  void ChooseColor(QTableWidget* Grid);
  void SyncScrollBar();
  void ShowError(const QString& Text);
  void ClearTable();
  void ReadChoices();
  void WriteChoices();

  TShowAwardPeer& FPeer;
  QString FAwardsBaseFile;
  TAwardDefinition FAward;
  TAwardTotals FTotals;
  TCrosstab FTable;
  QStringList FSelectedLogs;
  TDatePeriod FDatePeriod;
  QComboBox* FAwardComboBox;
  QRadioButton* FByBands;
  QCheckBox* FShowMethod;
  QCheckBox* FUseDXCCMode;
  std::vector<QCheckBox*> FMethodBoxes;
  std::vector<QCheckBox*> FFilterBoxes;
  QListWidget* FBands;
  QListWidget* FModes;
  QListWidget* FPropagation;
  QListWidget* FContinents;
  QListWidget* FOperators;
  QLineEdit* FOperatorEdit;
  QButtonGroup* FSortGroup;
  QWidget* FSortBox;
  QTableWidget* FGrid;
  QScrollBar* FGridScrollBar;
  QTableWidget* FTitleWkdCfmGrid;
  QTableWidget* FWkdGrid;
  QTableWidget* FCfmGrid;
  QTableWidget* FWkdCfmGrid;
  QWidget* FTablePanel;
  QScrollArea* FChoiceScroll;
  QMenu* FPopupMenu;
  QAction* FMinimizeView;
  QLabel* FWkdCfmLabel;
  QLabel* FStatus;
  QAction* FSaveCsv;
  QAction* FSaveExcel;
};

// "Select": a check list the caller fills and reads, with OK and Cancel.
class TSelectLog_AwardForm : public QDialog {
public:
  explicit TSelectLog_AwardForm(QWidget* Owner = nullptr);
  QListWidget* SelectListBox;
};

// Registers the window class "TShowAwardForm" with its sources.
void RegisterShowAwardForm(TShowAwardPeer& Peer);
