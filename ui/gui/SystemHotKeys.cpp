/*
 * Grabs keys system-wide and turns each press into an action of the program's own windows. Two
 * fixed key sets, one for the main window and one for the QSO entry window, are registered with a
 * single shared grabber that is opened at the first need. A press comes back as an id through
 * HotKeyPressed, which sends the grave keys to the entry or contest window and the others to the
 * log search, a text command or the main window's key handler. The main set follows its setting
 * when registered; the entry set also follows the visibility of the entry window, through an
 * application-wide event filter.
 */
#include "ui/gui/SystemHotKeys.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SystemInfo.h"
#include "Utils/gui/FormState.h"
#include "contest/gui/ContestMainForm.h"
#include "platform/GlobalHotKeys.h"
#include "ui/MessagesList.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <vector>

namespace {

const QString HotKeysSection = QStringLiteral("HotKeys");

// Id is what the grabber reports back, so it must be unique across both sets. VirtualKey and
// Modifiers describe the key to grab, QtKey serves to build the Qt key event, and Name appears in
// the notes to the user.
struct TSystemHotKey {
  int Id;
  int VirtualKey;
  int Modifiers;
  Qt::Key QtKey;
  QString Name;
};

constexpr int EscapeKey = 27;
constexpr int FunctionKey = 112;
constexpr int GraveKey = 192;
// The QSO entry window's ids.
constexpr int GraveId = 192;
constexpr int CtrlGraveId = 2;
// The ids of the modified function keys, apart from every key code.
constexpr int CtrlF1Id = 0xC001;
// Twelve keys follow each base: Ctrl takes 0xC001 to 0xC00C, and Alt continues with 0xC00D to
// 0xC018. A longer key row would make the two ranges overlap.
constexpr int AltF1Id = 0xC00D;

const std::vector<TSystemHotKey>& MainKeys()
{
  static const std::vector<TSystemHotKey> keys = [] {
    std::vector<TSystemHotKey> list = {
        {EscapeKey, EscapeKey, ghmNone, Qt::Key_Escape, QStringLiteral("Esc")},
        {106, 106, ghmNone, Qt::Key_Asterisk, QStringLiteral("Num *")},
        {107, 107, ghmNone, Qt::Key_Plus, QStringLiteral("Num +")},
        {109, 109, ghmNone, Qt::Key_Minus, QStringLiteral("Num -")},
        {44, 44, ghmNone, Qt::Key_Print, QStringLiteral("Print Screen")},
        {145, 145, ghmNone, Qt::Key_ScrollLock, QStringLiteral("Scroll Lock")},
        {19, 19, ghmNone, Qt::Key_Pause, QStringLiteral("Pause")},
    };
    // Each function key gives three entries with the same key code but different ids. For number =
    // 4, F5 has id 116, Ctrl+F5 has 0xC005 and Alt+F5 has 0xC011, all with key code 116.
    for (int number = 0; number < 12; ++number) {
      const auto key = Qt::Key(Qt::Key_F1 + number);
      const QString name = QStringLiteral("F%1").arg(number + 1);
      list.push_back({FunctionKey + number, FunctionKey + number, ghmNone, key, name});
      list.push_back({CtrlF1Id + number, FunctionKey + number, ghmCtrl, key, QStringLiteral("Ctrl+") + name});
      list.push_back({AltF1Id + number, FunctionKey + number, ghmAlt, key, QStringLiteral("Alt+") + name});
    }
    return list;
  }();
  return keys;
}

const std::vector<TSystemHotKey>& QSOEntryKeys()
{
  static const std::vector<TSystemHotKey> keys = {
      {GraveId, GraveKey, ghmNone, Qt::Key_QuoteLeft, QStringLiteral("`")},
      {CtrlGraveId, GraveKey, ghmCtrl, Qt::Key_QuoteLeft, QStringLiteral("Ctrl+`")},
  };
  return keys;
}

std::unique_ptr<TGlobalHotKeys>& InstalledKeys()
{
  static std::unique_ptr<TGlobalHotKeys> keys;
  return keys;
}

// Remembers that opening a grabber was tried, so a desktop without one gets a single attempt and a
// single note, however often keys are registered.
bool& LookedForDisplay()
{
  static bool looked = false;
  return looked;
}

// Declared ahead because Keys() ties it to the grabber, while its body needs the handlers further
// down.
void HotKeyPressed(int Id);

// The grabber, opened on the X11 display at the first need; null, with one
// note in the messages window, where the desktop has no global keys.
TGlobalHotKeys* Keys()
{
  std::unique_ptr<TGlobalHotKeys>& keys = InstalledKeys();
  if (keys == nullptr && !LookedForDisplay()) {
    LookedForDisplay() = true;
    // Under Wayland even an X11 program's grabs see only the keys typed
    // into X11 programs.
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                         qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (!wayland && QGuiApplication::platformName() == QLatin1String("xcb")) {
      keys = CreateX11GlobalHotKeys();
    }
    if (keys == nullptr) {
      AddMessage(QStringLiteral("System-wide hot keys are not available on this desktop (") +
                     (wayland ? QStringLiteral("Wayland") : QGuiApplication::platformName()) +
                     QStringLiteral("): the hot keys work only while a window of the program has the focus."),
                 true);
    } else {
      keys->OnHotKey = HotKeyPressed;
    }
  }
  return keys.get();
}

// A setting missing from the file counts as off. Without main settings, or while the program runs
// under a debugger, no setting turns the keys on.
bool Enabled(const char* Setting)
{
  const TQZIniFile* settings = MainIniFile();
  return settings != nullptr && !IsRunUnderDebugger() &&
         settings->ReadBool(HotKeysSection, QLatin1String(Setting), false);
}

void Release(const std::vector<TSystemHotKey>& Set)
{
  // Asks InstalledKeys() and not Keys(), so releasing never opens a grabber or brings up the note
  // that there is none.
  if (TGlobalHotKeys* keys = InstalledKeys().get()) {
    for (const TSystemHotKey& key : Set) {
      keys->Unregister(key.Id);
    }
  }
}

void TellKeysNotHeld(const QStringList& Keys, const QString& Why)
{
  if (!Keys.isEmpty()) {
    AddMessage(QStringLiteral("These system-wide hot keys ") + Why +
                   QStringLiteral(" and work only while a window of the program has the focus: ") +
                   Keys.join(QStringLiteral(", ")),
               true);
  }
}

void Grab(const std::vector<TSystemHotKey>& Set)
{
  TGlobalHotKeys* keys = Keys();
  if (keys == nullptr) {
    return;
  }
  QStringList held;
  QStringList missing;
  // A key that cannot be had does not stop the rest. The failures are gathered by reason, so the
  // user gets at most two messages instead of one per key.
  for (const TSystemHotKey& key : Set) {
    switch (keys->Register(key.Id, key.VirtualKey, key.Modifiers)) {
      case ghrGrabbed:
        break;
      case ghrHeldByOtherProgram:
        held << key.Name;
        break;
      case ghrNotPossible:
        missing << key.Name;
        break;
    }
  }
  TellKeysNotHeld(held, QStringLiteral("are held by another program"));
  TellKeysNotHeld(missing, QStringLiteral("cannot be had on this keyboard or display"));
}

// The result points into a static list that never changes, so it stays valid while the program
// runs. An unknown id gives null, and HotKeyPressed then ignores the press.
const TSystemHotKey* FindKey(int Id)
{
  for (const auto* set : {&MainKeys(), &QSOEntryKeys()}) {
    for (const TSystemHotKey& key : *set) {
      if (key.Id == Id) {
        return &key;
      }
    }
  }
  return nullptr;
}

Qt::KeyboardModifiers QtModifiers(const TSystemHotKey& Key)
{
  Qt::KeyboardModifiers modifiers;
  modifiers.setFlag(Qt::ControlModifier, (Key.Modifiers & ghmCtrl) != 0);
  modifiers.setFlag(Qt::AltModifier, (Key.Modifiers & ghmAlt) != 0);
  modifiers.setFlag(Qt::KeypadModifier, Key.VirtualKey >= 106 && Key.VirtualKey <= 109);
  return modifiers;
}

// Esc of the log window's search: the search field takes it while that
// window is the active one and shows its search.
bool EscapeToLogSearch()
{
  TGridForm* grid = GridForm();
  if (grid == nullptr || QApplication::activeWindow() != grid || grid->SearchPanel() == nullptr ||
      !grid->SearchPanel()->isVisible() || grid->SearchCallEdit() == nullptr) {
    return false;
  }
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
  QCoreApplication::sendEvent(grid->SearchCallEdit(), &escape);
  return true;
}

void MainKeyPressed(const TSystemHotKey& Key)
{
  QWidget* form = ApplicationMainForm();
  if (form == nullptr) {
    return;
  }
  // Pause, Print Screen, Scroll Lock and the keypad keys run their text
  // command, the others reach the main window's keys.
  if (Key.Id != EscapeKey && (Key.VirtualKey < FunctionKey || Key.VirtualKey >= FunctionKey + 12)) {
    RunKeyTextCommand(quint16(Key.VirtualKey));
    return;
  }
  // The log window's search has the first claim on Esc; otherwise Esc goes on to the main window
  // like a function key.
  if (Key.Id == EscapeKey && EscapeToLogSearch()) {
    return;
  }
  const QKeyEvent event(QEvent::KeyPress, Key.QtKey, QtModifiers(Key));
  FormKeyDown(form, event);
}

// The grave accent goes to the contest window's keys when it is open, else
// to the QSO entry's; either key then brings the operator to the entry.
void QSOEntryKeyPressed(int Id)
{
  TMainForm* form = RunningMainForm();
  TQSOEntryForm* entry = QSOEntryForm();
  auto* contest =
      dynamic_cast<TContestMainForm*>(form ? form->FormVariable(QStringLiteral("ContestMain")).data() : nullptr);
  const bool contestShown = contest != nullptr && contest->isVisible();
  // A shown contest window always passes. One that exists but is hidden ends the call even if the
  // QSO entry is visible; with no contest window the entry must be visible. Past this point a
  // non-null contest is therefore also a shown one.
  if (!contestShown && (contest != nullptr || entry == nullptr || !entry->isVisible())) {
    return;
  }
  // Ctrl with the grave accent skips this step and just brings the window to the front.
  if (Id == GraveId) {
    int key = Qt::Key_QuoteLeft;
    if (contest != nullptr) {
      contest->ContestKeyDown(key, Qt::NoModifier);
    } else {
      entry->FormKeyDown(entry, key, Qt::NoModifier);
    }
  }
  QWidget* target = contestShown ? static_cast<QWidget*>(contest) : entry;
  if (target == nullptr) {
    return;
  }
  target->raise();
  target->activateWindow();
  if (contestShown) {
    contest->FocusCallEdit();
  }
}

void HotKeyPressed(int Id)
{
  // The grave ids are tested first because FindKey would find them too, and they would then be
  // handled as main window keys.
  if (Id == GraveId || Id == CtrlGraveId) {
    QSOEntryKeyPressed(Id);
  } else if (const TSystemHotKey* key = FindKey(Id)) {
    MainKeyPressed(*key);
  }
}

// The QSO entry window holds its keys while it is shown.
class TQSOEntryShowFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    const QEvent::Type type = Event->type();
    // The filter sees the events of the whole application, so the cheap type test comes before the
    // cast. A spontaneous hide comes from the window system, for instance on minimising, and
    // leaves the keys grabbed.
    if ((type == QEvent::Show || (type == QEvent::Hide && !Event->spontaneous())) &&
        qobject_cast<TQSOEntryForm*>(Watched) != nullptr) {
      if (type == QEvent::Show) {
        RegisterQSOEntryGlobalHotKeys();
      } else {
        UnRegisterQSOEntryGlobalHotKeys();
      }
    }
    // The event is only observed; returning true would keep it from the window.
    return false;
  }
};

}  // namespace

