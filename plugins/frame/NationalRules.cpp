#include "plugins/frame/NationalRules.h"

#include "plugins/frame/PrefixSets.h"

#include <algorithm>

namespace {

QStringList CwSsb()
{
  return {QStringLiteral("CW"), QStringLiteral("SSB")};
}

QStringList Codes(const char* SpaceSeparated)
{
  return QString::fromLatin1(SpaceSeparated).split(QLatin1Char(' '));
}

QStringList LZDistricts()
{
  return Codes("BU BL DO GA HA KA KD LV MN PA PD PK PL RS RZ SF SL SM SN SO SS SZ TA VD VN VT VR YA");
}

QStringList DutchProvinces()
{
  return Codes("GR FR DR OV GD UT NH ZH NB LB ZL FL");
}

QStringList SpanishProvinces()
{
  return Codes(
      "AV BU C LE LO LU O OU P PO S SA SG SO VA ZA BI HU NA SS TE VI Z B GI L T BA CC CR CU GU M TO A AB "
      "CS MU V IB AL CA CO GR H J MA SE GC TF CE ML");
}

int ContinentPoints(const TCallCountry& Country, int Same, int Other)
{
  return Country.Continent == Station().Continent ? Same : Other;
}

}  // namespace

// ---- What the national contests share

TNationalRules::TNationalRules(QString Name, QStringList Bands, QStringList Modes, QStringList HomeSet,
                               QString HomeCaption, QString OtherCaption)
    : TContestEdition(std::move(Name), std::move(Bands), std::move(Modes), std::move(HomeSet)),
      FHomeCaption(std::move(HomeCaption)),
      FOtherCaption(std::move(OtherCaption))
{
}

QStringList TNationalRules::Labels() const
{
  return {HomeStation() ? FHomeCaption : FOtherCaption, QStringLiteral("Exch"), QString()};
}

QString TNationalRules::SendNr(const QString&, const QString&, const QString&) const
{
  return HomeStation() ? UserExchangeTag : NumberQSOTag;
}

// ---- LZ DX contest

TBulgarianDXRules::TBulgarianDXRules()
    : TContestEdition(QStringLiteral("LZ DX Contest"), HFBandsWithout160(), CwSsb(), SingleCountrySet("LZ"))
{
}

QStringList TBulgarianDXRules::Labels() const
{
  return {QString(), QStringLiteral("Exch"), QString()};
}

int TBulgarianDXRules::MultName(int Index, QString& Name) const
{
  if (HomeStation()) {
    Name = Index == 0 ? QStringLiteral("LZ District") : QStringLiteral("DXCC");
  } else {
    Name = Index == 0 ? QStringLiteral("LZ") : QStringLiteral("ITU");
  }
  return 1;
}

QStringList TBulgarianDXRules::MultsList(int Index) const
{
  return Index == 0 ? LZDistricts() : QStringList();
}

QStringList TBulgarianDXRules::StationKeys() const
{
  return {QStringLiteral("Country"), QStringLiteral("Continent"), QStringLiteral("ITU")};
}

QString TBulgarianDXRules::SendNr(const QString&, const QString&, const QString&) const
{
  return HomeStation() ? UserExchangeTag : Station().ITU;
}

// A Bulgarian call sends its district; others their ITU zone, which a DX
// station counts, while a home station counts their country.
int TBulgarianDXRules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                                QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (HomeCall(country.MainPref)) {
    ReceivedTemplate = LastNr;
    MultInfo = JoinLines({LastNr, Blank});
    return 10;
  }
  const QString zone = ZoneText(country.ITU, false);
  ReceivedTemplate = zone;
  MultInfo = JoinLines({Blank, HomeStation() ? country.MainPref : zone});
  return ContinentPoints(country, 1, 3);
}

int TBulgarianDXRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                                  QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (HomeCall(country.MainPref)) {
    MultInfo = JoinLines({Received, Blank});
    return 10;
  }
  MultInfo = JoinLines({Blank, HomeStation() ? country.MainPref : Received});
  return ContinentPoints(country, 1, 3);
}

// ---- PACC and HA DX

TOneCountryRules::TOneCountryRules(QString Name, const char* HomePrefix, int MultType, int HomeCallPoints)
    : TNationalRules(std::move(Name), HFBands(), CwSsb(), SingleCountrySet(HomePrefix), QStringLiteral("Cnty")),
      FHomePrefix(QString::fromLatin1(HomePrefix)),
      FMultType(MultType),
      FHomeCallPoints(HomeCallPoints)
{
}

int TOneCountryRules::MultName(int, QString& Name) const
{
  Name = FHomePrefix;
  return FMultType;
}

QStringList TOneCountryRules::StationKeys() const
{
  return {QStringLiteral("Country"), QStringLiteral("Continent")};
}

int TOneCountryRules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                               QString& MultInfo) const
{
  const int points = Score(Call, LastNr, MultInfo);
  ReceivedTemplate = MultInfo;
  return points;
}

int TOneCountryRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                                 QString& MultInfo) const
{
  return Score(Call, Received, MultInfo);
}

int TOneCountryRules::Score(const QString& Call, const QString& MultLine, QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (!HomeCall(country.MainPref)) {
    return OtherCallPoints(country);
  }
  MultInfo = MultLine;
  return FHomeCallPoints;
}

// Only QSOs with Dutch stations count, for every station.
TNetherlandsRules::TNetherlandsRules() : TOneCountryRules(QStringLiteral("PACC Contest"), "PA", 3, 1) {}

QStringList TNetherlandsRules::MultsList(int) const
{
  return DutchProvinces();
}

