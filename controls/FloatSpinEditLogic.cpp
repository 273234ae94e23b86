#include "controls/FloatSpinEditLogic.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// More decimals than a double holds would overflow the scaled integer.
constexpr int cMaxDecimal = 15;

double PowerOfTen(int Exponent)
{
  return std::pow(10.0, Exponent);
}

bool AllDigits(const QString& Text)
{
  return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); });
}

}  // namespace

double HoldInLimits(double Value, double MinValue, double MaxValue)
{
  if (MinValue == MaxValue) {
    return Value;
  }
  return std::clamp(Value, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
}

QString FloatSpinText(double Value, int Decimal, double MinValue, double MaxValue, QChar DecimalSeparator)
{
  const int decimal = std::clamp(Decimal, 0, cMaxDecimal);
  const double scale = PowerOfTen(decimal);
  // The default floating-point rounding mode rounds halves to even.
  const double scaled = std::nearbyint(HoldInLimits(Value, MinValue, MaxValue) * scale);
  const double whole = std::trunc(std::fabs(scaled) / scale);
  const double fraction = std::fabs(scaled) - whole * scale;
  // A value that rounds to zero is written without a sign.
  QString text = scaled < 0 ? QStringLiteral("-") : QString();
  text += QString::number(whole, 'f', 0);
  if (decimal == 0 || fraction == 0) {
    return text;
  }
  QString digits = QString::number(fraction, 'f', 0).rightJustified(decimal, QLatin1Char('0'));
  while (digits.endsWith(QLatin1Char('0'))) {
    digits.chop(1);
  }
  return text + DecimalSeparator + digits;
}

double ReadFloatSpinText(const QString& Text, int Decimal, QChar DecimalSeparator, bool& Ok)
{
  Ok = true;
  if (Text.isEmpty()) {
    return 0;
  }
  const qsizetype separator = Text.indexOf(DecimalSeparator);
  if (separator < 0) {
    const double value = QLocale::system().toDouble(Text, &Ok);
    return Ok ? value : 0;
  }
  const QString digits = Text.mid(separator + 1).left(std::clamp(Decimal, 0, cMaxDecimal));
  const qlonglong whole = Text.left(separator).toLongLong(&Ok);
  if (!Ok || Decimal <= 0 || !AllDigits(digits)) {
    Ok = false;
    return 0;
  }
  double value = static_cast<double>(std::llabs(whole));
  if (!digits.isEmpty()) {
    value += digits.toLongLong() / PowerOfTen(digits.size());
  }
  return Text.startsWith(QLatin1Char('-')) ? -value : value;
}

bool FloatSpinKeyAllowed(QChar Key, bool EditorEnabled, QChar DecimalSeparator)
{
  const bool control = Key.unicode() < 0x20;
  if (!EditorEnabled) {
    return control && Key != QChar(0x08);
  }
  if (control) {
    return Key != QChar(0x0D);
  }
  return Key == QLatin1Char('+') || Key == QLatin1Char('-') || AllDigits(QString(Key)) || Key == DecimalSeparator;
}
