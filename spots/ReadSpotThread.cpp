#include "spots/ReadSpotThread.h"

#include "Utils/CountryStatus.h"
#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/MessageBox.h"
#include "Utils/RegularQZ.h"
#include "platform/CodePage.h"
#include "spots/SpotFiles.h"
#include "spots/SpotMachine.h"
#include "spots/SpotSources.h"
#include "spots/SpotStatus.h"

#include <QFile>

#include <cmath>
#include <stdexcept>
#include <typeinfo>

namespace {

constexpr int cIdleSleepMs = 10;
const QString ErrorCaption = QStringLiteral("Error in TReadSpotThread!");

// The spot of a record; throws for a record the spot writers never make: a
// text field without its closing zero byte, or a time that is not a number.
TSpot CheckedSpotFromRecord(const char* Record, int Index)
{
  static constexpr int TextFieldEnds[] = {21, 42, 143, 164, 195, 216, 228};
  for (const int end : TextFieldEnds) {
    if (Record[end - 1] != 0) {
      throw std::runtime_error("damaged spot record " + std::to_string(Index + 1) + ": a text field is not ended");
    }
  }
  TSpot spot;
  SpotFromRecord(Record, spot);
  if (!std::isfinite(spot.DateTimeSpot) || !std::isfinite(spot.DateTimeOfGet) || !std::isfinite(spot.BandName)) {
    throw std::runtime_error("damaged spot record " + std::to_string(Index + 1) + ": a number is not finite");
  }
  return spot;
}

// "ClassName = " + the error's class + CR LF + its message.
QString ErrorText(const std::exception& E)
{
  return QStringLiteral("ClassName = ") + QString::fromLatin1(typeid(E).name()) + QStringLiteral("\r\n") +
         QString::fromUtf8(E.what());
}

bool IsSourceOfSettings(quint8 Source)
{
  return Source >= ssTelnet1 && Source <= ssWWWCluster;
}

bool PassesSpotType(TGetSpotType Type, bool Alarmed, bool Coloured)
{
  switch (Type) {
    case gstAll:
      return true;
    case gstAlarmed:
      return Alarmed;
    case gstAlarmedColored:
      return Alarmed || Coloured;
  }
  return false;
}

bool IsLineEnd(char Byte)
{
  return Byte == '\r' || Byte == '\n' || Byte == '\a';
}

// The line replaces the list's last entry when it continues it, else it is
// a new entry.
void StorePiece(TThreadsafeStringList& List, const QString& Line, bool Continues)
{
  const int count = List.Count();
  if (Continues && count > 0) {
    List.SetString(count - 1, Line);
  } else {
    List.Add(Line);
  }
}

void TrimToLast(TThreadsafeStringList& List, int Count)
{
  while (List.Count() > Count) {
    List.Delete(0);
  }
}

}  // namespace

TSpotRoute RouteSpot(const TSpot& Spot, bool ContestRunning, const TGlobalThreadSaveVariable& Settings)
{
  TSpotRoute route;
  const quint32 status = Spot.CountryStatus;
  route.Alarmed = ContestRunning ? (status & (csContestOneMult | csContestTwoMults)) != 0
                                 : GetTopCountryStatus(status) >= cfsiNewCall;
  const bool coloured = IsCountryStatusHighlighted(status);
  const bool dupe = (status & csDupeQSO) != 0;
  route.ToAlarmStore = route.Alarmed && (!dupe || !Settings.HideDupeAlarmSpots());
  if (Spot.SpotSource == ssLocalSpot) {
    route.ToGeneralStore = true;
  } else if (IsSourceOfSettings(Spot.SpotSource) && !(dupe && Settings.HideDupeGeneralSpots())) {
    route.ToGeneralStore =
        PassesSpotType(SpotSources[Spot.SpotSource].Settings()->FGetSpotType, route.Alarmed, coloured);
  }
  if (Spot.SpotSource < ssTelnet1 || Spot.SpotSource > ssLocalSpot) {
    route.ToAlarmStore = false;
  }
  return route;
}

