#include "station/gui/CWForm.h"

#include "Utils/ColorFontText.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/ColorButtonQZ.h"
#include "controls/gui/EditQZ.h"
#include "station/CWKeyerServer.h"
#include "station/CWModes.h"
#include "station/MacroSettings.h"
#include "station/Macros.h"
#include "station/Trx.h"
#include "station/WinKey2.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "station/gui/MacroButtons.h"
#include "station/gui/WinKey2SetupForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>

namespace {

const QString FormSection = QStringLiteral("CWForm");
const QString MacrosSection = QStringLiteral("CWMacros");
const QString DefaultAutoCQ = QStringLiteral("[TX]CQ CQ CQ DE [MYCALL] CQ CQ CQ DE [MYCALL] PSE K[RXANDCLEAR]");

TCWForm*& CWFormInstance()
{
  static TCWForm* form = nullptr;
  return form;
}

bool KeyingServerPort(TCWPTTPortType Type)
{
  switch (Type) {
    case cwpttCOMPort:
    case cwpttLPTPort:
    case cwpttLPTVrel:
    case cwpttRadioPort:
    case cwpttOmniRig:
    case cwpttOmniRig_v2:
      return true;
    default:
      return false;
  }
}

const char* const NumberStyleNames[] = {
    "01234567890",         "T1234567890 (leading T)", "O1234567890 (leading O)",
    "T123456789T (all T)", "O123456789O (all O)",     "T12345678NT (NT)",
    "O12345678NO (ON)",    "TA2345678NT (TAN)",       "TA234E678NT (TAEN)",
    "TAU34E67DNT",
};

void RemoveAll(QString& S, const QString& Group)
{
  S.remove(Group, Qt::CaseInsensitive);
}

// The groups of a TCI or Hamlib text the radio cannot resolve itself.
void ReplaceGroup(QString& S, const QString& Name, const QString& Value)
{
  S.replace(QLatin1Char('[') + Name + QLatin1Char(']'), Value);
}

// "{...}" groups with their digits cut by the window's style.
QString CutNumberGroups(const QString& S, int Style)
{
  QString result;
  for (int i = 0; i < S.size(); ++i) {
    if (S[i] != QLatin1Char('{')) {
      result += S[i];
      continue;
    }
    int close = int(S.indexOf(QLatin1Char('}'), i + 1));
    if (close < 0) {
      close = int(S.size());
    }
    bool leading = i == 0 || S[i - 1] == QLatin1Char(' ');
    for (int j = i + 1; j < close; ++j) {
      result += CutNumber(S[j], Style, leading);
      leading = S[j] == QLatin1Char(' ');
    }
    i = close;
  }
  return result;
}

// The window's settings kept in the view with its place.
const QStringList& CWFormPropList()
{
  static const QStringList list = [] {
    QStringList props = {QStringLiteral("DashLengthEdit.Value"),
                         QStringLiteral("DashDotDelayEdit.Value"),
                         QStringLiteral("LetterDelayEdit.Value"),
                         QStringLiteral("TxWindow.Font"),
                         QStringLiteral("TxWindow.Color"),
                         QStringLiteral("TopPanel.Height"),
                         QStringLiteral("BottomPanel.Height"),
                         QStringLiteral("ShowSecondButtonsLineMenu.Checked"),
                         QStringLiteral("ShowThridButtonsLineMenu.Checked"),
                         QStringLiteral("AutoSendMenu.Checked"),
                         QStringLiteral("ESCCloseWindowMenu.Checked"),
                         QStringLiteral("ESCClearSendQueueMenu.Checked")};
    for (int i = 0; i < 10; ++i) {
      props << QStringLiteral("NumberStyle%1Menu.Checked").arg(i);
    }
    props << QStringLiteral("ClearRXMenu.Checked") << QStringLiteral("ClearNothingTransmitMenu.Checked")
          << QStringLiteral("ShowButtonHintMenu.Checked");
    return props;
  }();
  return list;
}

// "Paste (Split into groups)": blanks and line breaks out, then groups of
// five characters, ten groups a line.
QString SplitIntoGroups(const QString& Text)
{
  QString plain = Text;
  plain.remove(QRegularExpression(QStringLiteral("\\s")));
  QString result;
  for (int i = 0; i < plain.size(); i += 5) {
    if (i > 0) {
      result += (i / 5) % 10 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    result += plain.mid(i, 5);
  }
  return result;
}

}  // namespace

TCWForm* CWForm()
{
  return CWFormInstance();
}

TCWForm::TCWForm(TCWFormPeer& Peer, QWidget* Owner) : TCaptionPanelForm(Owner, Qt::Tool), FPeer(Peer)
{
  setObjectName(QStringLiteral("CWForm"));
  SetCaption(QStringLiteral("CW"));
  CreateControls();
  CreateMenus();
  if (const TQZIniFile* file = MacroFile()) {
    FTXDelay = file->ReadInteger(FormSection, QStringLiteral("TXDelay_Value"), 200);
    FRXDelay = file->ReadInteger(FormSection, QStringLiteral("RXDelay_Value"), 0);
    FCountSymbolToTx = file->ReadInteger(FormSection, QStringLiteral("CountSymbolToTx_Value"), 1);
    FSendTextColor = ColorToQColor(file->ReadInteger(FormSection, QStringLiteral("SendTextColor"), 12632256));
    FAutoCQInt = file->ReadInteger(MacrosSection, QStringLiteral("AutoCQInt"), 10);
  }
  // Restored before the style is read: the checked style item decides it.
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, CWFormPropList());
  if (const QAction* style = NumberStyleGroup->checkedAction()) {
    FNumberStyle = style->data().toInt();
  }
  FMacrosAfterRX = 0;
  SetTxPosition(0);
  CWFormInstance() = this;
  CWSendWindow() = this;
  FMacroButtonWindow = AddMacroButtonWindow([this](quint32 Mods) { SetButtonCaption(Mods); });
  resize(420, 230);
}

