#include "app/SpotWindowsWiring.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/TranslateKeyToLatin.h"
#include "app/SpotHooks.h"
#include "contest/gui/ContestMainForm.h"
#include "logstore/FieldTags.h"
#include "logstore/LogDataModule.h"
#include "refdata/gui/BareToolForm.h"
#include "spots/gui/BandReviewForm.h"
#include "spots/gui/DXSummitForm.h"
#include "spots/gui/MySpotsForm.h"
#include "spots/gui/SendSpotForm.h"
#include "spots/gui/SpotMachineForm.h"
#include "spots/gui/TelnetForm.h"
#include "ui/HotKeyCommands.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace {

// The values of the current log record (the log window set the active call).
TSpotInfoValues InfoValuesOfLogRecord()
{
  TSpotInfoValues values;
  TLogDataModule* module = ModuleOfMainForm();
  if (module == nullptr) {
    return values;
  }
  const auto field = [module](const char* Name) {
    const TLogField* found = module->LogDataSet.FindField(QLatin1String(Name));
    return found != nullptr ? found->AsString() : QString();
  };
  values = {field("Mode"), field("SubMode"), field("WWLoc"), field("MyLocator"), field("PropagationMode"),
            field("RSTR"), field("RSTS"),    field("Info")};
  return values;
}

// The QSO entry's lines of the log fields, with the active call's mode and
// the own locator.
TSpotInfoValues InfoValuesOfQSOEntry()
{
  TSpotInfoValues values;
  values.Mode = ActiveCall().Mode();
  values.MyLocator = MyData.GetLocator();
  if (const TQSOEntryForm* entry = QSOEntryForm()) {
    const auto line = [entry](const char* Name) {
      return entry->GetTextFromEditForLogField(GetFieldTagIndex(QLatin1String(Name)));
    };
    values.WWLoc = line("WWLoc");
    values.PropMode = line("PropagationMode");
    values.RSTR = line("RSTR");
    values.RSTS = line("RSTS");
    values.Info = line("Info");
  }
  return values;
}

// The contest window gives the mode, the own locator and its note as info.
TSpotInfoValues InfoValuesOfContest()
{
  TSpotInfoValues values;
  values.Mode = ActiveCall().Mode();
  values.MyLocator = MyData.GetLocator();
  TMainForm* form = RunningMainForm();
  if (const auto* contest =
          form != nullptr ? dynamic_cast<TContestMainForm*>(form->FormVariable(QStringLiteral("ContestMain")).data())
                          : nullptr) {
    values.Info = contest->NoteEditContest->text();
  }
  return values;
}

// The values of the comment template's macros, from the window that set the
// active call; other windows give none.
TSpotInfoValues InfoValuesOfActiveCall()
{
  switch (ActiveCall().FormKind()) {
    case acwGrid:
      return InfoValuesOfLogRecord();
    case acwQSOEntry:
      return InfoValuesOfQSOEntry();
    case acwContest:
      return InfoValuesOfContest();
    default:
      return {};
  }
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

TTelnetFormContext TelnetContext()
{
  TTelnetFormContext context;
  if (TSpotMachineForm* machine = SpotMachineForm()) {
    context.Machine = &machine->Machine();
  }
  if (TMainForm* form = RunningMainForm()) {
    context.ViewIni = form->ViewIni();
    context.MainFormKey = [form](QKeyEvent* Event) { FormKeyDown(form, *Event); };
  }
  context.WindowsLocked = ToolWindowsLocked;
  return context;
}

// The "Band review windows..." menu: the one holding its opening item.
QMenu* BandReviewMenu(const TMainForm& Form)
{
  const QAction* open = Form.findChild<QAction*>(QStringLiteral("OpenBandReviewWindowMenu"));
  const QList<QObject*> holders = open != nullptr ? open->associatedObjects() : QList<QObject*>();
  for (QObject* holder : holders) {
    if (auto* menu = qobject_cast<QMenu*>(holder)) {
      return menu;
    }
  }
  return nullptr;
}

TSpotWindowContext SpotWindowContext()
{
  TSpotWindowContext context;
  if (TSpotMachineForm* machine = SpotMachineForm()) {
    context.Machine = &machine->Machine();
  }
  if (TMainForm* form = RunningMainForm()) {
    context.MainIni = form->MainIni();
    context.ViewIni = form->ViewIni();
    context.Grids = SpotGridServices(form->ViewIni());
    context.MainFormKey = [form](QKeyEvent* Event) { FormKeyDown(form, *Event); };
    context.BandReviewMenu = [form] { return BandReviewMenu(*form); };
    context.CreateAndShow = [form](QWidget* Window) {
      QPointer<QWidget> variable(Window);
      form->CreateAndShowForm(variable, QStringLiteral("BandReview"), caNone, fcpTranslate | fcpCaptionPanel);
    };
  }
  return context;
}

void RegisterBandReviewWindows()
{
  RegisterBandReviewForms(SpotWindowContext);
}

TDXSummitFormContext DXSummitContext()
{
  TDXSummitFormContext context;
  FillMainFormValues(context);
  return context;
}

}  // namespace

void RegisterSpotWindows()
{
  RegisterSendSpotForm(SendSpotContext);
  RegisterDXSummitForm(DXSummitContext);
  RegisterTelnetForm(TelnetContext);
  RegisterMySpotsForm(SpotWindowContext);
  RegisterBandReviewWindows();
  // The search runs on its own thread: no error box, the window says it failed.
  DXSummitHTTPGet() = [](const QString& URL, TWindowHandle ProgressWindow) {
    return HTTPGetText(URL, ProgressWindow, nullptr, false);
  };
}
