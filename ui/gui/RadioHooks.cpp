#include "ui/gui/RadioHooks.h"

#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "controls/gui/EditQZ.h"
#include "station/MainFormRadio.h"
#include "ui/EntryRadio.h"
#include "ui/MainFormHooks.h"
#include "ui/QSOEntryHooks.h"
#include "ui/StartupReport.h"
#include "ui/gui/QSOEntryForm.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// Alive from the main form's CreateTrx step to its FreeTrx step.
std::unique_ptr<TMainFormRadio> MainRadio;

// The grab-focus timer: single shot, so the focus comes back one period
// after the last tuning step. A child of the main form, gone with it.
QPointer<QTimer> GrabFocusTimer;
int GrabFocusIntervalMs = 100;

bool EntryChecked(const char* Item)
{
  const TQSOEntryForm* entry = QSOEntryForm();
  return entry && entry->IsChecked(QLatin1String(Item));
}

void RefreshEntry()
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->GlobalCatProc();
  }
}

void ShowEntryRadioMenu()
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->SetRadioMenu();
  }
}

void FocusEntry()
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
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

// The windows the radio reports reach: the QSO entry (the contest window
// and the spot windows are not built yet) and the wait window.
TRadioFormHooks WindowHooks()
{
  TRadioFormHooks hooks;
  hooks.EntryCatProc = [](TTrxData*, quint32) { RefreshEntry(); };
  hooks.EntryModeChangeProc = [] {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->ModeChangeProc();
    }
  };
  hooks.EntryBandChangeProc = [] {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->BandChangeProc();
    }
  };
  hooks.AutoInsertCallToSpot = [] { return EntryChecked("AutoInsertCallToSpotMenu"); };
  hooks.AutoClearCallField = [] { return EntryChecked("AutoClearCallFieldMenu"); };
  hooks.ActiveCallWindowExists = [] { return QSOEntryForm() != nullptr; };
  hooks.InsertLocalSpot = [](const QString& Call, const QString& Mode, quint64 FreqHz) {
    CallHook(QSOEntryHooks().AddLocalSpot, Call, Mode, FreqHz);
  };
  hooks.RestartGrabFocusTimer = RestartGrabFocusTimer;
  hooks.ShowWait = [](const QString& Text) { ShowWaitForm(Text, false); };
  hooks.CloseWait = [] { HideWaitForm(); };
  return hooks;
}

void WithRadio(void (TMainFormRadio::*Step)())
{
  if (MainRadio) {
    (MainRadio.get()->*Step)();
  }
}

void RegisterMainFormSteps()
{
  TMainFormHooks& hooks = MainFormHooks();
  hooks.CreateTrx = [] {
    MainRadio = std::make_unique<TMainFormRadio>(WindowHooks());
    MainRadio->CreateTrx();
  };
  hooks.FreeTrx = [] {
    WithRadio(&TMainFormRadio::FreeTrx);
    MainRadio.reset();
  };
  // Radios opened while a view is applied tell no window (the program is
  // not running then): the entry's menu learns their back ends here.
  hooks.RestoreTrx = [](bool AtStartup) {
    if (MainRadio) {
      MainRadio->RestoreTrx(AtStartup);
      ShowEntryRadioMenu();
    }
  };
  hooks.StopTrx = [](bool Closing) {
    if (MainRadio) {
      MainRadio->StopTrx(Closing);
    }
  };
  hooks.StartTrxTimers = [] { WithRadio(&TMainFormRadio::StartTrxTimers); };
  hooks.StopTrxTimers = [] { WithRadio(&TMainFormRadio::StopTrxTimers); };
  hooks.RefreshTrxWindows = [] { WithRadio(&TMainFormRadio::RefreshTrxWindows); };
}

void RegisterEntryRadioMenu()
{
  TQSOEntryHooks& hooks = QSOEntryHooks();
  hooks.SetActiveRadio = [](int Radio) {
    if (MainRadio) {
      MainRadio->SetActiveRadio(Radio);
    }
  };
  hooks.SelectRadioBackEnd = [](const QString& BackEnd) {
    if (MainRadio) {
      MainRadio->SelectRadioBackEnd(BackEnd);
    }
  };
  hooks.SetGrabFocus = [](bool On, int IntervalMs) {
    GrabFocusIntervalMs = IntervalMs;
    if (MainRadio) {
      MainRadio->IsGrabFocusOnChangeFreq = On;
    }
  };
}

void RegisterRadioReports()
{
  TTrxHooks& hooks = TrxHooks();
  hooks.AddStartupLine = AddStartupMessage;
  hooks.SetRadioMenu = ShowEntryRadioMenu;
  hooks.ActiveRadioChanged = [] {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->SetDateTimerTimer();
      entry->GlobalCatProc();
      entry->SetRadioMenu();
    }
  };
  hooks.CATLinkChanged = [](TTrxData* Radio) {
    if (Trx() && Radio == Trx()->Active()) {
      ShowEntryRadioMenu();
      RefreshEntry();
    }
  };
}

}  // namespace

void RegisterRadioHooks()
{
  RegisterMainFormSteps();
  RegisterEntryRadio();
  RegisterEntryRadioMenu();
  RegisterRadioReports();
  RegisterRadioServices();
}