TCWForm::~TCWForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, CWFormPropList());
  RemoveMacroButtonWindow(FMacroButtonWindow);
  for (int radio = 1; radio <= 2; ++radio) {
    if (Trx()) {
      Trx()->GetData(radio)->StopTXThread();
    }
  }
  CWSendWindow() = nullptr;
  CWFormInstance() = nullptr;
}

TColorButtonQZ* TCWForm::NewButton(QWidget* Parent, const QString& Caption)
{
  auto* button = new TColorButtonQZ(Parent);
  button->setText(Caption);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

void TCWForm::CreateControls()
{
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(1);
  FTopPanel = new QWidget(central);
  FTopPanel->setObjectName(QStringLiteral("TopPanel"));
  auto* grid = new QGridLayout(FTopPanel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  for (int i = 0; i < 12; ++i) {
    Buttons[i] = NewButton(FTopPanel, QStringLiteral("F%1").arg(i + 1));
    Buttons[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    Buttons[i]->setMinimumHeight(22);
    grid->addWidget(Buttons[i], i / 4, i % 4);
    connect(Buttons[i], &QPushButton::clicked, this, [this, i] { FunctionKeyClick(i); });
    Buttons[i]->installEventFilter(this);
  }
  layout->addWidget(FTopPanel);
  TxWindow = new TEditQZ(central);
  TxWindow->setObjectName(QStringLiteral("TxWindow"));
  TxWindow->SetWordWrap(true);
  TxWindow->CursorAftertReadOnlyPos = true;
  TxWindow->SetCharCase(ecUpperCase);
  TxWindow->setMinimumHeight(60);
  TxWindow->OnMouseUp = [this](TEditQZ*, QMouseEvent*) {
    if (FPause) {
      SetTxPosition(TxWindow->TextPosition());
    }
  };
  TxWindow->OnKeyDown = [this](TEditQZ*, int& Key, Qt::KeyboardModifiers Shift) { TxWindowKeyDown(Key, Shift); };
  TxWindow->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TxWindow, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { TxWindowMenu->popup(TxWindow->mapToGlobal(Pos)); });
  layout->addWidget(TxWindow, 1);
  auto* bottom = new QWidget(central);
  bottom->setObjectName(QStringLiteral("BottomPanel"));
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  auto timingBox = [bottom, row](const QString& Hint, double Min, double Max, double Value) {
    auto* box = new QDoubleSpinBox(bottom);
    box->setRange(Min, Max);
    box->setSingleStep(0.1);
    box->setDecimals(2);
    box->setValue(Value);
    box->setToolTip(Hint);
    row->addWidget(box);
    return box;
  };
  DashLengthEdit = timingBox(QStringLiteral("Dash/Dot"), 3.0, 5.0, 3.25);
  DashDotDelayEdit = timingBox(QStringLiteral("Dash/Dot Delay"), 1.0, 3.0, 1.0);
  LetterDelayEdit = timingBox(QStringLiteral("Letter Delay"), 2.0, 10.0, 3.0);
  DashLengthEdit->setObjectName(QStringLiteral("DashLengthEdit"));
  DashDotDelayEdit->setObjectName(QStringLiteral("DashDotDelayEdit"));
  LetterDelayEdit->setObjectName(QStringLiteral("LetterDelayEdit"));
  WinKeyButton = NewButton(bottom, QStringLiteral("WinKey"));
  // After OK the radio reopens its CW and PTT ports: a new keyer driver
  // loads the new settings.
  connect(WinKeyButton, &QPushButton::clicked, this, [this] {
    TTrxData* radio = Radio();
    if (radio && ShowWinKey2Setup(this, radio->NumberRadio())) {
      radio->CloseCwPtt();
      radio->OpenCwPtt();
    }
  });
  row->addWidget(WinKeyButton);
  SpeedEdit = new QSpinBox(bottom);
  SpeedEdit->setObjectName(QStringLiteral("SpeedEdit"));
  SpeedEdit->setToolTip(QStringLiteral("Speed cpm"));
  SpeedEdit->setRange(30, 800);
  SpeedEdit->setSingleStep(5);
  SpeedEdit->setValue(100);
  row->addWidget(SpeedEdit);
  connect(SpeedEdit, qOverload<int>(&QSpinBox::valueChanged), this, [this] { SpeedEditChange(); });
  for (QDoubleSpinBox* box : {DashLengthEdit, DashDotDelayEdit, LetterDelayEdit}) {
    connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { SpeedEditChange(); });
  }
  ButtonTX = NewButton(bottom, QStringLiteral("TX"));
  ButtonCQ = NewButton(bottom, QStringLiteral("CQ"));
  ButtonESC = NewButton(bottom, QStringLiteral("ESC"));
  ButtonTune = NewButton(bottom, QStringLiteral("Tune"));
  for (TColorButtonQZ* button : {ButtonTX, ButtonCQ, ButtonESC, ButtonTune}) {
    row->addWidget(button, 1);
    button->installEventFilter(this);
  }
  ButtonCQ->setToolTip(QStringLiteral("Start Auto CQ"));
  connect(ButtonTX, &QPushButton::clicked, this, [this] { TXClick(); });
  connect(ButtonESC, &QPushButton::clicked, this, [this] { EscClick(); });
  connect(ButtonCQ, &QPushButton::clicked, this, [this] {
    if (AutoCQ()) {
      SetAutoCQ(false);
    } else {
      HotKeys(1001);
    }
  });
  connect(ButtonTune, &QPushButton::clicked, this, [this] {
    if (TTrxData* radio = Radio()) {
      radio->SetTune(!radio->Tune());
      TxOnChangeProc();
    }
  });
  layout->addWidget(bottom);
  setCentralWidget(central);
  AutoCQTimer = new QTimer(this);
  AutoCQTimer->setInterval(1000);
  connect(AutoCQTimer, &QTimer::timeout, this, [this] { AutoCQTimerStep(); });
  AutoStartCWTimer = new QTimer(this);
  AutoStartCWTimer->setInterval(50);
  connect(AutoStartCWTimer, &QTimer::timeout, this, [this] { AutoStartCWTimerStep(); });
}

void TCWForm::CreateMenus()
{
  QMenuBar* bar = menuBar();
  QMenu* menu = bar->addMenu(QStringLiteral("Setup"));
  menu->addAction(QStringLiteral("Font window"), this, [this] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, TxWindow->font(), this);
    if (ok) {
      TxWindow->setFont(font);
    }
  });
  menu->addAction(QStringLiteral("Сolor for sent text"), this, [this] {
    const QColor color = QColorDialog::getColor(FSendTextColor, this);
    if (color.isValid() && MacroFile()) {
      FSendTextColor = color;
      MacroFile()->WriteInteger(FormSection, QStringLiteral("SendTextColor"), QColorToColor(color));
      PaintSent(0, TxPosition(), true);
    }
  });
  menu->addAction(QStringLiteral("Color window"), this, [this] {
    const QColor color = QColorDialog::getColor(TxWindow->Color(), this);
    if (color.isValid()) {
      TxWindow->SetColor(color);
    }
  });
  QAction* txDelay = menu->addAction(QStringLiteral("TX Delay"), this, [this] {
    bool ok = false;
    const int value = QInputDialog::getInt(this, QStringLiteral("TX Delay"), QStringLiteral("TX Delay \r\nin msec."),
                                           FTXDelay, 0, 1000, 100, &ok);
    if (ok && MacroFile()) {
      FTXDelay = value;
      MacroFile()->WriteInteger(FormSection, QStringLiteral("TXDelay_Value"), value);
    }
  });
  QAction* rxDelay = menu->addAction(QStringLiteral("RX Delay"), this, [this] {
    bool ok = false;
    const int value = QInputDialog::getInt(this, QStringLiteral("RX Delay"), QStringLiteral("RX Delay \r\nin msec."),
                                           FRXDelay, 0, 1000, 100, &ok);
    if (ok && MacroFile()) {
      FRXDelay = value;
      MacroFile()->WriteInteger(FormSection, QStringLiteral("RXDelay_Value"), value);
    }
  });
  QMenu* styles = menu->addMenu(QStringLiteral("Number Style"));
  NumberStyleGroup = new QActionGroup(this);
  for (int i = 0; i < 10; ++i) {
    QAction* item = styles->addAction(QLatin1String(NumberStyleNames[i]));
    item->setObjectName(QStringLiteral("NumberStyle%1Menu").arg(i));
    item->setCheckable(true);
    item->setChecked(i == 0);
    item->setData(i);
    NumberStyleGroup->addAction(item);
  }
  connect(NumberStyleGroup, &QActionGroup::triggered, this,
          [this](QAction* Item) { SetNumberStyle(Item->data().toInt()); });
  menu->addAction(QStringLiteral("Setup CW/PTT"), this, [this] {
    if (Radio()) {
      emit RadioSetupAsked(Radio()->NumberRadio());
    }
  });
  ShowButtonHintMenu = menu->addAction(QStringLiteral("Show button hint"));
  AutoSendMenu = menu->addAction(QStringLiteral("Auto send"));
  AutoSendMenu->setCheckable(true);
  connect(AutoSendMenu, &QAction::toggled, this, [this](bool Checked) {
    bool ok = false;
    if (Checked) {
      const int count = QInputDialog::getInt(this, QStringLiteral("TX On at keyboard"),
                                             QStringLiteral("TX On at keyboard,\r\nif at least\r\nsymbols are entered"),
                                             FCountSymbolToTx, 1, 10, 1, &ok);
      if (ok && MacroFile()) {
        FCountSymbolToTx = count;
        MacroFile()->WriteInteger(FormSection, QStringLiteral("CountSymbolToTx_Value"), count);
      }
    }
    ArmAutoSendTimer();
  });
  QMenu* clear = menu->addMenu(QStringLiteral("Auto clear Window"));
  ClearRXMenu = clear->addAction(QStringLiteral("After switch to RX"));
  ClearNothingTransmitMenu = clear->addAction(QStringLiteral("Nothing to transmit"));
  QMenu* cq = menu->addMenu(QStringLiteral("Auto CQ"));
  cq->addAction(QStringLiteral("Start Auto CQ (Alt+R - on/off)"), this, [this] { HotKeys(1001); });
  cq->addAction(QStringLiteral("Stop Auto CQ (Alt+R - on/off)"), this, [this] { SetAutoCQ(false); });
  cq->addAction(QStringLiteral("Text..."), this, [this] { EditAutoCQText(); });
  cq->addAction(QStringLiteral("Delay..."), this, [this] { HotKeys(1000); });
  QMenu* esc = menu->addMenu(QStringLiteral("ESC..."));
  ESCCloseWindowMenu = esc->addAction(QStringLiteral("ESC - close window"));
  ESCClearSendQueueMenu = esc->addAction(QStringLiteral("ESC - only clear send queue"));
  QMenu* lines = menu->addMenu(QStringLiteral("Show/hide buttons"));
  ShowSecondButtonsLineMenu = lines->addAction(QStringLiteral("Show second buttons line"));
  ShowThridButtonsLineMenu = lines->addAction(QStringLiteral("Show thrid buttons line"));
  menu->addAction(QStringLiteral("Set Macros file"), this, [this] {
    if (MacroFile() && ChooseMacrosFile(this, *MacroFile(), MacrosSection)) {
      SetButtonCaption(0);
    }
  });
  ShowButtonHintMenu->setObjectName(QStringLiteral("ShowButtonHintMenu"));
  AutoSendMenu->setObjectName(QStringLiteral("AutoSendMenu"));
  ClearRXMenu->setObjectName(QStringLiteral("ClearRXMenu"));
  ClearNothingTransmitMenu->setObjectName(QStringLiteral("ClearNothingTransmitMenu"));
  ESCCloseWindowMenu->setObjectName(QStringLiteral("ESCCloseWindowMenu"));
  ESCClearSendQueueMenu->setObjectName(QStringLiteral("ESCClearSendQueueMenu"));
  ShowSecondButtonsLineMenu->setObjectName(QStringLiteral("ShowSecondButtonsLineMenu"));
  ShowThridButtonsLineMenu->setObjectName(QStringLiteral("ShowThridButtonsLineMenu"));
  for (QAction* item : {ClearRXMenu, ClearNothingTransmitMenu, ESCCloseWindowMenu, ESCClearSendQueueMenu,
                        ShowSecondButtonsLineMenu, ShowThridButtonsLineMenu, ShowButtonHintMenu}) {
    item->setCheckable(true);
  }
  ShowSecondButtonsLineMenu->setChecked(true);
  ShowThridButtonsLineMenu->setChecked(true);
  connect(ShowSecondButtonsLineMenu, &QAction::toggled, this, [this] { ArrangeButtons(); });
  connect(ShowThridButtonsLineMenu, &QAction::toggled, this, [this] { ArrangeButtons(); });
  CreateTxWindowMenu(txDelay, rxDelay);
}

