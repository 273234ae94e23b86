#include "ui/gui/SpotWindowsWiring.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "online/HTTPSendThread.h"
#include "spots/gui/DXSummitForm.h"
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

// The values both spot windows take from the main window: its settings,
// its hot keys, the active call and the Latin call-key filter.
template <class TContext>
void FillMainFormValues(TContext& Context)
{
  if (TMainForm* form = RunningMainForm()) {
    Context.MainIni = form->MainIni();
    Context.ViewIni = form->ViewIni();
    Context.MainFormKey = [form](QKeyEvent* Event) { FormKeyDown(form, *Event); };
  }
  Context.ActiveCall = [] { return ActiveCall().Call(); };
  Context.FilterCallKeys = [](QLineEdit* Edit) { TLatinKeyFilter::Install(Edit, lkmCall); };
}

TSendSpotFormContext SendSpotContext()
{
  TSendSpotFormContext context;
  if (TSpotMachineForm* machine = SpotMachineForm()) {
    context.Machine = &machine->Machine();
  }
  FillMainFormValues(context);
  context.ActiveFreqHz = [] { return ActiveCall().Freq(); };
  context.InfoValues = InfoValuesOfActiveCall;
  return context;
}

TDXSummitFormContext DXSummitContext()
{
  TDXSummitFormContext context;
  FillMainFormValues(context);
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
  RegisterDXSummitForm(DXSummitContext);
  // The search runs on its own thread: no error box, the window says it failed.
  DXSummitHTTPGet() = [](const QString& URL) { return HTTPGetText(URL, 0, nullptr, false); };
  THotKeyCommandHooks& hotKeys = HotKeyCommandHooks();
  for (int way = sswLocal; way <= sswTelnet3; ++way) {
    hotKeys.Commands[80 + way] = [way] { return OpenSendSpot(way); };
  }
}
