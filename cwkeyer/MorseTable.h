#pragma once
// The Morse table of the send thread and the conversion of a text from the
// CW buffer into the thread's pending element text: dots and dashes, plus the
// in-text controls, which stay as they are. Any thread.

#include <QByteArray>
#include <QChar>

// The in-text control characters.
inline constexpr char CWEndMarker = 20;
inline constexpr char CWSpeedMarker = 21;

// The elements ("." and "-") of one character, upper-cased first; empty for
// a character that sends nothing.
QByteArray MorseElements(QChar Character);

// The pending element text of Text (8-bit, UTF-8): code 20, blank, "<", ">",
// "_" and "|" stay; code 21 stays with the three characters after it; every
// other character becomes its elements.
QByteArray CWTextToElements(const QByteArray& Text);
