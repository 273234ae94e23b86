#pragma once
// The hot-key commands whose code lives with the composition root: the
// steps to the neighbour spots (90 "Go to Up Spot", 91 "Go to Down Spot")
// and the macro groups of the key text commands. A spot step puts the spot
// of the spot machine's store next above (below) the active radio's receive
// frequency into the QSO entry, tuning the radio; it works only while the
// QSO entry window and the spot machine exist, otherwise the key goes on to
// its window. The cluster window's "Show only Colored spots" does not
// narrow the choice yet: every spot counts. Main thread only.

#include "ui/gui/MainHotKeys.h"

class TMacroContext;

class TProgramHotKeyCommands : public THotKeyProgramCommands {
public:
  explicit TProgramHotKeyCommands(TMacroContext& Macros) : FMacros(Macros) {}

  bool GoToNeighbourSpot(bool Up) override;
  void RunMacro(const QString& Group) override;

private:
  TMacroContext& FMacros;
};