QStringList AddTelnetText(const QByteArray& Bytes, TThreadsafeStringList& List, QByteArray& Unfinished)
{
  QStringList pieces;
  qsizetype start = 0;
  qsizetype i = 0;
  // A line is decoded whole, with the bytes it had when a read ended inside
  // it, so a character split between two reads stays one character.
  const auto storeLine = [&](qsizetype End) {
    const bool continues = !Unfinished.isEmpty();
    Unfinished += Bytes.mid(start, End - start);
    pieces << DecodeText8(Unfinished);
    StorePiece(List, pieces.last(), continues);
  };
  while (i < Bytes.size()) {
    if (!IsLineEnd(Bytes[i])) {
      ++i;
      continue;
    }
    if (i > start) {
      storeLine(i);
    } else if (!Unfinished.isEmpty()) {
      // The line stored at the last read ends here: it is returned once
      // more, now whole.
      pieces << DecodeText8(Unfinished);
    }
    Unfinished.clear();
    while (i < Bytes.size() && IsLineEnd(Bytes[i])) {
      ++i;
    }
    start = i;
  }
  if (start < Bytes.size()) {
    storeLine(Bytes.size());
  }
  return pieces;
}

TReadSpotThread::TReadSpotThread(TSpotMachine& Machine) : FMachine(Machine)
{
  Start();
}

TReadSpotThread::~TReadSpotThread()
{
  TerminateAndWait();
}

void TReadSpotThread::TerminateRequested()
{
  FWake.SetEvent();
}

void TReadSpotThread::PauseGetSpots()
{
  FPaused = true;
  FWake.SetEvent();
  WaitUntil(PauseWaitMs, [this] { return FIsPaused.load() || Finished(); });
}

void TReadSpotThread::ResumeGetSpots()
{
  FPaused = false;
}

void TReadSpotThread::Execute()
{
  FIsPaused = false;
  FUnfinishedLines.fill(QByteArray());
  while (!Terminated()) {
    const bool eventSet = std::any_of(FMachine.SpotEvents.begin(), FMachine.SpotEvents.end(),
                                      [](TEvent& Event) { return Event.WaitFor(0); });
    if (!eventSet) {
      FWake.WaitFor(PassIntervalMs);
    }
    if (Terminated()) {
      return;
    }
    if (FPaused || !IsAppRunning(AppState)) {
      SleepPrecise(cIdleSleepMs);
      FIsPaused = true;
      continue;
    }
    FIsPaused = false;
    if (FMachine.StopSpotsOnTX() && FMachine.Questions().Transmitting()) {
      SleepPrecise(cIdleSleepMs);
      continue;
    }
    if (!ServeEvent()) {
      try {
        IntakePass();
      } catch (const std::exception& E) {
        MSG(ErrorText(E), ErrorCaption, mbOK | mbIconError, false);
      }
    }
  }
}

// Tells the refresh of the first set event on the main thread; false when
// none was set.
bool TReadSpotThread::ServeEvent()
{
  using TRefreshSignal = void (TSpotMachine::*)(bool);
  static constexpr std::array<TRefreshSignal, 3> Refreshes = {
      &TSpotMachine::GeneralSpotsChanged, &TSpotMachine::AlarmSpotsChanged, &TSpotMachine::MyCallSpotsChanged};
  const bool reset = FResetStopScrollSpots;
  for (size_t i = 0; i < Refreshes.size(); ++i) {
    TEvent& event = FMachine.SpotEvents[i];
    if (!event.WaitFor(0)) {
      continue;
    }
    event.ResetEvent();
    OnMainThread([&] { emit(FMachine.*Refreshes[i])(reset); });
    if (i == devMyCallSpots) {
      OnMainThread([this] { FMachine.RefreshMaps(); });
    }
    return true;
  }
  return false;
}

void TReadSpotThread::OnMainThread(const std::function<void()>& Proc)
{
  TThreadHelper::SynchronizeSafe(this, Proc);
}

void TReadSpotThread::IntakePass()
{
  FResetStopScrollSpots = false;
  Recolour();
  TNamedMutex* mutex = FMachine.SpotFileMutex();
  if (mutex == nullptr) {
    return;
  }
  const TSpotFileLock lock(*mutex, MutexWaitMs);
  if (!lock.Held()) {
    return;
  }
  const QString data = FMachine.DataFolder();
  ReadSpotFile(SpotsDataListFile(data), false);
  for (int connection = 1; connection <= 3; ++connection) {
    ReadTelnetText(connection);
  }
  if (ReadSpotFile(MyCallSpotsDataListFile(data), true)) {
    FMachine.DoEvent(devMyCallSpots);
  }
}

