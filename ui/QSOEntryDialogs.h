#pragma once
// What the QSO entry's "Set Date/Time/Band/Mode" dialog computes: the values
// it opens with, the band that follows a typed frequency, the entry of the
// band frequency list to preselect, and the reading of typed dates and
// times. The QSO entry gathers the radio's and the log's state into
// TQSOEntryDateTimeSource; the dialog (ui/gui/SetQSOEntryDateTimeForm.h)
// only shows the result. Main thread.

#include "station/Trx.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QtGlobal>

// The state the dialog starts from, as the QSO entry sees it.
struct TQSOEntryDateTimeSource {
  // DateQSO and TimeQSO of the log's current record.
  QDate LastQSODate;
  QTime LastQSOTime;
  // The text of the entry's band display.
  QString BandDisplay;
  // The active radio: transmit frequency (Hz) and mode name.
  quint64 FreqTxHz = 0;
  QString RadioMode;
  // The active radio's digital window, when it is active.
  bool DigitalWindowActive = false;
  QString DigitalMode;
  QString DigitalSubMode;
  // The outside decoder program's data, when it exists.
  bool DecoderPresent = false;
  QString DecoderMode;
  QString DecoderSubMode;
  // The log data module's date edit format (Qt notation).
  QString DateFormat = QStringLiteral("dd.MM.yyyy");
};

struct TQSOEntryDateTimeValues {
  QDate BeginDate;
  QTime BeginTime;
  QDate EndDate;
  QTime EndTime;
  double Freq = 0;  // MHz
  QString Band;
  QString Mode;
  QString SubMode;
};

// Begin (and end, the same) at the log's current record with LastQSO, else
// at NowUTC cut to the minute; frequency in MHz; band = the band display cut
// to BandSize characters (0: not cut); mode and sub-mode from the digital
// window, else the decoder, else the radio's mode and no sub-mode.
TQSOEntryDateTimeValues InitialQSOEntryDateTime(const TQSOEntryDateTimeSource& Source, bool LastQSO,
                                                const QDateTime& NowUTC, int BandSize);

// The band after the frequency text changed: the ADIF band of the frequency,
// or CurrentBand when the text is empty or not a number.
QString BandAfterFreqChange(const QString& FreqText, const QString& CurrentBand);

// The frequency list's entry equal to the default frequency of Freq's band
// (the band plan's band value); -1 when none is.
int BandFreqListIndex(const QStringList& FreqList, double Freq);

// ---- Typed dates and times ----------------------------------------------------------

// The input mask of a date or time format of digits (Qt notation: dd, MM,
// yy or yyyy, HH, mm, ss and separators): every letter a digit to type,
// shown as "_" until typed.
QString EditMaskOf(const QString& Format);
// The day a text typed in Format names; invalid when a digit is missing, a
// separator differs or there is no such day (31.02.2026). A two-digit year
// is the one nearest to Today's.
QDate ReadEditDate(const QString& Text, const QString& Format, const QDate& Today);
// The time of day a text typed in Format names; invalid as above (25:99).
QTime ReadEditTime(const QString& Text, const QString& Format);

// ---- "Select band and mode" -------------------------------------------------------

// The window's radio groups list the radio's mode sources (`TModeFrom`) and
// spot-click behaviours (`TOnSpotClick`, station/Trx.h) in their order.

// One radio as the window reads and sets it.
struct TBandModeRadio {
  quint64 FreqRxHz = 0;
  int ModeFrom = mfManual;
  QString Mode;             // the radio's current mode name
  int TransverterFreq = 0;  // kHz
  int OnSpotClick = scModeFreq;
  QString CATSection;  // the radio's section of the view settings
};

// The modes the mode box lists for a mode source ("BandMap": none, the box
// disabled; "Radio": the radio's own modes; "Manual": AllModes).
QStringList ModesForModeFrom(int ModeFrom, const QStringList& AllModes);
// The offset written for a radio: the offset when checked and above 0, else 0.
int TransverterFreqToStore(bool Checked, int Offset);
// MHz of a frequency field to whole hertz.
quint64 FreqMHzToHz(double Freq);
