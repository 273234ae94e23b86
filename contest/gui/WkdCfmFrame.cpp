/*
 * Shows one award's confirmed, sent and worked state as a grid of bands and modes. PaintStatistic
 * starts a timer whose tick gets the award's keys from FPeer and starts a query thread;
 * PaintDXCCStatistic takes a key directly. The thread's cells return through FillGrid, and
 * DrawCells paints them from FCells. The menu's check marks are the option state, looked up by
 * name in FActions, so the menu must exist before the grid is drawn. FOwner supplies colours,
 * height and window commands and may be null.
 */
#include "contest/gui/WkdCfmFrame.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "contest/gui/StatisticColors.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// The menu items saved with the frame, in their order.
const char* const CheckedMenus[] = {
    "BandModeMenu", "UseDXCCModesMenu", "UseADIFBandsMenu", "ShowSentQSLMenu", "SplitCfmTypeMenu", "PaperRMenu",
    "LoTWRMenu",    "eQSLRMenu",        "ClublogRMenu",     "HamlogRMenu",     "QSOVerifiedMenu",  "User11RMenu",
    "User12RMenu",  "User13RMenu",      "User14RMenu",      "User15RMenu",     "User16RMenu",      "User17RMenu",
    "User18RMenu",  "User19RMenu",      "User20RMenu",      "PaperSMenu",      "LoTWSMenu",        "eQSLSMenu",
    "ClublogSMenu", "HamlogSMenu",      "QSLRequestMenu"};

// Pairs of action name and caption. CurrentOptions copies the check of row i to
// Choice.Received[i], so the order of the rows is part of the query's meaning.
const char* const ReceivedMenus[16][2] = {
    {"PaperRMenu", "Paper QSL Received"}, {"LoTWRMenu", "LoTW Cfm"},     {"eQSLRMenu", "eQSL Cfm"},
    {"ClublogRMenu", "Clublog Cfm"},      {"HamlogRMenu", "Hamlog Cfm"}, {"QSOVerifiedMenu", "QSO Verified"},
    {"User11RMenu", "User11 Cfm"},        {"User12RMenu", "User12 Cfm"}, {"User13RMenu", "User13 Cfm"},
    {"User14RMenu", "User14 Cfm"},        {"User15RMenu", "User15 Cfm"}, {"User16RMenu", "User16 Cfm"},
    {"User17RMenu", "User17 Cfm"},        {"User18RMenu", "User18 Cfm"}, {"User19RMenu", "User19 Cfm"},
    {"User20RMenu", "User20 Cfm"}};
// The same arrangement for the sent kinds: row i sets Choice.Sent[i].
const char* const SentMenus[6][2] = {{"PaperSMenu", "Paper QSL Send"}, {"LoTWSMenu", "LoTW Send"},
                                     {"eQSLSMenu", "eQSL Send"},       {"ClublogSMenu", "Clublog Send"},
                                     {"HamlogSMenu", "Hamlog Send"},   {"QSLRequestMenu", "QSL Request"}};

// The state a cell's text stands for.
TCfmWkdType CellState(const QString& Text)
{
  // The first letter decides, so the short form "Cfm" and a detail text beginning with C give the
  // same state. Empty text gives cwNone.
  if (Text.startsWith(QLatin1Char('C'))) {
    return cwCfm;
  }
  if (Text.startsWith(QLatin1Char('S'))) {
    return cwSnt;
  }
  return Text.startsWith(QLatin1Char('W')) ? cwWkd : cwNone;
}

// The colour menus of the program-wide statistics colours, by state.
const char* const StatColorMenus[4][3] = {{"ConfirmedQSOMenu", "Confirmed", "Stat_CfmColor"},
                                          {"SendQSOMenu", "Send", "Stat_SentColor"},
                                          {"WorkedQSOMenu", "Worked", "Stat_WkdColor"},
                                          {"NoneQSOMenu", "None", "Stat_NoneQSOColor"}};

// Lets the operator choose the program-wide colour of State ($BBGGRR in the
// view settings); true when one was chosen.
bool ChooseStatisticColor(QWidget* Parent, TCfmWkdType State)
{
  TQZIniFile* view = ViewIniFile();
  const QColor chosen = QColorDialog::getColor(StatisticColor(State), Parent);
  // Without view settings there is nowhere to store the colour, so the choice is dropped as if
  // cancelled.
  if (view == nullptr || !chosen.isValid()) {
    return false;
  }
  // Red goes into the low byte and blue into the third. Red 255, green 128 and blue 0 give 255 +
  // 128 * 256 = 33023, which is $0080FF.
  view->WriteInteger(QStringLiteral("StatisticForm"), QLatin1String(StatColorMenus[State][2]),
                     qint32(quint32(chosen.red()) | quint32(chosen.green()) << 8 | quint32(chosen.blue()) << 16));
  return true;
}

