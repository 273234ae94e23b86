#pragma once
// Connects the QSO entry, the log store's save and cursor actions, the
// hot-key dispatcher's keyer commands and the station data to the windows
// that serve them: the CW, voice and digital windows, the log grid, the
// manual editor, the QSL-manager and internal-callbook windows, the cluster
// window's favourites, the e-mail window and the main window's caption and
// GPS command. Called once at start-up on the main thread, before the main
// form is created.

void RegisterEntryLogWiring();
