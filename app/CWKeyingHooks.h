#pragma once
// The CW window, its send thread and the one-key operating styles wired to
// the program: the keying server's buffer and commands, the QSO entry's
// speed label, call field and CW mode items. Call RegisterCWKeyingHooks once
// at start-up. Main thread.

void RegisterCWKeyingHooks();
