/*
 * Runs the contest logging window, turning typing, key presses and radio changes into a status
 * display and logged QSOs. A change of call, band or mode goes through CallContestEditChange,
 * which asks FContest for the status and the expected exchange; a change of a received field goes
 * through RcvN1ContestEditChange, which asks the plug-in for points and multipliers. Both show
 * their outcome through ShowStatus. FCurrentQSOMults and FCurrentQSOPoints carry the result from
 * there to AppendQSOInLog. Signal blockers mark the writes to fields and boxes that must not start
 * this chain again.
 */
#include "contest/gui/ContestMainForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/CountryStatus.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/UTCTime.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "contest/ContestCfg.h"
#include "contest/ContestOperatingAids.h"
#include "contest/gui/EditCWContestModesForm.h"
#include "contest/gui/SelectContestForm.h"
#include "contest/gui/SetupContestForm.h"
#include "controls/gui/ColorButtonQZ.h"
#include "controls/gui/EditQZ.h"
#include "controls/gui/StringGridQZ.h"
#include "platform/DateTime.h"
#include "refdata/gui/MasterDatForm.h"
#include "station/CWModes.h"
#include "station/MacroSettings.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "station/gui/MacroButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsEffect>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyledItemDelegate>

namespace {

// The call edit's normal background, set in BuildControls and put back by SetCallColour whenever
// the status is neither a dupe nor a band or mode error.
const QColor CallEditColour(240, 251, 255);
const QString NoContestCaption = QStringLiteral("Contest Window - No contest selected");

// The key left of 1, which clears the call when the hot-key setting allows.
constexpr int ClearKey = Qt::Key_QuoteLeft;

// The main window's hot-key commands the window runs.
constexpr int RotorShortPathHotKey = 40;
constexpr int RotorLongPathHotKey = 41;
constexpr int SendSpotHotKey = 81;

// The menu checks kept with the window in the view.
const QStringList CheckItemProperties = {
    QStringLiteral("GrabFocusMenu.Checked"),          QStringLiteral("ShadowFieldsMenu.Checked"),
    QStringLiteral("RSTRVisibleMenu.Checked"),        QStringLiteral("RSTSVisibleMenu.Checked"),
    QStringLiteral("ShowButtonHintMenu.Checked"),     QStringLiteral("ESModeMenu.Checked"),
    QStringLiteral("AutoClearCallFieldMenu.Checked"), QStringLiteral("AutoInsertCallToSpotMenu.Checked")};

// The grab-focus interval in the view settings, in milliseconds.
const QString GrabFocusSection = QStringLiteral("ContestMainForm");
const QString GrabFocusKey = QStringLiteral("GrabFocusTimeout_Value");

// Falls back to 100 ms both when there is no view file and when the file lacks the key. The file
// is read at each call, so a value just written by GrabFocusMenuClick is the one that
// ApplyGrabFocus emits.
int GrabFocusInterval()
{
  const TQZIniFile* view = ViewIniFile();
  return view != nullptr ? view->ReadInteger(GrabFocusSection, GrabFocusKey, 100) : 100;
}

// Draws an edit darkened, as the program's own fields shade themselves
// while they lack the focus; enabled only then.
class TShadeEffect : public QGraphicsEffect {
public:
  using QGraphicsEffect::QGraphicsEffect;

protected:
  void draw(QPainter* Painter) override
  {
    QPoint offset;
    QImage image =
        sourcePixmap(Qt::DeviceCoordinates, &offset).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Darkening makes every pixel opaque; the edges keep their transparency.
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    OverShadow(image);
    image.setAlphaChannel(alpha);
    Painter->save();
    // The pixmap was taken in device coordinates, so its offset already includes the painter's
    // transform. Keeping the transform here would shift the image a second time.
    Painter->setWorldTransform(QTransform());
    Painter->drawImage(offset, image);
    Painter->restore();
  }
};

// Selects Text in Box without running its handlers; no selection when the
// box lacks it.
void SelectQuietly(QComboBox* Box, const QString& Text)
{
  QSignalBlocker block(Box);
  // findText gives -1 for a text the box lacks, and setCurrentIndex takes -1 as no selection.
  Box->setCurrentIndex(Box->findText(Text));
}

QLabel* CaptionOf(QWidget* Edit, const QString& Caption, QWidget* Parent)
{
  auto* label = new QLabel(Caption, Parent);
  label->setBuddy(Edit);
  return label;
}

// Paints the multiplier grid: the header row green with the mode names,
// band cells red where new, silver where unknown, sky blue where worked,
// and a circle on the cell of the boxes' band and mode.
class TMultGridDelegate : public QStyledItemDelegate {
public:
  // Marked gives, for a cell, whether it is the boxes' cell and whether the
  // call is a dupe.
  using TMarked = std::function<bool(int Row, int Column, bool& Dupe)>;
  TMultGridDelegate(TMarked Marked, QObject* Parent) : QStyledItemDelegate(Parent), FMarked(std::move(Marked)) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
  {
    const QString marker = Index.data(Qt::UserRole).toString();
    QColor fill = ColorToQColor(clMoneyGreen);
    if (Index.row() > 0) {
      // An empty marker belongs to a known cell with nothing new in it, while MultCellUnknown
      // stands for a cell without data. Any other text counts as new and gives red.
      fill = marker == MultCellUnknown ? ColorToQColor(clSilver)
             : marker.isEmpty()        ? ColorToQColor(clSkyBlue)
                                       : QColor(Qt::red);
    }
    Painter->fillRect(Option.rect, fill);
    bool dupe = false;
    // The header row is never asked about. The dupe flag is looked at only when FMarked returns
    // true, so a dupe greys just the cell of the boxes' band and mode and leaves the colours of
    // the other cells alone.
    if (Index.row() > 0 && FMarked(Index.row(), Index.column(), dupe)) {
      if (dupe) {
        Painter->fillRect(Option.rect, ColorToQColor(clSilver));
      }
      Painter->save();
      Painter->setRenderHint(QPainter::Antialiasing);
      Painter->setPen(Qt::black);
      Painter->setBrush(dupe ? ColorToQColor(clSilver) : fill);
      // The rectangle is drawn in by one pixel at the left and top and by two at the right and
      // bottom, which keeps the outline inside the cell: a cell of 40 by 20 gets an ellipse of 37
      // by 17.
      Painter->drawEllipse(Option.rect.adjusted(1, 1, -2, -2));
      Painter->restore();
    }
    Painter->setPen(Qt::black);
    Painter->drawText(Option.rect, Qt::AlignCenter, Index.data(Qt::DisplayRole).toString());
  }

private:
  TMarked FMarked;
};

}  // namespace

// The order of the body matters. The menu hooks into the central widget, so the controls come
// first; the check items must exist before SaveRestoreFormState can restore them; and ApplyShading
// and ApplyReportVisibility then bring the fields in line with the restored checks, even where
// restoring changed no item and so sent no toggled signal.
TContestMainForm::TContestMainForm(TContestLogPeer& Log, TContestWindowPeer& Peer, QString ProgramFolder,
                                   QWidget* Parent)
    : QMainWindow(Parent),
      FPeer(Peer),
      FProgramFolder(std::move(ProgramFolder)),
      FSession(*this, Log, FProgramFolder),
      FContest(FSession)
{
  setObjectName(QStringLiteral("ContestMain"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Contest Window"));
  ContestOpened = false;
  BuildControls();
  BuildMenu();
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, CheckItemProperties);
  ApplyShading();
  ApplyReportVisibility();
  connect(qApp, &QApplication::focusChanged, this, &TContestMainForm::ApplyShading);
  SetContestCaption(NoContestCaption);
  // Publishes a pointer to a member of this window, so the destructor has to withdraw it before
  // the members are destroyed.
  SetRunningContest(&FContest);
  // The first callback does the lookup for a call, the second hands the answer to ShowCallInfo.
  // Both capture this window, so the runner must be gone before the fields they use are.
  FInfoRunner = std::make_unique<TContestInfoRunner>(
      this, [this](const QString& Call) { return ContestCallInfo(Call, CallServicesOf(Call), FInfoSources, NowUTC()); },
      [this](const QString& Call, const TContestCallInfo& Info) { ShowCallInfo(Call, Info); });
}

// Takes the window down in order: the view state is saved while the menu items still exist, then
// the info runner and the macro button hook go, because their callbacks capture this window. The
// contest is withdrawn from other users before the session closes it. Closed is emitted last, from
// inside the destructor, when the session is already closed.
TContestMainForm::~TContestMainForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, CheckItemProperties);
  // The edits go with the base window, moving the focus as they go.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  FInfoRunner.reset();
  if (FMacroButtonWindow >= 0) {
    RemoveMacroButtonWindow(FMacroButtonWindow);
  }
  {
    // Workers reach the contest under the contest lock: none is inside it
    // once the reference is gone.
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    SetRunningContest(nullptr);
  }
  FSession.CloseContest();
  emit Closed();
}

