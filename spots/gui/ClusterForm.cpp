/*
 * Builds the cluster window and keeps its pages filled: spot and alarm grids, three telnet texts,
 * favourites, announcements and messages. Refresh calls pull rows out of the spot machine's stores
 * or the favourites through one rebuild routine, which picks source, filter and sort by comparing
 * grid pointers. Scrolling a spot or alarm grid away from its newest end pauses it, and a rebuild
 * ends the pause; a flag keeps scrolling done by the code from counting as the operator's. Menu
 * ticks act as the window's switches and are looked up by name when needed. Settings must be read
 * after controls and menus exist and before the first refresh.
 */
#include "spots/gui/ClusterForm.h"

#include "Utils/CountryStatus.h"
#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/ColorButtonQZ.h"
#include "controls/gui/EditQZ.h"
#include "platform/DateTime.h"
#include "refdata/MapOverlay.h"
#include "spots/ClusterMenus.h"
#include "spots/DXCCHint.h"
#include "spots/SpotMachine.h"
#include "spots/SpotSources.h"
#include "spots/gui/FavoriteSpotsModel.h"
#include "spots/gui/PanoramaSpots.h"
#include "spots/gui/SetBandFilterForm.h"
#include "spots/gui/SingleFormRegistry.h"
#include "spots/gui/SpotGridView.h"
#include "spots/gui/SpotGridsGui.h"
#include "spots/gui/TelnetForm.h"
#include "station/MacroSettings.h"
#include "station/Trx.h"
#include "station/gui/MacrosSetupForm.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The one open cluster window, or null. The constructor sets it and the destructor clears it, so
// callers of Instance() have to test the result.
TClusterForm* GClusterForm = nullptr;

// Section of the view settings: sort, ticks, current tab and the right-click address.
const QString FormSection = QString::fromLatin1(ClusterFormSection);
// Section of the main settings: the band and mode filters and the grid's position mode. These do
// not change with the view.
const QString SetupSection = QStringLiteral("ClusterSetup");

// Stored in a page's "Tag" property. On the telnet pages the tag is the connection number itself,
// 1 to 3, and goes unchanged to Connect and Disconnect. Spots and Alarms share 4, so the tag alone
// cannot tell those two apart.
enum TPageTag { ptFavorites = 0, ptTelnet1 = 1, ptWebCluster = 4, ptText = -1 };

// The object name is prefix plus band name, for example "SpotButton_All" or
// "FavoriteSpotButton_All". BandButton finds the button by this name, BandNameOf cuts the band
// back out of it, and the click handler tells the two rows apart by the prefix.
QToolButton* NewBandButton(const TClusterBandButton& Band, bool Favorite, QWidget* Parent)
{
  auto* button = new QToolButton(Parent);
  button->setObjectName((Favorite ? QStringLiteral("FavoriteSpotButton_") : QStringLiteral("SpotButton_")) +
                        QLatin1String(Band.Name));
  button->setText(QLatin1String(Band.Caption));
  // A click toggles a checkable button before the handler runs. PressBandButton then sets the
  // whole row again, so clicking the pressed button leaves it pressed.
  button->setCheckable(true);
  button->setAutoRaise(true);
  return button;
}

void DrawPressed(QToolButton* Button, bool Pressed)
{
  QFont font = Button->font();
  font.setBold(Pressed);
  Button->setFont(font);
  Button->setStyleSheet(Pressed ? QStringLiteral("color: red;") : QString());
  // setChecked does not emit clicked, so drawing a button as pressed cannot start
  // SpotButton_AllClick again.
  Button->setChecked(Pressed);
}

// Takes everything after the first underscore: "FavoriteSpotButton_VHF" gives "VHF". The prefixes
// themselves must therefore stay free of underscores.
QString BandNameOf(const QToolButton* Button)
{
  return Button->objectName().section(u'_', 1);
}

// The page is worked out from the object name given in CreateMacroPanel, such as "Button3_2" for
// F3 of the second connection, so the two have to change together.
int MacroButtonPage(const TColorButtonQZ* Button)
{
  return ClusterMacroButtonPage(Button->objectName());
}

// Depends only on the tag, 1 to 12, so F3 has the same ident on each telnet page. The section,
// which is built from the page number, keeps their macros apart.
QString MacroIdent(const TColorButtonQZ* Button)
{
  return ClusterMacroIdent(Button->property("Tag").toInt());
}

// The table columns of the grid model.
std::vector<TSpotGridModel::TColumn> SpotColumns(bool Alarms)
{
  std::vector<TSpotGridModel::TColumn> columns;
  for (const TClusterColumn& column : ClusterSpotColumns(Alarms)) {
    columns.push_back({column.Field, column.Title});
  }
  return columns;
}

// Snapshot of what a macro line can be filled with. With no radio object or no active radio,
// frequency, mode and band keep the defaults of the structure and only the call is filled in.
TTelnetMacroValues CurrentMacroValues()
{
  TTelnetMacroValues values;
  values.Call = ActiveCall().GetQSOEntryCall();
  if (const TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr) {
    values.TxFreqHz = radio->TrxFreqTx();
    values.Mode = radio->TrxModeName();
    values.Band = radio->TrxBandTx();
  }
  return values;
}

// The word-wrap ticks of the text controls: the telnet menu's one for the
// three telnet pages, and the announce and messages menus' own.
const char* const WordWrapItems[] = {"WordWrapMenu", "WordWrapMenu2", "WordWrapMenu3"};

}  // namespace

// Null before the window is built and after it is destroyed.
TClusterForm* TClusterForm::Instance()
{
  return GClusterForm;
}

// The order of the steps matters. Controls and menus come first because ReadSettings ticks actions
// and adjusts grids; the refreshes come after it because they use the sort fields, filters and
// ticks it loads; the saved window state is applied last.
TClusterForm::TClusterForm(TClusterFormContext Context, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FContext(std::move(Context))
{
  setObjectName(QStringLiteral("ClusterForm"));
  // Closing the window deletes it, so the destructor is where the state and settings are written.
  setAttribute(Qt::WA_DeleteOnClose);
  // Set before the controls exist: until the constructor ends, Instance() returns a window that is
  // only partly built.
  GClusterForm = this;
  CreateControls();
  CreateMenus();
  // Without main settings there is no filter dialog, which is why its users test the pointer
  // first.
  if (FContext.MainIni != nullptr) {
    SetBandFilterForm = new TSetBandFilterForm(*FContext.MainIni, this);
  }
  CreateTelnetPopupMenu();
  // The window previews these keys whichever control has the focus.
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), this), &QShortcut::activated, this,
          [this] { ConnectKey(true); });
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_D), this), &QShortcut::activated, this,
          [this] { ConnectKey(false); });
  ReadSettings();
  // The callback holds this window's pointer and gets the state of the modifier keys, so that the
  // captions can follow them. The returned handle is needed to take the callback out again in the
  // destructor.
  FMacroButtonWindow = AddMacroButtonWindow([this](quint32 Mods) { SetMacrosButtonCaption(Mods); });
  RefreshSpotTable(true);
  RefreshAlarmSpotTable(true);
  RefreshFavoriteSpots();
  // The default size. It comes before the restore so that a stored size can replace it.
  resize(720, 420);
  SaveRestoreFormState(this, FContext.ViewIni, fsaCreate, ClusterStateProperties());
}

TClusterForm::~TClusterForm()
{
  // Must happen here: the callback captured this object and would otherwise be called on a
  // destroyed window.
  RemoveMacroButtonWindow(FMacroButtonWindow);
  SaveRestoreFormState(this, FContext.ViewIni, fsaDestroy, ClusterStateProperties());
  // Reads grids, ticks and the tab control, so it has to run while the child widgets are still
  // alive. They are deleted only in the base class part of the destruction.
  WriteSettings();
  // If another window has registered itself in the meantime, its pointer is left alone.
  if (GClusterForm == this) {
    GClusterForm = nullptr;
  }
  // The grids die with the QWidget part, after this object: their scroll
  // bars must not call back into it meanwhile.
  for (QTableView* grid : findChildren<QTableView*>()) {
    grid->verticalScrollBar()->disconnect(this);
  }
}

