/*
 * Runs a frameless tool window that shows the frequencies and state of the active radio and tunes
 * it by clicks and wheel turns on the digits and by band, mode and macro buttons. GlobalCatProc
 * carries the radio's state to the labels and displays; the mouse handlers and ButtonClick carry
 * the operator's input to functions such as TuneByStep and TuneToBand. The radio is looked up
 * again at each use and may be null. Colours, digit counts and window state live in the view file,
 * button looks and macro texts in FreqFormINI.
 */
#include "station/gui/FreqForm.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/ColorButtonQZ.h"
#include "station/MacroSettings.h"
#include "station/Trx.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "station/gui/FreqLEDLabel.h"
#include "station/gui/MacrosSetupForm.h"

#include <QAction>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Becomes null by itself when the window is destroyed, so FreqForm() gives no dangling pointer
// after a close, which deletes the window.
QPointer<TFreqForm> GFreqForm;

const QString ViewSection = QStringLiteral("FreqForm");
const QString MacroSection;  // the file's section with the empty name
constexpr TColor HintColor = 0xFFFF00;
constexpr int HintMaxWidth = 200;

// Each entry joins an object name and a property. The names must match those given with
// setObjectName, and renaming an object here or there cuts it off from its stored value.
const QStringList FormProperties = {QStringLiteral("BandPanelVisibleMenu.Checked"),
                                    QStringLiteral("ModePanelVisibleMenu.Checked"),
                                    QStringLiteral("MacrosButtonVisible.Checked"),
                                    QStringLiteral("ShowButtonHintMenu.Checked"),
                                    QStringLiteral("RXFreq_SegUnvisibleShowMenu.Checked"),
                                    QStringLiteral("TXFreq_SegUnvisibleShowMenu.Checked"),
                                    QStringLiteral("FreqPanel.Height"),
                                    QStringLiteral("ReverseFreqMouseButton.Checked")};

TTrxData* ActiveRadio()
{
  return Trx() != nullptr ? Trx()->Active() : nullptr;
}

TFreqLock* ProgramFreqLock()
{
  return Trx() != nullptr ? &Trx()->FreqLock() : nullptr;
}

// Without a view file the default is returned, and WriteViewInteger drops the value, so callers
// need no check of their own.
int ReadViewInteger(const QString& Key, int Default)
{
  const TQZIniFile* view = ViewIniFile();
  return view != nullptr ? view->ReadInteger(ViewSection, Key, Default) : Default;
}

void WriteViewInteger(const QString& Key, int Value)
{
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteInteger(ViewSection, Key, Value);
  }
}

QAction* AddCheckItem(QMenu* Menu, const char* Name, const QString& Caption, bool Checked)
{
  QAction* item = Menu->addAction(Caption);
  item->setObjectName(QLatin1String(Name));
  item->setCheckable(true);
  item->setChecked(Checked);
  return item;
}

// Relies on the object names given in ArrangeDisplays: "RXFreqLabel" yields "RX", which then
// starts the setting keys and menu item names of that side.
QString Side(const TFreqLEDLabel* Display)
{
  return Display->objectName().left(2);
}

}  // namespace

TFreqForm* FreqForm()
{
  return GFreqForm.data();
}

// The order matters. Panels and menus are built before SaveRestoreFormState, as that call works on
// objects by name. The first display comes after it, because MakeDisplay reads the check of the
// "Show invisible segments" item, which the restored state may change. Captions and colours of the
// buttons wait until showEvent.
TFreqForm::TFreqForm(QWidget* Owner) : QWidget(Owner, Qt::Tool | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("FreqForm"));
  setWindowTitle(QStringLiteral("Frequency"));
  setAttribute(Qt::WA_DeleteOnClose);
  GFreqForm = this;
  FreqFormINI = std::make_unique<TQZIniFile>(DataPath(QStringLiteral("INI/FreqFormMacros.ini")));
  MainPopupMenu = new QMenu(this);
  MainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
  ModeMenu = new QMenu(this);
  ModeMenu->setObjectName(QStringLiteral("ModeMenu"));
  BuildFreqPanel();
  BuildButtonPanel();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  FreqHeightSplitter = new QSplitter(Qt::Vertical, this);
  FreqHeightSplitter->setObjectName(QStringLiteral("FreqHeightSplitter"));
  FreqHeightSplitter->setChildrenCollapsible(false);
  FreqHeightSplitter->addWidget(FreqPanel);
  FreqHeightSplitter->addWidget(ButtonPanel);
  FreqHeightSplitter->setStretchFactor(1, 1);
  layout->addWidget(FreqHeightSplitter);
  BuildMainPopupMenu();
  resize(420, 300);
  FreqHeightSplitter->setSizes({110, 190});
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, FormProperties,
                       [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  ArrangeDisplays(false);
}

