#include "spots/SpotSources.h"

#include "Utils/IniFile.h"

namespace {

const QString SpotMachineSection = QStringLiteral("SpotMachineForm");
const QString TelnetSetupSection = QStringLiteral("TelnetSetup");

QString ShowSelfSpotKey(const QString& Ident)
{
  return QStringLiteral("ShowSelfSpotFrom") + Ident;
}

}  // namespace

std::array<TSpotSourceData, 5> SpotSources;

QString SpotSourceIdent(int Source)
{
  switch (Source) {
    case ssTelnet1:
      return QStringLiteral("Telnet");
    case ssTelnet2:
    case ssTelnet3:
      return QStringLiteral("Telnet") + TelnetNumberToStr(Source);
    case ssWWWCluster:
      return QStringLiteral("WWWCluster");
    default:
      return QString();
  }
}

std::shared_ptr<const TSpotSourceSettings> TSpotSourceData::Settings() const
{
  std::lock_guard lock(FLock);
  return FSettings;
}

void TSpotSourceData::SetSettings(TSpotSourceSettings Settings)
{
  auto published = std::make_shared<const TSpotSourceSettings>(std::move(Settings));
  std::lock_guard lock(FLock);
  FSettings = std::move(published);
}

void TSpotSourceData::Init(int Source, TQZIniFile& SettingsFile)
{
  FSettingsFile = &SettingsFile;
  FIdent = SpotSourceIdent(Source);
  TSpotSourceSettings settings;
  const int type = SettingsFile.ReadInteger(SpotMachineSection, FIdent + QStringLiteral("_GetSpotType"), gstAll);
  settings.FGetSpotType = type >= gstAll && type <= gstAlarmedColored ? TGetSpotType(type) : gstAll;
  settings.FSpotSuffix = SettingsFile.ReadString(SpotMachineSection, FIdent + QStringLiteral("_SpotSuffix"), QString());
  settings.FShowSelfSpotOnMap = SettingsFile.ReadBool(TelnetSetupSection, ShowSelfSpotKey(FIdent), false);
  SetSettings(std::move(settings));
}

void TSpotSourceData::SetShowSelfSpotOnMap(bool Value)
{
  TSpotSourceSettings settings = *Settings();
  settings.FShowSelfSpotOnMap = Value;
  SetSettings(std::move(settings));
  if (FSettingsFile) {
    FSettingsFile->WriteBool(TelnetSetupSection, ShowSelfSpotKey(FIdent), Value);
  }
}

QString TSpotSourceData::Host() const
{
  std::lock_guard lock(FLock);
  return FHost;
}

int TSpotSourceData::Port() const
{
  std::lock_guard lock(FLock);
  return FPort;
}

void TSpotSourceData::SetConnection(const QString& Host, int Port)
{
  std::lock_guard lock(FLock);
  FHost = Host;
  FPort = Port;
}
