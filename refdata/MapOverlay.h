#pragma once
// `TShowCallToCallOnMaps`: what the map windows draw over the land, one
// program-wide store (ShowCallToCallOnMaps()): the DX station of the moment,
// the QSOs picked in the log grid, recent spots and the stations that spotted
// the own call. The spot lists are bounded thread-safe arrays that spot
// intake fills from worker threads; everything else is main-thread only.
// The store never draws: it tells of a change of its lists (ListsChanged,
// which the map windows follow) and of the DX station (DXChanged, which the
// outside-map programs follow).

#include "Utils/LockRes.h"
#include "refdata/Locator.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <atomic>
#include <vector>

struct TCallMapData {
  QString Call;
  TCoordinate Coord;
};

class TShowCallToCallOnMaps : public QObject {
  Q_OBJECT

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

  // Main thread: a new DX station of the moment.
  void SetDX(const QString& Call, double Lat, double Lon);
  // Change SelectedCalls, WhoSpotMy and SpotCalls only through the methods
  // below: each change counts up Generation, by which the maps know when to
  // draw those lists again.
  TCallMapData DX;
  std::vector<TSelectedCallsData> SelectedCalls;
  TThreadsafeArray<TWhoSpotMyData> WhoSpotMy;
  TThreadsafeArray<TSpotCallsData> SpotCalls;

  // Puts Selected in place of the selected QSOs, then tells the maps.
  void SetSelectedCalls(std::vector<TSelectedCallsData> Selected);
  void ClearSelectedCalls();
  // Any thread: the caller repaints when it has added its spots.
  void AddSpots(const QString& DXCall, const QString& Spotter, quint64 Freq, const QDateTime& DateTimeSpot);
  void ClearSpots();
  void AddWhoSpotMy(const QString& Spotter);
  void ClearWhoSpotMy();
  // Any thread: counts every change of the three lists.
  quint64 Generation() const { return FGeneration.load(); }

signals:
  // Main thread: the maps draw the lists again.
  void ListsChanged();
  void DXChanged(const QString& Call, double Lat, double Lon);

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
