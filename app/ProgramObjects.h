#pragma once
// The main menu's commands on the objects this composition root owns: the
// radios and the map programs. Zelqo3 hands one to its main form. Main
// thread only.

#include "ui/gui/MainForm.h"

class TAppProgramObjects : public TProgramObjects {
public:
  void RadioSetupClosed(int NumberRadio, bool Reopen) override;
  void MapProgramItemToggled(const QString& MenuName) override;
};
