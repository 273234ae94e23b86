/*
 * Reacts to the change reports of two radios and manages their connections, telling the windows
 * above through signals. CreateTrx binds GlobalCatProc to the pair, and it sorts each report by
 * its change bits into frequency reactions, transmit, mode and band procedures and general
 * signals. Reports count only while the program runs. A back end is changed in a chain:
 * SelectRadioBackEnd turns a name into a command number, SwitchRadioCATType stores the type, and
 * ReInitCAT closes and re-opens the connection.
 */
#include "station/MainFormRadio.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SocketThreads.h"
#include "Utils/SystemInfo.h"
#include "Utils/ThreadHelper.h"
#include "station/LogCat.h"
#include "station/RadioInfo.h"
#include "station/Rotor.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <algorithm>
#include <array>

namespace {

const QString MainSetup = QStringLiteral("MainSetup");
const QString ActiveTrxData = QStringLiteral("ActiveTrxData");
constexpr int FirstCATCommand = 500;
constexpr int LastCATCommand = 555;
constexpr int CATCommandStep = 5;

bool Running()
{
  return AppState.load() == asRunning;
}

// The smaller value is subtracted from the larger because an unsigned difference would wrap:
// 14025000 and 14025300 give 300 in either order.
quint64 Distance(quint64 A, quint64 B)
{
  return A > B ? A - B : B - A;
}

bool RadioFollowsView(int NumberRadio)
{
  const TQZIniFile* main = MainIniFile();
  const QString section = QStringLiteral("Radio") + QString::number(NumberRadio) + QStringLiteral(" Setup");
  return main && main->ReadBool(section, QStringLiteral("LinkToViews"), false);
}

void ForBothRadios(const std::function<void(TTrxData* Radio)>& Action)
{
  if (TTrx* trx = Trx()) {
    Action(trx->GetData(1));
    Action(trx->GetData(2));
  }
}

}  // namespace

TMainFormRadio::TMainFormRadio(const TRadioFormQuestions* Questions, const TRadioQuestions* RadioQuestions)
    : FQuestions(Questions), FRadioQuestions(RadioQuestions)
{
}

TMainFormRadio::~TMainFormRadio() = default;

// ---- The radio pair over the program's life

void TMainFormRadio::CreateTrx()
{
  ReadTuneTolerance();
  ::CreateTrx([this](TTrxData* Sender, quint32 ChangedData) { GlobalCatProc(Sender, ChangedData); }, FRadioQuestions);
}

void TMainFormRadio::FreeTrx()
{
  ::FreeTrx();
}

void TMainFormRadio::RestoreTrx(bool AtStartup)
{
  if (!Trx()) {
    return;
  }
  for (int radio = 1; radio <= 2; ++radio) {
    if (AtStartup || Trx()->GetData(radio)->CATType == ctUnopened || RadioFollowsView(radio)) {
      ReInitCAT(radio, true);
    }
  }
  // Restoring follows the loop so that it meets connections already re-opened; a radio the loop
  // left alone is restored too.
  ForBothRadios([](TTrxData* Radio) { Radio->RestoreData(); });
  StartLogCatAndPtt();
  SetActiveFromView();
}

void TMainFormRadio::StopTrx(bool Closing)
{
  if (!Trx()) {
    return;
  }
  ForBothRadios([](TTrxData* Radio) {
    Radio->Stop();
    Radio->SetTxOn(false);
  });
  // SetActiveFromView reads this same key in the next RestoreTrx; without a view the choice is not
  // kept.
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteInteger(MainSetup, ActiveTrxData, Trx()->Active()->NumberRadio());
  }
  ForBothRadios([Closing](TTrxData* Radio) {
    // Saving comes before closing, and the closing order is the reverse of the opening order in
    // InitCAT.
    Radio->SaveData();
    if (Closing) {
      Radio->CloseCwPtt();
      Radio->CloseRadio();
    }
  });
  StopLogCatAndPtt();
}

void TMainFormRadio::StartTrxTimers()
{
  ForBothRadios([](TTrxData* Radio) { Radio->Start(); });
}

void TMainFormRadio::StopTrxTimers()
{
  ForBothRadios([](TTrxData* Radio) { Radio->Stop(); });
}

