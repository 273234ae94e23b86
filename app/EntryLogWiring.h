#pragma once
// Connects the QSO entry, the log store's save and cursor actions, the
// hot-key dispatcher's keyer commands and the station data to the windows
// that serve them: the CW, voice and digital windows, the log grid, the
// manual editor, the QSL-manager and internal-callbook windows, the cluster
// window's favourites and the main window's caption and GPS command. Called
// once at start-up on the main thread, before the main form is created.

class TQSOEntryForm;

void RegisterEntryLogWiring();

// A new entry's signals: its call changes and activation reach the active
// call, its call text the partial-call window, its spots the spot machine
// and the cluster window's favourites, its callbook saves the open internal
// callbook, its state and county key the statistic window.
void ConnectQSOEntry(TQSOEntryForm& Entry);
