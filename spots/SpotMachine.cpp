/*
 * Runs the spot side of the main program: it keeps the spot stores, steers the spot server by text
 * commands and controls the thread that takes spots in. InitSpotsData sends the server its setup,
 * and RequestToConnect starts a timer that waits until the program is running. The tick then
 * connects the sources marked for use and starts the reader and the refresh timer; CloseConnect
 * undoes this. Local spots take the same road as received ones, through the spot file. Changes to
 * the stores are announced by events and signals.
 */
#include "spots/SpotMachine.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "spots/InsertToSpotThread.h"
#include "spots/ReadSpotThread.h"
#include "spots/SpotFiles.h"
#include "spots/SpotSources.h"

#include <QDir>

namespace {

const QString MainSection = QStringLiteral("SpotMachine");
constexpr int cDefaultTuneValue = 300;
// Also the index of this source in SpotSources. Numbers 1 to 3 are the telnet connections.
constexpr int cWWWClusterSource = 4;

}  // namespace

QString TelnetSettingKey(int Connection, const char* Name)
{
  return QStringLiteral("Telnet") + GetTelnetKeySuffix(Connection) + u'_' + QLatin1String(Name);
}

QString SpotServerFlag(bool Value)
{
  return Value ? QStringLiteral("-1") : QStringLiteral("0");
}

TSpotMachine::TSpotMachine(const QString& DataFolder, const QString& SpotServerPath,
                           TGlobalThreadSaveVariable& Settings, TQZIniFile& MainIni, TSpotMachineQuestions& Questions)
    : SpotsData(GeneralSpotsCount, Settings),
      AlarmSpotsData(AlarmSpotsCount, Settings),
      MyCallSpotsData(MyCallSpotsCount, Settings),
      FDataFolder(DataFolder),
      FSettings(Settings),
      FMainIni(MainIni),
      FQuestions(Questions)
{
  DeleteSpotFiles(FDataFolder);
  // The mutex may be null, in which case InsertToSpot drops local spots without a message.
  FSpotFileMutex = OpenSpotFileMutex(SpotServerPath);
  CWTuneValue = quint64(MainIni.ReadInteger(MainSection, QStringLiteral("CWTuneValue"), cDefaultTuneValue));
  PhoneTuneValue = quint64(MainIni.ReadInteger(MainSection, QStringLiteral("PhoneTuneValue"), cDefaultTuneValue));
  DigitalTuneValue = quint64(MainIni.ReadInteger(MainSection, QStringLiteral("DigitalTuneValue"), cDefaultTuneValue));
  FStopSpotsOnTX = MainIni.ReadBool(MainSection, QStringLiteral("StopSpotsOnTX"), false);
  FLinkToViews = MainIni.ReadBool(MainSection, QStringLiteral("LinkToViews"), false);
  // Only the intervals are set here. Neither timer runs before RequestToConnect is called.
  FConnectTimer.setInterval(ConnectIntervalMs);
  FRefreshSpotsTimer.setInterval(RefreshSpotsIntervalMs);
  connect(&FConnectTimer, &QTimer::timeout, this, &TSpotMachine::ConnectTimerTimer);
  connect(&FRefreshSpotsTimer, &QTimer::timeout, this, &TSpotMachine::RefreshSpotsTimerTimer);
}

// The reader was given this object and the local threads a reference to FSpotFileMutex, so they
// are destroyed here, while every member still exists. The timers stop first, so that no tick can
// start a new reader.
TSpotMachine::~TSpotMachine()
{
  FConnectTimer.stop();
  FRefreshSpotsTimer.stop();
  FReadSpotThread.reset();
  FLocalSpotThreads.clear();
}

void TSpotMachine::SetStopSpotsOnTX(bool Value)
{
  FStopSpotsOnTX = Value;
  FMainIni.WriteBool(MainSection, QStringLiteral("StopSpotsOnTX"), Value);
}

void TSpotMachine::SetLinkToViews(bool Value)
{
  FLinkToViews = Value;
  FMainIni.WriteBool(MainSection, QStringLiteral("LinkToViews"), Value);
}

