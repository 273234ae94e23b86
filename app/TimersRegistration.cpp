#include "app/TimersRegistration.h"

#include "Utils/gui/FormState.h"
#include "app/CallbookHooks.h"
#include "app/CompanionHooks.h"
#include "app/DXInfoRegistration.h"
#include "logstore/LogDataModule.h"
#include "refdata/TimeSync.h"
#include "refdata/gui/ClockForm.h"
#include "station/MacroSettings.h"
#include "station/Trx.h"
#include "ui/StartupReport.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/PrevQSOForm.h"

#include <QApplication>

namespace {

TTrxData* ActiveRadio()
{
  return Trx() != nullptr ? Trx()->Active() : nullptr;
}

void SetActiveTxFreq(quint64 FreqHz)
{
  if (TTrxData* radio = ActiveRadio()) {
    radio->SetTrxFreqTx(FreqHz);
  }
}

void ShowMacroButtonCaptions(int ShiftState)
{
  SetMacroButtonCaptions(quint32(ShiftState));
}

}  // namespace

bool IsTopLevelFormOpen(const QString& FormName)
{
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == FormName && widget->isVisible()) {
      return true;
    }
  }
  return false;
}

bool TProgramTimersQuestions::IsFormOpen(const QString& FormName) const
{
  return IsTopLevelFormOpen(FormName);
}

std::unique_ptr<TThread> TProgramTimersQuestions::CreateRequestThread(const QString& Service, const QString& Call,
                                                                      bool ShowError)
{
  if (Service == cInetServiceClublog) {
    return NewClublogLookUp(Call, ShowError);
  }
  return NewCallbookLookUp(Service, Call, ShowError);
}

int TProgramTimersQuestions::ModifierKeys() const
{
  return int(GetModifierKeysState(false));
}

quint64 TProgramTimersQuestions::TxFreq() const
{
  const TTrxData* radio = ActiveRadio();
  return radio != nullptr ? radio->TrxFreqTx() : quint64(0);
}

QString TProgramTimersQuestions::OpenLogFile() const
{
  auto* mainForm = qobject_cast<TMainForm*>(ApplicationMainForm());
  TLogDataModule* module = mainForm ? mainForm->LogDataModule() : nullptr;
  return module != nullptr && module->LogBase.Active() ? module->LogBase.FileName() : QString();
}

void ConnectProgramTimers(TTimersZelqo& Timers)
{
  static TProgramTimersQuestions questions;
  Timers.SetQuestions(&questions);
  // A registration run again replaces the connections instead of doubling
  // them.
  Timers.disconnect();
  QObject::connect(&Timers, &TTimersZelqo::LookUpCleared, ClearCallbookWindows);
  QObject::connect(&Timers, &TTimersZelqo::LookUpCleared, ClearClublogWindow);
  QObject::connect(&Timers, &TTimersZelqo::InternetLookUpStarted, FollowLookedUpCall);
  QObject::connect(&Timers, &TTimersZelqo::WaitLine, AddStartupMessage);
  QObject::connect(&Timers, &TTimersZelqo::LocalLookUpDue, FindServiceUser);
  QObject::connect(&Timers, &TTimersZelqo::LocalLookUpDue, StartPrevQSOSearchOfOpenForm);
  QObject::connect(&Timers, &TTimersZelqo::ShiftStateChanged, ShowMacroButtonCaptions);
  QObject::connect(&Timers, &TTimersZelqo::TxFreqStepped, SetActiveTxFreq);
  QObject::connect(&Timers, &TTimersZelqo::TimeSyncDue,
                   [](const QString& Server) { SynchronizeTimeWithServer(Server, ShowTimeSyncHint); });
  QObject::connect(&Timers, &TTimersZelqo::SolarIndexDue, FetchSolarIndex);
}
