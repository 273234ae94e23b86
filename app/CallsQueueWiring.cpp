#include "app/CallsQueueWiring.h"

#include "Utils/GlobalTypes.h"
#include "app/ContestRegistration.h"
#include "contest/gui/ContestMainForm.h"
#include "controls/gui/EditQZ.h"
#include "station/Trx.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"

#include <QKeyEvent>

namespace {

quint64 ActiveReceiveFreqHz()
{
  TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  return radio != nullptr ? radio->TrxFreqRx() : 0;
}

bool FocusContestCall()
{
  TContestMainForm* contest = OpenContestForm();
  if (contest == nullptr || !contest->isVisible()) {
    return false;
  }
  contest->activateWindow();
  contest->FocusCallEdit();
  return true;
}

bool FocusEntryCall()
{
  TQSOEntryForm* entry = QSOEntryForm();
  if (entry == nullptr || !entry->isVisible()) {
    return false;
  }
  entry->activateWindow();
  entry->CallEdit->setFocus();
  return true;
}

}  // namespace

void RegisterCallsQueueHooks()
{
  TCallsQueueHooks& hooks = CallsQueueHooks();
  hooks.HandCallToEntry = [](const QString& Call) {
    ActiveCall().SetQSOEntryCallData(Call, ActiveReceiveFreqHz(), true, true);
  };
  hooks.FocusContestCall = FocusContestCall;
  hooks.FocusEntryCall = FocusEntryCall;
  hooks.MainKeyDown = [](QKeyEvent* Event) {
    if (TMainForm* form = RunningMainForm()) {
      FormKeyDown(form, *Event);
    }
  };
}
