/*
 * Shows a table of active digital-mode calls in a window of its own, with a popup menu that sets
 * the filters and hint options. The rows, filters and sorting live in FCalls; the grid draws its
 * table through a delegate that asks JTCallCellStyle for colours and fonts. Mouse clicks become
 * replies or a spot request, and mouse moves become hints. The constructor builds the grid and
 * menu first and restores the saved state afterwards, because restoring works on the finished menu
 * items; the destructor writes the state back. Links, the hint object and the settings file may
 * each be null, and the features that need them are then skipped.
 */
#include "digital/gui/JTActiveCallsForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/CountryStatus.h"
#include "Utils/HintText.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/HintWindowQZ.h"
#include "digital/AutoCall.h"
#include "digital/gui/AutoCallSetupForm.h"
#include "refdata/CountryLookup.h"
#include "spots/DXCCHint.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Serves both as the settings section and as the window's object name, so a new value here also
// changes where saved settings are looked up.
const QString FormSection = QStringLiteral("JTActiveCallsForm");
const QString GridSection = QStringLiteral("CallsGrid");
const QString SortOrderKey = QStringLiteral("CallsTable_SortOrder");
const QString CountDecodesKey = QStringLiteral("CountDecodes");

// The window that JTActiveCallsForm() returns: set early in the constructor, null before the first
// window and again after that window is destroyed.
TJTActiveCallsForm* GForm = nullptr;

// Row backgrounds for calls to the own station and for CQ calls. They reach neither the call
// column nor the service-user columns, which return from JTCallCellStyle earlier.
const QColor MyCallBackground(255, 136, 136);
const QColor CQBackground(144, 238, 144);

// Draws each cell with the style worked out from its table row. It keeps a reference to the table,
// not a copy, so a repaint picks up the row's current flags.
class TJTCallsDelegate : public QStyledItemDelegate {
public:
  TJTCallsDelegate(const TJTCallsTable& Table, QObject* Parent) : QStyledItemDelegate(Parent), FTable(Table) {}

protected:
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
  {
    QStyledItemDelegate::initStyleOption(Option, Index);
    // A row index beyond the table's count keeps the default look, so Row() is not asked for a row
    // that is no longer there.
    if (Index.row() >= FTable.Count()) {
      return;
    }
    const TJTCellStyle style = JTCallCellStyle(FTable.Row(Index.row()), Index.column());
    if (style.Background.isValid()) {
      Option->backgroundBrush = style.Background;
    }
    // The colour is set for selected text too, otherwise a selected row would lose its status
    // colour.
    if (style.Text.isValid()) {
      Option->palette.setColor(QPalette::Text, style.Text);
      Option->palette.setColor(QPalette::HighlightedText, style.Text);
    }
    // Bold and italic are added to what the view already asked for, while the underline is
    // replaced, so only the style decides it.
    Option->font.setBold(Option->font.bold() || style.Bold);
    Option->font.setItalic(Option->font.italic() || style.Italic);
    Option->font.setUnderline(style.Underline);
  }

private:
  const TJTCallsTable& FTable;
};

}  // namespace

// Picks a cell's look by column first, then by row flags. The call column takes the country status
// font and colour, a service-user column is bold red, and the other columns get the row
// background. The underline of the selected DX call is set before these branches, so it shows in
// every column.
TJTCellStyle JTCallCellStyle(const TJTCallRow& Row, int Column)
{
  TJTCellStyle style;
  style.Underline = Row.IsSelectedDXCall;
  if (Column == jccCall) {
    std::shared_ptr<const TFontQZ> font;
    TColor color = clWhite;
    // These start values mean "no background": the white is used only if the status lookup turns
    // transparent off.
    bool transparent = true;
    GetCountryStatusFont(Row.CountryStatus, font, color, std::make_shared<const TFontQZ>(DefaultCountryStatusFont()),
                         clWhite, transparent);
    if (font) {
      style.Text = ColorToQColor(font->Color);
      style.Bold = font->Style.testFlag(TFontQZ::fsBold);
      style.Italic = font->Style.testFlag(TFontQZ::fsItalic);
      // The underline is combined with the earlier value, so a status font without underline does
      // not remove the mark of the selected DX call.
      style.Underline = style.Underline || font->Style.testFlag(TFontQZ::fsUnderline);
    }
    if (!transparent) {
      style.Background = ColorToQColor(color);
    }
    return style;
  }
  if (IsJTUserColumn(Column)) {
    style.Text = Qt::red;
    style.Bold = true;
    return style;
  }
  // A call to the own station wins over CQ: a row with both flags gets MyCallBackground.
  if (Row.IsMyCall) {
    style.Background = MyCallBackground;
  } else if (Row.IsCQ) {
    style.Background = CQBackground;
  }
  return style;
}