void TMainFormRadio::RefreshTrxWindows()
{
  ForBothRadios([](TTrxData* Radio) { Radio->RefreshWindows(); });
}

void TMainFormRadio::SetActiveFromView()
{
  const TQZIniFile* view = ViewIniFile();
  // Only a stored 2 selects radio 2; a missing view, a missing key or another number gives radio
  // 1.
  SetActiveRadio(view && view->ReadInteger(MainSetup, ActiveTrxData, 1) == 2 ? 2 : 1);
}

void TMainFormRadio::SetActiveRadio(int NumberRadio)
{
  if (TTrx* trx = Trx()) {
    trx->SetActive(trx->GetData(NumberRadio));
  }
}

// ---- Reports of the radios

void TMainFormRadio::GlobalCatProc(TTrxData* Sender, quint32 ChangedData)
{
  const TTrx* trx = Trx();
  if (!Running() || !trx) {
    return;
  }
  const bool active = Sender == trx->Active();
  // A report carrying the transmit bit is left out even when the radio is already receiving again,
  // so a frequency that changes along with the switch neither clears the call nor picks up a spot.
  if (active && !Sender->TxOn() && !(ChangedData & tdcTxOn) && (ChangedData & tdcFreqRx)) {
    ReceiveFreqReactions(Sender);
  }
  const int number = Sender->NumberRadio();
  if (ChangedData & tdcTxOn) {
    GlobalTxOnChangeProc(number);
  }
  if (ChangedData & tdcMode) {
    GlobalModeChangeProc(number);
  }
  if (ChangedData & (tdcBandTx | tdcBandRx)) {
    GlobalBandChangeProc(number);
  }
  if (active) {
    ActiveRadioChanged(Sender, ChangedData);
  }
  if (active && (ChangedData & tdcFreqRx)) {
    emit ActiveRxFreqChanged(Sender->TrxFreqRx());
  }
  if (ChangedData & (tdcFreqRx | tdcFreqTx | tdcSplitOn)) {
    emit FreqOrSplitChanged(number, Sender, ChangedData);
  }
}

// The entry is asked anew in each step: when the clear signal from FollowCall is handled at once,
// PickUpSpot finds the entry empty and can fill it from the same report.
// BeforeInsertSpotChangeFreq holds back the clearing, the pick-up and the focus, but not the local
// spot or the broadcast.
void TMainFormRadio::ReceiveFreqReactions(TTrxData* Radio)
{
  const int tolerance = ToleranceFor(Radio);
  TEntryCall call;
  // Without the entry's answers there is no call to follow nor spot to
  // pick up.
  const TRadioFormQuestions* ask = FQuestions;
  if (ask && ask->EntryCall(call) && !call.Call.isEmpty()) {
    FollowCall(Radio, tolerance, call);
  }
  if (ask && !BeforeInsertSpotChangeFreq && ask->AutoInsertSpot()) {
    PickUpSpot(Radio, tolerance);
  }
  if (ask && BroadcastSettings.Radio_Send_N1MM && ask->ActiveCallWindowExists()) {
    SendRadioInfo(Radio);
  }
  if (!BeforeInsertSpotChangeFreq && IsGrabFocusOnChangeFreq) {
    emit FocusWanted();
  }
}

// The radio moved away from the frequency at which the entry's call was
// typed: a local spot for the call, and the call cleared when asked.
void TMainFormRadio::FollowCall(TTrxData* Radio, int Tolerance, const TEntryCall& Entry)
{
  // The limit is one hertz wider than the tolerance: with 300, a distance of 301 still counts as
  // on the call and 302 as moved away.
  const bool movedAway = Distance(Radio->TrxFreqRx(), Entry.FreqHz) > quint64(Tolerance) + 1;
  // A call that came from a spot is not spotted again, but it can still be cleared below.
  if (movedAway && !Entry.FromSpot && FQuestions->AutoInsertCallToSpot()) {
    emit LocalSpot(Entry.Call, Radio->TrxModeName(), Entry.FreqHz);
  }
  if (movedAway && !BeforeInsertSpotChangeFreq && FQuestions->AutoClearCallField()) {
    emit EntryCallToClear();
  }
}

