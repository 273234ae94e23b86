#pragma once
// What the program hands the main form once, at its creation, so that the
// objects the main form makes reach the layers above it: each member answers
// the questions of one subsystem's objects and connects their signals. A
// null member leaves those objects unmade or unconnected, as the member
// says. Main thread only.

#include "station/MainFormRadio.h"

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
  // The spot grids' worked/confirmed hint, closed with a view (none: no
  // hint is shown).
  TDXCCHint* DXCCHint = nullptr;
};
