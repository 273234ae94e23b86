/*
 * Turns key presses into program commands. An application-wide event filter passes a key on to
 * FormKeyDown, which tries the key's own text command first and then lets KeyRoute choose between
 * the function-key bridges, a hot key, typing into the call field and the CW style.
 * TMainHotKeyCommands carries out the numbered commands on the open windows and the radio pair.
 * Along the way a result of true means that the key is used up, false that it goes on to its
 * widget. The same filter also handles moves of the main window and the messages of the DXSoft
 * link.
 */
#include "ui/gui/MainHotKeys.h"

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WindowPlacement.h"
#include "controls/gui/EditQZ.h"
#include "digital/DXSoftUnit.h"
#include "digital/UseExtPrograms.h"
#include "digital/WSJTUnit.h"
#include "digital/gui/DigitalForm.h"
#include "platform/MessageBus.h"
#include "spots/SendSpot.h"
#include "spots/gui/SendSpotForm.h"
#include "station/MainFormRadio.h"
#include "station/Rotor.h"
#include "station/Trx.h"
#include "station/gui/CWForm.h"
#include "station/gui/VoiceForm.h"
#include "ui/QSOEntryLogic.h"
#include "ui/gui/ChangeDataForCallForm.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/HotKeysForms.h"
#include "ui/gui/MainCommands.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/PrevQSOForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

namespace {

// The flags are or-ed, so Ctrl+Shift gives hksCtrl | hksShift. Other modifiers, such as the keypad
// flag, are dropped and cannot keep a hot key from matching.
THotKeyShifts ShiftsOf(Qt::KeyboardModifiers Modifiers)
{
  return (Modifiers.testFlag(Qt::ControlModifier) ? hksCtrl : hksNone) |
         (Modifiers.testFlag(Qt::AltModifier) ? hksAlt : hksNone) |
         (Modifiers.testFlag(Qt::ShiftModifier) ? hksShift : hksNone);
}

quint16 VirtualKeyOf(const QKeyEvent& Event)
{
  return quint16(
      VirtualKeyOfKeyEvent(Event.key(), Event.nativeScanCode(), Event.modifiers().testFlag(Qt::KeypadModifier)));
}

THotKeySender SenderOf(const QObject* Sender)
{
  const QWidget* widget = qobject_cast<const QWidget*>(Sender);
  const QWidget* window = widget ? widget->window() : nullptr;
  // The null test matters: with the log window closed GridForm() may be null too, and a sender
  // without a window would then count as the grid.
  if (window != nullptr && window == GridForm()) {
    return hsGrid;
  }
  if (dynamic_cast<const TPrevQSOForm*>(window) != nullptr) {
    return hsPrevQSO;
  }
  return hsOther;
}

// Windows whose own key handling takes plain typing.
bool KeepsTyping(const QWidget* Window)
{
  static const char* const classes[] = {"TQSOEntryForm", "TQSOManuallyEntryForm", "TCWForm",      "TContestMainForm",
                                        "TManagerForm",  "TDigitalForm",          "TSendSpotForm"};
  // This is the name of the window's own class, compared exactly, so a derived class with its own
  // meta-object has to be listed itself.
  const char* name = Window->metaObject()->className();
  return std::any_of(std::begin(classes), std::end(classes),
                     [name](const char* Class) { return qstrcmp(name, Class) == 0; });
}

// Null gives false, so a program without a focused widget counts as being outside an edit field.
bool IsEditField(const QWidget* Widget)
{
  return qobject_cast<const QLineEdit*>(Widget) || qobject_cast<const QTextEdit*>(Widget) ||
         qobject_cast<const QPlainTextEdit*>(Widget) || qobject_cast<const QComboBox*>(Widget) ||
         qobject_cast<const QAbstractSpinBox*>(Widget);
}

// Plain typing outside an edit field goes into the QSO entry's call field;
// true when the key was such typing (used up even without a call field).
bool TypeIntoCallField(const QWidget* Window, const QKeyEvent& Event)
{
  if (KeepsTyping(Window) || IsEditField(QApplication::focusWidget())) {
    return false;
  }
  TQSOEntryForm* entry = QSOEntryForm();
  if (entry == nullptr || !entry->isVisible()) {
    return true;
  }
  entry->raise();
  entry->activateWindow();
  entry->CallEdit->setFocus();
  // The key is sent as a new press and release because the original event is used up. The press
  // runs through the application filter again, which lets it pass since its window is the QSO
  // entry; otherwise it would be routed a second time.
  QKeyEvent press(QEvent::KeyPress, Event.key(), Event.modifiers(), Event.text());
  QKeyEvent release(QEvent::KeyRelease, Event.key(), Event.modifiers(), Event.text());
  QCoreApplication::sendEvent(entry->CallEdit, &press);
  QCoreApplication::sendEvent(entry->CallEdit, &release);
  return true;
}

// The DXSoft link sends its macro of the key for the active radio's mode;
// false when none was sent.
bool BridgeFunctionKey(int FunctionKey, bool Ctrl, bool Alt)
{
  const TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  return SendDXSoftMacro(radio != nullptr ? radio->TrxDXCCMode() : QString(), FunctionKey, Ctrl, Alt);
}

// The WSJT-X link halts its transmission; false without that link.
bool BridgeEscape()
{
  auto* wsjt = dynamic_cast<TWSJT_ExtProg*>(ActiveExtProg());
  if (wsjt != nullptr) {
    wsjt->HaltTx();
  }
  return wsjt != nullptr;
}

// A bridge's macros take Esc and F1 to F12 first; else Shift+Esc switches
// the transmitter off before Esc goes on to its window.
void SendFunctionalKeyToForm(quint16 Key, THotKeyShifts Shift)
{
  // Expects Esc or F1 to F12. Esc becomes 0 and the function keys their own number: F5 is hvkF1 +
  // 4, which gives 5.
  const int functionKey = Key == hvkEscape ? 0 : Key - hvkF1 + 1;
  if (BridgeFunctionKey(functionKey, (Shift & hksCtrl) != 0, (Shift & hksAlt) != 0)) {
    return;
  }
  if (Key == hvkEscape && BridgeEscape()) {
    return;
  }
  if (Key == hvkEscape && (Shift & hksShift) && Trx() != nullptr) {
    Trx()->Active()->SetTxOn(false);
  }
}

// Returns false without a main form, a menu row or a registered window class. True after the menu
// click says only that the handler ran, so callers that need the window fetch it again.
bool OpenWindowByMenu(const QString& MenuName)
{
  TMainForm* form = RunningMainForm();
  const TMainMenuRow* row = FindWindowMenuRow(MenuName);
  // The class name is built from the row: a WindowName of "Grid" asks for "TGridForm". The row is
  // tested for null before it is used here.
  if (form == nullptr || row == nullptr ||
      !IsFormClassRegistered(QStringLiteral("T") + row->WindowName + QStringLiteral("Form"))) {
    return false;
  }
  // An open window is brought up; the menu item would close it.
  QWidget* window = form->FormVariable(row->WindowName);
  // A hidden or minimized window does not count as open here and goes to the menu handler below.
  if (window != nullptr && window->isVisible() && !window->isMinimized()) {
    window->raise();
    window->activateWindow();
    return true;
  }
  form->WindowMenuClick(MenuName);
  return true;
}

}  // namespace

