#pragma once
// The radio setup outside the main menu: the CW window's radio setup, and
// OmniRig's own set-up dialog (served by the serial CAT engine), which shows
// the engine settings of the asking radio's rig.
// Zelqo3 calls RegisterRadioSetupCommands once at start-up, after
// RegisterRadioHooks. Main thread only.

void RegisterRadioSetupCommands();

// `TMainForm.RadioSetupMenuClick`: the setup dialog of radio NumberRadio,
// modal; after OK the radio is re-opened; then the active radio is set from
// the view.
void RadioSetupMenuClick(int NumberRadio);
