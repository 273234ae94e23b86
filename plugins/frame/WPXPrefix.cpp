#include "plugins/frame/WPXPrefix.h"

#include <QStringList>

namespace {

// Operating-condition and licence-class suffixes that say nothing about the
// prefix (/A, /E, /J, /M, /MM, /P, /QRP, ...). A single letter behind the
// call is never a prefix either (ES2O/B is a beacon); one in front is
// (F/G3ABC).
bool IsConditionSuffix(const QString& Part)
{
  static const QStringList suffixes = {QStringLiteral("MM"), QStringLiteral("AM"), QStringLiteral("QRP"),
                                       QStringLiteral("QRPP"), QStringLiteral("LH")};
  return (Part.size() == 1 && Part.at(0).isLetter()) || suffixes.contains(Part);
}

bool IsSingleDigit(const QString& Part)
{
  return Part.size() == 1 && Part.at(0).isDigit();
}

// The prefix of one part: up to its last digit, else its first two
// characters and "0". A leading digit alone is part of the country prefix
// (9A, 4X, 6Y), not its numeral: 9A/EI8KW is 9A0.
QString PrefixOfPart(const QString& Part)
{
  for (qsizetype i = Part.size() - 1; i >= 1; --i) {
    if (Part.at(i).isDigit()) {
      return Part.left(i + 1);
    }
  }
  return Part.isEmpty() ? QString() : Part.left(2) + QLatin1Char('0');
}

// Splits a call into its base and its portable designator (empty: none);
// condition suffixes are dropped and the longer of two parts is the base.
void SplitCall(const QString& Call, QString& Base, QString& Designator)
{
  QStringList parts;
  for (const QString& part : Call.trimmed().toUpper().split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (parts.isEmpty() || !IsConditionSuffix(part)) {
      parts << part;
    }
  }
  Base = parts.value(0);
  Designator = parts.value(1);
  if (Designator.size() > Base.size() && !IsSingleDigit(Designator)) {
    std::swap(Base, Designator);
  }
}

}  // namespace

QString WPXPrefix(const QString& Call)
{
  QString base;
  QString designator;
  SplitCall(Call, base, designator);
  if (designator.isEmpty()) {
    return PrefixOfPart(base);
  }
  if (IsSingleDigit(designator)) {
    QString prefix = PrefixOfPart(base);
    while (!prefix.isEmpty() && prefix.back().isDigit()) {
      prefix.chop(1);
    }
    return prefix + designator;
  }
  return PrefixOfPart(designator);
}

QChar CallAreaDigit(const QString& Call)
{
  const QString prefix = WPXPrefix(Call);
  return !prefix.isEmpty() && prefix.back().isDigit() ? prefix.back() : QChar();
}