// ---- Controls

void TClusterForm::CreateControls()
{
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  const auto addPage = [this](QWidget* Page, const QString& Name, const QString& Caption, int Tag) {
    Page->setObjectName(Name);
    Page->setProperty("Tag", Tag);
    PageControl->addTab(Page, Caption);
  };
  // The order of the pages is part of the stored settings: ReadSettings restores the tab by index,
  // with Spots at 0, the telnet pages at 2 to 4, Favorite Spots at 5 and Messages at 7. Inserting
  // a page in between would make old settings open a different one.
  addPage(CreateSpotsPage(), QStringLiteral("SpotsTabSheet"), QStringLiteral("Spots"), ptWebCluster);
  addPage(CreateAlarmsPage(), QStringLiteral("AlarmsTabSheet"), QStringLiteral("Alarms"), ptWebCluster);
  addPage(CreateTelnetPage(0), QStringLiteral("TelnetTabSheet"), QStringLiteral("Telnet"), ptTelnet1);
  addPage(CreateTelnetPage(1), QStringLiteral("Telnet2TabSheet"), QStringLiteral("Telnet 2"), ptTelnet1 + 1);
  addPage(CreateTelnetPage(2), QStringLiteral("Telnet3TabSheet"), QStringLiteral("Telnet 3"), ptTelnet1 + 2);
  addPage(CreateFavoritesPage(), QStringLiteral("FavoriteSpots"), QStringLiteral("Favorite Spots"), ptFavorites);
  // The announce and messages pages each hold one text control.
  const auto textPage = [this, &addPage](const QString& Name, const QString& Caption) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* memo = new TEditQZ(page);
    memo->setObjectName(Name + QStringLiteral("Memo"));
    memo->SetReadOnly(true);
    memo->SetShowCaret(false);
    // The same limit as the machine's own text lists, so the control holds as many lines as the
    // list it is filled from.
    memo->SetMaxCount(TSpotMachine::TextListCount);
    layout->addWidget(memo);
    addPage(page, Name + QStringLiteral("TabSheet"), Caption, ptText);
    return memo;
  };
  AnnounceMemo = textPage(QStringLiteral("Announce"), QStringLiteral("Announce"));
  MessagesMemo = textPage(QStringLiteral("Messages"), QStringLiteral("Messages"));
  // Connected only after the pages are in, because adding the first tab already changes the
  // current index. showEvent sets the first caption.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int Page) { SetCaption(Page); });
  setCentralWidget(PageControl);
}

// Shared set-up of the three spot grids. The handlers receive the grid pointer and decide by
// comparing it with the members, so a further grid would need its own case in them.
QTableView* TClusterForm::CreateSpotGrid(const QString& Name, QAbstractItemModel* Model)
{
  auto* grid = new QTableView(this);
  grid->setObjectName(Name);
  grid->setModel(Model);
  ConfigureSpotGrid(grid);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // In a table view the mouse events go to the viewport and not to the view, so the filter has to
  // sit there.
  grid->viewport()->installEventFilter(this);
  connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this, grid](int Column) { TitleClick(grid, Column); });
  connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& At) { PopupMenuFor(grid, At); });
  // Runs for the operator's scrolling and for the code's own; GridScrolled separates the two by
  // FScrollingByProgram.
  connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, grid] { GridScrolled(grid); });
  // A resized grid that is not paused keeps its newest end in view.
  connect(grid->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this, grid] { KeepNewestInView(grid); });
  return grid;
}

// Makes one row of band buttons. A right click is connected only in the spot row, where it deletes
// spots from the store; the favourites row has no such action.
QWidget* TClusterForm::CreateBandButtons(bool Favorite)
{
  auto* panel = new QWidget(this);
  panel->setObjectName(Favorite ? QStringLiteral("FavoriteButtonsPanel") : QStringLiteral("ButtonsPanel"));
  // Lets eventFilter see the panel's resizes. It recognises the panel by a name ending in
  // "ButtonsPanel", which both names here do.
  panel->installEventFilter(this);
  for (const TClusterBandButton& band : ClusterBandButtons()) {
    QToolButton* button = NewBandButton(band, Favorite, panel);
    connect(button, &QToolButton::clicked, this, [this, button] { SpotButton_AllClick(button); });
    if (!Favorite) {
      button->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(button, &QWidget::customContextMenuRequested, this, [this, button] { SpotButtonRightClick(button); });
    }
  }
  return panel;
}

// Places the buttons by hand and sets the panel's height to match. With a panel 200 wide and
// buttons of 60 by 20, three fit at x = 0, 61 and 122; the fourth would end at 243, so it goes to
// x = 0, y = 20 and the panel becomes 40 high.
void TClusterForm::LayoutBandButtons(QWidget* Panel)
{
  // Visible buttons flow from left to right and wrap at the panel's edge.
  int x = 0;
  int y = 0;
  int height = 0;
  for (QToolButton* button : Panel->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
    // isHidden is true only for a button that was itself hidden. isVisible would also be false for
    // the whole row while the window is not on screen yet, and the layout would come out empty.
    if (button->isHidden()) {
      continue;
    }
    const QSize size = button->sizeHint();
    // The test for x > 0 keeps a button wider than the panel on the row it starts, instead of
    // leaving an empty row above it.
    if (x > 0 && x + size.width() > Panel->width()) {
      x = 0;
      y += size.height();
    }
    button->setGeometry(x, y, size.width(), size.height());
    x += size.width() + 1;
    height = y + size.height();
  }
  // Changing the height sends another resize event and so another layout. It settles at once,
  // because the height depends only on the width. With no visible button the height is 0.
  Panel->setFixedHeight(height);
}

// Carries the visibility ticks over to the spot row. The favourites row always shows its full set.
void TClusterForm::ApplyVisibleButtons()
{
  for (const TClusterBandButton& band : ClusterBandButtons()) {
    const QString name = QLatin1String(band.Name);
    BandButton(name, false)->setVisible(Checked(QStringLiteral("ButtonVisibleMenu_") + name));
  }
  QWidget* panel = BandButton(QStringLiteral("All"), false)->parentWidget();
  panel->setVisible(!Checked(QStringLiteral("HideButtonsMenu")));
  // Hiding a button does not resize the panel, so no event would close the gap; the layout has to
  // be asked for.
  LayoutBandButtons(panel);
}

QWidget* TClusterForm::CreateSpotsPage()
{
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CreateBandButtons(false));
  ClusterTable = new TSpotTableModel(SpotColumns(false), this);
  ClusterGrid = CreateSpotGrid(QStringLiteral("ClusterGrid"), ClusterTable);
  ClusterGrid->setColumnHidden(ClusterTable->ColumnOfField(QStringLiteral("BandName")), true);
  layout->addWidget(ClusterGrid, 1);
  auto* status = new QHBoxLayout();
  SpotsStatusPanel = new QLabel(page);
  SpotsStatusPanel->setObjectName(QStringLiteral("SpotsStatusPanel"));
  SpotsStatusPanel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  OnlyColoredButton = new QToolButton(page);
  OnlyColoredButton->setObjectName(QStringLiteral("OnlyColoredButton"));
  OnlyColoredButton->setText(QStringLiteral("Only Colored"));
  OnlyColoredButton->setCheckable(true);
  OnlyColoredButton->setFixedWidth(100);
  // clicked comes only from the operator, not from setChecked, so ReadSettings can set the button
  // without causing a refresh. The menu tick is the value the rebuild reads; the button merely
  // mirrors it.
  connect(OnlyColoredButton, &QToolButton::clicked, this, [this](bool Down) {
    Menu(QStringLiteral("ShowOnlyColoredSpotsMenu"))->setChecked(Down);
    RefreshSpotTable(true);
  });
  status->addWidget(SpotsStatusPanel, 1);
  status->addWidget(OnlyColoredButton);
  layout->addLayout(status);
  return page;
}