// The transmit window's own menu.
void TCWForm::CreateTxWindowMenu(QAction* TxDelay, QAction* RxDelay)
{
  TxWindowMenu = new QMenu(this);
  TxWindowMenu->addAction(QStringLiteral("Copy"), this, [this] { TxWindow->CopyToClipboard(); });
  TxWindowMenu->addAction(QStringLiteral("Paste"), this, [this] { TxWindow->PasteFromClipboard(); });
  TxWindowMenu->addAction(QStringLiteral("Paste (Split into groups)"), this, [this] {
    SetTxWindowText(SplitIntoGroups(QGuiApplication::clipboard()->text()), hitInsert);
  });
  TxWindowMenu->addSeparator();
  TxWindowMenu->addAction(QStringLiteral("Setup"), this, [this] {
    if (Radio()) {
      emit RadioSetupAsked(Radio()->NumberRadio());
    }
  });
  Short0Menu = TxWindowMenu->addAction(QStringLiteral("Short \"0\""));
  Short0Menu->setObjectName(QStringLiteral("Short0Menu"));
  Short0Menu->setCheckable(true);
  connect(Short0Menu, &QAction::triggered, this, [this](bool Checked) { SetNumberStyle(Checked ? 3 : 0); });
  TxWindowMenu->addAction(TxDelay);
  TxWindowMenu->addAction(RxDelay);
  TxWindowMenu->addAction(QStringLiteral("Insert [RX]"), this,
                          [this] { SetTxWindowText(QStringLiteral("[RX]"), hitAdd); });
  TxWindowMenu->addAction(QStringLiteral("Insert [RXCLEAR]"), this,
                          [this] { SetTxWindowText(QStringLiteral("[RXCLEAR]"), hitAdd); });
}