// Qt deletes the child widgets only after this body has run, so the menu items and panels can
// still be read for saving here. FreqFormINI is written as well, in case something changed since
// the last edit.
TFreqForm::~TFreqForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, FormProperties);
  FreqFormINI->SaveIfChanged();
}

QLabel* TFreqForm::MakeLabel(QWidget* Parent, const char* Name, const QString& Caption)
{
  auto* label = new QLabel(Caption, Parent);
  label->setObjectName(QLatin1String(Name));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

void TFreqForm::BuildFreqPanel()
{
  FreqPanel = new QWidget(this);
  FreqPanel->setObjectName(QStringLiteral("FreqPanel"));
  FreqPanel->setAutoFillBackground(true);
  FreqPanel->setPalette(QPalette(Qt::black));
  auto* row = new QHBoxLayout(FreqPanel);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(3);

  InfoPanel = new QWidget(FreqPanel);
  InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  auto* info = new QVBoxLayout(InfoPanel);
  info->setContentsMargins(0, 0, 0, 0);
  info->setSpacing(1);
  ModeLabel = MakeLabel(InfoPanel, "ModeLabel", QString());
  ModeLabel->setStyleSheet(QStringLiteral("color: white; font-weight: bold"));
  ModeLabel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ModeLabel, &QWidget::customContextMenuRequested, this, [this] { ShowModeMenu(); });
  SplitLabel = MakeLabel(InfoPanel, "SplitLabel", QStringLiteral("Split off"));
  auto* ritXit = new QHBoxLayout;
  RitOnLabel = MakeLabel(InfoPanel, "RitOnLabel", QStringLiteral("Rit"));
  XitOnLabel = MakeLabel(InfoPanel, "XitOnLabel", QStringLiteral("Xit"));
  RitXitValueLabel = MakeLabel(InfoPanel, "RitXitValueLabel", QString());
  for (QLabel* label : {RitOnLabel, XitOnLabel, RitXitValueLabel}) {
    label->setStyleSheet(QStringLiteral("color: lime"));
    ritXit->addWidget(label);
  }
  VfoLabel = MakeLabel(InfoPanel, "VfoLabel", QString());
  VfoLabel->setStyleSheet(QStringLiteral("color: white"));
  MenuPanel = MakeLabel(InfoPanel, "MenuPanel", QStringLiteral("MENU"));
  MenuPanel->setStyleSheet(QStringLiteral("color: black; background: silver"));
  MenuPanel->setCursor(Qt::PointingHandCursor);
  info->addWidget(ModeLabel);
  info->addWidget(SplitLabel);
  info->addLayout(ritXit);
  info->addWidget(VfoLabel);
  info->addStretch(1);
  info->addWidget(MenuPanel);
  row->addWidget(InfoPanel);

  FreqGridPanel = new QWidget(FreqPanel);
  FreqGridPanel->setObjectName(QStringLiteral("FreqGridPanel"));
  auto* grid = new QVBoxLayout(FreqGridPanel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  row->addWidget(FreqGridPanel, 1);

  RXTXPanel = new QWidget(FreqPanel);
  RXTXPanel->setObjectName(QStringLiteral("RXTXPanel"));
  auto* rxtx = new QVBoxLayout(RXTXPanel);
  rxtx->setContentsMargins(0, 0, 0, 0);
  rxtx->setSpacing(2);
  RXShape = MakeLabel(RXTXPanel, "RXShape", QStringLiteral("RX"));
  RXShape->setStyleSheet(QStringLiteral("color: black; background: lime; border-radius: 4px"));
  TXShape = MakeLabel(RXTXPanel, "TXShape", QStringLiteral("TX"));
  TXShape->setStyleSheet(QStringLiteral("color: white; background: red; border-radius: 4px"));
  TrxKeyboardControlLabel = MakeLabel(RXTXPanel, "TrxKeyboardControlLabel", QStringLiteral("K"));
  TrxKeyboardControlLabel->setStyleSheet(QStringLiteral("color: yellow"));
  LockFreqLabel = MakeLabel(RXTXPanel, "LockFreqLabel", QStringLiteral("L"));
  LockFreqLabel->setToolTip(QStringLiteral("Lock RX Freq"));
  LockFreqLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
  for (QLabel* label : {RXShape, TXShape, TrxKeyboardControlLabel, LockFreqLabel}) {
    label->setFixedWidth(24);
    rxtx->addWidget(label);
  }
  rxtx->addStretch(1);
  row->addWidget(RXTXPanel);
  TXShape->hide();
  TrxKeyboardControlLabel->hide();
  LockFreqLabel->hide();
  // Presses on these go to the window: drag, dialogs, menus, the lock.
  for (QWidget* widget : std::initializer_list<QWidget*>{FreqPanel, InfoPanel, SplitLabel, VfoLabel, MenuPanel,
                                                         RXTXPanel, RXShape, TXShape, LockFreqLabel, ModeLabel}) {
    // Labels missing from the list, such as RitOnLabel, ignore presses, so Qt hands these on to
    // the parent panel, whose filter then catches them with the panel as Watched.
    widget->installEventFilter(this);
  }
}

void TFreqForm::BuildButtonPanel()
{
  ButtonPanel = new QWidget(this);
  ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
  ButtonPanel->installEventFilter(this);
  const auto group = [this](const char* Name, const QString& Title) {
    auto* box = new QGroupBox(Title, ButtonPanel);
    box->setObjectName(QLatin1String(Name));
    box->setStyleSheet(QStringLiteral("QGroupBox { margin: 0; padding: 0; }"));
    return box;
  };
  ModesGroupBox = group("ModesGroupBox", QStringLiteral("Modes"));
  BandsGroupBox = group("BandsGroupBox", QStringLiteral("Bands"));
  MacrosGroupBox = group("MacrosGroupBox", QStringLiteral("Macros"));
  // Indexed by entry.Group, so the order must follow TFreqButtonGroup; ArrangeButtonPanel uses the
  // same order for its boxes and menu items.
  const QGroupBox* boxes[] = {ModesGroupBox, BandsGroupBox, MacrosGroupBox};
  for (const TFreqButtonDefault& entry : FreqButtonDefaults()) {
    auto* button = new TColorButtonQZ(const_cast<QGroupBox*>(boxes[entry.Group]));
    button->setObjectName(entry.Name);
    button->setText(entry.Caption);
    button->setFocusPolicy(Qt::NoFocus);
    // The right button opens the editor through eventFilter. This policy keeps a context menu
    // request from being passed on to the parent as well.
    button->setContextMenuPolicy(Qt::PreventContextMenu);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, [this, button] { ButtonClick(button); });
    // Buttons keeps the order of FreqButtonDefaults(), and ReadButtonLooks depends on it when it
    // pairs Buttons[i] with entry i.
    Buttons.push_back(button);
  }
}

