// Zelqo3, the main program.

#include "Utils/gui/QtMessageSink.h"
#include "ui/LogStoreHooks.h"
#include "ui/ProgramStatistics.h"
#include "online/gui/HTTPWaitWindow.h"
#include "ui/gui/ActiveCallRegistration.h"
#include "ui/gui/AwardsRegistration.h"
#include "ui/gui/ContestRegistration.h"
#include "ui/gui/WorkedConfirmedRegistration.h"
#include "ui/gui/BandMapHooks.h"
#include "ui/gui/CallbookHooks.h"
#include "ui/gui/CompanionHooks.h"
#include "ui/gui/ContestPluginRegistration.h"
#include "ui/gui/DecodesRegistration.h"
#include "ui/gui/DigitalRegistration.h"
#include "ui/gui/DigitalTerminalRegistration.h"
#include "ui/gui/DXInfoRegistration.h"
#include "ui/gui/EntryLogWiring.h"
#include "ui/gui/FilterMenuCommands.h"
#include "ui/gui/FreqRotorHooks.h"
#include "ui/gui/ExportMenuCommands.h"
#include "ui/gui/LogExchangeHooks.h"
#include "ui/gui/MacroHooksRegistration.h"
#include "ui/gui/MainCommands.h"
#include "ui/gui/CWKeyingHooks.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/MainMenuCommands.h"
#include "ui/gui/LocalSearchSources.h"
#include "ui/gui/ProgramMain.h"
#include "ui/gui/ProfileMenuCommands.h"
#include "ui/gui/RadioHooks.h"
#include "ui/gui/RadioSetupCommands.h"
#include "ui/gui/SetupDialogCommand.h"
#include "ui/gui/SoundHooks.h"
#include "ui/gui/SpotHooks.h"
#include "ui/gui/SpotStepHotKeys.h"
#include "ui/gui/SpotWindowsWiring.h"
#include "ui/gui/QSLServiceHooks.h"
#include "ui/gui/UpdateCheckHooks.h"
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
  // The radio setup dialogs behind the radio menu.
  RegisterRadioSetupCommands();
  RegisterLogExchangeHooks();
  RegisterExportMenuCommands();
  // Web requests show their progress in the wait window.
  UseWaitFormForHTTP();
  RegisterSpotHooks();
  // The band maps open by name and follow the radios and the spot machine.
  RegisterBandMapHooks();
  // The CW keying server, the programs started with the log, the map programs.
  RegisterCompanionHooks();
  // The decoder links (WSJT-X, JTDX, MSHV) and the broadcast listener.
  RegisterDigitalHooks();
  RegisterDigitalTerminal();
  // The decodes window of the WSJT-X link.
  RegisterDecodesWindow();
  // The contest plug-ins' host callbacks and events.
  RegisterContestPlugins();
  RegisterSpotStepHotKeys();
  // The send-spot window and its hot keys.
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
  // The update check at start-up and from the Help menu.
  RegisterUpdateCheckHooks();
  RegisterQSLServiceHooks();
  // Hot keys, and the main menu's commands once the windows and hooks they
  // use are known.
  RegisterMainHotKeyHooks();
  // The frequency window and the rotators.
  RegisterFreqRotorHooks();
  // The voice keyer and the QSO recorder control.
  RegisterSoundHooks();
  // The CW window, its send thread and the one-key CW styles.
  RegisterCWKeyingHooks();
  // The contest window, after the CW window's hooks, whose call focus it
  // takes over while it is shown.
  RegisterContestWindow();
  // The macro language on the QSO entry, the modifier keys, the CW lines.
  RegisterMacroHooks();
  // The keyer hot keys, the entry's commands, the log's save and cursor
  // actions and the station data's view in the main window.
  RegisterEntryLogWiring();
  // The settings dialog behind the "General setup" command.
  RegisterSetupDialog();
  RegisterMainMenuCommands();
  return RunMainBlock();
}