// The style item and "Short 0" follow the style in use.
void TCWForm::SetNumberStyle(int Style)
{
  FNumberStyle = Style;
  for (QAction* item : NumberStyleGroup->actions()) {
    item->setChecked(item->data().toInt() == Style);
  }
  if (Short0Menu != nullptr) {
    Short0Menu->setChecked(Style == 3);
  }
}

void TCWForm::EditAutoCQText()
{
  EditMacroButton(this, MacroFile(), MacrosSection, QStringLiteral("AutoCQ"), QStringLiteral("CQ"), DefaultAutoCQ);
  SetButtonCaption(0);
}

// A right click on a key opens its macro; the CQ key's is the automatic CQ
// text.
void TCWForm::EditButtonMacro(TColorButtonQZ* Button)
{
  if (Button == ButtonCQ) {
    EditAutoCQText();
    return;
  }
  QString ident = Button == ButtonTX     ? QStringLiteral("TX")
                  : Button == ButtonESC  ? QStringLiteral("ESC")
                  : Button == ButtonTune ? QStringLiteral("Tune")
                                         : QString();
  for (int i = 0; i < 12 && ident.isEmpty(); ++i) {
    if (Button == Buttons[i]) {
      ident = QStringLiteral("F%1").arg(i + 1);
    }
  }
  EditMacroButton(this, MacroFile(), MacrosSection, ident, Button->text());
  SetButtonCaption(0);
}

