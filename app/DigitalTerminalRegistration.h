#pragma once
// The digital-mode terminal meets the program: its window class, the radio
// pair's questions about it, the clock window, the QSO entry's next-call
// edit and log fields, and the main window's key handler. Called once at
// start-up, main thread.

class TMacroContext;

// Macros must outlive the program's run.
void RegisterDigitalTerminal(TMacroContext& Macros);