// Serves keys by their virtual key code, each with its command text in the "HotKeys" section; 107,
// for example, reads the entry "ADD". Without settings, or with UseHotKeys off, which is also the
// default, the key is left alone.
bool RunKeyTextCommand(quint16 Key)
{
  static const std::pair<quint16, const char*> keys[] = {{19, "PAUSE"}, {44, "SNAPSHOT"},  {106, "MULTIPLY"},
                                                         {107, "ADD"},  {109, "SUBTRACT"}, {145, "SCROLL"}};
  const TQZIniFile* settings = MainIniFile();
  const QString section = QStringLiteral("HotKeys");
  if (settings == nullptr || !settings->ReadBool(section, QStringLiteral("UseHotKeys"), false)) {
    return false;
  }
  for (const auto& [code, name] : keys) {
    if (code == Key) {
      const QString command = settings->ReadString(section, QLatin1String(name), QString());
      DoKeyCommand(command);
      // An empty command reports false, so that FormKeyDown still routes the key by its hot key.
      return !command.isEmpty();
    }
  }
  return false;
}

namespace {

// 12: the log window's search panel, the window opened first.
bool FindQSO()
{
  if (GridForm() == nullptr && !OpenWindowByMenu(QStringLiteral("GridMenu"))) {
    return false;
  }
  // Fetched anew, since the window may have been created just now and a true result above does not
  // prove that it exists.
  TGridForm* grid = GridForm();
  if (grid == nullptr) {
    return false;
  }
  if (grid->isMinimized()) {
    grid->showNormal();
  }
  grid->ShowSearchPanel();
  return true;
}

// Runs Action on the radio pair. The result tells only whether there is a pair, not what the
// action achieved.
template <class TAction>
bool WithTrx(TAction&& Action)
{
  if (Trx() == nullptr) {
    return false;
  }
  Action(*Trx());
  return true;
}

// 18: the country data of the current QSO.
bool ChangeCountryOfCurrentQSO()
{
  TLogDataModule* module = ModuleOfMainForm();
  if (module != nullptr) {
    ChangeCountryForQSOs(*module, ViewIniFile(), false, nullptr);
  }
  return module != nullptr;
}

// 40 and 41, the rotor: only with a call in the entry; the key is used up
// either way.
bool RotorHotKey(bool LongPath)
{
  const QString call = ActiveCall().GetQSOEntryCall();
  int heading = 0;
  // The heading is used only when EntryBeamHeading reports success, so the initial 0 never turns
  // the rotor.
  if (!call.isEmpty() && EntryBeamHeading(call.toUpper(), heading)) {
    RotateByHotKey(heading, LongPath);
  }
  return true;
}

// 80-83: the send-spot window (opened or brought up) with Way chosen.
bool OpenSendSpot(int Way)
{
  // The instance is tested after the opening, in this order, because the menu handler may have run
  // without leaving a window.
  if (!OpenWindowByMenu(QStringLiteral("SendSpotMenu")) || TSendSpotForm::Instance() == nullptr) {
    return false;
  }
  TSendSpotForm::Instance()->SetWay(Way);
  return true;
}

// The previous-QSO frame that holds the focus runs its own commands.
bool PrevQSOHotKeys(int Id)
{
  // Climbs from the focused widget through its parents to the nearest frame. Unlike
  // RunWindowHotKey, the frame itself decides whether the key is used up.
  for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
    if (auto* frame = dynamic_cast<TPrevQSOFrame*>(widget)) {
      return frame->HotKeys(Id);
    }
  }
  return false;
}

