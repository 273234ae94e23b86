#pragma once
// Fills a worked/confirmed statistic from one log table: the distinct rows of
// the log inside the statistic's date period, keyed and confirmed the way the
// statistic's kind asks. The log store runs it on its own connection for each
// log a statistic covers (main thread), the statistic calculator on a
// connection of its own; it reads the log and never changes it. The rows
// that store the statistics themselves are never counted; taking one of
// them is the one change made here. Any thread, each with its own connection.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TQZIniFile;
class TSqlConnection;
class TStatistic;

// The received-QSL columns that count as a confirmation, in the order QSLR,
// LoTWR, eQSLR, ClublogR, HamlogR, QSOVerified, User11..User20, from section
// QSLStatus of the main settings (PaperQSLR defaults True, the rest False);
// when none is set, all sixteen count.
QStringList ReceivedQSLColumns(const TQZIniFile& MainSettings);

struct TStatisticLogOptions {
  // Confirmation columns of the country statistic; empty means all sixteen.
  QStringList ReceivedQSLColumns;
  // Called once per row read; false ends this log's rows (the break button).
  std::function<bool()> Step;
  // 0: the distinct rows in one read. Else runs of this many rows in
  // KeyField order, each its own read, so that a long count on a connection
  // of its own lets the log's writers in between (repeated rows are then
  // read, and counted, each time; the statistic is the same).
  int RowsPerRead = 0;
};

// Adds the distinct rows of LogName on Connection to Statistic, without
// clearing it: the country statistic (ID 1) per Country or P150C, band and
// mode with its confirmation, the dupe statistic (ID 2) per Call, band and
// mode, never confirmed. The statistic's date period restricts the rows.
// Returns the rows read; TSqlError for a bad log name or a failed query.
int AddLogToStatistic(TStatistic& Statistic, TSqlConnection& Connection, const QString& LogName,
                      const TStatisticLogOptions& Options = {});

// The stored text of the statistic Name from its row of LogName; empty when
// there is none or several (they cannot be told apart: none is loaded).
// TSqlError for a bad log name or a failed statement.
QByteArray ReadStoredStatisticText(TSqlConnection& Connection, const QString& LogName, const QString& Name);
// Deletes the rows of the statistic Name from LogName, so that a session
// that ends without storing it again leaves none behind to be loaded stale
// or taken for a QSO. TSqlError passes.
void DeleteStoredStatisticRows(TSqlConnection& Connection, const QString& LogName, const QString& Name);
// Both in one transaction; Keep (a log open for reading only) reads only.
QByteArray TakeStoredStatisticText(TSqlConnection& Connection, const QString& LogName, const QString& Name, bool Keep);
