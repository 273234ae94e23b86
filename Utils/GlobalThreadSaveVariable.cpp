/*
 * Fills a set of fields from the settings store at construction and answers the getters from those
 * copies, so reading a setting doesn't touch the store. One mutex guards the fields, the log list
 * and this object's own access to the store. The helpers ending in Locked take no lock: their
 * caller must hold it already, because a std::mutex may not be locked twice by one thread. Setters
 * change field and store under a single lock, so readers of this object never see one without the
 * other.
 */
#include "Utils/GlobalThreadSaveVariable.h"

#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/SettingsHelpers.h"

namespace {

constexpr char SpotData[] = "SpotData";
constexpr char ColorOfCountryStatus[] = "ColorOfCountryStatus";
constexpr char ExtProgSpotsSetup[] = "ExtProgSpotsSetup";

QString Text(const char* Latin1)
{
  return QString::fromLatin1(Latin1);
}

}  // namespace

TGlobalThreadSaveVariable::TGlobalThreadSaveVariable(TQZIniFile& MainIni) : FMainIni(MainIni)
{
  InitVariable();
}

bool TGlobalThreadSaveVariable::ReadBoolLocked(const char* Section, const char* Key) const
{
  return FMainIni.ReadBool(Text(Section), Text(Key), false);
}

// The store holds whole minutes and a day has 1440: the default 30 becomes 30 / 1440.0, about
// 0.0208 day. The divisor must stay a double, as integer division would turn lifetimes under a day
// into 0.
double TGlobalThreadSaveVariable::ReadLifetimeLocked(const char* Section, const char* Key) const
{
  return FMainIni.ReadInteger(Text(Section), Text(Key), 30) / 1440.0;
}

void TGlobalThreadSaveVariable::InitVariable()
{
  // Held across all ten reads, so a getter on another thread waits for the whole reload. Two
  // getter calls in a row can still fall on either side of one.
  std::lock_guard lock(FLock);
  FBandMapTimeLifeSpot = ReadLifetimeLocked("BandMapSetup", "TimeLifeSpots");
  FClusterTimeLifeSpot = ReadLifetimeLocked("ClusterSetup", "ClusterTimeLifeSpots");
  FAlarmTimeLifeSpot = ReadLifetimeLocked("ClusterSetup", "AlarmTimeLifeSpots");
  FExtProgTimeLifeSpot = ReadLifetimeLocked(ExtProgSpotsSetup, "TimeLifeSpots");
  FExtProgShowOnlyAlarmedSpots = ReadBoolLocked(ExtProgSpotsSetup, "ShowOnlyAlarmedSpots");
  FOneSpotForMode = ReadBoolLocked(SpotData, "OneSpotForMode");
  FHideDupeGeneralSpots = ReadBoolLocked(ColorOfCountryStatus, "HideDupeGeneralSpots");
  FHideDupeAlarmSpots = ReadBoolLocked(ColorOfCountryStatus, "HideDupeAlarmSpots");
  FHideBeaconSpots = ReadBoolLocked(SpotData, "HideBeaconSpots");
  FFreqSpotDelta = FMainIni.ReadInteger(Text(SpotData), QStringLiteral("FreqDelta"), 100);
}

double TGlobalThreadSaveVariable::BandMapTimeLifeSpot() const
{
  std::lock_guard lock(FLock);
  return FBandMapTimeLifeSpot;
}

double TGlobalThreadSaveVariable::ClusterTimeLifeSpot() const
{
  std::lock_guard lock(FLock);
  return FClusterTimeLifeSpot;
}

double TGlobalThreadSaveVariable::AlarmTimeLifeSpot() const
{
  std::lock_guard lock(FLock);
  return FAlarmTimeLifeSpot;
}

double TGlobalThreadSaveVariable::ExtProgTimeLifeSpot() const
{
  std::lock_guard lock(FLock);
  return FExtProgTimeLifeSpot;
}

bool TGlobalThreadSaveVariable::ExtProgShowOnlyAlarmedSpots() const
{
  std::lock_guard lock(FLock);
  return FExtProgShowOnlyAlarmedSpots;
}

bool TGlobalThreadSaveVariable::HideDupeGeneralSpots() const
{
  std::lock_guard lock(FLock);
  return FHideDupeGeneralSpots;
}

bool TGlobalThreadSaveVariable::HideDupeAlarmSpots() const
{
  std::lock_guard lock(FLock);
  return FHideDupeAlarmSpots;
}

