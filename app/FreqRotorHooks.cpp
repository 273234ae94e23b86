#include "app/FreqRotorHooks.h"

#include "Utils/GlobalTypes.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "station/FreqWindow.h"
#include "station/Rotor.h"
#include "station/gui/FreqForm.h"
#include "station/gui/RotorSetupForm.h"
#include "ui/HotKeyCommands.h"
#include "ui/QSOEntryLogic.h"
#include "ui/SetupSettings.h"
#include "ui/gui/BandModeSelectForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QStatusBar>

namespace {

// The rotor hot keys: only with a call in the entry; the key is used up
// either way.
bool RotorHotKey(bool LongPath)
{
  const QString call = ActiveCall().GetQSOEntryCall();
  int heading = 0;
  if (!call.isEmpty() && EntryBeamHeading(call.toUpper(), heading)) {
    RotateByHotKey(heading, LongPath);
  }
  return true;
}

void RegisterFreqWindow()
{
  RegisterFreqForm();
  TFreqWindowHooks& hooks = FreqWindowHooks();
  hooks.DoKeyCommand = DoKeyCommand;
  hooks.ShowBandModeSelect = [] {
    ShowBandModeSelect(ViewIniFile(), FreqForm());
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->GlobalCatProc();
    }
  };
  hooks.RadioControlKeysActive = [] {
    const TTimersZelqo* timers = TimersZelqo();
    return timers != nullptr && timers->TrxControlTimer.isActive();
  };
  RadioServices().ShowFreqLockSign = [](bool Locked) {
    if (TFreqForm* form = FreqForm()) {
      form->ShowLockSign(Locked);
    }
  };
}

void RegisterRotors()
{
  RotorHooks().RotorStateChanged = [] {
    if (TQSOEntryForm* form = QSOEntryForm(); form != nullptr && form->BottomPanel != nullptr) {
      form->BottomPanel->update();
    }
  };
  HotKeyCommandHooks().Commands[40] = [] { return RotorHotKey(false); };
  HotKeyCommandHooks().Commands[41] = [] { return RotorHotKey(true); };
  SetupPageHooks().EditRotor = [](QWidget* Parent, const QString& Section) {
    TRotorSetupForm dialog(Section, Parent);
    return dialog.exec() == QDialog::Accepted;
  };
}

}  // namespace

void FreqWindowCatProc()
{
  if (TFreqForm* form = FreqForm()) {
    form->GlobalCatProc();
  }
}

void FreqWindowModeChangeProc()
{
  if (TFreqForm* form = FreqForm()) {
    form->ModeChangeProc();
  }
}

void RegisterFreqRotorHooks()
{
  RegisterFreqWindow();
  RegisterRotors();
}
