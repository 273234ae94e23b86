#pragma once
// One QSO that an outside program reports (a decoder's QSO Logged, a
// broadcast contact) into the open log through the log's own save path, so
// it gets the same defaults, normalisation and after-save actions as a QSO
// typed in the QSO entry. A record that the log cannot take whole (no valid
// call, a text longer than its column) is refused and reported; nothing is
// half-written. Main thread only.

#include "logstore/FieldTags.h"

#include <QString>
#include <QVariant>

// A new record with the defaults of a new QSO at TxFreqHz/RxFreqHz, and,
// when the QSO entry window is open, its lines for Call.
TLogRecord NewExtProgRecord(const QString& Call, double TxFreqHz, double RxFreqHz);

// Sets the named field.
void SetLogField(TLogRecord& Values, const char* Name, const QVariant& Value);
// Sets the named field when Text is not empty.
void SetLogFieldIfAny(TLogRecord& Values, const char* Name, const QString& Text);
// Freq, Freq_Rx, BandType, BandADIF and BandADIF_Rx of the two frequencies.
void SetLogFrequencies(TLogRecord& Values, double TxFreqHz, double RxFreqHz);
// Mode and SubMode of an outside program's mode name; a name the mapping
// does not list goes into Mode as it is. Nothing for an empty name.
void SetLogMode(TLogRecord& Values, const QString& ExtProgMode);

// The reason the log cannot take Values whole; empty when it can.
QString CheckExtProgQSO(const TLogRecord& Values);
// Checks and saves Values as a new QSO of the open log; its key, or -1 when
// it was refused or no log is open (reported through AddMessage with Source,
// e.g. "WSJT-X").
qint64 InsertExtProgQSO(TLogRecord& Values, const QString& Source);