// An empty entry picks up the spot the radio is tuned to.
void TMainFormRadio::PickUpSpot(TTrxData* Radio, int Tolerance)
{
  const auto entryEmpty = [this] {
    TEntryCall call;
    return !FQuestions->EntryCall(call) || call.Call.isEmpty();
  };
  TSpotPick spot;
  const quint64 freq = Radio->TrxFreqRx();
  // The entry is asked again after the search, so a call that arrived meanwhile is not replaced.
  // The distance test is strict: with a tolerance of 300, a spot 299 Hz away is taken and one 300
  // Hz away is not, whatever FindSpot accepted.
  if (entryEmpty() && FQuestions->FindSpot(freq, Tolerance, spot) && !spot.Call.isEmpty() && entryEmpty() &&
      Distance(spot.FreqHz, freq) < quint64(Tolerance)) {
    emit SpotPicked(spot);
  }
}

void TMainFormRadio::SendRadioInfo(TTrxData* Radio)
{
  TRadioInfo info;
  info.StationName = GetLocalHostName();
  info.RadioNr = Radio->NumberRadio();
  info.FreqHz = Radio->TrxFreqRx();
  info.TxFreqHz = Radio->TrxFreqTx();
  info.Mode = Radio->TrxModeName();
  info.OpCall = MyData.GetCallsign();
  info.Antenna = MyData.GetAntenna();
  info.Rotors = GetActiveRotorName();
  try {
    SendUDPString(BroadcastSettings.RadioAddress_Send_N1MM, BroadcastSettings.RadioPort_Send_N1MM, RadioInfoText(info));
  } catch (const ESocketError& E) {
    // Sent on every tuning step: a box each time would bury the operator.
    qWarning("RadioInfo not sent: %s", E.what());
  }
}

void TMainFormRadio::ActiveRadioChanged(TTrxData* Radio, quint32 ChangedData)
{
  const quint64 tx = Radio->TrxFreqTx();
  // The profile lookup gets MHz, so 14025000 Hz is passed as 14.025. The index is set before the
  // signal below, so its receivers already find the new one.
  MyData.BandProfileIndex = GetProfileIndexForFreq(double(tx) / 1000000.0);
  SaveLastFreqAndMode(Radio->TrxModeName(), tx);
  emit ActiveRadioReported(Radio, ChangedData);
}

int TMainFormRadio::ToleranceFor(const TTrxData* Radio) const
{
  const QString group = Radio->TrxDXCCMode();
  if (group == QLatin1String("PHONE")) {
    return TuneTolerance.Phone;
  }
  if (group == QLatin1String("DIGITAL")) {
    return TuneTolerance.Digital;
  }
  return TuneTolerance.CW;
}

void TMainFormRadio::ReadTuneTolerance()
{
  const TQZIniFile* main = MainIniFile();
  if (!main) {
    TuneTolerance = TTuneTolerance();
    return;
  }
  const QString section = QStringLiteral("SpotMachine");
  TuneTolerance.CW = main->ReadInteger(section, QStringLiteral("CWTuneValue"), 300);
  TuneTolerance.Phone = main->ReadInteger(section, QStringLiteral("PhoneTuneValue"), 300);
  TuneTolerance.Digital = main->ReadInteger(section, QStringLiteral("DigitalTuneValue"), 300);
}

bool TMainFormRadio::IsActiveOrAny(int NumberRadio) const
{
  // Zero passes even without a pair; another number needs the pair and must be that of the active
  // radio.
  return NumberRadio == 0 || (Trx() && Trx()->Active()->NumberRadio() == NumberRadio);
}

void TMainFormRadio::GlobalTxOnChangeProc(int NumberRadio)
{
  if (Running() && IsActiveOrAny(NumberRadio)) {
    emit ActiveTxChanged();
  }
}

void TMainFormRadio::GlobalModeChangeProc(int NumberRadio)
{
  if (Running() && IsActiveOrAny(NumberRadio)) {
    emit ActiveModeChanged();
  }
}

