/*
 * Shows how far an award has got: a grid with one row per criterion and one column per band, mode
 * or mode group, with totals below it and in the choice panel. The choice widgets hold the state;
 * nearly every change goes through AwardComboBoxChange, which clears the table, turns the widgets
 * into a filter, runs the crosstab on the log connection and keeps the result in FTable and
 * FTotals. ShowTable, the totals, the hints and the double clicks then read those two members, so
 * they must change together. The exports run their own queries with the same filter. The
 * constructor restores saved choices before connecting handlers, and the destructor writes them
 * back.
 */
#include "contest/gui/ShowAwardForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/HintWindowQZ.h"
#include "Utils/gui/WaitForm.h"
#include "contest/gui/CreateAwardForm.h"
#include "contest/gui/LogStatisticWindow.h"
#include "contest/gui/StatisticColors.h"
#include "logstore/DataBaseModule.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <numeric>

namespace {

// The first two sections are read and written through the view ini file, the time period through
// the main one.
const QString FormSection = QStringLiteral("ShowAwardForm");
const QString BandModesSection = QStringLiteral("BandModes");
const QString PeriodSection = QStringLiteral("AwardTimePeriod");

// Name becomes the widget's object name and, with ".Checked" added, its key in Properties();
// Caption is what the operator reads.
struct TNamedBox {
  const char* Name;
  const char* Caption;
};

// The order matters: the position of a box here is its index in FMethodBoxes and so in the
// Received and Sent arrays that ChosenMethods fills. Moving an entry would make its tick stand for
// another method.
const TNamedBox MethodBoxes[] = {
    {"PaperQSLCheckBox", "Paper"},     {"LoTWQSLCheckBox", "LoTW"},     {"eQSLQSLCheckBox", "eQSL"},
    {"ClublogQSLCheckBox", "Clublog"}, {"HamlogQSLCheckBox", "Hamlog"}, {"QSOVerifiedCheckBox", "Verified/Request"},
    {"User11QSLCheckBox", "User11"},   {"User12QSLCheckBox", "User12"}, {"User13QSLCheckBox", "User13"},
    {"User14QSLCheckBox", "User14"},   {"User15QSLCheckBox", "User15"}, {"User16QSLCheckBox", "User16"},
    {"User17QSLCheckBox", "User17"},   {"User18QSLCheckBox", "User18"}, {"User19QSLCheckBox", "User19"},
    {"User20QSLCheckBox", "User20"},
};
// Only the first six boxes, "Paper" to "Verified/Request", also set a Sent flag; from "User11" on
// a tick counts for Received alone.
constexpr int SentMethods = 6;

// The five filters, which exclude each other.
const TNamedBox FilterBoxes[] = {
    {"ShowOnlyWkdQSOCheckBox", "Only wkd/cfm QSO"},
    {"ShowOnlyCfmQSOCheckBox", "Only cfm QSO"},
    {"ShowOnlyNOTWkdQSOCheckBox", "Only NOT wkd QSO"},
    {"ShowOnlyNOTCfmQSOCheckBox", "Only NOT cfm QSO"},
    {"ShowOnlyNOTCfmQSOAtAllCheckBox", "Only NOT cfm QSO (At all)"},
};
// Indexes into FFilterBoxes, which is filled in the order of FilterBoxes, so an entry added or
// moved there needs the same change here.
enum { fbWkdCfm, fbCfm, fbNotWkd, fbNotCfm, fbNotCfmAtAll };

const QStringList PropagationModes = {"AUR", "AUE", "BS", "ECH", "EME", "ES",  "FAI", "F2", "INTERNET",
                                      "ION", "IRL", "MS", "RPT", "RS",  "SAT", "TEP", "TR"};
const QStringList Continents = {"EU", "AS", "AF", "NA", "SA", "OC"};

// The "object name.property" pairs handed to SaveRestoreFormState both on creation and on
// destruction. Sharing one list keeps what is saved equal to what is restored; renaming a widget
// without changing its entry here breaks the link.
QStringList Properties()
{
  QStringList properties;
  for (const TNamedBox& box : FilterBoxes) {
    properties << QLatin1String(box.Name) + QStringLiteral(".Checked");
  }
  for (const TNamedBox& box : MethodBoxes) {
    properties << QLatin1String(box.Name) + QStringLiteral(".Checked");
  }
  return properties << QStringLiteral("UseDXCCModeCheckBox.Checked") << QStringLiteral("WkdCfmMethodCheckBox.Checked")
                    << QStringLiteral("MinimizeViewMenu.Checked") << QStringLiteral("AwardResultGrid.Font")
                    << QStringLiteral("TitleWkdCfmGrid.Font") << QStringLiteral("TitleWkdCfmGrid.Color")
                    << QStringLiteral("WkdGrid.Font") << QStringLiteral("WkdGrid.Color")
                    << QStringLiteral("CfmGrid.Font") << QStringLiteral("CfmGrid.Color");
}

// A band or mode cell of the result grid keeps its TCfmWkdType here.
constexpr int CellTypeRole = Qt::UserRole + 1;

// Reads the same palette role that SetGridColor writes, so the colour dialog starts from the
// colour the cells really have.
QColor GridColor(const QWidget* Grid)
{
  return Grid->palette().color(Grid->backgroundRole());
}

// The colour the "Color" setting of a grid names; the cells are painted in it.
void SetGridColor(QTableWidget* Grid, const QColor& Color)
{
  QPalette palette = Grid->palette();
  palette.setColor(Grid->backgroundRole(), Color);
  Grid->setPalette(palette);
  // The delegate looks the colour up while painting, so the cells must be painted again to show
  // it.
  Grid->viewport()->update();
}

// Paints the result grid and the totals strips: a band or mode cell in the
// colour of its state with black text ("*" before it while selected; a
// selected empty cell in the highlight colour), every other cell in its
// grid's colour and font colour; text centred.
class TAwardCellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Draws everything itself and never calls the base class, so the style adds no selection or
  // focus look of its own. Whatever should be visible in a cell has to be drawn here.
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
  {
    const QWidget* grid = Option.widget;
    QColor fill = grid != nullptr ? GridColor(grid) : Option.palette.color(QPalette::Window);
    QColor ink = grid != nullptr ? grid->palette().color(grid->foregroundRole()) : Option.palette.color(QPalette::Text);
    QString text = Index.data(Qt::DisplayRole).toString();
    // ShowTable sets this role on band and mode cells only. Criteria cells and the strips' cells
    // have no value for it, so they skip the block and keep the grid's colours even while
    // selected.
    const QVariant type = Index.data(CellTypeRole);
    if (type.isValid()) {
      const bool selected = Option.state.testFlag(QStyle::State_Selected);
      ink = Qt::black;
      fill = Index.data(Qt::BackgroundRole).value<QBrush>().color();
      if (selected && type.toInt() == cwNone) {
        fill = Option.palette.color(QPalette::Highlight);
      } else if (selected) {
        text.prepend(QLatin1Char('*'));
      }
    }
    // The view uses one painter for all its cells, so the pen and font set here must not leak into
    // the next one.
    Painter->save();
    Painter->fillRect(Option.rect, fill);
    Painter->setPen(ink);
    Painter->setFont(Option.font);
    Painter->drawText(Option.rect, Qt::AlignCenter, text);
    Painter->restore();
  }
};