void TFreqForm::BuildMainPopupMenu()
{
  const auto panelItem = [this](const char* Name, const QString& Caption) {
    QAction* item = AddCheckItem(MainPopupMenu, Name, Caption, true);
    // Connected after AddCheckItem has set the first check. Otherwise the handler would run while
    // some of the three item pointers it reads are still null.
    connect(item, &QAction::toggled, this, [this] {
      ArrangeButtonPanel();
      RefreshMinimumSize();
    });
    return item;
  };
  ModePanelVisibleMenu = panelItem("ModePanelVisibleMenu", QStringLiteral("Mode panel visible"));
  BandPanelVisibleMenu = panelItem("BandPanelVisibleMenu", QStringLiteral("Band panel visible"));
  MacrosButtonVisible = panelItem("MacrosButtonVisible", QStringLiteral("Macros button panel visible"));
  MainPopupMenu->addSeparator();
  ShowButtonHintMenu = AddCheckItem(MainPopupMenu, "ShowButtonHintMenu", QStringLiteral("Show button hint"), true);
  ReverseFreqMouseButton =
      AddCheckItem(MainPopupMenu, "ReverseFreqMouseButton",
                   QStringLiteral("Left mouse button - Freq down, Right mouse button - Freq up"), false);
  MainPopupMenu->addSeparator();
  AddDisplayMenu(QStringLiteral("RX"));
  MainPopupMenu->addSeparator();
  AddDisplayMenu(QStringLiteral("TX"));
  // AddDisplayMenu returns no pointers, so the two items are picked up by the names it built, "RX"
  // or "TX" followed by "Freq_" and the item's own name.
  RXFreq_SegUnvisibleShowMenu = findChild<QAction*>(QStringLiteral("RXFreq_SegUnvisibleShowMenu"));
  TXFreq_SegUnvisibleShowMenu = findChild<QAction*>(QStringLiteral("TXFreq_SegUnvisibleShowMenu"));
}

