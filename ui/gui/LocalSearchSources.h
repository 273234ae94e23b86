#pragma once
// What the program adds to the local call search of the QSO entry and the
// manual QSO editor: the logs the operator chose to search, whether the RIC
// callbook is used, and the CD-ROM callbooks, which are loaded at start-up
// and after the settings dialog, freed at shutdown, tested by the settings'
// "Test RAC callbook" button and shown in the window "QRZCallbook".

struct TEntryLookupRequest;

// Main thread.
void AddLocalSearchSources(TEntryLookupRequest& Request);
void RegisterLocalSearchSources();