void SetGlobalHotKeys(std::unique_ptr<TGlobalHotKeys> Keys)
{
  // The former grabber is destroyed here. No keys are registered with the new one, so the Register
  // functions have to run again. Passing null lets Keys() look for the display's own grabber at
  // the next need.
  InstalledKeys() = std::move(Keys);
  LookedForDisplay() = false;
  if (InstalledKeys() != nullptr) {
    InstalledKeys()->OnHotKey = HotKeyPressed;
  }
}

void RegisterMainGlobalHotKeys()
{
  if (Enabled("UseHotKeys")) {
    Grab(MainKeys());
  } else {
    // Releasing when the setting is off lets this one call apply a changed setting in either
    // direction.
    UnRegisterMainGlobalHotKeys();
  }
}

void UnRegisterMainGlobalHotKeys()
{
  Release(MainKeys());
}

void RegisterQSOEntryGlobalHotKeys()
{
  const TQSOEntryForm* entry = QSOEntryForm();
  // Visibility is checked here as well as in the filter, so a call from elsewhere cannot grab the
  // keys for a hidden window. Qt already reports the window as visible when it sends the Show
  // event.
  if (entry != nullptr && entry->isVisible() && Enabled("UseHotKeysQSOEntry")) {
    Grab(QSOEntryKeys());
  } else {
    UnRegisterQSOEntryGlobalHotKeys();
  }
}

void UnRegisterQSOEntryGlobalHotKeys()
{
  Release(QSOEntryKeys());
}

void RegisterSystemHotKeys()
{
  // Repeated calls install one filter. It belongs to the application object, and the QPointer
  // turns null when that object deletes it. No key is grabbed here: the entry keys follow at the
  // entry window's next Show event, the main keys with RegisterMainGlobalHotKeys.
  static QPointer<TQSOEntryShowFilter> filter;
  if (filter == nullptr) {
    filter = new TQSOEntryShowFilter(qApp);
    qApp->installEventFilter(filter);
  }
}