TSpotXMLTarget TSpotMachine::XMLTarget() const
{
  // The target is returned as a copy made while the lock is held, so the caller can use it from
  // its own thread without seeing a half-changed value.
  const std::lock_guard lock(FXMLLock);
  return FXMLTarget;
}

void TSpotMachine::SetXMLTarget(const TSpotXMLTarget& Target)
{
  const std::lock_guard lock(FXMLLock);
  FXMLTarget = Target;
}

// ---------------------------------------------------------------- spots

void TSpotMachine::InsertToSpot(const QString& Call, const QString& Mode, quint8 Source, const QString& Info,
                                const QString& Spotter, quint64 Freq)
{
  // Finished threads are collected at the start of the next insertion, even one that inserts
  // nothing, which keeps the list from growing.
  ReapLocalSpotThreads();
  if (Call.isEmpty() || !FSpotFileMutex) {
    return;
  }
  TSpot spot = MakeLocalSpot(Call, Mode, Source, Info, Spotter, Freq);
  // The service flags have to be in the spot before it is handed to the thread that writes it.
  MarkServiceUsers(spot);
  FLocalSpotThreads.push_back(
      std::make_unique<TInsertToSpotThread>(*FSpotFileMutex, SpotsDataListFile(FDataFolder), spot));
}

void TSpotMachine::MarkServiceUsers(TSpot& Spot) const
{
  // The answers come back through these locals, and each starts as false, meaning not a user of
  // that service.
  bool lotw = false, eqsl = false, hamlog = false;
  FQuestions.IsUserOf(Spot.GetDXCall(), lotw, eqsl, hamlog);
  Spot.LoTWUser = lotw;
  Spot.eQSLUser = eqsl;
  Spot.HamlogUser = hamlog;
}

void TSpotMachine::ReapLocalSpotThreads()
{
  FLocalSpotThreads.remove_if([](const std::unique_ptr<TInsertToSpotThread>& Thread) { return Thread->Finished(); });
}

// Removes the spot from the general and the alarm store and sets the refresh event of both.
// DeleteFromAlarmSpots by itself leaves the general store alone.
void TSpotMachine::DeleteFromSpots(const QString& Call, quint64 Freq)
{
  if (Call.isEmpty()) {
    return;
  }
  SpotsData.DeleteSpot(Call, Freq);
  DoEvent(devRefresh);
  DeleteFromAlarmSpots(Call, Freq);
}

void TSpotMachine::DeleteFromAlarmSpots(const QString& Call, quint64 Freq)
{
  if (Call.isEmpty()) {
    return;
  }
  AlarmSpotsData.DeleteSpot(Call, Freq);
  DoEvent(devRefreshAlarmSpots);
}

void TSpotMachine::DeleteBandSpots(const QString& Band)
{
  if (Band.isEmpty()) {
    return;
  }
  SpotsData.DeleteBandSpots(Band);
  DoEvent(devRefresh);
}

// The intake is paused while a store and its window tables are emptied, so
// it does not refill the store meanwhile.
void TSpotMachine::ClearSpots()
{
  SetShowSpotOnWindows(false);
  SpotsData.ClearData();
  for (TThreadsafeStringList& text : TelnetTexts) {
    text.Clear();
  }
  // Emitted before the intake resumes, so that the windows can empty their tables while no new
  // spots arrive. The refresh event follows after the resume.
  emit SpotsCleared();
  SetShowSpotOnWindows(true);
  DoEvent(devRefresh);
}

void TSpotMachine::ClearAlarmSpots()
{
  SetShowSpotOnWindows(false);
  AlarmSpotsData.ClearData();
  emit AlarmSpotsCleared();
  SetShowSpotOnWindows(true);
}

// An empty country replaces the whole waiting list by a single "*", dropping the names queued so
// far. A named country is added to the list.
void TSpotMachine::RecalcColorForSpots(const QString& Country)
{
  if (Country.isEmpty()) {
    RecalcColorForCountries.SetText(QStringLiteral("*"));
  } else {
    RecalcColorForCountries.Add(Country);
  }
}

