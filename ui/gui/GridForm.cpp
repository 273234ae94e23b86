/*
 * Shows the rows of the open log in a table and turns mouse, key, menu and hot-key input into
 * commands on the shared TLogDataModule. The constructor builds the widgets and the menu first,
 * because the settings read afterwards are written into them. Many commands pass through
 * RunCommand, which runs an action, reports SQL errors and then refreshes the rows or reopens the
 * log. A reopen goes through ReopenKeepingKey and AfterLogOpen, which reload the model and bring
 * back the current row. QSOs are found again by key, since row numbers change with sorting,
 * filtering and deletes. FSyncing is set while the form itself changes module or model, so that
 * their signals start no second reload.
 */
#include "ui/gui/GridForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/FileUtils.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/WaitForm.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/MapSelectedQSOs.h"
#include "logstore/QSOSave.h"
#include "online/gui/SendToThread.h"
#include "platform/DateTime.h"
#include "refdata/MapOverlay.h"
#include "ui/FlagImages.h"
#include "ui/GridHelpers.h"
#include "ui/HotKeyCommands.h"
#include "ui/LogGridEdit.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/ChangeDataForCallForm.h"
#include "ui/gui/DeleteQSOForm.h"
#include "ui/gui/GridHelpersGui.h"
#include "ui/gui/GridLayout.h"
#include "ui/gui/GridSettingsForm.h"
#include "ui/gui/GroupEditForm.h"
#include "ui/gui/LogGridItemDelegate.h"
#include "ui/gui/MyDataForQSOForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"
#include "ui/gui/QSOPictureForms.h"
#include "ui/gui/SelectBaseAndLogForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// A QPointer becomes null by itself when the window is destroyed, so GridForm() gives null after
// the operator closes the grid. The constructor stores its own window here, so a second grid would
// take the place of the first.
QPointer<TGridForm> GGridForm;

// GridSection holds the check items and colours, LayoutSection the column layout that
// SaveGridLayout writes and RestoreGridColumns reads back. Both names are part of stored settings:
// renaming one loses what the operator has set up.
const QString GridSection = QStringLiteral("GridForm");
const QString LayoutSection = QStringLiteral("GridLog");

// A view-setting colour, given as red, green and blue.
QColor ReadSettingColor(const TQZIniFile* Settings, const QString& Key, const QColor& Default)
{
  if (!Settings) {
    return Default;
  }
  // TColor has red in the low byte, then green, then blue: red 255, green 128, blue 0 gives 255 +
  // 128 * 256 = 33023. AddColorItem packs a chosen colour in the same order, and the two places
  // must stay alike.
  const TColor fallback = TColor(Default.red() | (Default.green() << 8) | (Default.blue() << 16));
  const QColor colour = ColorToQColor(Settings->ReadColor(GridSection, Key, fallback));
  // A stored number that gives no valid colour falls back to the default, so the grid is not
  // painted with an invalid one.
  return colour.isValid() ? colour : Default;
}

// The grid's check items that switch a colouring or picture option, in menu
// order: item name (the setting is the name + "_Checked"), caption and the
// option; all are off by default.
struct TColorOption {
  // Part of the stored key, for example "ZebraMenu_Checked", and also the object name of the menu
  // item; changing it drops the stored state.
  const char* Name;
  const char* Caption;
  // A member pointer lets one table serve both BuildLookAndColourItems, which makes the menu
  // items, and ReadSettings, which loads the stored states. A new option needs just one more row
  // in the table.
  bool TLogGridColors::*Option;
};
const TColorOption ColorOptions[] = {
    {"ZebraMenu", "Zebra", &TLogGridColors::Zebra},
    {"QSLColorMenu", "Color of QSL state", &TLogGridColors::QSLColor},
    {"OnlyPaperQSLColorMenu", "Only Paper QSL Highlight", &TLogGridColors::OnlyPaperQSL},
    {"UseColorLoTWMenu", "Use color for LoTW Cfm", &TLogGridColors::UseColorLoTW},
    {"UseColoreQSLMenu", "Use color for eQSL Cfm", &TLogGridColors::UseColoreQSL},
    {"UseColorClublogMenu", "Use color for Clublog Cfm", &TLogGridColors::UseColorClublog},
    {"UseColorHamlogMenu", "Use color for Hamlog Cfm", &TLogGridColors::UseColorHamlog},
    {"QSLPictureMenu", "Show picture for QSL status", &TLogGridColors::QSLPicture},
};

// The colours of "Setup color of QSL state", in menu order: caption, setting
// and colour.
struct TColorSetting {
  const char* Caption;
  const char* Key;
  // ReadSettings passes the present value of this member as the default, so a colour without a
  // stored setting keeps the one TLogGridColors starts with.
  QColor TLogGridColors::*Color;
};
const TColorSetting QSLColorSettings[] = {
    {"Received QSL", "RColor", &TLogGridColors::RColor},
    {"Send QSL", "SColor", &TLogGridColors::SColor},
    {"Received and send QSL", "RSColor", &TLogGridColors::RSColor},
    {"QSL Requested", "SQSLRequestColor", &TLogGridColors::SQSLRequestColor},
    {"QSL not need", "NColor", &TLogGridColors::NColor},
    {"Received LoTW QSL", "R_LoTW_Color", &TLogGridColors::R_LoTW_Color},
    {"Received eQSL QSL", "R_eQSL_Color", &TLogGridColors::R_eQSL_Color},
    {"Received Clublog QSL", "R_Clublog_Color", &TLogGridColors::R_Clublog_Color},
    {"Received Hamlog QSL", "R_Hamlog_Color", &TLogGridColors::R_Hamlog_Color},
};

// A hot-key command of the main window, sent by the grid.
void GridHotKey(int IdKey)
{
  MainHotKey(hsGrid, IdKey);
}

// The wait window's progress for a long command, with its break button.
TGridProgress WaitProgress(const QString& StepText = QStringLiteral("Create ADIF file: Record convert "))
{
  // StepText is captured by value because the returned function is called after this one has
  // ended. The bar is started at step 1, when the command has told its total, so a command has to
  // count its steps from 1; one that reports no step does not start the bar.
  return [StepText](int Done, int Total) {
    if (Done == 1) {
      StartWaitProgress(Total);
    }
    return !StepWaitProgress(StepText, true);
  };
}

// The grid's indicator column: the record numbers of the rows and, with
// ShowIndicator, a mark at the current row.
class TIndicatorHeader : public QHeaderView {
public:
  explicit TIndicatorHeader(QTableView* Grid) : QHeaderView(Qt::Vertical, Grid), FGrid(Grid) {}

  bool ShowIndicator = false;

protected:
  QSize sectionSizeFromContents(int LogicalIndex) const override
  {
    // The base class measures the record number; the room for the mark is added to that, so number
    // and mark both fit.
    QSize size = QHeaderView::sectionSizeFromContents(LogicalIndex);
    if (ShowIndicator) {
      size.rwidth() += MarkWidth();
    }
    return size;
  }

  // The normal section is painted first and the triangle on top of it. The current row is read
  // from the grid at paint time, so a row change has to repaint this header as well;
  // CurrentRowChanged does that, otherwise the mark could stay at the old row.
  void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override
  {
    QHeaderView::paintSection(Painter, Rect, LogicalIndex);
    if (!ShowIndicator || LogicalIndex != FGrid->currentIndex().row()) {
      return;
    }
    // With a MarkWidth of 12, size is 6: the triangle reaches from 3 pixels left of its centre to
    // 4 pixels right of it, and from 6 above to 6 below, pointing right towards the row.
    const int size = MarkWidth() / 2;
    const QPoint centre(Rect.left() + size + 2, Rect.center().y());
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing);
    Painter->setPen(Qt::NoPen);
    Painter->setBrush(palette().color(QPalette::ButtonText));
    Painter->drawPolygon(QPolygon(
        {centre + QPoint(-size / 2, -size), centre + QPoint(size / 2 + 1, 0), centre + QPoint(-size / 2, size)}));
    Painter->restore();
  }

private:
  // Follows the font, so the mark grows with the text: a font 16 pixels high gives 16 / 2 + 4 = 12
  // pixels.
  int MarkWidth() const { return fontMetrics().height() / 2 + 4; }

  QTableView* FGrid;
};

}  // namespace

// Null while no grid window exists, so callers have to check the result.
TGridForm* GridForm()
{
  return GGridForm.data();
}

