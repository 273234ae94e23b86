/*
 * Scores four contests in which stations of a home set send a region or district and the others a
 * QSO number. FromCall works from the call alone and proposes the exchange to expect, while
 * FromCallNr builds the multiplier lines again from the exchange received. Both look up the
 * country first, give 0 points when it is unknown, and otherwise leave the scoring to Points.
 * MultInfo holds one line per multiplier kind, in the order of MultName, with a blank where a kind
 * doesn't count. Results depend on Station(), so the station data must be loaded beforehand.
 */
#include "plugins/frame/RussianRules.h"

#include "plugins/frame/PrefixSets.h"

#include <QRegularExpression>

namespace {

QStringList CwSsb()
{
  return {QStringLiteral("CW"), QStringLiteral("SSB")};
}

// Compares the configured text with the host's country data. If the station's continent is empty,
// each call with a known continent counts as another continent.
bool SameContinent(const TCallCountry& Country)
{
  return Country.Continent == Station().Continent;
}

// A district code: two capital letters and two digits.
bool IsDistrictCode(const QString& Text)
{
  static const QRegularExpression code(QStringLiteral("^[A-Z]{2}[0-9]{2}$"));
  return code.match(Text).hasMatch();
}

// An empty text fails, so callers must deal with that case first. A leading sign passes; a number
// beyond 64 bits doesn't.
bool IsWholeNumber(const QString& Text)
{
  bool ok = false;
  Text.toLongLong(&ok);
  return ok;
}

}  // namespace

// ---- What the four share

TRegionRules::TRegionRules(QString Name, QStringList Modes, QStringList HomeSet)
    : TContestEdition(std::move(Name), HFBands(), std::move(Modes), std::move(HomeSet))
{
}

QStringList TRegionRules::Labels() const
{
  return {QStringLiteral("Send"), QStringLiteral("Exch"), QString()};
}

// Type 1 makes both kinds count per band.
int TRegionRules::MultName(int Index, QString& Name) const
{
  Name = Index == 0 ? QStringLiteral("Country") : QStringLiteral("Oblast");
  return 1;
}

// SendNr, HomeStation and SameContinent need these three; a key left out here would read as empty.
QStringList TRegionRules::StationKeys() const
{
  return {QStringLiteral("Country"), QStringLiteral("Continent"), QStringLiteral("State")};
}

QString TRegionRules::SendNr(const QString&, const QString&, const QString&) const
{
  return HomeStation() ? Station().State : NumberQSOTag;
}

// ---- RDA contest

TDistrictsRules::TDistrictsRules() : TRegionRules(QStringLiteral("RDA Contest"), CwSsb(), RussiaSet()) {}

// Must agree with MultName and with the number of lines FromCall and FromCallNr put into MultInfo.
int TDistrictsRules::MultsCount() const
{
  return HomeStation() ? 2 : 1;
}

// A home station counts countries (per band) and districts; others districts.
int TDistrictsRules::MultName(int Index, QString& Name) const
{
  // For a station outside the home set, index 0 is already the district, because that is its only
  // kind. Districts have type 0 and count once per contest.
  if (HomeStation() && Index == 0) {
    Name = QStringLiteral("Country");
    return 1;
  }
  Name = QStringLiteral("RDA");
  return 0;
}

QStringList TDistrictsRules::StationKeys() const
{
  return TRegionRules::StationKeys() << QStringLiteral("County");
}

QString TDistrictsRules::SendNr(const QString&, const QString&, const QString&) const
{
  // State and County together form the district code: "MO" and "05" give "MO05", the shape
  // IsDistrictCode expects.
  return HomeStation() ? Station().State + Station().County : NumberQSOTag;
}