// Like the spots page but without band buttons, as alarms are not filtered by band. It has its own
// model and status label because it pauses separately.
QWidget* TClusterForm::CreateAlarmsPage()
{
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  AlarmsTable = new TSpotTableModel(SpotColumns(true), this);
  AlarmSpotsGrid = CreateSpotGrid(QStringLiteral("AlarmSpotsGrid"), AlarmsTable);
  AlarmSpotsGrid->setColumnHidden(AlarmsTable->ColumnOfField(QStringLiteral("BandName")), true);
  layout->addWidget(AlarmSpotsGrid, 1);
  AlarmsStatusPanel = new QLabel(page);
  AlarmsStatusPanel->setObjectName(QStringLiteral("AlarmsStatusPanel"));
  AlarmsStatusPanel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  layout->addWidget(AlarmsStatusPanel);
  return page;
}

// Has no status label: the favourites grid does not pause.
QWidget* TClusterForm::CreateFavoritesPage()
{
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CreateBandButtons(true));
  FavoriteSpotsTable = new TFavoriteSpotsModel(this);
  FavoriteSpotsGrid = CreateSpotGrid(QStringLiteral("FavoriteSpotsGrid"), FavoriteSpotsTable);
  layout->addWidget(FavoriteSpotsGrid, 1);
  return page;
}

// Connection counts from 0 here and serves as the array index. The text page, the macro panel, the
// pop-up menu and the machine count from 1, hence the many "+ 1".
QWidget* TClusterForm::CreateTelnetPage(int Connection)
{
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* telnet = new TTelnetTextPage(Connection + 1, page, *this);
  TelnetPages[size_t(Connection)] = telnet;
  TEditQZ* memo = telnet->Memo();
  const QString suffix = GetTelnetKeySuffix(Connection + 1);
  auto* commandLine = new QHBoxLayout();
  auto* command = new QLineEdit(page);
  command->setObjectName(QStringLiteral("Command") + suffix + QStringLiteral("Edit"));
  auto* send = new QPushButton(QStringLiteral("Send"), page);
  send->setObjectName(QStringLiteral("Send") + suffix + QStringLiteral("Button"));
  const auto sendCommand = [this, command, Connection] {
    // An empty line goes out too: it answers a cluster's prompt.
    if (FContext.Machine != nullptr) {
      FContext.Machine->SendCommandToTelnet(command->text(), quint8(Connection + 1));
    }
    // The line is emptied even when there is no machine to send it to.
    command->clear();
  };
  connect(command, &QLineEdit::returnPressed, this, sendCommand);
  connect(send, &QPushButton::clicked, this, sendCommand);
  commandLine->addWidget(command, 1);
  commandLine->addWidget(send);
  ScrollTelnetButtons[size_t(Connection)] = telnet->ScrollButton();
  TelnetMemos[size_t(Connection)] = memo;
  CommandEdits[size_t(Connection)] = command;
  memo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(memo, &QWidget::customContextMenuRequested, this, [this, memo, Connection](const QPoint& At) {
    // The three telnet pages share one pop-up menu, so the control and the position it was opened
    // for are noted before it is shown.
    FPopupMemo = memo;
    FPopupAt = At;
    PrepareTelnetPopupMenu(Connection + 1);
    TelnetPopupMenu->popup(memo->mapToGlobal(At));
  });
  layout->addWidget(memo, 1);
  layout->addLayout(commandLine);
  layout->addWidget(CreateMacroPanel(Connection + 1, page));
  return page;
}

// Connection counts from 1 here. The first connection's buttons carry no suffix: F3 is "Button3"
// there and "Button3_2" on the second. Both the names and the tags are read back when a macro is
// looked up.
QWidget* TClusterForm::CreateMacroPanel(int Connection, QWidget* Parent)
{
  auto* panel = new QWidget(Parent);
  panel->setObjectName(QStringLiteral("Telnet%1Panel").arg(Connection));
  const QString suffix = Connection > 1 ? QStringLiteral("_%1").arg(Connection) : QString();
  for (int tag = 1; tag <= 12; ++tag) {
    auto* button = new TColorButtonQZ(panel);
    button->setObjectName(QStringLiteral("Button%1").arg(tag) + suffix);
    button->setProperty("Tag", tag);
    button->setText(QStringLiteral("F%1").arg(tag));
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QPushButton::clicked, this, [this, button] { MacroButtonClick(button); });
    connect(button, &QWidget::customContextMenuRequested, this, [this, button] { MacroButtonRightClick(button); });
    MacroButtons[size_t(Connection - 1)][size_t(tag - 1)] = button;
  }
  // Room for two rows. The buttons get their places only when the panel is resized, through
  // eventFilter and LayoutMacroPanel.
  panel->setFixedHeight(2 * MacroButtons[size_t(Connection - 1)][0]->sizeHint().height());
  MacroPanels[size_t(Connection - 1)] = panel;
  panel->installEventFilter(this);
  return panel;
}

// Two rows of six: F1 to F6 above, F7 to F12 below. F8 has column (8 - 1) % 6 = 1 and goes to the
// lower row. The width is divided as an integer, so up to five pixels stay free at the right edge.
void TClusterForm::LayoutMacroPanel(int Connection)
{
  QWidget* panel = MacroPanels[size_t(Connection - 1)];
  const auto& buttons = MacroButtons[size_t(Connection - 1)];
  const int height = buttons[0]->sizeHint().height();
  panel->setFixedHeight(2 * height);
  const int width = panel->width() / 6;
  for (int tag = 1; tag <= 12; ++tag) {
    const int column = (tag - 1) % 6;
    buttons[size_t(tag - 1)]->setGeometry(column * width, tag > 6 ? height : 0, width, height);
  }
}

// ---- Settings

bool TClusterForm::Checked(const QString& Name) const
{
  // An unknown name gives a null action and counts as not ticked, so a mistyped name shows no
  // error, only a switch that is always off.
  const QAction* action = FMenus.value(Name);
  return action != nullptr && action->isChecked();
}

bool TClusterForm::HighlightDXCalls() const
{
  return Checked(QStringLiteral("HightlightDXCallsMenu"));
}

bool TClusterForm::ShowHints() const
{
  return Checked(QStringLiteral("ShowHintsMenu"));
}

bool TClusterForm::InsertOnDoubleClick() const
{
  return Checked(QStringLiteral("DoubleClickMenu"));
}

// Loads the view's own settings and the shared main ones, then pushes them into grids, switches
// and buttons. If one of the files is absent, the members it would have set keep their values. It
// fills no table; the constructor does that afterwards.
void TClusterForm::ReadSettings()
{
  if (TQZIniFile* view = FContext.ViewIni) {
    ClusterSortField = view->ReadString(FormSection, QStringLiteral("ClusterSortField"), QString());
    FavoriteSortField = view->ReadString(FormSection, QStringLiteral("FavoriteSortField"), QString());
    AlarmSortField = view->ReadString(FormSection, QStringLiteral("AlarmSortField"), QString());
    ClusterSortASC = view->ReadBool(FormSection, QStringLiteral("ClusterSortASC"), true);
    FavoriteSortASC = view->ReadBool(FormSection, QStringLiteral("FavoriteSortASC"), true);
    AlarmSortASC = view->ReadBool(FormSection, QStringLiteral("AlarmSortASC"), true);
    for (const TClusterMenuRow& item : ClusterKeptCheckItems()) {
      // An action must already exist for each name in this list, so a new kept item has to be
      // created in the menus as well.
      Menu(item.Name)->setChecked(view->ReadBool(FormSection, item.Name + QStringLiteral("_Checked"), item.Default));
    }
    // The tab control ignores an index it has no page for, so a stored number that is too large
    // leaves the current page in place.
    PageControl->setCurrentIndex(view->ReadInteger(FormSection, QStringLiteral("PageControl_TabIndex"), 0));
    for (const TClusterBandButton& band : ClusterBandButtons()) {
      const QString name = QStringLiteral("ButtonVisibleMenu_") + QLatin1String(band.Name);
      Menu(name)->setChecked(view->ReadBool(QStringLiteral("ClusterButtonsVisible"), name, true));
    }
    ReadWordWraps();
  }
  if (TQZIniFile* main = FContext.MainIni) {
    ClusterTablePosition = main->ReadInteger(SetupSection, QStringLiteral("SortSpot"), 0);
    FSpotBandFilter = main->ReadString(SetupSection, QStringLiteral("SpotBandFilter"), QString());
    FFavoriteSpotBandFilter = main->ReadString(SetupSection, QStringLiteral("FavoriteSpotBandFilter"), QString());
    FFavoriteSpotModeFilter = main->ReadString(SetupSection, QStringLiteral("FavoriteSpotModeFilter"), QString());
  }
  if (FContext.Peer != nullptr && FContext.ViewIni != nullptr) {
    for (QTableView* grid : {ClusterGrid, AlarmSpotsGrid, FavoriteSpotsGrid}) {
      FContext.Peer->RestoreLayout(*grid, *FContext.ViewIni);
    }
  }
  // A reference to switches kept outside this window: the assignments below take effect there
  // directly.
  TSpotGridSwitches& switches = SpotGridSwitches();
  switches.HighlightOnFreq = Checked(QStringLiteral("HighlightSpotsOnFreqMenu"));
  switches.HighlightCallOnly = Checked(QStringLiteral("HighlightCallMenu"));
  switches.UseTableFontSize = Checked(QStringLiteral("UseGridFontForSpotsMenu"));
  OnlyColoredButton->setChecked(Checked(QStringLiteral("ShowOnlyColoredSpotsMenu")));
  RestoreBandButtons();
  ApplyVisibleButtons();
  ApplyGridDisplayChecks();
}

