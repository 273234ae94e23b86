#pragma once
// The calls queue window's links to the other windows: a queued call handed
// to the QSO entry as if taken from a spot, Ctrl+Tab to the contest window's
// or the entry's call field, and every other key to the main window's hot
// keys. Registered once at start-up on the main thread.

void RegisterCallsQueueHooks();
