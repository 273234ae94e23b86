#pragma once
// The worked/confirmed query of one statistic for one key value: which of
// the eleven statistic kinds counts which log columns, the key values taken
// from the window that holds the active call, the band/mode crosstab of the
// chosen logs for those keys, and the text of every band/mode cell. Every
// key value, band and mode is a bound parameter. `TWkdCfmQueryThread` runs
// one query on its own connection to the log file and hands the cells back
// to the main thread.

#include "Utils/GlobalTypes.h"
#include "contest/AwardCrosstab.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QHash>
#include <QThread>

#include <atomic>
#include <functional>

// The eleven statistics, in the order the choice dialog lists them.
extern const QStringList WkdCfmStatisticNames;

// The statistic of an award name: the key columns and how the first key
// compares. No key columns: an unknown name, which never queries.
struct TWkdCfmAward {
  QString AwardName;
  QStringList KeyFields;
  bool NumericKey = false;  // the zones compare as numbers
  bool SquareKey = false;   // the locator compares on its first four characters
};
TWkdCfmAward InitAwardData(const QString& AwardName);
// "StatisticFrame_" + the award name's identifier characters.
QString WkdCfmFrameName(const QString& AwardName);

// What the window of the active call holds. Grid: Fields are the current
// log record's columns. Contest window: only Call. QSO entry: Call and the
// entry's lines by log column.
struct TWkdCfmKeyInput {
  TActiveCallWindow Window = acwNone;
  QString Call;
  QHash<QString, QString> Fields;
};

// The square of a locator: a six-character locator's first four characters,
// a four-character one as it is, anything else none.
QString LocatorSquare(const QString& Locator);
// The key values of Award, one per key field; empty when any key is missing.
QStringList WkdCfmKeyValues(const TWkdCfmAward& Award, const TWkdCfmKeyInput& Input);

// The grid's choices one query follows.
struct TWkdCfmOptions {
  QStringList Logs;
  QStringList Bands;      // ADIF names, grid order
  QStringList GridModes;  // log modes, or DXCC mode groups
  TModeType ModeType = mtLog;
  TQSLChoice Choice;
  bool ShowSentQSL = true;
  bool Detail = false;  // "Show Cfm/Send method"
  TDatePeriod Period;
};

// The log modes the grid modes stand for, in grid order.
QStringList WkdCfmLogModes(const TWkdCfmOptions& Options);
// The condition on the key values alone (bound as :Param1...), as the QSO
// list of a cell starts from.
QString WkdCfmKeyCondition(const TWkdCfmAward& Award, TCrosstabQuery& Query, const QStringList& Keys);
// The crosstab statement: rows are bands, columns log modes.
TCrosstabQuery BuildWkdCfmQuery(const TWkdCfmAward& Award, const QStringList& Keys, const TWkdCfmOptions& Options);

// The QSOs behind one grid cell, for the QSO list window, which runs the
// statement on each log ("%LOGNAME%") without parameters: every value is an
// SQL literal, quotes doubled. Band and GridMode name the clicked cell's
// band and mode; a heading gives only one of them, the top-left cell none
// (then all bands and modes of the grid).
QString WkdCfmCellStatement(const TWkdCfmAward& Award, const QStringList& Keys, const TWkdCfmOptions& Options,
                            const QString& Band, const QString& GridMode);

// Cell texts by band (rows of Options.Bands) and grid mode (columns of
// Options.GridModes): "Cfm"/"Snt"/"Wkd" or "C"/"S" + marks and "W" in the
// detail form; empty where nothing was worked.
using TWkdCfmCells = QVector<QStringList>;
TWkdCfmCells FillWkdCfmCells(const TCrosstab& Table, const TWkdCfmOptions& Options);
bool WkdCfmCellsEmpty(const TWkdCfmCells& Cells);

// Runs the query of one statistic on its own connection to LogFile. Done is
// called on the receiver's (main) thread with the cells, only when the thread
// was not asked to stop; a failing query gives no call.
class TWkdCfmQueryThread : public QThread {
public:
  using TDone = std::function<void(const TWkdCfmCells& Cells)>;
  TWkdCfmQueryThread(const QString& LogFile, const TWkdCfmAward& Award, const QStringList& Keys,
                     const TWkdCfmOptions& Options, QObject* Receiver, TDone Done);
  ~TWkdCfmQueryThread() override;
  // Asks the thread to stop; its result is dropped.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }

protected:
  void run() override;

private:
  QString FLogFile;
  TWkdCfmAward FAward;
  QStringList FKeys;
  TWkdCfmOptions FOptions;
  QObject* FReceiver;
  TDone FDone;
  std::atomic<bool> FTerminated{false};
};
