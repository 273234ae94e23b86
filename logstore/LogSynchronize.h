#pragma once
// Log synchronisation: merges one log of another log database file into the
// active log. A QSO both logs hold (same call, date, band, mode, hour and
// minute; seconds do not count) gets the other log's set confirmation flags
// and its non-empty text fields; a QSO only the other log holds is added.
// The whole merge is one transaction on the log connection, committed at the
// end, also after a break or an error that ends the loop, so the rows done stay
// done; a crash leaves the log as it was. Main thread only.

#include <QString>
#include <QStringList>

#include <functional>

class TLogDataModule;
class TSqlConnection;

// What the synchronisation tells its window while it runs; an empty function
// is skipped.
struct TSynchronizeEvents {
  // A QSO was added: its line of the "New QSOs:" list (NewQSOLine).
  std::function<void(const QString& Line)> QSOAdded;
  // The update of one QSO failed: the text of the error box. The QSO is
  // counted as failed and not inserted (that would duplicate it).
  std::function<void(const QString& Message)> UpdateFailed;
  // After each row of the other log; true asks to stop after that row.
  std::function<bool(int Added, int Updated)> Progress;
};

struct TSynchronizeResult {
  int Added = 0;
  int Updated = 0;
  int Failed = 0;
  bool Broken = false;
  // The error that ended the loop (a failed read or insert); empty when none.
  QString Error;
};

// Opens FileName (never creating it) on Connection and lists its logs; false
// with Connection closed when the file is no readable log database.
bool OpenOtherLogDatabase(TSqlConnection& Connection, const QString& FileName, QStringList& Logs);

// Merges OtherLog of the database open on Other into the active log. When
// Other is the active log's own file, its rows are read through the log
// connection. A log name that is not a valid SQL name, or the active log
// itself, is refused with Error set and nothing changed.
TSynchronizeResult SynchronizeLog(TLogDataModule& Module, TSqlConnection& Other, const QString& OtherLog,
                                  const TSynchronizeEvents& Events);

// The line of an added QSO: "dd-MMM-yyyy HHMM  " + call padded to 12 + " " +
// frequency right-aligned in 10 + " Mhz " + the mode centred in 6.
QString NewQSOLine(double Date, double Time, const QString& Call, double Freq, const QString& Mode);
// The closing lines of the "New QSOs:" list: 54 "-" and the added count.
QStringList NewQSOTotalLines(int Added);
