#pragma once
// One QSO that an outside program reports (a decoder's QSO Logged, a
// broadcast contact) into the open log through the log's own save path, so
// it gets the same defaults, normalisation and after-save actions as a QSO
// typed in the QSO entry. A record that the log cannot take whole (no valid
// call, a text longer than its column) is refused and reported; nothing is
// half-written. Every write goes through the log's serialised intake write,
// under the one duplicate rule of all intakes. Main thread only.

#include "logstore/FieldTags.h"
#include "logstore/IntakeSpool.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDigitalLinks;
struct TIntakeResult;

// A new record with the defaults of a new QSO at TxFreqHz/RxFreqHz, and,
// when the QSO entry window is open, its text lines.
TLogRecord NewExtProgRecord(const TDigitalLinks& Links, double TxFreqHz, double RxFreqHz);

// Sets the named field.
void SetLogField(TLogRecord& Values, const char* Name, const QVariant& Value);
// Sets the named field when Text is not empty.
void SetLogFieldIfAny(TLogRecord& Values, const char* Name, const QString& Text);
// Freq, Freq_Rx, BandType, BandADIF and BandADIF_Rx of the two frequencies.
void SetLogFrequencies(TLogRecord& Values, double TxFreqHz, double RxFreqHz);
// The log mode and sub-mode of a mode name an outside program reports, so
// that the log exports ADIF's mode and sub-mode: the operator's mapping
// table first, then fldigi's modem names (BPSK31 is PSK, PSK31), then a name
// ADIF has only as a sub-mode (PSK31, OLIVIA 8/250) under its mode; any
// other name is the mode as it stands.
void DecoderModeToLogMode(const QString& ExtProgMode, QString& Mode, QString& SubMode);
// Mode and SubMode of an outside program's mode name, as above. Nothing for
// an empty name.
void SetLogMode(TLogRecord& Values, const QString& ExtProgMode);

// The reason the log cannot take Values whole; empty when it can.
QString CheckExtProgQSO(const TLogRecord& Values);
// Checks and saves Values as a new QSO of Links' open log, now or, while an
// import holds the log, when it ends. A QSO the log already holds (the same
// call, band and mode in the same minute) is not saved again. A refusal, a
// duplicate or no open log is reported through Links' Message with Source
// (e.g. "WSJT-X").
void InsertExtProgQSO(TDigitalLinks& Links, const TLogRecord& Values, const QString& Source);

// Takes the ADIF records of Text into the open log the same way; Done, when
// set, gets the result, or null when no log was open. Links emits
// QSOsMerged when a QSO was stored.
void InsertExtProgADIF(TDigitalLinks& Links, const QByteArray& Text,
                       std::function<void(const TIntakeResult* Result)> Done);

// The spool of a link that logs the QSOs it receives as datagrams
// (logstore/IntakeSpool.h): DATA/<Name>.spool in the open log's data folder,
// none while no data folder is known.
class TExtProgSpool {
public:
  // Links outlives the spool.
  TExtProgSpool(TDigitalLinks& Links, const QString& Name);
  // A data folder was known and the spool file is in use.
  bool IsOpen() const { return FSpool != nullptr; }

  // Listener thread: makes Entries safe before they are posted to the main
  // thread. When the file cannot be written they still go on, and the
  // program log says so.
  void Append(std::vector<TIntakeEntry>& Entries);
  // What a run before left undone, once a log is open to take it (nothing
  // before); the messages window says how many are written now.
  std::vector<TIntakeEntry> TakeUndone();
  // Marks Entries done by a write queued behind the writes they asked for.
  void MarkDoneAfterWrites(const std::vector<TIntakeEntry>& Entries);

private:
  TDigitalLinks& FLinks;
  const QString FName;
  // Shared with the writes that mark its entries done.
  std::shared_ptr<TIntakeSpool> FSpool;
};
