#pragma once
// The decoder links and the broadcast listener meet the program: the log and
// its save path, the QSO entry window, the active radio, the spot machine,
// the messages window, the outside-program menu and the entry lines sent to
// the link. Called once at start-up, main thread.

void RegisterDigitalHooks();