// The text a cell shows: the detail form without its state letter.
QString ShownText(const QString& Text)
{
  // "Cfm" is shown as it is, while "CPL" would be shown as "PL". A single letter stays, since
  // removing it would leave a blank cell.
  if (Text.size() > 1 && Text != QLatin1String("Cfm") && Text != QLatin1String("Snt") && Text != QLatin1String("Wkd")) {
    return Text.mid(1);
  }
  return Text;
}

// Draws the marker of the active band and mode over the item's own look.
class TMarkerDelegate : public QStyledItemDelegate {
public:
  TMarkerDelegate(const TWkdCfmOwner* Owner, QObject* Parent) : QStyledItemDelegate(Parent), FOwner(Owner) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
  {
    // A copy of the option without the selected and focus states, so that a clicked cell keeps its
    // statistics colour.
    QStyleOptionViewItem option = Option;
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyledItemDelegate::paint(Painter, option, Index);
    // DrawCells sets this flag on the cell where the active band and mode meet.
    if (Index.data(Qt::UserRole).toBool()) {
      Painter->save();
      Painter->setPen(QPen(FOwner != nullptr ? FOwner->MarkerColor() : QColor(Qt::black), 3));
      // The inset keeps the three-pixel outline within the cell's own rectangle.
      Painter->drawRect(Option.rect.adjusted(2, 2, -2, -2));
      Painter->restore();
    }
  }

private:
  const TWkdCfmOwner* FOwner;
};

}  // namespace

TWkdCfmFrame::TWkdCfmFrame(const QString& AwardName, TWkdCfmPeer& Peer, TWkdCfmOwner* Owner, QWidget* Parent)
    : QWidget(Parent),
      FAward(InitAwardData(AwardName)),
      FPeer(Peer),
      FOwner(Owner),
      FStatNameLabel(new QLabel(this)),
      FGrid(new QTableWidget(this)),
      FPaintStatisticTimer(new QTimer(this))
{
  // The object name also forms part of the settings section for bands and modes, so changing it
  // would lose the stored choice.
  setObjectName(WkdCfmFrameName(AwardName));
  FStatNameLabel->setAlignment(Qt::AlignCenter);
  // The caption is rendered as HTML, which is why SetStatCaption escapes the texts it inserts.
  FStatNameLabel->setTextFormat(Qt::RichText);
  FStatNameLabel->setFixedHeight(CollapsedFrameHeight);
  FGrid->horizontalHeader()->hide();
  FGrid->verticalHeader()->hide();
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setSelectionMode(QAbstractItemView::NoSelection);
  FGrid->setFocusPolicy(Qt::ClickFocus);
  FGrid->setTextElideMode(Qt::ElideNone);
  // Rows and columns shrink to the frame; what still does not fit scrolls.
  FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Stretching shares the frame's space among the columns; SetGridWidth later exempts the heading
  // column.
  FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Lets rows shrink to 8 pixels, so that more of them fit into a low frame.
  FGrid->verticalHeader()->setMinimumSectionSize(8);
  FGrid->setItemDelegate(new TMarkerDelegate(FOwner, FGrid));
  // Two filters are needed, because keys arrive at the grid and mouse presses at its viewport.
  FGrid->installEventFilter(this);
  FGrid->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FStatNameLabel);
  layout->addWidget(FGrid, 1);
  FPaintStatisticTimer->setInterval(1000);
  connect(FPaintStatisticTimer, &QTimer::timeout, this, [this] { PaintStatisticTimerTick(); });
  BuildMenu();
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Point) { FMenu->popup(mapToGlobal(Point)); });
  FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports this point in viewport coordinates, so it is mapped through the viewport
  // and not the grid.
  connect(FGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Point) { FMenu->popup(FGrid->viewport()->mapToGlobal(Point)); });
  // Must come after BuildMenu, because DrawCells reads the menu checks. The band and mode lists
  // are still empty, so the grid consists of its corner cell.
  ClearGrid();
}

TWkdCfmFrame::~TWkdCfmFrame()
{
  // Timer and thread both call back into this object, so they are stopped while its members still
  // exist.
  FPaintStatisticTimer->stop();
  FThread.reset();  // waits for a running query
}