void TContestMainForm::BuildControls()
{
  auto* central = new QWidget(this);
  auto* outer = new QHBoxLayout(central);
  auto* grid = new QGridLayout();
  outer->addLayout(grid, 1);
  CallContestEdit = new QLineEdit(central);
  CallContestEdit->setObjectName(QStringLiteral("CallContestEdit"));
  CallContestLabel = new QLabel(central);
  RSTSContestEdit = new QLineEdit(central);
  SendContestNEdit = new QLineEdit(central);
  RSTRContestEdit = new QLineEdit(central);
  RcvN1ContestEdit = new QLineEdit(central);
  RcvN1ContestEdit->setObjectName(QStringLiteral("RcvN1ContestEdit"));
  RcvN2ContestEdit = new QLineEdit(central);
  NoteEditContest = new QLineEdit(central);
  InfoLabel = new QLabel(central);
  // A long country text must not widen the window.
  InfoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  BandBoxContest = new QComboBox(central);
  ModeBoxContest = new QComboBox(central);
  FSentLabel = CaptionOf(SendContestNEdit, QString(), central);
  FRcv1Label = CaptionOf(RcvN1ContestEdit, QString(), central);
  FRcv2Label = CaptionOf(RcvN2ContestEdit, QString(), central);

  QFont callFont = CallContestEdit->font();
  callFont.setBold(true);
  callFont.setPointSize(callFont.pointSize() + 4);
  CallContestEdit->setFont(callFont);
  CallContestEdit->setMinimumWidth(160);
  for (QLineEdit* edit : {RSTSContestEdit, RSTRContestEdit}) {
    edit->setMaximumWidth(50);
  }

  // Row 0 carries the captions and row 1 the fields beneath them. The call edit spans columns 2
  // and 3, which leaves room for the status word in CallContestLabel beside the call's caption.
  // Row 2 takes the note and the country text, row 3 the macro buttons across all ten columns.
  grid->addWidget(CaptionOf(BandBoxContest, QStringLiteral("Band"), central), 0, 0);
  grid->addWidget(CaptionOf(ModeBoxContest, QStringLiteral("Mode"), central), 0, 1);
  grid->addWidget(CaptionOf(CallContestEdit, QStringLiteral("Call"), central), 0, 2);
  grid->addWidget(CallContestLabel, 0, 3);
  FRSTSLabel = CaptionOf(RSTSContestEdit, QStringLiteral("Snt"), central);
  FRSTRLabel = CaptionOf(RSTRContestEdit, QStringLiteral("Rcv"), central);
  grid->addWidget(FRSTSLabel, 0, 4);
  grid->addWidget(FSentLabel, 0, 5);
  grid->addWidget(FRSTRLabel, 0, 6);
  grid->addWidget(FRcv1Label, 0, 7);
  grid->addWidget(FRcv2Label, 0, 8);
  grid->addWidget(BandBoxContest, 1, 0);
  grid->addWidget(ModeBoxContest, 1, 1);
  grid->addWidget(CallContestEdit, 1, 2, 1, 2);
  grid->addWidget(RSTSContestEdit, 1, 4);
  grid->addWidget(SendContestNEdit, 1, 5);
  grid->addWidget(RSTRContestEdit, 1, 6);
  grid->addWidget(RcvN1ContestEdit, 1, 7);
  grid->addWidget(RcvN2ContestEdit, 1, 8);
  grid->addWidget(CaptionOf(NoteEditContest, QStringLiteral("Note"), central), 2, 0);
  grid->addWidget(NoteEditContest, 2, 1, 1, 4);
  grid->addWidget(InfoLabel, 2, 5, 1, 4);
  MultsGrid = new TStringGridQZ(central);
  MultsGrid->setObjectName(QStringLiteral("MultsGrid"));
  MultsGrid->setItemDelegate(new TMultGridDelegate(
      [this](int Row, int Column, bool& Dupe) {
        // The dupe state is read back from the word that ShowStatus puts in the label, so a change
        // to that text has to be made in both places.
        Dupe = CallContestLabel->text() == QLatin1String("DUPE");
        // Grid row 0 holds the mode names, so box index 0 is grid row 1: band index 2 with mode
        // index 1 marks row 3, column 1. A box without a selection has index -1 and marks no band
        // cell.
        return Row - 1 == BandBoxContest->currentIndex() && Column == ModeBoxContest->currentIndex();
      },
      MultsGrid));
  MultsGrid->horizontalHeader()->hide();
  MultsGrid->verticalHeader()->hide();
  MultsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MultsGrid->setSelectionMode(QAbstractItemView::NoSelection);
  MultsGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MultsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  CQModeContestButton = new TColorButtonQZ(central);
  CQModeContestButton->setObjectName(QStringLiteral("CQModeContestButton"));
  CQModeContestButton->setText(QStringLiteral("SP"));
  connect(CQModeContestButton, &QPushButton::clicked, this, &TContestMainForm::CQModeContestButtonClick);
  grid->addWidget(CQModeContestButton, 2, 9);
  ContestSpeedEdit = new QSpinBox(central);
  ContestSpeedEdit->setObjectName(QStringLiteral("ContestSpeedEdit"));
  ContestSpeedEdit->setToolTip(QStringLiteral("Speed cpm"));
  ContestSpeedEdit->setRange(1, 800);
  ContestSpeedEdit->setSingleStep(5);
  // Tab and the wheel cannot bring the focus here, so it stays with the QSO fields unless the
  // operator clicks the speed box.
  ContestSpeedEdit->setFocusPolicy(Qt::ClickFocus);
  // Connected after setRange, which moves the box from its initial 0 to 1 and would otherwise
  // announce a speed that nobody chose.
  connect(ContestSpeedEdit, qOverload<int>(&QSpinBox::valueChanged), this, &TContestMainForm::ContestSpeedEditChange);
  grid->addWidget(ContestSpeedEdit, 1, 9);
  auto* buttons = new QGridLayout();
  grid->addLayout(buttons, 3, 0, 1, 10);
  BuildButtons(buttons);
  // Row 4 is empty; its stretch takes up the spare height and keeps the rows above together at the
  // top.
  grid->setRowStretch(4, 1);
  outer->addWidget(MultsGrid);
  connect(MultsGrid, &QTableWidget::cellClicked, this, &TContestMainForm::MultGridCellClicked);
  setCentralWidget(central);

  for (QLabel*& panel : StatusPanels) {
    panel = new QLabel(this);
    statusBar()->addWidget(panel);
  }
  // A click on the heading turns the rotator.
  StatusPanels[1]->installEventFilter(this);

  FPeer.InstallKeyFilter(CallContestEdit, lkmCall);
  FPeer.InstallKeyFilter(RcvN1ContestEdit, lkmState);
  FPeer.InstallKeyFilter(RcvN2ContestEdit, lkmState);
  // The window filters the events of these fields, so FormKeyDown sees a key before the field does
  // and MoveOnSpace learns which field the key came from.
  for (QWidget* edit : std::initializer_list<QWidget*>{CallContestEdit, RcvN1ContestEdit, RcvN2ContestEdit,
                                                       RSTSContestEdit, RSTRContestEdit, SendContestNEdit,
                                                       NoteEditContest, BandBoxContest, ModeBoxContest}) {
    edit->installEventFilter(this);
  }
  for (QLineEdit* edit : ShadedEdits()) {
    // Each edit gets an effect of its own, since a widget takes ownership of its effect and an
    // effect serves one widget. ApplyShading uses graphicsEffect() without a null test, so an edit
    // added to ShadedEdits must get one here too.
    edit->setGraphicsEffect(new TShadeEffect(edit));
  }
  CallContestEdit->setPalette([this] {
    QPalette palette = CallContestEdit->palette();
    palette.setColor(QPalette::Base, CallEditColour);
    return palette;
  }());
  // A changed call is taken at the radio's frequency of the moment, which
  // the radio's moves are measured from (a call put here from a spot gets
  // the spot's frequency right after).
  connect(CallContestEdit, &QLineEdit::textChanged, this, [this] {
    TContestQSO radio;
    ActiveCall().SetQSOEntryCallTyped(ActiveRadio(radio) ? quint64(radio.RxFreqHz) : 0);
    CallContestEditChange();
  });
  connect(RcvN1ContestEdit, &QLineEdit::textChanged, this, [this] { RcvN1ContestEditChange(); });
  connect(RcvN2ContestEdit, &QLineEdit::textChanged, this, [this] { RcvN1ContestEditChange(); });
  // currentTextChanged also comes from a setCurrentIndex in code, so a box moved by
  // FollowActiveRadio brings the status up to date. activated, connected below, comes only from
  // the operator's own choice, which keeps a box that follows the radio from sending commands back
  // to it.
  connect(BandBoxContest, &QComboBox::currentTextChanged, this, [this] { CallContestEditChange(); });
  connect(ModeBoxContest, &QComboBox::currentTextChanged, this, [this] { CallContestEditChange(); });
  connect(BandBoxContest, &QComboBox::activated, this, &TContestMainForm::BandBoxContestChange);
  connect(ModeBoxContest, &QComboBox::activated, this, &TContestMainForm::ModeBoxContestChange);
}

