#include "spots/SpotsCall.h"

#include "Utils/CountryStatus.h"
#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/RegularQZ.h"
#include "Utils/UTCTime.h"
#include "platform/DateTime.h"
#include "spots/SpotSources.h"

#include <QByteArrayView>

#include <span>

namespace {

QByteArrayView TrimmedCall(const TSpot& Spot)
{
  return QByteArrayView(Spot.arDXCall).trimmed();
}

double UTCNowSerial()
{
  return DateTimeToSerial(NowUTC());
}

quint64 Distance(quint64 Left, quint64 Right)
{
  return Left > Right ? Left - Right : Right - Left;
}

// "#" + Name + "#" occurs in Filter; an empty filter passes everything, an
// empty name nothing.
bool PassesNameFilter(const QString& Filter, const QString& Name)
{
  if (Filter.isEmpty()) {
    return true;
  }
  return !Name.isEmpty() && Filter.contains(u'#' + Name + u'#');
}

// Sources 0-7 are bits of the set; an empty set passes every source.
bool PassesSourceFilter(TSetSpotSource SpotSource, quint8 Source)
{
  if (SpotSource == 0) {
    return true;
  }
  return Source <= 7 && (SpotSource & (1u << Source)) != 0;
}

bool MatchesCallMask(const QString& Call, const QString& Mask)
{
  return Mask.isEmpty() || ScanStringQZ(Call, Mask, std::span<const TScanValue>()) > 0;
}

}  // namespace

TSpotsCall::TSpotsCall(int MaxSpotsCount, const TGlobalThreadSaveVariable& Settings, TLocalClock LocalNow)
    : FMaxSpotsCount(MaxSpotsCount), FSettings(Settings), FLocalNow(std::move(LocalNow))
{
}

double TSpotsCall::LocalNowSerial()
{
  return DateTimeToSerial(QDateTime::currentDateTime());
}

int TSpotsCall::Count() const
{
  std::lock_guard lock(FLock);
  return FSortFreqSpotsList.Count();
}

void TSpotsCall::ClearData()
{
  std::lock_guard lock(FLock);
  FSortFreqSpotsList.Clear();
}

// ---- Append

TAppendResult TSpotsCall::Append(TSpot& Spot, bool AppendAnyway)
{
  // Such a spot has no window below it to merge in: it is never kept.
  if (Spot.Freq <= FSettings.FreqSpotDelta()) {
    return arNotStored;
  }
  std::lock_guard lock(FLock);
  bool replaced = false;
  const TAppendResult result = AppendAnyway ? (IsExactRepeat(Spot) ? arKnown : arNew) : MergeIntoWindow(Spot, replaced);
  if (result == arNew && !replaced) {
    StoreNewSpot(Spot);
  } else if (replaced) {
    // The merged record may have moved.
    FSortFreqSpotsList.ReSort();
  }
  return result;
}

bool TSpotsCall::IsExactRepeat(const TSpot& Spot) const
{
  for (int index = FSortFreqSpotsList.FirstIndexFrom(Spot.Freq);
       index < FSortFreqSpotsList.Count() && FSortFreqSpotsList.Items(index)->Freq == Spot.Freq; ++index) {
    if (FSortFreqSpotsList.Items(index)->IsEqual(Spot)) {
      return true;
    }
  }
  return false;
}

// Walks the store's reports of Spot's call near it (or, one spot per mode,
// on its band): the first one takes Spot's data, the others go.
TAppendResult TSpotsCall::MergeIntoWindow(TSpot& Spot, bool& Replaced)
{
  const bool oneSpotForMode = FSettings.OneSpotForMode();
  int indexUp = -1;
  int indexDown = -1;
  if (oneSpotForMode) {
    FSortFreqSpotsList.GetBandADIFIndex(Spot.GetBandADIF(), indexUp, indexDown);
  } else {
    const quint64 delta = FSettings.FreqSpotDelta();
    FSortFreqSpotsList.GetFreqIndex(Spot.Freq + delta, Spot.Freq - delta, indexUp, indexDown);
  }
  TAppendResult result = arNew;
  if (indexDown < 0) {
    return result;
  }
  const QByteArrayView call = TrimmedCall(Spot);
  for (int index = indexDown; index <= indexUp;) {
    TSpot& stored = *FSortFreqSpotsList.Items(index);
    if (TrimmedCall(stored) != call) {
      ++index;
      continue;
    }
    if (stored.DateTimeOfGet > Spot.DateTimeOfGet) {
      return arKnown;  // the store already has a newer report of this call
    }
    if (oneSpotForMode && stored.GetMode() != Spot.GetMode()) {
      ++index;
      continue;
    }
    if (Replaced) {
      FSortFreqSpotsList.Delete(index);
      --indexUp;
      result = arKnown;
      continue;
    }
    // The first report: announced again only once the programs' lifetime
    // has passed since it was.
    const double now = FLocalNow();
    if (now - stored.InsertedInBase > FSettings.ExtProgTimeLifeSpot()) {
      Spot.InsertedInBase = now;
      result = arNew;
    } else {
      Spot.InsertedInBase = stored.InsertedInBase;
      result = arKnown;
    }
    stored = Spot;
    Replaced = true;
    ++index;
  }
  return result;
}