bool TCWForm::eventFilter(QObject* Watched, QEvent* Event)
{
  auto* button = qobject_cast<TColorButtonQZ*>(Watched);
  if (button == nullptr) {
    return TCaptionPanelForm::eventFilter(Watched, Event);
  }
  if (Event->type() == QEvent::ContextMenu) {
    EditButtonMacro(button);
    return true;
  }
  if (Event->type() == QEvent::ToolTip) {
    const int index = int(std::find(std::begin(Buttons), std::end(Buttons), button) - std::begin(Buttons));
    if (ShowButtonHintMenu->isChecked() && index < 12) {
      ShowMacroHint(
          *static_cast<QHelpEvent*>(Event), button,
          ReadMacroString(MacroFile(), MacrosSection, QStringLiteral("F%1").arg(index + 1), GetModifierKeysState()));
    }
    return true;
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

// Clipboard keys, and the keys the window itself handles, typed in the
// transmit window.
void TCWForm::TxWindowKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
  const bool ctrl = Shift.testFlag(Qt::ControlModifier);
  if ((ctrl && (Key == Qt::Key_Insert || Key == Qt::Key_C))) {
    TxWindow->CopyToClipboard();
    Key = 0;
  } else if ((Shift.testFlag(Qt::ShiftModifier) && Key == Qt::Key_Insert) || (ctrl && Key == Qt::Key_V)) {
    TxWindow->PasteFromClipboard();
    Key = 0;
  } else if (Key == Qt::Key_Escape || (Key >= Qt::Key_F1 && Key <= Qt::Key_F12)) {
    WindowKeyDown(Key, Shift);
    Key = 0;
  }
}

void TCWForm::ArrangeButtons()
{
  const bool second = ShowSecondButtonsLineMenu->isChecked();
  const bool third = ShowThridButtonsLineMenu->isChecked() && second;
  for (int i = 4; i < 12; ++i) {
    Buttons[i]->setVisible(i < 8 ? second : third);
  }
  ShowThridButtonsLineMenu->setEnabled(second);
  ShowSecondButtonsLineMenu->setEnabled(!ShowThridButtonsLineMenu->isChecked());
}

TQZIniFile* TCWForm::MacroFile() const
{
  return FPeer.Macros().MacroFile(QStringLiteral("CW"));
}

TTrxData* TCWForm::Radio() const
{
  return Trx() ? Trx()->Active() : nullptr;
}

// ---- Transmit window

QString TCWForm::TxText() const
{
  return TxWindow->Text();
}

void TCWForm::ReplaceTxText(int Pos, int Length, const QString& Text)
{
  TxWindow->InsertStringPos(Text, Pos - 1, Pos - 1 + Length, false, false);
}

int TCWForm::TxPosition() const
{
  return TxWindow->ReadOnlyPos();
}

void TCWForm::PaintSent(int From, int To, bool Sent)
{
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  TxWindow->StringListAttr().TextPosToXY(From, x1, y1);
  TxWindow->StringListAttr().TextPosToXY(To, x2, y2);
  const TFontStyles styles = Sent ? TFontStyles{fsUnderline} : TFontStyles{};
  TxWindow->SetFontXY(x1, y1, x2, y2, Sent ? FSendTextColor : TxWindow->FontColor(), TxWindow->Color(), styles);
}

void TCWForm::SetTxPosition(int Value)
{
  const int current = TxPosition();
  if (Value == current && Value > 0) {
    return;
  }
  if (Value <= 0) {
    ClearTxWindow();
    return;
  }
  const int length = int(TxText().size());
  Value = qMin(Value, length);
  PaintSent(qMin(current, Value), qMax(current, Value), Value > current);
  TxWindow->SetReadOnlyPos(Value);
  if (ClearNothingTransmitMenu && ClearNothingTransmitMenu->isChecked() && Value >= length) {
    ClearTxWindow();
  }
}

int TCWForm::CaretPosition() const
{
  return TxWindow->TextPosition();
}

void TCWForm::SetCaretPosition(int Value)
{
  TxWindow->SetTextPosition(Value);
}

void TCWForm::ClearTxWindow()
{
  TxWindow->SetReadOnlyPos(0);
  TxWindow->ClearAll();
}

void TCWForm::SetTxWindowText(const QString& S, THowInsertText How)
{
  switch (How) {
    case hitOverride: {
      const int position = TxPosition();
      TxWindow->SetText(S);
      TxWindow->SetReadOnlyPos(qMin(position, int(S.size())));
      break;
    }
    case hitInsert:
      TxWindow->InsertStringPos(S, CaretPosition(), CaretPosition(), true, true);
      break;
    case hitAdd: {
      const int end = int(TxText().size());
      TxWindow->InsertStringPos(S, end, end, false, false);
      SetCaretPosition(end);
      break;
    }
  }
}

// ---- Speed

int TCWForm::Speed() const
{
  return SpeedEdit->value();
}

double TCWForm::DashLength() const
{
  return DashLengthEdit->value();
}

double TCWForm::DashDotDelay() const
{
  return DashDotDelayEdit->value();
}

double TCWForm::LetterDelay() const
{
  return LetterDelayEdit->value();
}

bool TCWForm::AutoSend() const
{
  return AutoSendMenu->isChecked();
}

void TCWForm::SetSpeedQuietly(int Value)
{
  FSpeedQuiet = true;
  SpeedEdit->setValue(Value);
  FSpeedQuiet = false;
  emit SpeedShown(SpeedEdit->value());
}

void TCWForm::SpeedEditChange()
{
  TTrxData* radio = Radio();
  if (FSpeedQuiet || !radio) {
    return;
  }
  const TCWPTTPortType type = radio->CWPortType();
  TWinKey2* keyer = radio->WinKey();
  if (type == cwpttWinKey2 && keyer && keyer->AnalogSpeedControl) {
    return;
  }
  const int speed = Speed();
  if (KeyingServerPort(type)) {
    FPeer.KeyerServer().SetSpeed(radio->NumberRadio(), speed, qRound(DashLength() * 100), qRound(DashDotDelay() * 100),
                                 qRound(LetterDelay() * 100));
  } else if (type == cwpttWinKey2 && keyer) {
    keyer->SetSpeed(speed);
  } else if (type == cwpttTCI) {
    radio->BackEnd().SetKeySpeed(speed);
  }
  if (type != cwpttWinKey2 && MacroFile()) {
    MacroFile()->WriteInteger(FormSection, QStringLiteral("SpeedEdit_Value"), speed);
  }
  emit SpeedShown(speed);
}

void TCWForm::CWView()
{
  TTrxData* radio = Radio();
  const TCWPTTPortType type = radio ? radio->CWPortType() : cwpttNone;
  TWinKey2* keyer = radio ? radio->WinKey() : nullptr;
  FSpeedQuiet = true;
  if (type == cwpttWinKey2 && keyer) {
    SpeedEdit->setRange(keyer->MinSpeed, keyer->MaxSpeed);
    SpeedEdit->setSingleStep(1);
    SpeedEdit->setValue(keyer->Speed());
    SpeedEdit->setEnabled(!keyer->AnalogSpeedControl);
    radio->StartTXThread();
  } else {
    SpeedEdit->setRange(30, 800);
    SpeedEdit->setSingleStep(5);
    SpeedEdit->setEnabled(true);
    if (MacroFile()) {
      SpeedEdit->setValue(MacroFile()->ReadInteger(FormSection, QStringLiteral("SpeedEdit_Value"), Speed()));
    }
  }
  FSpeedQuiet = false;
  const bool winKey = type == cwpttWinKey2;
  WinKeyButton->setVisible(winKey);
  for (QDoubleSpinBox* box : {DashLengthEdit, DashDotDelayEdit, LetterDelayEdit}) {
    box->setVisible(!winKey);
  }
  static const char* const captions[] = {"CW not set!",       "CW: COM Port",   "CW: LPT Port", "CW: LPT Port(Vrel)",
                                         "WinKey2 connected", "CW: Radio port", "CW: OmniRig",  "CW: OmniRig v.2"};
  if (type <= cwpttOmniRig_v2) {
    SetCaption(QLatin1String(captions[type]));
  } else if (type == cwpttPTTviaCAT) {
    // One port for CW and PTT, and that port only switches the radio.
    SetCaption(QLatin1String(captions[cwpttNone]));
  } else if (type == cwpttTCI) {
    SetCaption(QStringLiteral("CW: TCI"));
  } else if (type == cwpttHamlib) {
    SetCaption(QStringLiteral("CW: Hamlib"));
  }
  if (type != FShownPortType) {
    PrepareQueuedText(type);
    FShownPortType = type;
  }
  SpeedEditChange();
}

// Keying moved to the radio itself (a setting saved while the window is
// open): what waits in the window was queued for the keyer, which resolves
// its own groups, so the radio gets it resolved now.
void TCWForm::PrepareQueuedText(TCWPTTPortType Type)
{
  if (Type != cwpttHamlib && Type != cwpttTCI) {
    return;
  }
  const int from = TxPosition();
  const QString queued = TxText().mid(from);
  const QString prepared = ExpandRadioCWText(queued);
  if (prepared != queued) {
    ReplaceTxText(from + 1, int(queued.size()), prepared);
  }
}

// ---- Buttons

void TCWForm::SetButtonCaption(quint32 ShiftState)
{
  const TQZIniFile* file = MacroFile();
  for (int i = 0; i < 12; ++i) {
    const QString ident = QStringLiteral("F%1").arg(i + 1);
    Buttons[i]->setText(ReadMacroCaption(file, MacrosSection, ident, ident, ShiftState));
    const TColor color = ReadMacroColor(file, MacrosSection, ident, ShiftState);
    Buttons[i]->SetColor(color);
    Buttons[i]->SetOnMouseColor(color);
    TFontQZ font;
    ReadMacroFont(file, MacrosSection, ident, font, ShiftState);
    Buttons[i]->setFont(FontToQFont(font));
  }
  for (TColorButtonQZ* button : {ButtonESC, ButtonTune}) {
    const QString ident = button == ButtonESC ? QStringLiteral("ESC") : QStringLiteral("Tune");
    button->setText(ReadMacroCaption(file, MacrosSection, ident, ident, 0));
    button->SetColor(ReadMacroColor(file, MacrosSection, ident, 0));
    TFontQZ font;
    ReadMacroFont(file, MacrosSection, ident, font, 0);
    button->setFont(FontToQFont(font));
  }
  TFontQZ txFont;
  ReadMacroFont(file, MacrosSection, QStringLiteral("TX"), txFont, 0);
  ButtonTX->setFont(FontToQFont(txFont));
  // The CQ key shows the font its editor stores: that of the automatic CQ.
  TFontQZ cqFont;
  ReadMacroFont(file, MacrosSection, QStringLiteral("AutoCQ"), cqFont, 0);
  ButtonCQ->setFont(FontToQFont(cqFont));
}

void TCWForm::FunctionKeyClick(int Index)
{
  SetAutoCQ(false);
  QString text =
      ReadMacroString(MacroFile(), MacrosSection, QStringLiteral("F%1").arg(Index + 1), GetModifierKeysState());
  text.replace(QStringLiteral("[LF]"), QStringLiteral("\n"));
  SendText(text);
}

void TCWForm::TXClick()
{
  if (!TxOn()) {
    SetTxOn(true);
  } else if (GetModifierKeysState() & 0x8) {
    TxPause();
  } else {
    SetTxOn(false);
  }
}

void TCWForm::TxPause()
{
  SetPause(true);
  if (TTrxData* radio = Radio()) {
    radio->PauseTXThread();
  }
}

void TCWForm::SetPause(bool Value)
{
  FPause = Value;
  ButtonCQ->SetDown(Value);
}

void TCWForm::EscClick()
{
  SendText(ReadMacroString(MacroFile(), MacrosSection, QStringLiteral("ESC"), 0));
  FMacrosAfterRX = 0;
  TTrxData* radio = Radio();
  if (radio && radio->Tune()) {
    radio->SetTune(false);
    TxOnChangeProc();
    return;
  }
  SetPause(false);
  ClearTxWindow();
  SetAutoCQ(false);
  if (!ESCClearSendQueueMenu->isChecked()) {
    SetTxOn(false);
  }
  FSpeedQuiet = true;
  if (radio && radio->WinKey()) {
    SpeedEdit->setValue(radio->WinKey()->Speed());
  } else if (MacroFile()) {
    SpeedEdit->setValue(MacroFile()->ReadInteger(FormSection, QStringLiteral("SpeedEdit_Value"), Speed()));
  }
  FSpeedQuiet = false;
}

void TCWForm::HotKeys(int IdKey)
{
  switch (IdKey) {
    case 1000: {
      bool ok = false;
      const int delay =
          QInputDialog::getInt(this, QStringLiteral("AutoCQ delay"), QStringLiteral("Enter AutoCQ \r\ndelay in sec."),
                               FAutoCQInt, 3, 15, 1, &ok);
      if (ok && MacroFile()) {
        FAutoCQInt = delay;
        MacroFile()->WriteInteger(MacrosSection, QStringLiteral("AutoCQInt"), delay);
      }
      break;
    }
    case 1001:
      FAutoCQTag = 1;
      AutoCQTimerStep();
      SetAutoCQ(true);
      break;
    case 1002:
      SpeedEdit->setValue(Speed() + 5);
      break;
    case 1003:
      SpeedEdit->setValue(Speed() - 5);
      break;
    default:
      break;
  }
}

void TCWForm::SetAutoCQ(bool Value)
{
  if (Value) {
    SetCaption(QStringLiteral("CW (AutoCQ)"));
    ButtonCQ->setStyleSheet(QStringLiteral("color: red"));
    ButtonCQ->setToolTip(QStringLiteral("Stop Auto CQ"));
    FAutoCQTag = FAutoCQInt;
    return;
  }
  SetCaption(QStringLiteral("CW"));
  ButtonCQ->setStyleSheet(QString());
  ButtonCQ->setToolTip(QStringLiteral("Start Auto CQ"));
  FAutoCQTag = 0;
  AutoCQTimer->stop();
}

void TCWForm::AutoCQTimerStep()
{
  --FAutoCQTag;
  if (FAutoCQTag > 0) {
    SetCaption(QStringLiteral("CW (AutoCQ %1)").arg(FAutoCQTag));
    return;
  }
  AutoCQTimer->stop();
  FAutoCQTag = FAutoCQInt;
  SetCaption(QStringLiteral("CW (AutoCQ)"));
  ClearTxWindow();
  if (!TxOn()) {
    const TQZIniFile* file = MacroFile();
    SendText(file ? file->ReadString(MacrosSection, QStringLiteral("AutoCQ"), DefaultAutoCQ) : DefaultAutoCQ);
  }
}

void TCWForm::ArmAutoSendTimer()
{
  if (AutoSend() && !TxOn()) {
    AutoStartCWTimer->start();
  } else {
    AutoStartCWTimer->stop();
  }
}

void TCWForm::AutoStartCWTimerStep()
{
  TTrxData* radio = Radio();
  if (radio && radio->TrxModeName() == QLatin1String("CW") && TxText().size() - TxPosition() >= FCountSymbolToTx) {
    SetTxOn(true);
  }
}

// ---- Sending

bool TCWForm::CheckMacros(QString& S)
{
  if (AutoSend()) {
    RemoveAll(S, QStringLiteral("[TX]"));
    RemoveAll(S, QStringLiteral("[RX]"));
  }
  for (const char* pair : {"[RX][TX]", "[TX][RX]"}) {
    RemoveAll(S, QLatin1String(pair));
  }
  TTrxData* radio = Radio();
  if (radio && radio->CWPortType() == cwpttTCI) {
    for (QChar& c : S) {
      if (c == QLatin1Char('<')) {
        c = QLatin1Char('>');
      } else if (c == QLatin1Char('>')) {
        c = QLatin1Char('<');
      }
    }
    S = PrepareRadioCWText(S, true);
  } else if (radio && radio->CWPortType() == cwpttHamlib) {
    S = PrepareRadioCWText(S, false);
  }
  return true;
}

QString TCWForm::PrepareRadioCWText(const QString& S, bool ForTCI)
{
  QString text = ExpandRadioCWText(S);
  if (ForTCI) {
    text.remove(QStringLiteral("[TX]"));
    const int cut = int(text.indexOf(QStringLiteral("[RX]")));
    return cut < 0 ? text : text.left(cut);
  }
  const int rx = int(text.indexOf(QStringLiteral("[RX]")));
  return rx < 0 ? text : text.left(rx + 4);
}

QString TCWForm::ExpandRadioCWText(const QString& S)
{
  QString text = S;
  for (const char* name : {"MYCALL", "MYNAME", "MYQTH", "MYLOC", "GD", "CALL", "NEXTCALL", "NRSEND", "NRRCV", "NRRCV2",
                           "RSTR", "RSTS", "NUMBERQSO", "NAME"}) {
    const QString group = QLatin1Char('[') + QLatin1String(name) + QLatin1Char(']');
    if (text.contains(group)) {
      QString value = MacroVariableValue(QLatin1String(name), FPeer.Macros());
      if (QLatin1String(name) == QLatin1String("NAME") && value.isEmpty()) {
        value = QStringLiteral("OM");
      }
      ReplaceGroup(text, QLatin1String(name), value);
    }
  }
  const quint32 mods = GetModifierKeysState();
  for (int i = 1; i <= 12; ++i) {
    ReplaceGroup(text, QStringLiteral("F%1").arg(i),
                 ReadMacroString(MacroFile(), MacrosSection, QStringLiteral("F%1").arg(i), mods));
  }
  static const QRegularExpression rxGroup(QStringLiteral("\\[RX:([^\\]]*)\\]"));
  const QRegularExpressionMatch match = rxGroup.match(text);
  if (match.hasMatch()) {
    FMacrosAfterRX |= AfterRXFlags(match.captured(1));
    text.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("[RX]"));
  }
  if (text.contains(QStringLiteral("[RXSAVE]"))) {
    FMacrosAfterRX |= arSave;
  }
  if (text.contains(QStringLiteral("[RXCLEAR]")) || text.contains(QStringLiteral("[RXANDCLEAR]"))) {
    FMacrosAfterRX |= arClear;
  }
  for (const char* group : {"[RXSAVE]", "[RXCLEAR]", "[RXANDCLEAR]"}) {
    text.replace(QLatin1String(group), QStringLiteral("[RX]"));
  }
  return CutNumberGroups(text, FNumberStyle);
}