void TContestMainForm::BuildMenu()
{
  QMenu* contest = menuBar()->addMenu(QStringLiteral("Contest"));
  contest->addAction(QStringLiteral("New Contest"), this, &TContestMainForm::NewContestMenuClick);
  contest->addAction(QStringLiteral("Open Contest"), this, &TContestMainForm::OpenContestMenuClick);
  contest->addAction(QStringLiteral("Contest setup"), this, &TContestMainForm::SetupContestMenuClick);
  contest->addSeparator();
  contest->addAction(QStringLiteral("Recalculate results current Contest"), this,
                     &TContestMainForm::RecalculateContest);
  contest->addAction(QStringLiteral("Set QSO №"), this, &TContestMainForm::SetQSONumberMenuClick);
  contest->addAction(QStringLiteral("Send spot"), this, &TContestMainForm::SendSpotMenuClick);
  QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
  GrabFocusMenu =
      AddCheckItem(options, "GrabFocusMenu", QStringLiteral("Grab focus from other Apps when Radio is Tuned"));
  ShadowFieldsMenu = AddCheckItem(options, "ShadowFieldsMenu", QStringLiteral("Shadow not active fields"));
  RSTRVisibleMenu = AddCheckItem(options, "RSTRVisibleMenu", QStringLiteral("RST Received visible"));
  RSTSVisibleMenu = AddCheckItem(options, "RSTSVisibleMenu", QStringLiteral("RST Send visible"));
  ShowButtonHintMenu = AddCheckItem(options, "ShowButtonHintMenu", QStringLiteral("Show button hint"));
  options->addSeparator();
  ESModeMenu = AddCheckItem(options, "ESModeMenu", QStringLiteral("Use Enter/Space mode"));
  options->addAction(QStringLiteral("Setup Enter/Space mode"), this, &TContestMainForm::SetupESModeMenuClick);
  AutoClearCallFieldMenu = AddCheckItem(options, "AutoClearCallFieldMenu", QStringLiteral("Auto clear call field"));
  AutoInsertCallToSpotMenu = AddCheckItem(options, "AutoInsertCallToSpotMenu",
                                          QStringLiteral("Auto insert call to spot (Ctrl+S for manually insert)"));
  // Checked before the signals are connected and before the constructor restores the view, so the
  // report fields show by default and a stored setting can still override that.
  RSTRVisibleMenu->setChecked(true);
  RSTSVisibleMenu->setChecked(true);
  // Only the operator's click asks for the interval, not restoring the item.
  connect(GrabFocusMenu, &QAction::triggered, this, &TContestMainForm::GrabFocusMenuClick);
  connect(ShadowFieldsMenu, &QAction::toggled, this, &TContestMainForm::ApplyShading);
  connect(RSTRVisibleMenu, &QAction::toggled, this, &TContestMainForm::ApplyReportVisibility);
  connect(RSTSVisibleMenu, &QAction::toggled, this, &TContestMainForm::ApplyReportVisibility);
  // The options are also the window's pop-up menu.
  centralWidget()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(centralWidget(), &QWidget::customContextMenuRequested, this,
          [this, options](const QPoint& Pos) { options->popup(centralWidget()->mapToGlobal(Pos)); });
}

// The object name ties the item to its entry in CheckItemProperties, as GrabFocusMenu to
// "GrabFocusMenu.Checked". The two must be spelled alike for the check to be saved and restored.
QAction* TContestMainForm::AddCheckItem(QMenu* Menu, const char* Name, const QString& Caption)
{
  QAction* item = Menu->addAction(Caption);
  item->setObjectName(QLatin1String(Name));
  item->setCheckable(true);
  return item;
}

// ---- Options

void TContestMainForm::GrabFocusMenuClick(bool Checked)
{
  // The item has already changed its check when this runs. Only switching on asks for an interval;
  // after a cancel, setChecked sends toggled but not triggered, so this method is not entered
  // again.
  if (Checked) {
    double interval = GrabFocusInterval();
    if (FPeer.InputValue(QStringLiteral("Grab focus timer"), QStringLiteral("Interval"), interval, 100, 3000, 10,
                         interval) != idOK) {
      // Nothing was switched on, so the item does not claim it.
      GrabFocusMenu->setChecked(false);
      return;
    }
    // Stored before ApplyGrabFocus runs, because the interval emitted there is read back from the
    // view file and not passed along.
    if (TQZIniFile* view = ViewIniFile()) {
      view->WriteInteger(GrabFocusSection, GrabFocusKey, int(std::lround(interval)));
    }
  }
  ApplyGrabFocus(Checked);
}

void TContestMainForm::ApplyGrabFocus(bool On)
{
  emit GrabFocusChanged(On, GrabFocusInterval());
}

QList<QLineEdit*> TContestMainForm::ShadedEdits() const
{
  return {CallContestEdit,  RSTSContestEdit,  RSTRContestEdit, SendContestNEdit,
          RcvN1ContestEdit, RcvN2ContestEdit, NoteEditContest};
}

// Runs on focus changes anywhere in the application and when the menu item is toggled. It sets all
// seven edits afresh instead of tracking which one gained or lost the focus: with the option on,
// the focused edit stays bright and the other six are shaded.
void TContestMainForm::ApplyShading()
{
  for (QLineEdit* edit : ShadedEdits()) {
    edit->graphicsEffect()->setEnabled(ShadowFieldsMenu->isChecked() && !edit->hasFocus());
  }
}

void TContestMainForm::ApplyReportVisibility()
{
  RSTRContestEdit->setVisible(RSTRVisibleMenu->isChecked());
  FRSTRLabel->setVisible(RSTRVisibleMenu->isChecked());
  RSTSContestEdit->setVisible(RSTSVisibleMenu->isChecked());
  FRSTSLabel->setVisible(RSTSVisibleMenu->isChecked());
}

