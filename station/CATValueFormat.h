#pragma once
// The number formats (`TValueFormat`) in which rig description files place a
// number in a command or read it from a reply: decimal text, binary of either
// byte order, packed BCD of either order with or without a sign byte, the
// Yaesu sign-bit form, and the text with a direction letter (U up, D down)
// before its digits that Yaesu's RIT commands take. Numbers are 64-bit here, so frequencies
// above 2.147 GHz are written whole; ValueFitsField tells a caller before
// sending whether a number can be written into its field at all. Pure; any
// thread.

#include "station/QZByteArray.h"

#include <QString>

enum TValueFormat : quint8 { vfText, vfBinL, vfBinB, vfBcdLU, vfBcdLS, vfBcdBU, vfBcdBS, vfYaesu, vfTextUD, vfNone };

// The format of a name ("vfBcdLU", exact case); vfNone for any other text.
TValueFormat StrToValueFormat(const QString& Name);

// Writes Value into Arr, whose length is the width of the field; every byte
// is 0 first. vfText makes Arr the decimal text with at least that many
// digits (so it grows for longer numbers and a sign); vfTextUD writes U or D
// and the last digits that fill the rest of the field; the unsigned BCD forms
// write nothing for a negative Value; vfNone writes nothing.
void FormatValue(qint64 Value, TQZByteArray& Arr, TValueFormat Format);

// The number held in Arr.
qint64 UnformatValue(const TQZByteArray& Arr, TValueFormat Format);

// True when Value written into a field of Length bytes reads back as Value:
// false for a negative Value in an unsigned BCD form, a number too long for
// the field, a text longer than the field, or a positive number whose top
// byte would read as a sign. A negative binary number, whose sign form never
// reads back, fits when its magnitude does.
bool ValueFitsField(qint64 Value, int Length, TValueFormat Format);
