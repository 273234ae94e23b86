#include "plugins/frame/ARRLRules.h"

#include "plugins/frame/PrefixSets.h"

// ---- DX contest

TArrlDXRules::TArrlDXRules(QString Name, QString Mode)
    : TContestEdition(std::move(Name), HFBands(), {std::move(Mode)}, ArrlDXSet())
{
}

QStringList TArrlDXRules::Labels() const
{
  return {HomeStation() ? QStringLiteral("Area") : QStringLiteral("Exch"), QStringLiteral("Exch"), QString()};
}

int TArrlDXRules::MultName(int, QString& Name) const
{
  Name = HomeStation() ? QStringLiteral("DXCC") : QStringLiteral("Area");
  return 1;
}

QString TArrlDXRules::SendNr(const QString&, const QString&, const QString&) const
{
  return UserExchangeTag;
}

// A home station works DX calls and counts their country; a DX station works
// home calls and counts the area they send.
int TArrlDXRules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                           QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty() || HomeCall(country.MainPref) == HomeStation()) {
    return 0;
  }
  if (HomeStation()) {
    MultInfo = country.MainPref;
  } else {
    ReceivedTemplate = LastNr;
    MultInfo = LastNr;
  }
  return 3;
}

int TArrlDXRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                             QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty() || HomeCall(country.MainPref) == HomeStation()) {
    return 0;
  }
  MultInfo = HomeStation() ? country.MainPref : Received;
  return 3;
}

// ---- 10 m contest

namespace {

int TenMetrePoints(const QString& Mode)
{
  return Mode == QLatin1String("CW") ? 4 : 2;
}

}  // namespace

TArrlTenRules::TArrlTenRules()
    : TContestEdition(QStringLiteral("ARRL 10M"), {QStringLiteral("10M")},
                      {QStringLiteral("CW"), QStringLiteral("SSB")}, ArrlTenSet())
{
}

QStringList TArrlTenRules::Labels() const
{
  return {HomeStation() ? QStringLiteral("Area") : QStringLiteral("Nr"), QStringLiteral("Exch"), QString()};
}

int TArrlTenRules::MultName(int Index, QString& Name) const
{
  Name = Index == 0 ? QStringLiteral("DXCC") : QStringLiteral("Area");
  return 2;
}

QString TArrlTenRules::SendNr(const QString&, const QString&, const QString&) const
{
  return HomeStation() ? UserExchangeTag : NumberQSOTag;
}

int TArrlTenRules::FromCall(const QString& Call, const QString&, const QString& Mode, QString& ReceivedTemplate,
                            QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (HomeCall(country.MainPref)) {
    ReceivedTemplate = LastNr;
    MultInfo = JoinLines({Blank, LastNr});
  } else {
    MultInfo = JoinLines({country.MainPref, Blank});
  }
  return TenMetrePoints(Mode);
}

int TArrlTenRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString& Mode,
                              QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  MultInfo = HomeCall(country.MainPref) ? JoinLines({Blank, Received}) : JoinLines({country.MainPref, Blank});
  return TenMetrePoints(Mode);
}
