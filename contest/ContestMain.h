#pragma once
// The QSO flow of the contest window without its widgets: the call status
// word (dupe check against the log, the plug-in's points and multipliers,
// the expected exchange), the sent exchange and its CW cut numbers, logging
// a QSO with its multipliers and points, taking back a QSO logged here, and
// recomputing the whole contest from the log.
//
// The status functions run on the main thread and on the worker threads of
// the spot machine and the partial-call search: plug-in calls and the
// multiplier tables go under the contest lock, and a worker reads the log
// through a connection of its own. Everything else is main thread only.

#include "contest/ContestSession.h"
#include "contest/statistic/SelectPeriodUnit.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class TLogDataModule;
class TQSOSave;
class TSqlConnection;

// The call status word.
enum TContestCallStatus : quint32 {
  // The log could not be read: neither dupe nor new.
  ccsUnknown = 0,
  ccsNoNewMult = 4,
  ccsOneNewMult = 16,
  ccsTwoNewMults = 32,
  ccsDupe = 0x4000,
  ccsErrorBandMode = 0x20000000,
};

// What the dupe check found in the log.
struct TDupeCheck {
  bool Dupe = false;
  // The received exchange of the call's last QSO.
  QString LastReceived;
};

// Looks for Call in Log: a QSO on Band and Mode makes a dupe, unless
// DupeAfter (minutes, 0 = never) has passed since it by Now (UTC day
// serial, whole minutes). TSqlError when the query fails.
TDupeCheck CheckDupe(TSqlConnection& Connection, const QString& Log, const QString& Call, const QString& Band,
                     const QString& Mode, int DupeAfter, double Now);

// "<LAST_NR>" replaced by the last received exchange when there is one, else
// removed and the rest trimmed.
QString ReplaceLastNr(const QString& Text, const QString& LastReceived);

// The contest's CW cut numbers, from [ContestSetup] of Contest.ini.
struct TCutNumbers {
  bool SendLeadingZero = true;
  int Send1As = 0;  // 1: "A"
  int Send9As = 0;  // 1: "N"
  int Send0As = 0;  // 1: "O", 2: "T"
};
// Text with the cut numbers applied (for CW only; callers check the mode).
QString ApplyCutNumbers(const QString& Text, const TCutNumbers& Cut);

// The received exchange the plug-in's check code (0-3) lets through: with
// two parts 0 both (LF between), 1 LF and the second, 2 the first, else
// nothing; with one part the first for 0, else nothing.
QString ReceivedForCheckCode(int Code, const QString& Rcv1, const QString& Rcv2, bool TwoParts);

// The word beside the call for the error status: "Error Call" when Call is
// not a call, else "Error Band/Mode".
QString ErrorStatusText(const QString& Call);
// The word beside the call when the plug-in refused the received exchange
// with check code Code (not 0): "Error " and the captions of the refused
// parts ("Error WAZ").
QString RefusedExchangeText(int Code, const QString& Caption1, const QString& Caption2, bool TwoParts);

// Status panel 0 for a status and the QSO's multiplier values.
QString StatusPanelText(quint32 Status, const QStringList& Mults);

// The log's ContestMults of a QSO ("14/-") and one flag per kind (1 where
// its value is new); with Record the new values go into the worked tables.
struct TQSOMults {
  QString ContestMults;
  std::vector<int> Flags;
};
TQSOMults RecordQSOMults(const QStringList& Mults, const QString& Band, const QString& Mode, bool Record);

// The contest QSO being entered, as the window's edits and the active radio
// give it.
struct TContestQSO {
  QString Call;
  QString RSTS;
  QString RSTR;
  QString Sent;
  QString Received;
  QString Note;
  QString TxBand;
  QString RxBand;
  double TxFreqHz = 0;
  double RxFreqHz = 0;
  QString Mode;
};

// Progress of a recalculation: false to stop the current log.
using TRecalcProgress = std::function<bool(int Position, int Total)>;

class TContestMain {
public:
  // The log comes through the session's log peer.
  explicit TContestMain(TContestSession& Session);

  // ---- Any thread
  // The status of a QSO with Call on Band and Mode: Mults gets the values
  // (a leading "-" on those not new), Points the points, NrReceive the
  // expected received exchange.
  quint32 GetCountryStatusContest(const QString& Call, const QString& Band, const QString& Mode, QStringList& Mults,
                                  int& Points, QString& NrReceive);
  // The status from given values; marks those not new with "-".
  quint32 GetCallStatus(const QString& Call, const QString& Band, QStringList& Mults, const QString& Mode);
  // The sent exchange for the current QSO number.
  QString BuildSentExchange(const QString& Call, const QString& Band, const QString& Mode, bool Lock);

  // ---- Main thread
  // Where the dupe check reads the log; call after every change of log.
  void RefreshLogLocation();
  // The cut numbers of the configuration applied when Mode is "CW".
  QString SetNumberFormat(const QString& Text, const QString& Mode) const;
  int QSONumber() const { return FSession.QSONumber(); }
  void SetQSONumber(int Value) { FSession.SetQSONumber(Value); }

  // Logs the QSO with the values and points of the current QSO (a dupe with
  // none); the worked and score tables (and their files) change only once it
  // is in the log.
  // The new KeyField, or 0 with Error set when the log refused it.
  qint64 AppendQSOInLog(const TContestQSO& QSO, const QStringList& Mults, int Points, QString& Error);
  // The KeyField of the last QSO logged here and still in the log; 0 when
  // none.
  qint64 LastSessionQSO() const;
  // Deletes that QSO; false with Error set when it fails.
  bool DeleteLastSessionQSO(QString& Error);

  // Recomputes the worked and score tables from the logs and writes each
  // QSO's ContestMults and ContestPoints into the open log, in one
  // transaction; a dupe within a log scores as in the window. On failure log
  // and tables stay as they were (false, Error).
  bool RecalculateContest(const TRecalcProgress& Progress, QString& Error);

  TContestSession& Session() { return FSession; }

private:
  // A reading of one QSO for a recalculation.
  struct TRecalcRow {
    qint64 KeyField = 0;
    QString Call, Band, Mode, ContestName, Received;
    // DateQSO + TimeQSO.
    double When = 0;
  };
  bool DupeOf(const QString& Call, const QString& Band, const QString& Mode, TDupeCheck& Found);
  void SaveTables();
  std::vector<TRecalcRow> ReadRecalcRows(TSqlConnection& Connection, const QString& Log, const TDatePeriod& Period);
  // A dupe of an earlier row scores no points and no multiplier.
  void RecalculateRow(const TRecalcRow& Row, bool Dupe, int& Points, QString& ContestMults, std::vector<int>& Flags);

  TContestSession& FSession;
  // The log database file and the log of the dupe check, for workers.
  mutable std::mutex FLocationLock;
  QString FLogFile;
  QString FSearchLog;
  std::atomic<bool> FWorkerFailureLogged{false};
  // QSOs logged by this window since it opened, in order.
  std::vector<qint64> FSessionQSOs;
};

// The contest window's logic while it exists; null otherwise. Set under the
// contest lock; a worker holds that lock while it uses the logic.
TContestMain* RunningContest();
void SetRunningContest(TContestMain* Contest);
