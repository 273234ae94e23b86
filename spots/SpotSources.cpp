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

void TSpotSourceData::Init(int Source, TQZIniFile& SettingsFile)
{
  FSettingsFile = &SettingsFile;
  FIdent = SpotSourceIdent(Source);
  const int type = SettingsFile.ReadInteger(SpotMachineSection, FIdent + QStringLiteral("_GetSpotType"), gstAll);
  FGetSpotType = type >= gstAll && type <= gstAlarmedColored ? TGetSpotType(type) : gstAll;
  FSpotSuffix = SettingsFile.ReadString(SpotMachineSection, FIdent + QStringLiteral("_SpotSuffix"), QString());
  FShowSelfSpotOnMap = SettingsFile.ReadBool(TelnetSetupSection, ShowSelfSpotKey(FIdent), false);
}

void TSpotSourceData::SetShowSelfSpotOnMap(bool Value)
{
  FShowSelfSpotOnMap = Value;
  if (FSettingsFile) {
    FSettingsFile->WriteBool(TelnetSetupSection, ShowSelfSpotKey(FIdent), Value);
  }
}

QString TSpotSourceData::Host() const
{
  std::lock_guard lock(FConnectionLock);
  return FHost;
}

int TSpotSourceData::Port() const
{
  std::lock_guard lock(FConnectionLock);
  return FPort;
}

void TSpotSourceData::SetConnection(const QString& Host, int Port)
{
  std::lock_guard lock(FConnectionLock);
  FHost = Host;
  FPort = Port;
}
