#pragma once
// The frequency window and the rotators wired into Zelqo3: the window class
// "TFreqForm" for the main form's window menu, with its signals connected to
// the main form's key commands and the band and mode dialog, and its lock
// sign. Zelqo3 calls RegisterFreqRotorHooks once at start-up. Main thread
// only.

// Refreshes the frequency window, when open, after a radio change.
void FreqWindowCatProc();
void FreqWindowModeChangeProc();

void RegisterFreqRotorHooks();
