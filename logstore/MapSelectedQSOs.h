#pragma once
// The log grid's "Show selected QSOs on maps": `AddSelectedCalls` reads the
// QSOs whose SelectField is set from the open log and hands them to the
// maps' overlay store, which repaints the maps. Main thread only (the log
// connection's thread).

class TLogDataModule;
class TShowCallToCallOnMaps;

// Reloads Store's selected QSOs from Module's open log. TSqlError when no log
// is open or the query fails; the store is left as it was then.
void AddSelectedCalls(TShowCallToCallOnMaps& Store, TLogDataModule& Module);
