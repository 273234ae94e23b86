#include "app/RadioSetupCommands.h"

#include "app/RadioHooks.h"
#include "station/OmniRigServer.h"
#include "station/gui/GeneralRadioSetupForm.h"
#include "station/gui/WinKey2SetupForm.h"
#include "ui/MainFormHooks.h"
#include "ui/gui/MainForm.h"

void RadioSetupMenuClick(int NumberRadio)
{
  bool accepted = false;
  {
    // Gone before the radio re-opens, so an OmniRig server the dialog made
    // for OmniRig's own set-up is released first.
    TGeneralRadioSetupForm form(RunningMainForm(), NumberRadio);
    accepted = form.exec() == QDialog::Accepted;
    accepted |= form.BackEndSettingsSaved();
  }
  RadioSetupClosed(NumberRadio, accepted);
}

void RegisterRadioSetupCommands()
{
  auto& commands = MainFormHooks().MenuCommands;
  commands[QStringLiteral("Radio1SetupMenu")] = [] { RadioSetupMenuClick(1); };
  commands[QStringLiteral("Radio2SetupMenu")] = [] { RadioSetupMenuClick(2); };
  OmniRigSetupDialogHook() = [] { ShowOmniRigRigSetup(RunningMainForm(), OmniRigDialogRig()); };
  WinKey2SetupHook() = [](QWidget* Owner, int NumberRadio) { ShowWinKey2Setup(Owner, NumberRadio); };
}
