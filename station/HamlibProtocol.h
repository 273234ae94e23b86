#pragma once
// The text protocol between the Hamlib back end and rigctld: the mode names
// both ways, the status requests and the shape of their replies, the reader
// that cuts the byte stream into lines and pairs each request with its whole
// reply however TCP merges or splits them, the reading of status replies
// into `THamlibData`, the CW text commands and the argument list of a local
// rigctld. Stateless functions and one reader object owned by one thread.

#include "station/RigParams.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TQZIniFile;

struct THamlibData {
  quint64 Freq = 14000000;               // Hz
  QString Mode;                          // as rigctld names it
  quint32 ModeInt = 0;                   // radio mode bit, 0 for a mode without one
  quint32 Tx = 1;                        // pmRx, pmTx, or 1 while undetermined
  quint32 Split = ParamBit(pmSplitOff);  // or pmSplitOn
  quint64 FreqTx = 0;                    // the transmit frequency while split is on; 0 unknown
};

// Radio mode bit to rigctld's mode name; "???" for a bit without one.
QString IntToMode(quint32 ModeInt);
// rigctld's mode name (exact) to the radio mode bit; 0 for any other name.
// The data modes (PKTUSB, the usual FT8 mode) read as the data modes of the
// band plan: PKTUSB DIG_U, PKTLSB DIG_L, and PKTFM FM, which has no data
// mode of its own.
quint32 ModeToInt(const QString& Mode);

// What was sent, which decides how the reply ends.
enum THamlibRequest : quint8 {
  hrFreq,       // "f": one line
  hrMode,       // "m": mode and passband, or one RPRT line
  hrPtt,        // "t": one line
  hrSplit,      // "s": split and transmit VFO, or one RPRT line
  hrSplitFreq,  // "i": one line
  hrSet,        // a set command: its RPRT line
  hrExtended,   // a command with the "+" prefix: lines up to its RPRT line
  hrOneLine,    // a command with another prefix: one line
};

// The status request of a step of the poll cycle: "f", "m", "t"; then "s"
// while the radio reports split (SplitReadable), and "i" while split is on.
// Steps beyond the cycle wrap around.
THamlibRequest StatusRequest(int Step, bool SplitReadable, bool SplitOn);
// The number of steps of that cycle.
int StatusCycleLength(bool SplitReadable, bool SplitOn);
// True when the reply is an error report (the radio cannot tell the value).
bool IsReportReply(const QList<QByteArray>& Lines);
QByteArray RequestText(THamlibRequest Request);

// A typed command as it is sent, without line end, and the shape of its
// reply: commands without a response prefix get "+", so their reply always
// ends with an RPRT line.
QByteArray FreeCommandLine(const QString& Command, THamlibRequest& Request);

// Cuts received bytes into lines (LF, an optional CR before it dropped).
class THamlibReplyReader {
public:
  void Feed(const QByteArray& Bytes);
  // The whole reply of Request from the front of the stream in Lines, or
  // false (nothing taken) while it is incomplete.
  bool TakeReply(THamlibRequest Request, QList<QByteArray>& Lines);
  void Clear();

private:
  QList<QByteArray> FLines;
  QByteArray FPartial;
};

// Stores what a status reply says in Data; true when a value changed. A
// report line ("RPRT …") or "None" changes nothing, nor does a frequency of
// 100000 Hz or less.
bool ApplyStatusReply(THamlibRequest Request, const QList<QByteArray>& Lines, THamlibData& Data);

// The commands of a CW macro text: "b " + the text before any "[RX]", then
// "T 0" when the text had "[RX]". Line breaks are dropped, so the text can
// never become a command of its own.
QStringList CWMacroCommands(const QString& Macros);

// The port of the rigctld that local mode starts for a radio (1: 4532,
// 2: 4534, leaving rotctld's 4533 free).
quint16 LocalRigctldPort(int TrxNumber);
// rigctld's arguments for the radio's serial settings (section RIGSetup).
QStringList RigctldArguments(const TQZIniFile& CATSetupFile, quint16 Port);
