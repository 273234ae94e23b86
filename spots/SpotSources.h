#pragma once
// `SpotSources`, the table of the spot sources 1 to 4 (telnet connections 1-3
// and the web cluster; local spots, source 5, have no entry): each source's
// settings prefix, which of its spots reach the general table, the suffix
// shown behind its spotters, whether own-call spots of it go on the maps, and
// the cluster it is connected to. The main thread writes the settings and
// publishes each change as a new immutable snapshot, so the spot intake thread
// never reads settings that are being changed; the intake thread writes only
// the connection. A small lock per source guards both.

#include "spots/Spot.h"

#include <QString>

#include <array>
#include <memory>
#include <mutex>

class TQZIniFile;

// The settings of one source, never changed once published.
struct TSpotSourceSettings {
  TGetSpotType FGetSpotType = gstAll;
  QString FSpotSuffix;
  bool FShowSelfSpotOnMap = false;
};

struct TSpotSourceData {
  QString FIdent;  // "Telnet", "Telnet2", "Telnet3", "WWWCluster"; main thread

  // The current settings; the snapshot stays valid and unchanged while newer
  // ones are published. Any thread.
  std::shared_ptr<const TSpotSourceSettings> Settings() const;
  // Publishes new settings. Main thread.
  void SetSettings(TSpotSourceSettings Settings);
  // Reads the source's settings from the spot-machine settings file, which
  // it keeps for SetShowSelfSpotOnMap. Main thread.
  void Init(int Source, TQZIniFile& SettingsFile);
  // Stores the flag and writes it to the settings file at once. Main thread.
  void SetShowSelfSpotOnMap(bool Value);

  // The cluster the telnet source is connected to; empty and 0 when not.
  QString Host() const;
  int Port() const;
  void SetConnection(const QString& Host, int Port);

private:
  TQZIniFile* FSettingsFile = nullptr;
  mutable std::mutex FLock;
  std::shared_ptr<const TSpotSourceSettings> FSettings = std::make_shared<const TSpotSourceSettings>();
  QString FHost;
  int FPort = 0;
};

// The settings prefix of a source number; empty outside 1..4.
QString SpotSourceIdent(int Source);

// Indexed by source number 1..4; entry 0 is not used.
extern std::array<TSpotSourceData, 5> SpotSources;