// Creates a checkable item and enters it in FActions, where MenuAction finds it under the same
// name.
QAction* TWkdCfmFrame::AddCheck(QMenu* Menu, const char* Name, const QString& Caption, bool Checked)
{
  QAction* action = Menu->addAction(Caption);
  action->setObjectName(QLatin1String(Name));
  action->setCheckable(true);
  action->setChecked(Checked);
  FActions[QLatin1String(Name)] = action;
  return action;
}

// Gives null for an unknown name. Callers here use the result untested, so the names they pass
// must have been added by BuildMenu.
QAction* TWkdCfmFrame::MenuAction(const QString& Name) const
{
  const auto found = FActions.find(Name);
  return found != FActions.end() ? found->second : nullptr;
}

// Builds the menu and registers its named items in FActions. The handlers hang on triggered, which
// setChecked does not emit, so settings can be restored without starting queries.
void TWkdCfmFrame::BuildMenu()
{
  FMenu = new QMenu(this);
  const auto action = [this](const char* Name, const QString& Caption, const std::function<void()>& Run) {
    QAction* item = FMenu->addAction(Caption);
    item->setObjectName(QLatin1String(Name));
    // An item without a command stays in the menu but is disabled.
    item->setEnabled(bool(Run));
    if (Run) {
      connect(item, &QAction::triggered, this, Run);
    }
    FActions[QLatin1String(Name)] = item;
    return item;
  };
  // The window commands of the owner; none without one.
  const auto owned = [this](const std::function<void(TWkdCfmOwner & Owner)>& Run) -> std::function<void()> {
    // The null function makes the helper above disable the item, so a frame without an owner
    // offers no window commands.
    if (FOwner == nullptr) {
      return nullptr;
    }
    return [this, Run] { Run(*FOwner); };
  };
  action("OntopMenu", tr("Stay on top"), owned([](TWkdCfmOwner& Owner) { Owner.ToggleStayOnTop(); }));
  action("SelectBandModeMenu", tr("Select band and mode"), [this] { SelectBandMode(); });
  action("SelectTimePeriodMenu", tr("Select time period"), [this] { SelectTimePeriod(); });
  FMenu->addSeparator();
  const auto rebuild = [this] {
    // These options change the lists or the layout, so the grid is set up at once and the query
    // follows after the timer's delay.
    InitBandModeGrid();
    PaintStatistic();
  };
  for (auto [name, caption, checked] :
       {std::tuple{"BandModeMenu", "Band <-> Mode", true}, std::tuple{"UseDXCCModesMenu", "Use DXCC Modes", false},
        std::tuple{"UseADIFBandsMenu", "Use ADIF Bands", false}}) {
    connect(AddCheck(FMenu, name, tr(caption), checked), &QAction::triggered, this, rebuild);
  }
  FMenu->addSeparator();
  // The loop value is both the state and the row in StatColorMenus, so the table must follow the
  // order of TCfmWkdType.
  for (int state = cwCfm; state <= cwNone; ++state) {
    action(StatColorMenus[state][0], tr(StatColorMenus[state][1]), [this, state] {
      if (ChooseStatisticColor(this, TCfmWkdType(state))) {
        // A new colour needs redrawing but no query, as the cells' texts are unchanged.
        DrawCells();
      }
    });
  }
  FMenu->addSeparator();
  if (FOwner != nullptr) {
    action("TitleColorMenu", tr("Title Color"), owned([](TWkdCfmOwner& Owner) { Owner.ChooseColor(true); }));
    action("FrameColorMenu", tr("Frame color"), owned([](TWkdCfmOwner& Owner) { Owner.ChooseColor(false); }));
    FMenu->addSeparator();
  }
  // Options that affect just the query's result need no new grid layout, so they start the timer
  // alone.
  const auto repaint = [this] { PaintStatistic(); };
  connect(AddCheck(FMenu, "ShowSentQSLMenu", tr("Show Sent QSL"), true), &QAction::triggered, this, repaint);
  connect(AddCheck(FMenu, "SplitCfmTypeMenu", tr("Show Cfm/Send method"), false), &QAction::triggered, this, repaint);
  QMenu* received = FMenu->addMenu(tr("Confirmed by"));
  for (int i = 0; i < 16; ++i) {
    // The first row is checked by default, so a new frame counts paper QSLs received; the loop for
    // the sent kinds does the same.
    connect(AddCheck(received, ReceivedMenus[i][0], tr(ReceivedMenus[i][1]), i == 0), &QAction::triggered, this,
            repaint);
  }
  QMenu* sent = FMenu->addMenu(tr("Sent by"));
  for (int i = 0; i < 6; ++i) {
    connect(AddCheck(sent, SentMenus[i][0], tr(SentMenus[i][1]), i == 0), &QAction::triggered, this, repaint);
  }
  FMenu->addSeparator();
  action("AddStatisticMenu", tr("Add/Change statistic"), owned([](TWkdCfmOwner& Owner) { Owner.AddStatistic(); }));
  action("HideStatisticMenu", tr("Hide statistic"), owned([this](TWkdCfmOwner& Owner) { Owner.HideStatistic(this); }));
  QAction* hide = AddCheck(FMenu, "HideStatisticIfEmptyMenu", tr("Hide statistic if Empty"), false);
  hide->setEnabled(FOwner != nullptr);
  // The new state is passed to the owner, which is what acts on it; this item is not among the
  // checks that SaveFrame writes.
  connect(hide, &QAction::triggered, this, [this](bool Checked) {
    if (FOwner != nullptr) {
      FOwner->HideStatisticIfEmpty(Checked);
    }
  });
  action("SelectLogsMenu", tr("Select logs"), [this] { SelectLogs(); });
}

