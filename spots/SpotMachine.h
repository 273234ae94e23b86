#pragma once
// `TSpotMachine`, the logic of the main program's spot machine: the three
// spot stores, the cluster text lists, the three refresh events, the spot
// intake thread and the local-spot threads, the settings of the spot
// sources, and the commands it sends to the spot server. The spot machine
// window (spots/gui) shows and edits it; the other spot windows delete,
// clear and recolour spots through it. Everything that reaches windows or
// other subsystems goes through TSpotMachineHooks, registered on the main
// thread before the intake starts. Main thread, except where a member says
// it is read by the intake.

#include "Utils/LockRes.h"
#include "Utils/ThreadHelper.h"
#include "spots/SpotXML.h"
#include "spots/SpotsCall.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <memory>

class TGlobalThreadSaveVariable;
class TNamedMutex;
class TQZIniFile;
class TReadSpotThread;
class TInsertToSpotThread;

enum TDoEvent { devRefresh, devRefreshAlarmSpots, devMyCallSpots };

// What the spot machine asks of the windows and subsystems around it. An
// empty hook is skipped (a result-giving one answers as noted). The intake
// calls the window hooks on the main thread, the others on its own thread.
struct TSpotMachineHooks {
  // ---- Window refreshes (main thread). ResetStopScroll: a paused table
  // scrolls again.
  std::function<void(bool ResetStopScroll)> RefreshGeneral;
  std::function<void(bool ResetStopScroll)> RefreshAlarms;
  std::function<void(bool ResetStopScroll)> RefreshMyCallSpots;
  // The maps redraw the stations that spotted the own call.
  std::function<void()> RefreshMaps;
  // The cluster and telnet windows show the text of connection n.
  std::function<void(int Connection)> RefreshTelnetText;
  std::function<void()> RefreshClusterCaption;
  // Solar indices of a WWV or WCY line, with their source text.
  std::function<void(int SFI, int A, double K, const QString& Source)> StoreSolarIndexes;
  // ClearSpots / ClearAlarmSpots empty the cluster window's tables and memos.
  std::function<void()> ClearClusterSpots;
  std::function<void()> ClearClusterAlarms;
  std::function<void(const QString& Text)> StatusBarWrite;

  // ---- Intake thread
  // A contest runs (false when unset) and its status of a spot.
  std::function<bool()> ContestRunning;
  std::function<bool()> ContestWindowOpen;
  std::function<quint32(const QString& Call, const QString& BandADIF, const QString& Mode)> ContestStatus;
  // The general status rule; unset: GetCountryStatusOfCall.
  std::function<quint32(const QString& Call, const QString& BandADIF, const QString& Mode)> CountryStatus;
  // The active radio transmits.
  std::function<bool()> Transmitting;
  // A new general spot for the TCI radios (until the TCI client: nothing).
  std::function<void(const TSpot& Spot)> SendTCISpot;
  // The services a call uses (any thread).
  std::function<void(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog)> IsUserOf;
  // A station that spotted the own call, for the maps.
  std::function<void(const QString& Spotter)> AddWhoSpotMy;

  // ---- Spot server (main thread): one command text.
  std::function<void(const QString& Command)> SendCommand;
};

class TSpotMachine : public QObject {
public:
  static constexpr int GeneralSpotsCount = 500;
  static constexpr int AlarmSpotsCount = 100;
  static constexpr int MyCallSpotsCount = 100;
  static constexpr int TextListCount = 50;
  // The refresh of every spot window when no spot arrives.
  static constexpr int RefreshSpotsIntervalMs = 60000;
  static constexpr int ConnectIntervalMs = 500;

  // DataFolder holds Temp/; SpotServerPath names the spot-file mutex.
  // Deletes the spot files of an earlier run and reads the tolerances and
  // flags from MainIni. Settings and MainIni must outlive the machine.
  TSpotMachine(const QString& DataFolder, const QString& SpotServerPath, TGlobalThreadSaveVariable& Settings,
               TQZIniFile& MainIni, TSpotMachineHooks Hooks);
  ~TSpotMachine() override;

  TSpotMachineHooks& Hooks() { return FHooks; }
  const TSpotMachineHooks& Hooks() const { return FHooks; }
  TGlobalThreadSaveVariable& Settings() const { return FSettings; }
  QString DataFolder() const { return FDataFolder; }
  // Null when the mutex could not be made (then no spot file is touched).
  TNamedMutex* SpotFileMutex() const { return FSpotFileMutex.get(); }