// The call's country, not the station's, decides which form is valid. A call of unknown country
// isn't a home call and so needs a number. An empty exchange isn't refused.
int TDistrictsRules::Check(const QString& Call, const QString& Received1, const QString&) const
{
  if (Received1.isEmpty()) {
    return 0;
  }
  const bool valid = HomeCall(CountryOfCall(Call).MainPref) ? IsDistrictCode(Received1) : IsWholeNumber(Received1);
  return valid ? 0 : 1;
}

int TDistrictsRules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                              QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  // A foreign call is a country multiplier for a home station only. For other stations MultInfo
  // stays empty and Points gives 0.
  if (!HomeCall(country.MainPref)) {
    if (HomeStation()) {
      MultInfo = JoinLines({country.MainPref, Blank});
    }
    return Points(country);
  }
  const QString district = CallData(Call);
  const QString districtLine = LastNr + district;
  // Without a district on file the template falls back to the state, but the multiplier line
  // doesn't. With state "MO" the template is LastNr plus "MO", while the line is LastNr alone,
  // since a state is not a complete district.
  ReceivedTemplate = district.isEmpty() ? LastNr + country.State : districtLine;
  if (HomeStation()) {
    // Among the home prefixes only UA2 counts as a country; UA and UA9 leave that line blank.
    const QString countryLine = country.MainPref == QLatin1String("UA2") ? country.MainPref : Blank;
    MultInfo = JoinLines({countryLine, districtLine});
  } else {
    MultInfo = districtLine;
  }
  return Points(country);
}

int TDistrictsRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                                QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  // A station outside the home set has one multiplier kind, hence a single line without a country
  // part; the branches below build two.
  if (!HomeStation()) {
    MultInfo = HomeCall(country.MainPref) ? Received : QString();
  } else if (!HomeCall(country.MainPref)) {
    MultInfo = JoinLines({country.MainPref, Blank});
  } else {
    const QString countryLine = country.MainPref == QLatin1String("UA2") ? country.MainPref : Blank;
    MultInfo = JoinLines({countryLine, Received});
  }
  return Points(country);
}

// For a home station with continent EU, a UA9 call in AS gives 2, a foreign call in EU 3 and one
// in AS 5. Other stations score home calls only.
int TDistrictsRules::Points(const TCallCountry& Country) const
{
  if (!HomeStation()) {
    return HomeCall(Country.MainPref) ? 10 : 0;
  }
  if (HomeCall(Country.MainPref)) {
    return SameContinent(Country) ? 1 : 2;
  }
  return SameContinent(Country) ? 3 : 5;
}

// ---- Russian DX contest

TRussianDXRules::TRussianDXRules() : TRussianDXRules(QStringLiteral("Russian DX Contest"), CwSsb()) {}

TRussianDXRules::TRussianDXRules(QString Name, QStringList Modes)
    : TRegionRules(std::move(Name), std::move(Modes), RussiaSet())
{
}

int TRussianDXRules::FromCall(const QString& Call, const QString& Band, const QString&, QString& ReceivedTemplate,
                              QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (HomeCall(country.MainPref)) {
    const QString known = CallData(Call);
    // The call data file takes precedence over the state from the country data. The region goes
    // into the multiplier line plain, and into the template behind LastNr.
    const QString region = known.isEmpty() ? country.State : known;
    MultInfo = JoinLines({country.MainPref, region});
    ReceivedTemplate = LastNr + region;
  } else {
    MultInfo = JoinLines({country.MainPref, Blank});
  }
  return Points(country, Band);
}

int TRussianDXRules::FromCallNr(const QString& Call, const QString& Received, const QString& Band, const QString&,
                                QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  // The received text is taken as the region unchecked, and only for home calls; a number from
  // another station never becomes a multiplier.
  MultInfo = JoinLines({country.MainPref, HomeCall(country.MainPref) ? Received : Blank});
  return Points(country, Band);
}