void TMainFormRadio::GlobalBandChangeProc(int NumberRadio)
{
  if (!Running()) {
    return;
  }
  if (IsActiveOrAny(NumberRadio)) {
    emit ActiveBandChanged();
  }
  // This part does not depend on the active radio: a change on radio 2 while 1 is active emits
  // RadioBandChanged(2) but no ActiveBandChanged. Zero announces both radios, and BandChanged
  // follows once.
  for (int radio = 1; radio <= 2; ++radio) {
    if (NumberRadio == 0 || NumberRadio == radio) {
      emit RadioBandChanged(radio);
    }
  }
  emit BandChanged();
}

// ---- Connections

void TMainFormRadio::ReInitCAT(int NumberRadio, bool ReInit)
{
  // With ReInit false only a radio still at ctUnopened is opened, so an existing connection is not
  // interrupted.
  if (Trx() && (ReInit || Trx()->GetData(NumberRadio)->CATType == ctUnopened)) {
    DeinitCAT(NumberRadio);
    InitCAT(NumberRadio);
  }
}

void TMainFormRadio::InitCAT(int NumberRadio)
{
  if (!Trx()) {
    return;
  }
  TTrxData* radio = Trx()->GetData(NumberRadio);
  radio->OpenRadio();
  radio->OpenCwPtt();
  Trx()->ReactivateDigitalWindow();
}

void TMainFormRadio::DeinitCAT(int NumberRadio)
{
  if (!Trx()) {
    return;
  }
  SetFreqLocked(Trx()->FreqLock(), false);
  TTrxData* radio = Trx()->GetData(NumberRadio);
  radio->CloseCwPtt();
  radio->CloseRadio();
}

bool TMainFormRadio::SwitchRadioCATType(int Command)
{
  if (Command < FirstCATCommand || Command > LastCATCommand || Command % CATCommandStep != 0) {
    return false;
  }
  // Commands alternate between the radios, two steps to a type: 535 gives step 7, so radio 2 and
  // type 3, while 500 gives step 0, so radio 1 and type 0.
  const int step = (Command - FirstCATCommand) / CATCommandStep;
  const int radio = step % 2 == 0 ? 1 : 2;
  const int type = step / 2;
  emit BackEndOpening(QStringLiteral("Opening CAT: ") + GetCATTypeName(type));
  WriteRadioCATType(radio, type);
  // ReInit must be true here, or a radio that is already open would stay on its old back end.
  ReInitCAT(radio, true);
  emit BackEndOpened();
  return true;
}

void TMainFormRadio::SelectRadioBackEnd(const QString& Name)
{
  // The position of a name is its type number, so the order must not change. Hamlib is at 4, which
  // gives 500 + 4 * 10 = 540 for radio 1 and 545 for radio 2; SwitchRadioCATType turns 545 back
  // into radio 2 and type 4.
  static const std::array<QString, 6> Names = {QStringLiteral("No Radio"), QStringLiteral("RovAD"),
                                               QStringLiteral("OmniRig"),  QStringLiteral("TCI"),
                                               QStringLiteral("Hamlib"),   QStringLiteral("Flrig")};
  const auto found = std::find(Names.begin(), Names.end(), Name);
  if (found == Names.end() || !Trx()) {
    return;
  }
  const int radioOffset = Trx()->Active()->NumberRadio() == 2 ? CATCommandStep : 0;
  SwitchRadioCATType(FirstCATCommand + int(found - Names.begin()) * 2 * CATCommandStep + radioOffset);
}

// The type goes into the radio's settings file on disk (or the view's
// store when it is that file), where the next opening reads it.
void TMainFormRadio::WriteRadioCATType(int NumberRadio, int CATType)
{
  const QString fileName = RadioSettingsFileName(NumberRadio);
  const QString section = RadioCATSection(NumberRadio);
  TQZIniFile* view = ViewIniFile();
  // When the view is open on the same file its own store is written, since a second store would
  // leave the open one with the old type.
  if (view && view->FileName() == fileName) {
    view->WriteInteger(section, QStringLiteral("CATType"), CATType);
    return;
  }
  TQZIniFile file(fileName);
  file.WriteInteger(section, QStringLiteral("CATType"), CATType);
  file.SaveIfChanged();
}
