#pragma once
// The steps of the main form's start-up, views and shutdown that other
// units still serve: the companion programs, the decoder bridges' keys, the
// online threads, the map programs, the reference databases, the log
// selection, the program timers and the settings dialog. The main form calls
// the radios, the statistics, the offline callbooks, the log network, the
// programs started with the log, the rotators, the spot machine and its own
// commands directly. Each subsystem registers its functions once on the main
// thread before the main form is created; tests register recording fakes. An unregistered function is skipped (a
// result-giving one answers as documented), so the steps keep their order
// whether or not a subsystem is built. Main thread only.

#include <QString>

#include <functional>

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
  // Restores the external-program menu and starts the first bridge whose
  // program is set to start.
  THook StartExternalPrograms;
  // Escape while a bridge is in use: it stops the program's transmission;
  // false when no bridge took the key.
  std::function<bool()> BridgeEscape;
  // Escape (0) or F1 to F12 (1 to 12) while a bridge is in use: the bridge
  // sends the program's macro for it; false when none was sent.
  std::function<bool(int FunctionKey, bool Ctrl, bool Alt)> BridgeFunctionKey;

  // ---- Online services and the threads of subsystems 3 and 12.
  THook LoadSolarIndexes;
  THook StartNewVersionCheck;
  // Ends the time synchronisation, solar-index and new-version threads.
  THook StopThreads;
  // DX Atlas, BandMaster and HamCAP: start those the view uses (Closing:
  // stop them all).
  std::function<void(bool Start)> MapPrograms;

  // ---- Log store parts and reference databases.
  // Creates the reference databases module; false when it failed.
  std::function<bool()> CreateDataBaseModule;
  THook FreeDataBaseModule;
  // The log selection (no log of the command line or settings is open).
  THook OpenLogSelection;

  // ---- Commands of the main form in other units.
  THook StartTimers;
  THook StopTimers;
  // The settings dialog on its general page with Prompt.
  std::function<void(const QString& Prompt)> OpenSettingsDialog;
};

TMainFormHooks& MainFormHooks();
void ClearMainFormHooks();

// Calls Hook when it is registered.
template <class THookFunction, class... TArgs>
void CallHook(const THookFunction& Hook, TArgs&&... Args)
{
  if (Hook) {
    Hook(std::forward<TArgs>(Args)...);
  }
}
