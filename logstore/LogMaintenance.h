#pragma once
// Maintenance of the active log outside the normal save: the QSL status rules
// (what counts as confirmed or sent), copying the current QSO, removing
// repeated QSOs, storing and recalculating the two statistics, refreshing the
// log view, and state/county/zone from a received contest number. Runs on the
// main thread on the log data module's connection; the reserved statistic rows
// of a log are never treated as QSOs here. The wait window and the running
// download are asked through the module's TLogStoreQuestions; a
// recalculation is announced by the module's signals.

#include "contest/statistic/StatisticLogQuery.h"
#include "logstore/FieldTags.h"

#include <QByteArray>
#include <QString>

#include <array>

class TLogDataModule;
class TQZIniFile;
class TStatistic;

// The QSL kinds that count, from section "QSLStatus" of the main settings.
struct TQSLStatusSettings {
  // PaperQSLR, LoTWQSLR, eQSLR, ClublogR, HamlogR, QSOVerified, User11QSLR..User20QSLR.
  std::array<bool, 16> Received{};
  // PaperQSLS, LoTWQSLS, eQSLS, ClublogS, HamlogS, QSLRequest.
  std::array<bool, 6> Sent{};
};

// Reads the kinds (paper received and sent default to true); null Settings
// gives the defaults.
TQSLStatusSettings LoadQSLStatusSettings(const TQZIniFile* Settings);

// The log fields the two checks below may read.
QStringList QSLStatusFieldNames();

// True when a counting received (sent) kind is true in Row. When no kind of
// the group is set, every kind of it counts.
bool GetReseiveQSLStatus(const TQSLStatusSettings& Settings, const TLogRecord& Row);
bool GetSentQSLStatus(const TQSLStatusSettings& Settings, const TLogRecord& Row);

// Inserts a copy of the QSO under the log cursor into the active log (new
// KeyField, times cut to the minute) and reopens the view on it. The new
// KeyField, or 0 when no log is open. TSqlError passes to the caller.
qint64 CopyCurrentQSO(TLogDataModule& Module);

// Removes each QSO that repeats the one before it (same Call, BandADIF and
// Mode, at most DeltaMituns minutes later), merging it into the kept QSO,
// as one transaction; shows "Delete records: " + the count and returns it.
int DeleteDupeQSO(TLogDataModule& Module, quint16 DeltaMituns);

// Stores Statistic in its row of the active log (Call = its IDStr, Address =
// its text form), replacing an older row, and clears it. TSqlError passes.
void SaveStatisticForLog(TLogDataModule& Module, TStatistic& Statistic);
// Clears Statistic and, when the active log holds exactly one row of it,
// loads it from that row and deletes the statistic's rows. False only when a
// stored text could not be loaded (the caller then recalculates).
bool LoadStatisticFromLog(TLogDataModule& Module, TStatistic& Statistic);
// The part of that which reads the database: the stored text of statistic
// Name (empty when the active log holds none, or several rows of it), its
// rows deleted. For a load that parses the text elsewhere. TSqlError passes.
QByteArray TakeStoredStatistic(TLogDataModule& Module, const QString& Name);

// Recalculation of a statistic from the logs it covers, always run as the
// bracket Before, On (once per statistic), After; Before and After emit the
// module's StatisticRecalculationStarted and ...Finished, After closes the
// wait window first. On clears Statistic and adds
// the distinct rows of each log of the view list IDStr + "Logs" (the active
// log when the list is empty) inside the statistic's date period; nothing
// while a combined download runs. A log that cannot be read is reported and
// skipped. Returns the rows read.
void BeforeRecalculateStatistic(TLogDataModule& Module);
// The parts of a recalculation, for one that runs elsewhere: the covered
// logs the open database holds, the options it reads them with, and whether
// it may run now (no combined download).
QStringList StatisticLogs(TLogDataModule& Module, const TStatistic& Statistic);
TStatisticLogOptions StatisticRecalculationOptions(TLogDataModule& Module);
bool StatisticRecalculationAllowed(TLogDataModule& Module);

int OnRecalculateStatistic(TLogDataModule& Module, TStatistic& Statistic);
void AfterRecalculateStatistic(TLogDataModule& Module);

// Reopens the log view; with SendMessage the stations of the log network are
// asked to refresh theirs (SendLogNetworkMessage).
void RefreshGridForm(TLogDataModule& Module, bool SendMessage);

// Sets State, County or ITU of Row from its ContestNrReceive by the rule of
// its ContestName and Country; true when a field was set.
bool GetInfoFromReceiveContestNr(TLogRecord& Row);
