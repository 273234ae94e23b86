// The CW window acts on the contest window through its hooks: its keys, its
// call and received number, its Enter/Space mode and run state. Registered
// with the contest window, main thread.

#include "app/ContestRegistration.h"

#include "contest/gui/ContestMainForm.h"
#include "digital/gui/DigitalForm.h"
#include "station/CWModes.h"
#include "station/gui/CWForm.h"
#include "station/gui/VoiceForm.h"

#include <QAction>
#include <QLineEdit>

namespace {

// A window of the contest window while it is open.
void WithContestForm(const std::function<void(TContestMainForm& Form)>& Action)
{
  if (TContestMainForm* form = OpenContestForm()) {
    Action(*form);
  }
}

// The CW window's one-key contest sending reads and focuses the contest
// window's fields.
void RegisterCWLinks()
{
  TCWModeHooks& modes = CWModeHooks();
  modes.ContestESMode = [] {
    TContestMainForm* form = OpenContestForm();
    return form != nullptr && form->ESModeMenu->isChecked();
  };
  modes.ContestRunState = [] {
    TContestMainForm* form = OpenContestForm();
    return form != nullptr && form->CQMode;
  };
  modes.ContestCall = [] {
    TContestMainForm* form = OpenContestForm();
    return form != nullptr ? form->CallContestEdit->text() : QString();
  };
  modes.ContestReceivedNumber = [] {
    TContestMainForm* form = OpenContestForm();
    return form != nullptr ? form->RcvN1ContestEdit->text() : QString();
  };
  modes.ContestVisible = [] {
    TContestMainForm* form = OpenContestForm();
    return form != nullptr && form->isVisible();
  };
  modes.FocusContestCall = [] { WithContestForm([](TContestMainForm& Form) { Form.FocusCallEdit(); }); };
  modes.FocusContestNumber = [] { WithContestForm([](TContestMainForm& Form) { Form.FocusReceivedEdit(); }); };
  // The CW window's speed shows in the contest window's speed box too.
  CWFormHooks().SpeedShown = [entrySpeed = CWFormHooks().SpeedShown](int Speed) {
    if (entrySpeed) {
      entrySpeed(Speed);
    }
    WithContestForm([Speed](TContestMainForm& Form) { Form.ShowCWSpeed(Speed); });
  };
  CWFormHooks().ContestKeyDown = [](int& Key, Qt::KeyboardModifiers Shift) {
    TContestMainForm* form = OpenContestForm();
    return form != nullptr && form->ContestKeyDown(Key, Shift);
  };
  // The CW window's focus key goes to the contest window's call when it is
  // shown.
  CWFormHooks().FocusCall = [entryFocus = CWFormHooks().FocusCall] {
    TContestMainForm* form = OpenContestForm();
    if (form != nullptr && form->isVisible()) {
      form->FocusCallEdit();
    } else if (entryFocus) {
      entryFocus();
    }
  };
}

}  // namespace

TContestMacroSinks ContestMacroSinks()
{
  TContestMacroSinks sinks;
  sinks.SendCW = [](const QString& Text) {
    if (TCWForm* cw = CWForm()) {
      cw->SendText(Text);
    }
  };
  sinks.PlayVoice = [](const QString& Text) {
    TVoiceForm* voice = VoiceForm();
    if (voice != nullptr) {
      voice->PlayFileForMacros(Text);
    }
    return voice != nullptr;
  };
  sinks.SendDigital = [](const QString& Text) {
    TDigitalForm* digital = DigitalForm();
    if (digital != nullptr) {
      digital->AddTextToTxWindow(Text, false);
    }
    return digital != nullptr;
  };
  return sinks;
}

void RegisterContestKeyingLinks()
{
  RegisterCWLinks();
}
