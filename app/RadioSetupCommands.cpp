#include "app/RadioSetupCommands.h"

#include "app/RadioHooks.h"
#include "station/OmniRigServer.h"
#include "station/gui/GeneralRadioSetupForm.h"
#include "station/gui/WinKey2SetupForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainMenuCommands.h"

void RadioSetupMenuClick(int NumberRadio)
{
  RadioSetupClosed(NumberRadio, ShowRadioSetup(RunningMainForm(), NumberRadio));
}

void RegisterRadioSetupCommands()
{
  OmniRigSetupDialogHook() = [] { ShowOmniRigRigSetup(RunningMainForm(), OmniRigDialogRig()); };
  WinKey2SetupHook() = [](QWidget* Owner, int NumberRadio) { ShowWinKey2Setup(Owner, NumberRadio); };
}
