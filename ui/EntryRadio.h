#pragma once
// The QSO entry's radio served by the program's radio pair (station/Trx.h):
// the entry's view of the active radio, tuning and mode changes typed into
// the entry, both radios for "Select band and mode", and the back-end items
// and radio label of the entry's radio menu (named by the radio's settings;
// the back ends this build lacks are greyed). Without a radio pair the entry
// sees the default radio state and nothing tunes. Main thread only.

// Puts the above into the entry's hooks. Called before the entry is made,
// so the saved-state stand-in (UseSavedRadioState) stays out of the way.
void RegisterEntryRadio();
