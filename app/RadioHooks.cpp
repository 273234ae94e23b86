#include "app/RadioHooks.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "app/BandMapHooks.h"
#include "app/CompanionHooks.h"
#include "app/ContestRegistration.h"
#include "app/FreqRotorHooks.h"
#include "app/SpotHooks.h"
#include "contest/ContestCfg.h"
#include "contest/gui/ContestMainForm.h"
#include "controls/gui/EditQZ.h"
#include "digital/JTActiveCalls.h"
#include "digital/UseExtPrograms.h"
#include "digital/gui/DigitalForm.h"
#include "digital/gui/RadioSpectrumForm.h"
#include "refdata/gui/BeaconsForm.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/LogCat.h"
#include "station/MainFormRadio.h"
#include "station/OmniRigServer.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "station/gui/CWForm.h"
#include "station/gui/FreqForm.h"
#include "ui/CWServerLink.h"
#include "ui/EntryRadio.h"
#include "ui/InsertSpot.h"
#include "ui/StartupReport.h"
#include "ui/gui/ExtProgMenu.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainMenuCommands.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

// The active radio's transmit state for other threads, kept by the main
// thread at every transmit change.
std::atomic<bool> ActiveRadioTransmitting{false};

// The grab-focus timer: single shot, so the focus comes back one period
// after the last tuning step. A child of the main form, gone with it.
QPointer<QTimer> GrabFocusTimer;
int GrabFocusIntervalMs = 100;

// Runs Action with the QSO entry when the window exists.
template <class TAction>
void WithEntry(TAction&& Action)
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    Action(*entry);
  }
}

// Runs Action with the main form's radios while they exist.
template <class TAction>
void WithRadio(TAction&& Action)
{
  const TMainForm* form = RunningMainForm();
  if (TMainFormRadio* radio = form != nullptr ? form->MainRadio() : nullptr) {
    Action(*radio);
  }
}

// A menu item checked in the contest window or in the QSO entry window,
// each looked at only while it is open.
bool EntryOrContestChecked(const char* Item)
{
  const TQSOEntryForm* entry = QSOEntryForm();
  if (entry != nullptr && entry->IsChecked(QLatin1String(Item))) {
    return true;
  }
  const TContestMainForm* contest = OpenContestForm();
  const QAction* action = contest != nullptr ? contest->findChild<QAction*>(QLatin1String(Item)) : nullptr;
  return action != nullptr && action->isChecked();
}

// The call of the contest window or the QSO entry (the stored call while
// neither is open), with the frequency at which it was taken.
bool EntryCallOf(TEntryCall& Call)
{
  const TActiveCall& active = ActiveCall();
  Call.Call = active.GetQSOEntryCall();
  Call.FreqHz = active.QSOEntryCallFreq();
  Call.FromSpot = active.QSOEntryCallFromSpot();
  return true;
}

// The general spot nearest to FreqHz within Tolerance that is younger than
// the band map's spot lifetime, coloured or not.
bool FindSpotNear(quint64 FreqHz, int Tolerance, TSpotPick& Spot)
{
  TSpotMachineForm* form = SpotMachineForm();
  if (form == nullptr) {
    return false;
  }
  const TSpotMachine& machine = form->Machine();
  const TSpot found = machine.SpotsData.FindSpotsFromFreq(FreqHz, quint32(std::max(Tolerance, 0)),
                                                          machine.Settings().BandMapTimeLifeSpot(), false);
  Spot.Call = found.GetDXCall();
  Spot.Info = found.GetInfo();
  Spot.Mode = found.GetMode();
  Spot.FreqHz = found.Freq;
  return !Spot.Call.isEmpty();
}

void RefreshEntry()
{
  WithEntry(std::mem_fn(&TQSOEntryForm::GlobalCatProc));
}

void ShowEntryRadioMenu()
{
  WithEntry(std::mem_fn(&TQSOEntryForm::SetRadioMenu));
}

// The call field of the contest window while it is open, else the QSO
// entry's, takes the focus.
void FocusEntry()
{
  if (TContestMainForm* contest = OpenContestForm()) {
    contest->raise();
    contest->activateWindow();
    contest->FocusCallEdit();
  } else if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->raise();
    entry->activateWindow();
    entry->CallEdit->setFocus();
  }
}

