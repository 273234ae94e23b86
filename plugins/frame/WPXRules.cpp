#include "plugins/frame/WPXRules.h"

#include "plugins/frame/WPXPrefix.h"

TWPXRules::TWPXRules(QString Name, QString Mode)
    : TWPXRules(std::move(Name), HFBands(), std::move(Mode),
                {QStringLiteral("160M"), QStringLiteral("80M"), QStringLiteral("40M")})
{
}

TWPXRules::TWPXRules(QString Name, QStringList Bands, QString Mode, QStringList LowBands)
    : TContestEdition(std::move(Name), std::move(Bands), {std::move(Mode)}), FLowBands(std::move(LowBands))
{
}

QStringList TWPXRules::Labels() const
{
  return {QStringLiteral("№ QSO"), QStringLiteral("Exch"), QString()};
}

int TWPXRules::MultName(int, QString& Name) const
{
  Name = QStringLiteral("Prefix");
  return 0;
}

QStringList TWPXRules::StationKeys() const
{
  return {QStringLiteral("Country"), QStringLiteral("Continent")};
}

QString TWPXRules::SendNr(const QString&, const QString&, const QString&) const
{
  return NumberQSOTag;
}

int TWPXRules::FromCall(const QString& Call, const QString& Band, const QString&, QString&, QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  const QString prefix = WPXPrefix(Call);
  MultInfo = prefix.isEmpty() ? country.Prefix : prefix;
  const bool lowBand = FLowBands.contains(Band);
  if (country.Continent != Station().Continent) {
    return lowBand ? 6 : 3;
  }
  return SameContinentPoints(country, lowBand);
}

// The exchange is a serial number: it changes neither points nor multiplier.
int TWPXRules::FromCallNr(const QString& Call, const QString&, const QString& Band, const QString& Mode,
                          QString& MultInfo) const
{
  QString unusedTemplate;
  return FromCall(Call, Band, Mode, unusedTemplate, MultInfo);
}

int TWPXRules::SameContinentPoints(const TCallCountry& Country, bool LowBand) const
{
  if (Country.MainPref == Station().Country) {
    return 1;
  }
  const bool northAmerican = Country.Continent == QLatin1String("NA");
  return (northAmerican ? 2 : 1) * (LowBand ? 2 : 1);
}

TWPXRttyRules::TWPXRttyRules()
    : TWPXRules(QStringLiteral("CQ WW RTTY WPX"), HFBandsWithout160(), QStringLiteral("RTTY"),
                {QStringLiteral("80M"), QStringLiteral("40M")})
{
}

int TWPXRttyRules::SameContinentPoints(const TCallCountry& Country, bool LowBand) const
{
  const int points = Country.MainPref == Station().Country ? 1 : 2;
  return LowBand ? 2 * points : points;
}