  TSpotsCall SpotsData;
  TSpotsCall AlarmSpotsData;
  TSpotsCall MyCallSpotsData;
  // Received text of telnet connections 1-3, announcements, messages.
  std::array<TThreadsafeStringList, 3> TelnetTexts;
  TThreadsafeStringList AnnounceText;
  TThreadsafeStringList MessagesText;
  TThreadsafeStringList RecalcColorForCountries;
  std::array<TEvent, 3> SpotEvents{TEvent(true), TEvent(true), TEvent(true)};

  // Tuning tolerances in Hz (SpotMachine section of the main settings).
  quint64 CWTuneValue = 300;
  quint64 PhoneTuneValue = 300;
  quint64 DigitalTuneValue = 300;
  QString SkimmerCall;
  quint64 SkimmerFreq = 0;

  // Read by the intake.
  bool StopSpotsOnTX() const { return FStopSpotsOnTX.load(); }
  void SetStopSpotsOnTX(bool Value);
  bool LinkToViews() const { return FLinkToViews; }
  void SetLinkToViews(bool Value);
  // Where the intake sends the spot XML; taken from the broadcast settings
  // each time the intake starts.
  TSpotXMLTarget XMLTarget() const;
  void SetXMLTarget(const TSpotXMLTarget& Target);

  // ---- Operations of the other spot windows
  void InsertToSpot(const QString& Call, const QString& Mode, quint8 Source, const QString& Info,
                    const QString& Spotter, quint64 Freq);
  void DeleteFromSpots(const QString& Call, quint64 Freq);
  void DeleteFromAlarmSpots(const QString& Call, quint64 Freq);
  void DeleteBandSpots(const QString& Band);
  void ClearSpots();
  void ClearAlarmSpots();
  // A country's spots get their status again; empty: all spots.
  void RecalcColorForSpots(const QString& Country);
  void DoEvent(TDoEvent Event);
  void StatusBarWrite(const QString& Text);

  // ---- Spot server commands
  void SendCommandToTelnet(const QString& Text, quint8 Source);
  // The spot server opens its spotter collector window.
  void ShowSpotterCollector();
  // The operator's connect and disconnect of a source (n 1-3: telnet
  // connection n; 4: the web cluster): its "Use" setting follows, so the
  // next start connects again what was connected at the end.
  void Connect(int Source);
  void Disconnect(int Source);
  // The set-up commands of every source from the settings file.
  void InitSpotsData();
  void RequestToConnect();
  void CloseConnect();
  bool ConnectRequested() const { return FConnectTimer.isActive(); }
  bool IntakeRunning() const;

  // True resumes the intake, false pauses it (waits up to 10 s).
  void SetShowSpotOnWindows(bool Value);
  // The spot-machine settings file (SpotServer/SpotMachine.ini of the view or
  // of INI/).
  QString MachineSetupFileName() const;
  std::unique_ptr<TQZIniFile> CreateMachineSetupFile() const;

private:
  void ConnectTimerTimer();
  void RefreshSpotsTimerTimer();
  void PauseAndClear(TSpotsCall& Store, const std::function<void()>& ClearWindow);
  void SendCommand(const QString& Command);
  void SendConnect(int Source);
  void SendDisconnect(int Source);
  void RememberSourceUse(int Source, bool Use);
  void ReapLocalSpotThreads();

  const QString FDataFolder;
  TGlobalThreadSaveVariable& FSettings;
  TQZIniFile& FMainIni;
  TSpotMachineHooks FHooks;
  std::unique_ptr<TNamedMutex> FSpotFileMutex;
  // The settings file the spot sources were read from; they keep it.
  std::unique_ptr<TQZIniFile> FSourcesFile;
  std::atomic<bool> FStopSpotsOnTX{false};
  bool FLinkToViews = false;
  mutable std::mutex FXMLLock;
  TSpotXMLTarget FXMLTarget;
  QTimer FConnectTimer;
  QTimer FRefreshSpotsTimer;
  std::unique_ptr<TReadSpotThread> FReadSpotThread;
  std::list<std::unique_ptr<TInsertToSpotThread>> FLocalSpotThreads;
};

// The section of the spot-machine settings file that holds the sources.
inline const QString SpotMachineSection = QStringLiteral("SpotMachineForm");
// A setting (and control) name of telnet connection n: "Telnet" +
// GetTelnetKeySuffix(n) + "_" + Name ("Telnet2_AutoLogin").
QString TelnetSettingKey(int Connection, const char* Name);

// A flag as the spot server's set-up commands write it: "-1" or "0".
QString SpotServerFlag(bool Value);