// A full store gives the record of its oldest report to the new spot.
void TSpotsCall::StoreNewSpot(TSpot& Spot)
{
  Spot.InsertedInBase = FLocalNow();
  const int count = FSortFreqSpotsList.Count();
  if (count == 0 || count < FMaxSpotsCount) {
    FSortFreqSpotsList.InsertSpot(Spot);
    return;
  }
  int oldest = 0;
  for (int index = 1; index < count; ++index) {
    if (FSortFreqSpotsList.Items(index)->DateTimeOfGet < FSortFreqSpotsList.Items(oldest)->DateTimeOfGet) {
      oldest = index;
    }
  }
  *FSortFreqSpotsList.Items(oldest) = Spot;
  FSortFreqSpotsList.ReSort();
}

// ---- Readers

TSpot TSpotsCall::GetSortFreqSpotsList(int Index) const
{
  std::lock_guard lock(FLock);
  return *FSortFreqSpotsList.Items(Index);
}

void TSpotsCall::GetFreqIndex(quint64 FreqUP, quint64 FreqDOWN, int& IndexUp, int& IndexDown) const
{
  std::lock_guard lock(FLock);
  FSortFreqSpotsList.GetFreqIndex(FreqUP, FreqDOWN, IndexUp, IndexDown);
}

bool TSpotsCall::PassesFilter(const TSpot& Spot, double UTCNow, double TimeLifeSpot, bool ShowOnlyColoredSpots) const
{
  if (UTCNow - Spot.DateTimeOfGet > TimeLifeSpot) {
    return false;
  }
  return !ShowOnlyColoredSpots || IsCountryStatusHighlighted(Spot.CountryStatus);
}

bool TSpotsCall::CheckFilter(int Index, double TimeLifeSpot, bool ShowOnlyColoredSpots) const
{
  std::lock_guard lock(FLock);
  return PassesFilter(*FSortFreqSpotsList.Items(Index), UTCNowSerial(), TimeLifeSpot, ShowOnlyColoredSpots);
}

std::vector<TSpot> TSpotsCall::CopyFreqRange(quint64 FreqUP, quint64 FreqDOWN, double TimeLifeSpot,
                                             bool ShowOnlyColoredSpots) const
{
  const double utcNow = UTCNowSerial();
  std::vector<TSpot> spots;
  std::lock_guard lock(FLock);
  int indexUp = -1;
  int indexDown = -1;
  FSortFreqSpotsList.GetFreqIndex(FreqUP, FreqDOWN, indexUp, indexDown);
  for (int index = indexDown; index >= 0 && index <= indexUp; ++index) {
    const TSpot& spot = *FSortFreqSpotsList.Items(index);
    if (PassesFilter(spot, utcNow, TimeLifeSpot, ShowOnlyColoredSpots)) {
      spots.push_back(spot);
    }
  }
  return spots;
}

TSpot TSpotsCall::FindSpotsFromFreq(quint64 Freq, quint32 TuneValue, double TimeLifeSpot,
                                    bool ShowOnlyColoredSpots) const
{
  TSpot result;
  if (TuneValue >= Freq) {
    return result;
  }
  const double utcNow = UTCNowSerial();
  std::lock_guard lock(FLock);
  int indexUp = -1;
  int indexDown = -1;
  FSortFreqSpotsList.GetFreqIndex(Freq + TuneValue, Freq - TuneValue, indexUp, indexDown);
  quint64 best = TuneValue;
  for (int index = indexDown; index >= 0 && index <= indexUp; ++index) {
    const TSpot& spot = *FSortFreqSpotsList.Items(index);
    if (!PassesFilter(spot, utcNow, TimeLifeSpot, ShowOnlyColoredSpots)) {
      continue;
    }
    const quint64 distance = Distance(Freq, spot.Freq);
    if (distance < best) {
      result = spot;
      best = distance;
    }
  }
  return result;
}

