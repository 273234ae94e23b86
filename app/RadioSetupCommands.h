#pragma once
// The radio setup of the main menu and of the CW window. Main thread only.

// `TMainForm.RadioSetupMenuClick`: the setup dialog of radio NumberRadio,
// modal; after OK the radio is re-opened; then the active radio is set from
// the view.
void RadioSetupMenuClick(int NumberRadio);