// A window can be shown more than once, so the one-time work is guarded: FMacroFile covers the
// macro file and the button hook, FOpened the grab focus and the last contest. The CW speed and
// the state of the speed knob are taken anew at each show.
void TContestMainForm::showEvent(QShowEvent* Event)
{
  QMainWindow::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  if (!FMacroFile) {
    CQMode = false;
    // Must exist before the first SetButtonCaption, which reads captions, colours and fonts
    // through it. CQMode is set before that too, since it takes part in choosing the macro
    // section.
    FMacroFile = std::make_unique<TQZIniFile>(DataFolder() + QStringLiteral("INI/ContestMacros.ini"));
    FMacroButtonWindow = AddMacroButtonWindow([this](quint32 Mods) { SetButtonCaption(Mods); });
    SetButtonCaption(0);
  }
  ShowCWSpeed(FPeer.CWSpeed());
  ContestSpeedEdit->setEnabled(!FPeer.SpeedKnobInUse());
  if (!FOpened) {
    FOpened = true;
    // The grab focus kept with the view is switched on with the window.
    if (GrabFocusMenu->isChecked()) {
      ApplyGrabFocus(true);
    }
    OpenLastContest();
  }
}

void TContestMainForm::closeEvent(QCloseEvent* Event)
{
  QMainWindow::closeEvent(Event);
  SyncFormMenuChecks(this, false);
}

// ---- Function keys

void TContestMainForm::BuildButtons(QLayout* Layout)
{
  // The caller has to pass a QGridLayout, as the cast does not check it. The twelve buttons fill
  // two rows of six: i = 7, button F8, lands in row 1, column 1.
  auto* grid = static_cast<QGridLayout*>(Layout);
  for (int i = 0; i < 12; ++i) {
    ContestButtons[i] = new TColorButtonQZ(this);
    ContestButtons[i]->setObjectName(QStringLiteral("ContestButton") + QString::number(i + 1));
    ContestButtons[i]->setText(QStringLiteral("F") + QString::number(i + 1));
    // Without a focus policy a click on a macro button leaves the focus in the field being typed.
    ContestButtons[i]->setFocusPolicy(Qt::NoFocus);
    ContestButtons[i]->installEventFilter(this);
    grid->addWidget(ContestButtons[i], i / 6, i % 6);
  }
}

QString TContestMainForm::ModeGroup() const
{
  return FPeer.ModeGroup();
}

// The section depends on the mode group and on CQMode, so a change of either has to be followed by
// SetButtonCaption, or the buttons would show captions of one section and send macros of another.
QString TContestMainForm::MacroSection() const
{
  return ContestMacroSection(ModeGroup(), CQMode);
}

// Loads caption, colour and font of the twelve buttons from the current section. Mods is handed to
// each reader: the hook from showEvent passes on the modifiers it is given, while the callers that
// follow a change of mode, CQ state or macro pass 0.
void TContestMainForm::SetButtonCaption(quint32 Mods)
{
  const QString section = MacroSection();
  for (int i = 0; i < 12; ++i) {
    const QString key = QStringLiteral("F") + QString::number(i + 1);
    TColorButtonQZ* button = ContestButtons[i];
    button->setText(ReadMacroCaption(FMacroFile.get(), section, key, key, Mods));
    const TColor colour = ReadMacroColor(FMacroFile.get(), section, key, Mods);
    button->SetColor(colour);
    // The colour under the mouse is set to the same value, so a button keeps its macro's colour
    // while the pointer is on it.
    button->SetOnMouseColor(colour);
    TFontQZ font;
    ReadMacroFont(FMacroFile.get(), section, key, font, Mods);
    button->setFont(FontToQFont(font));
  }
}

void TContestMainForm::F_ButtonClick(int Number)
{
  SendContestMacro(ModeGroup(), ButtonMacroText(Number), FPeer.MacroSinks());
}

// Gives 1 to 12, or 0 for an object that is not one of the buttons; eventFilter takes 0 as the
// sign to go on with its other handling.
int TContestMainForm::ButtonNumber(const QObject* Watched) const
{
  const auto found = std::find(std::begin(ContestButtons), std::end(ContestButtons), Watched);
  return found == std::end(ContestButtons) ? 0 : int(found - std::begin(ContestButtons)) + 1;
}

// Pressing any mouse button but the right one is the button's key;
// releasing any but the left one opens its macro (the middle does both).
bool TContestMainForm::ButtonMouseEvent(int Number, QEvent* Event)
{
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
      if (const auto* mouse = static_cast<QMouseEvent*>(Event); mouse->button() != Qt::RightButton) {
        // The press becomes a key event so that a click takes the same path as the function key:
        // first the main window's keys, then F_ButtonClick. Button 5 gives Key_F1 + 4, which is
        // F5. The false returned below lets the button itself still see the press.
        const QKeyEvent key(QEvent::KeyPress, Qt::Key_F1 + Number - 1, mouse->modifiers());
        FormKeyDown(nullptr, key);
      }
      return false;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(Event)->button() != Qt::LeftButton) {
        EditButtonMacro(Number);
        return true;
      }
      return false;
    case QEvent::ContextMenu:
      // Swallowed, because the right button's release opens the macro editor; passed on, the event
      // could also bring up the options pop-up of the central widget.
      return true;
    case QEvent::ToolTip:
      if (ShowButtonHintMenu->isChecked()) {
        ShowMacroHint(*static_cast<QHelpEvent*>(Event), ContestButtons[Number - 1], ButtonMacroText(Number));
      }
      return true;
    default:
      return false;
  }
}

void TContestMainForm::EditButtonMacro(int Number)
{
  const QString title = ModeGroup() + QStringLiteral(" Macros") + (CQMode ? QStringLiteral(" (CQ mode)") : QString());
  EditMacroButton(this, FMacroFile.get(), MacroSection(), QStringLiteral("F") + QString::number(Number),
                  ContestButtons[Number - 1]->text(), QString(), title);
  // The caption, colour or font may have changed in the editor, so the buttons are read again.
  SetButtonCaption(0);
}

// The modifier keys are read at the moment of the call, so one button can give different macros.
// Sending and the hint both get their text here, which keeps the hint true to what a click would
// send.
QString TContestMainForm::ButtonMacroText(int Number) const
{
  return ReadMacroString(FMacroFile.get(), MacroSection(), QStringLiteral("F") + QString::number(Number),
                         GetModifierKeysState());
}

// The blocker keeps a speed reported from outside from going out again as CWSpeedChosen. A speed
// of 0 or less leaves the box as it stands.
void TContestMainForm::ShowCWSpeed(int Speed)
{
  if (Speed > 0) {
    QSignalBlocker block(ContestSpeedEdit);
    ContestSpeedEdit->setValue(Speed);
  }
}

void TContestMainForm::ContestSpeedEditChange()
{
  emit CWSpeedChosen(ContestSpeedEdit->value());
}

void TContestMainForm::CQModeContestButtonClick()
{
  // Flipped first, since the button's look and the macro section that SetButtonCaption reads below
  // both depend on the new state.
  CQMode = !CQMode;
  CQModeContestButton->setText(CQMode ? QStringLiteral("CQ") : QStringLiteral("SP"));
  CQModeContestButton->SetDown(CQMode);
  QPalette palette = CQModeContestButton->palette();
  palette.setColor(QPalette::ButtonText, CQMode ? QColor(Qt::red) : QColor(Qt::black));
  CQModeContestButton->setPalette(palette);
  SetButtonCaption(0);
  // The CW window's contest sending starts over.
  CWModeStep() = 0;
}

void TContestMainForm::OpenLastContest()
{
  // Set here as well as in showEvent, so a contest opened before the first show is not opened a
  // second time by it.
  FOpened = true;
  const QString last = MainIniFile() != nullptr
                           ? MainIniFile()->ReadString(QStringLiteral("ContestModule"), QStringLiteral("LastContest"),
                                                       DefaultContestName)
                           : DefaultContestName;
  if (FSession.SetContestCfgName(last)) {
    FSession.OpenContest(true);
  }
}

// ---- TContestView

void TContestMainForm::SetContestCaption(const QString& Caption)
{
  setWindowTitle(Caption);
}

void TContestMainForm::FillModeBox(const QStringList& Modes)
{
  // Clearing and refilling would each report a new text, and CallContestEditChange would then
  // reset the QSO against a half-filled box. FillBandBox blocks its box for the same reason.
  QSignalBlocker block(ModeBoxContest);
  ModeBoxContest->clear();
  ModeBoxContest->addItems(Modes);
  ModeBoxContest->setCurrentIndex(Modes.isEmpty() ? -1 : 0);
}

