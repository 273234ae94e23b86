#pragma once
// Wires the active call, the program timers, the time synchronisation and
// the solar indices into Zelqo3: the active call reads the QSO entry, the
// contest window, the log grid, the manual editor and the entry's radio,
// and its signals reach the entry, the grid, the maps, the statistics, the
// plug-ins and the radio's rotor; the main form starts and stops the timers
// and shows the caption, and the clock, propagation and solar picture
// windows open by name. Zelqo3 calls it once before the main block. Main
// thread.

#include "Utils/GlobalTypes.h"

void RegisterActiveCallAndTimers();

// The log grid's current QSO, its position from its locator, else its
// country; empty without a grid.
TActiveCallRecord GridRecordOfMainForm();
// The call field of the QSO entry / the contest window; false while that
// window is closed.
bool EntryCallField(QString& Call);
bool ContestCallField(QString& Call);
// Puts the call into the open QSO entry; false while it is closed.
bool PutCallInEntry(const QString& Call);
