#pragma once
// The Kenwood-style CAT dialect the emulation answers other programs in:
// what a command received on the emulation port asks for (an answer made
// from the served radio's state, a purge, or a set command for the main
// thread), the "IF" answer and the mode digits, and the set commands run on
// the served radio. The answer functions are pure and run on the emulation
// thread; DoLogCatSetCommand changes the radio and runs on the main thread
// only. Nothing here trusts the other program: a value that is not a
// number is refused and changes nothing.

#include <QByteArray>
#include <QtGlobal>

class TTrxData;

// The served radio as the answers report it, read on the main thread.
struct TLogCatRadioState {
  quint64 FreqRx = 0;
  quint32 Mode = 1;
  quint32 Vfo = 1;
  bool TxOn = false;
};
TLogCatRadioState LogCatRadioState(const TTrxData& Radio);

// The answer to a command the emulation does not take.
inline const QByteArray LogCatRefusal = QByteArrayLiteral("?;");

enum TLogCatAction : quint8 {
  lcaAnswer,      // write Answer after purging the input queue
  lcaPurge,       // purge the input queue, answer nothing
  lcaSetCommand,  // run the command on the main thread (DoLogCatSetCommand)
};

// What to do with one command (the text before its ";"). NeedsState tells
// whether the answer reads the radio; State is read only then.
TLogCatAction LogCatCommandAction(const QByteArray& Command);
bool LogCatCommandNeedsState(const QByteArray& Command);
// The answer of an lcaAnswer command.
QByteArray LogCatAnswer(const QByteArray& Command, const TLogCatRadioState& State);

// The "IF" answer: 38 characters for frequencies below 100 GHz.
QByteArray LogCatIFAnswer(const TLogCatRadioState& State);
// The mode digit of a mode word, '0' for any word without one.
char LogCatModeDigit(quint32 Mode);

// Runs a set command on Radio; the answer to write (without purging), empty
// for none. A value that is not a number gives LogCatRefusal and leaves the
// radio as it was.
QByteArray DoLogCatSetCommand(TTrxData& Radio, const QByteArray& Command);