TJTActiveCallsForm* JTActiveCallsForm()
{
  return GForm;
}

// The factory captures Lookups by reference and the two pointers as they are, so all of them must
// stay alive as long as windows can be created or are open.
void RegisterJTActiveCallsForm(TJTActiveCallsLookups& Lookups, TJTActiveCallsFormLinks* Links, TDXCCHint* DXCCHint)
{
  RegisterFormClass(QStringLiteral("TJTActiveCallsForm"), [&Lookups, Links, DXCCHint](QWidget* Owner) -> QWidget* {
    return new TJTActiveCallsForm(Lookups, Owner, Links, DXCCHint);
  });
}

TJTActiveCallsForm::TJTActiveCallsForm(TJTActiveCallsLookups& Lookups, QWidget* Owner, TJTActiveCallsFormLinks* Links,
                                       TDXCCHint* DXCCHint)
    : QWidget(Owner, Qt::Window), FLinks(Links), FDXCCHint(DXCCHint), FCalls(Lookups)
{
  setObjectName(FormSection);
  setWindowTitle(QStringLiteral("Active calls for JT65/JT9/FT8... modes"));
  GForm = this;
  FGrid = new QTableView(this);
  FGrid->setObjectName(GridSection);
  FGrid->setModel(&FCalls.Table());
  // The delegate and the view use the same table inside FCalls, so the row numbers of both agree.
  FGrid->setItemDelegate(new TJTCallsDelegate(FCalls.Table(), FGrid));
  FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->verticalHeader()->hide();
  FitRowHeight();
  // These columns stay in the model and are only hidden, so the column numbers used for styles,
  // hints and sorting do not shift.
  for (int column : {jccCountryStatus, jccIsCQ, jccIsMyCall, jccIsSelectedDXCall, jccModeStr}) {
    FGrid->setColumnHidden(column, true);
  }
  FGrid->horizontalHeader()->setSectionsClickable(true);
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  FStatusBar = new QStatusBar(this);
  FStatusPanel = new QLabel(FStatusBar);
  FStatusPanel->setAlignment(Qt::AlignCenter);
  FStatusPanel->setStyleSheet(QStringLiteral("background-color: rgb(255, 36, 0); color: black; font-weight: bold;"));
  FStatusBar->addWidget(FStatusPanel, 1);
  // Stays hidden until ShowStatus asks for it, so the grid has the full height when there is
  // nothing to report.
  FStatusBar->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FGrid);
  layout->addWidget(FStatusBar);
  resize(720, 300);
  CreateMenu();

  // The hints follow the mouse over the grid.
  FGrid->setMouseTracking(true);
  // The filter sits on the viewport, since that is the widget which receives a table view's mouse
  // events.
  FGrid->viewport()->installEventFilter(this);
  connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Column) { TitleClicked(Column); });
  connect(FGrid, &QTableView::clicked, this,
          [this](const QModelIndex& Index) { RowClicked(Index.row(), QApplication::keyboardModifiers()); });
  connect(FGrid, &QTableView::doubleClicked, this,
          [this](const QModelIndex& Index) { RowDoubleClicked(Index.row(), QApplication::keyboardModifiers()); });
  connect(FGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { FMenu->popup(FGrid->viewport()->mapToGlobal(At)); });
  connect(&FCalls, &TJTActiveCalls::StatusChanged, this, &TJTActiveCallsForm::ShowStatus);
  // While the display is frozen the grid does not repaint, though the table may go on changing;
  // turning updates on again repaints it.
  connect(&FCalls, &TJTActiveCalls::DisplayFrozen, this, [this](bool Frozen) { FGrid->setUpdatesEnabled(!Frozen); });

  TQZIniFile* view = ViewIniFile();
  // Must come after CreateMenu: the saved check marks are found by the items' object names, and
  // checking an item fires toggled, which copies the mark into its filter flag.
  SaveRestoreFormState(this, view, fsaCreate, StateProperties(),
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  if (view != nullptr) {
    if (FLinks != nullptr) {
      // The restored grid may bring a taller font, so the row height is worked out again from the
      // returned height.
      FCallsGridFontHeight = FLinks->RestoreGrid(*FGrid, *view, GridSection);
      FitRowHeight();
    }
    FCalls.Table().SetSortOrder(view->ReadString(FormSection, SortOrderKey, QString()));
    // Without a saved value the count is 3, the top of the range that SetCountDecodes offers.
    FCalls.SetCountDecodes(view->ReadInteger(FormSection, CountDecodesKey, 3));
  }
  // Passed on explicitly because toggled fires only on a change: an item that stays unchecked
  // after the restore would never have told the table.
  FCalls.Table().SetShowCountryName(FCountryName->isChecked());
  LoadAutoCall();
  // Done last, so the links receive a window whose grid, menu and settings are complete.
  if (FLinks != nullptr) {
    FLinks->Connect(*this);
  }
}

