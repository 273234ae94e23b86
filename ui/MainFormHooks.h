#pragma once
// What the main form's start-up, views and shutdown ask of the subsystems
// above it (radios, spots, contest statistics, digital modes, online
// services, companion programs) and of the parts of the log store and of the
// main form's own commands that live in other units. Each subsystem
// registers its functions once on the main thread before the main form is
// created; tests register recording fakes. An unregistered function is
// skipped (a result-giving one answers as documented), so the steps keep
// their order whether or not a subsystem is built. Main thread only.

#include <QString>

#include <functional>

class QWidget;

using THook = std::function<void()>;

struct TMainFormHooks {
  // ---- Companion programs (CW keying server, spot server). Each ends only
  // the processes it started itself.
  THook LoadCWServer;
  THook LoadSpotServer;
  THook DeinitSpotServer;
  THook DeinitCwServer;
  // The fatal start-up error: end the companion processes this program
  // started.
  THook EndCompanionProcesses;

  // ---- Programs started with the log and the external-program bridges.
  // FromView: the list of the view (else of the main settings).
  std::function<void(bool FromView)> LoadExternalPrograms;
  THook CloseExternalPrograms;
  // Restores the external-program menu and starts the first bridge whose
  // program is set to start.
  THook StartExternalPrograms;
  THook StopLogCat;
  THook FreeExternalBridge;
  // Escape while a bridge is in use: it stops the program's transmission;
  // false when no bridge took the key.
  std::function<bool()> BridgeEscape;
  // Escape (0) or F1 to F12 (1 to 12) while a bridge is in use: the bridge
  // sends the program's macro for it; false when none was sent.
  std::function<bool(int FunctionKey, bool Ctrl, bool Alt)> BridgeFunctionKey;
  // The view an active bridge brings; empty when none.
  std::function<QString()> BridgeViewName;

  // ---- Radios, rotators and the windows of subsystem 6.
  THook CreateTrx;
  THook StopTrxTimers;
  THook StartTrxTimers;
  THook RefreshTrxWindows;
  // View restore: reconnect (AtStartup: always) and restore both radios,
  // start the CAT emulation and the CW send threads, choose the active one.
  std::function<void(bool AtStartup)> RestoreTrx;
  // View close: radios to receive, state saved; Closing also closes CAT.
  std::function<void(bool Closing)> StopTrx;
  THook LoadRotors;
  THook FreeRotors;
  THook FreeTrx;
  // Stops the CW, voice and digital windows' work before the view closes.
  THook StopWindowsWork;

  // ---- Spot machine, band review windows.
  THook CreateSpotMachine;
  THook CloseSpotSources;
  THook FreeSpotMachine;
  // View restore: spot data loaded, sources connected (AtStartup: always).
  std::function<void(bool AtStartup)> RestoreSpots;
  THook StopSpots;
  THook RestoreBandReviewForms;
  THook CloseBandReviewForms;

  // ---- Contest statistics.
  THook CreateStatistics;
  THook SaveStatisticForLog;
  // A log became active: its statistics are loaded or recalculated.
  THook LoadOrRecalcStatistics;
  THook FreeStatistics;

  // ---- Online services and the threads of subsystems 3 and 12.
  THook LoadServiceUserLists;
  THook LoadSolarIndexes;
  THook StartNewVersionCheck;
  // Ends the time synchronisation, solar-index and new-version threads.
  THook StopThreads;
  THook InitOfflineCallbooks;
  THook FreeOfflineCallbooks;
  // Uploads the unsent QSOs to "LoTW", "eQSL" or "Clublog" before closing.
  std::function<void(const QString& Service)> UploadBeforeClose;
  // Waits for the upload threads and the spot insertion thread.
  THook WaitForWorkerThreads;
  // DX Atlas, BandMaster and HamCAP: start those the view uses (Closing:
  // stop them all).
  std::function<void(bool Start)> MapPrograms;

  // ---- Log store parts and reference databases.
  // Creates the reference databases module; false when it failed.
  std::function<bool()> CreateDataBaseModule;
  THook FreeDataBaseModule;
  THook StartLogNetwork;
  THook StopLogNetwork;
  // Writes the open log to FileName as ADIF; false when it failed.
  std::function<bool(const QString& FileName)> ExportLogToADIF;
  // The log selection (no log of the command line or settings is open).
  THook OpenLogSelection;

  // ---- Commands of the main form in other units.
  THook UpdateCountryFile;
  // The date, time and frequency display formats of the main settings.
  THook ReadDisplayFormats;
  THook FillHotKeyList;
  // The system-wide hot keys of the main window: registered when the view's
  // windows are open (and after the settings dialog), released when the
  // view closes.
  THook RegisterHotKeys;
  THook UnRegisterHotKeys;
  THook StartTimers;
  THook StopTimers;
  // "Select view template:"; true on OK.
  std::function<bool()> SelectViewAtStartup;
  // The settings dialog on its general page with Prompt.
  std::function<void(const QString& Prompt)> OpenSettingsDialog;
  // A window lost activation (the cluster and worked/confirmed windows).
  std::function<void(QWidget* Form)> FormDeactivated;
  // A window of the "Windows" menu was opened by its item (the callbook
  // windows look the active call up).
  std::function<void(const QString& MenuName)> WindowMenuOpened;
};

TMainFormHooks& MainFormHooks();
// The program's hooks of the log data module and of the QSO save, filled by
// the composition root before the main form is created; the main form starts
// its module's and its save path's hooks from them and adds those that need
// its own members.
struct TLogDataModuleHooks;
struct TQSOSaveHooks;
TLogDataModuleHooks& ProgramLogDataModuleHooks();
TQSOSaveHooks& ProgramSaveHooks();
void ClearMainFormHooks();

// Calls Hook when it is registered.
template <class THookFunction, class... TArgs>
void CallHook(const THookFunction& Hook, TArgs&&... Args)
{
  if (Hook) {
    Hook(std::forward<TArgs>(Args)...);
  }
}
