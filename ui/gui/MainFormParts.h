#pragma once
// What the composition root hands the main form when it builds it. Each part
// may be missing (a test's form): the form then does without it. Main thread
// only.

#include "station/MainFormRadio.h"

class TLogStoreLinks;
class TProgramObjects;

struct TMainFormParts {
  // Answers the log store's questions and connects the layers above to the
  // log module and the save as the form makes them.
  TLogStoreLinks* LogStoreLinks = nullptr;
  // The objects only the composition root holds, for the menu commands
  // that use them; without them those items are greyed.
  TProgramObjects* Objects = nullptr;
  // The windows the radios' reports reach (none: they reach no window).
  TRadioFormHooks RadioWindows;
};
