#include "plugins/frame/VHFRules.h"

#include <cmath>

namespace {

int BandWeight(const QString& Band)
{
  if (Band == QLatin1String("70CM")) {
    return 2;
  }
  return Band == QLatin1String("23CM") ? 4 : 1;
}

}  // namespace

TVHFCupRules::TVHFCupRules()
    : TContestEdition(QStringLiteral("Open VHF Cup St Peterburg"),
                      {QStringLiteral("2M"), QStringLiteral("70CM"), QStringLiteral("23CM")},
                      {QStringLiteral("CW"), QStringLiteral("FM"), QStringLiteral("SSB")})
{
}

QStringList TVHFCupRules::Labels() const
{
  return {QStringLiteral("Nr"), QStringLiteral("Nr"), QStringLiteral("WWLoc")};
}

int TVHFCupRules::MultName(int, QString& Name) const
{
  Name.clear();
  return 1;
}

QString TVHFCupRules::SendNr(const QString&, const QString&, const QString&) const
{
  return NumberQSOTag + QLatin1Char(' ') + FOwnLocator;
}

int TVHFCupRules::FromCall(const QString&, const QString&, const QString&, QString&, QString&) const
{
  return 0;
}

// Received is the number and the locator joined with an LF. An own locator
// that does not convert scores nothing: measuring from 0° N 0° E would give
// every QSO wrong points.
int TVHFCupRules::FromCallNr(const QString&, const QString& Received, const QString& Band, const QString&,
                             QString& MultInfo) const
{
  MultInfo.clear();
  const qsizetype lineBreak = Received.indexOf(QLatin1Char('\n'));
  if (lineBreak < 0) {
    return 0;
  }
  const QString locator = Received.mid(lineBreak + 1);
  double lat = 0;
  double lon = 0;
  double ownLat = 0;
  double ownLon = 0;
  if (!HostValidLocator(locator) || !HostLocatorCentre(locator, lat, lon) ||
      !HostLocatorCentre(FOwnLocator, ownLat, ownLon)) {
    return 0;
  }
  // Halves round to the even number.
  const double km = std::nearbyint(HostDistance(ownLat, ownLon, lat, lon));
  return int(km) * BandWeight(Band);
}
