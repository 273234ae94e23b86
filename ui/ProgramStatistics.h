#pragma once
// The program's two statistics of the open log: the country statistic (which
// countries are worked and confirmed, per band and mode) and the dupe
// statistic (which calls). Made at start-up, loaded from the log's own rows
// when a log opens (recalculated when it has none or they do not load), kept
// up to date by every saved QSO, stored back into the log when it is left,
// and read by the spot machine for its status bits. Main thread; the load
// or recalculation at open runs on a thread of its own.

#include <QString>
#include <QStringList>

#include <functional>

class TLogDataModule;
class TStatistic;

// Null before start-up made them and after shutdown freed them.
TStatistic* CountryStatistic();
TStatistic* DupeQSOStatistic();

// One saved QSO counted in the statistic (nothing while it does not exist).
void AddToCountryStatistic(const QString& Key, const QString& Band, double Date, bool Confirmed, const QString& Mode);
void AddToDupeQSOStatistic(const QString& Key, const QString& Band, double Date, bool Confirmed, const QString& Mode);

void CreateProgramStatistics();
void FreeProgramStatistics();
// Stores both into the active log and clears them; a failure is reported.
// One still loading stores nothing, and its stored row goes (the next open
// recalculates it).
void SaveProgramStatistics(TLogDataModule& Module);
// Loads each from its row of the active log, or recalculates one that has
// no row, an empty one or one that does not load from the logs it covers,
// both on a thread of its own; it joins the statistic (with the QSOs saved
// meanwhile) when ready, on the main thread's event loop; the spots are
// recoloured then. Until then it counts only the QSOs saved since, and it is not stored
// when the log is left. Another log, a save or a free drops a result still
// on the way.
void LoadOrRecalculateProgramStatistics(TLogDataModule& Module);
// True while a statistic named waits for its recalculation.
bool ProgramStatisticPending(const QString& Name);
// Recalculates the statistics named ("CountryStatistic", "DupeQSO") at once,
// behind the wait window.
void RecalculateProgramStatistics(TLogDataModule& Module, const QStringList& Names);
