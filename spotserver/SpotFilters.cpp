/*
 * Decides for each spot source whether a spot is kept. A reload reads a settings file into a fresh
 * list object, and SetLists exchanges the shared pointer; FilterSpot fetches that pointer once and
 * makes all its tests on the same lists. The tests run in a fixed order: exceptions, bands and
 * modes, continents, then the allowed and hidden lists.
 */
#include "spotserver/SpotFilters.h"

#include "Utils/IniFile.h"
#include "Utils/RegularQZ.h"
#include "platform/DateTime.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"

#include <QDate>

#include <span>

namespace {

// A mask matches when the scanner takes the whole call with it.
bool MatchesAny(const QStringList& Masks, const QString& Call)
{
  for (const QString& mask : Masks) {
    if (ScanStringQZ(Call, mask, std::span<const TScanValue>()) > 0) {
      return true;
    }
  }
  return false;
}

bool HoldsIgnoringCase(const QStringList& List, const QString& Item)
{
  return List.contains(Item, Qt::CaseInsensitive);
}

// Looks the call up in the country tables as of today. A call without a country, or with a
// continent that has no bit, gives 0, so it fails any continent limit that is set.
TContinentSet ContinentOfCall(const QString& Call)
{
  TCountryData data;
  GetCountryDataForCall(Call, qint32(DateToSerial(QDate::currentDate())), data);
  return data.MainPref.isEmpty() ? 0 : ContinentBit(data.Continent);
}

// An empty set limits nothing; else the call's continent must be in it.
bool ContinentAllowed(TContinentSet Allowed, const QString& Call)
{
  return Allowed == 0 || (ContinentOfCall(Call) & Allowed) != 0;
}

// The allowed list, when not empty, decides alone; else the hide list drops.
// Only the deciding list is searched (In: false for an empty list).
template <typename TIn>
bool PassesLists(const QStringList& Allowed, const QStringList& Hidden, const TIn& In)
{
  return Allowed.isEmpty() ? !In(Hidden) : In(Allowed);
}

TContinentSet ReadContinents(const TQZIniFile& IniFile, const QString& Ident)
{
  const qint32 mask = IniFile.ReadInteger(QStringLiteral("Continents"), Ident, 0);
  // Bits outside the six continents are dropped: 67 (64 + 2 + 1) becomes 3, EU and AS. A missing,
  // zero or negative value means no limit.
  return mask <= 0 ? 0 : TContinentSet(mask & (cbEU | cbAS | cbAF | cbNA | cbSA | cbOC));
}

QStringList ReadFilterList(const TQZIniFile& IniFile, const QString& Section, const QString& Ident)
{
  QStringList list;
  IniFile.ReadClearList(Section, Ident, list);
  return list;
}

}  // namespace

// The position in ContinentCodes gives the bit, so that array and TContinentBit must keep the same
// order: "NA" is at index 3, and 1 << 3 is 8, cbNA. The comparison is case-sensitive.
TContinentSet ContinentBit(const QString& Continent)
{
  for (size_t i = 0; i < ContinentCodes.size(); ++i) {
    if (Continent == QLatin1String(ContinentCodes[i])) {
      return TContinentSet(1 << i);
    }
  }
  return 0;
}

TSpotSourceFilter::TSpotSourceFilter(quint8 Source)
    : SourceNumber(Source), FLists(std::make_shared<const TSpotFilterLists>())
{
}

std::shared_ptr<const TSpotFilterLists> TSpotSourceFilter::Lists() const
{
  // The lock covers only the copy of the pointer. The caller's copy keeps its lists alive even
  // when a reload replaces them meanwhile, so the tests themselves need no lock.
  std::lock_guard lock(FListsLock);
  return FLists;
}

void TSpotSourceFilter::SetLists(std::shared_ptr<const TSpotFilterLists> Lists)
{
  std::lock_guard lock(FListsLock);
  FLists = std::move(Lists);
}

std::shared_ptr<const TSpotFilterLists> ReadSpotFilterLists(const TQZIniFile& IniFile)
{
  auto lists = std::make_shared<TSpotFilterLists>();
  const QString spotter = QStringLiteral("Spotter");
  const QString country = QStringLiteral("Country");
  const QString calls = QStringLiteral("Calls");
  lists->Bands = ReadFilterList(IniFile, QStringLiteral("Bands"), QStringLiteral("Band"));
  lists->Modes = ReadFilterList(IniFile, QStringLiteral("Modes"), QStringLiteral("Mode"));
  lists->SpotterContinents = ReadContinents(IniFile, spotter);
  lists->DXContinents = ReadContinents(IniFile, QStringLiteral("DX"));
  lists->AllowedSpotter = ReadFilterList(IniFile, QStringLiteral("AllowedSpotter"), spotter);
  lists->HideSpotter = ReadFilterList(IniFile, QStringLiteral("HideSpotter"), spotter);
  lists->AllowedCountry = ReadFilterList(IniFile, QStringLiteral("AllowedCountry"), country);
  lists->HideCountry = ReadFilterList(IniFile, QStringLiteral("HideCountry"), country);
  lists->AllowedCalls = ReadFilterList(IniFile, QStringLiteral("AllowedCalls"), calls);
  lists->HideCalls = ReadFilterList(IniFile, QStringLiteral("HideCalls"), calls);
  lists->ExceptedCountry = ReadFilterList(IniFile, QStringLiteral("ExceptedCountry"), country);
  lists->ExceptedCalls = ReadFilterList(IniFile, QStringLiteral("ExceptedCalls"), calls);
  return lists;
}