bool TGlobalThreadSaveVariable::HideBeaconSpots() const
{
  std::lock_guard lock(FLock);
  return FHideBeaconSpots;
}

bool TGlobalThreadSaveVariable::OneSpotForMode() const
{
  std::lock_guard lock(FLock);
  return FOneSpotForMode;
}

quint32 TGlobalThreadSaveVariable::FreqSpotDelta() const
{
  std::lock_guard lock(FLock);
  return static_cast<quint32>(FFreqSpotDelta);
}

void TGlobalThreadSaveVariable::WriteBoolLocked(const char* Section, const char* Key, bool Value)
{
  FMainIni.WriteBool(Text(Section), Text(Key), Value);
}

// Field must be a member of this object, since FLock covers nothing else. With OnlyOnChange an
// equal value returns before the store is touched; without it the store gets the value even when
// the field already held it.
void TGlobalThreadSaveVariable::SetAndWrite(bool& Field, const char* Section, const char* Key, bool Value,
                                            bool OnlyOnChange)
{
  std::lock_guard lock(FLock);
  if (OnlyOnChange && Field == Value) {
    return;
  }
  Field = Value;
  WriteBoolLocked(Section, Key, Value);
}

void TGlobalThreadSaveVariable::SetHideDupeGeneralSpots(bool Value)
{
  SetAndWrite(FHideDupeGeneralSpots, ColorOfCountryStatus, "HideDupeGeneralSpots", Value, false);
}

void TGlobalThreadSaveVariable::SetHideDupeAlarmSpots(bool Value)
{
  SetAndWrite(FHideDupeAlarmSpots, ColorOfCountryStatus, "HideDupeAlarmSpots", Value, false);
}

void TGlobalThreadSaveVariable::SetHideBeaconSpots(bool Value)
{
  SetAndWrite(FHideBeaconSpots, SpotData, "HideBeaconSpots", Value, false);
}

void TGlobalThreadSaveVariable::SetOneSpotForMode(bool Value)
{
  SetAndWrite(FOneSpotForMode, SpotData, "OneSpotForMode", Value, false);
}

void TGlobalThreadSaveVariable::SetExtProgShowOnlyAlarmedSpots(bool Value)
{
  SetAndWrite(FExtProgShowOnlyAlarmedSpots, ExtProgSpotsSetup, "ShowOnlyAlarmedSpots", Value, true);
}

void TGlobalThreadSaveVariable::SetFreqSpotDelta(quint32 Value)
{
  std::lock_guard lock(FLock);
  // The sign test has to come first: cast to unsigned, a stored -1 would equal 4294967295 and the
  // write would be skipped for that Value.
  if (FFreqSpotDelta >= 0 && static_cast<quint32>(FFreqSpotDelta) == Value) {
    return;
  }
  FFreqSpotDelta = static_cast<qint32>(Value);
  FMainIni.WriteInteger(Text(SpotData), QStringLiteral("FreqDelta"), FFreqSpotDelta);
}

void TGlobalThreadSaveVariable::ReadLogsForSearch()
{
  std::lock_guard lock(FLock);
  ReadLogsList(QStringLiteral("PrevQSOLogs"), FLogsForSearch);
  // These pointers are used without a test, so none may be null. The award list may be null and is
  // then skipped.
  for (QStringList* logs : StatisticFrameLogLists()) {
    ReadLogsList(QStringLiteral("StatisticLogs"), *logs);
  }
  if (QStringList* logs = AwardLogList()) {
    ReadLogsList(QStringLiteral("AwardLogs"), *logs);
  }
}

void TGlobalThreadSaveVariable::ReadPrevQSOLogsForSearch()
{
  std::lock_guard lock(FLock);
  ReadLogsList(QStringLiteral("PrevQSOLogs"), FLogsForSearch);
}

int TGlobalThreadSaveVariable::LogsForSearchCount() const
{
  std::lock_guard lock(FLock);
  return FLogsForSearch.size();
}

// Counting and reading lock separately, so the list can shrink between the two calls; an index now
// out of range gives an empty string. The text is returned by value and stays valid after the lock
// is gone.
QString TGlobalThreadSaveVariable::LogsForSearchAtIndex(int Index) const
{
  std::lock_guard lock(FLock);
  return Index >= 0 && Index < FLogsForSearch.size() ? FLogsForSearch.at(Index) : QString();
}

// Changes the list in memory only: nothing is written to the store and duplicates are kept.
void TGlobalThreadSaveVariable::LogsForSearchAdd(const QString& Name)
{
  std::lock_guard lock(FLock);
  FLogsForSearch.append(Name);
}
