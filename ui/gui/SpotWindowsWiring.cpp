#include "ui/gui/SpotWindowsWiring.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "spots/gui/SendSpotForm.h"
#include "spots/gui/SpotMachineForm.h"
#include "ui/HotKeyCommands.h"
#include "ui/TranslateKeyToLatin.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/SpotHooks.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The mode of the QSO being worked and the own locator, from the QSO entry
// or the contest window; other windows give no values.
TSpotInfoValues InfoValuesOfActiveCall()
{
  TSpotInfoValues values;
  const TActiveCallWindow kind = ActiveCall().FormKind();
  if (kind == acwQSOEntry || kind == acwContest) {
    values.Mode = ActiveCall().Mode();
    values.MyLocator = MyData.GetLocator();
  }
  return values;
}

TSendSpotFormContext SendSpotContext()
{
  TSendSpotFormContext context;
  if (TSpotMachineForm* machine = SpotMachineForm()) {
    context.Machine = &machine->Machine();
  }
  if (TMainForm* form = RunningMainForm()) {
    context.MainIni = form->MainIni();
    context.ViewIni = form->ViewIni();
    context.MainFormKey = [form](QKeyEvent* Event) { FormKeyDown(form, *Event); };
  }
  context.ActiveCall = [] { return ActiveCall().Call(); };
  context.ActiveFreqHz = [] { return ActiveCall().Freq(); };
  context.InfoValues = InfoValuesOfActiveCall;
  context.FilterCallKeys = [](QLineEdit* Edit) { TLatinKeyFilter::Install(Edit, lkmCall); };
  return context;
}

// Opens the send-spot window (or brings it up) with Way chosen.
bool OpenSendSpot(int Way)
{
  const auto& openWindow = HotKeyCommandHooks().WindowMenuClick;
  if (!openWindow || !openWindow(QStringLiteral("SendSpotMenu")) || TSendSpotForm::Instance() == nullptr) {
    return false;
  }
  TSendSpotForm::Instance()->SetWay(Way);
  return true;
}

}  // namespace

void RegisterSpotWindows()
{
  RegisterSendSpotForm(SendSpotContext);
  THotKeyCommandHooks& hotKeys = HotKeyCommandHooks();
  for (int way = sswLocal; way <= sswTelnet3; ++way) {
    hotKeys.Commands[80 + way] = [way] { return OpenSendSpot(way); };
  }
}