// Only a Dutch call's province code is accepted.
int TNetherlandsRules::Check(const QString& Call, const QString& Received1, const QString&) const
{
  return HomeCall(CountryOfCall(Call).MainPref) && DutchProvinces().contains(Received1) ? 0 : 1;
}

THungarianDXRules::THungarianDXRules() : TOneCountryRules(QStringLiteral("Hungarian DX Contest"), "HA", 1, 6) {}

int THungarianDXRules::OtherCallPoints(const TCallCountry& Country) const
{
  return ContinentPoints(Country, 1, 3);
}

// ---- EA RTTY

TSpanishRttyRules::TSpanishRttyRules()
    : TNationalRules(QStringLiteral("EA RTTY"), HFBandsWithout160(), {QStringLiteral("RTTY")}, SpainSet(),
                     QStringLiteral("Prov"), QStringLiteral("Nr"))
{
}

int TSpanishRttyRules::MultName(int Index, QString& Name) const
{
  static const QStringList names = {QStringLiteral("DXCC"), QStringLiteral("Provinces"), QStringLiteral("Areas")};
  Name = names.value(Index);
  return 1;
}

QStringList TSpanishRttyRules::MultsList(int Index) const
{
  return Index == 1 ? SpanishProvinces() : QStringList();
}

int TSpanishRttyRules::ForeignCall(const TCallCountry& Country, QString& MultInfo) const
{
  const QString area = CallAreaSet().contains(Country.MainPref) ? Country.MainPref + Country.Area : Blank;
  MultInfo = JoinLines({Country.MainPref, Blank, area});
  return 1;
}

int TSpanishRttyRules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                                QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (!HomeCall(country.MainPref)) {
    return ForeignCall(country, MultInfo);
  }
  ReceivedTemplate = LastNr + CallData(Call);
  MultInfo = JoinLines({country.MainPref, ReceivedTemplate, Blank});
  return HomeCallPoints();
}

int TSpanishRttyRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                                  QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  if (!HomeCall(country.MainPref)) {
    return ForeignCall(country, MultInfo);
  }
  MultInfo = JoinLines({country.MainPref, Received, Blank});
  return HomeCallPoints();
}

// ---- IARU HF Championship

THFChampionshipRules::THFChampionshipRules()
    : TContestEdition(QStringLiteral("IARU HF Championship"), HFBands(), CwSsb())
{
}

QStringList THFChampionshipRules::Labels() const
{
  return {QString(), QStringLiteral("ITU"), QString()};
}

// Zones and headquarters count once per band and mode.
int THFChampionshipRules::MultName(int, QString& Name) const
{
  Name = QStringLiteral("ITU");
  return 3;
}

QStringList THFChampionshipRules::MultsList(int) const
{
  QStringList zones;
  for (int zone = 1; zone <= 90; ++zone) {
    zones << ZoneText(zone, true);
  }
  return zones;
}

QStringList THFChampionshipRules::StationKeys() const
{
  return {QStringLiteral("Continent"), QStringLiteral("ITU")};
}

QString THFChampionshipRules::SendNr(const QString&, const QString&, const QString&) const
{
  return Station().ITU;
}

// A society headquarters, known from the call data, counts as its own
// multiplier without a country look-up.
int THFChampionshipRules::FromCall(const QString& Call, const QString&, const QString&, QString& ReceivedTemplate,
                                   QString& MultInfo) const
{
  const QString society = CallData(Call);
  if (!society.isEmpty()) {
    ReceivedTemplate = LastNr + society;
    MultInfo = society;
    return 1;
  }
  const TCallCountry country = CountryOfCall(Call);
  if (country.MainPref.isEmpty()) {
    return 0;
  }
  const QString zone = ZoneText(country.ITU, false);
  ReceivedTemplate = LastNr + zone;
  MultInfo = zone;
  return Points(country.ITU, country.Continent);
}

// A zone counts as the number it is ("08" and "8" are one multiplier); a
// headquarters station or an official scores 1 point whatever its
// continent; anything else is no multiplier, and the QSO scores as the
// call's own zone would. A call without country data has an empty continent.
int THFChampionshipRules::FromCallNr(const QString& Call, const QString& Received, const QString&, const QString&,
                                     QString& MultInfo) const
{
  const TCallCountry country = CountryOfCall(Call);
  if (const int zone = ReceivedZoneNumber(Received, 90); zone > 0) {
    MultInfo = ZoneText(zone, false);
    return Points(zone, country.Continent);
  }
  const QString exchange = Received.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (IsHeadquartersExchange(exchange)) {
    MultInfo = exchange;
    return 1;
  }
  MultInfo = Blank;
  return country.MainPref.isEmpty() ? 0 : Points(country.ITU, country.Continent);
}

int THFChampionshipRules::Check(const QString&, const QString& Received1, const QString&) const
{
  return ZoneVerdict(Received1, 90) == 0 || IsHeadquartersExchange(Received1.trimmed()) ? 0 : 1;
}

int THFChampionshipRules::Points(int Zone, const QString& Continent) const
{
  if (Zone == Station().ITU.trimmed().toInt()) {
    return 1;
  }
  return Continent == Station().Continent ? 3 : 5;
}

bool IsHeadquartersExchange(const QString& Text)
{
  static const QStringList officials = {QStringLiteral("AC"), QStringLiteral("R1"), QStringLiteral("R2"),
                                        QStringLiteral("R3")};
  const bool society = Text.size() >= 2 && Text.size() <= 8 &&
                       std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= u'A' && C <= u'Z'; });
  return society || officials.contains(Text);
}