// The first spot from index From in steps of Step that passes the filter.
TSpot TSpotsCall::FirstPassing(int From, int Step, double TimeLifeSpot, bool ShowOnlyColoredSpots) const
{
  const double utcNow = UTCNowSerial();
  for (int index = From; index >= 0 && index < FSortFreqSpotsList.Count(); index += Step) {
    const TSpot& spot = *FSortFreqSpotsList.Items(index);
    if (PassesFilter(spot, utcNow, TimeLifeSpot, ShowOnlyColoredSpots)) {
      return spot;
    }
  }
  return TSpot();
}

TSpot TSpotsCall::GetUpSpot(quint64 Freq, bool ShowOnlyColoredSpots) const
{
  if (Freq == 0) {
    return TSpot();
  }
  const double lifetime = FSettings.BandMapTimeLifeSpot();
  std::lock_guard lock(FLock);
  return FirstPassing(FSortFreqSpotsList.FirstIndexAbove(Freq), 1, lifetime, ShowOnlyColoredSpots);
}

TSpot TSpotsCall::GetDownSpot(quint64 Freq, bool ShowOnlyColoredSpots) const
{
  if (Freq == 0) {
    return TSpot();
  }
  const double lifetime = FSettings.BandMapTimeLifeSpot();
  std::lock_guard lock(FLock);
  return FirstPassing(FSortFreqSpotsList.FirstIndexFrom(Freq) - 1, -1, lifetime, ShowOnlyColoredSpots);
}

void TSpotsCall::SpotsToTable(std::vector<TSpotTableRow>& Table, double TimeLifeSpot, const QString& BandFilter,
                              const QString& ModeFilter, bool ShowOnlyColoredSpots,
                              const QString& ShowOnlySpotsToDXCall, TSetSpotSource SpotSource) const
{
  Table.clear();
  const double utcNow = UTCNowSerial();
  std::lock_guard lock(FLock);
  for (int index = 0; index < FSortFreqSpotsList.Count(); ++index) {
    const TSpot& spot = *FSortFreqSpotsList.Items(index);
    if (!PassesFilter(spot, utcNow, TimeLifeSpot, ShowOnlyColoredSpots) ||
        !PassesSourceFilter(SpotSource, spot.SpotSource) || !PassesNameFilter(BandFilter, spot.GetBandADIF()) ||
        !PassesNameFilter(ModeFilter, spot.GetMode()) || !MatchesCallMask(spot.GetDXCall(), ShowOnlySpotsToDXCall)) {
      continue;
    }
    Table.push_back({spot, SpotTableSpotterCall(spot)});
  }
}

// ---- Changes

void TSpotsCall::RecalculateCountryStatus(const QString& Country, const TSpotStatusRule& StatusOf)
{
  std::lock_guard lock(FLock);
  for (int index = 0; index < FSortFreqSpotsList.Count(); ++index) {
    TSpot& spot = *FSortFreqSpotsList.Items(index);
    if (Country.isEmpty() || spot.GetCountry() == Country) {
      spot.CountryStatus = StatusOf(spot);
    }
  }
}

void TSpotsCall::DeleteSpot(const QString& Call, quint64 Freq)
{
  std::lock_guard lock(FLock);
  for (int index = FSortFreqSpotsList.FirstIndexFrom(Freq);
       index < FSortFreqSpotsList.Count() && FSortFreqSpotsList.Items(index)->Freq == Freq; ++index) {
    if (FSortFreqSpotsList.Items(index)->GetDXCall() == Call) {
      FSortFreqSpotsList.Delete(index);
      return;
    }
  }
}

void TSpotsCall::DeleteSpots(const TDeleteFunc& DeleteFunc)
{
  std::lock_guard lock(FLock);
  for (int index = 0; index < FSortFreqSpotsList.Count();) {
    if (DeleteFunc(FSortFreqSpotsList.Items(index))) {
      FSortFreqSpotsList.Delete(index);
    } else {
      ++index;
    }
  }
}

void TSpotsCall::DeleteBandSpots(const QString& Band)
{
  DeleteSpots([&Band](PSpot Spot) { return Spot->GetBandADIF() == Band; });
}

QString SpotTableSpotterCall(const TSpot& Spot)
{
  const QString spotter = Spot.GetSpotterCall();
  if (Spot.SpotSource >= ssTelnet1 && Spot.SpotSource <= ssWWWCluster) {
    return spotter + SpotSources[Spot.SpotSource].Settings()->FSpotSuffix;
  }
  return spotter;
}
