#pragma once
// Connects the online callbooks to the logbook's windows: the QSO entry and
// the manual QSO editor receive look-up results, the timers' internet
// look-up and the export fill command ask the QRZ XML callbook, and the
// callbook windows open through the main form and filter their call boxes.
// Called once at start-up on the main thread, after the windows and timers
// are registered.

void RegisterCallbookHooks();
