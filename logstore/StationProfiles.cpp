#include "logstore/StationProfiles.h"

#include "Utils/IniFile.h"

const TProfileTextKey ProfileTextKeys[15] = {
    {"Callsign", &TStationProfile::Callsign}, {"Operator", &TStationProfile::Operator},
    {"Name", &TStationProfile::Name},         {"QTH", &TStationProfile::QTH},
    {"Locator", &TStationProfile::Locator},   {"State", &TStationProfile::State},
    {"County", &TStationProfile::County},     {"IOTA", &TStationProfile::IOTA},
    {"WFF", &TStationProfile::WFF},           {"Trcvr", &TStationProfile::Trcvr},
    {"Antenna", &TStationProfile::Antenna},   {"Power", &TStationProfile::Power},
    {"User1", &TStationProfile::User1},       {"User2", &TStationProfile::User2},
    {"User3", &TStationProfile::User3},
};

namespace {

const QString UseGPSKey = QStringLiteral("UseGPS");
const QString SelfViewKey = QStringLiteral("SelfView");

}  // namespace

TStationProfile ReadStationProfile(const TQZIniFile& Ini, const QString& Name)
{
  TStationProfile profile;
  for (const TProfileTextKey& key : ProfileTextKeys) {
    profile.*key.Field = Ini.ReadString(Name, QLatin1String(key.Key), QString());
  }
  profile.UseGPS = Ini.ReadBool(Name, UseGPSKey, false);
  profile.SelfView = Ini.ReadBool(Name, SelfViewKey, false);
  return profile;
}

bool WriteStationProfile(TQZIniFile& Ini, const QString& Name, const TStationProfile& Profile)
{
  if (Name.isEmpty()) {
    return false;
  }
  for (const TProfileTextKey& key : ProfileTextKeys) {
    Ini.WriteString(Name, QLatin1String(key.Key), Profile.*key.Field);
  }
  Ini.WriteBool(Name, UseGPSKey, Profile.UseGPS);
  Ini.WriteBool(Name, SelfViewKey, Profile.SelfView);
  return Ini.SaveAnyWay();
}

QStringList StationProfileNames(const TQZIniFile& Ini)
{
  QStringList names;
  Ini.GetSectionList(names);
  return names;
}
