#pragma once
// The pure parts of the radio commands (methods in TrxCommands.cpp): the
// radio mode of a log mode name and the pieces of a custom command. Any
// thread.

#include <QByteArray>
#include <QList>
#include <QString>

// The radio mode word for log mode Mode at inFreq (Hz): the fixed names
// ("CW", "CWR", "USB", "LSB", "SSB" by the 10 MHz rule, "RTTY", "RTTYL",
// "AM", "FM", exact case), else the band plan's radio mode for that mode at
// that frequency; 1 when there is none.
quint32 ModeNameToTrxMode(const QString& Mode, quint64 inFreq);

// Command cut at every Deliver: each piece before an occurrence (an empty
// one too), then the rest when it is not empty; Command whole without
// Deliver; nothing for an empty Command.
QList<QByteArray> CustomCommandPieces(const QByteArray& Command, const QByteArray& Deliver);
