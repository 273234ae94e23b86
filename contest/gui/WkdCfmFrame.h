#pragma once
// `TWkdCfmFrame`: one worked/confirmed statistic for the key of the active
// call, a caption over a band/mode grid whose cells say "Cfm", "Snt" or
// "Wkd" (or the QSL methods' marks). The query runs on a
// `TWkdCfmQueryThread` after the paint timer's tick, so a burst of call
// changes starts one query; only the main thread touches the grid.

#include "contest/WkdCfmQuery.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class QTimer;
class TQZIniFile;

// The height of a frame collapsed to its caption line.
inline constexpr int CollapsedFrameHeight = 17;

// What the worked/confirmed windows and their frames ask of the program;
// app/ implements it and hands it to each window it makes. Main thread.
class TWkdCfmPeer {
public:
  virtual ~TWkdCfmPeer() = default;
  // The open log database file and its open log.
  virtual QString LogFile() = 0;
  virtual QString LogName() = 0;
  // What the window of the active call holds, and what the QSO entry holds.
  virtual TWkdCfmKeyInput KeyInput() = 0;
  virtual TWkdCfmKeyInput EntryInput() = 0;
  // The active call's band (ADIF) and mode, for the bold headings and marker.
  virtual QString ActiveBand() = 0;
  virtual QString ActiveMode() = 0;
  // The main window's key handler, for keys pressed in a frame's grid.
  virtual void MainKey(int Key, Qt::KeyboardModifiers Modifiers) = 0;
  // The QSO list window ("QSOForBandMode"): runs Statement on each of Logs;
  // an empty Statement closes the window when it is open.
  virtual void ShowQSOsForBandMode(const QStringList& Logs, const QString& Statement) = 0;
  // The logs dialog: the logs of the open database with Logs checked; true
  // and the checked logs on OK.
  virtual bool SelectLogs(QWidget* Parent, QStringList& Logs) = 0;
};

// What a frame asks of the worked/confirmed window that stacks it; that
// window implements it. A frame without one (the DXCC hint's) keeps its own
// height and the default colours, and its window commands are greyed.
class TWkdCfmOwner {
public:
  virtual ~TWkdCfmOwner() = default;
  // The height of an expanded frame.
  virtual int FrameHeight() const = 0;
  virtual void SetFrameHeight(int Height) = 0;
  // The frame's height changed by Delta on its own (collapse or expand).
  virtual void FrameResized(int Delta) = 0;
  virtual void AddStatistic() = 0;
  virtual void HideStatistic(QWidget* Frame) = 0;
  virtual void HideStatisticIfEmpty(bool Hide) = 0;
  virtual void ToggleStayOnTop() = 0;
  virtual QColor TitleColor() const = 0;
  virtual QColor MarkerColor() const = 0;
  virtual void ChooseColor(bool Title) = 0;
};

// The band/mode choice "Select band and mode" on one Boolean key per band and
// mode in Section of View; true on OK.
bool SelectBandModeChoice(QWidget* Parent, TQZIniFile& View, const QString& Section, const QStringList& Bands,
                          const QStringList& Modes);
// The items whose key in Section of the view settings is not false.
QStringList ChosenBandModeItems(const QStringList& Items, const QString& Section);

class TWkdCfmFrame : public QWidget {
  Q_OBJECT
public:
  // The logs the window counts; the program refreshes them from the view
  // when a log is opened.
  QStringList* SelectedLogs() { return &FSelectedLogs; }
  // Owner may be null.
  TWkdCfmFrame(const QString& AwardName, TWkdCfmPeer& Peer, TWkdCfmOwner* Owner, QWidget* Parent);
  ~TWkdCfmFrame() override;

  const TWkdCfmAward& Award() const { return FAward; }
  // Reads the selected logs, the period and the menu checks, then rebuilds
  // the band/mode grid.
  void RestoreView();
  void SaveFrame() const;
  void PaintStatistic();
  // The statistic of Key at once, querying only when the key changed.
  void PaintDXCCStatistic(const QString& Key);
  void ClearGrid();
  void SetVisibleForGrid(bool SetVisible);
  void SetTimerInterval(int Milliseconds);
  // Repaints headings and marker after a band or mode change of the radio.
  void RepaintGrid();

  bool IsEptyStat() const { return FIsEptyStat; }
  bool HideIfEmpty() const;
  void SetHideIfEmpty(bool Hide);
  int CaptionHeight() const;
  bool Querying() const { return FThread != nullptr && FThread->isRunning(); }
  QString CaptionText() const;
  QString CellText(int Band, int Mode) const;
  QTableWidget* Grid() const { return FGrid; }
  QAction* MenuAction(const QString& Name) const;
  void SetCaptionVisible(bool Visible);
  // The widest cell outside the heading column, in bold.
  int WidestCellWidth() const;
  // The statement of the QSOs behind grid cell (Row, Column); empty without
  // a key or for an empty band/mode cell.
  QString GetCellQuery(int Row, int Column) const;

signals:
  // The grid holds the cells of a finished query.
  void CellsFilled();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  void BuildMenu();
  QAction* AddCheck(QMenu* Menu, const char* Name, const QString& Caption, bool Checked);
  void InitBandModeGrid();
  void PaintStatisticTimerTick();
  void StartQuery(const QStringList& Keys);
  void FillGrid(const TWkdCfmCells& Cells);
  void SetStatCaption(const QString& StatValue);
  void SetGridWidth();
  void DrawCells();
  TWkdCfmOptions CurrentOptions() const;
  QString Section() const { return objectName(); }
  QString BandModeSection() const;
  bool BandsAreRows() const;
  void SelectBandMode();
  void SelectTimePeriod();
  void SelectLogs();
  void CellClicked(const QPoint& Point);

  TWkdCfmAward FAward;
  TWkdCfmPeer& FPeer;
  TWkdCfmOwner* FOwner;
  QStringList FBandList;
  QStringList FModeList;
  TModeType FModeType = mtLog;
  TDatePeriod FDatePeriod;
  QStringList FSelectedLogs;
  QString FLastDXCCStat;
  QStringList FCurrentKeys;  // the keys of the last query; empty when none
  bool FIsEptyStat = true;
  TWkdCfmCells FCells;
  QLabel* FStatNameLabel;
  QTableWidget* FGrid;
  QTimer* FPaintStatisticTimer;
  QMenu* FMenu;
  std::map<QString, QAction*> FActions;
  std::unique_ptr<TWkdCfmQueryThread> FThread;
};
