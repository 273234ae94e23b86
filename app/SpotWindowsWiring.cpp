#include "app/SpotWindowsWiring.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/gui/FormState.h"
#include "app/ContestRegistration.h"
#include "app/SpotHooks.h"
#include "contest/gui/ContestMainForm.h"
#include "logstore/FieldTags.h"
#include "logstore/LogDataModule.h"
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
  if (const TContestMainForm* contest = OpenContestForm()) {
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

// The main form's settings, while it runs.
template <class TContext>
void FillMainFormSettings(TContext& Context)
{
  if (TMainForm* form = RunningMainForm()) {
    Context.MainIni = form->MainIni();
    Context.ViewIni = form->ViewIni();
  }
}

TSpotMachine* RunningSpotMachine()
{
  TSpotMachineForm* machine = SpotMachineForm();
  return machine != nullptr ? &machine->Machine() : nullptr;
}

// Keys a spot window does not use go to the main form's key handling.
void PassKeyToMainForm(QKeyEvent* Event)
{
  if (QWidget* form = ApplicationMainForm()) {
    FormKeyDown(form, *Event);
  }
}

template <class TForm>
void ConnectUnusedKeys(TForm& Form)
{
  QObject::connect(&Form, &TForm::UnusedKeyPressed, &Form, PassKeyToMainForm);
}

// The call fields take Latin call-sign keys whatever the keyboard layout.
template <class TForm>
void ConnectCallWindow(TForm& Form)
{
  TLatinKeyFilter::Install(Form.CallEdit(), lkmCall);
  ConnectUnusedKeys(Form);
}

class TProgramSendSpotPeer final : public TSendSpotPeer {
public:
  TSpotInfoValues InfoValues() const override { return InfoValuesOfActiveCall(); }
};

TSendSpotFormContext SendSpotContext()
{
  static TProgramSendSpotPeer peer;
  TSendSpotFormContext context;
  context.Machine = RunningSpotMachine();
  FillMainFormSettings(context);
  context.Peer = &peer;
  return context;
}

TTelnetFormContext TelnetContext()
{
  TTelnetFormContext context;
  context.Machine = RunningSpotMachine();
  if (TMainForm* form = RunningMainForm()) {
    context.ViewIni = form->ViewIni();
  }
  return context;
}

// The "Band review windows..." menu: the one holding its opening item.
QMenu* BandReviewMenu(const QWidget& Form)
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

// The main form's menu and create-and-show for the band review windows, and
// its grid dialogs.
class TProgramSpotWindowPeer final : public TProgramSpotGridDialogs<TSpotWindowPeer> {
public:
  QMenu* BandReviewMenu() override
  {
    const QWidget* form = ApplicationMainForm();
    return form != nullptr ? ::BandReviewMenu(*form) : nullptr;
  }
  void CreateAndShow(QWidget* Form) override
  {
    if (TMainForm* form = RunningMainForm()) {
      QPointer<QWidget> variable(Form);
      form->CreateAndShowForm(variable, QStringLiteral("BandReview"), caNone, fcpTranslate | fcpCaptionPanel);
    }
  }
};

TSpotWindowContext SpotWindowContext()
{
  static TProgramSpotWindowPeer peer;
  TSpotWindowContext context;
  context.Machine = RunningSpotMachine();
  FillMainFormSettings(context);
  if (context.ViewIni != nullptr) {
    context.Peer = &peer;
  }
  return context;
}

TDXSummitFormContext DXSummitContext()
{
  TDXSummitFormContext context;
  FillMainFormSettings(context);
  return context;
}

}  // namespace

void RegisterSpotWindows()
{
  RegisterSendSpotForm(SendSpotContext, ConnectCallWindow<TSendSpotForm>);
  RegisterDXSummitForm(DXSummitContext, ConnectCallWindow<TDXSummitForm>);
  RegisterTelnetForm(TelnetContext, ConnectUnusedKeys<TTelnetForm>);
  RegisterMySpotsForm(SpotWindowContext);
  RegisterBandReviewForms(SpotWindowContext, ConnectUnusedKeys<TBandReviewForm>);
}
