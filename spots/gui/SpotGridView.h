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

class QKeyEvent;
class QMenu;
class QMouseEvent;
class QTableView;
class TQZIniFile;
class TSpotMachine;
class TSpotsCall;

// The main form's grid services: the columns dialog (layout saved under the
// grid's name), font, background and even-row colour dialogs, and a grid's
// layout restored from and saved to the view settings under its name.
struct TClusterGridServices {
  std::function<void(QTableView& Grid)> SetupColumns;
  std::function<void(QTableView& Grid)> ChooseFont;
  std::function<void(QTableView& Grid)> ChooseColor;
  std::function<void(QTableView& Grid)> ChooseEvenRowColor;
  std::function<void(QTableView& Grid)> RestoreLayout;
  std::function<void(QTableView& Grid)> SaveLayout;
};

// What the own-call and band review windows work on and the main form's
// services they call; an empty hook is a service that is not there.
struct TSpotWindowContext {
  TSpotMachine* Machine = nullptr;
  TQZIniFile* MainIni = nullptr;
  TQZIniFile* ViewIni = nullptr;
  TClusterGridServices Grids;
  // Keys the window does not use go to the main form's key handling.
  std::function<void(QKeyEvent* Event)> MainFormKey;
  // The main form's "Band review windows..." menu.
  std::function<QMenu*()> BandReviewMenu;
  // The main form's create-and-show: a new band review window when Form is
  // null, else Form brought up.
  std::function<void(QWidget* Form)> CreateAndShow;
};

// The columns of the spot windows' tables in their order; the times, status
// and band value are hidden at first.
std::vector<TSpotGridModel::TColumn> SpotWindowColumns();
// The look and behaviour every spot grid shares: status painting, whole-row
// selection, movable and clickable titles, narrow service-flag columns.
void ConfigureSpotGrid(QTableView* Grid);

class TSpotGridView : public QObject {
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
  // The pause changed (true: the operator scrolled away).
  std::function<void(bool Paused)> OnPauseChanged;
  // A left or right press (or double click) on the grid's rows.
  std::function<void(QMouseEvent* Event, bool DoubleClick)> OnMouseDown;

  // Rebuilds the table unless it is paused and Reset is false. With
  // ChangeSortOrder a repeated field flips the direction.
  void Refresh(bool Reset, const QString& Field, bool ChangeSortOrder);
  bool Paused() const { return FPaused; }
  // Ending a pause refreshes the table.
  void SetPaused(bool Value);
  void TitleClick(int Column);
  // Scrolls to where new spots appear.
  void ScrollToNewest();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void Scrolled();

  bool FPaused = false;
  bool FScrollingByProgram = false;
};