void LoadSpotSourceFilter(TSpotSourceFilter& Filter, const TQZIniFile& IniFile)
{
  Filter.SetLists(ReadSpotFilterLists(IniFile));
}

bool FilterSpot(TSpotSourceFilter& Filter, const QString& DXCall, const QString& Spotter, const QString& Band,
                const QString& Mode, const QString& Country)
{
  // Only a spotter not yet in the list raises the tag, and this happens before the filter tests,
  // so spotters of dropped spots are collected too.
  if (Filter.ActiveSpotters.AddNew(Spotter)) {
    Filter.ActiveSpotters.SetTag(1);
  }
  const std::shared_ptr<const TSpotFilterLists> lists = Filter.Lists();
  const TSpotFilterLists& f = *lists;
  // Exceptions come first because a match must override every limit below. Countries are compared
  // exactly here, calls by mask.
  if (f.ExceptedCountry.contains(Country) || MatchesAny(f.ExceptedCalls, DXCall)) {
    return true;
  }
  // An empty list limits nothing. Otherwise the band or mode must equal an entry, apart from case.
  if ((!f.Bands.isEmpty() && !HoldsIgnoringCase(f.Bands, Band)) ||
      (!f.Modes.isEmpty() && !HoldsIgnoringCase(f.Modes, Mode))) {
    return false;
  }
  QString spotterCall;
  // The continent test needs a plain call, so it uses what LeadingCallChars takes from Spotter;
  // the spotter lists below are matched against the full text.
  LeadingCallChars(Spotter, spotterCall);
  if (!ContinentAllowed(f.SpotterContinents, spotterCall) || !ContinentAllowed(f.DXContinents, DXCall)) {
    return false;
  }
  const auto holdsSpotter = [&Spotter](const QStringList& List) { return MatchesAny(List, Spotter); };
  const auto holdsCountry = [&Country](const QStringList& List) { return List.contains(Country); };
  const auto holdsCall = [&DXCall](const QStringList& List) { return MatchesAny(List, DXCall); };
  // All three pairs must let the spot through. If AllowedCalls has a mask for the call, HideCalls
  // is not consulted; if AllowedCalls is empty, a match in HideCalls drops the spot.
  return PassesLists(f.AllowedSpotter, f.HideSpotter, holdsSpotter) &&
         PassesLists(f.AllowedCountry, f.HideCountry, holdsCountry) &&
         PassesLists(f.AllowedCalls, f.HideCalls, holdsCall);
}

QString SpotFilterFileName(int Source)
{
  switch (Source) {
    case 1:
      return QStringLiteral("TelnetSpots.ini");
    case 2:
    case 3:
      return QStringLiteral("Telnet%1Spots.ini").arg(Source);
    default:
      return QStringLiteral("WWWSpots.ini");
  }
}

TSpotFilters::TSpotFilters()
{
  for (size_t i = 0; i < FFilters.size(); ++i) {
    // Index i holds source i + 1, the offset that Filter() takes off again: source 4 is at index
    // 3.
    FFilters[i] = std::make_unique<TSpotSourceFilter>(quint8(i + 1));
  }
}

TSpotSourceFilter* TSpotFilters::Filter(int Source) const
{
  return Source >= 1 && Source <= int(FFilters.size()) ? FFilters[size_t(Source - 1)].get() : nullptr;
}

void TSpotFilters::ReloadSpotFilters(const QString& Folder)
{
  for (const std::unique_ptr<TSpotSourceFilter>& filter : FFilters) {
    const TQZIniFile settings(Folder + SpotFilterFileName(filter->SourceNumber));
    LoadSpotSourceFilter(*filter, settings);
  }
}

bool TSpotFilters::FilterSpotBySource(const QString& DXCall, const QString& Spotter, const QString& Band, int Source,
                                      const QString& Country, const QString& Mode)
{
  TSpotSourceFilter* filter = Filter(Source);
  return filter == nullptr || FilterSpot(*filter, DXCall, Spotter, Band, Mode, Country);
}
