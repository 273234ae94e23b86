#pragma once
// One shipped contest plug-in loaded through the host, with the station data
// of a configuration written for it, and the country file loaded for the
// look-ups the plug-ins make through the host.

#include "contest/ContestPluginLibrary.h"

#include <QString>
#include <QTemporaryDir>

// <test program folder>/Contests/<Name>.so
QString ShippedPluginPath(const QString& Name);
// Loads /usr/share/hamradio-files/cty.dat once and fills the host table.
void PrepareHost();

struct TStationSetup {
  const char* Country;
  const char* Continent;
  const char* WAZ;
  const char* State;
};

class TLoadedPlugin {
public:
  explicit TLoadedPlugin(const QString& Name);
  // Writes the station into a configuration and hands it to the plug-in.
  void SetStation(const TStationSetup& Station, const QString& UserExchange = QString());
  TContestPluginLibrary& Library() { return FLibrary; }
  bool Loaded() const { return FLibrary.Loaded(); }

private:
  QTemporaryDir FData;
  TContestPluginLibrary FLibrary;
};
