#include "app/RadioHooks.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "app/BandMapHooks.h"
#include "app/CompanionHooks.h"
#include "app/ContestRegistration.h"
#include "app/FreqRotorHooks.h"
#include "app/SpotHooks.h"
#include "contest/gui/ContestMainForm.h"
#include "controls/gui/EditQZ.h"
#include "digital/JTActiveCalls.h"
#include "digital/gui/DigitalForm.h"
#include "digital/gui/RadioSpectrumForm.h"
#include "refdata/gui/BeaconsForm.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/LogCat.h"
#include "station/MainFormRadio.h"
#include "station/OmniRigServer.h"
#include "station/Rotor.h"
#include "station/TCI.h"
#include "station/gui/CWForm.h"
#include "ui/EntryRadio.h"
#include "ui/HotKeyCommands.h"
#include "ui/InsertSpot.h"
#include "ui/StartupReport.h"
#include "ui/gui/MainForm.h"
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

TRadioFormHooks WindowHooks()
{
  TRadioFormHooks hooks;
  hooks.EntryCatProc = [](TTrxData*, quint32) { RefreshEntry(); };
  hooks.EntryModeChangeProc = [] {
    WithEntry(std::mem_fn(&TQSOEntryForm::ModeChangeProc));
    ContestWindowModeChange();
  };
  hooks.EntryBandChangeProc = [] {
    WithEntry(std::mem_fn(&TQSOEntryForm::BandChangeProc));
    ContestWindowBandChange();
  };
  hooks.EntryCall = EntryCallOf;
  hooks.AutoInsertCallToSpot = [] { return EntryOrContestChecked("AutoInsertCallToSpotMenu"); };
  hooks.AutoClearCallField = [] { return EntryOrContestChecked("AutoClearCallFieldMenu"); };
  // An open contest window picks up spots whatever the entry's item says.
  hooks.AutoInsertSpot = [] {
    const TQSOEntryForm* entry = QSOEntryForm();
    return OpenContestForm() != nullptr || (entry != nullptr && entry->IsChecked(QStringLiteral("AutoInsertSpotMenu")));
  };
  // As a call from a spot: no frequency, no focus move.
  hooks.ClearEntryCall = [] { ActiveCall().SetQSOEntryCallData(QString(), 0, false, true); };
  hooks.ActiveCallWindowExists = [] { return QSOEntryForm() != nullptr || OpenContestForm() != nullptr; };
  hooks.FindSpot = FindSpotNear;
  hooks.InsertLocalSpot = [](const QString& Call, const QString& Mode, quint64 FreqHz) {
    InsertLocalSpot(Call, Mode, FreqHz);
  };
  hooks.RestartGrabFocusTimer = RestartGrabFocusTimer;
  // A spot the radio was tuned to goes into the entry without tuning.
  hooks.InsertSpot = [](const TSpotPick& Spot) {
    InsertSpot(Spot.Call, Spot.Info, qint64(Spot.FreqHz), Spot.Mode, false);
  };
  hooks.BandMapsCatProc = BandMapsCatProc;
  hooks.BandMapsBandChange = BandMapsBandChange;
  hooks.FollowerCatProc = [](TTrxData*, quint32) {
    FreqWindowCatProc();
    ClusterWindowCatProc();
    RadioSpectrumCatProc();
    BeaconsCatProc();
  };
  // A new band or mode empties the decodes list.
  hooks.BandChangeWindows = [] {
    ClusterWindowBandChange();
    JTClearDecodes();
  };
  hooks.HamCAPChangeBand = HamCAPChangeBand;
  hooks.ModeChangeWindows = [] {
    FreqWindowModeChangeProc();
    if (TDigitalForm* digital = DigitalForm()) {
      digital->ModeChangeProc();
    }
    JTClearDecodes();
  };
  // The digital window's caption and spectrum scale follow the dial.
  hooks.RxFreqWindows = [](quint64) {
    if (TDigitalForm* digital = DigitalForm()) {
      digital->Terminal().RxFreqChangeProc();
    }
  };
  hooks.TxOnChangeProc = [] {
    ActiveRadioTransmitting = Trx() != nullptr && Trx()->Active()->TxOn();
    if (TCWForm* form = CWForm()) {
      form->TxOnChangeProc();
    }
  };
  hooks.ActiveRotorName = GetActiveRotorName;
  hooks.ShowWait = [](const QString& Text) { ShowWaitForm(Text, false); };
  hooks.CloseWait = [] { HideWaitForm(); };
  return hooks;
}

namespace {

// The spot insertion tells the radio while it tunes to the spot, and the
// web-controlled rotors turn with a GET that shows its own errors.
void RegisterRadioUsers()
{
  SpotInsertHooks().SetBeforeInsertSpotChangeFreq = [](bool On) {
    WithRadio([On](TMainFormRadio& Radio) { Radio.BeforeInsertSpotChangeFreq = On; });
  };
  RotorHooks().HTTPGet = [](const QString& Address) { HTTPGetText(Address, 0, nullptr, true); };
}

void RegisterRadioReports()
{
  TTrxHooks& hooks = TrxHooks();
  hooks.AddStartupLine = AddStartupMessage;
  hooks.SetRadioMenu = ShowEntryRadioMenu;
  hooks.ActiveRadioChanged = [] {
    WithEntry([](TQSOEntryForm& Entry) {
      Entry.SetDateTimerTimer();
      Entry.GlobalCatProc();
      Entry.SetRadioMenu();
    });
    if (TCWForm* form = CWForm()) {
      form->CWView();
    }
  };
  hooks.CATLinkChanged = [](TTrxData* Radio) {
    if (Trx() && Radio == Trx()->Active()) {
      ShowEntryRadioMenu();
      RefreshEntry();
    }
  };
  // The radio-control keys step the active radio's transmit frequency.
  TTimersHooks& timers = TimersHooks();
  timers.TxFreq = [] {
    const TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
    return radio != nullptr ? radio->TrxFreqTx() : quint64(0);
  };
  timers.SetTxFreq = [](quint64 FreqHz) {
    if (TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr) {
      radio->SetTrxFreqTx(FreqHz);
    }
  };
  // OmniRig set-ups are served by the own serial CAT engine.
  RegisterOmniRigEngine();
  // The main form's "TCIRadio<n>Menu" item is ticked while radio n's TCI
  // link is up.
  TCIHooks().SetTCIMenu = [](int TrxNumber, bool Checked) {
    TMainForm* form = RunningMainForm();
    const QString name = QStringLiteral("TCIRadio%1Menu").arg(TrxNumber == 2 ? 2 : 1);
    if (QAction* item = form != nullptr ? form->findChild<QAction*>(name) : nullptr) {
      item->setChecked(Checked);
    }
  };
  // A spot clicked on a TCI radio's panorama: the radio is already there.
  TCIHooks().InsertSpot = [](const QString& Call, quint64 FreqHz) {
    InsertSpot(Call, QString(), qint64(FreqHz), QString(), false);
  };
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

bool SwitchRadioCATType(int Command)
{
  bool switched = false;
  WithRadio([Command, &switched](TMainFormRadio& Radio) { switched = Radio.SwitchRadioCATType(Command); });
  return switched;
}

void RegisterRadioHooks()
{
  RegisterRadioUsers();
  RegisterEntryRadio();
  RegisterRadioReports();
  RegisterRadioServices();
  HotKeyCommandHooks().SwitchRadioCATType = SwitchRadioCATType;
}