// The five display items of one side ("RX" or "TX").
void TFreqForm::AddDisplayMenu(const QString& Side)
{
  const QString prefix = Side + QStringLiteral("Freq: ");
  const QString name = Side + QStringLiteral("Freq_");
  const auto add = [&](const char* Item, const char* Caption) {
    QAction* action = MainPopupMenu->addAction(prefix + QLatin1String(Caption));
    action->setObjectName(name + QLatin1String(Item));
    return action;
  };
  connect(add("VisibleSegColorMenu", "Visible segments color"), &QAction::triggered, this,
          [this, Side] { PickColor(Side, "VisibleSegColor", 0x0000FF); });
  connect(add("UnvisibleSegColorMenu", "Invisible segments color"), &QAction::triggered, this,
          [this, Side] { PickColor(Side, "UnvisibleSegColor", clSilver); });
  connect(add("BackColorMenu", "Back color"), &QAction::triggered, this,
          [this, Side] { PickColor(Side, "BackColor", clBlack); });
  QAction* show = add("SegUnvisibleShowMenu", "Show invisible segments");
  show->setCheckable(true);
  show->setChecked(true);
  connect(show, &QAction::toggled, this, [this, Side] {
    if (TFreqLEDLabel* display = DisplayOfSide(Side)) {
      ApplyDisplaySettings(display);
    }
  });
  connect(add("NumCountMenu", "Number of digits in Freq (8..10)"), &QAction::triggered, this,
          [this, Side] { AskDigits(Side); });
}

TFreqLEDLabel* TFreqForm::DisplayOfSide(const QString& Side) const
{
  return Side == QLatin1String("TX") ? TXFreqLabel : RXFreqLabel;
}

void TFreqForm::PickColor(const QString& Side, const char* Key, TColor Default)
{
  const QString key = Side + QLatin1String(Key);
  const QColor chosen = QColorDialog::getColor(ColorToQColor(ReadViewInteger(key, Default)), this);
  // A cancelled colour dialog returns an invalid colour; the stored one is then kept.
  if (!chosen.isValid()) {
    return;
  }
  WriteViewInteger(key, QColorToColor(chosen));
  if (qstrcmp(Key, "UnvisibleSegColor") == 0) {
    findChild<QAction*>(Side + QStringLiteral("Freq_SegUnvisibleShowMenu"))->setChecked(false);
  }
  // The TX display is missing while both frequencies are equal. The new value is in the view file
  // by then, and MakeDisplay applies it when the display is next made.
  if (TFreqLEDLabel* display = DisplayOfSide(Side)) {
    ApplyDisplaySettings(display);
  }
}

// The input dialog keeps the number between FreqMinDigits and FreqMaxDigits. On Cancel ok stays
// false and neither the file nor the display is touched.
void TFreqForm::AskDigits(const QString& Side)
{
  const QString key = Side + QStringLiteral("NumCount");
  bool ok = false;
  const int digits =
      QInputDialog::getInt(this, QStringLiteral("Segment thick"), QStringLiteral("Segment thick"),
                           ReadViewInteger(key, FreqDefaultDigits), FreqMinDigits, FreqMaxDigits, 1, &ok);
  if (!ok) {
    return;
  }
  WriteViewInteger(key, digits);
  if (TFreqLEDLabel* display = DisplayOfSide(Side)) {
    ApplyDisplaySettings(display);
  }
}

// The object name has to be set before ApplyDisplaySettings, which takes the side from it. The two
// callbacks turn a position on the display into a tuning step; a step of 0 means the position
// belongs to no digit to tune, and nothing happens.
TFreqLEDLabel* TFreqForm::MakeDisplay(const QString& Name)
{
  auto* display = new TFreqLEDLabel(FreqGridPanel);
  display->setObjectName(Name);
  ApplyDisplaySettings(display);
  display->OnMouseDown = [this](TFreqLEDLabel* Sender, Qt::MouseButton Button, int X) {
    const quint64 step = FreqDigitStep(Sender->width(), Sender->Digits(), X);
    const bool reverse = ReverseFreqMouseButton->isChecked();
    if (step != 0 && (Button == Qt::LeftButton || Button == Qt::RightButton)) {
      // The comparison swaps the directions when the menu item is checked. Unchecked, left gives
      // true != false, so up, and right gives down; checked, left gives true != true, so down, and
      // right gives up.
      DisplayStep(Sender, step, (Button == Qt::LeftButton) != reverse);
    }
  };
  display->OnMouseWheel = [this](TFreqLEDLabel* Sender, bool Up) {
    // The wheel callback brings no position, so the digit is found from where the mouse pointer is
    // now.
    const QPoint at = Sender->mapFromGlobal(QCursor::pos());
    const quint64 step = FreqDigitStep(Sender->width(), Sender->Digits(), at.x());
    if (step != 0) {
      DisplayStep(Sender, step, Up);
    }
  };
  qobject_cast<QVBoxLayout*>(FreqGridPanel->layout())->addWidget(display, 1);
  return display;
}

