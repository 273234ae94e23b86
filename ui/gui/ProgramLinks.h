#pragma once
// What the program hands the main form once, at its creation, so that the
// objects the main form makes reach the layers above it: each member answers
// the questions of one subsystem's objects and connects their signals. A
// null member leaves those objects unmade or unconnected, as the member
// says. Main thread only.

#include "station/MainFormRadio.h"

#include <QString>

class TCWLineHost;
class TDXCCHint;
class TLogStoreLinks;
class TMainForm;
class TProgramObjects;
class TSpotMachineForm;
class TSpotMachineQuestions;

// The spot machine's answers and connections: the main form makes the spot
// machine and its window only with them.
class TSpotMachineLinks {
public:
  virtual ~TSpotMachineLinks() = default;
  // Must outlive the spot machine.
  virtual TSpotMachineQuestions& Questions() = 0;
  // The window and its spot machine were just made, hidden and not yet
  // connected to any source.
  virtual void Connect(TSpotMachineForm& Form) = 0;
};

// The radios' answers and connections: the main form makes its radios
// either way, and without them they ask nothing and reach no window.
class TRadioLinks {
public:
  virtual ~TRadioLinks() = default;
  // Both must outlive the radios.
  virtual TRadioFormQuestions& FormQuestions() = 0;
  virtual TRadioQuestions& RadioQuestions() = 0;
  // The form's radios and their pair (Trx()) were just made.
  virtual void Connect(TMainForm& Form, TMainFormRadio& Radio) = 0;
};

// The steps of the main form's start-up, views and shutdown whose work the
// program holds: its companion processes (the CW keying server, the spot
// server, the map programs), the reference databases, the online threads
// and the settings dialog. The main form runs them in their fixed order;
// without them each is skipped and the reference databases count as made.
class TProgramSteps {
public:
  virtual ~TProgramSteps() = default;
  // ---- Companion programs. Each ends only the processes it started itself.
  virtual void LoadCWServer(TMainForm& Form) = 0;
  virtual void LoadSpotServer(TMainForm& Form) = 0;
  virtual void DeinitSpotServer() = 0;
  virtual void DeinitCwServer() = 0;
  // The fatal start-up error: the companion processes this program started
  // end.
  virtual void EndCompanionProcesses() = 0;
  // DX Atlas, BandMaster and HamCAP: start those the view uses (Start
  // false: the view closes; at the program's end they stop).
  virtual void MapPrograms(bool Start) = 0;

  // ---- Reference databases. Create: false when they could not be opened.
  virtual bool CreateDataBaseModule() = 0;
  virtual void FreeDataBaseModule() = 0;

  // ---- Online threads.
  virtual void LoadSolarIndexes() = 0;
  virtual void StartNewVersionCheck(TMainForm& Form) = 0;
  // Ends the time synchronisation and solar-index threads.
  virtual void StopThreads() = 0;

  // The settings dialog; a Prompt (the first run) is shown first and the
  // dialog opens on its general page.
  virtual void OpenSettingsDialog(TMainForm& Form, const QString& Prompt) = 0;
};

struct TProgramLinks {
  // The log module and the save are made either way.
  TLogStoreLinks* LogStore = nullptr;
  TSpotMachineLinks* SpotMachine = nullptr;
  // The objects only the program holds, for the menu commands that use
  // them; without them those items are greyed.
  TProgramObjects* Objects = nullptr;
  // What the radios hand their CW lines to and report them to (none: no
  // line can be handed over).
  TCWLineHost* CWLines = nullptr;
  TRadioLinks* Radios = nullptr;
  // The steps the program serves (none: they are skipped).
  TProgramSteps* Steps = nullptr;
  // The spot grids' worked/confirmed hint, closed with a view (none: no
  // hint is shown).
  TDXCCHint* DXCCHint = nullptr;
};
