#include "plugins/frame/WWRules.h"

#include "plugins/frame/PrefixSets.h"

namespace {

const QStringList RttyWVE = WWRttySet();
const QStringList W160WVE = WW160Set();

// Points by distance: another continent, the own country, the rest.
int ClassPoints(const TCallCountry& Country, int OtherContinent, int OwnCountry, int Rest)
{
  if (Country.Continent != Station().Continent) {
    return OtherContinent;
  }
  return Country.MainPref == Station().Country ? OwnCountry : Rest;
}

// The zone of a received exchange written as the call's own zone is, so that
// "05", "5" and "5 " are one multiplier; anything but a zone 1 ... 40 is no
// multiplier at all.
QString ReceivedZone(const QString& Received, bool TwoDigits)
{
  const int zone = ReceivedZoneNumber(Received, 40);
  return zone > 0 ? ZoneText(zone, TwoDigits) : Blank;
}

// 3 points another continent, 2 another country of the continent, 1 the
// own country.
int RttyPoints(const TCallCountry& Country)
{
  return ClassPoints(Country, 3, 1, 2);
}

}  // namespace

// ---- Zone contest
// The CQ WW contests count the WAE countries besides the DXCC entities.

TWWZoneRules::TWWZoneRules(QString Name, QString Mode) : TContestEdition(std::move(Name), HFBands(), {std::move(Mode)})
{
}

QStringList TWWZoneRules::Labels() const
{
  return {QString(), QStringLiteral("WAZ"), QString()};
}

int TWWZoneRules::MultName(int Index, QString& Name) const
{
  Name = Index == 0 ? QStringLiteral("WAZ") : QStringLiteral("Country");
  return 1;
}

QStringList TWWZoneRules::StationKeys() const
{
  return {QStringLiteral("Country"), QStringLiteral("Continent"), QStringLiteral("WAZ")};
}

QString TWWZoneRules::SendNr(const QString&, const QString&, const QString&) const
{
  return Station().WAZ;
}

int TWWZoneRules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                           QString& MultInfo) const
{
  const TCallCountry country = WAECountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  const QString zone = ZoneText(country.WAZ, false);
  ReceivedTemplate = LastNr + zone;
  MultInfo = JoinLines({zone, country.MainPref});
  return ClassPoints(country, 3, 0, Station().Continent == QLatin1String("NA") ? 2 : 1);
}

int TWWZoneRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                             QString& MultInfo) const
{
  const TCallCountry country = WAECountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  // Written as the call's own zone is in GetFrom_Call.
  MultInfo = JoinLines({ReceivedZone(Received, false), country.MainPref});
  return ClassPoints(country, 3, 0, Station().Continent == QLatin1String("NA") ? 2 : 1);
}

// ---- RTTY contest

TWWRttyRules::TWWRttyRules()
    : TContestEdition(QStringLiteral("CQ WW RTTY"), HFBandsWithout160(), {QStringLiteral("RTTY")})
{
}

QStringList TWWRttyRules::Labels() const
{
  return {QString(), QStringLiteral("WAZ"), QStringLiteral("State")};
}

int TWWRttyRules::MultName(int Index, QString& Name) const
{
  static const QStringList names = {QStringLiteral("WAZ"), QStringLiteral("Country"), QStringLiteral("State")};
  Name = names.value(Index);
  return 1;
}

QStringList TWWRttyRules::StationKeys() const
{
  return {QStringLiteral("Country"), QStringLiteral("Continent"), QStringLiteral("WAZ"), QStringLiteral("State")};
}

QString TWWRttyRules::SendNr(const QString&, const QString&, const QString&) const
{
  return RttyWVE.contains(Station().Country) ? Station().WAZ + Station().State : Station().WAZ;
}

int TWWRttyRules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                           QString& MultInfo) const
{
  const TCallCountry country = WAECountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  const QString known = RttyWVE.contains(country.MainPref) ? CallData(Call) : QString();
  if (known.isEmpty()) {
    const QString zone = ZoneText(country.WAZ, true);
    ReceivedTemplate = LastNr + zone;
    MultInfo = JoinLines({zone, country.MainPref});
  } else {
    const QString zone = known.left(2);
    const QString state = known.mid(2, 2);
    ReceivedTemplate = LastNr + JoinLines({zone, state});
    MultInfo = JoinLines({zone, country.MainPref, state});
  }
  return RttyPoints(country);
}

int TWWRttyRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                             QString& MultInfo) const
{
  const TCallCountry country = WAECountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  QStringList lines = {ReceivedZone(Received, true), country.MainPref};
  if (RttyWVE.contains(country.MainPref) && Received.contains(QLatin1Char('\n'))) {
    lines << Received.section(QLatin1Char('\n'), 1);
  }
  MultInfo = JoinLines(lines);
  return RttyPoints(country);
}

// ---- 160 m contest

TWW160Rules::TWW160Rules(QString Name, QString Mode)
    : TContestEdition(std::move(Name), {QStringLiteral("160M")}, {std::move(Mode)})
{
}

QStringList TWW160Rules::Labels() const
{
  const QString sent = W160WVE.contains(Station().Country) ? QStringLiteral("Area") : QStringLiteral("WAZ");
  return {sent, QStringLiteral("Exch"), QString()};
}

int TWW160Rules::MultName(int Index, QString& Name) const
{
  Name = Index == 0 ? QStringLiteral("DXCC") : QStringLiteral("Area");
  return 0;
}

QStringList TWW160Rules::StationKeys() const
{
  return {QStringLiteral("Country"), QStringLiteral("Continent"), QStringLiteral("WAZ")};
}

QString TWW160Rules::SendNr(const QString&, const QString&, const QString&) const
{
  return W160WVE.contains(Station().Country) ? UserExchangeTag : Station().WAZ;
}

int TWW160Rules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                          QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (W160WVE.contains(country.MainPref)) {
    ReceivedTemplate = LastNr;
    MultInfo = JoinLines({Blank, LastNr});
  } else {
    ReceivedTemplate = LastNr + ZoneText(country.WAZ, false);
    MultInfo = JoinLines({country.MainPref, Blank});
  }
  return ClassPoints(country, 10, 2, 5);
}

int TWW160Rules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                            QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  MultInfo = W160WVE.contains(country.MainPref) ? JoinLines({Blank, Received}) : JoinLines({country.MainPref, Blank});
  return ClassPoints(country, 10, 2, 5);
}