// Safe to call again at each change of a setting, as it rereads them from the view file. An
// unchecked show item passes clNone for the unlit segments and leaves their stored colour alone; a
// missing item counts as checked.
void TFreqForm::ApplyDisplaySettings(TFreqLEDLabel* Display)
{
  const QString side = Side(Display);
  const QAction* show = findChild<QAction*>(side + QStringLiteral("Freq_SegUnvisibleShowMenu"));
  const TColor unlit = ReadViewInteger(side + QStringLiteral("UnvisibleSegColor"), clSilver);
  Display->SetDigits(ReadViewInteger(side + QStringLiteral("NumCount"), FreqDefaultDigits));
  Display->SetColors(ReadViewInteger(side + QStringLiteral("VisibleSegColor"), 0x0000FF),
                     show == nullptr || show->isChecked() ? unlit : clNone,
                     ReadViewInteger(side + QStringLiteral("BackColor"), clBlack));
}

// The RX display is made once and stays; the TX display lives only while Split is true. Its
// pointer must go back to null after the delete, because DisplayOfSide, DisplayStep and
// GlobalCatProc use it to tell whether the display exists. Repeated calls with the same Split
// change nothing.
void TFreqForm::ArrangeDisplays(bool Split)
{
  if (RXFreqLabel == nullptr) {
    RXFreqLabel = MakeDisplay(QStringLiteral("RXFreqLabel"));
  }
  if (Split && TXFreqLabel == nullptr) {
    TXFreqLabel = MakeDisplay(QStringLiteral("TXFreqLabel"));
  } else if (!Split && TXFreqLabel != nullptr) {
    delete TXFreqLabel;
    TXFreqLabel = nullptr;
  }
}

// Copies the active radio's state to the window. With no radio it returns early, and the displays
// and labels keep what they showed last.
void TFreqForm::GlobalCatProc()
{
  ModeChangeProc();
  const TTrxData* radio = ActiveRadio();
  if (radio == nullptr) {
    return;
  }
  // The second display depends on the two frequencies being different, not on SplitOn(), which
  // sets only the label below. This must run before the values are set, as it makes or deletes the
  // display. The radio's numbers are divided by 1000, so 14025300 is passed on as 14025.3.
  ArrangeDisplays(radio->TrxFreqTx() != radio->TrxFreqRx());
  RXFreqLabel->SetValue(double(radio->TrxFreqRx()) / 1000.0);
  if (TXFreqLabel != nullptr) {
    TXFreqLabel->SetValue(double(radio->TrxFreqTx()) / 1000.0);
  }
  TXShape->setVisible(radio->TxOn());
  RXShape->setVisible(!radio->TxOn());
  SplitLabel->setText(radio->SplitOn() ? QStringLiteral("Split on") : QStringLiteral("Split off"));
  SplitLabel->setStyleSheet(radio->SplitOn() ? QStringLiteral("color: red") : QStringLiteral("color: yellow"));
  RitOnLabel->setVisible(radio->RitOn());
  XitOnLabel->setVisible(radio->XitOn());
  RitXitValueLabel->setVisible(radio->RitOn() || radio->XitOn());
  RitXitValueLabel->setText(RitXitText(radio->RitOn(), radio->RitOffset(), radio->XitOn(), radio->XitOffset()));
  const QString vfo = VfoText(radio->Vfo());
  VfoLabel->setText(vfo);
  VfoLabel->setVisible(!vfo.isEmpty());
}

void TFreqForm::ModeChangeProc()
{
  if (const TTrxData* radio = ActiveRadio()) {
    ModeLabel->setText(ModeLabelText(*radio));
  }
}

void TFreqForm::ShowLockSign(bool Locked)
{
  LockFreqLabel->setVisible(Locked);
}

