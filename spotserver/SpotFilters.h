#pragma once
// The spot server's filters, one per spot source (telnet connections 1-3 and
// the web cluster as source 4): allowed bands and modes, spotter and DX
// continents, allowed and hidden spotters, countries and calls, and the
// exceptions that bypass them all; each filter also collects the spotters it
// sees. A reload on the main thread builds every new list first and swaps
// them in whole, so a spot tested on a telnet receive thread at the same
// moment sees either the old filter or the new one, never half of each.

#include "Utils/LockRes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <mutex>

class TQZIniFile;

// Continent bits as the settings files store them.
enum TContinentBit : quint8 { cbEU = 1, cbAS = 2, cbAF = 4, cbNA = 8, cbSA = 16, cbOC = 32 };
using TContinentSet = quint8;
// The two-letter codes in bit order: code i has bit 1 << i.
inline constexpr std::array<const char*, 6> ContinentCodes = {"EU", "AS", "AF", "NA", "SA", "OC"};

// The continent bit of a two-letter code; 0 for AN and anything else.
TContinentSet ContinentBit(const QString& Continent);

// What one filter settings file says. Immutable once published.
struct TSpotFilterLists {
  QStringList Bands;
  QStringList Modes;
  TContinentSet SpotterContinents = 0;
  TContinentSet DXContinents = 0;
  QStringList AllowedSpotter, HideSpotter;
  QStringList AllowedCountry, HideCountry;
  QStringList AllowedCalls, HideCalls;
  QStringList ExceptedCountry;
  QStringList ExceptedCalls;
};

class TSpotSourceFilter {
public:
  static constexpr int MaxActiveSpotters = 100;

  explicit TSpotSourceFilter(quint8 SourceNumber);

  const quint8 SourceNumber;
  // The spotters seen on this source, each once, the oldest dropped beyond
  // 100; its Tag becomes 1 when a call was added.
  TThreadsafeStringList ActiveSpotters{MaxActiveSpotters};

  std::shared_ptr<const TSpotFilterLists> Lists() const;
  void SetLists(std::shared_ptr<const TSpotFilterLists> Lists);

private:
  mutable std::mutex FListsLock;
  std::shared_ptr<const TSpotFilterLists> FLists;
};

// The lists of a filter settings file (missing keys: empty lists, no
// continent limit).
std::shared_ptr<const TSpotFilterLists> ReadSpotFilterLists(const TQZIniFile& IniFile);
// Replaces the filter's lists by those of the file; ActiveSpotters stay.
void LoadSpotSourceFilter(TSpotSourceFilter& Filter, const TQZIniFile& IniFile);

// True when the spot is kept. Records Spotter among the active spotters
// first, whatever the result.
bool FilterSpot(TSpotSourceFilter& Filter, const QString& DXCall, const QString& Spotter, const QString& Band,
                const QString& Mode, const QString& Country);

// The four filters of the spot server.
class TSpotFilters {
public:
  TSpotFilters();

  // The filter of source 1..4; null for any other source.
  TSpotSourceFilter* Filter(int Source) const;
  // Loads the four filters from TelnetSpots.ini, Telnet2Spots.ini,
  // Telnet3Spots.ini and WWWSpots.ini in Folder (ending with "/").
  void ReloadSpotFilters(const QString& Folder);
  // Sources 1..4 run their filter; any other source (local spots) passes.
  bool FilterSpotBySource(const QString& DXCall, const QString& Spotter, const QString& Band, int Source,
                          const QString& Country, const QString& Mode);

private:
  std::array<std::unique_ptr<TSpotSourceFilter>, 4> FFilters;
};

// The settings file name of a source's filter ("TelnetSpots.ini" ...).
QString SpotFilterFileName(int Source);