bool TCWForm::RunLeadingCommands(QString& S, bool& TxAsked)
{
  int length = 0;
  QString name, argument;
  while (ParseCommandMacros(S, length, name, argument, FPeer.Macros())) {
    S.remove(0, length);
    if (name == QLatin1String("TX")) {
      if (argument.contains(QLatin1Char('C'), Qt::CaseInsensitive)) {
        ClearTxWindow();
      }
      if (argument.contains(QLatin1Char('F'), Qt::CaseInsensitive)) {
        TxWindow->setFocus();
      }
      TxAsked = true;
    } else if (name == QLatin1String("TXCLEAR") || name == QLatin1String("TXANDCLEAR")) {
      ClearTxWindow();
      TxAsked = true;
    } else if (name == QLatin1String("TXFOCUS")) {
      TxWindow->setFocus();
      TxAsked = true;
    } else if (name == QLatin1String("SETSPEED")) {
      static const QRegularExpression notDigits(QStringLiteral("[^0-9-]"));
      SpeedEdit->setValue(QString(argument).remove(notDigits).toInt());
    } else if (name == QLatin1String("RX")) {
      SetTxOn(false);
    } else if (name == QLatin1String("RXCLEAR") || name == QLatin1String("RXANDCLEAR")) {
      SetTxOn(false);
      ClearTxWindow();
    } else if (name == QLatin1String("RXSAVE")) {
      SetTxOn(false);
      SaveQSO();
    } else if (name == QLatin1String("AUTOCQ")) {
      HotKeys(1001);
      return false;
    }
  }
  return true;
}