// Puts Texts into Row, one centred cell each, widening the grid as needed.
void SetGridRow(QTableWidget* Grid, int Row, const QStringList& Texts)
{
  // The column count only ever grows here. A grid reused for a narrower table has to be set back
  // to zero columns first, as ClearTable does with the strips. Row must already exist, and setItem
  // deletes the item it replaces.
  Grid->setColumnCount(std::max(Grid->columnCount(), int(Texts.size())));
  for (int column = 0; column < Texts.size(); ++column) {
    auto* item = new QTableWidgetItem(Texts[column]);
    item->setTextAlignment(Qt::AlignCenter);
    Grid->setItem(Row, column, item);
  }
}

// The header row ("Band" or "Mode", "Wkd", "Cfm") and Rows under it; the
// header and the first column in money green.
void FillWkdCfmGrid(QTableWidget* Grid, bool ByBands, const QVector<QStringList>& Rows)
{
  // The header takes row 0, so there is one row more than Rows has. With empty Rows, as ClearTable
  // passes it, the header alone remains.
  Grid->clearContents();
  Grid->setRowCount(int(Rows.size()) + 1);
  SetGridRow(Grid, 0, {ByBands ? QStringLiteral("Band") : QStringLiteral("Mode"), "Wkd", "Cfm"});
  for (int row = 0; row < Rows.size(); ++row) {
    SetGridRow(Grid, row + 1, Rows[row]);
  }
  const QColor moneyGreen = ColorToQColor(clMoneyGreen);
  for (int row = 0; row < Grid->rowCount(); ++row) {
    for (int column = 0; column < Grid->columnCount(); ++column) {
      // A cell for which its row had no text holds no item, hence the null test.
      if ((row == 0 || column == 0) && Grid->item(row, column) != nullptr) {
        Grid->item(row, column)->setBackground(moneyGreen);
      }
    }
  }
}

QStringList Numbers(const QVector<int>& Counts)
{
  QStringList texts;
  for (const int count : Counts) {
    texts << QString::number(count);
  }
  return texts;
}

int Sum(const QVector<int>& Counts)
{
  return std::accumulate(Counts.begin(), Counts.end(), 0);
}

// The rows the choice panel's totals show at once; more scroll.
constexpr int WkdCfmGridRows = 12;

// One formula for the result grid, the strips and the totals table, so that each follows its own
// font, with five pixels to spare.
int RowHeightOf(const QWidget* Grid)
{
  return Grid->fontMetrics().height() + 5;
}

// Returns the texts in list order; an empty result means nothing is ticked, which callers such as
// CurrentFilter treat as "no restriction" for bands and modes.
QStringList CheckedItems(const QListWidget* List)
{
  QStringList items;
  for (int i = 0; i < List->count(); ++i) {
    if (List->item(i)->checkState() == Qt::Checked) {
      items << List->item(i)->text();
    }
  }
  return items;
}

QStringList AllItems(const QListWidget* List)
{
  QStringList items;
  for (int i = 0; i < List->count(); ++i) {
    items << List->item(i)->text();
  }
  return items;
}

void FillCheckList(QListWidget* List, const QStringList& Items, const QStringList& Checked)
{
  // An item built with List as parent is in the list at once, so setting its flags and tick would
  // emit itemChanged. Once the constructor has connected that signal, each item would start an
  // award query.
  const QSignalBlocker blocker(List);
  List->clear();
  for (const QString& text : Items) {
    auto* item = new QListWidgetItem(text, List);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Names in Checked that Items lacks are silently dropped, so a saved tick for a band or mode
    // that is no longer offered does no harm.
    item->setCheckState(Checked.contains(text) ? Qt::Checked : Qt::Unchecked);
  }
}

QStringList BandPlanBands()
{
  QStringList bands;
  FillBandADIFList(bands, true);
  return bands;
}

}  // namespace

TShowAwardForm::TShowAwardForm(TShowAwardPeer& Peer, QWidget* Owner)
    : QWidget(Owner, Qt::Window), FPeer(Peer), FAwardsBaseFile(Peer.AwardsBaseFile())
{
  setObjectName(QStringLiteral("ShowAward"));
  setWindowTitle(QStringLiteral("Award"));
  FTablePanel = CreateTablePanel();

  auto* menuBar = new QMenuBar(this);
  QMenu* result = menuBar->addMenu(QStringLiteral("Result"));
  FSaveCsv = result->addAction(QStringLiteral("Save to CSV-file"), this, [this] { SaveToCSVMenuClick(); });
  FSaveExcel = result->addAction(QStringLiteral("Save to excel"), this, [this] { SaveToExcelMenuClick(); });
  result->addAction(QStringLiteral("Exit"), this, [this] { close(); });
  menuBar->addAction(QStringLiteral("Edit award"), this, [this] { EditAwardMenuClick(); });
  QMenu* select = menuBar->addMenu(QStringLiteral("Select..."));
  select->addAction(QStringLiteral("Select logs"), this, [this] { SelectLogsMenuClick(); });
  select->addAction(QStringLiteral("Select time period"), this, [this] { SelectTimePeriodMenuClick(); });

  FChoiceScroll = new QScrollArea(this);
  FChoiceScroll->setObjectName(QStringLiteral("SelectAwardScrollBox"));
  FChoiceScroll->setWidget(CreateChoicePanel());
  FChoiceScroll->setWidgetResizable(true);
  FChoiceScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The horizontal bar is switched off, so the fixed width must hold the whole panel plus the
  // vertical bar, or the right edge of the choices could not be reached.
  FChoiceScroll->setFixedWidth(FChoiceScroll->widget()->minimumSizeHint().width() +
                               FChoiceScroll->verticalScrollBar()->sizeHint().width() + 8);
  auto* layout = new QHBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addWidget(FChoiceScroll, 0, Qt::AlignLeft);
  layout->addWidget(FTablePanel, 1);
  // The menu entries copy the pointers of the result grid and the strips, so CreateTablePanel must
  // have run. The "Minimize view" action must in turn exist before the restore below, which names
  // it.
  CreatePopupMenu();
  resize(1000, 680);

  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, Properties());
  // Comes after the restore because ReadChoices fills the mode list by the state of the "DXCC
  // mode" box.
  ReadChoices();
  // The handlers come after the restored states, so restoring runs no query.
  connect(FAwardComboBox, &QComboBox::currentTextChanged, this, [this] { AwardComboBoxChange(); });
  // Picking the award that is already shown changes no text and so emits no currentTextChanged;
  // this signal lets the operator recompute that way.
  connect(FAwardComboBox, &QComboBox::textActivated, this, [this] { AwardComboBoxChange(); });
  for (QCheckBox* box : FMethodBoxes) {
    connect(box, &QCheckBox::toggled, this, [this] { AwardComboBoxChange(); });
  }
  for (QCheckBox* box : FFilterBoxes) {
    connect(box, &QCheckBox::toggled, this, [this, box] { AwardComboBoxChange(box); });
  }
  connect(FShowMethod, &QCheckBox::toggled, this, [this] { AwardComboBoxChange(); });
  // The two radio buttons exclude each other, so any switch between them toggles this one and a
  // single connection is enough.
  connect(FByBands, &QRadioButton::toggled, this, [this] { AwardComboBoxChange(); });
  // The list of modes must be replaced before the query reads it. FillModesList blocks the list's
  // signals, so the switch costs one query and not one per mode.
  connect(FUseDXCCMode, &QCheckBox::toggled, this, [this] {
    FillModesList();
    AwardComboBoxChange();
  });
  for (QListWidget* list : {FBands, FModes, FPropagation, FContinents}) {
    connect(list, &QListWidget::itemChanged, this, [this] { AwardComboBoxChange(); });
  }
  // Hides or shows the table panel to match the restored menu tick, leaving the window's size
  // alone.
  SetView(false);
  ClearTable();
  // Stands last because it ends in AwardComboBoxChange, which reads the choice widgets and fills
  // the grids.
  FillAwards();
}