// Any display other than the current TX one tunes the receive side. The lock may be null here,
// when Trx() is null, but then there is no radio either and TuneByStep is not reached.
void TFreqForm::DisplayStep(TFreqLEDLabel* Display, quint64 Step, bool Up)
{
  if (TTrxData* radio = ActiveRadio()) {
    TuneByStep(*radio, Display == TXFreqLabel, Step, Up, ProgramFreqLock());
  }
}

// Takes caption, colour and font of each button from FreqFormINI, with the caption from
// FreqButtonDefaults() as the fallback. Called on show and after an edit; a change made in the
// file alone is not seen until then.
void TFreqForm::ReadButtonLooks()
{
  for (size_t i = 0; i < Buttons.size(); ++i) {
    TColorButtonQZ* button = Buttons[i];
    const QString name = button->objectName();
    button->setText(ReadMacroCaption(FreqFormINI.get(), MacroSection, name, FreqButtonDefaults()[i].Caption, 0));
    const TColor color = ReadMacroColor(FreqFormINI.get(), MacroSection, name, 0);
    button->SetColor(color);
    button->SetOnMouseColor(color);
    TFontQZ font;
    ReadMacroFont(FreqFormINI.get(), MacroSection, name, font, 0);
    button->setFont(FontToQFont(font));
    // A QFont carries no colour, so the font's colour has to reach the button through its palette.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, ColorToQColor(font.Color));
    button->setPalette(palette);
  }
}

// Stacks the checked groups from top to bottom and places their buttons by hand, as ButtonPanel
// has no layout. It must therefore run again after each change of the panel's size or of the
// checked groups; eventFilter and the menu items see to that.
void TFreqForm::ArrangeButtonPanel()
{
  std::vector<TFreqButtonGroup> visible;
  QGroupBox* boxes[] = {ModesGroupBox, BandsGroupBox, MacrosGroupBox};
  const QAction* items[] = {ModePanelVisibleMenu, BandPanelVisibleMenu, MacrosButtonVisible};
  for (int g = 0; g < FreqButtonGroupCount; ++g) {
    // The menu check decides rather than isVisible(), which is false for a child as long as the
    // window itself is hidden.
    boxes[g]->setVisible(items[g]->isChecked());
    if (items[g]->isChecked()) {
      visible.push_back(TFreqButtonGroup(g));
    }
  }
  ButtonPanel->setVisible(!visible.empty());
  const std::vector<int> heights = FreqGroupHeights(ButtonPanel->height(), visible);
  const std::vector<int> columns = FreqColumnWidths(ButtonPanel->width());
  int top = 0;
  // heights counts the visible groups only, while boxes counts all of them. With the mode group
  // hidden, heights[0] belongs to boxes[1].
  for (size_t v = 0; v < visible.size(); ++v) {
    QGroupBox* box = boxes[visible[v]];
    box->setGeometry(0, top, ButtonPanel->width(), heights[v]);
    top += heights[v];
    const int rows = FreqGroupRows(visible[v]);
    const int rowHeight = (heights[v] - FreqGroupCaptionHeight) / rows;
    int index = 0;
    // findChildren returns the buttons in the order of their creation, which is the order of
    // FreqButtonDefaults(), so the grid fills row by row in table order.
    for (TColorButtonQZ* button : box->findChildren<TColorButtonQZ*>()) {
      const int row = index / FreqButtonColumns, column = index % FreqButtonColumns;
      int x = 1;
      for (int c = 0; c < column; ++c) {
        x += columns[c];
      }
      const int y = FreqGroupCaptionHeight + row * rowHeight;
      // The last row takes the pixels lost in the division. If a group were 100 high with a
      // caption of 15 and 4 rows, rowHeight would be 85 / 4 = 21; the last row would start at 15 +
      // 63 = 78 and be 22 high, ending exactly at 100.
      const int h = row == rows - 1 ? heights[v] - y : rowHeight;
      button->setGeometry(x, y, columns[column], h);
      ++index;
    }
  }
}

// The least height depends on which groups are checked, so this has to follow each change of the
// three panel items.
void TFreqForm::RefreshMinimumSize()
{
  setMinimumSize(FreqFormMinWidth,
                 FreqFormMinHeight(ModePanelVisibleMenu->isChecked(), BandPanelVisibleMenu->isChecked(),
                                   MacrosButtonVisible->isChecked()));
}

