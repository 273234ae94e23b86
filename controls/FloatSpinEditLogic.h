#pragma once
// The texts of the floating-point spin edit (controls/gui/FloatSpinEditQZ.h):
// a value held within its limits and written with a number of decimals, the
// text typed by the operator read back, and the characters that may be typed.
// Pure functions, safe on any thread; the decimal separator is passed in (the
// control uses the system's).

#include <QChar>
#include <QString>

// Value held within MinValue..MaxValue; equal limits mean no limit.
double HoldInLimits(double Value, double MinValue, double MaxValue);

// The shown text: held within the limits, rounded to Decimal decimals (halves
// to even), the fraction's trailing zeros removed ("14125.1", "4").
QString FloatSpinText(double Value, int Decimal, double MinValue, double MaxValue, QChar DecimalSeparator);

// Reads a typed text: empty is 0; without the separator a plain number; with
// it the integer part plus at most Decimal fraction digits, negative as a
// whole after a leading "-". Ok is false for a text that cannot be read
// (the result is then 0).
double ReadFloatSpinText(const QString& Text, int Decimal, QChar DecimalSeparator, bool& Ok);

// Whether a typed character is taken: "+", "-", digits, the separator and
// control characters other than Return; with EditorEnabled false only
// control characters other than Backspace.
bool FloatSpinKeyAllowed(QChar Key, bool EditorEnabled, QChar DecimalSeparator);