void TReadSpotThread::Recolour()
{
  const bool contest = FMachine.Questions().ContestRunning();
  const TSpotStatusRule rule = [this, contest](const TSpot& Spot) {
    TSpot copy = Spot;
    SetStatus(copy, contest);
    return copy.CountryStatus;
  };
  while (FMachine.RecalcColorForCountries.Count() > 0) {
    FMachine.DoEvent(devRefresh);
    FMachine.DoEvent(devRefreshAlarmSpots);
    FResetStopScrollSpots = true;
    const QString country = FMachine.RecalcColorForCountries.GetStringAndDelete(0);
    const bool all = country == QStringLiteral("*");
    if (all) {
      FMachine.RecalcColorForCountries.Clear();
    }
    FMachine.SpotsData.RecalculateCountryStatus(all ? QString() : country, rule);
    FMachine.AlarmSpotsData.RecalculateCountryStatus(all ? QString() : country, rule);
    if (all) {
      return;
    }
  }
}

// Processes every record of the file, then deletes it; a failed pass moves
// the file aside. True when the file existed.
bool TReadSpotThread::ReadSpotFile(const QString& FileName, bool MyCallSpots)
{
  QFile file(FileName);
  if (!file.exists()) {
    return false;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    file.remove();
    return true;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  try {
    const int count = int(bytes.size() / SpotRecordSize);
    for (int i = 0; i < count && !Terminated(); ++i) {
      const char* record = bytes.constData() + qsizetype(i) * SpotRecordSize;
      TSpot spot = CheckedSpotFromRecord(record, i);
      MyCallSpots ? ProcessMyCallSpot(spot) : ProcessSpot(spot);
    }
  } catch (const std::exception& E) {
    MoveAside(FileName, E);
    return true;
  }
  // A pass cut short by the end of the thread leaves the file whole.
  if (!Terminated()) {
    QFile::remove(FileName);
  }
  return true;
}

// Renames the file to <name>.bad (an older one is replaced) and says so once.
void TReadSpotThread::MoveAside(const QString& FileName, const std::exception& Cause)
{
  const QString aside = FileName + QStringLiteral(".bad");
  QFile::remove(aside);
  const bool moved = QFile::rename(FileName, aside);
  if (!moved) {
    QFile::remove(FileName);
  }
  const QString where = moved ? QStringLiteral("It was moved to ") + aside : QStringLiteral("It was deleted.");
  MSG(ErrorText(Cause) + QStringLiteral("\r\nSpot file ") + FileName + QStringLiteral(" could not be read. ") + where,
      ErrorCaption, mbOK | mbIconError, false);
}

void TReadSpotThread::SetStatus(TSpot& Spot, bool ContestRunning)
{
  const TSpotMachineQuestions& questions = FMachine.Questions();
  const QString call = Spot.GetDXCall();
  const QString band = Spot.GetBandADIF();
  const QString mode = Spot.GetMode();
  Spot.CountryStatus =
      ContestRunning ? questions.ContestStatus(call, band, mode) : questions.CountryStatus(call, band, mode);
}

void TReadSpotThread::ProcessSpot(TSpot& Spot)
{
  TGlobalThreadSaveVariable& settings = FMachine.Settings();
  if (settings.HideBeaconSpots() && IsBeaconSpot(Spot)) {
    return;
  }
  const bool contest = FMachine.Questions().ContestRunning();
  SetStatus(Spot, contest);
  if (Spot.Skimmer && IsSourceOfSettings(Spot.SpotSource)) {
    const bool contestOpen = FMachine.Questions().ContestWindowOpen();
    const QString command = SkimmerStatusCommand(Spot, contestOpen);
    const quint8 source = Spot.SpotSource;
    OnMainThread([&] { FMachine.SendCommandToTelnet(command, source); });
  }
  const TSpotRoute route = RouteSpot(Spot, contest, settings);
  if (!route.ToAlarmStore && !route.ToGeneralStore) {
    return;
  }
  FMachine.MarkServiceUsers(Spot);
  if (route.ToAlarmStore) {
    TSpot alarm = Spot;
    if (FMachine.AlarmSpotsData.Append(alarm, false) == arNew) {
      PlayCountryStatusAlarm(alarm.CountryStatus, 0);
    }
    FMachine.DoEvent(devRefreshAlarmSpots);
  }
  if (route.ToGeneralStore) {
    if (FMachine.SpotsData.Append(Spot, false) == arNew) {
      AnnounceGeneralSpot(Spot, route);
    }
    FMachine.DoEvent(devRefresh);
  }
}

void TReadSpotThread::AnnounceGeneralSpot(const TSpot& Spot, const TSpotRoute& Route)
{
  if (FMachine.Settings().ExtProgShowOnlyAlarmedSpots() && !Route.ToAlarmStore) {
    return;
  }
  SendSpotXML(Spot, FMachine.XMLTarget());
  emit FMachine.NewGeneralSpot(Spot);
}

void TReadSpotThread::ProcessMyCallSpot(TSpot& Spot)
{
  FMachine.MyCallSpotsData.Append(Spot, true);
  const quint8 source = Spot.SpotSource;
  if (IsSourceOfSettings(source) && SpotSources[source].Settings()->FShowSelfSpotOnMap) {
    emit FMachine.OwnCallSpotted(Spot.GetSpotterCall());
  }
}

void TReadSpotThread::ReadTelnetText(int Connection)
{
  QFile file(TelnetTextFile(FMachine.DataFolder(), Connection));
  if (!file.exists()) {
    return;
  }
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  file.close();
  file.remove();
  if (bytes.isEmpty()) {
    return;
  }
  TThreadsafeStringList& list = FMachine.TelnetTexts[size_t(Connection - 1)];
  QByteArray& unfinished = FUnfinishedLines[size_t(Connection - 1)];
  QStringList pieces = AddTelnetText(bytes, list, unfinished);
  for (const QString& piece : pieces) {
    CheckConnectionLine(Connection, piece);
  }
  // The piece still open is tested for messages once it is ended.
  if (!unfinished.isEmpty()) {
    pieces.removeLast();
  }
  for (const QString& piece : pieces) {
    CheckForMessages(Connection, piece);
  }
  TrimToLast(list, TSpotMachine::TextListCount);
  TrimToLast(FMachine.AnnounceText, TSpotMachine::TextListCount);
  TrimToLast(FMachine.MessagesText, TSpotMachine::TextListCount);
  OnMainThread([&] { emit FMachine.TelnetTextChanged(Connection); });
}

// A status line of the spot server: the cluster connection n now has.
void TReadSpotThread::CheckConnectionLine(int Connection, const QString& Piece)
{
  QString host;
  qint32 port = 0;
  TSpotSourceData& source = SpotSources[size_t(Connection)];
  if (ScanStringQZ(Piece, QStringLiteral("Connected: \\[%s:%d]"), {&host, &port}) > 0) {
    source.SetConnection(host, port);
  } else if (Piece.startsWith(QStringLiteral("Disconnected"))) {
    source.SetConnection(QString(), 0);
  } else {
    return;
  }
  OnMainThread([this] { emit FMachine.ConnectionsChanged(); });
}

void TReadSpotThread::CheckForMessages(int Connection, const QString& Line)
{
  if (Line.startsWith(QStringLiteral("To ALL"))) {
    FMachine.AnnounceText.Add(Line);
  } else if (Line.startsWith(QStringLiteral("WWV de "))) {
    CheckSolarLine(Connection, Line, QStringLiteral("%4SSFI=%d*A=%d*K=%f"), false);
  } else if (Line.startsWith(QStringLiteral("WCY de "))) {
    CheckSolarLine(Connection, Line, QStringLiteral("%4S: K=%f*A=%d*SFI=%d"), true);
  } else if (ScanStringQZ(Line, QStringLiteral("%s%pDE%p%s:*"), std::span<const TScanValue>()) > 0) {
    FMachine.MessagesText.Add(Line);
  }
}

// A WWV or WCY line: announced, and its solar indices stored when it holds
// them (KFirst: the WCY order K, A, SFI).
void TReadSpotThread::CheckSolarLine(int Connection, const QString& Line, const QString& Mask, bool KFirst)
{
  FMachine.AnnounceText.Add(Line);
  qint32 sfi = 0;
  qint32 a = 0;
  double k = 0;
  // The indices end before the line does ("..., K=2, No Storms").
  const int matched = KFirst ? ScanStringQZ(Line, Mask, {&k, &a, &sfi}, soMaskMayEndFirst)
                             : ScanStringQZ(Line, Mask, {&sfi, &a, &k}, soMaskMayEndFirst);
  if (matched == 0) {
    FMachine.AnnounceText.Add(QStringLiteral("SFI, A, K is NOT set!"));
    return;
  }
  FMachine.AnnounceText.Add(QStringLiteral("SFI, A, K is set!"));
  const QString source = QStringLiteral("Telnet: ") + SpotSources[size_t(Connection)].Host();
  OnMainThread([&] { emit FMachine.SolarIndexesReceived(sfi, a, k, source); });
}