// An open window uses the key up whatever its HotKeys makes of the Id; a closed one lets it go on.
template <class TForm>
bool RunWindowHotKey(TForm* Form, int Id)
{
  if (Form == nullptr) {
    return false;
  }
  Form->HotKeys(Id);
  return true;
}

// The application-wide filter of keys, main-window moves and registered
// messages.
class TAppMessageFilter : public QObject {
public:
  explicit TAppMessageFilter(QObject* Parent) : QObject(Parent)
  {
    FCwType = MessageBus::RegisterWindowMessage(QStringLiteral("CwType_Message"));
  }

protected:
  // Key presses and bus messages can be stopped here. Moves are only watched and reach the main
  // window in any case.
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Event->type() == QEvent::KeyPress) {
      return KeyPress(Watched, static_cast<QKeyEvent*>(Event));
    }
    if (Event->type() == QEvent::Move && Watched == ApplicationMainForm()) {
      MainFormMoved(static_cast<QWidget*>(Watched), static_cast<QMoveEvent*>(Event));
    } else if (Event->type() == TBusMessageEvent::EventType() && Watched == ApplicationMainForm()) {
      return BusMessage(*static_cast<TBusMessageEvent*>(Event));
    }
    return false;
  }

private:
  bool KeyPress(QObject* Watched, QKeyEvent* Event)
  {
    // An edit field keeps its keys unless Ctrl or Alt is held.
    if (IsEditField(QApplication::focusWidget()) &&
        (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
      return false;
    }
    // A key goes first to the focused widget (or its window): handled once.
    QWidget* widget = qobject_cast<QWidget*>(Watched);
    // Qt offers an ignored key to the parent widgets in turn, and the filter sees each of these
    // deliveries. With the focus on a button only the button's delivery counts and those to its
    // parents are passed over; without a focused widget only a window's counts. While a modal
    // dialog is open no key is taken.
    if (widget == nullptr || QApplication::activeModalWidget() != nullptr ||
        (QApplication::focusWidget() != nullptr ? widget != QApplication::focusWidget() : !widget->isWindow())) {
      return false;
    }
    QWidget* window = widget->window();
    // The QSO entry asks for the hot keys itself (its MainHotKey hook).
    if (qobject_cast<TQSOEntryForm*>(window) != nullptr || !IsProgramWindow(window)) {
      return false;
    }
    return FormKeyDown(Watched, *Event);
  }

  static bool IsProgramWindow(const QWidget* Window)
  {
    // A window that was not given the property yields an invalid variant, which reads as false.
    return Window == ApplicationMainForm() || Window->property("ZelqoDressed").toBool();
  }

  // With the windows locked the move is undone. Otherwise, with Ctrl held, the other visible
  // program windows follow by the same distance.
  void MainFormMoved(QWidget* MainForm, QMoveEvent* Event)
  {
    // Putting the window back causes another move event with the two positions swapped. Without
    // this flag that event would be undone as well, and the window would bounce between both
    // places.
    if (FRestoring) {
      return;
    }
    TMainForm* form = qobject_cast<TMainForm*>(MainForm);
    const QAction* lock = form ? form->findChild<QAction*>(QStringLiteral("LockWindowsMenu")) : nullptr;
    if (lock != nullptr && lock->isChecked() && Event->oldPos() != Event->pos()) {
      // The window manager moved it; put it back.
      FRestoring = true;
      MainForm->move(Event->oldPos());
      FRestoring = false;
      return;
    }
    // A move event carries no modifiers, so the keyboard is asked for its present state.
    if (IsAppRunning(AppState) && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier)) {
      // A move from (100, 100) to (130, 90) gives (30, -10), which takes a window at (400, 200) to
      // (430, 190).
      const QPoint delta = Event->pos() - Event->oldPos();
      // Lives until the end of the block and so spans all the moves of the loop.
      const TScreenSnapPause keepDistances;
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != MainForm && window->isVisible() && window->property("ZelqoDressed").toBool()) {
          window->move(window->pos() + delta);
        }
      }
    }
  }

  bool BusMessage(const TBusMessageEvent& Message)
  {
    // The DXSoft link (CwType, CwGet, TrueTTY) answers with "ZLQ_CW".
    if (Message.Msg == FCwType) {
      DXSoftPostedMessage(Message.WParam, Message.LParam);
      return true;
    }
    return false;
  }

  unsigned FCwType = 0;
  bool FRestoring = false;
};

}  // namespace

