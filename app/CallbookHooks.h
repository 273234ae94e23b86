#pragma once
// Connects the online callbooks to the logbook's windows: the QSO entry and
// the manual QSO editor receive look-up results, the timers' internet
// look-up, the editor's find button and the export fill command ask the four
// online callbooks, the callbook and users windows open through the main
// form and filter their call boxes, the QSL-information window edits the
// open log. Called once at start-up on the main thread, after the windows
// and timers are registered.

void RegisterCallbookHooks();
