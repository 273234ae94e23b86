#include "app/MacroHooksRegistration.h"

#include "Utils/LanguageFile.h"
#include "Utils/TimersUnit.h"
#include "app/CompanionHooks.h"
#include "controls/gui/EditQZ.h"
#include "logstore/FieldTags.h"
#include "platform/KeyboardState.h"
#include "station/CWPTTLines.h"
#include "station/MacroSettings.h"
#include "station/Macros.h"
#include "ui/CWServerLink.h"
#include "ui/HotKeyCommands.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Feeds the keyboard state from every key and mouse event of the program.
class TInputWatch : public QObject {
public:
  const TKeyboardState& State() const { return FState; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    switch (Event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(Event);
        FState.NoteKey(key->nativeScanCode(), Event->type() == QEvent::KeyPress, key->modifiers());
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        FState.NoteInput(mouse->modifiers(), mouse->buttons());
        break;
      }
      case QEvent::ApplicationDeactivate:
        FState.Reset();
        break;
      default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  TKeyboardState FState;
};

void WatchInput()
{
  static TInputWatch* watch = nullptr;
  if (watch == nullptr) {
    watch = new TInputWatch;  // lives as long as the program
    QCoreApplication::instance()->installEventFilter(watch);
  }
  ModifierKeysSource() = [](bool WithMouse) { return watch->State().State(WithMouse); };
  TTimersHooks& timers = TimersHooks();
  timers.ModifierKeys = [] { return int(GetModifierKeysState(false)); };
  timers.ShiftStateChanged = [](int State) { SetMacroButtonCaptions(quint32(State)); };
}

// The entry's text of the first shown log field whose upper-cased name is
// Name.
bool EntryFieldText(const QString& Name, QString& Text)
{
  const TQSOEntryForm* entry = QSOEntryForm();
  if (entry == nullptr) {
    return false;
  }
  QStringList fields;
  entry->GetVisibleLogFields(fields);
  for (const QString& field : fields) {
    if (field.toUpper() == Name) {
      Text = entry->GetTextFromEditForLogField(GetFieldTagIndex(field));
      return true;
    }
  }
  return false;
}

void RegisterEntryHooks(TMacroHooks& Hooks)
{
  Hooks.SaveEntryQSO = [] {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->SaveButtonClick(nullptr);
    }
  };
  Hooks.EntryKeyDown = [](int Key) {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->FormKeyDown(entry, Key, Qt::NoModifier);
    }
  };
  Hooks.EntryFieldText = EntryFieldText;
  Hooks.NextCall = [] {
    const TQSOEntryForm* entry = QSOEntryForm();
    return entry != nullptr && entry->NextCallEdit != nullptr ? entry->NextCallEdit->Text() : QString();
  };
  Hooks.MacroFile = [](const QString& ModeGroup) -> TQZIniFile* {
    const TMainForm* mainForm = RunningMainForm();
    return mainForm != nullptr ? mainForm->MacroIniFile(ModeGroup) : nullptr;
  };
}

// The radios hand their CW lines to the keying server the main form runs.
void RegisterCWLineHooks()
{
  TCWPTTHooks& hooks = CWPTTHooks();
  hooks.HandPort = [](int Fd, bool CloseSource) {
    TCWServerLink* link = CWServerLink();
    return link != nullptr ? link->CWServer_DuplicateHandle(Fd, CloseSource) : InvalidPortHandle;
  };
  hooks.ClosePort = [](quint32 Number) {
    if (TCWServerLink* link = CWServerLink()) {
      link->CWServer_CloseDuplicateHandle(Number);
    }
  };
  hooks.PortsOpenChanged = [](int NumberRadio, bool Opened) {
    TMainForm* mainForm = RunningMainForm();
    QAction* item = mainForm != nullptr
                        ? mainForm->findChild<QAction*>(QStringLiteral("Radio%1OpenCloseCWPTTMenu").arg(NumberRadio))
                        : nullptr;
    if (item != nullptr) {
      item->setText(
          GetTranslatedText(Opened ? QStringLiteral("Close CW/PTT Port") : QStringLiteral("Open CW/PTT Port")));
    }
  };
}

}  // namespace

void RegisterMacroHooks()
{
  RegisterEntryHooks(MacroHooks());
  HotKeyCommandHooks().RunMacro = [](const QString& Group) {
    int length = 0;
    QString name, argument;
    ParseCommandMacros(Group, length, name, argument);
  };
  WatchInput();
  RegisterCWLineHooks();
}
