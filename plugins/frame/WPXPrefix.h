#pragma once
// The prefix of a call as the prefix contests count it, computed from the call
// itself: the country file's matched prefix is too coarse ("K" for most
// United States calls).

#include <QChar>
#include <QString>

// The call up to and including its last digit; without a digit behind its
// first character its first two characters and "0" ("9A/EI8KW" is 9A0). A
// portable designator becomes the prefix ("PA/N8BJQ" is PA0, "N8BJQ/KH9"
// KH9), a bare "/digit" replaces the digit ("W1AW/4" is W4), and /A, /E, /J,
// /M, /MM, /P, /QRP, any other single letter behind the call and the like are
// ignored. Empty when the call yields none.
QString WPXPrefix(const QString& Call);

// The digit of the call's area: the last character of its prefix, or a null
// character when the prefix ends in no digit.
QChar CallAreaDigit(const QString& Call);