// The result grid with its own scroll bar and the three one-row totals
// strips under it, whose columns line up with the grid's.
QWidget* TShowAwardForm::CreateTablePanel()
{
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("TablePanel"));
  FSortBox = new QGroupBox(QStringLiteral("Sort by"), panel);
  FSortBox->setObjectName(QStringLiteral("SortRadioGroup"));
  // The layout installs itself on the box; RebuildSortItems reaches it later through
  // FSortBox->layout() to add the buttons.
  new QHBoxLayout(FSortBox);
  FSortGroup = new QButtonGroup(this);
  FGrid = new QTableWidget(panel);
  FGrid->setObjectName(QStringLiteral("AwardResultGrid"));
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->verticalHeader()->hide();
  // The separate bar beside the grid moves the current row and not just the view, so the built-in
  // one stays hidden.
  FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Without tracking, cellEntered would come only while a mouse button is held, and the hints
  // would not appear on hovering.
  FGrid->setMouseTracking(true);
  FGrid->setItemDelegate(new TAwardCellDelegate(FGrid));
  SetGridColor(FGrid, ColorToQColor(clSilver));
  FGridScrollBar = new QScrollBar(Qt::Vertical, panel);
  FGridScrollBar->setObjectName(QStringLiteral("AwardResultGridScrollBar"));
  // CreateStrip takes its parent and the horizontal scroll bar from FGrid, so the strips can only
  // be made once the grid exists.
  FTitleWkdCfmGrid = CreateStrip(QStringLiteral("TitleWkdCfmGrid"));
  FWkdGrid = CreateStrip(QStringLiteral("WkdGrid"));
  FCfmGrid = CreateStrip(QStringLiteral("CfmGrid"));
  FStatus = new QLabel(panel);
  FStatus->setWordWrap(true);

  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(FSortBox, 0, 0, 1, 2);
  grid->addWidget(FGrid, 1, 0);
  grid->addWidget(FGridScrollBar, 1, 1);
  grid->addWidget(FTitleWkdCfmGrid, 2, 0);
  grid->addWidget(FWkdGrid, 3, 0);
  grid->addWidget(FCfmGrid, 4, 0);
  grid->addWidget(FStatus, 5, 0, 1, 2);
  grid->setRowStretch(1, 1);

  // The bar moves the current row; the current row moves the bar.
  connect(FGridScrollBar, &QScrollBar::valueChanged, this, [this](int Row) {
    // The test ends the ping-pong between bar and grid: the grid answers a new row with setValue
    // on the same number, which emits nothing. Before a cell is chosen currentColumn is -1, and
    // max turns that into column 0.
    if (Row != FGrid->currentRow()) {
      FGrid->setCurrentCell(Row, std::max(0, FGrid->currentColumn()));
    }
  });
  connect(FGrid, &QTableWidget::currentCellChanged, this, [this](int Row) {
    // The row is -1 when the grid loses its current cell, for example when it is emptied.
    if (Row >= 0) {
      FGridScrollBar->setValue(Row);
    }
  });
  connect(FGrid, &QTableWidget::cellEntered, this, [this](int Row, int Column) { ShowCellHint(FGrid, Row, Column); });
  connect(FGrid, &QTableWidget::cellDoubleClicked, this,
          [this](int Row, int Column) { ResultGridDoubleClick(Row, Column); });
  // Row -1 stands for "every row" in CellStatement, so a double click on a header asks for the
  // QSOs of the whole column.
  connect(FGrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int Column) { ResultGridDoubleClick(-1, Column); });
  return panel;
}

QTableWidget* TShowAwardForm::CreateStrip(const QString& Name)
{
  auto* strip = new QTableWidget(1, 0, FGrid->parentWidget());
  strip->setObjectName(Name);
  strip->horizontalHeader()->hide();
  strip->verticalHeader()->hide();
  strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  strip->setEditTriggers(QAbstractItemView::NoEditTriggers);
  strip->setSelectionMode(QAbstractItemView::NoSelection);
  strip->setFocusPolicy(Qt::NoFocus);
  strip->setMouseTracking(true);
  strip->setItemDelegate(new TAwardCellDelegate(strip));
  SetGridColor(strip, ColorToQColor(clSilver));
  // The strips have no bar of their own and follow the grid's. This keeps columns aligned only
  // because both sides scroll per pixel and ResizeLayout gives matching columns equal widths.
  connect(FGrid->horizontalScrollBar(), &QScrollBar::valueChanged, strip->horizontalScrollBar(), &QScrollBar::setValue);
  connect(strip, &QTableWidget::cellEntered, this,
          [this, strip](int Row, int Column) { ShowCellHint(strip, Row, Column); });
  connect(strip, &QTableWidget::cellDoubleClicked, this,
          [this, strip](int, int Column) { StripDoubleClick(strip, Column); });
  return strip;
}

// "Total:", the label of counts and the per-column totals of the choice
// panel; its header row and first column in money green.
QWidget* TShowAwardForm::CreateTotalsPanel()
{
  auto* panel = new QWidget(this);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  auto* total = new QLabel(QStringLiteral("Total:"), panel);
  total->setObjectName(QStringLiteral("TotalLabel"));
  FWkdCfmLabel = new QLabel(panel);
  FWkdCfmLabel->setObjectName(QStringLiteral("WkdCfmLabel"));
  auto* labels = new QHBoxLayout;
  labels->addWidget(total);
  labels->addWidget(FWkdCfmLabel, 1);
  column->addLayout(labels);
  FWkdCfmGrid = new QTableWidget(1, 3, panel);
  FWkdCfmGrid->setObjectName(QStringLiteral("WkdCfmGrid"));
  FWkdCfmGrid->horizontalHeader()->hide();
  // The columns share the grid's width, whatever it becomes.
  FWkdCfmGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  FWkdCfmGrid->verticalHeader()->hide();
  FWkdCfmGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FWkdCfmGrid->setSelectionMode(QAbstractItemView::NoSelection);
  FWkdCfmGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(FWkdCfmGrid);
  return panel;
}

void TShowAwardForm::CreatePopupMenu()
{
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  FMinimizeView = FPopupMenu->addAction(QStringLiteral("Minimize view"));
  FMinimizeView->setObjectName(QStringLiteral("MinimizeViewMenu"));
  FMinimizeView->setCheckable(true);
  // Uses triggered and not toggled, as triggered is not sent when code merely sets the tick.
  // Restoring the saved state therefore does not resize the window.
  connect(FMinimizeView, &QAction::triggered, this, [this] { SetView(true); });
  FPopupMenu->addSeparator();
  const struct {
    const char* Caption;
    QTableWidget* Grid;
    bool Color;
  } items[] = {
      {"Genegal award table font", FGrid, false},
      {"Title Wkd/Cfm tables font", FTitleWkdCfmGrid, false},
      {"Title Wkd/Cfm tables color", FTitleWkdCfmGrid, true},
      {"\"Worked\" table font", FWkdGrid, false},
      {"\"Worked\" table color", FWkdGrid, true},
      {"\"Confirmed\" table font", FCfmGrid, false},
      {"\"Confirmed\" table color", FCfmGrid, true},
  };
  for (const auto& item : items) {
    // Copied out of the loop, since the lambda runs long after the local items array is gone.
    QTableWidget* grid = item.Grid;
    const bool color = item.Color;
    FPopupMenu->addAction(QLatin1String(item.Caption), this, [this, grid, color] {
      if (color) {
        ChooseColor(grid);
      } else {
        ChooseFont(grid);
      }
    });
  }
  // With this policy Qt sends customContextMenuRequested, with a position relative to the form;
  // mapToGlobal turns it into the screen position that popup expects.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { FPopupMenu->popup(mapToGlobal(At)); });
}

