#pragma once
// Copies of the settings that the spot threads, the previous-QSO search and
// the worked/confirmed queries read while the operator changes them on the
// main thread: spot lifetimes, which spots to hide, the frequency tolerance of
// one spot and the logs to search. Every read and write takes the object's
// own lock; a write also writes the main settings store inside that lock, so
// the store must never call back into this object. Workers only read.

#include <QStringList>

#include <mutex>

class TQZIniFile;

class TGlobalThreadSaveVariable {
public:
  // MainIni is the main settings store; it must outlive this object.
  explicit TGlobalThreadSaveVariable(TQZIniFile& MainIni);
  TGlobalThreadSaveVariable(const TGlobalThreadSaveVariable&) = delete;
  TGlobalThreadSaveVariable& operator=(const TGlobalThreadSaveVariable&) = delete;

  // Reads all ten settings.
  void InitVariable();

  // Lifetimes as fractions of a day (stored in minutes).
  double BandMapTimeLifeSpot() const;
  double ClusterTimeLifeSpot() const;
  double AlarmTimeLifeSpot() const;
  double ExtProgTimeLifeSpot() const;
  bool ExtProgShowOnlyAlarmedSpots() const;
  bool HideDupeGeneralSpots() const;
  bool HideDupeAlarmSpots() const;
  bool HideBeaconSpots() const;
  bool OneSpotForMode() const;
  quint32 FreqSpotDelta() const;

  // Store and write the setting every time.
  void SetHideDupeGeneralSpots(bool Value);
  void SetHideDupeAlarmSpots(bool Value);
  void SetHideBeaconSpots(bool Value);
  void SetOneSpotForMode(bool Value);
  // Store and write only when the value changes (FreqSpotDelta also when the
  // stored one is negative).
  void SetFreqSpotDelta(quint32 Value);
  void SetExtProgShowOnlyAlarmedSpots(bool Value);

  // Refreshes the logs to search ("PrevQSOLogs") and, when their windows are
  // open, the worked/confirmed frames' ("StatisticLogs") and the award
  // window's ("AwardLogs") lists. Main thread.
  void ReadLogsForSearch();
  // Only the logs to search.
  void ReadPrevQSOLogsForSearch();
  int LogsForSearchCount() const;
  QString LogsForSearchAtIndex(int Index) const;
  void LogsForSearchAdd(const QString& Name);

private:
  bool ReadBoolLocked(const char* Section, const char* Key) const;
  double ReadLifetimeLocked(const char* Section, const char* Key) const;
  void WriteBoolLocked(const char* Section, const char* Key, bool Value);
  void SetAndWrite(bool& Field, const char* Section, const char* Key, bool Value, bool OnlyOnChange);

  TQZIniFile& FMainIni;
  mutable std::mutex FLock;
  double FBandMapTimeLifeSpot = 0;
  double FClusterTimeLifeSpot = 0;
  double FAlarmTimeLifeSpot = 0;
  double FExtProgTimeLifeSpot = 0;
  bool FExtProgShowOnlyAlarmedSpots = false;
  bool FHideDupeGeneralSpots = false;
  bool FHideDupeAlarmSpots = false;
  bool FHideBeaconSpots = false;
  bool FOneSpotForMode = false;
  qint32 FFreqSpotDelta = 100;
  QStringList FLogsForSearch;
};