void RestartGrabFocusTimer()
{
  if (GrabFocusTimer == nullptr) {
    QWidget* mainForm = ApplicationMainForm();
    if (mainForm == nullptr) {
      return;
    }
    GrabFocusTimer = new QTimer(mainForm);
    GrabFocusTimer->setSingleShot(true);
    QObject::connect(GrabFocusTimer, &QTimer::timeout, FocusEntry);
  }
  GrabFocusTimer->start(GrabFocusIntervalMs);
}

}  // namespace

// ---- What the settings and the maps ask of the radios

quint64 TProgramRadioServices::ActiveFreqRx() const
{
  return Trx() != nullptr ? Trx()->Active()->TrxFreqRx() : quint64(0);
}

int TProgramRadioServices::GetProfileIndexForFreq(double FreqMHz) const
{
  return ::GetProfileIndexForFreq(FreqMHz);
}

bool TProgramRadioServices::GetProfileForFreq(int Index, TProfileStation& Station) const
{
  TProfileForFreq profile;
  if (!::GetProfileForFreq(Index, profile)) {
    return false;
  }
  Station = {profile.Callsign, profile.Operator, profile.Name,  profile.QTH,   profile.Locator, profile.State,
             profile.County,   profile.IOTA,     profile.WFF,   profile.Trcvr, profile.Antenna, profile.Power,
             profile.User1,    profile.User2,    profile.User3, profile.UseGPS};
  return true;
}

void TProgramRadioServices::ShowFreqLockSign(bool Locked) const
{
  if (TFreqForm* form = FreqForm()) {
    form->ShowLockSign(Locked);
  }
}

// ---- What the radios ask

bool TProgramRadioQuestions::DigitalWindowActive() const
{
  return DigitalForm() != nullptr && DigitalForm()->Terminal().ActiveDigital();
}

bool TProgramRadioQuestions::ExtProgIsDigital() const
{
  return ExtProgModeInUse() == QLatin1String("DIGITAL");
}

bool TProgramRadioQuestions::UseExternalProgram() const
{
  return ExtProgInUse();
}

bool TProgramRadioQuestions::ExtProgMode(TExtProgMode& Mode) const
{
  const TExtProgData* link = ActiveExtProg();
  if (link == nullptr) {
    return false;
  }
  Mode.UseModeFromExtProg = link->UseModeFromExtProg();
  Mode.Mode = link->Mode();
  Mode.ModeTrx = link->ModeTrx();
  return true;
}

QStringList TProgramRadioQuestions::ContestModeList() const
{
  return ::ContestModeList();
}

bool TProgramRadioFormQuestions::EntryCall(TEntryCall& Call) const
{
  return EntryCallOf(Call);
}

bool TProgramRadioFormQuestions::AutoInsertCallToSpot() const
{
  return EntryOrContestChecked("AutoInsertCallToSpotMenu");
}

bool TProgramRadioFormQuestions::AutoClearCallField() const
{
  return EntryOrContestChecked("AutoClearCallFieldMenu");
}

// An open contest window picks up spots whatever the entry's item says.
bool TProgramRadioFormQuestions::AutoInsertSpot() const
{
  const TQSOEntryForm* entry = QSOEntryForm();
  return OpenContestForm() != nullptr || (entry != nullptr && entry->IsChecked(QStringLiteral("AutoInsertSpotMenu")));
}

bool TProgramRadioFormQuestions::ActiveCallWindowExists() const
{
  return QSOEntryForm() != nullptr || OpenContestForm() != nullptr;
}

bool TProgramRadioFormQuestions::FindSpot(quint64 FreqHz, int Tolerance, TSpotPick& Spot) const
{
  return FindSpotNear(FreqHz, Tolerance, Spot);
}

// ---- What follows the radios