// Saves the sort order, grid and menu state. The grid can still be read here, because child
// widgets are deleted later, in the QWidget destructor.
TJTActiveCallsForm::~TJTActiveCallsForm()
{
  TQZIniFile* view = ViewIniFile();
  if (view != nullptr) {
    view->WriteString(FormSection, SortOrderKey, FCalls.Table().SortOrder());
    if (FLinks != nullptr) {
      FLinks->SaveGrid(*FGrid, *view, GridSection);
    }
  }
  SaveRestoreFormState(this, view, fsaDestroy, StateProperties());
  // Another window may have registered itself since; its pointer must not be cleared by this one.
  if (GForm == this) {
    GForm = nullptr;
  }
}

// Lists the check marks to save and restore, for example "ShowOnlyCQMenu.Checked". Each name must
// equal the object name given in CreateMenu, so a new check item has to be added in both places to
// be remembered.
QStringList TJTActiveCallsForm::StateProperties() const
{
  QStringList props;
  for (const char* name : {"BandMode_HideWkdCallsMenu",
                           "Band_HideWkdCallsMenu",
                           "Worked_HideWkdCallsMenu",
                           "EuHideCallsMenu",
                           "AsHideCallsMenu",
                           "NaHideCallsMenu",
                           "SaHideCallsMenu",
                           "AfHideCallsMenu",
                           "OcHideCallsMenu",
                           "ShowOnlyAlarmedCallsMenu",
                           "ShowOnlyColoredCallsMenu",
                           "HideCalls_NotForAlarmedCallsMenu",
                           "HideCalls_NotForColoredCallsMenu",
                           "HideNotUsers_NotForAlarmedCallsMenu",
                           "HideNotUsers_NotForColoredCallsMenu",
                           "ShowLoTWUsersMenu",
                           "ShoweQSLUsersMenu",
                           "ShowHamlogUsersMenu",
                           "ShowOnlyCQMenu",
                           "UseAutoCallMenu",
                           "UseAutoAnswerMenu",
                           "CountryNameMenu",
                           "ShowHintsMenu",
                           "ShowWkdCfmHintsMenu"}) {
    props << QLatin1String(name) + QStringLiteral(".Checked");
  }
  return props;
}

// Adds a checkable item that starts unchecked. With a Flag, each toggle writes the new state
// through that pointer, so the flag must outlive the item; without one, the caller reads the item
// or connects it itself. The flag is not read to set the initial check mark.
QAction* TJTActiveCallsForm::AddCheck(QMenu* Menu, const char* Name, const char* Caption, bool* Flag)
{
  QAction* item = Menu->addAction(QString::fromLatin1(Caption));
  item->setObjectName(QLatin1String(Name));
  item->setCheckable(true);
  if (Flag != nullptr) {
    connect(item, &QAction::toggled, this, [Flag](bool On) { *Flag = On; });
  }
  return item;
}

