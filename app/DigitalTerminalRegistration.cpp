#include "app/DigitalTerminalRegistration.h"

#include "app/ContestRegistration.h"
#include "contest/gui/ContestMainForm.h"
#include "controls/gui/EditQZ.h"
#include "digital/MMTTYEngine.h"
#include "digital/MMVARIEngine.h"
#include "digital/gui/ChanelForm.h"
#include "digital/gui/DigitalForm.h"
#include "digital/gui/RadioSpectrumForm.h"
#include "logstore/FieldTags.h"
#include "ui/MessagesList.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"

#include <QKeyEvent>

namespace {

void OpenClock()
{
  if (TMainForm* mainForm = RunningMainForm()) {
    mainForm->WindowMenuClick(QStringLiteral("ClockMenu"));
  }
}

void SetNextCall(const QString& Call)
{
  TQSOEntryForm* entry = QSOEntryForm();
  if (entry != nullptr && entry->NextCallEdit != nullptr && entry->NextCallEdit->isVisible()) {
    entry->NextCallEdit->SetText(Call);
  }
}

void SetEntryField(const QString& FieldName, const QString& Text, bool Append)
{
  TQSOEntryForm* entry = QSOEntryForm();
  const int field = GetFieldTagIndex(FieldName);
  if (entry == nullptr || field < 0) {
    return;
  }
  const QString value = Append ? entry->GetTextFromEditForLogField(field) + Text : Text;
  entry->SetTextForEditForLogField(field, value, false, false);
}

// The contest window, the main window's keys, the open log; what the
// terminal picks goes to the contest window, the QSO entry and the clock.
class TProgramTerminalLinks final : public TDigitalTerminalLinks {
public:
  bool ContestWindowOpen() const override { return OpenContestForm() != nullptr; }
  void ContestKeyDown(int& Key, Qt::KeyboardModifiers Shift) override
  {
    if (TContestMainForm* form = OpenContestForm()) {
      form->ContestKeyDown(Key, Shift);
    }
  }
  void MainKeyDown(int& Key, Qt::KeyboardModifiers Shift) override
  {
    const QKeyEvent event(QEvent::KeyPress, Key, Shift);
    if (FormKeyDown(DigitalForm(), event)) {
      Key = 0;
    }
  }
  TLogDataModule* LogModule() const override { return ModuleOfMainForm(); }
  void Connect(TDigitalTerminal& Terminal) override
  {
    using T = TDigitalTerminal;
    QObject::connect(&Terminal, &T::Message, &Terminal, [](const QString& Line) { AddMessage(Line, true); });
    QObject::connect(&Terminal, &T::ClockWanted, &Terminal, OpenClock);
    QObject::connect(&Terminal, &T::ContestCallPicked, &Terminal, [](const QString& Call) {
      if (TContestMainForm* form = OpenContestForm()) {
        form->SetContestCall(Call);
      }
    });
    QObject::connect(&Terminal, &T::ReceivedNrPicked, &Terminal, [](const QString& Text) {
      if (TContestMainForm* form = OpenContestForm()) {
        form->SetReceivedNr(Text);
      }
    });
    QObject::connect(&Terminal, &T::NextCallPicked, &Terminal, SetNextCall);
    QObject::connect(&Terminal, &T::EntryFieldPicked, &Terminal, SetEntryField);
  }
};

TProgramTerminalLinks TerminalLinks;
TChanelWindows ChanelWindows;

}  // namespace

void RegisterDigitalTerminal(TMacroContext& Macros)
{
  RegisterDigitalForm(Macros, &TerminalLinks);
  RegisterDigitalEngine(etMMVari, [](TDigitalEngineHost& Host) { return MakeMMVARIEngine(Host, ChanelWindows); });
  RegisterDigitalEngine(etMMTTY, MakeMMTTYEngine);
  // The radio spectrum window, which also follows the active radio's switch
  // (app/RadioHooks.cpp).
  RegisterRadioSpectrumForm();
}
