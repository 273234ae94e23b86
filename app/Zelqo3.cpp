// Zelqo3, the main program.

#include "Utils/gui/HTTPWaitWindow.h"
#include "Utils/gui/QtMessageSink.h"
#include "app/ActiveCallRegistration.h"
#include "app/AwardsRegistration.h"
#include "app/BandMapHooks.h"
#include "app/CWKeyingHooks.h"
#include "app/CallbookHooks.h"
#include "app/CompanionHooks.h"
#include "app/ContestPluginRegistration.h"
#include "app/ContestRegistration.h"
#include "app/DXInfoRegistration.h"
#include "app/DecodesRegistration.h"
#include "app/DigitalRegistration.h"
#include "app/DigitalTerminalRegistration.h"
#include "app/EntryLogWiring.h"
#include "app/FreqRotorHooks.h"
#include "app/LogStoreHooks.h"
#include "app/MacroHooksRegistration.h"
#include "app/ProgramHotKeyCommands.h"
#include "app/ProgramObjects.h"
#include "app/QSLServiceHooks.h"
#include "app/RadioHooks.h"
#include "app/RadioSetupCommands.h"
#include "app/SetupDialogCommand.h"
#include "app/SoundHooks.h"
#include "app/SpotHooks.h"
#include "app/SpotWindowsWiring.h"
#include "app/StationDataWiring.h"
#include "app/WindowRegistration.h"
#include "app/WorkedConfirmedRegistration.h"
#include "ui/gui/ExportMenuCommands.h"
#include "ui/gui/FilterMenuCommands.h"
#include "ui/gui/LocalSearchSources.h"
#include "ui/gui/MainCommands.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/MainMenuCommands.h"
#include "ui/gui/ProfileMenuCommands.h"
#include "ui/gui/ProgramMain.h"
#include "ui/gui/SystemHotKeys.h"

int main(int argc, char** argv)
{
  TZelqoApplication app(argc, argv);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  // What the windows that run macros ask, the CW window's peer and what the
  // radios hand their CW lines to: one each for the program's run.
  TProgramMacroContext macros;
  TProgramCWFormPeer cwFormPeer(macros);
  TProgramCWLines cwLines;
  // The hot-key dispatcher's commands.
  TProgramHotKeyCommands programHotKeys(macros);
  TMainHotKeyCommands hotKeyCommands(programHotKeys);
  // The spot grids' one worked/confirmed hint.
  TProgramDXCCHint dxccHint;
  // The station data converts locators and finds countries from its first
  // load on.
  RegisterStationDataServices();
  RegisterRadioHooks();
  // The radio setup dialogs behind the radio menu.
  RegisterExportMenuCommands();
  // Web requests show their progress in the wait window.
  UseWaitFormForHTTP();
  RegisterSpotHooks(&dxccHint);
  // The band maps open by name and follow the radios and the spot machine.
  RegisterBandMapHooks();
  // The CW keying server, the programs started with the log, the map programs.
  RegisterCompanionHooks();
  // The decoder links (WSJT-X, JTDX, MSHV, fldigi, ...) and the broadcast
  // listener.
  TProgramDigitalLinks digitalLinks;
  RegisterDigitalTerminal(macros);
  // The decodes window of the WSJT-X link.
  RegisterDecodesWindow(dxccHint);
  // The contest plug-ins' host callbacks and events.
  RegisterContestPlugins();
  // The send-spot window.
  RegisterSpotWindows();
  RegisterMainCommands();
  // Filter, sort and view templates of the log view.
  RegisterFilterCommands();
  RegisterProfileCommands();
  // The tool windows built so far open by name (views, "Windows" menu).
  RegisterProgramWindows();
  RegisterAwardWindows();
  // The worked/confirmed window, its frames and the DXCC hint.
  RegisterWorkedConfirmedWindows();
  // The active call, the program timers, the clock and the solar indices.
  RegisterActiveCallAndTimers();
  // The online callbooks: their windows, look-ups and copies into the QSO.
  RegisterCallbookHooks();
  // Club Log search, DX news, announced operations, QSL-manager look-ups.
  RegisterDXInfoWindows();
  // The logs and callbooks of the local call search, the CD-ROM callbooks' window.
  RegisterLocalSearchSources();
  RegisterQSLServiceHooks();
  // Hot keys, and the main menu's commands once the windows and hooks they
  // use are known.
  RegisterMainHotKeyHooks(hotKeyCommands);
  // The system-wide hot keys, where the desktop offers them.
  RegisterSystemHotKeys();
  // The frequency window and the rotators.
  RegisterFreqRotorHooks();
  // The voice keyer and the QSO recorder control.
  RegisterSoundHooks(macros);
  // The CW window, its send thread and the one-key CW styles.
  RegisterCWKeyingHooks(cwFormPeer);
  RegisterContestWindow();
  // The hot keys' macro groups and the modifier keys.
  RegisterMacroHooks(macros);
  // The entry, the log store's save and cursor steps and the station data
  // reach the windows that serve them.
  RegisterEntryLogWiring();
  // The log store's questions and signals reach the windows, the spots and
  // the contest as the main form makes the log module and the save; the
  // main menu's commands reach the radios and the map programs, the spot
  // machine's questions and signals the spot windows, the maps and the spot
  // server, and the radios' reports the windows that follow them.
  TProgramLogStoreLinks logStoreLinks;
  TProgramSpotMachineLinks spotMachineLinks;
  TAppProgramObjects objects;
  TAppProgramSteps steps;
  TProgramRadioLinks radioLinks;
  TProgramLinks links;
  links.LogStore = &logStoreLinks;
  links.SpotMachine = &spotMachineLinks;
  links.Objects = &objects;
  links.Steps = &steps;
  links.CWLines = &cwLines;
  links.Radios = &radioLinks;
  links.DXCCHint = &dxccHint;
  return RunMainBlock(nullptr, links);
}