// The order of the build steps matters. BuildMenu keeps references to the colours of the model
// made in BuildGrid, ReadSettings writes to the model, the grid and the info panel, and
// ApplyEditMode and ApplyGridOptions read the check items made by BuildMenu. Module is kept by
// reference and must outlive the window. ViewSettings may be null; options then start at their
// defaults and changes are not stored.
TGridForm::TGridForm(TLogDataModule& Module, TQZIniFile* ViewSettings, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FModule(Module), FViewSettings(ViewSettings)
{
  setObjectName(QStringLiteral("GridForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  GGridForm = this;
  LoadFlagImages(ProgramFolderPath());
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FInfoPanel = new QLabel(central);
  FInfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  FInfoPanel->setToolTip(QStringLiteral("Info about current QSO"));
  FInfoPanel->setMargin(4);
  layout->addWidget(FInfoPanel);
  BuildGrid();
  layout->addWidget(FGrid, 1);
  BuildSearchPanel();
  layout->addWidget(FSearchPanel);
  setCentralWidget(central);
  BuildStatusBar();
  BuildMenu();
  ReadSettings();
  ApplyEditMode();
  ApplyGridOptions();
  // A first start shows every column and the whole search panel (up to the
  // screen's width); a view's kept size replaces this.
  const int columnsWidth =
      FGrid->horizontalHeader()->length() + 2 * FGrid->frameWidth() + FGrid->verticalScrollBar()->sizeHint().width();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The wider of columns and search panel counts, cut to the screen: columns of 1500 pixels and a
  // hint of 900 on a screen 1280 wide give 1280. The columns already have their restored widths
  // here, since ReadSettings ran before.
  resize(std::min(std::max(columnsWidth, sizeHint().width()), screen.width()), screen.height() / 2);
  // The grid follows every reopen of the log (new QSOs, a switched log).
  connect(&FModule, &TLogDataModule::LogOpened, this, [this] {
    if (!FSyncing) {
      AfterLogOpen();
    }
  });
  AfterLogOpen();
  // Building the menu set the check state without running its action (see AddCheckItem), so a
  // photo window left open last time is opened here, after the log's current row is known.
  if (Checked("InsertPictureForQSOMenu")) {
    ShowPhotoForm(true);
  }
}

TGridForm::~TGridForm()
{
  // The child widgets still exist at this point: Qt deletes them in the base class destructor,
  // after this body, so the grid and the check boxes can still be read.
  WriteSettings();
}

void TGridForm::BuildGrid()
{
  FGrid = new QTableView(this);
  FGrid->setObjectName(QStringLiteral("GridLog"));
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setWordWrap(false);
  FGrid->setIconSize(QSize(FlagWidth, FlagHeight));
  FGrid->setVerticalHeader(new TIndicatorHeader(FGrid));
  // Fixed row heights: the view never measures a million rows.
  FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 4);
  FGrid->verticalHeader()->setVisible(false);
  // Sizes are set before the rows arrive: changing them later would resize
  // (and signal) every one of a million rows.
  FModel = new TLogGridModel(FModule.Rows, &FlagImages(), FGrid);
  FGrid->setModel(FModel);
  FDelegate = new TLogGridItemDelegate(FGrid);
  FGrid->setItemDelegate(FDelegate);
  // Queued, so the save runs from the event loop, after the model's edit call and the closing of
  // the cell editor. SaveEditedCell can reload the whole model, which must not happen while the
  // view is still inside the edit.
  connect(FModel, &TLogGridModel::CellEdited, this, &TGridForm::SaveEditedCell, Qt::QueuedConnection);
  // Our header paints the marked sort column; it comes before the header's
  // connections below, which a new header would drop.
  InstallGridTitleHeader(*FGrid);
  FGrid->horizontalHeader()->setSectionsMovable(true);
  FGrid->horizontalHeader()->setSortIndicatorShown(true);
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TGridForm::SortByColumn);
  // The selection model is created by setModel, so this connection has to come after it; setting
  // another model later would need it made again.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current) { CurrentRowChanged(Current.row()); });
  connect(FGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { FMenu->popup(FGrid->viewport()->mapToGlobal(At)); });
  // A table receives its mouse events on the viewport, not on the view itself, so the filter for
  // double clicks has to sit there.
  FGrid->viewport()->installEventFilter(this);
}

bool TGridForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FGrid->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
    const QModelIndex row = FGrid->indexAt(static_cast<QMouseEvent*>(Event)->position().toPoint());
    if (row.isValid()) {
      // The editor call is given no row, so the clicked row has to be the current one before it. A
      // double click below the last row has no valid index and goes on to the base class.
      FGrid->setCurrentIndex(row);
      EditCurrentQSOInManualEditor();
      // Reports the event as handled, so the table does not react to the same double click as
      // well.
      return true;
    }
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

// Builds the panel hidden, with the connections made after the start values are set, so building
// starts no search. Typing reruns SearchCallEditChange for an empty text too; the check boxes and
// the date and time editors rerun it when a call has been entered.
void TGridForm::BuildSearchPanel()
{
  FSearchPanel = new QWidget(this);
  FSearchPanel->setObjectName(QStringLiteral("SearchPanel"));
  auto* layout = new QHBoxLayout(FSearchPanel);
  layout->setContentsMargins(3, 3, 3, 3);
  FSearchCallEdit = new QLineEdit(FSearchPanel);
  FSearchCallEdit->setObjectName(QStringLiteral("SearchCallEdit"));
  FUseCallMask = new QCheckBox(QStringLiteral("Use *Call* mask"), FSearchPanel);
  FUseCallMask->setObjectName(QStringLiteral("UseCallMaskCheckBox"));
  FUseCallMask->setChecked(true);
  FCallAtBegin = new QCheckBox(QStringLiteral("Call at begin"), FSearchPanel);
  FCallAtBegin->setObjectName(QStringLiteral("CallAtBeginCheckBox"));
  FTimeCheck = new QCheckBox(QStringLiteral("Time"), FSearchPanel);
  // Both ends of the range start at the same UTC moment, so the operator has to move at least one
  // of them before "Time" spans anything.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  FFromDate = new QDateEdit(now.date(), FSearchPanel);
  FFromTime = new QTimeEdit(now.time(), FSearchPanel);
  FToDate = new QDateEdit(now.date(), FSearchPanel);
  FToTime = new QTimeEdit(now.time(), FSearchPanel);
  for (QTimeEdit* edit : {FFromTime, FToTime}) {
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
  }
  auto* next = new QPushButton(QStringLiteral("▼"), FSearchPanel);
  auto* prior = new QPushButton(QStringLiteral("▲"), FSearchPanel);
  auto* close = new QPushButton(QStringLiteral("X"), FSearchPanel);
  for (QWidget* widget : std::initializer_list<QWidget*>{FSearchCallEdit, FUseCallMask, FCallAtBegin, FTimeCheck,
                                                         FFromDate, FFromTime, FToDate, FToTime, next, prior, close}) {
    layout->addWidget(widget);
  }
  layout->addStretch();
  FSearchPanel->hide();
  connect(FSearchCallEdit, &QLineEdit::textEdited, this, [this](const QString& Text) {
    // Calls are searched in upper case.
    if (Text != Text.toUpper()) {
      // setText puts the caret at the end, so its place is kept and set again; otherwise typing in
      // the middle of a call would jump. setText does not emit textEdited, so this handler is not
      // entered a second time.
      const int caret = FSearchCallEdit->cursorPosition();
      FSearchCallEdit->setText(Text.toUpper());
      FSearchCallEdit->setCursorPosition(caret);
    }
    SearchCallEditChange();
  });
  // Checking one way of matching unchecks the other.
  connect(FUseCallMask, &QCheckBox::toggled, this, [this](bool On) {
    // Unchecking the partner runs its handler with On false, which unchecks nothing, so the two
    // boxes cannot switch each other for ever. Both may be off; SearchCallEditChange then asks for
    // an exact match.
    if (On) {
      FCallAtBegin->setChecked(false);
    }
    if (!FSearchCallEdit->text().isEmpty()) {
      SearchCallEditChange();
    }
  });
  connect(FCallAtBegin, &QCheckBox::toggled, this, [this](bool On) {
    if (On) {
      FUseCallMask->setChecked(false);
    }
    if (!FSearchCallEdit->text().isEmpty()) {
      SearchCallEditChange();
    }
  });
  // Shared by the time box and the four editors. With no call entered, changing the time range
  // does not start a search; the range is taken up when a call is typed.
  auto rerun = [this]() {
    if (!FSearchCallEdit->text().isEmpty()) {
      SearchCallEditChange();
    }
  };
  connect(FTimeCheck, &QCheckBox::toggled, this, rerun);
  for (QDateEdit* edit : {FFromDate, FToDate}) {
    connect(edit, &QDateEdit::dateChanged, this, rerun);
  }
  for (QTimeEdit* edit : {FFromTime, FToTime}) {
    connect(edit, &QTimeEdit::timeChanged, this, rerun);
  }
  // The search has already narrowed the log to the matches, so "next" is simply the next row
  // shown. GoToKey does nothing for a negative key.
  connect(next, &QPushButton::clicked, this, [this]() { GoToKey(FModel->KeyOfRow(FGrid->currentIndex().row() + 1)); });
  connect(prior, &QPushButton::clicked, this, [this]() { GoToKey(FModel->KeyOfRow(FGrid->currentIndex().row() - 1)); });
  connect(close, &QPushButton::clicked, this, &TGridForm::CloseSearchPanel);
}

void TGridForm::BuildStatusBar()
{
  QStatusBar* bar = statusBar();
  bar->setObjectName(QStringLiteral("StatusBar"));
  // The loop takes each array element by reference in order to fill it. Panel 0 gets the position
  // and total from TotalQSOWrite, panel 1 the counts from ShowCountSelectedQSO.
  for (QLabel*& panel : FStatus) {
    panel = new QLabel(bar);
    bar->addWidget(panel, 1);
  }
  auto add = [bar](const QString& Caption, const std::function<void()>& Action) {
    auto* button = new QPushButton(Caption, bar);
    // The button is also the context object of the connection, so the action cannot run after the
    // button is gone.
    QObject::connect(button, &QPushButton::clicked, button, Action);
    bar->addPermanentWidget(button);
  };
  add(QStringLiteral("Unselect"), [this]() { RunCommand([this]() { SetAllSelected(FModule, false); }, true); });
  add(QStringLiteral("Find"), [this]() { ShowSearchPanel(); });
  add(QStringLiteral("▲"), [this]() { GoToKey(FModel->KeyOfRow(0)); });
  add(QStringLiteral("▼"), [this]() { GoToKey(FModel->KeyOfRow(FModel->rowCount() - 1)); });
}

// Adds an item that writes fixed field values to the current QSO, looked up when the item is
// clicked. Fields is copied into the handler because that runs long after the caller's list is
// gone. Reopen is false: the rows are refreshed in place and the log is not sorted or filtered
// again.
void TGridForm::AddMarkItem(QMenu* Menu, const QString& Caption, const TFieldValues& Fields)
{
  Menu->addAction(Caption, this, [this, Fields]() {
    const qint64 key = CurrentKey();
    if (key >= 0) {
      RunCommand([this, key, Fields]() { SetQSOFields(FModule, key, Fields); }, false);
    }
  });
}

// The counterpart of AddMarkItem for the selected QSOs: no key is passed, so it works without a
// current row.
void TGridForm::AddSelectedItem(QMenu* Menu, const QString& Caption, const TFieldValues& Fields)
{
  Menu->addAction(Caption, this,
                  [this, Fields]() { RunCommand([this, Fields]() { SetSelectedQSOFields(FModule, Fields); }, false); });
}

// Makes a check item whose state is kept under Name + "_Checked". The stored state is set before
// the handler is connected, so building the menu neither writes settings nor runs Apply;
// ReadSettings, ApplyEditMode and ApplyGridOptions put the start states into effect later. For a
// key that ReadSettings reads too, Default has to be the same in both places, or the check mark
// and the grid would disagree until the first click.
QAction* TGridForm::AddCheckItem(QMenu* Menu, const QString& Name, const QString& Caption, bool Default,
                                 const std::function<void(bool)>& Apply)
{
  QAction* item = Menu->addAction(Caption);
  item->setObjectName(Name);
  item->setCheckable(true);
  const QString key = Name + QStringLiteral("_Checked");
  item->setChecked(FViewSettings ? FViewSettings->ReadBool(GridSection, key, Default) : Default);
  connect(item, &QAction::toggled, this, [this, key, Apply](bool On) {
    if (FViewSettings) {
      FViewSettings->WriteBool(GridSection, key, On);
    }
    Apply(On);
    FGrid->viewport()->update();
  });
  return item;
}

// Color is kept by reference and changed long after this call, so it must live as long as the
// menu; the callers pass members of FModel->Colors.
void TGridForm::AddColorItem(QMenu* Menu, const QString& Caption, const QString& Key, QColor& Color)
{
  Menu->addAction(Caption, this, [this, Key, &Color]() {
    // The dialog works on a copy, so cancelling it leaves the colour in use untouched.
    QColor chosen = Color;
    if (!ChooseGridDialogColor(chosen, this)) {
      return;
    }
    Color = chosen;
    if (FViewSettings) {
      FViewSettings->WriteColor(GridSection, Key, TColor(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
    }
    FGrid->viewport()->update();
  });
}

// The order of the calls below is the order of the items in the menu. Handlers run long after this
// method, so they ask CurrentKey() at the click and take a negative key as "no QSO".
void TGridForm::BuildMenu()
{
  FMenu = new QMenu(this);
  FMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  // What depends on the current QSO is worked out when the menu opens rather than at each row
  // change, which spares a database query per row while the operator scrolls.
  connect(FMenu, &QMenu::aboutToShow, this, &TGridForm::MenuAboutToShow);
  QAction* edit = FMenu->addAction(QStringLiteral("Edit QSO"), this, [this]() {
    if (CurrentKey() >= 0) {
      EditCurrentQSOInManualEditor();
    }
  });
  edit->setObjectName(QStringLiteral("EditQSOMenu"));
  FMenu->addSeparator();
  BuildViewItems();
  QMenu* spots = FMenu->addMenu(QStringLiteral("Send spot via..."));
  // The main window's spot commands: hot-key command 80 + the item's tag.
  const std::pair<const char*, int> spotItems[] = {
      {"Spot via Telnet", 1}, {"Spot via Telnet2", 2}, {"Spot via Telnet3", 3}, {"Local Spot", 0}};
  // "Spot via Telnet2" has tag 2 and sends command 82, "Local Spot" has tag 0 and sends 80. The
  // init capture copies tag, because C++17 does not let a lambda capture a structured binding by
  // its name.
  for (const auto& [caption, tag] : spotItems) {
    spots->addAction(QLatin1String(caption), this, [tag = tag]() { GridHotKey(80 + tag); });
  }
  BuildSelectItems();
  QMenu* bookmarks = FMenu->addMenu(QStringLiteral("Set BookMark"));
  for (int i = 0; i <= 9; ++i) {
    bookmarks->addAction(QStringLiteral("BookMark ") + QString::number(i), this, [this, i]() {
      // The bookmark stores the key of the QSO, not its row, so it still points to the same QSO
      // after another sort order. HotKeys reads it back from the same main settings.
      if (FModule.MainSettings() && CurrentKey() >= 0) {
        SetBookMark(*FModule.MainSettings(), i, CurrentKey());
      }
    });
  }
  FMenu->addAction(QStringLiteral("Find QSO"), this, &TGridForm::ShowSearchPanel);
  QMenu* country = FMenu->addMenu(QStringLiteral("Change country"));
  country->addAction(QStringLiteral("For current station"), this, []() { GridHotKey(18); });
  country->addAction(QStringLiteral("For selected stations"), this,
                     [this]() { ChangeCountryForQSOs(FModule, FViewSettings, true, nullptr); });
  QMenu* internet = FMenu->addMenu(QStringLiteral("Find info from Internet"));
  const std::pair<const char*, int> lookUps[] = {{"QRZ.com", 50}, {"QRZ.ru", 51}, {"HamQTH", 55}};
  for (const auto& [caption, id] : lookUps) {
    internet->addAction(QLatin1String(caption), this, [id = id]() { GridHotKey(id); });
  }
  FMenu->addAction(QStringLiteral("Group edit"), this, &TGridForm::OpenGroupEdit);
  AddWindowItem(FMenu, QStringLiteral("My data for QSO"), QStringLiteral("TMyDataForQSOForm"));
  FMenu->addAction(QStringLiteral("QSO color"), this, [this]() {
    if (CurrentKey() >= 0) {
      ShowColorQSOForm(FModule, CurrentKey(), this);
    }
  });
  BuildPictureItem();
  BuildLookAndColourItems();
  BuildFileItems();
  AddWindowItem(FMenu, QStringLiteral("Send E-mail"), QStringLiteral("TSendEMailForm"));
  AddWindowItem(FMenu, QStringLiteral("Scan QSL"), QStringLiteral("TTwainForm"));
  BuildQSLItems();
  BuildSelectedQSOItems();
  BuildMapItem();
  BuildPrintQueueItems();
  FMenu->addAction(QStringLiteral("Copy QSOs to another log"), this, &TGridForm::CopyQSOsToAnotherLog);
  FMenu->addAction(QStringLiteral("Dublicate current QSO"), this,
                   [this]() { RunCommand([this]() { CopyCurrentQSO(FModule); }, true); });
  BuildServiceItems();
}

void TGridForm::BuildViewItems()
{
  AddCheckItem(FMenu, QStringLiteral("PanelMenu"), QStringLiteral("Show info panel"), true, [this](bool On) {
    FInfoPanel->setVisible(On);
    // Has to follow the change of visibility: SetInfoPanel empties a hidden panel and fills a
    // shown one.
    SetInfoPanel();
  });
  AddCheckItem(FMenu, QStringLiteral("ShowQSONumberMenu"), QStringLiteral("Show QSO number"), true,
               [this](bool) { ApplyGridOptions(); });
  AddCheckItem(FMenu, QStringLiteral("ShowIndicatorMenu"), QStringLiteral("Show indicator"), false,
               [this](bool) { ApplyGridOptions(); });
  AddCheckItem(FMenu, QStringLiteral("NumbersSelectedQSOMenu"), QStringLiteral("Number selected QSO"), false,
               [this](bool On) {
                 // Only the two flags differ between this item and the next; both counts share one
                 // status panel, which ShowCountSelectedQSO writes as a whole.
                 ShowSelectedCount = On;
                 ShowCountSelectedQSO();
               });
  AddCheckItem(FMenu, QStringLiteral("QSLForSelectedQSOMenu"), QStringLiteral("Number QSL for selected QSO"), false,
               [this](bool On) {
                 ShowQSLCount = On;
                 ShowCountSelectedQSO();
               });
  AddCheckItem(FMenu, QStringLiteral("EditTableStatusMenu"), QStringLiteral("Allowed edit in table"), false,
               [this](bool) { ApplyEditMode(); });
  AddCheckItem(FMenu, QStringLiteral("EditQSLStatusMenu"), QStringLiteral("Allowed edit QSL status"), true,
               [this](bool) { ApplyEditMode(); });
  AddCheckItem(FMenu, QStringLiteral("CountryNameMenu"), QStringLiteral("Show country name"), false,
               [this](bool On) { FModel->ShowCountryNames = On; });
}

void TGridForm::BuildGridOptionItems()
{
  AddCheckItem(FMenu, QStringLiteral("AlwaysShowSelectionMenu"), QStringLiteral("Always show selection"), false,
               [this](bool) { ApplyGridOptions(); });
  AddCheckItem(FMenu, QStringLiteral("ColumnMenu"), QStringLiteral("Column lines"), false,
               [this](bool) { ApplyGridOptions(); });
  AddCheckItem(FMenu, QStringLiteral("RowMenu"), QStringLiteral("Row lines"), false,
               [this](bool) { ApplyGridOptions(); });
}

// "Insert picture for QSO": the photo window of the current QSO, open while
// the item is checked (and with the grid next time).
void TGridForm::BuildPictureItem()
{
  FPictureItem = AddCheckItem(FMenu, QStringLiteral("InsertPictureForQSOMenu"),
                              QStringLiteral("Insert picture for QSO"), false, [this](bool On) { ShowPhotoForm(On); });
}

void TGridForm::ShowPhotoForm(bool Show)
{
  if (!Show) {
    // Reached by unchecking the item and also when the operator closes the photo window; in the
    // second case the window is already hidden, so it is not closed again.
    if (FPhotoForm && FPhotoForm->isVisible()) {
      FPhotoForm->close();
    }
    return;
  }
  if (!FPhotoForm) {
    // The photo window asks for the current QSO through this function. The QPointer makes it
    // answer -1, meaning no QSO, if the grid no longer exists.
    QPointer<TGridForm> self(this);
    auto* form = new TPhotoForm(
        FModule, [self]() { return self ? self->CurrentKey() : qint64(-1); }, this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the window by hand unchecks the item.
    connect(form, &QDialog::finished, this, [this]() { FPictureItem->setChecked(false); });
    FPhotoForm = form;
  }
  FPhotoForm->show();
  FPhotoForm->raise();
}

QAction* TGridForm::MenuItem(const QString& Name) const
{
  // The search includes submenus, because findChild looks through all levels of children. The
  // result is null if no item has the name.
  return FMenu->findChild<QAction*>(Name);
}

bool TGridForm::Checked(const char* ItemName) const
{
  const QAction* item = MenuItem(QLatin1String(ItemName));
  return item != nullptr && item->isChecked();
}

// Until this is called, cells cannot be edited, since the constructor ran ApplyEditMode without a
// save function; that is why the mode is applied again here. The function is kept instead of its
// result and asked at each use, as it may return null.
void TGridForm::SetQSOSaveOf(std::function<TQSOSave*()> SaveOf)
{
  FQSOSaveOf = std::move(SaveOf);
  ApplyEditMode();
}

// "Allowed edit in table" edits cells (the current one's editor open) and
// selects cells; otherwise whole rows are selected and only the QSL flags
// are checked in place, when "Allowed edit QSL status" is on.
void TGridForm::ApplyEditMode()
{
  FModel->EditMode = {Checked("EditTableStatusMenu"), Checked("EditQSLStatusMenu")};
  // Tells whether a save function was given, not whether it has a TQSOSave to offer at the moment;
  // SaveEditedCell checks that when the edit arrives.
  FModel->EditAllowed = bool(FQSOSaveOf);
  const bool table = FModel->EditMode.EditTable && FModel->EditAllowed;
  FGrid->setSelectionBehavior(table ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  // CurrentChanged opens the editor as soon as a cell becomes the current one;
  // ToggleEditTableStatus relies on this to start editing at once.
  FGrid->setEditTriggers(table ? QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed |
                                     QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                               : QAbstractItemView::NoEditTriggers);
  FGrid->viewport()->update();
}

void TGridForm::ApplyGridOptions()
{
  FDelegate->ColumnLines = Checked("ColumnMenu");
  FDelegate->RowLines = Checked("RowMenu");
  FDelegate->AlwaysShowSelection = Checked("AlwaysShowSelectionMenu");
  FGrid->setShowGrid(FDelegate->ColumnLines || FDelegate->RowLines);
  // The cast holds because BuildGrid installs a TIndicatorHeader; another vertical header there
  // would break it.
  auto* header = static_cast<TIndicatorHeader*>(FGrid->verticalHeader());
  const bool indicator = Checked("ShowIndicatorMenu");
  const bool numbers = Checked("ShowQSONumberMenu");
  header->setVisible(indicator || numbers);
  // A new layout is costly on a large log, so it is done when the indicator or the numbers really
  // change and not for a change of line options.
  if (indicator != header->ShowIndicator || numbers != FModel->ShowRecordNumbers) {
    header->ShowIndicator = indicator;
    FModel->ShowRecordNumbers = numbers;
    // The header measures its width anew and the grid makes room for it.
    if (FModel->rowCount() > 0) {
      // With an empty model the range would run from 0 to -1, which is no valid section range,
      // hence the test of the row count.
      emit FModel->headerDataChanged(Qt::Vertical, 0, FModel->rowCount() - 1);
    }
    FGrid->doItemsLayout();
  }
  FGrid->viewport()->update();
}

void TGridForm::ToggleEditTableStatus()
{
  QAction* item = MenuItem(QStringLiteral("EditTableStatusMenu"));
  // setChecked runs the item's handler at once, so the state is stored and ApplyEditMode has set
  // the new edit triggers before a cell is made current below.
  item->setChecked(!item->isChecked());
  if (item->isChecked()) {
    const int call = FModel->ColumnOfField(QStringLiteral("Call"));
    FGrid->setFocus();
    if (call >= 0) {
      // Goes to the Call cell of the current row, or of row 0 when no row is current; the
      // CurrentChanged trigger then opens its editor.
      FGrid->setCurrentIndex(FModel->index(std::max(FGrid->currentIndex().row(), 0), call));
    }
  }
}

// KeyField is the edited QSO, which may differ from the current one by the time this queued call
// arrives. Without a save object the edit is not written.
void TGridForm::SaveEditedCell(qint64 KeyField, const QString& FieldName, const QVariant& Value)
{
  TQSOSave* save = FQSOSaveOf ? FQSOSaveOf() : nullptr;
  if (save == nullptr) {
    return;
  }
  // The grid stays on the QSO it is on now (the operator may have moved on
  // from the edited one).
  const qint64 current = CurrentKey();
  const QString error = SaveGridCell(FModule, *save, KeyField, FieldName, Value);
  // After a failure the module goes back to the operator's QSO and the model is refreshed, so that
  // the cell does not go on showing the refused value. After a success the log is reopened,
  // because the new value can change the row's place in the sort order or whether the filter shows
  // it.
  if (!error.isEmpty()) {
    FModule.Locate(current);
    FModel->Refresh();
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  ReopenKeepingKey(current);
}

void TGridForm::BuildSelectItems()
{
  QMenu* select = FMenu->addMenu(QStringLiteral("Select, Delete..."));
  // Reopen is true for the commands that touch the whole log, so its rows are loaded anew; the
  // item that toggles one QSO refreshes in place.
  select->addAction(QStringLiteral("Select all QSO"), this,
                    [this]() { RunCommand([this]() { SetAllSelected(FModule, true); }, true); });
  select->addAction(QStringLiteral("Unselect all QSO"), this,
                    [this]() { RunCommand([this]() { SetAllSelected(FModule, false); }, true); });
  select->addAction(QStringLiteral("Select/unselect QSO"), this, &TGridForm::ToggleCurrentSelected);
  select->addAction(QStringLiteral("Delete selected QSO (Ctrl+Shift+Del)"), this, &TGridForm::DeleteSelected);
  select->addAction(QStringLiteral("Delete current QSO (Ctrl+Del)"), this, &TGridForm::DeleteCurrent);
  select->addAction(QStringLiteral("Delete dupe QSO"), this, &TGridForm::DeleteDupeQSOCommand);
}

void TGridForm::BuildQSLItems()
{
  const QString qslr = QStringLiteral("QSLR"), qsls = QStringLiteral("QSLS"), queue = QStringLiteral("PrintQueue");
  QMenu* qsl = FMenu->addMenu(QStringLiteral("QSL..."));
  AddMarkItem(qsl, QStringLiteral("QSL received"), {{qslr, true}});
  AddMarkItem(qsl, QStringLiteral("QSL sent"), {{qsls, true}});
  AddMarkItem(qsl, QStringLiteral("QSL received and sent"), {{qslr, true}, {qsls, true}});
  qsl->addAction(QStringLiteral("QSL received and sent for all QSO with current station"), this, [this]() {
    const TLogRecord* record = FModel->RecordOfRow(FGrid->currentIndex().row());
    if (!record) {
      return;
    }
    // The call is copied out as text, so nothing uses the pointer to the row's record once the
    // command has reopened the log.
    const QString call = (*record)[size_t(GetFieldTagIndex(QStringLiteral("Call")))].toString();
    ShowWaitForm(QStringLiteral("Please wait!"), false);
    RunCommand([this, call]() { SetQSLForCall(FModule, call); }, true);
    HideWaitForm();
    RefreshGridForm(FModule, true);
  });
  AddWindowItem(qsl, QStringLiteral("QSL information for QSO"), QStringLiteral("TEditQSLInfoForm"));
  AddMarkItem(qsl, QStringLiteral("QSL not need"), {{queue, QStringLiteral("N")}});
  AddMarkItem(qsl, QStringLiteral("QSL to Print Queue"), {{queue, QStringLiteral("Q")}});
  AddMarkItem(qsl, QStringLiteral("QSL printed"), {{queue, QStringLiteral("P")}});
  AddMarkItem(qsl, QStringLiteral("Clear Print status"), {{queue, QString(QLatin1String(""))}});
}

void TGridForm::BuildSelectedQSOItems()
{
  const QString qslr = QStringLiteral("QSLR"), qsls = QStringLiteral("QSLS"), queue = QStringLiteral("PrintQueue");
  QMenu* selected = FMenu->addMenu(QStringLiteral("Selected QSO..."));
  // One handler per group; the legend follows the item's name.
  struct TLegendGroup {
    const char* Caption;
    const char* Name;
    TFieldValues Fields;
    const char* DateField;
    const char* LegendField;
  };
  // Three groups with "Buro" and "Direct" each give six items. The object name is put together
  // from the parts, for example "SelectedQSO_SetQSLS_Buro_Menu", and LegendOfItemName reads the
  // legend back from it, so the parts of the name must not be changed on their own.
  const TLegendGroup groups[] = {
      {"Set as QSL send via ", "SelectedQSO_SetQSLS_", {{qsls, true}}, "QSLS_Date", "QSLS_Legend"},
      {"Set as QSL received via ", "SelectedQSO_SetQSLR_", {{qslr, true}}, "QSLR_Date", "QSLR_Legend"},
      {"Set as QSL received and Send to Print Queue via ",
       "SelectedQSO_SetQSLRPrint_",
       {{qslr, true}, {queue, QStringLiteral("Q")}},
       "QSLR_Date",
       "QSLR_Legend"},
  };
  for (const TLegendGroup& group : groups) {
    for (const QString& via : {QStringLiteral("Buro"), QStringLiteral("Direct")}) {
      QAction* item = selected->addAction(QLatin1String(group.Caption) + via);
      item->setObjectName(QLatin1String(group.Name) + via + QStringLiteral("_Menu"));
      TFieldValues fields = group.Fields;
      const QString dateField = QLatin1String(group.DateField), legendField = QLatin1String(group.LegendField);
      connect(item, &QAction::triggered, this, [this, item, fields, dateField, legendField]() {
        // Works on a fresh copy at each click, so date and legend do not pile up in the stored
        // list. The date is also taken at the click: a program left running past midnight writes
        // the new day.
        TFieldValues values = fields;
        values.push_back({dateField, TodayDateSerial()});
        const QString legend = LegendOfItemName(item->objectName());
        if (!legend.isNull()) {
          values.push_back({legendField, legend});
        }
        RunCommand([this, values]() { SetSelectedQSOFields(FModule, values); }, false);
      });
    }
  }
  AddSelectedItem(selected, QStringLiteral("Set as \"QSL not need\""), {{queue, QStringLiteral("N")}});
  AddSelectedItem(selected, QStringLiteral("Send to Print Queue"), {{queue, QStringLiteral("Q")}});
  AddSelectedItem(selected, QStringLiteral("Set as QSL printed"), {{queue, QStringLiteral("P")}});
  AddSelectedItem(selected, QStringLiteral("Clear Print status"), {{queue, QString(QLatin1String(""))}});
}

// Checked: the selected QSOs are drawn on the maps; unchecked: no longer.
void TGridForm::BuildMapItem()
{
  QAction* item = FMenu->addAction(QStringLiteral("Show selected QSOs on maps"));
  item->setObjectName(QStringLiteral("ShowSelectedQSOsOnMapsMenu"));
  item->setCheckable(true);
  // Connected to triggered, which fires for the operator's clicks and not for setChecked in code.
  // The state is not stored, so the item starts unchecked with each new grid.
  connect(item, &QAction::triggered, this, [this](bool Checked) {
    if (Checked) {
      RunCommand([this]() { AddSelectedCalls(ShowCallToCallOnMaps(), FModule); }, false);
    } else {
      ShowCallToCallOnMaps().ClearSelectedCalls();
    }
  });
}

void TGridForm::BuildPrintQueueItems()
{
  QMenu* print = FMenu->addMenu(QStringLiteral("Print Queue..."));
  print->addAction(QStringLiteral("Send Print Queue to QSLPrintQZ"), this, &TGridForm::SendPrintQueue);
  print->addAction(QStringLiteral("Export Print Queue to ADIF"), this, &TGridForm::ExportPrintQueueWithDialog);
  print->addAction(QStringLiteral("Set printed QSL as send"), this, [this]() {
    RunCommand([this]() { SetPrintedQSLAsSent(FModule, TodayDateSerial()); }, true);
    RefreshGridForm(FModule, true);
  });
}

void TGridForm::BuildFileItems()
{
  FFileMenu = FMenu->addMenu(QStringLiteral("Save/load file for QSO"));
  FFileMenu->addAction(QStringLiteral("Load file for QSO"), this, [this]() {
    // The key is taken before the dialog opens, so the file goes to the QSO that was current at
    // the click. With no current QSO the name stays empty and no dialog is shown.
    const qint64 key = CurrentKey();
    const QString file = key < 0 ? QString() : QFileDialog::getOpenFileName(this);
    if (!file.isEmpty()) {
      RunCommand([this, key, file]() { LoadFileForQSO(FModule, key, file); }, false);
    }
  });
  FSaveFileItem = FFileMenu->addAction(QStringLiteral("Save file from QSO"), this, [this]() {
    const qint64 key = CurrentKey();
    const QString file = key < 0 ? QString()
                                 : QFileDialog::getSaveFileName(this, QStringLiteral("Save Photo to file"), QString(),
                                                                QStringLiteral("*"));
    if (!file.isEmpty()) {
      RunCommand([this, key, file]() { SaveFileFromQSO(FModule, key, file); }, false);
    }
  });
  FFileMenu->addAction(QStringLiteral("Delete file from QSO"), this, [this]() {
    const qint64 key = CurrentKey();
    if (key >= 0) {
      RunCommand([this, key]() { DeleteFileFromQSO(FModule, key); }, false);
    }
  });
}

void TGridForm::BuildServiceItems()
{
  const std::pair<const char*, quint64> services[] = {
      {"Send QSO to eQSL", 8}, {"Send QSO to ClubLog", 16}, {"Send QSO to QRZ", 128}, {"Send QSO to HRDlog", 64}};
  for (const auto& [caption, service] : services) {
    FMenu->addAction(QLatin1String(caption), this, [this, service = service]() {
      const qint64 key = CurrentKey();
      if (key < 0) {
        return;
      }
      StartSendToThread(key, service);
    });
  }
}

void TGridForm::BuildLookAndColourItems()
{
  // The handlers made below keep references into this object, and ReadSettings later assigns to
  // the same members, so menu and settings work on one set of colours. Replacing the model would
  // leave these references dangling.
  TLogGridColors& colors = FModel->Colors;
  FMenu->addAction(QStringLiteral("Setup columns"), this,
                   [this] { ShowGridSettingsForm(*FGrid, QString(), FViewSettings); });
  FMenu->addAction(QStringLiteral("Grid font"), this, [this] { ChooseGridFont(*FGrid); });
  FMenu->addAction(QStringLiteral("Grid color"), this, [this] { ChooseGridColor(*FGrid); });
  AddColorItem(FMenu, QStringLiteral("Selected QSO color"), QStringLiteral("SelectQSOColor"), colors.SelectQSOColor);
  BuildGridOptionItems();
  for (const TColorOption& option : ColorOptions) {
    bool& flag = colors.*option.Option;
    AddCheckItem(FMenu, QLatin1String(option.Name), QLatin1String(option.Caption), false,
                 [&flag](bool On) { flag = On; });
  }
  QMenu* qslColours = FMenu->addMenu(QStringLiteral("Setup color of QSL state"));
  for (const TColorSetting& setting : QSLColorSettings) {
    AddColorItem(qslColours, QLatin1String(setting.Caption), QLatin1String(setting.Key), colors.*setting.Color);
  }
}

void TGridForm::AddWindowItem(QMenu* Menu, const QString& Caption, const QString& ClassName)
{
  QAction* item = Menu->addAction(Caption, this, [this, ClassName]() {
    // The factory can return null, in which case the click does nothing. A window it returns
    // deletes itself when closed.
    QWidget* window = CreateFormByClassName(ClassName, this);
    if (window) {
      window->setAttribute(Qt::WA_DeleteOnClose);
      window->show();
    }
  });
  // Windows this build does not have yet leave their item disabled.
  item->setObjectName(ClassName + QStringLiteral("_Item"));
  // Marks the item as one that opens a window; MenuAboutToShow reads this property to decide
  // whether the item is enabled.
  item->setProperty("FormClass", ClassName);
}

void TGridForm::MenuAboutToShow()
{
  // findChildren goes through the submenus as well, so window items inside them, such as "QSL
  // information for QSO", are covered. Items without the property are left alone.
  for (QAction* item : FMenu->findChildren<QAction*>()) {
    const QString form = item->property("FormClass").toString();
    if (!form.isEmpty()) {
      item->setEnabled(IsFormClassRegistered(form));
    }
  }
  const qint64 key = CurrentKey();
  FFileMenu->setEnabled(FModel->rowCount() > 0);
  bool hasFile = false;
  try {
    // The key is tested first, so the log is not queried when there is no current QSO.
    hasFile = key >= 0 && QSOHasFile(FModule, key);
  } catch (const TSqlError&) {
    // No log open: no file.
  }
  FSaveFileItem->setEnabled(hasFile);
  FPictureItem->setEnabled(FModel->rowCount() > 0);
  FPictureItem->setText(hasFile ? QStringLiteral("Show picture for QSO") : QStringLiteral("Insert picture for QSO"));
}

// Puts the stored options into effect, since creating the check items did not run their actions.
// The keys are the item names plus "_Checked", and the defaults repeat those given to
// AddCheckItem. Must run after BuildGrid and the creation of the info panel, which it writes to.
void TGridForm::ReadSettings()
{
  TLogGridColors& colors = FModel->Colors;
  FModel->QSLStatus = LoadQSLStatusSettings(FModule.MainSettings());
  if (FViewSettings) {
    for (const TColorOption& option : ColorOptions) {
      colors.*option.Option =
          FViewSettings->ReadBool(GridSection, QLatin1String(option.Name) + QStringLiteral("_Checked"), false);
    }
    ShowSelectedCount = FViewSettings->ReadBool(GridSection, QStringLiteral("NumbersSelectedQSOMenu_Checked"), false);
    ShowQSLCount = FViewSettings->ReadBool(GridSection, QStringLiteral("QSLForSelectedQSOMenu_Checked"), false);
    FModel->ShowCountryNames = FViewSettings->ReadBool(GridSection, QStringLiteral("CountryNameMenu_Checked"), false);
    FInfoPanel->setVisible(FViewSettings->ReadBool(GridSection, QStringLiteral("PanelMenu_Checked"), true));
    RestoreGridColumns(*FGrid, *FViewSettings, LayoutSection);
  }
  // Stands outside the null test because ReadSettingColor copes with missing settings by returning
  // the default it is given.
  for (const TColorSetting& setting : QSLColorSettings) {
    colors.*setting.Color = ReadSettingColor(FViewSettings, QLatin1String(setting.Key), colors.*setting.Color);
  }
  colors.SelectQSOColor = ReadSettingColor(FViewSettings, QStringLiteral("SelectQSOColor"), colors.SelectQSOColor);
}

void TGridForm::WriteSettings()
{
  if (!FViewSettings) {
    return;
  }
  SaveGridLayout(*FGrid, *FViewSettings, LayoutSection);
  // isHidden reports whether the panel itself was hidden. isVisible would also be false because
  // the window around it is already closed, and an open panel would be stored as hidden.
  FViewSettings->WriteBool(GridSection, QStringLiteral("PanelMenu_Checked"), !FInfoPanel->isHidden());
  FViewSettings->WriteBool(GridSection, QStringLiteral("UseCallMaskCheckBox_Checked"), FUseCallMask->isChecked());
  FViewSettings->WriteBool(GridSection, QStringLiteral("CallAtBeginCheckBox_Checked"), FCallAtBegin->isChecked());
}

// Brings the window in line with a log that has just been opened or reopened: rows, caption, sort
// mark, current row and status texts. FSyncing is set while the rows are loaded and the current
// row is set, so CurrentRowChanged neither moves the module nor announces a call for a row the
// operator did not choose. The panel and the counts are written after that, from the final current
// row.
void TGridForm::AfterLogOpen()
{
  FSyncing = true;
  FModel->Reload();
  const QString base = FModule.LogBase.Owner() ? QStringLiteral(", Base(Master): ") : QStringLiteral(", Base(Slave): ");
  SetCaption(QStringLiteral("Log: ") + FModule.LogName() + base + FModule.LogConnection.FileName() +
             (FModule.LogBase.ReadOnly() ? QStringLiteral(" (read-only)") : QString()));
  MarkSortColumn(*FGrid, FModule.Sort.SortField(), FModule.Sort.ASC, false);
  // The module decides the row here, not the grid. A negative number means there is no record to
  // go to. The column is kept, or becomes 0 when there was none.
  const int row = FModule.RecNo();
  if (row >= 0) {
    const QModelIndex current = FModel->index(row, std::max(FGrid->currentIndex().column(), 0));
    FGrid->setCurrentIndex(current);
    FGrid->scrollTo(current);
  }
  ReadShownRows();
  FSyncing = false;
  SetInfoPanel();
  ShowCountSelectedQSO();
  TotalQSOWrite();
}

// The rows and columns the grid shows now, read before the paint that shows
// them.
void TGridForm::ReadShownRows()
{
  const QWidget* viewport = FGrid->viewport();
  const int first = FGrid->rowAt(0);
  if (first < 0) {
    return;
  }
  const int last = FGrid->rowAt(viewport->height() - 1);
  const QHeaderView* header = FGrid->horizontalHeader();
  std::vector<int> columns;
  for (int x = 0; x < viewport->width();) {
    const int column = header->logicalIndexAt(x);
    if (column < 0) {
      break;
    }
    columns.push_back(column);
    // Jumps to the left edge of the next column. A first column scrolled to -30 and 80 wide gives
    // x = 50. Moving by at least 1 keeps the loop going forward whatever the section size.
    x = std::max(x + 1, header->sectionViewportPosition(column) + header->sectionSize(column));
  }
  // last is negative when the rows end above the bottom of the viewport; the last row of the model
  // is then the end of the range.
  FModel->ReadRows(first, last < 0 ? FModel->rowCount() - 1 : last, columns);
}

// Carries a move in the grid over to the module, so that commands working on the module's current
// record act on the row the operator sees. Moves made while FSyncing is set came from the module
// and are not sent back.
void TGridForm::CurrentRowChanged(int Row)
{
  if (FSyncing) {
    return;
  }
  FModule.MoveTo(Row);
  // Repaints the indicator column, whose mark is drawn at whatever row is current at paint time.
  FGrid->verticalHeader()->viewport()->update();
  SetInfoPanel();
  TotalQSOWrite();
  // A row change while another window is active does not take over the active call; changeEvent
  // makes up for it when the grid becomes active.
  if (isActiveWindow()) {
    AnnounceActiveCall();
  }
}

// The grid's QSO becomes the active call (announced once per record).
void TGridForm::AnnounceActiveCall()
{
  ActiveCall().SetForm(this, acwGrid);
  ActiveCall().SetAction(atActivate);
}

void TGridForm::changeEvent(QEvent* Event)
{
  TCaptionPanelForm::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
    AnnounceActiveCall();
  }
}

void TGridForm::SetInfoPanel()
{
  const TLogRecord* record = FModel->RecordOfRow(FGrid->currentIndex().row());
  // isHidden concerns the panel alone, so the text is also prepared while the window itself has
  // not been shown yet. Without a record the old QSO's data is cleared.
  if (!record || FInfoPanel->isHidden()) {
    FInfoPanel->clear();
    return;
  }
  auto text = [record](const char* Field) {
    const int index = GetFieldTagIndex(QLatin1String(Field));
    // A field name that is not among the field tags gives an empty text instead of an index out of
    // range.
    return index < 0 ? QString() : LogValueText(FieldTags[size_t(index)].DataType, (*record)[size_t(index)]);
  };
  FInfoPanel->setText(QStringLiteral("Prefix: ") + text("Prefix") + QStringLiteral("  Cont: ") + text("Continent") +
                      QStringLiteral("  WAZ: ") + text("WAZ") + QStringLiteral("  ITU: ") + text("ITU") +
                      QStringLiteral("  ") + text("Country"));
}

void TGridForm::ClearInfoPanel()
{
  FInfoPanel->clear();
}

QString TGridForm::StatusText(int Panel) const
{
  // Panel is used as an array index without a check, so it has to be one of the status panels made
  // in BuildStatusBar.
  return FStatus[Panel]->text();
}

void TGridForm::TotalQSOWrite()
{
  // Rows count from 0 and the text from 1, so row 4 shows as "QSO № 5". With no current row the
  // index is -1 and the number becomes 0.
  FStatus[0]->setText(QStringLiteral("QSO № ") + QString::number(FGrid->currentIndex().row() + 1) +
                      QStringLiteral(" / Total QSO: ") + QString::number(FModel->rowCount()));
}

int TGridForm::CountSelectedQSO()
{
  try {
    // The leading :: picks the free function; without it the name would find this method. An SQL
    // error counts as nothing selected.
    return ::CountSelectedQSO(FModule);
  } catch (const TSqlError&) {
    return 0;
  }
}

void TGridForm::ShowCountSelectedQSO()
{
  if (!ShowSelectedCount && !ShowQSLCount) {
    FStatus[1]->clear();
    return;
  }
  QStringList calls;
  try {
    calls = SelectedCalls(FModule);
  } catch (const TSqlError&) {
    // No log open: nothing selected.
  }
  // How many QSOs fit on one QSL card, needed to turn the selected calls into a number of cards; 1
  // when there are no main settings or no such entry.
  const int perCard = FModule.MainSettings() ? FModule.MainSettings()->ReadInteger(QStringLiteral("LabelSetup"),
                                                                                   QStringLiteral("QSOOnQSL"), 1)
                                             : 1;
  FStatus[1]->setText(
      SelectedStatusText(ShowSelectedCount, ShowQSLCount, int(calls.size()), QSLCardCount(calls, perCard)));
}

qint64 TGridForm::CurrentKey() const
{
  // Callers take a negative result as "no current QSO".
  return FModel->KeyOfRow(FGrid->currentIndex().row());
}

// Makes the QSO with this key current and scrolls to it, keeping the column. Returns false and
// leaves the grid where it is for a negative key or one that is not among the loaded rows, for
// example when the filter leaves it out. Outside FSyncing the change of row also moves the module,
// through CurrentRowChanged.
bool TGridForm::GoToKey(qint64 KeyField)
{
  const int row = KeyField < 0 ? -1 : FModule.Rows.IndexOfKey(KeyField);
  if (row < 0) {
    return false;
  }
  const QModelIndex current = FModel->index(row, std::max(FGrid->currentIndex().column(), 0));
  FGrid->setCurrentIndex(current);
  FGrid->scrollTo(current);
  return true;
}

// FSyncing covers the reopen, so the LogOpened signal does not run AfterLogOpen a first time; it
// is then called once here. GoToKey comes last because AfterLogOpen goes to the module's row. If
// the key is gone, as after a delete, the grid stays on that row.
void TGridForm::ReopenKeepingKey(qint64 KeyField)
{
  FSyncing = true;
  FModule.LogDataSetOpenAndSort(false);
  FSyncing = false;
  AfterLogOpen();
  GoToKey(KeyField);
}

// Runs Action at once and in this call, so callers may capture local variables by reference. The
// current key is noted first, since the action may move the module. A TSqlError is shown and goes
// no further, and the grid is brought up to date in either case, as part of the work may have been
// done. Reopen is for changes to the set or order of rows; otherwise the model is refreshed and
// the module put back on the key.
void TGridForm::RunCommand(const std::function<void()>& Action, bool Reopen)
{
  const qint64 key = CurrentKey();
  try {
    Action();
  } catch (const TSqlError& E) {
    MSG(E.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
  if (Reopen) {
    ReopenKeepingKey(key);
    return;
  }
  FModel->Refresh();
  FModule.Locate(key);
  ShowCountSelectedQSO();
}

void TGridForm::UpdateLogDataSet()
{
  ReopenKeepingKey(CurrentKey());
}

void TGridForm::SetFieldForKeyField(qint64 KeyField, const QString& FieldName)
{
  // -1 stands for the current QSO. The field is set to true, so this suits yes/no fields such as
  // QSLR.
  const qint64 key = KeyField == -1 ? CurrentKey() : KeyField;
  RunCommand([this, key, FieldName]() { SetQSOFields(FModule, key, {{FieldName, true}}); }, false);
}

void TGridForm::UpdateSelectedField(const QString& FieldName, const QString& FieldValue, bool AddValue, bool QuoteStr)
{
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  // The free function of the same name does the update. RunCommand deals with an SQL error itself,
  // so HideWaitForm is still reached and the wait window does not stay open.
  RunCommand([&]() { ::UpdateSelectedField(FModule, FieldName, FieldValue, AddValue, QuoteStr); }, false);
  HideWaitForm();
  StatisticFollowUp(FieldName);
}

// Decides by field, and by the QSL status settings, which statistics a bulk change has made out of
// date. For call data the operator is asked: yes sends hot-key command 11, no recalculates just
// the dupe statistic. A country field leads to the country statistic without a question.
void TGridForm::StatisticFollowUp(const QString& FieldName)
{
  switch (SelectedFieldFollowUp(FieldName, LoadQSLStatusSettings(FModule.MainSettings()))) {
    case sffCallData:
      if (MSG(QStringLiteral("Recalculate call data?"), QStringLiteral("Warning!"), mbYesNo | mbIconWarning) == idYes) {
        GridHotKey(11);
      } else {
        RecalculateProgramStatistics(FModule, {DupeQSOStatisticName});
      }
      break;
    case sffCountryStatistic:
      RecalculateProgramStatistics(FModule, {CountryStatisticName});
      break;
    case sffNone:
      break;
  }
}

void TGridForm::OpenGroupEdit()
{
  // One group edit window at a time: if it is open, it is brought to the front instead of making
  // another.
  if (GroupEditForm()) {
    GroupEditForm()->show();
    GroupEditForm()->raise();
    return;
  }
  // The form's callback can outlive this method, so it holds a QPointer and does nothing once the
  // grid is gone.
  QPointer<TGridForm> self(this);
  auto* form = new TGroupEditForm(
      [self](const TSelectedFieldUpdate& Update) {
        if (self) {
          self->UpdateSelectedField(Update.FieldName, Update.FieldValue, Update.AddValue, Update.QuoteStr);
        }
      },
      this);
  form->show();
}

bool TGridForm::ExportPrintQueue(const QString& FileName)
{
  const qint64 key = CurrentKey();
  bool exported = false;
  // exported stays false if an SQL error stops the export. The action runs inside this call, so
  // capturing by reference is fine.
  RunCommand([&]() { exported = ExportPrintQueueToADIF(FModule, FileName, WaitProgress()); }, false);
  HideWaitForm();
  // Without a reopen RunCommand puts the module back on the key; this also makes sure that the
  // grid's current row is that QSO and scrolls to it.
  GoToKey(key);
  return exported;
}

void TGridForm::ExportPrintQueueWithDialog()
{
  QFileDialog dialog(this, QStringLiteral("Convert to ADIF file"), FModule.DataFolder(),
                     QStringLiteral("ADIF file (*.adi)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("adi"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    ExportPrintQueue(dialog.selectedFiles().constFirst());
  }
}

void TGridForm::SendPrintQueue()
{
  const qint64 key = CurrentKey();
  RunCommand([this]() { SendPrintQueueToQSLPrintQZ(FModule, WaitProgress()); }, false);
  HideWaitForm();
  GoToKey(key);
}

int TGridForm::CopyQSOsTo(const QString& DatabaseFile, const QString& LogName, bool OnlySelected)
{
  const qint64 key = CurrentKey();
  ShowWaitForm(QStringLiteral("Beginning of copying to ") + DatabaseFile + QStringLiteral(" - ") + LogName, true);
  // A filter of its own for the copy, so the filter of the open log stays as it is. Left without a
  // condition it does not restrict the copy to selected QSOs.
  TLogFilter choice;
  if (OnlySelected) {
    choice.MainFilter.FilterStr = QStringLiteral("SelectField <> 0");
  }
  // -1 remains the result when an SQL error stops the copy, which sets it apart from a copy of 0
  // QSOs.
  int copied = -1;
  RunCommand(
      [&]() {
        copied = CopyQSOsToLog(FModule, choice, DatabaseFile, LogName, WaitProgress(QStringLiteral("Copy QSO: ")));
      },
      false);
  HideWaitForm();
  GoToKey(key);
  return copied;
}

void TGridForm::CopyQSOsToAnotherLog()
{
  // The target: a log of some log database file.
  TSelectBaseAndLogForm select(this);
  if (select.exec() != QDialog::Accepted) {
    return;
  }
  const QString file = select.SelectBaseName;
  const QString log = select.SelectLogName;
  // Yes copies the selected QSOs, No copies without that restriction, Cancel copies nothing.
  const int answer = MSG(QStringLiteral("Only selected QSO?"), QStringLiteral("Copy QSOs to another log"),
                         mbYesNoCancel | mbIconQuestion);
  if (answer != idCancel) {
    CopyQSOsTo(file, log, answer == idYes);
  }
}

void TGridForm::DeleteDupeQSOCommand()
{
  double minutes = 0;
  if (InputValue(QStringLiteral("Difference in minutes for Dupe QSO"), QStringLiteral("Diff. min."), 0, 0, 0, 0, 120, 1,
                 minutes) != idOK) {
    return;
  }
  // The conversion drops the fraction, so an entry of 2.9 works as 2 minutes. The after-delete
  // steps follow once for the whole run, when the log has been reopened.
  RunCommand([this, minutes]() { DeleteDupeQSO(FModule, quint16(minutes)); }, true);
  if (TQSOSave* save = FQSOSaveOf ? FQSOSaveOf() : nullptr) {
    save->LogDataSetAfterDelete();
  }
}

void TGridForm::ToggleCurrentSelected()
{
  const TLogRecord* record = FModel->RecordOfRow(FGrid->currentIndex().row());
  if (!record) {
    return;
  }
  // Read before the command runs, so the new value is the opposite of what the row shows now.
  const bool selected = (*record)[size_t(GetFieldTagIndex(QStringLiteral("SelectField")))].toLongLong() != 0;
  RunCommand(
      [this, selected]() {
        SetQSOFields(FModule, CurrentKey(), {{QStringLiteral("SelectField"), !selected}});
      },
      false);
  // Moves on to the next row, so pressing the key repeatedly selects one QSO after another.
  GoToKey(FModel->KeyOfRow(FGrid->currentIndex().row() + 1));
}

void TGridForm::DeleteSelected()
{
  TQSOSave* save = FQSOSaveOf ? FQSOSaveOf() : nullptr;
  if (save == nullptr) {
    return;
  }
  // The dialog is made on the heap and deletes itself, because open() returns at once. It is given
  // the save object by reference, so that object has to stay alive until the dialog is closed.
  auto* dialog = new TDeleteQSOForm(FModule, *save, FViewSettings, CurrentKey(), this);
  connect(dialog, &TDeleteQSOForm::DeleteCurrentRequested, this, &TGridForm::DeleteCurrent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  // The dialog deletes and reopens the log itself; the grid follows the
  // reopen and refreshes its counts.
  connect(dialog, &QDialog::accepted, this, [this]() { AfterLogOpen(); });
  dialog->open();
}

// Deletes go through the save's delete, whose after-delete steps reach the
// statistics, the log network and the plug-ins.
void TGridForm::DeleteCurrent()
{
  TQSOSave* save = FQSOSaveOf ? FQSOSaveOf() : nullptr;
  const qint64 key = CurrentKey();
  // The tests run from left to right, so the question is not asked when there is nothing to delete
  // or nothing to delete it with.
  if (save == nullptr || key < 0 ||
      MSG(QStringLiteral("Are you sure?"), QStringLiteral("Delete current QSO"), mbOKCancel | mbIconQuestion) != idOK) {
    return;
  }
  // After a successful delete the key is not found any more, so the grid stays on the row that the
  // module reports after the reopen.
  RunCommand([save, key]() { save->DeleteQSO(key); }, true);
}

void TGridForm::HotKeys(int IdKey)
{
  // Command 104 goes to bookmark 4. Missing settings give -1, which GoToKey refuses, so the
  // message appears for that case as well as for a QSO that is not among the rows shown.
  if (IdKey >= 101 && IdKey <= 109) {
    const qint64 key = FModule.MainSettings() ? BookMark(*FModule.MainSettings(), IdKey - 100) : -1;
    if (!GoToKey(key)) {
      MSG(QStringLiteral("Wrong BookMark!"), QStringLiteral("Error!"), mbOK | mbIconError);
    }
    return;
  }
  const QString queue = QStringLiteral("PrintQueue");
  const QString empty = QLatin1String("");
  const qint64 key = CurrentKey();
  switch (IdKey) {
    case 110:
      ToggleEditTableStatus();
      break;
    case 111:
      ToggleCurrentSelected();
      break;
    case 115:
    // 115 puts the current QSO into the print queue and 116 clears its state; 117 and 118 do the
    // same for the selected QSOs.
    case 116:
      if (key >= 0) {
        const QString state = IdKey == 115 ? QStringLiteral("Q") : empty;
        RunCommand([this, key, queue, state]() { SetQSOFields(FModule, key, {{queue, state}}); }, false);
      }
      break;
    case 117:
    case 118:
      UpdateSelectedField(queue, IdKey == 117 ? QStringLiteral("Q") : empty, false, true);
      break;
    default:
      break;
  }
}

void TGridForm::ShowSearchPanel()
{
  FSearchPanel->show();
  FSearchCallEdit->setFocus();
}

// The panel is hidden first and its conditions are then taken out of the filter, so the reopen
// shows the log under its main filter again. The current QSO is kept: the operator can find a
// call, close the search and see the rows around it.
void TGridForm::CloseSearchPanel()
{
  FSearchPanel->hide();
  FModule.Filter.ClearAdditionalFilterStrings();
  ReopenKeepingKey(CurrentKey());
}

void TGridForm::SearchCallEditChange()
{
  // The text and the boxes can change while the panel is closed; without this test they would put
  // back conditions that CloseSearchPanel has removed.
  if (FSearchPanel->isHidden()) {
    return;
  }
  // Each search builds its conditions anew. Without clearing, those of earlier keystrokes would
  // stay in force and narrow the result further and further.
  FModule.Filter.ClearAdditionalFilterStrings();
  if (FTimeCheck->isChecked()) {
    auto time = std::make_unique<TFilterData>();
    // Date and time are added into one number and compared as a whole, so a range from 22:00 to
    // 02:00 of the next day works; comparing the times on their own would find nothing there. The
    // names in the text have to match those in Params.
    time->FilterStr = QStringLiteral(
        " ((DateQSO + TimeQSO) >= (:FindBeginDateQSO + :FindBeginTimeQSO)) AND ((DateQSO + TimeQSO) <= "
        "(:FindEndDateQSO + :FindEndTimeQSO)) ");
    time->Params = {{QStringLiteral("FindBeginDateQSO"), ftFloat, DateToSerial(FFromDate->date())},
                    {QStringLiteral("FindBeginTimeQSO"), ftFloat, TimeToSerial(FFromTime->time())},
                    {QStringLiteral("FindEndDateQSO"), ftFloat, DateToSerial(FToDate->date())},
                    {QStringLiteral("FindEndTimeQSO"), ftFloat, TimeToSerial(FToTime->time())}};
    FModule.Filter.AddAdditionalFilters(time);
  }
  // The mask box wins over "Call at begin"; with both unchecked the call has to match exactly.
  const TCallMaskType kind =
      FUseCallMask->isChecked() ? cmtUseMask : (FCallAtBegin->isChecked() ? cmtAtBegin : cmtExactMatch);
  auto call = std::make_unique<TFilterData>(GetCallMaskCondition(FSearchCallEdit->text(), kind));
  FModule.Filter.AddAdditionalFilters(call);
  // Reopens like ReopenKeepingKey but without going back to the old key, so the grid stands on the
  // row the module reports for the new result.
  FSyncing = true;
  FModule.LogDataSetOpenAndSort(false);
  FSyncing = false;
  AfterLogOpen();
  // Keeps the keyboard in the call field, so the operator can go on typing after each search.
  FSearchCallEdit->setFocus();
}

void TGridForm::SortByColumn(int Column)
{
  const QString field = FieldTags[size_t(FModel->FieldIndexOfColumn(Column))].FieldName;
  // A second click on the sorted column turns the direction; a click on another column keeps it.
  // From Call ascending, clicking Call gives Call descending, and then clicking Band gives Band
  // descending. An empty Sort.Fields means no sort is set, so the first click does not turn the
  // direction.
  if (FModule.Sort.SortField() == GetSortFieldName(field) && !FModule.Sort.Fields.isEmpty()) {
    FModule.Sort.ASC = !FModule.Sort.ASC;
  }
  FModule.Sort.Fields = ColumnSortFields(field);
  // Stored before the reopen, so the new sort order is already in the view file when the log is
  // opened again.
  FModule.SaveToViewFile();
  ReopenKeepingKey(CurrentKey());
}

void TGridForm::keyPressEvent(QKeyEvent* Event)
{
  const bool ctrl = Event->modifiers() & Qt::ControlModifier;
  const bool shift = Event->modifiers() & Qt::ShiftModifier;
  if (ctrl && Event->key() == Qt::Key_Delete) {
    // Ctrl+Shift+Del opens the dialog for the selected QSOs, Ctrl+Del asks about the current one.
    shift ? DeleteSelected() : DeleteCurrent();
    return;
  }
  if (ctrl && Event->key() == Qt::Key_Home) {
    GoToKey(FModel->KeyOfRow(0));
    return;
  }
  if (ctrl && Event->key() == Qt::Key_End) {
    GoToKey(FModel->KeyOfRow(FModel->rowCount() - 1));
    return;
  }
  if (Event->key() == Qt::Key_Escape && FSearchPanel->isVisible()) {
    // Escape works in two steps: it first empties the call field and, pressed again, closes the
    // panel. clear() does not emit textEdited, so the search has to be rerun by hand. With the
    // panel closed Escape goes on to the base class.
    if (FSearchCallEdit->text().isEmpty()) {
      CloseSearchPanel();
    } else {
      FSearchCallEdit->clear();
      SearchCallEditChange();
    }
    return;
  }
  TCaptionPanelForm::keyPressEvent(Event);
}

void RegisterGridForm(std::function<TLogDataModule*()> ModuleOf, std::function<TQZIniFile*()> ViewSettingsOf,
                      std::function<TQSOSave*()> SaveOf)
{
  // The three functions are copied into the factory and called when a window is made, so the
  // window gets the module and settings of that moment. Without a module no window is made and
  // null is returned. Missing view settings are allowed, and without SaveOf the grid opens with
  // cell editing off.
  RegisterFormClass(QStringLiteral("TGridForm"), [ModuleOf, ViewSettingsOf, SaveOf](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOf ? ModuleOf() : nullptr;
    if (!module) {
      return nullptr;
    }
    auto* form = new TGridForm(*module, ViewSettingsOf ? ViewSettingsOf() : nullptr, Owner);
    if (SaveOf) {
      form->SetQSOSaveOf(SaveOf);
    }
    return form;
  });
}
