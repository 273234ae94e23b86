#pragma once
// The digital-mode terminal meets the program: its window class with the
// contest window, the main window's key handler, the open log, the clock
// window and the QSO entry's next-call edit and log fields; its engines
// with the MMVARI sub-channel windows; the radio pair's questions about it.
// Called once at start-up, main thread.

class TMacroContext;

// Macros must outlive the program's run.
void RegisterDigitalTerminal(TMacroContext& Macros);
