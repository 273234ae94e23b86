#include "app/UpdateCheckHooks.h"

#include "online/gui/CheckNewVersionForm.h"
#include "ui/MainFormHooks.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainMenuCommands.h"

void RegisterUpdateCheckHooks()
{
  MainFormHooks().StartNewVersionCheck = [] {
    if (TMainForm* form = RunningMainForm(); form != nullptr && form->MainIni() != nullptr) {
      StartNewVersionCheck(UpdateContextOf(*form));
    }
  };
}