QString TWkdCfmFrame::BandModeSection() const
{
  // Each frame has its own section, and the suffix keeps its DXCC mode choice apart from its log
  // mode choice.
  return QStringLiteral("WkdCfmGrid_") + objectName() +
         (MenuAction(QStringLiteral("UseDXCCModesMenu"))->isChecked() ? QStringLiteral("_DXCCModes") : QString());
}

// Restores the period, the checks and the logs before the grid is set up, because InitBandModeGrid
// reads the restored DXCC check. It starts no query.
void TWkdCfmFrame::RestoreView()
{
  if (const TQZIniFile* view = ViewIniFile()) {
    FDatePeriod.ReadDatePeriod(*view, Section());
    for (const char* name : CheckedMenus) {
      QAction* item = MenuAction(QLatin1String(name));
      // The item's present state is the default, so a missing key keeps what BuildMenu set.
      item->setChecked(view->ReadBool(Section(), QLatin1String(name) + QStringLiteral(".Checked"), item->isChecked()));
    }
  }
  ReadLogsList(Section(), FSelectedLogs);
  InitBandModeGrid();
}

// Writes the checks under the keys RestoreView reads. The list of logs is written separately, by
// SelectLogs.
void TWkdCfmFrame::SaveFrame() const
{
  if (TQZIniFile* view = ViewIniFile()) {
    for (const char* name : CheckedMenus) {
      view->WriteBool(Section(), QLatin1String(name) + QStringLiteral(".Checked"),
                      MenuAction(QLatin1String(name))->isChecked());
    }
  }
}

bool TWkdCfmFrame::BandsAreRows() const
{
  // Checked means that bands run down and modes across; unchecked swaps the two. FCells does not
  // depend on it.
  return MenuAction(QStringLiteral("BandModeMenu"))->isChecked();
}

// Rebuilds the band and mode lists from the menu and the stored choice, then draws them with blank
// cells. The old cells are dropped because their indexes would not fit the new lists.
void TWkdCfmFrame::InitBandModeGrid()
{
  const bool dxccModes = MenuAction(QStringLiteral("UseDXCCModesMenu"))->isChecked();
  QStringList bands;
  FillBandADIFList(bands, true);
  QStringList modes;
  if (dxccModes) {
    FillModeDXCCList(modes, true);
  } else {
    FillModeList(modes, true);
  }
  FBandList = ChosenBandModeItems(bands, BandModeSection());
  FModeList = ChosenBandModeItems(modes, BandModeSection());
  FModeType = dxccModes ? mtLogModeFromDXCCMode : mtLog;
  // One list of empty strings per band, with one string per mode: cells are addressed as
  // [band][mode].
  FCells = TWkdCfmCells(FBandList.size(), QStringList(QVector<QString>(FModeList.size())));
  DrawCells();
}

QString TWkdCfmFrame::CellText(int Band, int Mode) const
{
  // An index past the end gives an empty text, so a result smaller than the grid is harmless.
  // Negative indexes are not tested and must be kept out by the caller.
  return Band < FCells.size() && Mode < FCells[Band].size() ? FCells[Band][Mode] : QString();
}

