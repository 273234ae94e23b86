#pragma once
// `TSpotMachine`, the logic of the main program's spot machine: the three
// spot stores, the cluster text lists, the three refresh events, the spot
// intake thread and the local-spot threads, the settings of the spot
// sources, and the commands it sends to the spot server. The spot machine
// window (spots/gui) shows and edits it; the other spot windows delete,
// clear and recolour spots through it. It tells the windows and subsystems
// around it what happened by signals, which the program connects before the
// intake starts, and asks them through TSpotMachineQuestions. Main thread,
// except where a member says it is read by the intake.

#include "Utils/LockRes.h"
#include "Utils/ThreadHelper.h"
#include "spots/SpotXML.h"
#include "spots/SpotsCall.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <atomic>
#include <list>
#include <memory>

class TGlobalThreadSaveVariable;
class TNamedMutex;
class TQZIniFile;
class TReadSpotThread;
class TInsertToSpotThread;

enum TDoEvent { devRefresh, devRefreshAlarmSpots, devMyCallSpots };

// What the spot machine asks of the program around it. The intake asks on
// its own thread; IsUserOf is also asked on the main thread.
class TSpotMachineQuestions {
public:
  virtual ~TSpotMachineQuestions() = default;
  virtual bool ContestRunning() const = 0;
  virtual bool ContestWindowOpen() const = 0;
  // The contest's status of a spot, asked while a contest runs.
  virtual quint32 ContestStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const = 0;
  // The general status rule, asked otherwise.
  virtual quint32 CountryStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const = 0;
  // The active radio transmits.
  virtual bool Transmitting() const = 0;
  // The services a call uses.
  virtual void IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog) const = 0;
};

// What happened to the spots is told by signals. Unless a signal says
// otherwise it is emitted on the main thread.
class TSpotMachine : public QObject {
  Q_OBJECT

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
               TQZIniFile& MainIni, TSpotMachineQuestions& Questions);
  ~TSpotMachine() override;

  // Questions must outlive the machine.
  const TSpotMachineQuestions& Questions() const { return FQuestions; }
  // The spot's flags of the services its call uses (any thread).
  void MarkServiceUsers(TSpot& Spot) const;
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
  // The maps redraw the spots and the stations that spotted the own call.
  void RefreshMaps();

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

signals:
  // A store's window tables show it again. ResetStopScroll: a paused table
  // scrolls again.
  void GeneralSpotsChanged(bool ResetStopScroll);
  void AlarmSpotsChanged(bool ResetStopScroll);
  void MyCallSpotsChanged(bool ResetStopScroll);
  void MapsChanged();
  // New text of telnet connection n (1-3).
  void TelnetTextChanged(int Connection);
  // A telnet connection went up or down.
  void ConnectionsChanged();
  // The solar indices of a WWV or WCY line, with their source text.
  void SolarIndexesReceived(int SFI, int A, double K, const QString& Source);
  // The store and the cluster texts were emptied (while the intake waits).
  void SpotsCleared();
  void AlarmSpotsCleared();
  void StatusTextWritten(const QString& Text);
  // A command text for the spot server.
  void SpotServerCommand(const QString& Command);
  // Emitted on the intake thread: a new general spot that the external
  // programs are told of, and a station that spotted the own call.
  void NewGeneralSpot(const TSpot& Spot);
  void OwnCallSpotted(const QString& Spotter);

private:
  void ConnectTimerTimer();
  void RefreshSpotsTimerTimer();
  void SendCommand(const QString& Command);
  void SendConnect(int Source);
  void SendDisconnect(int Source);
  void RememberSourceUse(int Source, bool Use);
  void ReapLocalSpotThreads();

  const QString FDataFolder;
  TGlobalThreadSaveVariable& FSettings;
  TQZIniFile& FMainIni;
  TSpotMachineQuestions& FQuestions;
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