void TJTActiveCallsForm::CreateMenu()
{
  // The items keep pointers to fields of this object after the method returns, so it must be the
  // filter set FCalls itself owns, not a copy.
  TJTCallsFilters& f = FCalls.Filters();
  FMenu = new QMenu(this);
  FMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  QAction* columns = FMenu->addAction(QStringLiteral("Setup columns"));
  columns->setObjectName(QStringLiteral("SetupColumnsMenu"));
  connect(columns, &QAction::triggered, this, [this] {
    if (FLinks != nullptr) {
      FCallsGridFontHeight = FLinks->SetupColumns(*FGrid);
      FitRowHeight();
    }
  });
  FCountryName = AddCheck(FMenu, "CountryNameMenu", "Show country name", nullptr);
  connect(FCountryName, &QAction::toggled, this, [this](bool On) { FCalls.Table().SetShowCountryName(On); });
  FMenu->addSeparator();

  QMenu* worked = FMenu->addMenu(QStringLiteral("Hide worked calls"));
  worked->menuAction()->setObjectName(QStringLiteral("HideWkdCallsMenu"));
  AddCheck(worked, "BandMode_HideWkdCallsMenu", "Call worked (Band/Mode)", &f.HideWorkedBandMode);
  AddCheck(worked, "Band_HideWkdCallsMenu", "Call worked (Band)", &f.HideWorkedBand);
  AddCheck(worked, "Worked_HideWkdCallsMenu", "Call worked", &f.HideWorked);

  QMenu* continents = FMenu->addMenu(QStringLiteral("Hide calls from"));
  continents->menuAction()->setObjectName(QStringLiteral("HideCallsMenu"));
  // Names, captions and HideContinent share one index, so their order must stay the same: index 2
  // is NaHideCallsMenu, "North America" and HideContinent[2].
  const char* const names[jctCount] = {"EuHideCallsMenu", "AsHideCallsMenu", "NaHideCallsMenu",
                                       "SaHideCallsMenu", "AfHideCallsMenu", "OcHideCallsMenu"};
  const char* const captions[jctCount] = {"Europe", "Asia", "North America", "South America", "Africa", "Oceania"};
  for (int c = 0; c < jctCount; ++c) {
    AddCheck(continents, names[c], captions[c], &f.HideContinent[size_t(c)]);
  }
  continents->addSeparator();
  AddCheck(continents, "HideCalls_NotForAlarmedCallsMenu", "Do not apply filters for Alarmed calls",
           &f.ContinentNotForAlarmed);
  AddCheck(continents, "HideCalls_NotForColoredCallsMenu", "Do not apply filters for Colored calls",
           &f.ContinentNotForColored);

  AddCheck(FMenu, "ShowOnlyAlarmedCallsMenu", "Show only Alarmed calls", &f.ShowOnlyAlarmed);
  AddCheck(FMenu, "ShowOnlyColoredCallsMenu", "Show only Colored calls", &f.ShowOnlyColored);
  AddCheck(FMenu, "ShowOnlyCQMenu", "Show only CQ/73/RR73/RRR", &f.ShowOnlyCQ);

  QMenu* users = FMenu->addMenu(QStringLiteral("Show only users of"));
  users->menuAction()->setObjectName(QStringLiteral("ShowOnlyUsersMenu"));
  AddCheck(users, "ShowLoTWUsersMenu", "LoTW", &f.ShowLoTW);
  AddCheck(users, "ShoweQSLUsersMenu", "eQSL", &f.ShoweQSL);
  AddCheck(users, "ShowHamlogUsersMenu", "Hamlog", &f.ShowHamlog);
  users->addSeparator();
  AddCheck(users, "HideNotUsers_NotForAlarmedCallsMenu", "Do not apply filters for Alarmed calls",
           &f.UsersNotForAlarmed);
  AddCheck(users, "HideNotUsers_NotForColoredCallsMenu", "Do not apply filters for Colored calls",
           &f.UsersNotForColored);
  FMenu->addSeparator();

  FSetupAutoCall = FMenu->addAction(QStringLiteral("Setup auto call"));
  FSetupAutoCall->setObjectName(QStringLiteral("SetupAutoCallMenu"));
  connect(FSetupAutoCall, &QAction::triggered, this, [this] { SetupAutoCall(); });
  FUseAutoCall = AddCheck(FMenu, "UseAutoCallMenu", "Use auto call", &f.UseAutoCall);
  FUseAutoAnswer = AddCheck(FMenu, "UseAutoAnswerMenu", "Use auto answer", &f.UseAutoAnswer);
  FCountDecodes = FMenu->addAction(QStringLiteral("Set count of decodes"));
  FCountDecodes->setObjectName(QStringLiteral("CountDecodesMenu"));
  connect(FCountDecodes, &QAction::triggered, this, [this] { SetCountDecodes(); });
  FMenu->addSeparator();
  // The two hint items have no flag; ShowCellHint reads their check marks on each mouse move, so a
  // change takes effect at once.
  FShowHints = AddCheck(FMenu, "ShowHintsMenu", "Show hints", nullptr);
  FShowWkdCfmHints = AddCheck(FMenu, "ShowWkdCfmHintsMenu", "Show Wkd/Cfm hints", nullptr);
  // The link can change while the window is open, so the visible items are chosen each time the
  // menu opens.
  connect(FMenu, &QMenu::aboutToShow, this, [this] { UpdateMenuForLink(); });
}