// Lays out the whole grid from FCells, the lists and the menu checks, without reading the log. It
// needs repeating when a colour, the font, the orientation or the active band or mode changes.
void TWkdCfmFrame::DrawCells()
{
  const bool rows = BandsAreRows();
  const bool adifBands = MenuAction(QStringLiteral("UseADIFBandsMenu"))->isChecked();
  // One more row and column for the headings. Three bands and two modes give 4 x 3 with bands as
  // rows, otherwise 3 x 4.
  FGrid->setRowCount(1 + int(rows ? FBandList.size() : FModeList.size()));
  FGrid->setColumnCount(1 + int(rows ? FModeList.size() : FBandList.size()));
  const QColor title = FOwner != nullptr ? FOwner->TitleColor() : QColor(Qt::lightGray);
  const QString activeBand = FPeer.ActiveBand();
  QString activeMode = FPeer.ActiveMode();
  if (FModeType == mtLogModeFromDXCCMode && !activeMode.isEmpty()) {
    // The headings are DXCC modes in this setting, so the active mode must be translated before it
    // can match one.
    activeMode = GetModeDXCC(activeMode);
  }
  const auto put = [this](int Row, int Column, const QString& Text, const QColor& Background, bool Bold) {
    auto* item = new QTableWidgetItem(Text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(Background);
    QFont font = FGrid->font();
    font.setBold(Bold);
    item->setFont(font);
    // setItem takes ownership and deletes the item that was in the cell before.
    FGrid->setItem(Row, Column, item);
    return item;
  };
  // The corner shows the key last given to PaintDXCCStatistic, in bold, or stays blank.
  QTableWidgetItem* corner = put(0, 0, FLastDXCCStat, title, !FLastDXCCStat.isEmpty());
  corner->setForeground(QColor(Qt::blue));
  for (int b = 0; b < FBandList.size(); ++b) {
    // Unless ADIF names are wanted, the band is shown as a number. The 'g' format drops trailing
    // zeros, so 14.0 appears as 14 and 1.8 as 1.8.
    const QString heading = adifBands ? FBandList[b] : QString::number(GetBandFromBandADIF(FBandList[b]), 'g', 10);
    const bool bandActive = FBandList[b] == activeBand;
    // Band b takes row or column b + 1, according to the orientation; index 0 belongs to the
    // headings.
    put(rows ? b + 1 : 0, rows ? 0 : b + 1, heading, title, bandActive);
    for (int m = 0; m < FModeList.size(); ++m) {
      const QString text = CellText(b, m);
      QTableWidgetItem* item =
          put(rows ? b + 1 : m + 1, rows ? m + 1 : b + 1, ShownText(text), StatisticColor(CellState(text)), true);
      // The marker needs both the band and the mode to match; TMarkerDelegate reads this flag.
      item->setData(Qt::UserRole, bandActive && FModeList[m] == activeMode);
    }
  }
  for (int m = 0; m < FModeList.size(); ++m) {
    put(rows ? 0 : m + 1, rows ? m + 1 : 0, FModeList[m], title, FModeList[m] == activeMode);
  }
  // Comes last, since it measures the headings just placed.
  SetGridWidth();
}

// Fixes column 0 to its widest heading and leaves the remaining width to the stretched columns.
// The bold font is measured because an active heading is drawn bold.
void TWkdCfmFrame::SetGridWidth()
{
  QFont bold = FGrid->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  int width = 0;
  // Starts below the corner, so a long key there does not widen the column.
  for (int row = 1; row < FGrid->rowCount(); ++row) {
    if (const QTableWidgetItem* item = FGrid->item(row, 0)) {
      width = std::max(width, metrics.horizontalAdvance(item->text()));
    }
  }
  FGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  // A widest heading of 24 pixels gives a column of 29.
  FGrid->setColumnWidth(0, width + 1 + 4);
}

// The counterpart for the remaining columns: their widest text in bold, with the heading row
// included and column 0 left out. The result is text width without padding, and 0 when there are
// no such columns.
int TWkdCfmFrame::WidestCellWidth() const
{
  QFont bold = FGrid->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  int width = 0;
  for (int row = 0; row < FGrid->rowCount(); ++row) {
    for (int column = 1; column < FGrid->columnCount(); ++column) {
      if (const QTableWidgetItem* item = FGrid->item(row, column)) {
        width = std::max(width, metrics.horizontalAdvance(item->text()));
      }
    }
  }
  return width;
}

void TWkdCfmFrame::RepaintGrid()
{
  DrawCells();
}

void TWkdCfmFrame::SetTimerInterval(int Milliseconds)
{
  FPaintStatisticTimer->setInterval(Milliseconds);
}

void TWkdCfmFrame::PaintStatistic()
{
  // Starting a running timer begins its interval again, so a burst of changes leads to one query.
  // With 1000 ms, calls at 0, 300 and 600 ms lead to a tick at 1600 ms.
  FPaintStatisticTimer->start();
}

// Returns the frame to its state before a query. It also stops the timer and forgets the keys, so
// callers set the caption and start the query after it.
void TWkdCfmFrame::ClearGrid()
{
  FPaintStatisticTimer->stop();
  SetStatCaption(QString());
  // Without keys GetCellQuery returns no statement, so a click on the blank grid cannot show the
  // former station's contacts.
  FCurrentKeys.clear();
  FCells = TWkdCfmCells(FBandList.size(), QStringList(QVector<QString>(FModeList.size())));
  FIsEptyStat = true;
  DrawCells();
}

QString TWkdCfmFrame::CaptionText() const
{
  return FStatNameLabel->text();
}

void TWkdCfmFrame::SetCaptionVisible(bool Visible)
{
  FStatNameLabel->setVisible(Visible);
}

void TWkdCfmFrame::SetStatCaption(const QString& StatValue)
{
  // Name, value and period are escaped before they join the markup, so a character such as < shows
  // as itself.
  QString text = FAward.AwardName.toHtmlEscaped();
  if (!StatValue.isEmpty()) {
    text += QStringLiteral(" <b>(") + StatValue.toHtmlEscaped() + QStringLiteral(")</b>");
  }
  const QString period = FDatePeriod.GetString();
  if (!period.isEmpty()) {
    text += QStringLiteral(" <span style=\"color:grey\">") + period.toHtmlEscaped() + QStringLiteral("</span>");
  }
  FStatNameLabel->setText(text);
}

// Collects the menu checks, lists and period into one value. StartQuery and GetCellQuery both use
// it, so a cell's statement follows the same options as its query when nothing has changed in
// between.
TWkdCfmOptions TWkdCfmFrame::CurrentOptions() const
{
  TWkdCfmOptions options;
  options.Logs = FSelectedLogs;
  // With no logs selected, the open log's name stands in.
  if (options.Logs.isEmpty()) {
    options.Logs << FPeer.LogName();
  }
  options.Bands = FBandList;
  options.GridModes = FModeList;
  options.ModeType = FModeType;
  for (int i = 0; i < 16; ++i) {
    options.Choice.Received[size_t(i)] = MenuAction(QLatin1String(ReceivedMenus[i][0]))->isChecked();
  }
  for (int i = 0; i < 6; ++i) {
    options.Choice.Sent[size_t(i)] = MenuAction(QLatin1String(SentMenus[i][0]))->isChecked();
  }
  options.ShowSentQSL = MenuAction(QStringLiteral("ShowSentQSLMenu"))->isChecked();
  options.Detail = MenuAction(QStringLiteral("SplitCfmTypeMenu"))->isChecked();
  options.Period = FDatePeriod;
  return options;
}

// Runs on the timer and replaces the previous statistic with that of the current keys. ClearGrid
// stops the timer, so one request gives one query.
void TWkdCfmFrame::PaintStatisticTimerTick()
{
  if (FThread != nullptr && FThread->isRunning()) {
    // Asking the query to stop and returning keeps the window responsive; destroying the thread
    // now would wait for it.
    FThread->Terminate();  // the timer stays on and tries again
    return;
  }
  FThread.reset();
  ClearGrid();
  const TWkdCfmKeyInput input = FPeer.KeyInput();
  const QStringList keys = WkdCfmKeyValues(FAward, input);
  if (keys.isEmpty()) {
    // No key values means nothing to look up, so the grid is treated as empty and may be hidden.
    SetVisibleForGrid(false);
    return;
  }
  SetStatCaption(keys.join(QLatin1Char('/')));
  StartQuery(keys);
}

void TWkdCfmFrame::PaintDXCCStatistic(const QString& Key)
{
  // A repeated key does nothing, which spares a query when the same value is reported again.
  if (Key == FLastDXCCStat) {
    return;
  }
  // Set before ClearGrid, which redraws the corner cell with this text.
  FLastDXCCStat = Key;
  // Unlike the timer's tick, this waits for a running query to end before it goes on.
  FThread.reset();
  ClearGrid();
  if (Key.isEmpty()) {
    SetVisibleForGrid(false);
    return;
  }
  SetStatCaption(Key);
  StartQuery({Key});
}

void TWkdCfmFrame::StartQuery(const QStringList& Keys)
{
  const QString logFile = FPeer.LogFile();
  const TWkdCfmOptions options = CurrentOptions();
  // Without a log file or key fields there is nothing to query, and the cleared grid stays as it
  // is.
  if (logFile.isEmpty() || options.Logs.isEmpty() || FAward.KeyFields.isEmpty()) {
    return;
  }
  // Kept for GetCellQuery, so that a later click refers to the keys these cells were computed for.
  FCurrentKeys = Keys;
  FThread = std::make_unique<TWkdCfmQueryThread>(logFile, FAward, Keys, options, this,
                                                 [this](const TWkdCfmCells& Cells) { FillGrid(Cells); });
  FThread->start();
}

// Receives the query's cells. Visibility is settled before drawing, and CellsFilled is emitted
// last, when the grid already shows the new content.
void TWkdCfmFrame::FillGrid(const TWkdCfmCells& Cells)
{
  FCells = Cells;
  FIsEptyStat = WkdCfmCellsEmpty(Cells);
  SetVisibleForGrid(!FIsEptyStat);
  DrawCells();
  emit CellsFilled();
}

bool TWkdCfmFrame::HideIfEmpty() const
{
  return MenuAction(QStringLiteral("HideStatisticIfEmptyMenu"))->isChecked();
}

// Sets the check without emitting triggered, so the owner is not called back.
void TWkdCfmFrame::SetHideIfEmpty(bool Hide)
{
  MenuAction(QStringLiteral("HideStatisticIfEmptyMenu"))->setChecked(Hide);
}

int TWkdCfmFrame::CaptionHeight() const
{
  // isHidden tests the label's own setting, so a caption in a window not yet shown still counts
  // with its height.
  return FStatNameLabel->isHidden() ? 0 : CollapsedFrameHeight;
}

// Shows or collapses the grid, adjusts the frame's fixed height and tells the owner the
// difference. Collapsing happens only while "Hide statistic if Empty" is checked.
void TWkdCfmFrame::SetVisibleForGrid(bool SetVisible)
{
  if (!HideIfEmpty()) {
    // With the option off, a request to hide becomes a request to show, and a grid already shown
    // needs no change.
    SetVisible = true;
    if (!FGrid->isHidden()) {
      return;
    }
  }
  const int former = height();
  if (SetVisible) {
    int frameHeight = FOwner != nullptr ? FOwner->FrameHeight() : former;
    // Leaves at least 20 pixels for the grid below the caption; a smaller height is raised and
    // handed back to the owner.
    const int least = CaptionHeight() + 20;
    if (frameHeight < least) {
      frameHeight = least;
      if (FOwner != nullptr) {
        FOwner->SetFrameHeight(frameHeight);
      }
    }
    FGrid->show();
    setFixedHeight(frameHeight);
  } else {
    FIsEptyStat = true;
    FGrid->hide();
    setFixedHeight(CaptionHeight());
  }
  if (FOwner != nullptr && height() != former) {
    // The owner gets the signed change: a frame that shrinks from 150 to 20 pixels reports -130.
    FOwner->FrameResized(height() - former);
  }
}

// Lets the operator tick bands and modes and stores the ticks in Section under the items' names.
// Returns true when accepted; a cancelled dialog writes nothing.
bool SelectBandModeChoice(QWidget* Parent, TQZIniFile& View, const QString& Section, const QStringList& Bands,
                          const QStringList& Modes)
{
  QDialog dialog(Parent);
  dialog.setWindowTitle(QObject::tr("Select band and mode"));
  const auto list = [&](const QStringList& Items) {
    auto* widget = new QListWidget(&dialog);
    for (const QString& name : Items) {
      auto* item = new QListWidgetItem(name, widget);
      // An item without a stored setting starts ticked, matching the default in
      // ChosenBandModeItems.
      item->setCheckState(View.ReadBool(Section, name, true) ? Qt::Checked : Qt::Unchecked);
    }
    return widget;
  };
  QListWidget* bandList = list(Bands);
  QListWidget* modeList = list(Modes);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* lists = new QHBoxLayout;
  lists->addWidget(bandList);
  lists->addWidget(modeList);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(lists);
  layout->addWidget(buttons);
  dialog.resize(320, 420);
  if (dialog.exec() != QDialog::Accepted) {
    return false;
  }
  for (const QListWidget* widget : {bandList, modeList}) {
    for (int i = 0; i < widget->count(); ++i) {
      // Unticked items are written as well, because a missing key would count as chosen.
      View.WriteBool(Section, widget->item(i)->text(), widget->item(i)->checkState() == Qt::Checked);
    }
  }
  return true;
}

// Filters Items by the settings that SelectBandModeChoice writes and keeps their order. Without
// view settings the whole list is returned.
QStringList ChosenBandModeItems(const QStringList& Items, const QString& Section)
{
  const TQZIniFile* view = ViewIniFile();
  QStringList kept;
  for (const QString& item : Items) {
    if (view == nullptr || view->ReadBool(Section, item, true)) {
      kept << item;
    }
  }
  return kept;
}

void TWkdCfmFrame::SelectBandMode()
{
  TQZIniFile* view = ViewIniFile();
  QStringList bands;
  FillBandADIFList(bands, true);
  QStringList modes;
  // FModeType comes from the last InitBandModeGrid, so the dialog offers the mode family the grid
  // shows now.
  if (FModeType == mtLogModeFromDXCCMode) {
    FillModeDXCCList(modes, true);
  } else {
    FillModeList(modes, true);
  }
  if (view != nullptr && SelectBandModeChoice(this, *view, BandModeSection(), bands, modes)) {
    // The grid gets its new rows and columns at once, with blank cells until the query returns.
    InitBandModeGrid();
    PaintStatistic();
  }
}

void TWkdCfmFrame::resizeEvent(QResizeEvent* Event)
{
  QWidget::resizeEvent(Event);
  // The grid's text follows its row height, up to a 10-point font.
  const int rows = std::max(1, FGrid->rowCount());
  QFont font = FGrid->font();
  // The row height less 3 pixels, kept within 6 to 13. Eight rows in 80 pixels give 10 - 3 = 7,
  // and in 160 pixels 17, which is cut to 13.
  font.setPixelSize(std::clamp((FGrid->height() / rows) - 3, 6, 13));
  FGrid->setFont(font);
  // The items carry their own copy of the grid's font, so they are made again to take the new
  // size.
  DrawCells();
}

void TWkdCfmFrame::SelectTimePeriod()
{
  if (TQZIniFile* view = ViewIniFile()) {
    if (FDatePeriod.SelectDatePeriod(*view, Section())) {
      PaintStatistic();
    }
  }
}

void TWkdCfmFrame::SelectLogs()
{
  // The dialog starts with the logs in use, which is the open log when none were selected.
  QStringList logs = CurrentOptions().Logs;
  if (FPeer.SelectLogs(this, logs)) {
    FSelectedLogs = logs;
    WriteLogsList(Section(), FSelectedLogs);
    PaintStatistic();
  }
}

// Turns a grid position into the statement for its contacts. Without current keys, for a negative
// position or for a blank cell the result is empty.
QString TWkdCfmFrame::GetCellQuery(int Row, int Column) const
{
  if (FCurrentKeys.isEmpty() || Row < 0 || Column < 0) {
    return QString();
  }
  const bool rows = BandsAreRows();
  // Undoes the shift by one for the headings, so a heading gives -1. With bands as rows, row 3 and
  // column 0 mean band 2 and mode -1.
  const int band = (rows ? Row : Column) - 1;
  const int mode = (rows ? Column : Row) - 1;
  if (band >= 0 && mode >= 0 && CellText(band, mode).isEmpty()) {
    return QString();
  }
  // value() returns an empty string for an index out of range, so a heading passes an empty band
  // or mode to the statement.
  return WkdCfmCellStatement(FAward, FCurrentKeys, CurrentOptions(), FBandList.value(band), FModeList.value(mode));
}

void TWkdCfmFrame::CellClicked(const QPoint& Point)
{
  const QModelIndex index = FGrid->indexAt(Point);
  // A press outside the cells is ignored. For a blank cell the peer is still called, with an empty
  // query.
  if (index.isValid()) {
    FPeer.ShowQSOsForBandMode(CurrentOptions().Logs, GetCellQuery(index.row(), index.column()));
  }
}

bool TWkdCfmFrame::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FGrid->viewport() && Event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    if (mouse->button() == Qt::LeftButton) {
      // The press is not consumed, so the grid still handles it and can take the focus.
      CellClicked(mouse->position().toPoint());
    }
  }
  if (Watched == FGrid && Event->type() == QEvent::KeyPress && FOwner != nullptr) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    // In an owned frame the keys go to the peer and are consumed, so they do not move the grid's
    // current cell. Without an owner the grid keeps them.
    FPeer.MainKey(key->key(), key->modifiers());
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}
