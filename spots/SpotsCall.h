#pragma once
// `TSpotsCall`, a thread-safe store of spots in ascending frequency order:
// the spot machine keeps the general, the alarm and the own-call spots in
// three of them. The intake thread appends (deciding which reports are the
// same spot seen again, keeping the newer one, capping the size by dropping
// the oldest); the main thread's windows copy spots out, find the spot under
// the radio and step to the next one up or down. Every public operation runs
// whole under the store's own lock; callbacks given to it (the delete test,
// the status rule) run inside that lock and must never call the store.

#include "spots/SortFreqSpotsList.h"
#include "spots/Spot.h"

#include <QString>

#include <functional>
#include <mutex>
#include <vector>

class TGlobalThreadSaveVariable;

// What Append did with a spot.
enum TAppendResult : quint8 {
  arNotStored,  // not kept at all (a frequency at or below the spot delta)
  arKnown,      // merged into or dropped for a spot the store already had
  arNew,        // new to the store or due for announcing again
};

// True: the spot is to be deleted.
using TDeleteFunc = std::function<bool(PSpot Spot)>;
// The status word a spot gets when the statuses are computed again.
using TSpotStatusRule = std::function<quint32(const TSpot& Spot)>;
// A day serial of the current local time.
using TLocalClock = std::function<double()>;

// One row of a spot table: the spot and its spotter as the tables show it.
struct TSpotTableRow {
  TSpot Spot;
  QString SpotterCall;
};

class TSpotsCall {
public:
  // Settings gives the spot delta, one-spot-per-mode and the lifetimes; it
  // must outlive the store. LocalNow stamps InsertedInBase.
  TSpotsCall(int MaxSpotsCount, const TGlobalThreadSaveVariable& Settings, TLocalClock LocalNow = LocalNowSerial);
  TSpotsCall(const TSpotsCall&) = delete;
  TSpotsCall& operator=(const TSpotsCall&) = delete;

  int MaxSpotsCount() const { return FMaxSpotsCount; }
  int Count() const;
  void ClearData();

  // Adds Spot or merges it with the store's reports of the same call. May set
  // Spot's InsertedInBase. AppendAnyway (own-call spots) merges nothing and
  // drops only an exact repeat on the same frequency.
  TAppendResult Append(TSpot& Spot, bool AppendAnyway);

  // A copy of the record at Index (std::out_of_range outside the list).
  TSpot GetSortFreqSpotsList(int Index) const;
  // First and last index of the spots with FreqDOWN <= Freq <= FreqUP; both
  // -1 when there are none.
  void GetFreqIndex(quint64 FreqUP, quint64 FreqDOWN, int& IndexUp, int& IndexDown) const;
  // Whether the spot at Index is young enough (UTC) and, when asked,
  // highlighted (std::out_of_range outside the list).
  bool CheckFilter(int Index, double TimeLifeSpot, bool ShowOnlyColoredSpots) const;
  // The spots with FreqDOWN <= Freq <= FreqUP that pass the filter, copied in
  // rising frequency in one locked step, so a band map draws one state.
  std::vector<TSpot> CopyFreqRange(quint64 FreqUP, quint64 FreqDOWN, double TimeLifeSpot,
                                   bool ShowOnlyColoredSpots) const;

  // The spot strictly nearer to Freq than TuneValue Hz that passes the
  // filter, the lower one at equal distance; DX call empty when none.
  TSpot FindSpotsFromFreq(quint64 Freq, quint32 TuneValue, double TimeLifeSpot, bool ShowOnlyColoredSpots) const;
  // The nearest spot above (below) Freq that passes the filter with the band
  // map's lifetime; DX call empty when none or Freq is 0.
  TSpot GetUpSpot(quint64 Freq, bool ShowOnlyColoredSpots) const;
  TSpot GetDownSpot(quint64 Freq, bool ShowOnlyColoredSpots) const;

  // Refills Table with the spots that pass every filter, in frequency order.
  // BandFilter and ModeFilter hold names each enclosed in "#" (empty: all);
  // ShowOnlySpotsToDXCall is a call mask ("*", "?"); SpotSource an empty set
  // for all sources.
  void SpotsToTable(std::vector<TSpotTableRow>& Table, double TimeLifeSpot, const QString& BandFilter,
                    const QString& ModeFilter, bool ShowOnlyColoredSpots, const QString& ShowOnlySpotsToDXCall,
                    TSetSpotSource SpotSource) const;

  // Gives the spots of Country (all spots when empty) the status StatusOf
  // computes: the contest's status while a contest runs, else the log's.
  void RecalculateCountryStatus(const QString& Country, const TSpotStatusRule& StatusOf);

  // The first spot with exactly this frequency and DX call.
  void DeleteSpot(const QString& Call, quint64 Freq);
  void DeleteSpots(const TDeleteFunc& DeleteFunc);
  // Every spot whose ADIF band is Band (exact).
  void DeleteBandSpots(const QString& Band);

  static double LocalNowSerial();

private:
  bool PassesFilter(const TSpot& Spot, double UTCNow, double TimeLifeSpot, bool ShowOnlyColoredSpots) const;
  bool IsExactRepeat(const TSpot& Spot) const;
  TAppendResult MergeIntoWindow(TSpot& Spot, bool& Replaced);
  void StoreNewSpot(TSpot& Spot);
  TSpot FirstPassing(int From, int Step, double TimeLifeSpot, bool ShowOnlyColoredSpots) const;

  const int FMaxSpotsCount;
  const TGlobalThreadSaveVariable& FSettings;
  const TLocalClock FLocalNow;
  mutable std::mutex FLock;
  TSortFreqSpotsList FSortFreqSpotsList;
};

// The spotter call as the spot tables show it: for the telnet and web
// sources followed by the source's suffix.
QString SpotTableSpotterCall(const TSpot& Spot);