// Only watches the viewport's mouse events to show or close hints. It passes on the base result
// instead of swallowing them, so clicks and selection in the grid still work.
bool TJTActiveCallsForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FGrid->viewport() && Event->type() == QEvent::MouseMove) {
    ShowCellHint(static_cast<QMouseEvent*>(Event)->position().toPoint());
  } else if (Watched == FGrid->viewport() && Event->type() == QEvent::Leave) {
    CloseHints();
  }
  return QWidget::eventFilter(Watched, Event);
}

void TJTActiveCallsForm::CloseHints()
{
  HideHintWindow();
  CloseDXCCHint();
}

// Separate from CloseHints so that ShowCellHint can close this hint alone while it puts up the
// other kind.
void TJTActiveCallsForm::CloseDXCCHint()
{
  if (FDXCCHint != nullptr) {
    FDXCCHint->CloseDXCCHint();
  }
}

// Over the call: the DX-station hint with "Show hints"; over a service-user
// column: the worked/confirmed hint of the call's country with "Show Wkd/Cfm
// hints"; elsewhere neither.
void TJTActiveCallsForm::ShowCellHint(const QPoint& At)
{
  const QModelIndex index = FGrid->indexAt(At);
  // Covers the empty area below the rows and an index the table no longer has; a hint left from
  // the previous cell is closed.
  if (!index.isValid() || index.row() >= FCalls.Table().Count()) {
    CloseHints();
    return;
  }
  const TJTCallRow& row = FCalls.Table().Row(index.row());
  const QRect cell = FGrid->visualRect(index);
  if (index.column() == jccCall && FShowHints->isChecked()) {
    // The two kinds of hint are separate windows, so each branch closes the other kind before
    // showing its own.
    CloseDXCCHint();
    TCountryData country;
    // The country data is looked up for the call in upper case and for today's date; the
    // service-user marks are then added from the row, as the table already holds them.
    GetCountryDataForCall(row.Call.toUpper(), TodayDayNumber(), country);
    TDXInfoHintValues values = DXInfoHintValuesOf(country);
    values.LoTWUser = row.LoTWUser;
    values.EQSLUser = row.eQSLUser;
    values.HamlogUser = row.HamlogUser;
    ShowHintAt(FGrid, FGrid->viewport()->mapToGlobal(cell.bottomRight()), DXInfoHintText(values), 3, -1);
  } else if (IsJTUserColumn(index.column()) && FShowWkdCfmHints->isChecked() && FDXCCHint != nullptr) {
    HideHintWindow();
    FDXCCHint->ShowDXCCHint(FGrid->viewport(), QRect(FGrid->viewport()->mapToGlobal(cell.topLeft()), cell.size()),
                            row.Call, false);
  } else {
    CloseHints();
  }
}

// Rows fit the grid's font, the restored font height and the bold status
// fonts of the call column.
void TJTActiveCallsForm::FitRowHeight()
{
  QFont bold = FGrid->font();
  bold.setBold(true);
  // Takes the tallest of the three heights and adds 4 pixels: with 15, 16 and a restored 20, the
  // rows become 24 high.
  const int height = std::max({FGrid->fontMetrics().height(), QFontMetrics(bold).height(), FCallsGridFontHeight});
  FGrid->verticalHeader()->setDefaultSectionSize(height + 4);
}