namespace {

// Enter and Space drive the one-key QSO style while the CW window is open
// and the active radio works CW; true when the style took the key.
bool SendKeyToCWMode(const QKeyEvent& Event)
{
  TCWForm* cw = CWForm();
  const bool workingCW = Trx() != nullptr && Trx()->Active()->TrxDXCCMode() == QLatin1String("CW");
  if (cw == nullptr || !workingCW) {
    return false;
  }
  // A local copy, because SendCWMode reports through it: it sets the key to 0 when it has used it.
  int key = Event.key();
  cw->SendCWMode(key, Event.modifiers());
  return key == 0;
}

}  // namespace

// The text command comes before the routing, so for a key without modifiers it wins over a hot key
// on the same key. KeyRoute then gets the hot key's id along with the key and decides who is
// served.
bool FormKeyDown(QObject* Sender, const QKeyEvent& Event)
{
  const quint16 key = VirtualKeyOf(Event);
  const THotKeyShifts shift = ShiftsOf(Event.modifiers());
  const int id = HotKeysList().GetId(key, shift);
  if (shift == hksNone && RunKeyTextCommand(key)) {
    return true;
  }
  switch (KeyRoute(key, shift, id)) {
    case krFunctionKey:
      SendFunctionalKeyToForm(key, shift);
      // The key goes on to its window even when a bridge has sent a macro for it.
      return false;
    case krHotKey:
      return MainHotKey(SenderOf(Sender), id);
    case krTyping: {
      const QWidget* widget = qobject_cast<const QWidget*>(Sender);
      return widget != nullptr && TypeIntoCallField(widget->window(), Event);
    }
    case krNone:
      // Keys without any other use end here, which is how Enter and Space reach the CW style.
      return SendKeyToCWMode(Event);
  }
  return false;
}

// The commands are registered first, so that the file is read into a list that already knows them.
void FillHotKeyList(const QString& DataFolder)
{
  RegisterMainHotKeys(HotKeysList());
  HotKeysList().LoadFromIni(HotKeysFileName(DataFolder), QLatin1String(MainHotKeysSection));
}

bool TMainHotKeyCommands::OpenWindowMenu(const QString& MenuName)
{
  return OpenWindowByMenu(MenuName);
}

