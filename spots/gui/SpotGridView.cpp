/*
 * Keeps one spot table on screen in step with its store. Refresh is the centre: it settles the
 * sort, rebuilds the rows, moves the sort arrow, ends a pause and scrolls to the newest end.
 * Resetting the model runs the handler connected in ConfigureSpotGrid, which renews spans and row
 * heights before that scroll. Scroll bar signals decide the pause, and FScrollingByProgram lets
 * their handler tell the operator's scrolling from the grid's own.
 */
#include "spots/gui/SpotGridView.h"

#include "spots/SpotGrids.h"
#include "spots/SpotsCall.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

std::vector<TSpotGridModel::TColumn> SpotWindowColumns()
{
  std::vector<TSpotGridModel::TColumn> columns;
  // Each pair is the field read from a table row and the title shown. They can differ:
  // DateTimeSpot is titled TimeSpot, and code that looks up or hides a column goes by the field.
  const std::pair<const char*, const char*> fields[] = {
      {"DXCall", "DXCall"},         {"Freq", "Freq"},         {"SpotterCall", "Spotter"},  {"Info", "Info"},
      {"DateTimeSpot", "TimeSpot"}, {"DateTimeOfGet", "Got"}, {"CountryStatus", "Status"}, {"Country", "Country"},
      {"BandADIF", "Band"},         {"Mode", "Mode"},         {"LoTWUser", "L"},           {"eQSLUser", "E"},
      {"HamlogUser", "H"},          {"IOTA", "IOTA"},         {"BandName", "BandName"}};
  for (const auto& [field, title] : fields) {
    columns.push_back({QLatin1String(field), QLatin1String(title)});
  }
  return columns;
}

void ConfigureSpotGrid(QTableView* Grid)
{
  Grid->setItemDelegate(new TSpotGridDelegate(Grid));
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setAlternatingRowColors(true);
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
  Grid->horizontalHeader()->setSectionsClickable(true);
  Grid->horizontalHeader()->setSectionsMovable(true);
  Grid->viewport()->setMouseTracking(true);
  Grid->horizontalHeader()->setDefaultSectionSize(Grid->fontMetrics().horizontalAdvance(QStringLiteral("XX9XXX/PP")));
  // Grid must already have a TSpotGridModel set, as the constructor below does. Connecting after
  // setModel also lets the view and its headers handle a reset before spans and heights are
  // renewed.
  const auto* model = static_cast<const TSpotGridModel*>(Grid->model());
  QObject::connect(model, &QAbstractItemModel::modelReset, Grid, [Grid] {
    SpanSpotGroupRows(Grid);
    MeasureSpotRows(Grid);
  });
  for (const char* flag : {"LoTWUser", "eQSLUser", "HamlogUser"}) {
    const int column = model->ColumnOfField(QLatin1String(flag));
    // A field the model has no column for gives -1 and is skipped.
    if (column >= 0) {
      Grid->setColumnWidth(column, Grid->fontMetrics().horizontalAdvance(QStringLiteral("WW")));
    }
  }
}

TSpotGridView::TSpotGridView(const QString& GridName, QWidget* Parent) : QObject(Parent)
{
  Model = new TSpotTableModel(SpotWindowColumns(), this);
  Grid = new QTableView(Parent);
  Grid->setObjectName(GridName);
  Grid->setModel(Model);
  ConfigureSpotGrid(Grid);
  for (const char* hidden : {"DateTimeOfGet", "CountryStatus", "BandName"}) {
    Grid->setColumnHidden(Model->ColumnOfField(QLatin1String(hidden)), true);
  }
  // Mouse events arrive at the viewport, not at the table itself, so the filter has to sit there.
  Grid->viewport()->installEventFilter(this);
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Column) { TitleClick(Column); });
  connect(Grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Scrolled(); });
  // A resized grid that is not paused keeps its newest end in view.
  connect(Grid->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    if (!FPaused) {
      ScrollToNewest();
    }
  });
}

void TSpotGridView::Refresh(bool Reset, const QString& Field, bool ChangeSortOrder)
{
  if (!Reset && FPaused) {
    return;
  }
  // Must come before the rebuild, which sorts by the SortField and SortASC settled here.
  StepSpotSort(ResolveSpotSortField(SpotTableFields(), Field), ChangeSortOrder, SortField, SortASC);
  if (Store != nullptr) {
    Model->SetRows(BuildSpotTable(*Store, Query ? Query() : TSpotTableQuery(), SortField, SortASC));
  }
  // A sort field without a column gives -1, which hides the arrow.
  const int column = Model->ColumnOfField(SortField);
  Grid->horizontalHeader()->setSortIndicatorShown(column >= 0);
  Grid->horizontalHeader()->setSortIndicator(column, SortASC ? Qt::AscendingOrder : Qt::DescendingOrder);
  // The rebuild itself ends the pause without asking for another refresh.
  if (FPaused) {
    FPaused = false;
    emit PausedChanged(false);
  }
  ScrollToNewest();
}

void TSpotGridView::SetPaused(bool Value)
{
  if (Value == FPaused) {
    return;
  }
  // Has to change before Refresh is called, because Refresh(false, ...) returns at once while
  // FPaused is set.
  FPaused = Value;
  emit PausedChanged(Value);
  if (!Value) {
    Refresh(false, SortField, false);
  }
}

void TSpotGridView::TitleClick(int Column)
{
  // Column is the header's logical index, so it still names the right field after columns have
  // been dragged elsewhere.
  QString field = Model->ColumnField(Column);
  if (field == QLatin1String("DateTimeSpot")) {
    field = QStringLiteral("DateTimeOfGet");
  }
  Refresh(true, field, TitleFlipsOrder);
}

void TSpotGridView::ScrollToNewest()
{
  // Moving the scroll bar emits valueChanged during the call. The flag makes Scrolled ignore it,
  // so this scroll cannot start or end a pause.
  FScrollingByProgram = true;
  ScrollSpotGrid(Grid, SortASC, PositionMode);
  FScrollingByProgram = false;
}

void TSpotGridView::Scrolled()
{
  if (!FScrollingByProgram) {
    SetPaused(IsSpotGridScrolledAway(Grid, SortASC, PositionMode));
  }
}

bool TSpotGridView::eventFilter(QObject* Watched, QEvent* Event)
{
  const bool press = Event->type() == QEvent::MouseButtonPress;
  const bool doubleClick = Event->type() == QEvent::MouseButtonDblClick;
  if (Watched == Grid->viewport() && (press || doubleClick)) {
    emit GridPressed(static_cast<QMouseEvent*>(Event), doubleClick);
  }
  // The base returns false, so the press goes on to the table for its normal selection handling.
  return QObject::eventFilter(Watched, Event);
}