// Shows only the items that suit the active link. With no link all four are hidden; an epWSJT link
// shows the decode count but not auto answer, and epJTDX or epMSHV the other way round. Hiding an
// item leaves its check mark and filter flag as they were.
void TJTActiveCallsForm::UpdateMenuForLink()
{
  const TWSJT_ExtProg* link = ActiveWSJTLink();
  const qint8 kind = link != nullptr ? link->Kind() : qint8(epNone);
  const bool autoCall = link != nullptr;
  FSetupAutoCall->setVisible(autoCall);
  FUseAutoCall->setVisible(autoCall);
  FUseAutoAnswer->setVisible(kind == epJTDX || kind == epMSHV);
  FCountDecodes->setVisible(kind == epWSJT);
}

void TJTActiveCallsForm::SetCaption(const QString& Caption)
{
  setWindowTitle(Caption);
}

void TJTActiveCallsForm::LoadAutoCall()
{
  LoadAutoCallSetup(ViewIniFile());
}

// A plain click only selects the row. Shift asks for a spot of the call and Ctrl replies to it;
// with both keys held, Shift wins.
void TJTActiveCallsForm::RowClicked(int Row, Qt::KeyboardModifiers Modifiers)
{
  if (Row < 0 || Row >= FCalls.Table().Count()) {
    return;
  }
  if (Modifiers.testFlag(Qt::ShiftModifier)) {
    emit SpotWanted(FCalls.Table().Row(Row).Call);
  } else if (Modifiers.testFlag(Qt::ControlModifier)) {
    FCalls.ReplyToRow(Row);
  }
}

void TJTActiveCallsForm::RowDoubleClicked(int Row, Qt::KeyboardModifiers Modifiers)
{
  // Shift is left out because the first click of the pair has already gone to RowClicked as a spot
  // request. Without an active link the double click does nothing.
  if (!Modifiers.testFlag(Qt::ShiftModifier) && ActiveWSJTLink() != nullptr) {
    FCalls.ReplyToRow(Row);
  }
}

// The table does the sorting itself, so the header's arrow has to be brought in line after each
// click.
void TJTActiveCallsForm::TitleClicked(int Column)
{
  FCalls.Table().ClickTitle(Column);
  MarkSortColumn();
}

void TJTActiveCallsForm::MarkSortColumn()
{
  QHeaderView* header = FGrid->horizontalHeader();
  const int column = FCalls.Table().SortColumn();
  // A negative sort column means the table is not sorted by any title, and the arrow is hidden.
  header->setSortIndicatorShown(column >= 0);
  if (column >= 0) {
    header->setSortIndicator(column, FCalls.Table().SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
}

void TJTActiveCallsForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  // The constructor loads the saved sort order without marking the header, so the arrow is set
  // when the window is shown.
  MarkSortColumn();
  const TWSJT_ExtProg* link = ActiveWSJTLink();
  if (link != nullptr && link->Kind() == epWSJT && link->Activated()) {
    SetCaption(QStringLiteral("Activated!"));
  }
}

// With links present the key goes to them alone and the default handling is skipped; without them
// the widget handles it as usual.
void TJTActiveCallsForm::keyPressEvent(QKeyEvent* Event)
{
  if (FLinks != nullptr) {
    FLinks->MainFormKeyDown(this, Event);
  } else {
    QWidget::keyPressEvent(Event);
  }
}

// Asks for a number from 1 to 3; cancelling changes nothing. The new value is saved at once,
// unlike the sort order, which waits for the destructor. Without a settings file it holds only for
// this window.
void TJTActiveCallsForm::SetCountDecodes()
{
  bool ok = false;
  const int value = QInputDialog::getInt(this, QStringLiteral("Set count of decodes"),
                                         QStringLiteral("Set count of decodes"), FCalls.CountDecodes(), 1, 3, 1, &ok);
  if (!ok) {
    return;
  }
  FCalls.SetCountDecodes(value);
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteInteger(FormSection, CountDecodesKey, value);
    view->SaveIfChanged();
  }
}

void TJTActiveCallsForm::SetupAutoCall()
{
  // Runs modally, so this call returns only after the setup dialog is closed.
  TAutoCallSetupForm dialog(this);
  dialog.exec();
}

// The text is replaced even when Visible is false, so no old message is left if the bar is shown
// later.
void TJTActiveCallsForm::ShowStatus(const QString& Text, bool Visible)
{
  FStatusPanel->setText(Text);
  FStatusBar->setVisible(Visible);
}