void TContestMainForm::FillBandBox(const QStringList& Bands)
{
  QSignalBlocker block(BandBoxContest);
  BandBoxContest->clear();
  BandBoxContest->addItems(Bands);
  BandBoxContest->setCurrentIndex(Bands.isEmpty() ? -1 : 0);
}

// An empty caption hides its field, and that does more than change the look. TwoReceivedParts
// reads the visibility of the second received field, and GetSendNrStr that of the sent field, so
// these captions decide how the exchange is checked, built and logged.
void TContestMainForm::SetExchangeLabels(const QString& Sent, const QString& Rcv1, const QString& Rcv2)
{
  FSentLabel->setText(Sent);
  FRcv1Label->setText(Rcv1);
  FRcv2Label->setText(Rcv2);
  SendContestNEdit->setVisible(!Sent.isEmpty());
  FSentLabel->setVisible(!Sent.isEmpty());
  RcvN2ContestEdit->setVisible(!Rcv2.isEmpty());
  FRcv2Label->setVisible(!Rcv2.isEmpty());
}

void TContestMainForm::ContestOpenedInView()
{
  FContest.RefreshLogLocation();
  // Sizes the grid from the boxes, so they must be filled before this method is called. It comes
  // before FollowActiveRadio, which may move a box and so start a status update that writes into
  // the grid.
  InitMultGrid();
  FollowActiveRadio();
  TContestQSO radio;
  if (ActiveRadio(radio)) {
    ResetBandChange(radio.TxBand, radio.Mode);
  } else {
    ResetBandChange(BandBoxContest->currentText(), ModeBoxContest->currentText());
  }
  {
    // Emptied quietly, so that opening a contest is not passed to SetQSOEntryCallTyped as if the
    // operator had changed the call.
    QSignalBlocker block(CallContestEdit);
    CallContestEdit->clear();
  }
  RefreshResults(true);
}

// A band or mode that the contest lacks leaves its box alone, whereas BandChangeProc and
// ModeChangeProc clear the selection. The signals stay on here, so a box that really moves also
// updates the status.
void TContestMainForm::FollowActiveRadio()
{
  TContestQSO radio;
  if (!ActiveRadio(radio)) {
    return;
  }
  const int band = BandBoxContest->findText(radio.TxBand);
  const int mode = ModeBoxContest->findText(radio.Mode);
  if (band >= 0 && band != BandBoxContest->currentIndex()) {
    BandBoxContest->setCurrentIndex(band);
  }
  if (mode >= 0 && mode != ModeBoxContest->currentIndex()) {
    ModeBoxContest->setCurrentIndex(mode);
  }
}

void TContestMainForm::RefreshResults(bool Rebuild)
{
  emit ResultsChanged(Rebuild);
}

int TContestMainForm::BandChangeRule() const
{
  const TQZIniFile* setup = FSession.ContestSetupFile();
  return setup != nullptr ? setup->ReadInteger(QStringLiteral("ContestSetup"), QStringLiteral("BandChange"), 0) : 0;
}

bool TContestMainForm::ActiveRadio(TContestQSO& Radio) const
{
  return FPeer.ActiveRadio(Radio);
}

// BandChangeProc and ModeChangeProc set their box with its signals blocked, so the work of the
// handlers is done here once. The repaint moves the circle in the grid to the new band and mode.
void TContestMainForm::AfterRadioChange()
{
  CallContestEditChange();
  MultsGrid->viewport()->update();
  RefreshResults(false);
}

void TContestMainForm::BandChangeProc()
{
  TContestQSO radio;
  if (!ContestOpened || !ActiveRadio(radio)) {
    return;
  }
  // No selection when the radio's band is not one of the contest's.
  SelectQuietly(BandBoxContest, radio.TxBand);
  NoteBandChange(radio.TxBand, BandChangeRule(), DateTimeToSerial(NowUTC()));
  AfterRadioChange();
}

void TContestMainForm::ModeChangeProc()
{
  TContestQSO radio;
  if (!ContestOpened || !ActiveRadio(radio)) {
    return;
  }
  SelectQuietly(ModeBoxContest, radio.Mode);
  // The captions are reloaded only when the mode is one of the contest's and differs from the last
  // one noted, so repeated reports of the same mode do not read the macro file again.
  if (ModeBoxContest->currentIndex() >= 0 && radio.Mode != LastBand().ModeName) {
    LastBand().ModeName = radio.Mode;
    SetButtonCaption(0);
  }
  AfterRadioChange();
}

// The three arguments must belong together: the band box with BandChosen and TxBand, or the mode
// box with ModeChosen and Mode. The signal goes out first and the radio is asked right after it.
// If the box names one band and the radio is still on another, the box goes back to the radio's
// band, quietly, so that the correction is not handled as a new change.
void TContestMainForm::ApplyBoxToRadio(QComboBox* Box, void (TContestMainForm::*Chosen)(const QString&),
                                       QString TContestQSO::*RadioValue)
{
  emit(this->*Chosen)(Box->currentText());
  // The box shows where the radio really went.
  TContestQSO radio;
  if (ActiveRadio(radio) && radio.*RadioValue != Box->currentText()) {
    SelectQuietly(Box, radio.*RadioValue);
  }
  CallContestEdit->setFocus();
}

void TContestMainForm::BandBoxContestChange()
{
  ApplyBoxToRadio(BandBoxContest, &TContestMainForm::BandChosen, &TContestQSO::TxBand);
}

void TContestMainForm::ModeBoxContestChange()
{
  ApplyBoxToRadio(ModeBoxContest, &TContestMainForm::ModeChosen, &TContestQSO::Mode);
}

// ---- The multiplier grid

void TContestMainForm::InitMultGrid()
{
  // One column for each mode and, below the header row, one row for each band: 3 modes and 6 bands
  // give 3 columns and 7 rows.
  const QStringList modes = [this] {
    QStringList names;
    for (int i = 0; i < ModeBoxContest->count(); ++i) {
      names << ModeBoxContest->itemText(i);
    }
    return names;
  }();
  const int bands = BandBoxContest->count();
  MultsGrid->SetColCount(int(modes.size()));
  MultsGrid->SetRowCount(bands + 1);
  int widest = 0;
  for (int column = 0; column < modes.size(); ++column) {
    MultsGrid->SetCells(column, 0, modes[column]);
    widest = std::max(widest, MultsGrid->fontMetrics().horizontalAdvance(modes[column]));
  }
  const int width = MultGridColumnWidth(widest);
  for (int column = 0; column < modes.size(); ++column) {
    MultsGrid->setColumnWidth(column, width);
  }
  // All columns share the width worked out from the widest mode name. The scroll bars are switched
  // off, so the grid is fixed at the sum of its columns plus the frame on both sides; a narrower
  // grid would cut off a mode.
  MultsGrid->setFixedWidth(width * int(modes.size()) + 2 * MultsGrid->frameWidth());
  const int rowHeight = MultGridFixedRowHeight(bands);
  // A height of 0 from MultGridFixedRowHeight leaves the rows to the grid's own fitting, and the
  // loop below then does not run, because its condition tests rowHeight first.
  MultsGrid->SetRowAutoFit(rowHeight == 0);
  for (int row = 0; rowHeight > 0 && row <= bands; ++row) {
    MultsGrid->setRowHeight(row, rowHeight);
  }
  // Row 0 stands for the height of all rows. With 6 bands, rows of 20 pixels and a frame of 1, the
  // grid needs at least 7 * 20 + 2 = 142 pixels.
  MultsGrid->setMinimumHeight((bands + 1) * MultsGrid->rowHeight(0) + 2 * MultsGrid->frameWidth());
  for (int row = 1; row <= bands; ++row) {
    const QString text = MultGridBandText(BandBoxContest->itemText(row - 1));
    for (int column = 0; column < modes.size(); ++column) {
      MultsGrid->SetCells(column, row, text);
    }
  }
  ClearMultGrid();
}

// An empty table holds no cell for ShowMultGridCells to find, so each band and mode falls back to
// the unknown marker, while the band and mode names stay.
void TContestMainForm::ClearMultGrid()
{
  ShowMultGridCells({});
}

