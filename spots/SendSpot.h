#pragma once
// Announcing a station: the cluster command of a spot ("DX <kHz> <call>
// <comment>", the frequency with one decimal), the local spot that only goes
// into this station's own spot tables, and the comment template whose macros
// ("[MODE]", "[WWLOC]", ...) take the values of the QSO being worked.
// Main thread, like the send-spot window that uses it.

#include <QString>

class TSpotMachine;

// The ways of sending, in the order of the window's choice.
enum TSendSpotWay { sswLocal = 0, sswTelnet1 = 1, sswTelnet2 = 2, sswTelnet3 = 3 };

// The spot source of a local spot.
constexpr quint8 LocalSpotSource = 5;
// The spotter of a local spot.
QString LocalSpotSpotter();

// The frequency field's kHz in Hz, rounded to a whole Hz.
quint64 SpotFreqHz(double FreqKHz);
// "DX " + kHz with one decimal + " " + Call + " " + Info; the blanks stay
// when Info is empty.
QString SpotCommandText(quint64 FreqHz, const QString& Call, const QString& Info);

// Sends the spot the chosen way; a way outside 0-3 sends nothing. Empty
// calls and zero frequencies are sent as they are: the operator decides.
void SendSpot(TSpotMachine& Machine, int Way, const QString& Call, quint64 FreqHz, const QString& Info);

// The values the comment template's macros stand for.
struct TSpotInfoValues {
  QString Mode;
  QString SubMode;
  QString WWLoc;
  QString MyLocator;
  QString PropMode;
  QString RSTR;
  QString RSTS;
  QString Info;
};
// Every macro of Template replaced by its value (exact, case-sensitive, all
// occurrences).
QString FillSpotInfoTemplate(const QString& Template, const TSpotInfoValues& Values);
