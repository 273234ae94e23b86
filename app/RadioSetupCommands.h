#pragma once
// The radio setup wired into the main form: the menu items "Radio1" and
// "Radio2" of the radio menu open the radio setup dialog of that radio and
// re-open the radio after OK, and OmniRig's own set-up dialog (served by the
// serial CAT engine) shows the engine settings of the asking radio's rig.
// Zelqo3 calls RegisterRadioSetupCommands once at start-up, after
// RegisterRadioHooks. Main thread only.

void RegisterRadioSetupCommands();

// `TMainForm.RadioSetupMenuClick`: the setup dialog of radio NumberRadio,
// modal; after OK the radio is re-opened; then the active radio is set from
// the view.
void RadioSetupMenuClick(int NumberRadio);
