#pragma once
// Wires the active call, the program timers, the time synchronisation and
// the solar indices into Zelqo3: the QSO entry and the log grid set the
// active call, the active call reaches the entry, the grid, the maps and the
// radio's rotor, the main form starts and stops the timers and shows the
// caption, and the clock, propagation and solar picture windows open by
// name. Zelqo3 calls it once before the main block. Main thread.

void RegisterActiveCallAndTimers();