void TFreqForm::ButtonClick(TColorButtonQZ* Button)
{
  TTrxData* radio = ActiveRadio();
  if (radio == nullptr) {
    return;
  }
  // The start of the object name selects the kind of action, so the names in FreqButtonDefaults()
  // must keep their prefixes. TuneToBand and ModeButtonClick are given the caption the button
  // shows at that moment. Macro lines are read at each click, so an edited macro needs no reload.
  const QString name = Button->objectName();
  if (name.startsWith(QLatin1String("Band"))) {
    TuneToBand(*radio, Button->text());
  } else if (name.startsWith(QLatin1String("Mode"))) {
    ModeButtonClick(*radio, Button->text());
  } else if (name.startsWith(QLatin1String("Macros"))) {
    QStringList lines;
    ReadMacroText(FreqFormINI.get(), MacroSection, name, lines, 0);
    RunFreqMacro(*radio, lines, [this](const QString& Command) { emit KeyCommand(Command); });
  }
}

// Opens the shared macro editor on this button and blocks until it is closed. Whatever way it was
// closed, the file is then saved if changed and the looks of all buttons are read again.
void TFreqForm::EditButton(TColorButtonQZ* Button)
{
  const QString name = Button->objectName();
  TFontQZ font;
  ReadMacroFont(FreqFormINI.get(), MacroSection, name, font, 0);
  TMacrosSetupForm editor(this, font, QString(), Button->text(), name, MacroSection, FreqFormINI.get());
  const std::initializer_list<QWidget*> notUsed = {editor.WithKeyLabel, editor.ShiftKeyComboBox,
                                                   editor.MacrosCategoryComboBox, editor.MacrosListBox,
                                                   editor.InfoLabel2};
  for (QWidget* widget : notUsed) {
    if (widget != nullptr) {
      widget->hide();
    }
  }
  // Band and mode buttons keep their function: only their looks change.
  if (!name.startsWith(QLatin1String("Macros"))) {
    editor.MacrosMemo->setEnabled(false);
    QPalette palette = editor.MacrosMemo->palette();
    palette.setColor(QPalette::Base, ColorToQColor(clBtnFace));
    editor.MacrosMemo->setPalette(palette);
    editor.ButtonCaptionEdit->setFocus();
  }
  // Narrows the editor to end 13 pixels right of the memo, now that the controls beyond it are
  // hidden. A memo at x = 10 that is 300 wide gives a width of 323.
  editor.resize(editor.MacrosMemo->mapTo(&editor, QPoint(0, 0)).x() + editor.MacrosMemo->width() + 13, editor.height());
  editor.exec();
  FreqFormINI->SaveIfChanged();
  ReadButtonLooks();
}

QString TFreqForm::ButtonHint(const TColorButtonQZ* Button) const
{
  const QString text = ReadMacroString(FreqFormINI.get(), MacroSection, Button->objectName(), 0);
  return text.isEmpty() ? QStringLiteral("nil") : text;
}

void TFreqForm::ShowModeMenu()
{
  TTrxData* radio = ActiveRadio();
  if (radio == nullptr) {
    return;
  }
  // The menu is rebuilt at each opening, so the check marks follow the radio's present mode. A
  // mark that Qt toggles when an item is chosen does not last either.
  ModeMenu->clear();
  QAction* bandMap = ModeMenu->addAction(QStringLiteral("Band Map"));
  bandMap->setCheckable(true);
  bandMap->setChecked(radio->ModeFrom() == mfBandMap);
  ModeMenu->addSeparator();
  QStringList modes;
  FillModeList(modes, true);
  for (const QString& mode : modes) {
    QAction* item = ModeMenu->addAction(mode);
    item->setCheckable(true);
    item->setChecked(mode == radio->TrxModeName());
  }
  QAction* chosen = ModeMenu->exec(QCursor::pos());
  // exec() runs its own event loop, during which the active radio may change or go away. It is
  // fetched again so that the choice goes to the radio active now; a dismissed menu gives null.
  if (chosen == nullptr || (radio = ActiveRadio()) == nullptr) {
    return;
  }
  radio->SetModeFrom(mfManual);
  if (chosen == bandMap) {
    SetBandMapMode(*radio);
  } else {
    radio->SetModeName(chosen->text(), radio->TrxFreqTx());
  }
}

