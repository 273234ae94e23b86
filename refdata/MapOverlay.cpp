#include "refdata/MapOverlay.h"

#include "Utils/GlobalVariable.h"
#include "Utils/NeighbourServices.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"

namespace {

constexpr int cWhoSpotMyCapacity = 30;
constexpr int cSpotCallsCapacity = 50;

void Refresh()
{
  CallServiceProc(MapOverlayHooks().RefreshMaps);
}

TCoordinate LocatorPosition(const QString& Locator)
{
  TCoordinate coord;
  LocatorToLatLon(Locator, coord.Lat, coord.Lon, true);
  return coord;
}

}  // namespace

TMapOverlayHooks& MapOverlayHooks()
{
  static TMapOverlayHooks hooks;
  return hooks;
}

TShowCallToCallOnMaps::TShowCallToCallOnMaps() : WhoSpotMy(cWhoSpotMyCapacity), SpotCalls(cSpotCallsCapacity) {}

TShowCallToCallOnMaps& ShowCallToCallOnMaps()
{
  static TShowCallToCallOnMaps store;
  return store;
}

void TShowCallToCallOnMaps::SetSelectedCalls(std::vector<TSelectedCallsData> Selected)
{
  SelectedCalls = std::move(Selected);
  Changed();
  Refresh();
}

void TShowCallToCallOnMaps::ClearSelectedCalls()
{
  SelectedCalls.clear();
  Changed();
  Refresh();
}

void TShowCallToCallOnMaps::AddSpots(const QString& DXCall, const QString& Spotter, quint64 Freq,
                                     const QDateTime& DateTimeSpot)
{
  QString spotterCall;
  LeadingCallChars(Spotter, spotterCall);
  TSpotCallsData spot;
  spot.DX = {DXCall, CountryPositionOfCall(DXCall)};
  spot.Spotter = {Spotter, CountryPositionOfCall(spotterCall)};
  spot.Freq = Freq;
  spot.SpotTime = DateTimeSpot;
  SpotCalls.Add(spot);
  Changed();
}

void TShowCallToCallOnMaps::ClearSpots()
{
  SpotCalls.Clear();
  Changed();
  Refresh();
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
  Refresh();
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
