#pragma once
// The frequency window and the rotators wired into Zelqo3: the window class
// "TFreqForm" with the main form's key commands, band and mode dialog and
// lock sign; the rotators turned by the QSO entry, spot clicks and the two
// rotor hot keys; the QSO entry's rotor panel redrawn when a rotor closes;
// the rotor setup dialog for the settings pages. Zelqo3 calls
// RegisterFreqRotorHooks once at start-up, after the hot-key hooks. Main
// thread only.

// Refreshes the frequency window, when open, after a radio change.
void FreqWindowCatProc();
void FreqWindowModeChangeProc();

void RegisterFreqRotorHooks();