void TCWForm::SendText(const QString& S)
{
  QString text = S;
  CheckMacros(text);
  bool txAsked = false;
  if (!RunLeadingCommands(text, txAsked)) {
    return;
  }
  if (text.isEmpty()) {
    if (txAsked) {
      SetTxOn(true);
    }
    return;
  }
  // A text queued behind another one still to be sent starts a new word.
  const QString queued = TxText().mid(TxPosition());
  if (!queued.isEmpty() && !queued.back().isSpace() && !text.front().isSpace()) {
    text.prepend(QLatin1Char(' '));
  }
  SetTxWindowText(text, hitAdd);
  TTrxData* radio = Radio();
  const TCWPTTPortType type = radio ? radio->CWPortType() : cwpttNone;
  const bool winKeyPTT = type == cwpttWinKey2 && radio->WinKey() && radio->WinKey()->UsePTT;
  if (txAsked || TxOn() || AutoSend() || winKeyPTT || type == cwpttTCI) {
    SetTxOn(true);
  }
}

bool TCWForm::TxOn() const
{
  const TTrxData* radio = Radio();
  return radio && radio->TxOn();
}

void TCWForm::SendToRadio()
{
  TTrxData* radio = Radio();
  const QString text = TxText().mid(TxPosition());
  if (!text.isEmpty()) {
    // The radio may take only part of the text (up to an "[RX]"); text a
    // radio cannot key is passed over all the same.
    const qsizetype taken = radio->BackEnd().SendMorse(text);
    SetTxPosition(TxPosition() + int(taken > 0 ? taken : text.size()));
  }
  ArmAutoSendTimer();
}