// Brings a window that may have been hidden for a while up to date. The minimum size is set before
// the buttons are arranged, as it may enlarge the window and with it ButtonPanel. The timer and
// lock objects may be absent, and their signs then stay hidden.
void TFreqForm::showEvent(QShowEvent* Event)
{
  QWidget::showEvent(Event);
  if (const QScreen* screen = this->screen()) {
    setMaximumHeight(screen->availableGeometry().height());
  }
  RestoreFormStyleState(this, ViewIniFile());
  GlobalCatProc();
  ReadButtonLooks();
  RefreshMinimumSize();
  ArrangeButtonPanel();
  TrxKeyboardControlLabel->setVisible(TimersZelqo() != nullptr && TimersZelqo()->TrxControlTimer.isActive());
  const TFreqLock* lock = ProgramFreqLock();
  ShowLockSign(lock != nullptr && lock->Locked);
}

void TFreqForm::closeEvent(QCloseEvent* Event)
{
  // Done while the window still exists: WA_DeleteOnClose destroys it after an accepted close, and
  // the destructor then saves its state.
  SyncFormMenuChecks(this, false);
  QWidget::closeEvent(Event);
}

// Handles presses and double clicks on everything except the buttons, and returns true when the
// event is used up. Watched is the widget that was hit, or the window itself when called from
// mousePressEvent. Qt reports the first press of a double click as a normal press, so the press
// branch runs before the double click arrives.
bool TFreqForm::HandleBodyMouse(QObject* Watched, QMouseEvent* Event)
{
  switch (Event->type()) {
    case QEvent::MouseButtonDblClick:
      if (Watched == RXTXPanel || Watched == LockFreqLabel || Watched == RXShape || Watched == TXShape) {
        TTrxData* radio = ActiveRadio();
        TFreqLock* lock = ProgramFreqLock();
        if (radio != nullptr && lock != nullptr) {
          ToggleFreqLock(*radio, *lock);
          // The sign is taken from the lock after the call rather than flipped here, so it shows
          // what ToggleFreqLock really left.
          ShowLockSign(lock->Locked);
        }
        return true;
      }
      return false;
    case QEvent::MouseButtonPress:
      if (Event->button() == Qt::LeftButton && Watched == MenuPanel) {
        MainPopupMenu->popup(Event->globalPosition().toPoint());
        return true;
      }
      if (Event->button() == Qt::RightButton) {
        if (Watched == ModeLabel) {
          return false;
        }
        emit BandModeSelectWanted();
        return true;
      }
      if (Event->button() == Qt::LeftButton) {
        // The window system moves the window, unless "Lock windows" holds it.
        const QWidget* main = ApplicationMainForm();
        // The item is looked up by name in the main window. If either is missing, the window can
        // be moved. windowHandle() is null until the native window exists.
        const QAction* locked = main ? main->findChild<QAction*>(QStringLiteral("LockWindowsMenu")) : nullptr;
        if ((locked == nullptr || !locked->isChecked()) && windowHandle() != nullptr) {
          windowHandle()->startSystemMove();
        }
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Gets presses that no filtered widget used. Passing the window as Watched matches none of the
// special labels, so a left press moves it and a right press asks for the band and mode selection.
void TFreqForm::mousePressEvent(QMouseEvent* Event)
{
  HandleBodyMouse(this, Event);
}

bool TFreqForm::eventFilter(QObject* Watched, QEvent* Event)
{
  const QEvent::Type type = Event->type();
  // Returns false so that the panel still handles its own resize. Presses on the bare panel do not
  // stop here; they go on to HandleBodyMouse below.
  if (Watched == ButtonPanel && type == QEvent::Resize) {
    ArrangeButtonPanel();
    return false;
  }
  if (auto* button = qobject_cast<TColorButtonQZ*>(Watched)) {
    if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(Event)->button() == Qt::RightButton) {
      // Returning true after this keeps the right press from the button itself. Left presses pass
      // through and end in clicked and ButtonClick.
      EditButton(button);
      return true;
    }
    if (type == QEvent::ToolTip) {
      if (ShowButtonHintMenu->isChecked()) {
        const QString color = ColorToQColor(HintColor).name();
        // The hint is escaped so that a "<" in a macro shows as a character instead of starting a
        // tag. Colour and hint go into one arg() call, which fills both places in a single pass; a
        // "%1" inside the macro text is therefore left as it is.
        QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(),
                           QStringLiteral("<table width=%1 bgcolor=%2><tr><td>%3</td></tr></table>")
                               .arg(HintMaxWidth)
                               .arg(color, ButtonHint(button).toHtmlEscaped()),
                           button);
      }
      // The event is used up even with hints switched off, so no other tooltip appears in their
      // place.
      return true;
    }
    return false;
  }
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    return HandleBodyMouse(Watched, static_cast<QMouseEvent*>(Event));
  }
  return QWidget::eventFilter(Watched, Event);
}
