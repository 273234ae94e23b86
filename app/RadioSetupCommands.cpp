#include "app/RadioSetupCommands.h"

#include "app/RadioHooks.h"
#include "station/gui/GeneralRadioSetupForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainMenuCommands.h"

void RadioSetupMenuClick(int NumberRadio)
{
  RadioSetupClosed(NumberRadio, ShowRadioSetup(RunningMainForm(), NumberRadio));
}