void TCWForm::SetTxOn(bool Value)
{
  TTrxData* radio = Radio();
  if (!radio) {
    return;
  }
  const TCWPTTPortType type = radio->CWPortType();
  if (!Value) {
    if (KeyingServerPort(type)) {
      radio->StopTXThread();
    } else if (type == cwpttWinKey2 && radio->WinKey()) {
      radio->WinKey()->StopSending();
    } else if (type == cwpttTCI) {
      radio->BackEnd().StopMorse();
    }
    radio->SetTxOn(false);
    return;
  }
  SetPause(false);
  AutoCQTimer->stop();
  AutoStartCWTimer->stop();
  if (!radio->TxOn()) {
    radio->SetTxOn(true);
    SleepWithMessages(FTXDelay);
  }
  if (KeyingServerPort(type) && !radio->HasTXThread()) {
    ClearTXBuffer();
    radio->StartTXThread();
  } else if (type == cwpttTCI || type == cwpttHamlib) {
    SendToRadio();
  }
}

void TCWForm::ClearTXBuffer()
{
  FPeer.KeyerServer().WriteBuffer({});
}

void TCWForm::SaveQSO()
{
  ExecuteMacroCommand(QStringLiteral("SAVE"), QString(), FPeer.Macros());
}

void TCWForm::TxOnChangeProc()
{
  TTrxData* radio = Radio();
  if (TxOn()) {
    ButtonTX->SetDown(true);
    ButtonTX->setText(QStringLiteral("RX"));
    ButtonTX->setStyleSheet(QStringLiteral("color: red"));
  } else {
    ButtonTX->SetDown(false);
    ButtonTX->setText(QStringLiteral("TX"));
    ButtonTX->setStyleSheet(QString());
    if (radio && radio->TrxDXCCMode() == QLatin1String("CW") &&
        (!radio->HasTXThread() || radio->CWPortType() == cwpttWinKey2)) {
      DoAfterRX();
    }
  }
  ButtonTune->SetDown(radio && radio->Tune());
}

void TCWForm::DoAfterRX()
{
  if (FPause) {
    return;
  }
  if (ClearRXMenu->isChecked()) {
    ClearTxWindow();
  }
  if (FMacrosAfterRX & arClear) {
    SetTxPosition(0);
  }
  if (FMacrosAfterRX & arSave) {
    SaveQSO();
  }
  if (FMacrosAfterRX & arFocusEntry) {
    ActiveCall().FocusEntry();
  }
  FMacrosAfterRX = 0;
  if (AutoCQ()) {
    AutoCQTimer->start();
  }
  ArmAutoSendTimer();
}

void TCWForm::SendCWMode(int& Key, Qt::KeyboardModifiers Shift)
{
  SendCWModeKey(
      Key, Shift, {FPeer.Macros(), FPeer.ModeEntry(), FPeer.ModeContest()}, MacroFile(),
      [this](const QString& Text) { SendText(Text); }, [this] { FMacrosAfterRX |= arSave; });
}

// ---- Events

void TCWForm::keyPressEvent(QKeyEvent* Event)
{
  int key = Event->key();
  WindowKeyDown(key, Event->modifiers());
  if (key != 0) {
    TCaptionPanelForm::keyPressEvent(Event);
  }
}

// F1 ... F12 go to the contest window when it is open, else click their
// keys; Esc stops; every other key goes to the main window's key handler.
// Key is cleared when it was used.
void TCWForm::WindowKeyDown(int& Key, Qt::KeyboardModifiers Shift)
{
  const bool functionKey = Key >= Qt::Key_F1 && Key <= Qt::Key_F12;
  if (functionKey && FPeer.ContestKeyDown(Key, Shift)) {
    Key = 0;
    return;
  }
  if (Key == Qt::Key_Escape) {
    Key = 0;
    EscClick();
    if (ESCCloseWindowMenu->isChecked()) {
      close();
    }
    emit FocusCallAsked();
    return;
  }
  if (functionKey) {
    Buttons[Key - Qt::Key_F1]->click();
    Key = 0;
    return;
  }
  FPeer.MainKeyDown(Key, Shift);
}

// The wheel tunes through the QSO entry window.
void TCWForm::wheelEvent(QWheelEvent* Event)
{
  emit WheelTurned(Event->angleDelta().y());
  Event->accept();
}

void TCWForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  SetButtonCaption(0);
  ArrangeButtons();
  CWView();
  ArmAutoSendTimer();
}