void TContestMainForm::ShowMultGrid()
{
  ShowMultGridCells(MultGridCells(FCurrentQSOMults));
}

void TContestMainForm::ShowMultGridCells(const TMultGridCells& Cells)
{
  for (int row = 1; row < MultsGrid->RowCount(); ++row) {
    for (int column = 0; column < MultsGrid->ColCount(); ++column) {
      // Cells counts its bands from 0 while the grid keeps its header in row 0, hence row - 1. The
      // table may be smaller than the grid: the band is tested before its row is opened, and a
      // cell beyond the end becomes unknown.
      const bool known = size_t(row - 1) < Cells.size() && size_t(column) < Cells[size_t(row - 1)].size();
      MultsGrid->SetObjects(column, row, known ? Cells[size_t(row - 1)][size_t(column)] : MultCellUnknown);
    }
  }
  MultsGrid->viewport()->update();
}

// Band and Mode are indexes of the boxes. Objects takes the column first, so band 0 with mode 2
// reads column 2, row 1.
QString TContestMainForm::MultGridMarker(int Band, int Mode) const
{
  return MultsGrid->Objects(Mode, Band + 1).toString();
}

void TContestMainForm::MultGridCellClicked(int Row, int Column)
{
  // Row 0 is the header with the mode names and has no band to choose.
  if (Row >= 1) {
    ChooseBandMode(BandBoxContest->itemText(Row - 1), ModeBoxContest->itemText(Column));
  }
}

bool TContestMainForm::ChooseBandMode(const QString& Band, const QString& Mode)
{
  // Both names are looked up before either box moves, so an unknown band or mode changes nothing
  // at all. setCurrentIndex does not send activated, which is why the two change handlers are
  // called by hand to reach the radio.
  const int band = BandBoxContest->findText(Band);
  const int mode = ModeBoxContest->findText(Mode);
  if (band < 0 || mode < 0) {
    return false;
  }
  BandBoxContest->setCurrentIndex(band);
  BandBoxContestChange();
  ModeBoxContest->setCurrentIndex(mode);
  ModeBoxContestChange();
  return true;
}

// ---- The QSO flow

bool TContestMainForm::TwoReceivedParts() const
{
  // isHidden tells whether the field itself was hidden by SetExchangeLabels. isVisible would also
  // be false while the whole window is not shown, and a two-part exchange would then pass for a
  // single one.
  return !RcvN2ContestEdit->isHidden();
}

void TContestMainForm::SetCallColour(quint32 Status)
{
  // ccsDupe is tested as a bit, as it can come together with others, while ccsErrorBandMode is
  // compared as a whole status.
  const bool alarm = (Status & ccsDupe) != 0 || Status == ccsErrorBandMode;
  QPalette palette = CallContestEdit->palette();
  palette.setColor(QPalette::Base, alarm ? QColor(Qt::red) : CallEditColour);
  QFont font = CallContestEdit->font();
  TFontQZ statusFont;
  GetCountryStatusFontFor(Status, statusFont);
  // A status without a font name of its own leaves the edit's present font and text colour as they
  // are; only the background then follows the status.
  if (!statusFont.Name.isEmpty()) {
    font = FontToQFont(statusFont);
    palette.setColor(QPalette::Text, ColorToQColor(statusFont.Color));
  }
  CallContestEdit->setPalette(palette);
  CallContestEdit->setFont(font);
}

// The tests are in order of rank: a dupe hides a band or mode error, and both hide a refused
// exchange. The label is set before ShowMultGrid asks for a repaint, because the grid's delegate
// reads the word DUPE from it.
void TContestMainForm::ShowStatus(quint32 Status)
{
  FShownStatus = Status;
  SetCallColour(Status);
  if (Status & ccsDupe) {
    CallContestLabel->setText(QStringLiteral("DUPE"));
  } else if (Status == ccsErrorBandMode) {
    CallContestLabel->setText(ErrorStatusText(CallContestEdit->text().trimmed().toUpper()));
  } else if (FRefusedCode != 0) {
    CallContestLabel->setText(
        RefusedExchangeText(FRefusedCode, FRcv1Label->text(), FRcv2Label->text(), TwoReceivedParts()));
  } else {
    CallContestLabel->clear();
  }
  if (Status != ccsErrorBandMode) {
    StatusPanels[0]->setText(StatusPanelText(Status, FCurrentQSOMults));
  }
  ShowMultGrid();
}

void TContestMainForm::PutExpectedExchange(const QString& Text)
{
  QSignalBlocker block1(RcvN1ContestEdit);
  QSignalBlocker block2(RcvN2ContestEdit);
  // split gives at least one element even for an empty text, so first() has something to return. A
  // second line is used only when the contest shows a second received field. Both fields are
  // blocked, so the caller decides whether RcvN1ContestEditChange follows.
  const QStringList lines = Text.split(QLatin1Char('\n'));
  RcvN1ContestEdit->setText(lines.first());
  if (TwoReceivedParts() && lines.size() > 1) {
    RcvN2ContestEdit->setText(lines[1]);
  }
}

void TContestMainForm::CallContestEditChange()
{
  if (FInClear) {
    return;
  }
  // With Shift held, the fields typed so far survive the change. Without it, each change of call,
  // band or mode starts the QSO afresh, before the call is judged.
  const bool shift = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
  if (!shift) {
    ClearContestQSO();
  }
  const QString call = CallContestEdit->text().trimmed().toUpper();
  if (call.size() < 3 || !ContestOpened) {
    CallContestLabel->clear();
    SetCallColour(ccsNoNewMult);
    InfoLabel->clear();
    for (QLabel* panel : StatusPanels) {
      panel->clear();
    }
    // Too short a call or a closed contest has no status of its own; this value keeps FShownStatus
    // from holding that of the previous call.
    FShownStatus = ccsErrorBandMode;
    return;
  }
  StartCallInfo(call);
  QString expected;
  const quint32 status =
      FContest.GetCountryStatusContest(call, BandBoxContest->currentText(), ModeBoxContest->currentText(),
                                       FCurrentQSOMults, FCurrentQSOPoints, expected);
  // With Shift, what the operator typed takes the place of the expected exchange. The parts are
  // joined with a line feed, the form that PutExpectedExchange splits again, so "A" and "B" come
  // back into the same two fields.
  if (shift) {
    expected =
        RcvN1ContestEdit->text() + (TwoReceivedParts() ? QLatin1Char('\n') + RcvN2ContestEdit->text() : QString());
  }
  // A dupe, an unknown call or a call without an expected exchange shows the status just found.
  // Otherwise the exchange goes into the fields and RcvN1ContestEditChange works out points,
  // multipliers and status from it. That call is made by hand, since PutExpectedExchange blocks
  // the signals that would have made it.
  if (expected.isEmpty() || (status & ccsDupe) || status == ccsUnknown) {
    if (!expected.isEmpty()) {
      PutExpectedExchange(expected);
    }
    ShowStatus(status);
  } else {
    PutExpectedExchange(expected);
    RcvN1ContestEditChange();
  }
  // The partial-call windows search for the call as it now stands.
  MasterDatEntryCallChanged(call);
}

void TContestMainForm::StartCallInfo(const QString& Call)
{
  // The lookup callback reads FInfoSources, so they are renewed only while no lookup is running. A
  // call typed during a running lookup makes do with the sources already there.
  if (!FInfoRunner->Running()) {
    FInfoSources = StationInfoSources();
  }
  FInfoRunner->StartContestInfoThread(Call);
}

// The answer counts only while the call edit still holds its call.
void TContestMainForm::ShowCallInfo(const QString& Call, const TContestCallInfo& Info)
{
  if (CallContestEdit->text().trimmed().toUpper() != Call) {
    return;
  }
  InfoLabel->setText(Info.Info);
  StatusPanels[1]->setText(Info.AzDist);
  StatusPanels[2]->setText(Info.LatLon);
  StatusPanels[3]->setText(Info.SunsetSunRise);
}