// Country names, word wrap of the Info column (rows grow to fit it) and the
// spot grid's scroll bars, as the menu's ticks say.
void TClusterForm::ApplyGridDisplayChecks()
{
  const bool wrap = Checked(QStringLiteral("InfoWordWrapMenu"));
  for (QTableView* grid : {ClusterGrid, AlarmSpotsGrid}) {
    static_cast<TSpotGridModel*>(grid->model())->SetShowCountryName(Checked(QStringLiteral("CountryNameMenu")));
    grid->setWordWrap(wrap);
    grid->verticalHeader()->setSectionResizeMode(wrap ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
    MeasureSpotRows(grid);
  }
  // Only sets the mode of the models. ReadSettings relies on the refresh that follows it in the
  // constructor for the rows.
  ClusterTable->SetGrouped(Checked(QStringLiteral("GroupByBandMenu")));
  AlarmsTable->SetGrouped(Checked(QStringLiteral("GroupByBandAlarmsMenu")));
  const auto policy = [this](const char* Item) {
    // Switching a bar off only hides it. It still holds the scroll position and sends its signals,
    // so the wheel and the pausing keep working.
    return Checked(QLatin1String(Item)) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  };
  ClusterGrid->setVerticalScrollBarPolicy(policy("ShowVerticalScrollbarMenu"));
  ClusterGrid->setHorizontalScrollBarPolicy(policy("ShowHorizontalScrollbarMenu"));
}

// Counterpart of ReadSettings for the view's part. The band and mode filters are not written here,
// because WriteFavoriteFilters stores them at each click on a band button.
void TClusterForm::WriteSettings()
{
  if (FContext.Peer != nullptr && FContext.ViewIni != nullptr) {
    for (QTableView* grid : {ClusterGrid, AlarmSpotsGrid, FavoriteSpotsGrid}) {
      FContext.Peer->SaveLayout(*grid, *FContext.ViewIni);
    }
  }
  TQZIniFile* view = FContext.ViewIni;
  // WriteWordWraps uses the view settings without a test of its own and depends on this return.
  if (view == nullptr) {
    return;
  }
  view->WriteString(FormSection, QStringLiteral("ClusterSortField"), ClusterSortField);
  view->WriteBool(FormSection, QStringLiteral("ClusterSortASC"), ClusterSortASC);
  view->WriteString(FormSection, QStringLiteral("FavoriteSortField"), FavoriteSortField);
  view->WriteBool(FormSection, QStringLiteral("FavoriteSortASC"), FavoriteSortASC);
  view->WriteString(FormSection, QStringLiteral("AlarmSortField"), AlarmSortField);
  view->WriteBool(FormSection, QStringLiteral("AlarmSortASC"), AlarmSortASC);
  view->WriteInteger(FormSection, QStringLiteral("PageControl_TabIndex"), PageControl->currentIndex());
  for (const TClusterMenuRow& item : ClusterKeptCheckItems()) {
    view->WriteBool(FormSection, item.Name + QStringLiteral("_Checked"), Checked(item.Name));
  }
  WriteWordWraps();
}

// Finds the buttons that belong to the stored filters. A filter without a button of its own
// presses "All"; in the favourites row the text then becomes "All*", to show that "All" is still
// filtered. An empty filter gives the plain "All".
void TClusterForm::RestoreBandButtons()
{
  const QString spots = ButtonForBandFilter(FSpotBandFilter);
  PressBandButton(BandButton(spots.isEmpty() ? QStringLiteral("All") : spots, false), false);
  const QString favorites = ButtonForBandFilter(FFavoriteSpotBandFilter);
  QToolButton* all = BandButton(QStringLiteral("All"), true);
  PressBandButton(favorites.isEmpty() ? all : BandButton(favorites, true), true);
  all->setText(favorites.isEmpty() && !FFavoriteSpotBandFilter.isEmpty() ? QStringLiteral("All*")
                                                                         : QStringLiteral("All"));
}

// Losing the focus ends both pauses when the operator asked for it.
void TClusterForm::changeEvent(QEvent* Event)
{
  if (Event->type() == QEvent::ActivationChange && !isActiveWindow() &&
      Checked(QStringLiteral("RestoreScrollAfterLossFocusMenu"))) {
    SetStopScrollSpots_All(false);
    SetStopScrollSpots_Alarm(false);
  }
  TCaptionPanelForm::changeEvent(Event);
}

// Brings the window up to date when it appears: the telnet texts continue scrolling, and the
// caption and the macro buttons are set as for no modifier key held.
void TClusterForm::showEvent(QShowEvent* Event)
{
  for (int connection = 1; connection <= 3; ++connection) {
    ContinueScroll(connection);
  }
  SetCaption(PageControl->currentIndex());
  SetMacrosButtonCaption(0);
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FContext.ViewIni);
}