bool TMainHotKeyCommands::SwitchRadioCATType(int Command)
{
  const TMainForm* form = RunningMainForm();
  TMainFormRadio* radio = form != nullptr ? form->MainRadio() : nullptr;
  return radio != nullptr && radio->SwitchRadioCATType(Command);
}

// For the previous-QSO window the focused frame decides the result; for the others it is enough
// that the window is open.
bool TMainHotKeyCommands::WindowHotKeys(THotKeyWindow Window, int Id)
{
  switch (Window) {
    case hwGrid:
      return RunWindowHotKey(GridForm(), Id);
    case hwPrevQSO:
      return PrevQSOHotKeys(Id);
    case hwDigital:
      return RunWindowHotKey(DigitalForm(), Id);
    case hwCW:
      return RunWindowHotKey(CWForm(), Id);
    case hwVoice:
      return RunWindowHotKey(VoiceForm(), Id);
  }
  return false;
}

// Empty without a radio pair.
QString TMainHotKeyCommands::ModeGroup()
{
  return Trx() ? Trx()->Active()->TrxDXCCMode() : QString();
}

// The ids must agree with those registered in the hot key list. False means that the command is
// unknown or could not be run.
bool TMainHotKeyCommands::RunCommand(int Id)
{
  switch (Id) {
    case 11:
    case 16:
    case 19:
    case 25:
    case 26:
    case 27:
      return RunBatchCorrectionHotKey(Id);
    case 12:
      return FindQSO();
    case 18:
      return ChangeCountryOfCurrentQSO();
    case 40:
    case 41:
      return RotorHotKey(Id == 41);
    case 70:
    case 71:
    case 72:
    case 73:
      // The offset picks the source, so 72 passes 2. The key is used up whatever the look-up
      // finds.
      FindCallDataFromInternet(RunningMainForm(), Id - 70);
      return true;
    case 80 + sswLocal:
    case 80 + sswTelnet1:
    case 80 + sswTelnet2:
    case 80 + sswTelnet3:
      // Taking off the 80 leaves the ssw value itself, which SetWay receives.
      return OpenSendSpot(Id - 80);
    case 90:
    case 91:
      return FProgram.GoToNeighbourSpot(Id == 90);
    case 900:
      return WithTrx([](TTrx& Radios) { Radios.ChangeActive(); });
    case 3001:
      // Switches to the opposite of the active radio's present state, so the same key starts and
      // ends transmission.
      return WithTrx([](TTrx& Radios) { Radios.Active()->SetTxOn(!Radios.Active()->TxOn()); });
    default:
      return false;
  }
}

void TMainHotKeyCommands::TxOff()
{
  // The result is dropped: without a radio pair there is nothing to switch off.
  WithTrx([](TTrx& Radios) { Radios.Active()->SetTxOn(false); });
}

void TMainHotKeyCommands::SendCWText(const QString& Text)
{
  // Without an open CW window the text is dropped.
  if (TCWForm* cw = CWForm()) {
    cw->SendText(Text);
  }
}

void TMainHotKeyCommands::AddDigitalText(const QString& Text)
{
  if (TDigitalForm* digital = DigitalForm()) {
    digital->AddTextToTxWindow(Text, false);
  }
}

// Needs an existing QApplication, since the filter is installed on it and owned by it.
void RegisterMainHotKeyHooks(THotKeyCommands& Commands)
{
  SetHotKeyCommands(&Commands);
  RegisterHotKeysForms(
      DataFolder, [] { return RunningMainForm() ? RunningMainForm()->ProgramFolder() : QString(); }, ViewIniFile);
  // A second call must not install a second filter, or each key would be handled twice. The
  // QPointer becomes null when the application deletes the filter, so a later application gets a
  // new one.
  static QPointer<TAppMessageFilter> filter;
  if (filter == nullptr) {
    filter = new TAppMessageFilter(qApp);
    qApp->installEventFilter(filter);
  }
}

// For callers that have only a Qt key and its modifiers, such as a window that asks for hot keys
// itself. It skips the text commands and the routing of FormKeyDown, and without a sender the key
// counts as coming from hsOther.
bool MainHotKeyOfKey(int Key, Qt::KeyboardModifiers Shift)
{
  const int id =
      HotKeysList().GetId(quint16(VirtualKeyOfQtKey(Key, Shift.testFlag(Qt::KeypadModifier))), ShiftsOf(Shift));
  return MainHotKey(hsOther, id);
}