namespace {

// The QSO entry (or the contest window) follows the active radio.
void ConnectEntry(TMainFormRadio& Radio)
{
  QObject::connect(&Radio, &TMainFormRadio::ActiveRadioReported, [](TTrxData*, quint32) {
    FreqWindowCatProc();
    ClusterWindowCatProc();
    RadioSpectrumCatProc();
    BeaconsCatProc();
    RefreshEntry();
  });
  // A new band or mode empties the decodes list.
  QObject::connect(&Radio, &TMainFormRadio::ActiveModeChanged, [] {
    FreqWindowModeChangeProc();
    if (TDigitalForm* digital = DigitalForm()) {
      digital->ModeChangeProc();
    }
    JTClearDecodes();
    WithEntry(std::mem_fn(&TQSOEntryForm::ModeChangeProc));
    ContestWindowModeChange();
  });
  QObject::connect(&Radio, &TMainFormRadio::ActiveBandChanged, [] {
    WithEntry(std::mem_fn(&TQSOEntryForm::BandChangeProc));
    ContestWindowBandChange();
    ClusterWindowBandChange();
    JTClearDecodes();
  });
  // As a call from a spot: no frequency, no focus move.
  QObject::connect(&Radio, &TMainFormRadio::EntryCallToClear,
                   [] { ActiveCall().SetQSOEntryCallData(QString(), 0, false, true); });
  QObject::connect(&Radio, &TMainFormRadio::FocusWanted, RestartGrabFocusTimer);
  QObject::connect(&Radio, &TMainFormRadio::LocalSpot, [](const QString& Call, const QString& Mode, quint64 FreqHz) {
    InsertLocalSpot(Call, Mode, FreqHz);
  });
  // A spot the radio was tuned to goes into the entry without tuning.
  QObject::connect(&Radio, &TMainFormRadio::SpotPicked, [](const TSpotPick& Spot) {
    InsertSpot(Spot.Call, Spot.Info, qint64(Spot.FreqHz), Spot.Mode, false);
  });
}

// The band maps, the digital window, the CW window, HamCAP and the wait
// window.
void ConnectFollowers(TMainFormRadio& Radio)
{
  // The digital window's caption and spectrum scale follow the dial.
  QObject::connect(&Radio, &TMainFormRadio::ActiveRxFreqChanged, [](quint64) {
    if (TDigitalForm* digital = DigitalForm()) {
      digital->Terminal().RxFreqChangeProc();
    }
  });
  QObject::connect(&Radio, &TMainFormRadio::FreqOrSplitChanged, BandMapsCatProc);
  QObject::connect(&Radio, &TMainFormRadio::RadioBandChanged, BandMapsBandChange);
  QObject::connect(&Radio, &TMainFormRadio::BandChanged, HamCAPChangeBand);
  QObject::connect(&Radio, &TMainFormRadio::ActiveTxChanged, [] {
    ActiveRadioTransmitting = Trx() != nullptr && Trx()->Active()->TxOn();
    if (TCWForm* form = CWForm()) {
      form->TxOnChangeProc();
    }
  });
  QObject::connect(&Radio, &TMainFormRadio::BackEndOpening, [](const QString& Text) { ShowWaitForm(Text, false); });
  QObject::connect(&Radio, &TMainFormRadio::BackEndOpened, [] { HideWaitForm(); });
}

// The switch of the active radio: the digital window's modem around it, the
// QSO entry's radio fields, the CW window's radio view and the radio
// spectrum window after it.
void ConnectPair(TTrx& Pair)
{
  QObject::connect(&Pair, &TTrx::DigitalModemSwitch, [](bool On) {
    if (TDigitalForm* digital = DigitalForm()) {
      digital->SetActiveDigital(On);
    }
  });
  QObject::connect(&Pair, &TTrx::ActiveChanged, [] {
    WithEntry([](TQSOEntryForm& Entry) {
      Entry.SetDateTimerTimer();
      Entry.GlobalCatProc();
      Entry.SetRadioMenu();
    });
    if (TCWForm* form = CWForm()) {
      form->CWView();
    }
    RadioSpectrumRadioChanged();
  });
}

// One radio's reports: the start-up window, the CW keying server, the radio
// menus, the TCI menu item, its panorama's spots and its CW speed.
void ConnectRadio(TMainForm& Form, TTrxData& Radio)
{
  QObject::connect(&Radio, &TTrxData::StartupLine, AddStartupMessage);
  // Sent on the thread that asks (the CW send thread too).
  QObject::connect(&Radio, &TTrxData::CWServerCommand, [](const QString& Command) {
    if (TCWServerLink* link = CWServerLink()) {
      link->SendCommandToCWServer(Command);
    }
  });
  QObject::connect(&Radio, &TTrxData::BackEndChanged, &Form, [&Form] {
    ShowEntryRadioMenu();
    SetRadioMenu(Form);
  });
  QObject::connect(&Radio, &TTrxData::CATLinkChanged, [&Radio] {
    if (Trx() && &Radio == Trx()->Active()) {
      ShowEntryRadioMenu();
      RefreshEntry();
    }
  });
  // The main form's "TCIRadio<n>Menu" item is ticked while the TCI link is
  // up.
  const QString tciItem = QStringLiteral("TCIRadio%1Menu").arg(Radio.NumberRadio() == 2 ? 2 : 1);
  QObject::connect(&Radio, &TTrxData::LinkUpChanged, &Form, [&Form, tciItem](bool Up) {
    if (QAction* item = Form.findChild<QAction*>(tciItem)) {
      item->setChecked(Up);
    }
  });
  // A spot clicked on the panorama: the radio is already there.
  QObject::connect(&Radio, &TTrxData::PanoramaSpotClicked, [](const QString& Call, quint64 FreqHz) {
    InsertSpot(Call, QString(), qint64(FreqHz), QString(), false);
  });
  // The CW window shows the speed the active radio keys at, unless the
  // radio keys through a CW port of its own.
  QObject::connect(&Radio, &TTrxData::KeySpeedReported, [&Radio](int Speed) {
    TCWForm* form = CWForm();
    const TTrxData* active = Trx() != nullptr ? Trx()->Active() : nullptr;
    if (form != nullptr && active == &Radio && !Radio.CWPortOpened()) {
      form->SetSpeedQuietly(Speed);
    }
  });
}

}  // namespace

