#include "plugins/frame/DefaultRules.h"

QStringList TDefaultRules::Bands() const
{
  return {QStringLiteral("10M"), QStringLiteral("15M"), QStringLiteral("20M"),
          QStringLiteral("40M"), QStringLiteral("80M"), QStringLiteral("160M")};
}

QStringList TDefaultRules::Modes() const
{
  return {QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("RTTY")};
}

QStringList TDefaultRules::Labels() const
{
  return {QStringLiteral("SntNr"), QStringLiteral("Rcv1"), QStringLiteral("Rcv2")};
}

int TDefaultRules::MultName(int, QString& Name) const
{
  Name = QStringLiteral("General");
  return 0;
}

// The letters of "General", one per line.
QStringList TDefaultRules::MultsList(int) const
{
  QStringList letters;
  for (const QChar letter : QStringLiteral("General")) {
    letters << QString(letter);
  }
  return letters;
}

QString TDefaultRules::SendNr(const QString&, const QString&, const QString&) const
{
  return UserExchangeTag;
}

int TDefaultRules::FromCall(const QString&, const QString&, const QString&, QString&, QString&) const
{
  return -1;
}

int TDefaultRules::FromCallNr(const QString&, const QString&, const QString&, const QString&, QString&) const
{
  return -1;
}
