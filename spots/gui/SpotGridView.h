#pragma once
// One spot grid of the small spot windows (own-call spots, band review): a
// QTableView over a table rebuilt from one of the spot machine's stores with
// a query, sorted by a field, painted by country status. Scrolling away from
// the newest spots pauses the grid; scrolling back ends the pause. A title
// click sorts by the clicked column (the spot time sorts by the time of
// arrival). Main thread.

#include "spots/ClusterTables.h"
#include "spots/gui/SpotGridsGui.h"

#include <QObject>

#include <functional>
#include <vector>

class QMenu;
class QMouseEvent;
class QTableView;
class QWidget;
class TQZIniFile;
class TSpotMachine;
class TSpotsCall;

// The main form's dialogs for a spot window's grid: the columns dialog
// (the layout saved in View under the grid's name), font, background and
// even-row colour; and the grid's layout restored from and saved to the
// view settings under its name.
class TSpotGridDialogs {
public:
  virtual ~TSpotGridDialogs() = default;
  virtual void SetupColumns(QTableView& Grid, TQZIniFile* View) = 0;
  virtual void ChooseFont(QTableView& Grid) = 0;
  virtual void ChooseColor(QTableView& Grid) = 0;
  virtual void ChooseEvenRowColor(QTableView& Grid) = 0;
  virtual void RestoreLayout(QTableView& Grid, const TQZIniFile& View) = 0;
  virtual void SaveLayout(QTableView& Grid, TQZIniFile& View) = 0;
};

// What the own-call and band review windows ask of the main form.
class TSpotWindowPeer : public TSpotGridDialogs {
public:
  // The main form's "Band review windows..." menu (null: none).
  virtual QMenu* BandReviewMenu() = 0;
  // The main form's create-and-show: a new band review window when Form is
  // null, else Form brought up.
  virtual void CreateAndShow(QWidget* Form) = 0;
};

// What the own-call and band review windows work on. The peer outlives
// them; none: no grid dialogs or layouts, no entry in the main form's menu,
// and the windows are made and shown here.
struct TSpotWindowContext {
  TSpotMachine* Machine = nullptr;
  TQZIniFile* MainIni = nullptr;
  TQZIniFile* ViewIni = nullptr;
  TSpotWindowPeer* Peer = nullptr;
};

// The columns of the spot windows' tables in their order; the times, status
// and band value are hidden at first.
std::vector<TSpotGridModel::TColumn> SpotWindowColumns();
// The look and behaviour every spot grid shares: status painting, whole-row
// selection, movable and clickable titles, narrow service-flag columns.
void ConfigureSpotGrid(QTableView* Grid);

class TSpotGridView : public QObject {
  Q_OBJECT

public:
  TSpotGridView(const QString& GridName, QWidget* Parent);

  QTableView* Grid = nullptr;
  TSpotTableModel* Model = nullptr;
  // The store and the query the table is rebuilt with.
  const TSpotsCall* Store = nullptr;
  std::function<TSpotTableQuery()> Query;
  QString SortField;
  bool SortASC = true;
  // Where new spots appear (the scroll mode of the spot grids).
  int PositionMode = 0;
  // A title click on the current column flips the direction.
  bool TitleFlipsOrder = false;

  // Rebuilds the table unless it is paused and Reset is false. With
  // ChangeSortOrder a repeated field flips the direction.
  void Refresh(bool Reset, const QString& Field, bool ChangeSortOrder);
  bool Paused() const { return FPaused; }
  // Ending a pause refreshes the table.
  void SetPaused(bool Value);
  void TitleClick(int Column);
  // Scrolls to where new spots appear.
  void ScrollToNewest();

signals:
  // The pause changed (true: the operator scrolled away).
  void PausedChanged(bool Paused);
  // A left or right press (or double click) on the grid's rows.
  void GridPressed(QMouseEvent* Event, bool DoubleClick);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void Scrolled();

  bool FPaused = false;
  bool FScrollingByProgram = false;
};