int TRussianDXRules::Points(const TCallCountry& Country, const QString&) const
{
  if (HomeStation()) {
    // The continent is tested before the country, so a home station in EU gets 5 for a UA9 call in
    // AS, not the 2 of a home call on its own continent.
    if (!SameContinent(Country)) {
      return 5;
    }
    return HomeCall(Country.MainPref) ? 2 : 3;
  }
  // Comes before the continent tests, so a home call is worth 10 wherever it is.
  if (HomeCall(Country.MainPref)) {
    return 10;
  }
  if (Country.MainPref == Station().Country) {
    return 2;
  }
  return SameContinent(Country) ? 3 : 5;
}

// ---- Russian WW PSK contest

TPskWorldwideRules::TPskWorldwideRules()
    : TRussianDXRules(QStringLiteral("Russian WW PSK Contest"),
                      {QStringLiteral("BPSK31"), QStringLiteral("BPSK63"), QStringLiteral("BPSK125")})
{
}

QStringList TPskWorldwideRules::Labels() const
{
  // The caption follows what SendNr sends: the region for a home station, else the number.
  return {HomeStation() ? QStringLiteral("Oblast") : QStringLiteral("№ QSO"), QStringLiteral("Exch"), QString()};
}

int TPskWorldwideRules::MultName(int Index, QString& Name) const
{
  TRegionRules::MultName(Index, Name);
  // The names are those of the base class, but its type is replaced: here both kinds count per
  // mode.
  return 2;
}

int TPskWorldwideRules::FromCall(const QString& Call, const QString& Band, const QString&, QString& ReceivedTemplate,
                                 QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (HomeCall(country.MainPref)) {
    // The region comes from the country data alone; the call data file isn't consulted in this
    // contest.
    MultInfo = JoinLines({country.MainPref, country.State});
    ReceivedTemplate = LastNr + country.State;
  } else {
    MultInfo = JoinLines({country.MainPref, Blank});
  }
  return Points(country, Band);
}

// Home calls have no special value here. Another continent gives 5 even within the station's own
// country, another country on the same continent 3, and the rest 1. The low bands double this: 3
// becomes 6 on 40M but stays 3 on 20M.
int TPskWorldwideRules::Points(const TCallCountry& Country, const QString& Band) const
{
  int points = 1;
  if (!SameContinent(Country)) {
    points = 5;
  } else if (Country.MainPref != Station().Country) {
    points = 3;
  }
  const bool lowBand = Band == QLatin1String("160M") || Band == QLatin1String("80M") || Band == QLatin1String("40M");
  return lowBand ? 2 * points : points;
}

// ---- Ukrainian DX contest

TUkrainianDXRules::TUkrainianDXRules()
    : TRegionRules(QStringLiteral("Ukrainian DX Contest"), CwSsb(), SingleCountrySet("UR"))
{
}

int TUkrainianDXRules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                                QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (HomeCall(country.MainPref)) {
    MultInfo = JoinLines({country.MainPref, country.State});
    // The template is the bare state, without the LastNr placeholder the other contests put in
    // front.
    ReceivedTemplate = country.State;
  } else {
    MultInfo = JoinLines({country.MainPref, Blank});
  }
  return Points(country);
}

int TUkrainianDXRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                                  QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  MultInfo = JoinLines({country.MainPref, HomeCall(country.MainPref) ? Received : Blank});
  return Points(country);
}

// A home station scores 1 for home calls, 2 for others in EU and 3 elsewhere; the test is against
// "EU" itself, not the station's continent. Other stations get 10 for a home call, whatever its
// continent.
int TUkrainianDXRules::Points(const TCallCountry& Country) const
{
  if (HomeStation()) {
    if (HomeCall(Country.MainPref)) {
      return 1;
    }
    return Country.Continent == QLatin1String("EU") ? 2 : 3;
  }
  if (HomeCall(Country.MainPref)) {
    return 10;
  }
  // Tested before the own country, so a call of the station's country on another continent gives 3
  // and not 1.
  if (!SameContinent(Country)) {
    return 3;
  }
  return Country.MainPref == Station().Country ? 1 : 2;
}
