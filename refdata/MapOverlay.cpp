/*
 * Keeps the data the map windows draw and tells them when it changes. Positions are looked up when
 * an entry is added, so drawing needs no country lookup. A list is changed first, then counted
 * through Changed(); the methods for the main thread also emit ListsChanged, while the two that
 * add spots leave that to their caller.
 */
#include "refdata/MapOverlay.h"

#include "Utils/GlobalVariable.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"

namespace {

constexpr int cWhoSpotMyCapacity = 30;
constexpr int cSpotCallsCapacity = 50;

TCoordinate LocatorPosition(const QString& Locator)
{
  TCoordinate coord;
  LocatorToLatLon(Locator, coord.Lat, coord.Lon, true);
  return coord;
}

}  // namespace

TShowCallToCallOnMaps::TShowCallToCallOnMaps() : WhoSpotMy(cWhoSpotMyCapacity), SpotCalls(cSpotCallsCapacity) {}

TShowCallToCallOnMaps& ShowCallToCallOnMaps()
{
  static TShowCallToCallOnMaps store;
  return store;
}

void TShowCallToCallOnMaps::SetDX(const QString& Call, double Lat, double Lon)
{
  // Stored before the signal, so a slot that reads DX sees the new station. Generation stays as it
  // is, since DX is in none of the lists.
  DX = {Call, {Lat, Lon}};
  emit DXChanged(Call, Lat, Lon);
}

void TShowCallToCallOnMaps::SetSelectedCalls(std::vector<TSelectedCallsData> Selected)
{
  SelectedCalls = std::move(Selected);
  Changed();
  emit ListsChanged();
}

void TShowCallToCallOnMaps::ClearSelectedCalls()
{
  SelectedCalls.clear();
  Changed();
  emit ListsChanged();
}

void TShowCallToCallOnMaps::AddSpots(const QString& DXCall, const QString& Spotter, quint64 Freq,
                                     const QDateTime& DateTimeSpot)
{
  QString spotterCall;
  // The shortened call serves the position lookup; the entry keeps the spotter's text as it came.
  LeadingCallChars(Spotter, spotterCall);
  TSpotCallsData spot;
  spot.DX = {DXCall, CountryPositionOfCall(DXCall)};
  spot.Spotter = {Spotter, CountryPositionOfCall(spotterCall)};
  spot.Freq = Freq;
  spot.SpotTime = DateTimeSpot;
  // Added before the count goes up: the other way round, a map could note the new count with the
  // old list and miss this spot.
  SpotCalls.Add(spot);
  Changed();
}

void TShowCallToCallOnMaps::ClearSpots()
{
  SpotCalls.Clear();
  Changed();
  emit ListsChanged();
}

void TShowCallToCallOnMaps::AddWhoSpotMy(const QString& Spotter)
{
  WhoSpotMy.Add({{Spotter, CountryPositionOfCall(Spotter)}, QDateTime::currentDateTime()});
  Changed();
}

void TShowCallToCallOnMaps::ClearWhoSpotMy()
{
  WhoSpotMy.Clear();
  Changed();
  emit ListsChanged();
}

TCoordinate CountryPositionOfCall(const QString& Call)
{
  TCountryData data;
  GetCountryDataForCall(Call.toUpper(), TodayDayNumber(), data);
  return {data.Lat, data.Lon};
}

TShowCallToCallOnMaps::TSelectedCallsData SelectedCallFromQSO(const QString& Call, const QString& Country,
                                                              const QString& WWLoc, const QString& MyLocator)
{
  TShowCallToCallOnMaps::TSelectedCallsData selected;
  // Only an empty text falls back to the home position, or below to the entity. A locator that is
  // filled in but invalid stays at 0, 0.
  if (!MyLocator.isEmpty()) {
    selected.MyCoord = LocatorPosition(MyLocator);
  } else {
    selected.MyCoord = {MyData.HomeCoordinate.Lat, MyData.HomeCoordinate.Lon};
  }
  selected.DXCall.Call = Call;
  if (!WWLoc.isEmpty()) {
    selected.DXCall.Coord = LocatorPosition(WWLoc);
  } else {
    TCountryData data;
    GetCountryDataByMainPrefix(Country, data);
    selected.DXCall.Coord = {data.Lat, data.Lon};
  }
  return selected;
}