// The enum value is the index into SpotEvents, so that array needs one event for each TDoEvent
// value.
void TSpotMachine::DoEvent(TDoEvent Event)
{
  SpotEvents[size_t(Event)].SetEvent();
}

void TSpotMachine::StatusBarWrite(const QString& Text)
{
  emit StatusTextWritten(Text);
}

void TSpotMachine::RefreshMaps()
{
  emit MapsChanged();
}

// ---------------------------------------------------------------- spot server

void TSpotMachine::ShowSpotterCollector()
{
  SendCommand(QStringLiteral("SETUP"));
}

// Every command to the spot server leaves through this signal. A command with parameters is its
// name, "=", and the parameters separated by line feeds, so their order and number matter.
void TSpotMachine::SendCommand(const QString& Command)
{
  emit SpotServerCommand(Command);
}

void TSpotMachine::SendCommandToTelnet(const QString& Text, quint8 Source)
{
  // Text "SH/DX" for source 2 is sent as "TELNETCMD=2", a line feed and "SH/DX".
  SendCommand(QStringLiteral("TELNETCMD=") + QString::number(Source) + u'\n' + Text);
}

// The "Use" setting of a source: whether the program connects it.
static QString SourceUseKey(int Source)
{
  return Source == cWWWClusterSource ? QStringLiteral("WWWCluster_Use") : TelnetSettingKey(Source, "Use");
}

// Connect and Disconnect also store the choice in the setup file, for the next time the sources
// are connected. ConnectTimerTimer and CloseConnect call SendConnect and SendDisconnect instead,
// so closing down does not change which sources are marked for use.
void TSpotMachine::Connect(int Source)
{
  RememberSourceUse(Source, true);
  SendConnect(Source);
}

void TSpotMachine::Disconnect(int Source)
{
  RememberSourceUse(Source, false);
  SendDisconnect(Source);
}

void TSpotMachine::RememberSourceUse(int Source, bool Use)
{
  const std::unique_ptr<TQZIniFile> file = CreateMachineSetupFile();
  // The file is written only when the value changes. A missing key reads as false, so
  // disconnecting a source that was never used writes nothing.
  if (file->ReadBool(SpotMachineSection, SourceUseKey(Source), false) != Use) {
    file->WriteBool(SpotMachineSection, SourceUseKey(Source), Use);
    file->SaveAnyWay();
  }
}

void TSpotMachine::SendConnect(int Source)
{
  if (Source == cWWWClusterSource) {
    SendCommand(QStringLiteral("CONNECT_WWW"));
  } else {
    SendCommand(QStringLiteral("CONNECT_TELNET=") + QString::number(Source) + u'\n' + MyData.GetCallsign());
  }
}

void TSpotMachine::SendDisconnect(int Source)
{
  if (Source == cWWWClusterSource) {
    SendCommand(QStringLiteral("DISCONNECT_WWW"));
  } else {
    SendCommand(QStringLiteral("DISCONNECT_TELNET=") + QString::number(Source));
  }
}

// Worked out anew at each call, because the folder depends on FLinkToViews and on the current
// view, and both can change while the program runs.
QString TSpotMachine::MachineSetupFileName() const
{
  return CurrentView.PathUseView(FLinkToViews, QStringLiteral("SpotServer")) + QStringLiteral("SpotMachine.ini");
}

std::unique_ptr<TQZIniFile> TSpotMachine::CreateMachineSetupFile() const
{
  return std::make_unique<TQZIniFile>(MachineSetupFileName());
}