void TContestMainForm::RcvN1ContestEditChange()
{
  const QString call = CallContestEdit->text().trimmed().toUpper();
  if (call.size() < 3 || !ContestOpened) {
    return;
  }
  const bool two = TwoReceivedParts();
  const QString rcv1 = RcvN1ContestEdit->text();
  const QString rcv2 = two ? RcvN2ContestEdit->text() : QString();
  // 0 means that the plug-in accepts the exchange. The code is kept before ShowStatus runs, which
  // uses it to name the refused part beside the call.
  const int code = ExchangeVerdict(call);
  FRefusedCode = code;
  const QString received = ReceivedForCheckCode(code, rcv1, rcv2, two);
  QString multInfo;
  // The plug-in returns the points and fills multInfo with the multipliers as lines of text. Both
  // results stay in the members until the QSO is logged, and the status below is judged with the
  // new multipliers, so it has to come after them.
  FCurrentQSOPoints = FSession.Plugin().PluginGetFrom_Call_Nr(call, received, BandBoxContest->currentText(),
                                                              ModeBoxContest->currentText(), true, multInfo);
  FCurrentQSOMults = PluginListLines(multInfo);
  ShowStatus(
      FContest.GetCallStatus(call, BandBoxContest->currentText(), FCurrentQSOMults, ModeBoxContest->currentText()));
}

int TContestMainForm::ExchangeVerdict(const QString& Call)
{
  const QString rcv1 = RcvN1ContestEdit->text();
  // A hidden second field may still hold text, so it counts as empty when the contest has one
  // received part.
  const QString rcv2 = TwoReceivedParts() ? RcvN2ContestEdit->text() : QString();
  return FSession.Plugin().PluginCheckNr(Call, rcv1, rcv2, true);
}

// Resets what belongs to the QSO being typed, except the call itself. The reports return to the
// default of the mode and the sent exchange is built anew, both from the boxes, so the boxes must
// already show the right band and mode when this runs.
void TContestMainForm::ClearContestQSO()
{
  const QString report = GetDefaultReport(ModeBoxContest->currentText());
  RSTSContestEdit->setText(report);
  RSTRContestEdit->setText(report);
  if (!SendContestNEdit->isHidden()) {
    SendContestNEdit->setText(
        FContest.BuildSentExchange(QString(), BandBoxContest->currentText(), ModeBoxContest->currentText(), true));
  }
  {
    // Emptying these fields with their signals on would run RcvN1ContestEditChange in the middle
    // of the reset and judge a half-cleared QSO.
    QSignalBlocker block1(RcvN1ContestEdit);
    QSignalBlocker block2(RcvN2ContestEdit);
    RcvN1ContestEdit->clear();
    RcvN2ContestEdit->clear();
  }
  NoteEditContest->clear();
  InfoLabel->clear();
  for (QLabel* panel : StatusPanels) {
    panel->clear();
  }
  CallContestEdit->setFocus();
  FCurrentQSOMults.clear();
  FCurrentQSOPoints = 0;
  FRefusedCode = 0;
  ClearMultGrid();
  MasterDatEntryCallChanged(CallContestEdit->text().trimmed());
}

// Emptying the edit runs its textChanged handler, and CallContestEditChange then resets the rest,
// unless Shift is held. An edit that is already empty sends no signal, so the label is cleared on
// its own.
void TContestMainForm::ClearCall()
{
  CallContestLabel->clear();
  CallContestEdit->clear();
}

QString TContestMainForm::GetSendNrStr()
{
  if (!SendContestNEdit->isHidden()) {
    return SendContestNEdit->text();
  }
  // With the sent field hidden, its text is not kept up to date, so the exchange is built from the
  // boxes at the moment it is sent or logged.
  return FContest.BuildSentExchange(QString(), BandBoxContest->currentText(), ModeBoxContest->currentText(), true);
}

QString TContestMainForm::SetNumberFormat(const QString& Text) const
{
  TContestQSO radio;
  const bool hasRadio = ActiveRadio(radio);
  // The radio's mode comes before that of the box, which has no selection when the contest lacks
  // the radio's mode.
  return FContest.SetNumberFormat(Text, hasRadio ? radio.Mode : ModeBoxContest->currentText());
}

void TContestMainForm::SetQSONumber(int Value)
{
  // Set before the sent field is refreshed, so that the exchange built next can take up the new
  // number.
  FContest.SetQSONumber(Value);
  if (!SendContestNEdit->isHidden()) {
    SendContestNEdit->setText(
        FContest.BuildSentExchange(QString(), BandBoxContest->currentText(), ModeBoxContest->currentText(), true));
  }
}

void TContestMainForm::SetQSONumberMenuClick()
{
  bool ok = false;
  const int value = QInputDialog::getInt(this, QStringLiteral("QSO Number"), QStringLiteral("QSO Number"),
                                         FContest.QSONumber(), 0, 99999, 1, &ok);
  if (ok) {
    SetQSONumber(value);
  }
}

void TContestMainForm::SendSpotMenuClick()
{
  emit MainHotKeyChosen(SendSpotHotKey);
}

void TContestMainForm::SetupESModeMenuClick()
{
  TEditCWContestModesForm form(FPeer.CWMacroFile(), this);
  form.exec();
}

QString TContestMainForm::ReceivedText() const
{
  QString text = RcvN1ContestEdit->text();
  // The parts are logged with one space between them, "A" and "B" as "A B". An empty second part
  // is left out, so no trailing space gets into the log.
  if (TwoReceivedParts() && !RcvN2ContestEdit->text().isEmpty()) {
    text += QLatin1Char(' ') + RcvN2ContestEdit->text();
  }
  return text;
}

TContestQSO TContestMainForm::QSOFromFields()
{
  TContestQSO qso;
  // An active radio fills the band, the mode and the frequencies, and these stand even where a box
  // shows something else. The typed fields are then put on top.
  if (!ActiveRadio(qso)) {
    // Without a radio the boxes say where the QSO was made.
    qso.TxBand = qso.RxBand = BandBoxContest->currentText();
    qso.Mode = ModeBoxContest->currentText();
  }
  qso.Call = CallContestEdit->text().trimmed().toUpper();
  qso.RSTS = RSTSContestEdit->text();
  qso.RSTR = RSTRContestEdit->text();
  qso.Sent = GetSendNrStr();
  qso.Received = ReceivedText();
  qso.Note = NoteEditContest->text();
  return qso;
}

void TContestMainForm::AppendQSOInLog()
{
  if (!ContestOpened || CallContestEdit->text().trimmed().isEmpty()) {
    return;
  }
  // A received exchange the plug-in refuses never reaches the log: the word
  // beside the call says which part, and that part is ready to be retyped.
  if (const int code = ExchangeVerdict(CallContestEdit->text().trimmed().toUpper()); code != 0) {
    FRefusedCode = code;
    CallContestLabel->setText(RefusedExchangeText(code, FRcv1Label->text(), FRcv2Label->text(), TwoReceivedParts()));
    // Code 2 points to the second received field, provided the contest has one; other refusals put
    // the cursor in the first.
    QLineEdit* refused = TwoReceivedParts() && code == 2 ? RcvN2ContestEdit : RcvN1ContestEdit;
    refused->setFocus();
    refused->selectAll();
    return;
  }
  if (BandBoxContest->currentIndex() < 0) {
    MSG(QStringLiteral("Band is wrong!"), QStringLiteral("Warning!"), mbOK | mbIconWarning);
  }
  if (ModeBoxContest->currentIndex() < 0) {
    MSG(QStringLiteral("Mode is wrong!"), QStringLiteral("Warning!"), mbOK | mbIconWarning);
  }
  QString error;
  const TContestQSO qso = QSOFromFields();
  // The multipliers and points are those left by the last change of the fields; they are not
  // worked out again here. A result of 0 means that the QSO was not logged, and error then holds
  // the text to show.
  if (FContest.AppendQSOInLog(qso, FCurrentQSOMults, FCurrentQSOPoints, error) == 0) {
    // The fields stay as typed, so the QSO can be logged again.
    ShowError(error);
    return;
  }
  // A station worked while searching stays on the band maps as a local spot.
  if (AutoInsertCallToSpotMenu->isChecked() && !CQMode && !ActiveCall().QSOEntryCallFromSpot() && qso.TxFreqHz > 0) {
    emit CallLoggedForSpot(qso.Call, qso.Mode, quint64(qso.TxFreqHz));
  }
  // Comes after the spot test above, because emptying the edit calls SetQSOEntryCallTyped, which
  // may change the answer of QSOEntryCallFromSpot.
  ClearCall();
  RefreshResults(false);
}