void TClusterForm::closeEvent(QCloseEvent* Event)
{
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

// One tick serves the three telnet texts, while announcements and messages have their own. The
// view settings must not be null; ReadSettings calls this only inside that test.
void TClusterForm::ReadWordWraps()
{
  for (const char* name : WordWrapItems) {
    Menu(QLatin1String(name))
        ->setChecked(FContext.ViewIni->ReadBool(FormSection, QLatin1String(name) + QStringLiteral("_Checked"), false));
  }
  for (TEditQZ* memo : TelnetMemos) {
    memo->SetWordWrap(Checked(QStringLiteral("WordWrapMenu")));
  }
  AnnounceMemo->SetWordWrap(Checked(QStringLiteral("WordWrapMenu2")));
  MessagesMemo->SetWordWrap(Checked(QStringLiteral("WordWrapMenu3")));
}

void TClusterForm::WriteWordWraps()
{
  for (const char* name : WordWrapItems) {
    FContext.ViewIni->WriteBool(FormSection, QLatin1String(name) + QStringLiteral("_Checked"),
                                Checked(QLatin1String(name)));
  }
}

// ---- Tables

void TClusterForm::RefreshSpotTable(bool ResetStopScrollSpots)
{
  // Two separate brakes. The stop-display tick holds back even a forced refresh; a pause holds
  // back only one that does not ask to reset it. Either way the waiting flag is set, so that
  // resuming knows there is something to show.
  if (Checked(QStringLiteral("StopDisplaySpotsMenu")) || (FStopScrollSpots_All && !ResetStopScrollSpots)) {
    NewSpotsWaiting = true;
    return;
  }
  // The last argument is false: a refresh is not a click on a title and must not count as a
  // request to change the sort.
  RebuildSpotGrid(ClusterGrid, ClusterSortField, false);
  NewSpotsWaiting = false;
}

void TClusterForm::RefreshAlarmSpotTable(bool ResetStopScrollSpots)
{
  if (Checked(QStringLiteral("StopDisplaySpotsMenu")) || (FStopScrollSpots_Alarm && !ResetStopScrollSpots)) {
    return;
  }
  if (FContext.Machine != nullptr) {
    const bool contest = FContext.Machine->Questions().ContestRunning();
    // Spots that no longer count as alarms are removed from the store itself, not just left out of
    // the table. This happens before the rebuild so that the new rows do not contain them.
    FContext.Machine->AlarmSpotsData.DeleteSpots(
        [contest](PSpot Spot) { return IsNoLongerAlarm(Spot->CountryStatus, contest); });
  }
  RebuildSpotGrid(AlarmSpotsGrid, AlarmSortField, false);
}

// Neither the stop-display tick nor a pause applies here, so the favourites are reloaded on each
// call.
void TClusterForm::RefreshFavoriteSpots()
{
  RebuildSpotGrid(FavoriteSpotsGrid, FavoriteSortField, false);
}

void TClusterForm::RefreshTelnetText(int Connection)
{
  // Only connections 1 to 3 have a text page; other numbers are ignored.
  if (FContext.Machine == nullptr || Connection < 1 || Connection > 3) {
    return;
  }
  TelnetPages[size_t(Connection - 1)]->Fill(FContext.Machine->TelnetTexts[size_t(Connection - 1)]);
  const bool highlight = Checked(QStringLiteral("HightlightDXCallsMenu"));
  // The machine keeps one announce text and one messages text for all connections, so both are
  // filled again whichever connection had news.
  FillTelnetText(AnnounceMemo, FContext.Machine->AnnounceText, highlight, TelnetLineColours());
  FillTelnetText(MessagesMemo, FContext.Machine->MessagesText, highlight, TelnetLineColours());
}

// Connection must be 1 to 3; it is used as an index without a test.
void TClusterForm::ContinueScroll(int Connection)
{
  TelnetPages[size_t(Connection - 1)]->ContinueScroll();
}

// Returns pointers to the window's own members, so a change made through them lasts and is saved
// later. A grid that is neither of the first two counts as the favourites.
TClusterForm::TGridSort TClusterForm::SortOf(QTableView* Grid)
{
  if (Grid == ClusterGrid) {
    return {&ClusterSortField, &ClusterSortASC};
  }
  if (Grid == AlarmSpotsGrid) {
    return {&AlarmSortField, &AlarmSortASC};
  }
  return {&FavoriteSortField, &FavoriteSortASC};
}

// The single path by which the three grids get their rows. It settles the sort, builds the rows
// from the grid's source, updates the sort arrow, ends the pause and places the scroll bar. It
// does not look at the pause or the stop-display tick; the refresh methods test those before
// calling.
void TClusterForm::RebuildSpotGrid(QTableView* Grid, const QString& Field, bool UserAsked)
{
  const TGridSort sort = SortOf(Grid);
  // The favourites have another model and another list of fields, and an unknown field falls back
  // to "Call". They leave early because pausing, grouping and maps do not concern them.
  if (Grid == FavoriteSpotsGrid) {
    StepSpotSort(FavoriteSpotFields().contains(Field) ? Field : QStringLiteral("Call"), UserAsked, *sort.Field,
                 *sort.Ascending);
    if (FContext.Favorites != nullptr) {
      FavoriteSpotsTable->Reload(*FContext.Favorites, FFavoriteSpotBandFilter, FFavoriteSpotModeFilter, *sort.Field,
                                 *sort.Ascending);
    }
    // Needs no FScrollingByProgram around it, since GridScrolled does nothing for this grid.
    ScrollSpotGrid(Grid, *sort.Ascending, 0);
    return;
  }
  // Refreshes pass the sort member itself as Field, so this call may change what Field refers to.
  // From here on the code reads *sort.Field.
  StepSpotSort(ResolveSpotSortField(SpotTableFields(), Field), UserAsked, *sort.Field, *sort.Ascending);
  auto* model = static_cast<TSpotTableModel*>(Grid->model());
  // A grouped grid stays where the operator put it.
  const int groupedPosition = Grid->verticalScrollBar()->value();
  if (FContext.Machine != nullptr) {
    const TGlobalThreadSaveVariable& settings = FContext.Machine->Settings();
    // Only the lifetime is set for alarms. The band filter and the coloured-only switch belong to
    // the spot grid and keep their defaults otherwise.
    TSpotTableQuery query;
    if (Grid == ClusterGrid) {
      query.TimeLifeSpot = settings.ClusterTimeLifeSpot();
      query.BandFilter = FSpotBandFilter;
      query.ShowOnlyColoredSpots = Checked(QStringLiteral("ShowOnlyColoredSpotsMenu"));
    } else {
      query.TimeLifeSpot = settings.AlarmTimeLifeSpot();
    }
    const TSpotsCall& store = Grid == ClusterGrid ? FContext.Machine->SpotsData : FContext.Machine->AlarmSpotsData;
    model->SetRows(BuildSpotTable(store, query, *sort.Field, *sort.Ascending));
  }
  const int column = model->ColumnOfField(*sort.Field);
  // The sort field need not have a column; the arrow is then hidden instead of pointing at a wrong
  // title.
  Grid->horizontalHeader()->setSortIndicatorShown(column >= 0);
  Grid->horizontalHeader()->setSortIndicator(column, *sort.Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  if (Grid == ClusterGrid) {
    // The maps show the rows of this grid, so they are renewed whenever its rows are.
    SpotsOnMaps();
  }
  // The rebuild itself ends the pause without asking for another refresh.
  (Grid == ClusterGrid ? FStopScrollSpots_All : FStopScrollSpots_Alarm) = false;
  (Grid == ClusterGrid ? SpotsStatusPanel : AlarmsStatusPanel)->clear();
  if (model->Grouped()) {
    // Setting the value calls GridScrolled at once, within setValue. Without the flag, restoring
    // the old position would look like the operator scrolling.
    FScrollingByProgram = true;
    Grid->verticalScrollBar()->setValue(groupedPosition);
    FScrollingByProgram = false;
  } else {
    ScrollByProgram(Grid, *sort.Ascending, ClusterTablePosition);
  }
}

// Grouping a grid by band ends its pause; ungrouping puts the newest spots
// back in view.
void TClusterForm::GroupByBand(QTableView* Grid)
{
  // A grid other than ClusterGrid is taken for the alarm grid, and the cast below expects a
  // TSpotTableModel, so the favourites grid must not be passed in.
  const bool grouped =
      Checked(Grid == ClusterGrid ? QStringLiteral("GroupByBandMenu") : QStringLiteral("GroupByBandAlarmsMenu"));
  static_cast<TSpotTableModel*>(Grid->model())->SetGrouped(grouped);
  if (Grid == ClusterGrid) {
    SetStopScrollSpots_All(false);
  } else {
    SetStopScrollSpots_Alarm(false);
  }
  KeepNewestInView(Grid);
}

// A click on a title rebuilds directly, so it works during a pause, and with the display stopped,
// and ends the pause.
void TClusterForm::TitleClick(QTableView* Grid, int Column)
{
  const auto* model = static_cast<const TSpotGridModel*>(Grid->model());
  QString field = model->ColumnField(Column);
  // The spot time column is sorted by DateTimeOfGet, not by the time it displays.
  if (field == QLatin1String("DateTimeSpot")) {
    field = QStringLiteral("DateTimeOfGet");
  }
  RebuildSpotGrid(Grid, field, true);
}

// ---- Pausing

void TClusterForm::SetPause(bool& Paused, QLabel* Panel, bool Value, const std::function<void()>& Refresh)
{
  // Scrolling calls this for each movement of the bar, so an unchanged state has to cost nothing
  // and must not refresh again.
  if (Value == Paused) {
    return;
  }
  // Set before Refresh runs: the refresh methods test this same flag and would turn back if it
  // still said paused.
  Paused = Value;
  Panel->setText(Value ? QStringLiteral("*** Scrolling paused! ***") : QString());
  // Resuming rebuilds the table only if a refresh was held back; otherwise the rows shown are
  // kept.
  if (!Value && NewSpotsWaiting) {
    Refresh();
  }
}

// A grouped grid never pauses.
void TClusterForm::SetStopScrollSpots_All(bool Value)
{
  // For a grouped grid a request to pause becomes false, which also ends a pause that is still on.
  SetPause(FStopScrollSpots_All, SpotsStatusPanel, Value && !ClusterTable->Grouped(),
           [this] { RefreshSpotTable(false); });
}

void TClusterForm::SetStopScrollSpots_Alarm(bool Value)
{
  SetPause(FStopScrollSpots_Alarm, AlarmsStatusPanel, Value && !AlarmsTable->Grouped(),
           [this] { RefreshAlarmSpotTable(false); });
}

void TClusterForm::KeepNewestInView(QTableView* Grid)
{
  // For the favourites grid both parts give false, so it always counts as not paused.
  const bool paused = Grid == ClusterGrid ? FStopScrollSpots_All : Grid == AlarmSpotsGrid && FStopScrollSpots_Alarm;
  if (!paused) {
    const TGridSort sort = SortOf(Grid);
    ScrollByProgram(Grid, *sort.Ascending, Grid == FavoriteSpotsGrid ? 0 : ClusterTablePosition);
  }
}

// Scrolls without triggering a pause. The flag is enough because the scroll bar's signal is
// handled before ScrollSpotGrid returns.
void TClusterForm::ScrollByProgram(QTableView* Grid, bool SortAscending, int PositionMode)
{
  FScrollingByProgram = true;
  ScrollSpotGrid(Grid, SortAscending, PositionMode);
  FScrollingByProgram = false;
}

// Turns the operator's scrolling into a pause. Leaving the newest end starts one, and coming back
// to it ends it, so no button is needed to resume. Which end is the newest depends on the sort
// direction and the position mode.
void TClusterForm::GridScrolled(QTableView* Grid)
{
  if (FScrollingByProgram) {
    return;
  }
  if (Grid == ClusterGrid) {
    SetStopScrollSpots_All(IsSpotGridScrolledAway(Grid, ClusterSortASC, ClusterTablePosition));
  } else if (Grid == AlarmSpotsGrid) {
    SetStopScrollSpots_Alarm(IsSpotGridScrolledAway(Grid, AlarmSortASC, ClusterTablePosition));
  }
}

// ---- Band buttons and filters

QToolButton* TClusterForm::BandButton(const QString& Name, bool Favorite) const
{
  // Searches the window's children by exact name and gives null when the band has no button.
  return findChild<QToolButton*>((Favorite ? QStringLiteral("FavoriteSpotButton_") : QStringLiteral("SpotButton_")) +
                                 Name);
}

// Releases the whole row first, so that exactly one button is pressed afterwards. Button must not
// be null.
void TClusterForm::PressBandButton(QToolButton* Button, bool Favorite)
{
  for (const TClusterBandButton& band : ClusterBandButtons()) {
    DrawPressed(BandButton(QLatin1String(band.Name), Favorite), false);
  }
  DrawPressed(Button, true);
}

// Handles both rows. It sets the filter that belongs to the button, stores it and refreshes that
// row's grid. BandChangeProc and the filter menu items come through here too, so they behave just
// like a click.
void TClusterForm::SpotButton_AllClick(QToolButton* Button)
{
  const bool favorite = Button->objectName().startsWith(QLatin1String("Favorite"));
  const QString band = BandNameOf(Button);
  if (!favorite) {
    SetStopScrollSpots_All(false);
  }
  PressBandButton(Button, favorite);
  if (!favorite) {
    FSpotBandFilter = BandFilterForButton(band);
  } else if (band != QLatin1String("All")) {
    FFavoriteSpotBandFilter = BandFilterForButton(band);
  } else if (Checked(QStringLiteral("FavoriteSpotBandsModesFilterMenu")) && SetBandFilterForm != nullptr) {
    // With the filter item ticked, "All" in the favourites row means the bands and modes ticked in
    // the dialog, and the star in the text shows it.
    FavoriteFiltersFromTicks(SetBandFilterForm->TickedItems(), FFavoriteSpotBandFilter, FFavoriteSpotModeFilter);
    Button->setText(QStringLiteral("All*"));
  } else {
    FFavoriteSpotBandFilter.clear();
    Button->setText(QStringLiteral("All"));
  }
  // Stored at once, so the choice does not depend on how the window is closed later.
  WriteFavoriteFilters();
  if (favorite) {
    RefreshFavoriteSpots();
  } else {
    RefreshSpotTable(true);
  }
  SetCaption(PageControl->currentIndex());
}

// Deletes spots from the machine's store, not just from view. "All" empties the store, and "VHF"
// stands for several bands and is worked off one by one; the list has the form "a#b#", and empty
// parts are skipped.
void TClusterForm::SpotButtonRightClick(QToolButton* Button)
{
  TSpotMachine* machine = FContext.Machine;
  if (machine == nullptr) {
    return;
  }
  const QString band = BandNameOf(Button);
  if (band == QLatin1String("All")) {
    machine->ClearSpots();
  } else if (band == QLatin1String("VHF")) {
    for (const QString& vhf : VHFBandList().split(u'#', Qt::SkipEmptyParts)) {
      machine->DeleteBandSpots(vhf);
    }
  } else {
    machine->DeleteBandSpots(band);
  }
}

// In spite of the name it also writes the filter of the spot row. The values go to the main
// settings, so they are shared by the views.
void TClusterForm::WriteFavoriteFilters()
{
  if (TQZIniFile* main = FContext.MainIni) {
    main->WriteString(SetupSection, QStringLiteral("SpotBandFilter"), FSpotBandFilter);
    main->WriteString(SetupSection, QStringLiteral("FavoriteSpotBandFilter"), FFavoriteSpotBandFilter);
    main->WriteString(SetupSection, QStringLiteral("FavoriteSpotModeFilter"), FFavoriteSpotModeFilter);
  }
}

void TClusterForm::SetFilterMenuClick()
{
  // Anything but accepting the dialog leaves both the filters and the tick as they were.
  if (SetBandFilterForm == nullptr || SetBandFilterForm->exec() != QDialog::Accepted) {
    return;
  }
  QAction* item = Menu(QStringLiteral("FavoriteSpotBandsModesFilterMenu"));
  // An action that is not checkable does not become ticked, so this has to come before setChecked.
  item->setCheckable(true);
  item->setChecked(true);
  // Simulates a click on "All" in the favourites row. With the tick now set, that click takes the
  // filters out of the dialog.
  SpotButton_AllClick(BandButton(QStringLiteral("All"), true));
}

void TClusterForm::ClearFilterMenuClick()
{
  QAction* item = Menu(QStringLiteral("FavoriteSpotBandsModesFilterMenu"));
  if (!item->isChecked()) {
    return;
  }
  // Removed before the simulated click below; otherwise "All" would read the dialog's filters
  // again.
  item->setChecked(false);
  FFavoriteSpotBandFilter.clear();
  // Has to be done here, because the plain "All" click empties only the band filter.
  FFavoriteSpotModeFilter.clear();
  SpotButton_AllClick(BandButton(QStringLiteral("All"), true));
}

void TClusterForm::SetCaption(int ActivePage)
{
  QWidget* page = PageControl->widget(ActivePage);
  if (page == nullptr) {
    return;
  }
  QString caption = PageControl->tabText(ActivePage);
  const int tag = page->property("Tag").toInt();
  // Compared by name, since the Alarms page has the same tag and must not show the band filter.
  if (page->objectName() == QLatin1String("SpotsTabSheet")) {
    caption += BandFilterCaption(FSpotBandFilter);
  } else if (tag == ptFavorites) {
    caption += BandFilterCaption(FFavoriteSpotBandFilter);
  }
  SetCaption(caption);
}

// Only repaints the cells. The rows are not rebuilt, so sort order, scroll position and pause stay
// as they are.
void TClusterForm::GlobalCatProc()
{
  ClusterGrid->viewport()->update();
  AlarmSpotsGrid->viewport()->update();
  if (Checked(QStringLiteral("ShowSpotsOnMapsMenu"))) {
    RefreshMaps();
  }
}

// Replaces the spots on the maps with the rows now in the spot grid, so its band filter and spot
// lifetime apply there too. The maps are cleared and refreshed even when the tick is off; that is
// how unticking removes the spots.
void TClusterForm::SpotsOnMaps()
{
  TShowCallToCallOnMaps& maps = ShowCallToCallOnMaps();
  maps.ClearSpots();
  if (Checked(QStringLiteral("ShowSpotsOnMapsMenu"))) {
    for (const TSpotTableRow& row : ClusterTable->Rows()) {
      maps.AddSpots(row.Spot.GetDXCall(), row.Spot.GetSpotterCall(), row.Spot.Freq,
                    SerialToDateTime(row.Spot.DateTimeSpot));
    }
  }
  RefreshMaps();
}

void TClusterForm::RefreshMaps()
{
  if (FContext.Machine != nullptr) {
    FContext.Machine->RefreshMaps();
  }
}

void TClusterForm::BandChangeProc()
{
  const TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  if (!Checked(QStringLiteral("AutoChangeBandMenu")) || radio == nullptr) {
    return;
  }
  // A real click, so the filter is also stored and a pause ended. It works for a band button that
  // is hidden as well.
  BandButton(BandButtonForRadio(radio->TrxFreqTx(), radio->TrxBandRx()), false)->click();
}

// Acts on the page in front. On Telnet 2 the tag is 2, and connection 2 is connected or
// disconnected. On Spots or Alarms only connecting works, with tag 4; on the other pages the keys
// do nothing.
void TClusterForm::ConnectKey(bool Connect)
{
  const int tag = PageControl->currentWidget()->property("Tag").toInt();
  const bool telnet = ActiveTelnetConnection() > 0;
  if (FContext.Machine == nullptr || !(telnet || (Connect && tag == ptWebCluster))) {
    return;
  }
  if (Connect) {
    FContext.Machine->Connect(tag);
  } else {
    FContext.Machine->Disconnect(tag);
  }
}

// ---- Mouse and menus

// With "Show Wkd/Cfm hints" ticked, the worked/confirmed hint of the spot's
// country follows the mouse over the service-flag cells; elsewhere it closes.
static void ShowDXCCHintAt(QTableView* Grid, const QPoint& Point, bool ShowWkdCfmHints, TDXCCHint* Hint)
{
  if (Hint == nullptr) {
    return;
  }
  const QModelIndex index = Grid->indexAt(Point);
  const auto* model = static_cast<const TSpotGridModel*>(Grid->model());
  static const QStringList flagFields = {QStringLiteral("LoTWUser"), QStringLiteral("eQSLUser"),
                                         QStringLiteral("HamlogUser")};
  // Leaving the flag columns, or the rows altogether, closes the hint; otherwise it would stay
  // over a cell it does not belong to.
  if (!ShowWkdCfmHints || !index.isValid() || !flagFields.contains(model->ColumnField(index.column()))) {
    Hint->CloseDXCCHint();
    return;
  }
  // visualRect is relative to the viewport while the hint is given screen coordinates, so the
  // corner is converted and the size kept.
  const QRect cell = Grid->visualRect(index);
  Hint->ShowDXCCHint(Grid->viewport(), QRect(Grid->viewport()->mapToGlobal(cell.topLeft()), cell.size()),
                     model->FieldValue(index.row(), QStringLiteral("DXCall")).toString(), false);
}

// One filter for the button panels, the macro panels and the grid viewports, told apart by name or
// pointer. The event goes on to the base class in each case, so the grids still handle their own
// clicks.
bool TClusterForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() == QEvent::Resize && Watched->objectName().endsWith(QLatin1String("ButtonsPanel"))) {
    LayoutBandButtons(static_cast<QWidget*>(Watched));
  }
  if (Event->type() == QEvent::Resize) {
    for (int connection = 1; connection <= 3; ++connection) {
      if (Watched == MacroPanels[size_t(connection - 1)]) {
        LayoutMacroPanel(connection);
      }
    }
  }
  if (Event->type() == QEvent::MouseMove) {
    for (QTableView* grid : {ClusterGrid, AlarmSpotsGrid}) {
      if (Watched == grid->viewport()) {
        ShowSpotGridHint(grid, static_cast<QMouseEvent*>(Event)->position().toPoint(),
                         Checked(QStringLiteral("ShowHintsMenu")));
        ShowDXCCHintAt(grid, static_cast<QMouseEvent*>(Event)->position().toPoint(),
                       Checked(QStringLiteral("ShowWkdCfmHintsMenu")), FContext.DXCCHint);
      }
    }
  }
  // Qt sends a double click as a normal press followed by a double-click event, so GridMouseDown
  // runs twice for it, first with DoubleClick false and then true.
  const bool press = Event->type() == QEvent::MouseButtonPress;
  const bool doubleClick = Event->type() == QEvent::MouseButtonDblClick;
  if (press || doubleClick) {
    for (QTableView* grid : {ClusterGrid, AlarmSpotsGrid, FavoriteSpotsGrid}) {
      if (Watched == grid->viewport()) {
        GridMouseDown(grid, static_cast<QMouseEvent*>(Event), doubleClick);
      }
    }
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

void TClusterForm::GridMouseDown(QTableView* Grid, QMouseEvent* Event, bool DoubleClick)
{
  const QModelIndex index = Grid->indexAt(Event->position().toPoint());
  if (Event->button() == Qt::LeftButton) {
    SpotGridClick(Grid, index, Event->modifiers(), !Checked(QStringLiteral("CallInsertOnlyMenu")),
                  Checked(QStringLiteral("DoubleClickMenu")), DoubleClick,
                  [this, Grid](int Row) { DeleteGridRow(Grid, Row); });
  } else if (Event->button() == Qt::RightButton) {
    // Noted on the press for the context menu request that belongs to the same click. It is
    // assigned on each right press, so an old value cannot suppress a later menu.
    FSkipPopupMenu = Checked(QStringLiteral("RightClickMenu")) && OpenCallInBrowser(Grid, index);
  }
}

// Returns true once the address has been handed to the desktop. False means the click was not on a
// usable call, and the caller can treat it as an ordinary right click.
bool TClusterForm::OpenCallInBrowser(QTableView* Grid, const QModelIndex& Index)
{
  const auto* model = static_cast<const TSpotGridModel*>(Grid->model());
  const QString address =
      FContext.ViewIni != nullptr
          ? FContext.ViewIni->ReadString(FormSection, QStringLiteral("RightClickAddress"), DefaultRightClickAddress)
          : DefaultRightClickAddress;
  // An address stored as empty switches the feature off; the default is taken only when there is
  // no stored value. Only the DXCall column reacts.
  if (address.isEmpty() || model->rowCount() == 0 || !Index.isValid() ||
      model->ColumnField(Index.column()) != QLatin1String("DXCall")) {
    return false;
  }
  const QString call = model->FieldValue(Index.row(), QStringLiteral("DXCall")).toString();
  const QUrl url = RightClickAddress(address, call);
  if (call.isEmpty() || url.isEmpty()) {
    return false;
  }
  QDesktopServices::openUrl(url);
  return true;
}

void TClusterForm::DeleteGridRow(QTableView* Grid, int Row)
{
  if (FContext.Machine == nullptr) {
    return;
  }
  // The spot is identified by call and frequency, since a row number means nothing to the store.
  // Both are copied out before deleting, because the rows may change after that.
  const auto* model = static_cast<const TSpotTableModel*>(Grid->model());
  const QString call = model->FieldValue(Row, QStringLiteral("DXCall")).toString();
  const quint64 freq = model->FieldValue(Row, QStringLiteral("Freq")).toULongLong();
  if (Grid == ClusterGrid) {
    FContext.Machine->DeleteFromSpots(call, freq);
    SetStopScrollSpots_All(false);
  } else if (Grid == AlarmSpotsGrid) {
    FContext.Machine->DeleteFromAlarmSpots(call, freq);
    SetStopScrollSpots_Alarm(false);
  }
}

void TClusterForm::DeleteNotAlarmedSpots()
{
  if (FContext.Machine == nullptr) {
    return;
  }
  const bool hideDupes = FContext.Machine->Settings().HideDupeAlarmSpots();
  FContext.Machine->AlarmSpotsData.DeleteSpots([hideDupes](PSpot Spot) {
    // A spot stays only if its top status is 6 or higher: 5 is deleted, 6 is kept. The 0x4000 bit
    // counts only while HideDupeAlarmSpots is on, and then it removes a spot of any status.
    return GetTopCountryStatus(Spot->CountryStatus) < 6 || (hideDupes && (Spot->CountryStatus & 0x4000) != 0);
  });
  // The grid is not rebuilt here; the event asks for the refresh.
  FContext.Machine->DoEvent(devRefreshAlarmSpots);
}

void TClusterForm::ResendSpotsViaTCI()
{
  TRadioBackEnd* backEnd = ActiveSpotShowingBackEnd();
  if (backEnd == nullptr) {
    return;
  }
  // Clears the panorama first so that resent spots do not pile up on old ones. What follows are
  // the rows of the spot grid, so its band filter applies to the panorama as well.
  backEnd->SendCustom("SPOT_CLEAR");
  for (const TSpotTableRow& row : ClusterTable->Rows()) {
    SendSpotToPanorama(*backEnd, row.Spot);
  }
}

void RegisterClusterForm(std::function<TClusterFormContext()> ContextOf, std::function<void(TClusterForm& Form)> Made)
{
  RegisterSingleForm<TClusterForm, TClusterFormContext>(QStringLiteral("TClusterForm"), std::move(ContextOf),
                                                        std::move(Made));
}

// ---- Macro buttons

void TClusterForm::SetMacrosButtonCaption(quint32 ShiftState)
{
  const TQZIniFile* file = FContext.MainIni;
  for (const auto& page : MacroButtons) {
    for (TColorButtonQZ* button : page) {
      const QString section = TelnetMacroSection(MacroButtonPage(button));
      const QString ident = MacroIdent(button);
      button->setText(ReadMacroCaption(file, section, ident, ident, ShiftState));
      const TColor colour = ReadMacroColor(file, section, ident, ShiftState);
      button->SetColor(colour);
      // The same colour as at rest, so a button keeps its macro's colour under the mouse.
      button->SetOnMouseColor(colour);
      // A new object for each button, so a font read for one cannot carry over to the next.
      TFontQZ font;
      ReadMacroFont(file, section, ident, font, ShiftState);
      button->setFont(FontToQFont(font));
    }
  }
}

// The connection number of the page in front, or 0 when it is not a telnet page.
int TClusterForm::ActiveTelnetConnection() const
{
  const int tag = PageControl->currentWidget()->property("Tag").toInt();
  return tag >= ptTelnet1 && tag <= ptTelnet1 + 2 ? tag : 0;
}

void TClusterForm::MacroButtonClick(TColorButtonQZ* Button)
{
  // The lines go to the connection whose page is in front, while the macro text is read for the
  // button's own page. The two can differ when ButtonMacrosClick makes the call.
  const int connection = ActiveTelnetConnection();
  if (connection == 0 || FContext.Machine == nullptr) {
    return;
  }
  QStringList lines;
  ReadMacroText(FContext.MainIni, TelnetMacroSection(MacroButtonPage(Button)), MacroIdent(Button), lines,
                GetModifierKeysState());
  // Taken once for the whole macro, so its lines agree on call and frequency even if the radio is
  // tuned meanwhile.
  const TTelnetMacroValues values = CurrentMacroValues();
  for (const QString& line : lines) {
    RunTelnetMacroLine(
        ExpandTelnetMacroLine(line, values),
        [this, connection](const QString& Text) { FContext.Machine->SendCommandToTelnet(Text, quint8(connection)); },
        [this, connection](const QString& Word) { RunMacroControlWord(Word, connection); });
  }
}

// Case does not matter, and unknown words are ignored. The caller has already checked that there
// is a machine and that Connection is 1 to 3.
void TClusterForm::RunMacroControlWord(const QString& Word, int Connection)
{
  const QString word = Word.toUpper();
  if (word == QLatin1String("CONNECT")) {
    FContext.Machine->Connect(Connection);
  } else if (word == QLatin1String("DISCONNECT")) {
    FContext.Machine->Disconnect(Connection);
  } else if (word == QLatin1String("CLEAR")) {
    TelnetMemos[size_t(Connection - 1)]->SetText(QString());
  }
}

void TClusterForm::MacroButtonRightClick(TColorButtonQZ* Button)
{
  if (FContext.MainIni == nullptr) {
    return;
  }
  const QString ident = MacroIdent(Button);
  TMacrosSetupForm editor(this, FontFromQFont(Button->font()), QString(), ident, ident,
                          TelnetMacroSection(MacroButtonPage(Button)), FContext.MainIni);
  editor.MacrosCategoryComboBox->setCurrentText(QStringLiteral("Telnet"));
  editor.exec();
  // exec() returns only when the editor is closed, so the captions are read again afterwards with
  // whatever was stored.
  SetMacrosButtonCaption(0);
}

// Searches only the first telnet page's buttons, by the captions they show at that moment. True
// means that a button with this caption was found.
bool TClusterForm::ButtonMacrosClick(const QString& Caption)
{
  for (TColorButtonQZ* button : MacroButtons[0]) {
    if (SameMacroCaption(button->text(), Caption)) {
      MacroButtonClick(button);
      return true;
    }
  }
  return false;
}

// ---- Telnet pop-up menu

void TClusterForm::ShowSelfSpotsOnMaps(int Connection, bool On)
{
  if (Connection < 1 || Connection > 4) {
    return;
  }
  // Source n stands at index n, so there is no "- 1" here, unlike in the arrays of the telnet
  // pages.
  SpotSources[size_t(Connection)].SetShowSelfSpotOnMap(On);
  const bool anyShows =
      std::any_of(SpotSources.begin() + 1, SpotSources.begin() + 4,
                  [](const TSpotSourceData& Source) { return Source.Settings()->FShowSelfSpotOnMap; });
  if (!anyShows) {
    ShowCallToCallOnMaps().ClearWhoSpotMy();
  }
  RefreshMaps();
}

void TClusterForm::UseWithLocalSkimmer(int Connection, bool On)
{
  if (FContext.Machine == nullptr || Connection == 0) {
    return;
  }
  const QString warning = QStringLiteral("Warning!");
  // Asked only when switching on. The menu item is already ticked by then, so a refusal has to
  // take the tick away again.
  if (On && MSG(QStringLiteral("Use only with LOCAL server!\r\nNot use for telnet server!"), warning,
                mbYesNo | mbIconWarning) != idYes) {
    Menu(QStringLiteral("LocalSkimmerMenu"))->setChecked(false);
    return;
  }
  FContext.Machine->CreateMachineSetupFile()->WriteBool(SpotMachineSection, TelnetSettingKey(Connection, "IsSkimmer"),
                                                        On);
  // Only the setting has been written at this point. The message leaves the reconnecting to the
  // operator.
  if (On) {
    MSG(QStringLiteral("Reconnect telnet %1 manually!").arg(Connection), warning, mbOK | mbIconWarning);
  }
}

// Colour is both the starting value and the result. The texts are coloured again only if a choice
// was made.
void TClusterForm::PickTextColour(QColor& Colour)
{
  if (ChooseLineColour(Colour, this)) {
    RecolourTelnetText();
  }
}

void TClusterForm::RecolourTelnetText()
{
  for (TTelnetTextPage* page : TelnetPages) {
    page->Recolour();
  }
  // The separate telnet window uses the same colours and is included when it is open.
  if (TTelnetForm* telnet = TTelnetForm::Instance()) {
    telnet->RecolourText();
  }
}
