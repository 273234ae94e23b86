// Zelqo3, the main program.

#include "Utils/gui/QtMessageSink.h"
#include "ui/LogStoreHooks.h"
#include "ui/ProgramStatistics.h"
#include "online/gui/HTTPWaitWindow.h"
#include "ui/gui/ActiveCallRegistration.h"
#include "ui/gui/CompanionHooks.h"
#include "ui/gui/FilterMenuCommands.h"
#include "ui/gui/ExportMenuCommands.h"
#include "ui/gui/LogExchangeHooks.h"
#include "ui/gui/MainCommands.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/MainMenuCommands.h"
#include "ui/gui/ProgramMain.h"
#include "ui/gui/ProfileMenuCommands.h"
#include "ui/gui/RadioHooks.h"
#include "ui/gui/SetupDialogCommand.h"
#include "ui/gui/SpotHooks.h"
#include "ui/gui/SpotStepHotKeys.h"
#include "ui/gui/WindowRegistration.h"

int main(int argc, char** argv)
{
  TZelqoApplication app(argc, argv);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  // The subsystems built so far serve their hooks of the main form.
  RegisterLogStoreHooks();
  // The country and dupe statistics of the open log.
  RegisterProgramStatistics(ModuleOfMainForm);
  RegisterRadioHooks();
  RegisterLogExchangeHooks();
  RegisterExportMenuCommands();
  // Web requests show their progress in the wait window.
  UseWaitFormForHTTP();
  RegisterSpotHooks();
  // The CW keying server, the programs started with the log, the map programs.
  RegisterCompanionHooks();
  RegisterSpotStepHotKeys();
  RegisterMainCommands();
  // Filter, sort and view templates of the log view.
  RegisterFilterCommands();
  RegisterProfileCommands();
  // The tool windows built so far open by name (views, "Windows" menu).
  RegisterProgramWindows();
  // The active call, the program timers, the clock and the solar indices.
  RegisterActiveCallAndTimers();
  // Hot keys, and the main menu's commands once the windows and hooks they
  // use are known.
  RegisterMainHotKeyHooks();
  // The settings dialog behind the "General setup" command.
  RegisterSetupDialog();
  RegisterMainMenuCommands();
  return RunMainBlock();
}