void TShowAwardForm::ChooseFont(QTableWidget* Grid)
{
  bool chosen = false;
  const QFont font = QFontDialog::getFont(&chosen, Grid->font(), this);
  if (chosen) {
    Grid->setFont(font);
    // Row heights, column widths and the strips' heights are all worked out from the fonts, so
    // they have to be measured again.
    ResizeLayout();
  }
}

void TShowAwardForm::ChooseColor(QTableWidget* Grid)
{
  const QColor color = QColorDialog::getColor(GridColor(Grid), this);
  // A cancelled dialog returns an invalid colour, which leaves the grid as it was.
  if (color.isValid()) {
    SetGridColor(Grid, color);
  }
}

void TShowAwardForm::SetView(bool DoResize)
{
  const bool minimized = FMinimizeView->isChecked();
  // Taken before the panel's visibility changes. The size hint is the lower bound, for a panel
  // that has never been laid out at a useful width.
  const int tableWidth = std::max(FTablePanel->width(), FTablePanel->sizeHint().width());
  FTablePanel->setVisible(!minimized);
  if (!DoResize) {
    return;
  }
  // The minimum width must follow the hidden or shown table before resizing.
  layout()->activate();
  const QMargins margins = layout()->contentsMargins();
  // With a choice panel of 300, margins of 9 on both sides, a spacing of 6 and a table of 700
  // pixels, the minimized window is 318 wide and the full one 318 + 6 + 700 = 1024. The height
  // stays.
  const int panelWidth = FChoiceScroll->width() + margins.left() + margins.right();
  resize(minimized ? panelWidth : panelWidth + layout()->spacing() + tableWidth, height());
}

TShowAwardForm::~TShowAwardForm()
{
  // Both calls read child widgets, which still exist here: the base class deletes them only after
  // this body has ended.
  WriteChoices();
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, Properties());
}

QListWidget* TShowAwardForm::CreateCheckList(const QString& Name, const QStringList& Items)
{
  auto* list = new QListWidget(this);
  list->setObjectName(Name);
  FillCheckList(list, Items, {});
  list->setMinimumHeight(90);
  list->setMaximumWidth(130);
  return list;
}

QWidget* TShowAwardForm::CreateChoicePanel()
{
  auto* panel = new QWidget(this);
  auto* column = new QVBoxLayout(panel);
  FAwardComboBox = new QComboBox(panel);
  FAwardComboBox->setObjectName(QStringLiteral("AwardComboBox"));
  column->addWidget(new QLabel(QStringLiteral("Select award"), panel));
  column->addWidget(FAwardComboBox);

  auto* methods = new QGroupBox(QStringLiteral("QSL method"), panel);
  methods->setObjectName(QStringLiteral("QSLGroupBox"));
  auto* methodGrid = new QGridLayout(methods);
  int index = 0;
  for (const TNamedBox& named : MethodBoxes) {
    auto* box = new QCheckBox(QLatin1String(named.Caption), methods);
    box->setObjectName(QLatin1String(named.Name));
    // Only the first method, "Paper", starts ticked; the constructor's restore runs later and can
    // replace that.
    box->setChecked(index == 0);
    // Fills columns of eight from top to bottom: index 7 lands in row 7 of column 0, index 9 in
    // row 1 of column 1.
    methodGrid->addWidget(box, index % 8, index / 8);
    FMethodBoxes.push_back(box);
    ++index;
  }
  column->addWidget(methods);
  FShowMethod = new QCheckBox(QStringLiteral("Show Cfm/Wkd method"), panel);
  FShowMethod->setObjectName(QStringLiteral("WkdCfmMethodCheckBox"));
  column->addWidget(FShowMethod);

  auto* transform = new QGroupBox(QStringLiteral("Transform"), panel);
  transform->setObjectName(QStringLiteral("TransformGroup"));
  auto* transformRow = new QHBoxLayout(transform);
  FByBands = new QRadioButton(QStringLiteral("By Bands"), transform);
  transformRow->addWidget(FByBands);
  // No member keeps this button. The form asks FByBands alone, and "By Modes" is simply its
  // unchecked state.
  transformRow->addWidget(new QRadioButton(QStringLiteral("By Modes"), transform));
  FByBands->setChecked(true);
  column->addWidget(transform);
  FUseDXCCMode = new QCheckBox(QStringLiteral("DXCC mode"), panel);
  FUseDXCCMode->setObjectName(QStringLiteral("UseDXCCModeCheckBox"));
  column->addWidget(FUseDXCCMode);

  // Bands and modes start empty. ReadChoices fills them once the "DXCC mode" state, which decides
  // the kind of mode names, has been restored.
  FBands = CreateCheckList(QStringLiteral("BandsCheckListBox"), {});
  FModes = CreateCheckList(QStringLiteral("ModesCheckListBox"), {});
  FPropagation = CreateCheckList(QStringLiteral("PropagationCheckListBox"), PropagationModes);
  FContinents = CreateCheckList(QStringLiteral("ContinentCheckListBox"), Continents);
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Bands"), panel), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Modes"), panel), 0, 1);
  lists->addWidget(FBands, 1, 0);
  lists->addWidget(FModes, 1, 1);
  lists->addWidget(new QLabel(QStringLiteral("Propagation"), panel), 2, 0);
  lists->addWidget(new QLabel(QStringLiteral("Continent"), panel), 2, 1);
  lists->addWidget(FPropagation, 3, 0);
  lists->addWidget(FContinents, 3, 1);
  column->addLayout(lists);

  for (const TNamedBox& named : FilterBoxes) {
    auto* box = new QCheckBox(QLatin1String(named.Caption), panel);
    box->setObjectName(QLatin1String(named.Name));
    column->addWidget(box);
    FFilterBoxes.push_back(box);
  }

  auto* operators = new QGroupBox(QStringLiteral("Operators"), panel);
  operators->setObjectName(QStringLiteral("OperatorsGroupBox"));
  auto* operatorGrid = new QGridLayout(operators);
  FOperators = new QListWidget(operators);
  FOperators->setObjectName(QStringLiteral("OperatorsListBox"));
  FOperators->setMaximumHeight(70);
  FOperatorEdit = new QLineEdit(operators);
  FOperatorEdit->setObjectName(QStringLiteral("OperatorEdit"));
  auto* add = new QPushButton(QStringLiteral("Add operator"), operators);
  auto* remove = new QPushButton(QStringLiteral("Del. operator"), operators);
  operatorGrid->addWidget(FOperators, 0, 0, 1, 2);
  operatorGrid->addWidget(FOperatorEdit, 1, 0, 1, 2);
  operatorGrid->addWidget(add, 2, 0);
  operatorGrid->addWidget(remove, 2, 1);
  column->addWidget(operators);
  column->addWidget(CreateTotalsPanel());
  column->addStretch();
  // Neither operator button recomputes: the next change of a choice does.
  connect(add, &QPushButton::clicked, this, [this] {
    // Names are stored trimmed and in capitals, so " ab1c " and "AB1C" are the same entry and the
    // second is ignored.
    const QString name = FOperatorEdit->text().trimmed().toUpper();
    if (!name.isEmpty() && FOperators->findItems(name, Qt::MatchExactly).isEmpty()) {
      FOperators->addItem(name);
    }
  });
  // Deleting a list item also takes it out of its list, and with no current item this deletes a
  // null pointer, which does nothing.
  connect(remove, &QPushButton::clicked, this, [this] { delete FOperators->currentItem(); });
  return panel;
}