void TProgramRadioLinks::Connect(TMainForm& Form, TMainFormRadio& Radio)
{
  ConnectEntry(Radio);
  ConnectFollowers(Radio);
  if (TTrx* pair = Trx()) {
    ConnectPair(*pair);
    ConnectRadio(Form, *pair->GetData(1));
    ConnectRadio(Form, *pair->GetData(2));
  }
}

namespace {

void RegisterRadioReports()
{
  // OmniRig set-ups are served by the own serial CAT engine.
  RegisterOmniRigEngine();
}

}  // namespace

void RadioSetupClosed(int NumberRadio, bool Reopen)
{
  WithRadio([NumberRadio, Reopen](TMainFormRadio& Radio) {
    if (Reopen) {
      Radio.ReInitCAT(NumberRadio, true);
    }
    Radio.SetActiveFromView();
  });
  // The CW window keys the way the saved settings say from now on.
  if (TCWForm* form = CWForm(); form != nullptr && Reopen) {
    form->CWView();
  }
}

void SetGrabFocusOnChangeFreq(bool On, int IntervalMs)
{
  GrabFocusIntervalMs = IntervalMs;
  WithRadio([On](TMainFormRadio& Radio) { Radio.IsGrabFocusOnChangeFreq = On; });
}

void TMainEntryRadio::SetActiveRadio(int Radio)
{
  WithRadio([Radio](TMainFormRadio& Main) { Main.SetActiveRadio(Radio); });
}

void TMainEntryRadio::SelectRadioBackEnd(const QString& BackEnd)
{
  WithRadio([&BackEnd](TMainFormRadio& Main) { Main.SelectRadioBackEnd(BackEnd); });
}

void TMainEntryRadio::SetGrabFocus(bool On, int IntervalMs)
{
  SetGrabFocusOnChangeFreq(On, IntervalMs);
}

bool ActiveRadioTransmits()
{
  return ActiveRadioTransmitting;
}

void RegisterRadioHooks()
{
  RegisterRadioReports();
  static const TProgramRadioServices services;
  SetRadioServices(&services);
}
