#pragma once
// `TShowCallToCallOnMaps`: what the map windows draw over the land, one
// program-wide store (ShowCallToCallOnMaps()): the DX station of the moment,
// the QSOs picked in the log grid, recent spots and the stations that spotted
// the own call. The spot lists are bounded thread-safe arrays that spot
// intake fills from worker threads; everything else is main-thread only.
// The store never draws: a change asks the windows to repaint through
// MapOverlayHooks().RefreshMaps, which the map windows register.

#include "Utils/LockRes.h"
#include "refdata/Locator.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

struct TCallMapData {
  QString Call;
  TCoordinate Coord;
};

// What the store and the maps ask of the layers above; empty hooks do nothing.
struct TMapOverlayHooks {
  // Repaints the open map windows (RefreshMaps).
  std::function<void()> RefreshMaps;
  // The spot-frequency tolerance in Hz (settings shared with worker threads).
  std::function<quint32()> FreqSpotDelta;
  // The outside-map programs of the main form, told of every DX change.
  std::function<void(const QString& Call, double Lon, double Lat)> DXAtlasShow;
  std::function<void(const QString& Call, double Lon, double Lat)> HamCAP_ChangeCall;
};
TMapOverlayHooks& MapOverlayHooks();

class TShowCallToCallOnMaps {
public:
  struct TSelectedCallsData {
    TCoordinate MyCoord;
    TCallMapData DXCall;
  };
  struct TWhoSpotMyData {
    TCallMapData CallData;
    QDateTime SpotTime;
  };
  struct TSpotCallsData {
    TCallMapData DX;
    TCallMapData Spotter;
    QDateTime SpotTime;
    quint64 Freq = 0;  // Hz
  };

  TShowCallToCallOnMaps();

  // Change SelectedCalls, WhoSpotMy and SpotCalls only through the methods
  // below: each change counts up Generation, by which the maps know when to
  // draw those lists again.
  TCallMapData DX;
  std::vector<TSelectedCallsData> SelectedCalls;
  TThreadsafeArray<TWhoSpotMyData> WhoSpotMy;
  TThreadsafeArray<TSpotCallsData> SpotCalls;

  // Puts Selected in place of the selected QSOs, then repaints the maps.
  void SetSelectedCalls(std::vector<TSelectedCallsData> Selected);
  void ClearSelectedCalls();
  // Any thread: the caller repaints when it has added its spots.
  void AddSpots(const QString& DXCall, const QString& Spotter, quint64 Freq, const QDateTime& DateTimeSpot);
  void ClearSpots();
  void AddWhoSpotMy(const QString& Spotter);
  void ClearWhoSpotMy();
  // Any thread: counts every change of the three lists.
  quint64 Generation() const { return FGeneration.load(); }

private:
  void Changed() { ++FGeneration; }

  std::atomic<quint64> FGeneration{0};
};
TShowCallToCallOnMaps& ShowCallToCallOnMaps();

// One selected QSO from its log fields: the own position from MyLocator
// (padded to the square's centre) or the station's home; the DX position
// from WWLoc or else from the entity whose main prefix is Country. An
// invalid locator or unknown prefix gives 0, 0.
TShowCallToCallOnMaps::TSelectedCallsData SelectedCallFromQSO(const QString& Call, const QString& Country,
                                                              const QString& WWLoc, const QString& MyLocator);
// The position of Call's entity at today's date (0, 0 when it has none).
TCoordinate CountryPositionOfCall(const QString& Call);