void TSpotMachine::InitSpotsData()
{
  // Stays empty when the setup is not linked to views. The command is still sent, so the server
  // also learns of that case.
  QString iniPath;
  if (FLinkToViews) {
    iniPath = QDir(FDataFolder + QStringLiteral("INI")).relativeFilePath(CurrentView.FPath);
  }
  SendCommand(QStringLiteral("INIPATH=") + iniPath);
  // Held in a member, so the file handed to each source's Init lives on after this method, until
  // the next call replaces it.
  FSourcesFile = CreateMachineSetupFile();
  TQZIniFile* file = FSourcesFile.get();
  for (int n = 1; n <= 3; ++n) {
    SpotSources[size_t(n)].Init(n, *file);
    // With no settings stored, connection 2 gets "2", "-1", an empty line and "0". The empty login
    // suffix still takes up its line, which keeps the skimmer flag in fourth place.
    SendCommand(QStringLiteral("SETUP_TELNET=") + QString::number(n) + u'\n' +
                SpotServerFlag(file->ReadBool(SpotMachineSection, TelnetSettingKey(n, "AutoLogin"), true)) + u'\n' +
                file->ReadString(SpotMachineSection, TelnetSettingKey(n, "LoginSuffix"), QString()) + u'\n' +
                SpotServerFlag(file->ReadBool(SpotMachineSection, TelnetSettingKey(n, "IsSkimmer"), false)));
  }
  SpotSources[cWWWClusterSource].Init(cWWWClusterSource, *file);
  SendCommand(QStringLiteral("SETUP_WWWCLUSTER=") +
              SpotServerFlag(file->ReadBool(SpotMachineSection, QStringLiteral("WWWCluster_Use"), false)) + u'\n' +
              SpotServerFlag(file->ReadBool(SpotMachineSection, QStringLiteral("WWWCluster_LoadOnce"), false)) + u'\n' +
              QString::number(file->ReadInteger(SpotMachineSection, QStringLiteral("WWWCluster_TimeInterval"), 1)));
}

// The connect timer keeps ticking until ConnectTimerTimer stops it. The refresh timer rests until
// a new reader has been started.
void TSpotMachine::RequestToConnect()
{
  FConnectTimer.start();
  FRefreshSpotsTimer.stop();
}

// The timers and the reader go first, so nothing restarts the intake while the sources are being
// closed. A disconnect is sent for all four sources, whether or not they were connected.
void TSpotMachine::CloseConnect()
{
  FConnectTimer.stop();
  FRefreshSpotsTimer.stop();
  FReadSpotThread.reset();
  for (const int source : {cWWWClusterSource, 1, 2, 3}) {
    SendDisconnect(source);
  }
}

bool TSpotMachine::IntakeRunning() const
{
  // The pointer alone is not enough: a thread that has ended keeps its object until it is freed.
  return FReadSpotThread && !FReadSpotThread->Finished();
}

void TSpotMachine::ConnectTimerTimer()
{
  // A reader that is still at work is kept and the timer stops, so there is never a second reader
  // beside it.
  if (!FreeThreadIfFinished(FReadSpotThread)) {
    FConnectTimer.stop();
    return;
  }
  // Returns with the timer still running, so the next tick tries again.
  if (!IsAppRunning(AppState)) {
    return;
  }
  // Stopped before connecting, so that one request leads to one round of connect commands.
  FConnectTimer.stop();
  const std::unique_ptr<TQZIniFile> file = CreateMachineSetupFile();
  for (const int source : {cWWWClusterSource, 1, 2, 3}) {
    if (file->ReadBool(SpotMachineSection, SourceUseKey(source), false)) {
      SendConnect(source);
    }
  }
  // Set before the reader is made, so the current broadcast settings are in place when it starts.
  SetXMLTarget({BroadcastSettings.Spot_Send_N1MM, BroadcastSettings.SpotAddress_Send_N1MM,
                BroadcastSettings.SpotPort_Send_N1MM});
  FReadSpotThread = std::make_unique<TReadSpotThread>(*this);
  FRefreshSpotsTimer.start();
}

// Sets every event at each interval, whether or not DoEvent was called, so whoever waits on them
// wakes regularly.
void TSpotMachine::RefreshSpotsTimerTimer()
{
  for (TEvent& event : SpotEvents) {
    event.SetEvent();
  }
}

void TSpotMachine::SetShowSpotOnWindows(bool Value)
{
  // Without a reader there is no intake to pause, and ClearSpots and ClearAlarmSpots still empty
  // their stores.
  if (!FReadSpotThread) {
    return;
  }
  if (Value) {
    FReadSpotThread->ResumeGetSpots();
  } else {
    FReadSpotThread->PauseGetSpots();
  }
}
