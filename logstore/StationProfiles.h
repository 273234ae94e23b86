#pragma once
// Station profiles: named sets of the operator's own station data in
// INI/profile.ini, one section per profile, which replace the main settings'
// own data while a profile is active (LoadMyData of Utils/GlobalVariable.h
// reads them). Main thread only.

#include <QString>
#include <QStringList>

class TQZIniFile;

struct TStationProfile {
  QString Callsign, Operator, Name, QTH, Locator, State, County, IOTA, WFF, Trcvr, Antenna, Power, User1, User2, User3;
  bool UseGPS = false;
  // The profile has a view settings file of its own.
  bool SelfView = false;
};

// The text keys of a profile section with their fields, in window order.
struct TProfileTextKey {
  const char* Key;
  QString TStationProfile::*Field;
};
extern const TProfileTextKey ProfileTextKeys[15];

// The profile of section Name; empty fields and false flags for a section
// that does not exist.
TStationProfile ReadStationProfile(const TQZIniFile& Ini, const QString& Name);
// Writes all seventeen keys of Profile into section Name (creating it) and
// saves the file at once. Nothing is written for an empty Name (false).
bool WriteStationProfile(TQZIniFile& Ini, const QString& Name, const TStationProfile& Profile);
// Every section of the file, profiles made by hand included.
QStringList StationProfileNames(const TQZIniFile& Ini);