// Offers mode groups while "DXCC mode" is ticked and single log modes otherwise. All ticks are
// dropped, because the empty last argument marks nothing as checked; ReadChoices puts the saved
// ones back afterwards.
void TShowAwardForm::FillModesList()
{
  QStringList modes;
  if (FUseDXCCMode->isChecked()) {
    FillModeDXCCList(modes, true);
  } else {
    FillModeList(modes, true);
  }
  FillCheckList(FModes, modes, {});
}

void TShowAwardForm::ReadChoices()
{
  const TQZIniFile* view = ViewIniFile();
  QStringList bands, modes;
  if (view != nullptr) {
    view->ReadClearList(BandModesSection, QStringLiteral("Bands"), bands);
    view->ReadClearList(BandModesSection, QStringLiteral("Modes"), modes);
    FByBands->setChecked(view->ReadInteger(FormSection, QStringLiteral("TransformGroup.ItemIndex"), 0) == 0);
    if (!FByBands->isChecked()) {
      for (QRadioButton* button : FByBands->parentWidget()->findChildren<QRadioButton*>()) {
        button->setChecked(button != FByBands);
      }
    }
  }
  FillCheckList(FBands, BandPlanBands(), bands);
  FillModesList();
  // AllItems makes its copy before FillCheckList clears the list, so the same names come back, now
  // with the saved ticks.
  FillCheckList(FModes, AllItems(FModes), modes);
  // The selection starts with the logs the peer reports and changes later only through "Select
  // logs".
  FSelectedLogs = FPeer.Logs();
  if (const TQZIniFile* main = MainIniFile()) {
    FDatePeriod.ReadDatePeriod(*main, PeriodSection);
  }
}

// Stores what Properties() can't express. The active award is not written here, since
// AwardComboBoxChange saves it on each run.
void TShowAwardForm::WriteChoices()
{
  TQZIniFile* view = ViewIniFile();
  if (view == nullptr) {
    return;
  }
  view->WriteList(BandModesSection, QStringLiteral("Bands"), CheckedItems(FBands));
  view->WriteList(BandModesSection, QStringLiteral("Modes"), CheckedItems(FModes));
  view->WriteInteger(FormSection, QStringLiteral("TransformGroup.ItemIndex"), ByBands() ? 0 : 1);
}

// Reads the award names through a connection of its own, which closes when the method returns. If
// opening or reading fails, the message goes to the status label and the combo box keeps its
// former content; otherwise it ends with exactly one recompute.
void TShowAwardForm::FillAwards()
{
  TSqlConnection awards;
  QString error;
  if (!awards.Open(FAwardsBaseFile, somExisting, &error)) {
    ShowError(QStringLiteral("Can't open award database %1: %2").arg(FAwardsBaseFile, error));
    return;
  }
  QStringList names;
  try {
    TSqlStatement select =
        awards.Prepare(QStringLiteral("SELECT DISTINCT AwardName FROM AwardsList ORDER BY AwardName"));
    while (select.Step()) {
      names << select.ColumnText(0);
    }
  } catch (const TSqlError& e) {
    ShowError(QStringLiteral("Award database %1 is damaged: %2").arg(FAwardsBaseFile, e.Text()));
    return;
  }
  const TQZIniFile* view = ViewIniFile();
  const QString active =
      view != nullptr ? view->ReadString(FormSection, QStringLiteral("ActiveAward"), QString()) : QString();
  {
    // Clearing and filling the box would emit currentTextChanged, and the handler would write
    // passing values, an empty one among them, as the active award and start needless queries.
    const QSignalBlocker blocker(FAwardComboBox);
    FAwardComboBox->clear();
    FAwardComboBox->addItems(names);
    // If the saved award no longer exists, indexOf gives -1 and max selects the first name. With
    // no names at all the box stays without a selection and its text is empty.
    FAwardComboBox->setCurrentIndex(std::max(0, int(names.indexOf(active))));
  }
  AwardComboBoxChange();
}

// Box i sets Received[i], and Sent[i] as well while i is below SentMethods. Ticking "LoTW" (index
// 1) sets both, ticking "User11" (index 6) sets only Received[6].
TQSLChoice TShowAwardForm::ChosenMethods() const
{
  TQSLChoice choice;
  for (size_t i = 0; i < FMethodBoxes.size(); ++i) {
    const bool checked = FMethodBoxes[i]->isChecked();
    choice.Received[i] = checked;
    if (i < SentMethods) {
      choice.Sent[i] = checked;
    }
  }
  return choice;
}

bool TShowAwardForm::ByBands() const
{
  return FByBands->isChecked();
}

// True when the columns are mode groups and not single modes: this needs the view by modes
// together with "DXCC mode". By bands the box still changes the mode filter, but not the columns.
bool TShowAwardForm::DXCCColumns() const
{
  return !ByBands() && FUseDXCCMode->isChecked();
}

TAwardFilter TShowAwardForm::CurrentFilter() const
{
  TAwardFilter filter;
  filter.Logs = FSelectedLogs;
  // No tick means no restriction: with three of ten bands ticked the filter gets three names, with
  // none ticked it gets all ten.
  const auto checkedOrAll = [](const QListWidget* List) {
    const QStringList checked = CheckedItems(List);
    return checked.isEmpty() ? AllItems(List) : checked;
  };
  filter.Bands = checkedOrAll(FBands);
  filter.Modes = checkedOrAll(FModes);
  if (FUseDXCCMode->isChecked()) {
    // The list then shows group names, while the query works with modes as logged, so each group
    // is replaced by its modes.
    filter.Modes = LogModesOfGroups(filter.Modes);
  }
  filter.Operators = AllItems(FOperators);
  // Unlike bands and modes, an empty selection of propagation or continents is passed on as an
  // empty list.
  filter.Propagation = CheckedItems(FPropagation);
  filter.Continents = CheckedItems(FContinents);
  filter.Methods = ChosenMethods();
  filter.ShowMethod = FShowMethod->isChecked();
  filter.OnlyWkdCfm = FFilterBoxes[fbWkdCfm]->isChecked();
  filter.OnlyCfm = FFilterBoxes[fbCfm]->isChecked();
  filter.OnlyNotWkd = FFilterBoxes[fbNotWkd]->isChecked();
  filter.OnlyNotCfm = FFilterBoxes[fbNotCfm]->isChecked();
  filter.OnlyNotCfmAtAll = FFilterBoxes[fbNotCfmAtAll]->isChecked();
  // checkedId is -1 until RebuildSortItems has made buttons; the filter then sorts by the first
  // criterion.
  filter.SortItem = std::max(0, FSortGroup->checkedId());
  filter.Period = FDatePeriod;
  return filter;
}

