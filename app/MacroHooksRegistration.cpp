#include "app/MacroHooksRegistration.h"

#include "Utils/LanguageFile.h"
#include "app/CompanionHooks.h"
#include "app/ContestRegistration.h"
#include "contest/gui/ContestMainForm.h"
#include "controls/gui/EditQZ.h"
#include "logstore/FieldTags.h"
#include "platform/KeyboardState.h"
#include "station/MacroSettings.h"
#include "ui/CWServerLink.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Feeds the program's keyboard state from every key and mouse event.
class TInputWatch : public QObject {
protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    TKeyboardState& state = ProgramKeyboardState();
    switch (Event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(Event);
        state.NoteKey(key->nativeScanCode(), Event->type() == QEvent::KeyPress, key->modifiers());
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        state.NoteInput(mouse->modifiers(), mouse->buttons());
        break;
      }
      case QEvent::ApplicationDeactivate:
        state.Reset();
        break;
      default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
  }
};

void WatchInput()
{
  static TInputWatch* watch = nullptr;
  if (watch == nullptr) {
    watch = new TInputWatch;  // lives as long as the program
    QCoreApplication::instance()->installEventFilter(watch);
  }
}

}  // namespace

TQZIniFile* TProgramMacroContext::MacroFile(const QString& ModeGroup) const
{
  const TMainForm* mainForm = RunningMainForm();
  return mainForm != nullptr ? mainForm->MacroIniFile(ModeGroup) : nullptr;
}

void TProgramMacroContext::SaveEntryQSO()
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->SaveButtonClick(nullptr);
  }
}

void TProgramMacroContext::EntryKeyDown(int Key)
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->FormKeyDown(entry, Key, Qt::NoModifier);
  }
}

// The entry's text of the first shown log field whose upper-cased name is
// Name.
bool TProgramMacroContext::EntryFieldText(const QString& Name, QString& Text) const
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

QString TProgramMacroContext::NextCall() const
{
  const TQSOEntryForm* entry = QSOEntryForm();
  return entry != nullptr && entry->NextCallEdit != nullptr ? entry->NextCallEdit->Text() : QString();
}

bool TProgramMacroContext::ContestWindowExists() const
{
  return OpenContestForm() != nullptr;
}

bool TProgramMacroContext::ContestIsOpen() const
{
  return ContestWindowOpen();
}

void TProgramMacroContext::AppendQSOInLog()
{
  if (TContestMainForm* form = OpenContestForm()) {
    form->AppendQSOInLog();
  }
}

QString TProgramMacroContext::ContestValue(const QString& Name) const
{
  return ::ContestValue(Name);
}

// The radios hand their CW lines to the keying server the main form runs.
quint32 TProgramCWLines::HandPort(int Fd, bool CloseSource)
{
  TCWServerLink* link = CWServerLink();
  return link != nullptr ? link->CWServer_DuplicateHandle(Fd, CloseSource) : InvalidPortHandle;
}

void TProgramCWLines::ClosePort(quint32 Number)
{
  if (TCWServerLink* link = CWServerLink()) {
    link->CWServer_CloseDuplicateHandle(Number);
  }
}

void TProgramCWLines::PortsOpenChanged(int NumberRadio, bool Opened)
{
  TMainForm* mainForm = RunningMainForm();
  QAction* item = mainForm != nullptr
                      ? mainForm->findChild<QAction*>(QStringLiteral("Radio%1OpenCloseCWPTTMenu").arg(NumberRadio))
                      : nullptr;
  if (item != nullptr) {
    item->setText(GetTranslatedText(Opened ? QStringLiteral("Close CW/PTT Port") : QStringLiteral("Open CW/PTT Port")));
  }
}

void RegisterMacroHooks(TMacroContext& Macros)
{
  WatchInput();
}
