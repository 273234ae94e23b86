#pragma once
// One shipped contest plug-in loaded through the host, with the station data
// of a configuration written for it, and the country file loaded for the
// look-ups the plug-ins make through the host. Tables of cases describe what
// a plug-in answers; the Expect... functions run them.

#include "contest/ContestPluginLibrary.h"

#include <QString>
#include <QTemporaryDir>

#include <cstddef>

// <test program folder>/Contests/<Name>.so
QString ShippedPluginPath(const QString& Name);
// Copies the built plug-ins and the call data fixtures (tests/data/
// contest-plugins) into the test program folder, loads
// /usr/share/hamradio-files/cty.dat once and fills the host table.
void PrepareHost();

struct TStationSetup {
  const char* Country;
  const char* Continent;
  const char* WAZ;
  const char* State;
  const char* County = "";
  const char* ITU = "";
  const char* UserExchange = "";
};

// A German station (zone 14, ITU zone 28) and one in Massachusetts.
extern const TStationSetup EuropeDL;
extern const TStationSetup AmericaK;

class TLoadedPlugin {
public:
  explicit TLoadedPlugin(const QString& Name);
  // Writes the station into a configuration and hands it to the plug-in.
  void SetStation(const TStationSetup& Station);
  TContestPluginLibrary& Library() { return FLibrary; }
  bool Loaded() const { return FLibrary.Loaded(); }

private:
  QTemporaryDir FData;
  TContestPluginLibrary FLibrary;
};

// What a plug-in tells the contest window before the first QSO, for a station.
struct TDescription {
  const char* Plugin;
  const TStationSetup* Station;
  const char* Name;    // null: name, bands and modes not checked
  const char* Bands;   // comma-separated
  const char* Modes;   // comma-separated
  const char* Labels;  // sent|received 1|received 2
  const char* Kinds;   // name:type,...
  const char* Lists;   // per kind "first..last/count", or empty; comma-separated
  const char* SendNr;  // GetSendNr for the call F5AA
};
void ExpectDescriptions(const TDescription* Cases, std::size_t Count);

// One QSO through GetFrom_Call, or GetFrom_Call_Nr when Received is set.
struct TQSOCase {
  const char* Plugin;
  const TStationSetup* Station;
  const char* Call;
  const char* Band;
  const char* Mode;
  const char* Received;  // null: GetFrom_Call
  int Points;
  const char* Template;  // GetFrom_Call only
  const char* MultInfo;
  const char* Why;
};
void ExpectQSOs(const TQSOCase* Cases, std::size_t Count);

// CheckNr of a call and its first received part.
struct TCheckCase {
  const char* Plugin;
  const char* Call;
  const char* Received1;
  int Result;
};
void ExpectChecks(const TCheckCase* Cases, std::size_t Count);

template <typename T, std::size_t N>
constexpr std::size_t CaseCount(const T (&)[N])
{
  return N;
}