TAwardShowChoice TShowAwardForm::ShowChoice(const TAwardFilter& Filter, const QString& FirstField) const
{
  TAwardShowChoice choice;
  choice.Detail = Filter.ShowMethod;
  choice.Methods = Filter.Methods;
  choice.Continents = Filter.Continents;
  // Copies the field name into the function, which thus does not depend on how long the caller's
  // string lives.
  choice.ContinentOf = [FirstField](const QString& Value) { return CriteriaContinent(FirstField, Value); };
  choice.OnlyNotCfm = Filter.OnlyNotCfm;
  choice.OnlyNotCfmAtAll = Filter.OnlyNotCfmAtAll;
  return choice;
}

// The one path from a changed choice to a new table. Sender is given only by the five filter boxes
// and is null for everything else. Without an open log or a chosen award it stops after clearing,
// with both save actions disabled.
void TShowAwardForm::AwardComboBoxChange(QCheckBox* Sender)
{
  const QString award = FAwardComboBox->currentText();
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteString(FormSection, QStringLiteral("ActiveAward"), award);
  }
  // Only ticking a filter clears the other four; unticking one leaves them alone, so having no
  // filter is possible.
  if (Sender != nullptr && Sender->isChecked()) {
    for (QCheckBox* box : FFilterBoxes) {
      if (box != Sender) {
        // Each box cleared here would otherwise call this method again and run a query of its own.
        const QSignalBlocker blocker(box);
        box->setChecked(false);
      }
    }
  }
  // Done before anything can fail, so the old award's rows never stand under a new choice.
  ClearTable();
  TSqlConnection* log = FPeer.LogConnection();
  FSaveCsv->setEnabled(false);
  FSaveExcel->setEnabled(false);
  if (log == nullptr || !log->IsOpen() || award.isEmpty()) {
    return;
  }
  setWindowTitle(QStringLiteral("Award: ") + award + FDatePeriod.GetString());
  CreateWaitForm();
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  try {
    // The calls below get only the log connection and must find the award tables through it. This
    // object therefore comes before them and lives until the end of the try block.
    TAttachedAwards attached(*log, FAwardsBaseFile);
    FAward = ReadAwardDefinition(*log, award);
    // Must precede CurrentFilter, which takes the sort level from these buttons; a level left over
    // from an award with more criteria would not fit.
    RebuildSortItems();
    TAwardFilter filter = CurrentFilter();
    if (!HasAwardCriteriaRows(*log, award)) {
      // A free award lists what the log holds: filters on references mean nothing.
      for (QCheckBox* box :
           {FFilterBoxes[fbWkdCfm], FFilterBoxes[fbCfm], FFilterBoxes[fbNotWkd], FFilterBoxes[fbNotCfmAtAll]}) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
      }
      // The boxes have just changed, so the filter read before is out of date.
      filter = CurrentFilter();
    }
    TCrosstab table = OpenAwardCrosstab(*log, FAward, filter, ByBands());
    if (DXCCColumns()) {
      const QStringList checked = CheckedItems(FModes);
      // The query returned a column per log mode; this merges them into one per ticked group, or
      // per group in the list when none is ticked.
      table = GroupModeColumns(table, checked.isEmpty() ? AllItems(FModes) : checked, GetModeDXCC, filter.ShowMethod);
    }
    FTable = ShownAwardRows(table, ShowChoice(filter, FAward.FirstField));
    FTotals = AwardTotals(FTable, filter.ShowMethod, filter.Methods);
    // The leading :: picks the free function, as the form's own method of that name only returns
    // the label's text. The row count passed is taken from table, before ShownAwardRows has
    // dropped any rows.
    FWkdCfmLabel->setText(::WkdCfmLabelText(filter, int(table.Keys.size()), FTotals));
    // Hidden before ShowTable, which may open a message box.
    HideWaitForm();
    ShowTable();
    FSaveCsv->setEnabled(true);
    FSaveExcel->setEnabled(true);
  } catch (const TSqlError& e) {
    // The table was cleared and saving disabled before the query began, so after an error the grid
    // is empty and the status label tells why.
    HideWaitForm();
    ShowError(e.Text());
  }
}

QString TShowAwardForm::WkdCfmLabelText() const
{
  return FWkdCfmLabel->text();
}

// "First criteria", then one item per further criterion; a sort the operator
// chose is kept while the award stays the same.
void TShowAwardForm::RebuildSortItems()
{
  // A third field alone makes three levels, whether or not the second is set; with neither of them
  // there is one.
  const int levels = FAward.ThridField.isEmpty() ? (FAward.SecondField.isEmpty() ? 1 : 2) : 3;
  const int checked = FSortGroup->checkedId();
  // The test compares the number of levels, not the award: moving between two awards with two
  // levels keeps the chosen button, moving on to one with three starts again at the first. It also
  // keeps a clicked sort button from being deleted inside its own signal, as the click leaves the
  // number unchanged.
  if (FSortGroup->buttons().size() == levels && checked >= 0) {
    return;
  }
  for (QAbstractButton* button : FSortGroup->buttons()) {
    FSortGroup->removeButton(button);
    delete button;
  }
  const QStringList captions = {"First criteria", "Second criteria", "Thrid criteria"};
  for (int i = 0; i < levels; ++i) {
    auto* button = new QRadioButton(captions[i], FSortBox);
    FSortBox->layout()->addWidget(button);
    // The id is the zero-based level that CurrentFilter passes on as SortItem.
    FSortGroup->addButton(button, i);
    // clicked comes from the operator only. The setChecked below does not emit it, so building the
    // buttons in the middle of a query starts no second one.
    connect(button, &QRadioButton::clicked, this, [this] { AwardComboBoxChange(); });
  }
  FSortGroup->button(0)->setChecked(true);
  FSortBox->setVisible(levels > 1);
}

// Empties the data before the widgets, because ResizeLayout reads FTable and must not look for
// columns the grids no longer have. It also wipes the status label, so an error has to be shown
// after this call.
void TShowAwardForm::ClearTable()
{
  FTable = TCrosstab();
  FTotals = TAwardTotals();
  FWkdCfmLabel->clear();
  FStatus->clear();
  FGrid->clear();
  FGrid->setRowCount(0);
  FGrid->setColumnCount(0);
  for (QTableWidget* strip : {FTitleWkdCfmGrid, FWkdGrid, FCfmGrid}) {
    strip->clear();
    // The strips keep their single row; dropping the columns lets SetGridRow start from zero for a
    // narrower award.
    strip->setColumnCount(0);
  }
  FillWkdCfmGrid(FWkdCfmGrid, ByBands(), {});
  ResizeLayout();
  SyncScrollBar();
}

void TShowAwardForm::EditAwardMenuClick()
{
  ShowCreateAwardForm({FAwardsBaseFile, [this] { return FPeer.ReferenceDatabase(); }}, this);
  // Reads the names again, selects the saved active award if it is still there, and recomputes the
  // table.
  FillAwards();
}

void TShowAwardForm::SelectLogsMenuClick()
{
  if (FPeer.SelectLogs(FSelectedLogs)) {
    AwardComboBoxChange();
  }
}

void TShowAwardForm::SelectTimePeriodMenuClick()
{
  TQZIniFile* main = MainIniFile();
  if (main != nullptr && FDatePeriod.SelectDatePeriod(*main, PeriodSection)) {
    AwardComboBoxChange();
  }
}

void TShowAwardForm::SaveToCSVMenuClick()
{
  SaveResult(QStringLiteral("Save to CSV"), QStringLiteral("CSV file (*.*)"), QStringLiteral("Save to CSV: "),
             WriteAwardCsv);
}

