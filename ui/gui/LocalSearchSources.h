#pragma once
// What the program adds to the local call search of the QSO entry and the
// manual QSO editor: the logs the operator chose to search (the view's
// "PrevQSOLogs" list of the open log), whether the RIC callbook is used, and
// the CD-ROM callbooks, which are loaded at start-up and after the settings
// dialog, freed at shutdown, tested by the settings' "Test RAC callbook"
// button and shown in the window "QRZCallbook"; and what a found dupe marks
// beside the entry.

#include <QString>

struct TEntryLookupRequest;

// Main thread.
void AddLocalSearchSources(TEntryLookupRequest& Request);
void RegisterLocalSearchSources();
// The search found EntryCall worked on the band and mode: the digital
// terminal's call box, while it shows that call (any case), takes the dupe
// colour too.
void MarkDupeInDigitalCallBox(const QString& EntryCall);