void TContestMainForm::DeleteLastQSO()
{
  // A key of 0 means there is no QSO of this window to take back, so the operator is told that
  // instead of being asked to confirm a deletion.
  const qint64 key = FContest.LastSessionQSO();
  if (key == 0) {
    MSG(QStringLiteral("No QSO logged in this contest window to delete."), QStringLiteral("Delete QSO"),
        mbOK | mbIconWarning);
    return;
  }
  if (MSG(QStringLiteral("Delete the last QSO logged in this contest window?"), QStringLiteral("Delete QSO"),
          mbOKCancel | mbIconQuestion) != idOK) {
    return;
  }
  QString error;
  if (!FContest.DeleteLastSessionQSO(error)) {
    ShowError(error);
  }
}

void TContestMainForm::RecalculateContest()
{
  if (MSG(QStringLiteral("Recalculate results?"), QStringLiteral("Recalculate results"), mbOKCancel | mbIconQuestion) !=
      idOK) {
    return;
  }
  ShowWaitForm(QStringLiteral("Recalculate log!"), true);
  QString error;
  const bool done = FContest.RecalculateContest(
      [](int Position, int Total) {
        return !UpdateWaitProgress(QStringLiteral("Recalculate QS0:"), true, Position, Total, QString());
      },
      error);
  // The wait window goes before an error message can open. The results are refreshed whether or
  // not the recalculation succeeded.
  HideWaitForm();
  RefreshResults(false);
  if (!done) {
    ShowError(error);
  }
}

void TContestMainForm::ShowError(const QString& Text)
{
  MSG(Text, QStringLiteral("Error ContestMainWindow"), mbOK | mbIconError);
}

// ---- Keys

bool TContestMainForm::MoveOnSpace(QObject* Watched)
{
  // Space goes round from the call to the first received field, to the second one if it is shown,
  // and back to the call. In any other field, such as the note, the answer is false and the space
  // is typed as usual. The target's text is selected so that typing replaces it.
  QLineEdit* target = nullptr;
  if (Watched == CallContestEdit) {
    target = RcvN1ContestEdit;
  } else if (Watched == RcvN1ContestEdit) {
    target = TwoReceivedParts() ? RcvN2ContestEdit : CallContestEdit;
  } else if (Watched == RcvN2ContestEdit) {
    target = CallContestEdit;
  }
  if (target == nullptr) {
    return false;
  }
  target->setFocus();
  target->selectAll();
  return true;
}

// True means that the key is used up and does not reach the field. The main window's keys come
// first, so they take precedence over those of this window. Shift+Enter has to be tested before
// plain Enter, because the enter flag is set for both. Watched matters only for the space key,
// which is why the macro buttons can pass null.
bool TContestMainForm::FormKeyDown(QObject* Watched, const QKeyEvent& Event)
{
  if (FPeer.MainKeyDown(Event)) {
    return true;
  }
  const int key = Event.key();
  const Qt::KeyboardModifiers shift = Event.modifiers();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    F_ButtonClick(key - Qt::Key_F1 + 1);
    return true;
  }
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter && shift.testFlag(Qt::ShiftModifier)) {
    AppendQSOInLog();
    return true;
  }
  if (enter) {
    // Enter logs once the first received field has text, whether typed or filled in as the
    // expected exchange. Before that it moves there, so the first Enter after a call leads to the
    // exchange and the next one logs.
    if (!RcvN1ContestEdit->text().isEmpty()) {
      AppendQSOInLog();
    } else {
      FocusReceivedEdit();
    }
    return true;
  }
  if (key == Qt::Key_W && shift.testFlag(Qt::AltModifier)) {
    ClearCall();
    return true;
  }
  if (key == Qt::Key_Y && shift.testFlag(Qt::ControlModifier)) {
    DeleteLastQSO();
    return true;
  }
  // Without the main settings file the key clears the call, just as it does when the setting is
  // not stored.
  if (key == ClearKey &&
      (MainIniFile() == nullptr ||
       MainIniFile()->ReadBool(QStringLiteral("HotKeys"), QStringLiteral("TildaClearQSOEntry"), true))) {
    ClearCall();
    return true;
  }
  if (key == Qt::Key_Space) {
    // In Enter/Space mode the space belongs to the CW sending, never to an
    // edit.
    return ESModeMenu->isChecked() || MoveOnSpace(Watched);
  }
  return false;
}

bool TContestMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == StatusPanels[1] && Event->type() == QEvent::MouseButtonPress) {
    const Qt::MouseButton button = static_cast<QMouseEvent*>(Event)->button();
    if (button == Qt::LeftButton || button == Qt::RightButton) {
      emit MainHotKeyChosen(button == Qt::LeftButton ? RotorShortPathHotKey : RotorLongPathHotKey);
      return true;
    }
  }
  if (const int number = ButtonNumber(Watched); number > 0) {
    // What ButtonMouseEvent does not use goes on to the base class, so a button's events never
    // reach the key handling below.
    return ButtonMouseEvent(number, Event) || QMainWindow::eventFilter(Watched, Event);
  }
  if (Event->type() == QEvent::KeyPress && FormKeyDown(Watched, *static_cast<QKeyEvent*>(Event))) {
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// Serves a caller that offers its own key presses: the function keys and Shift+Enter work as in
// this window, without asking the main window's keys first. A used key is set to 0 to tell the
// caller so; otherwise Key stays as it was.
bool TContestMainForm::ContestKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
  const bool enter = Key == Qt::Key_Return || Key == Qt::Key_Enter;
  if (Key >= Qt::Key_F1 && Key <= Qt::Key_F12) {
    F_ButtonClick(Key - Qt::Key_F1 + 1);
  } else if (enter && Shift.testFlag(Qt::ShiftModifier)) {
    AppendQSOInLog();
  } else {
    return false;
  }
  Key = 0;
  return true;
}

// setText runs the same handler as typing, so the status, the expected exchange and the call
// information follow by themselves. Setting the text already there sends no signal and changes
// nothing. SetReceivedNr works in the same way.
void TContestMainForm::SetContestCall(const QString& Call)
{
  CallContestEdit->setText(Call);
}

void TContestMainForm::SetReceivedNr(const QString& Text)
{
  RcvN1ContestEdit->setText(Text);
}

void TContestMainForm::FocusCallEdit()
{
  CallContestEdit->setFocus();
}

void TContestMainForm::FocusReceivedEdit()
{
  RcvN1ContestEdit->setFocus();
  RcvN1ContestEdit->selectAll();
}

// ---- Menu commands

void TContestMainForm::NewContestMenuClick()
{
  TSelectContestForm select(true, this);
  if (select.exec() != QDialog::Accepted) {
    return;
  }
  // The new database comes before SetContestCfgName, so if it is not made, the session keeps the
  // contest name it had.
  if (!FPeer.NewLogDatabase()) {
    return;
  }
  if (!FSession.SetContestCfgName(select.ContestName())) {
    return;
  }
  // The set-up file is dereferenced without a null test, so this line relies on SetContestCfgName
  // having succeeded just before. The result of the dialog is not looked at: the contest is opened
  // however the set-up was closed.
  TSetupContestForm form(*FSession.ContestSetupFile(), FProgramFolder, TSetupContestForm::spContest, true, this);
  form.exec();
  FSession.OpenContest(false);
}

void TContestMainForm::OpenContestMenuClick()
{
  TSelectContestForm select(false, this);
  if (select.exec() == QDialog::Accepted && FSession.SetContestCfgName(select.ContestName())) {
    FSession.OpenContest(true);
  }
}

void TContestMainForm::SetupContestMenuClick()
{
  // Without a contest set-up file there is nothing to edit, and the command does nothing.
  if (TQZIniFile* setup = FSession.ContestSetupFile()) {
    TSetupContestForm form(*setup, FProgramFolder, TSetupContestForm::spProperties, false, this);
    form.exec();
  }
}