void TShowAwardForm::SaveToExcelMenuClick()
{
  // rgb() carries the opacity in its top byte, and the mask leaves red, green and blue: 0xFF00FF00
  // becomes 0x00FF00.
  const auto rgb = [](TCfmWkdType Type) { return unsigned(StatisticColor(Type).rgb() & 0xFFFFFF); };
  // Filled by position: confirmed, sent, worked.
  const TAwardExportColors colors{rgb(cwCfm), rgb(cwSnt), rgb(cwWkd)};
  SaveResult(QStringLiteral("Save to Excel"), QStringLiteral("Excel file (*.xlsx)"), QStringLiteral("Save to Excel: "),
             [colors](const QString& File, const TAwardExport& Table, const TAwardExportProgress& Progress,
                      QString& Error) { return WriteAwardXlsx(File, Table, colors, Progress, Error); });
}

// Both exports run the award query by bands and by modes with the window's
// choices (log modes, every row), then write the side-by-side table under
// the wait window.
void TShowAwardForm::SaveResult(const QString& Title, const QString& Filter, const QString& ProgressText,
                                const TAwardWriter& Write)
{
  // Checked again here, so the method does not rely on the menu actions being disabled.
  TSqlConnection* log = FPeer.LogConnection();
  if (log == nullptr || !log->IsOpen() || FAwardComboBox->currentText().isEmpty()) {
    return;
  }
  const QString file = QFileDialog::getSaveFileName(this, Title, DataFolder(), Filter);
  if (file.isEmpty()) {
    return;
  }
  CreateWaitForm();
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  QString error;
  try {
    const TAwardFilter filter = CurrentFilter();
    TAttachedAwards attached(*log, FAwardsBaseFile);
    const TAwardDefinition award = ReadAwardDefinition(*log, FAwardComboBox->currentText());
    // The flag of each query chooses bands (true) or modes (false); award and filter are the same,
    // so both halves describe the same choices.
    const TAwardExport table =
        BuildAwardExport(OpenAwardCrosstab(*log, award, filter, true), OpenAwardCrosstab(*log, award, filter, false),
                         filter.ShowMethod, filter.Methods);
    StartWaitProgress(int(table.Rows.size()));
    // The wait window counts its own steps, so the two numbers from the writer are not used. The
    // reference to ProgressText holds because the writer runs inside this call.
    Write(
        file, table, [&ProgressText](int, int) { return !StepWaitProgress(ProgressText, true); }, error);
  } catch (const TSqlError& e) {
    // A failed query and a failed write both end up in this one string, which is shown once the
    // wait window is gone.
    error = e.Text();
  }
  HideWaitForm();
  if (!error.isEmpty()) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

// The criteria columns (the last visible ones), one column per band, mode or
// group, then the totals under and beside it.
void TShowAwardForm::ShowTable()
{
  // ClearTable also resets the label of counts, so no figures stay beside an empty grid.
  if (FTable.Keys.isEmpty()) {
    ClearTable();
    MSG(QStringLiteral("Not found data for this diplom!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  const int keys = FTable.KeyColumns.size();
  // With three key columns of which one is to be visible, hidden is 2: columns 0 and 1 are hidden
  // and column 2 shows. If as many or more are visible than there are keys, nothing is hidden.
  // Hidden columns keep their texts, and value columns still start at index keys.
  const int hidden = keys - std::min(keys, AwardVisibleCriteria(FAward));
  const int rows = FTable.Keys.size();
  const TQSLChoice choice = ChosenMethods();
  FGrid->setColumnCount(keys + FTable.Columns.size());
  FGrid->setRowCount(rows);
  FGrid->setHorizontalHeaderLabels(FTable.KeyColumns + FTable.Columns);
  for (int k = 0; k < keys; ++k) {
    FGrid->setColumnHidden(k, k < hidden);
  }
  for (int row = 0; row < rows; ++row) {
    for (int k = 0; k < keys; ++k) {
      FGrid->setItem(row, k, new QTableWidgetItem(FTable.Keys[row][k]));
    }
    for (int column = 0; column < FTable.Columns.size(); ++column) {
      // FTable keeps the raw cell text, which CellStatement tests for emptiness; the text and
      // state to show are worked out only here.
      const TCfmWkd cell = GetCfmWkd(FTable.Cells[row][column], FShowMethod->isChecked(), choice);
      auto* item = new QTableWidgetItem(cell.CfmWkdValue);
      // The delegate tells value cells from criteria cells by this role and takes the fill from
      // the background set next.
      item->setData(CellTypeRole, int(cell.CfmWkdType));
      item->setBackground(StatisticColor(cell.CfmWkdType));
      FGrid->setItem(row, keys + column, item);
    }
  }
  // The strips need their texts before ResizeLayout measures them, and the scroll bar needs the
  // final row height for its page.
  FillTotals();
  ResizeLayout();
  SyncScrollBar();
}

// Per band, mode or group the worked and confirmed rows: in the choice
// panel's table with their sum, and in the strips under the result grid.
void TShowAwardForm::FillTotals()
{
  // Adds up the columns, so a row that counts in two bands counts twice in the total.
  const QString worked = QString::number(Sum(FTotals.Worked));
  const QString confirmed = QString::number(Sum(FTotals.Confirmed));
  const QStringList& columns = FTable.Columns;
  QVector<QStringList> rows;
  for (int column = 0; column < columns.size(); ++column) {
    rows << QStringList{columns[column], QString::number(FTotals.Worked[column]),
                        QString::number(FTotals.Confirmed[column])};
  }
  rows << QStringList{QStringLiteral("Total"), worked, confirmed};
  FillWkdCfmGrid(FWkdCfmGrid, ByBands(), rows);
  // The leading cell shifts the strips by one: value column i sits in strip column i + 1. Worked
  // counts of 3 and 5 give the strip 8, 3, 5.
  SetGridRow(FTitleWkdCfmGrid, 0, QStringList{QStringLiteral("Wkd/Cfm")} + columns);
  SetGridRow(FWkdGrid, 0, QStringList{worked} + Numbers(FTotals.Worked));
  SetGridRow(FCfmGrid, 0, QStringList{confirmed} + Numbers(FTotals.Confirmed));
}

// Rows as high as their font; the result grid's columns as wide as their
// texts and the strips' (whose fonts may be larger), the strips' first
// column under the shown criteria columns and one row high.
void TShowAwardForm::ResizeLayout()
{
  const QList<QTableWidget*> strips = {FTitleWkdCfmGrid, FWkdGrid, FCfmGrid};
  FGrid->verticalHeader()->setDefaultSectionSize(RowHeightOf(FGrid));
  // Each grid is first fitted to its own texts; the steps below then only compare and widen, so
  // they must come after.
  FGrid->resizeColumnsToContents();
  for (QTableWidget* strip : strips) {
    strip->setRowHeight(0, RowHeightOf(strip));
    strip->setFixedHeight(RowHeightOf(strip) + 2 * strip->frameWidth());
    strip->resizeColumnsToContents();
  }
  const int keys = FTable.KeyColumns.size();
  int criteriaWidth = 0;
  int lastCriteria = -1;
  for (int k = 0; k < keys; ++k) {
    if (!FGrid->isColumnHidden(k)) {
      criteriaWidth += FGrid->columnWidth(k);
      lastCriteria = k;
    }
  }
  for (QTableWidget* strip : strips) {
    // If the shown criteria are 40 and 50 wide and a strip's first cell needs 120, the last
    // criteria column grows from 50 to 80 and the sum becomes 120. The next strip is compared with
    // that new sum.
    if (strip->columnCount() > 0 && lastCriteria >= 0 && strip->columnWidth(0) > criteriaWidth) {
      FGrid->setColumnWidth(lastCriteria, FGrid->columnWidth(lastCriteria) + strip->columnWidth(0) - criteriaWidth);
      criteriaWidth = strip->columnWidth(0);
    }
  }
  for (int column = 0; column < FTable.Columns.size(); ++column) {
    // The widest of the four wins: 30 in the grid and 28, 45 and 33 in the strips makes all of
    // them 45.
    int width = FGrid->columnWidth(keys + column);
    for (QTableWidget* strip : strips) {
      width = std::max(width, strip->columnWidth(column + 1));
    }
    FGrid->setColumnWidth(keys + column, width);
    for (QTableWidget* strip : strips) {
      strip->setColumnWidth(column + 1, width);
    }
  }
  for (QTableWidget* strip : strips) {
    if (strip->columnCount() > 0) {
      // Set only now, after all strips have had the chance to widen the criteria, so the three end
      // up equal.
      strip->setColumnWidth(0, criteriaWidth);
    }
  }
  const int rowHeight = RowHeightOf(FWkdCfmGrid);
  FWkdCfmGrid->verticalHeader()->setDefaultSectionSize(rowHeight);
  FWkdCfmGrid->setFixedHeight(WkdCfmGridRows * rowHeight + 2 * FWkdCfmGrid->frameWidth());
}

// Disabled with fewer than two rows; else one step per row and a page of
// the rows that show.
void TShowAwardForm::SyncScrollBar()
{
  const int rows = FGrid->rowCount();
  FGridScrollBar->setEnabled(rows > 1);
  // Fifty rows give 0 to 49, so the bar's value is the row number itself.
  FGridScrollBar->setRange(0, std::max(0, rows - 1));
  // A viewport of 400 pixels with rows of 20 makes a page of 20; max keeps the step at 1 or more
  // while the grid is still very low.
  FGridScrollBar->setPageStep(std::max(1, FGrid->viewport()->height() / RowHeightOf(FGrid)));
  FGridScrollBar->setValue(std::max(0, FGrid->currentRow()));
}

// Builds the query for the QSOs behind a cell. Row -1 means all shown rows, and a Column below the
// number of key columns means no single band or mode. An empty string means there is nothing to
// show, and the callers then do nothing.
QString TShowAwardForm::CellStatement(int Row, int Column, bool Confirmed) const
{
  const int keys = FTable.KeyColumns.size();
  const int rows = FTable.Keys.size();
  if (rows == 0 || Row < -1 || Row >= rows || Column < 0 || Column >= keys + FTable.Columns.size()) {
    return QString();
  }
  const bool valueColumn = Column >= keys;
  // An empty cell has no QSOs behind it, so no statement is built.
  if (Row >= 0 && valueColumn && FTable.Cells[Row][Column - keys].isEmpty()) {
    return QString();
  }
  const TAwardFilter filter = CurrentFilter();
  QStringList column;
  if (valueColumn) {
    const QString name = FTable.Columns[Column - keys];
    // A group column covers several log modes, and the statement has to name each of them.
    column = DXCCColumns() ? LogModesOfGroups({name}) : QStringList{name};
  }
  // One clicked row gives its own criteria; a header or strip gives those of all rows in the
  // table, after the filters.
  const QVector<QStringList> keyRows = Row >= 0 ? QVector<QStringList>{FTable.Keys[Row]} : FTable.Keys;
  QString statement = AwardCellStatement(FAward, keyRows, filter, ByBands(), column);
  if (Confirmed) {
    statement += GetConfirmedCondition(filter.Methods);
  }
  return statement;
}

void TShowAwardForm::ResultGridDoubleClick(int Row, int Column)
{
  const QString statement = CellStatement(Row, Column);
  if (!statement.isEmpty()) {
    FPeer.ShowQSOs(FSelectedLogs, statement);
  }
}

// A strip's first column stands for the criteria, the others for the
// result grid's band or mode columns; every shown row counts.
void TShowAwardForm::StripDoubleClick(QTableWidget* Strip, int Column)
{
  // Undoes the strips' shift by one: with two key columns strip column 3 is grid column 2 + 3 - 1
  // = 4, which CellStatement reads as the third value column. Column 0 passes as a criteria
  // column.
  const int gridColumn = Column > 0 ? int(FTable.KeyColumns.size()) + Column - 1 : 0;
  // Only the confirmed strip adds the condition on confirmation; the title strip acts like the
  // worked one.
  const QString statement = CellStatement(-1, gridColumn, Strip == FCfmGrid);
  if (!statement.isEmpty()) {
    FPeer.ShowQSOs(FSelectedLogs, statement);
  }
}

// Explains criteria cells of the result grid and the counts in the worked and confirmed strips.
// For other cells the text stays empty, which takes down a hint left from the cell before.
void TShowAwardForm::ShowCellHint(QTableWidget* Grid, int Row, int Column)
{
  QString text;
  if (Grid == FGrid && Row >= 0 && Row < FTable.Keys.size() && Column >= 0 && Column < FTable.KeyColumns.size()) {
    const auto iotaDescription = [](const QString& IOTA) {
      TDataBaseModule* databases = DataBaseModule();
      return databases != nullptr ? databases->GetIOTADescription(IOTA) : QString();
    };
    text = AwardCriteriaHint(FTable.KeyColumns[Column], FTable.Keys[Row][Column], iotaDescription);
  } else if ((Grid == FWkdGrid || Grid == FCfmGrid) && Column >= 0 && Column <= FTable.Columns.size()) {
    // Strip column 0 holds the sum, so the name for column i is Columns[i - 1]; the bound above
    // therefore includes Columns.size().
    text = (Column == 0 ? QStringLiteral("Total") : FTable.Columns[Column - 1]) +
           (Grid == FWkdGrid ? QStringLiteral(" Worked") : QStringLiteral(" Confirmed"));
  }
  if (text.isEmpty()) {
    HideHintWindow();
    return;
  }
  // visualRect answers in viewport coordinates, so the viewport and not the grid must map the
  // corner to the screen.
  const QRect cell = Grid->visualRect(Grid->model()->index(Row, Column));
  ShowHintAt(Grid, Grid->viewport()->mapToGlobal(cell.bottomRight()), text, 3, -1);
}

// The text stays until the next ClearTable, that is, until the next change of a choice.
void TShowAwardForm::ShowError(const QString& Text)
{
  FStatus->setText(Text);
}

// Builds the dialog with an empty list. The buttons only end it as accepted or rejected, so
// filling the list and reading the selection is left to the code that opens it.
TSelectLog_AwardForm::TSelectLog_AwardForm(QWidget* Owner) : QDialog(Owner, Qt::Tool)
{
  setObjectName(QStringLiteral("SelectLog_AwardForm"));
  setWindowTitle(QStringLiteral("Select"));
  SelectListBox = new QListWidget(this);
  SelectListBox->setObjectName(QStringLiteral("SelectListBox"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SelectListBox);
  layout->addWidget(buttons);
  resize(240, 320);
}

void RegisterShowAwardForm(TShowAwardPeer& Peer)
{
  // The factory keeps a reference to Peer and may be called at any later time, so Peer must live
  // as long as the registration.
  RegisterFormClass(QStringLiteral("TShowAwardForm"),
                    [&Peer](QWidget* Owner) -> QWidget* { return new TShowAwardForm(Peer, Owner); });
}
