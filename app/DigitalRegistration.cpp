#include "app/DigitalRegistration.h"

#include "Utils/GlobalTypes.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "app/SpotHooks.h"
#include "digital/BroadcastDataUnit.h"
#include "digital/DXSoftUnit.h"
#include "digital/DigitalHooks.h"
#include "digital/ExtProgLinks.h"
#include "digital/FldigiUnit.h"
#include "digital/WSJTUnit.h"
#include "digital/gui/DigitalForm.h"
#include "logstore/LogMaintenance.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/Trx.h"
#include "ui/ExtProgChoice.h"
#include "ui/MainFormHooks.h"
#include "ui/MessagesList.h"
#include "ui/QSOEntryLogic.h"
#include "ui/StartupReport.h"
#include "ui/gui/ExtProgMenu.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/QSOEntryForm.h"

#include <QTimer>

namespace {

TTrxData* ActiveRadio()
{
  return Trx() != nullptr ? Trx()->Active() : nullptr;
}

void WithSpotMachine(const std::function<void(TSpotMachine& Machine)>& Action)
{
  if (TSpotMachineForm* form = SpotMachineForm()) {
    Action(form->Machine());
  }
}

// The QSO entry's text lines go into a link's new QSO; the QSO's own values
// are set over them afterwards.
void FromQSOEntryToGridForm(const QString&, TLogRecord& Values)
{
  const TQSOEntryForm* form = QSOEntryForm();
  if (form == nullptr) {
    return;
  }
  QStringList fields;
  form->GetVisibleLogFields(fields);
  for (const QString& name : fields) {
    const int index = GetFieldTagIndex(name);
    const QString text = index > 0 ? form->GetTextFromEditForLogField(index) : QString();
    if (!text.isEmpty() && GetFieldTagDataType(name) == ftString) {
      Values[size_t(index)] = text;
    }
  }
}

void RegisterLogAndEntry(TDigitalHooks& Hooks)
{
  Hooks.LogModule = ModuleOfMainForm;
  Hooks.QSOSave = []() -> TQSOSave* { return RunningMainForm() != nullptr ? RunningMainForm()->QSOSave() : nullptr; };
  Hooks.FromQSOEntryToGridForm = FromQSOEntryToGridForm;
  Hooks.RefreshGridForm = [] {
    if (TLogDataModule* module = ModuleOfMainForm()) {
      RefreshGridForm(*module, false);
    }
  };
  Hooks.QSOEntryOpen = [] { return QSOEntryForm() != nullptr; };
  Hooks.SetEntryField = [](const QString& FieldName, const QString& Text) {
    if (TQSOEntryForm* form = QSOEntryForm()) {
      form->SetTextForEditForLogField(GetFieldTagIndex(FieldName), Text, false, false);
    }
  };
  Hooks.SetEntryCall = [](const QString& Call) { ActiveCall().SetQSOEntryCall(Call); };
  Hooks.EntryFieldText = [](const QString& FieldName) {
    const TQSOEntryForm* form = QSOEntryForm();
    return form != nullptr ? form->GetTextFromEditForLogField(GetFieldTagIndex(FieldName)) : QString();
  };
  Hooks.VisibleLogFields = [] {
    QStringList fields;
    if (const TQSOEntryForm* form = QSOEntryForm()) {
      form->GetVisibleLogFields(fields);
    }
    return fields;
  };
  Hooks.SaveQSOEntry = [] {
    if (TQSOEntryForm* form = QSOEntryForm()) {
      form->SaveButtonClick(nullptr);
    }
  };
}

void RegisterRadioAndSpots(TDigitalHooks& Hooks)
{
  Hooks.ActiveRadio = ActiveRadio;
  Hooks.SetRadioFreqTx = [](quint64 FreqHz) {
    if (TTrxData* radio = ActiveRadio()) {
      radio->SetTrxFreqTx(FreqHz);
    }
  };
  Hooks.SetRadioModeName = [](const QString& Mode) {
    if (TTrxData* radio = ActiveRadio()) {
      radio->SetModeName(Mode, radio->TrxFreqTx());
    }
  };
  Hooks.SetShowSpotOnWindows = [](bool Show) {
    WithSpotMachine([Show](TSpotMachine& Machine) { Machine.SetShowSpotOnWindows(Show); });
  };
  Hooks.InsertToSpot = [](const QString& Call, const QString& Mode, quint8 Source, const QString& Info,
                          const QString& Spotter, quint64 Freq) {
    WithSpotMachine([&](TSpotMachine& Machine) { Machine.InsertToSpot(Call, Mode, Source, Info, Spotter, Freq); });
  };
}

// The WSJT-X family has its link here; the other programs are not linked on
// this system yet.
bool StartLink(const TExtProgKind& Kind)
{
  if (ActiveExtProg() != nullptr || MainIniFile() == nullptr) {
    return false;
  }
  if (Kind.Kind == epFldigi) {
    return StartFldigiLink();
  }
  if (Kind.Kind > epMSHV) {
    return StartExtProgLink(qint8(Kind.Kind));
  }
  auto link = std::make_unique<TWSJT_ExtProg>(qint8(Kind.Kind));
  link->BeforeRunExtProg();
  if (!link->RunExtProg(*MainIniFile())) {
    return false;
  }
  link->Start();
  SetActiveExtProg(link.release());
  return true;
}

void RegisterLinkChoice(TDigitalHooks& Hooks)
{
  ExtProgBridgeHooks().Start = StartLink;
  ExtProgBridgeHooks().Stop = [] { delete ActiveExtProg(); };
  Hooks.LinkEnded = ExtProgLinkEnded;
  AppMessageHooks().CwTypeMessage = DXSoftPostedMessage;
  MainFormHooks().BridgeFunctionKey = [](int FunctionKey, bool Ctrl, bool Alt) {
    const TTrxData* radio = ActiveRadio();
    return SendDXSoftMacro(radio != nullptr ? radio->TrxDXCCMode() : QString(), FunctionKey, Ctrl, Alt);
  };
  MainFormHooks().BridgeEscape = [] {
    auto* wsjt = dynamic_cast<TWSJT_ExtProg*>(ActiveExtProg());
    if (wsjt != nullptr) {
      wsjt->HaltTx();
    }
    return wsjt != nullptr;
  };
}

// A QSO from the entry carries the link's sub-mode with its mode (PSK and
// PSK31 for fldigi's BPSK31) while the radio shows the link's mode.
void TakeSubModeFromLink()
{
  std::function<TEntryRadioState()> radioState = EntryRadioSource();
  if (!radioState) {
    return;
  }
  EntryRadioSource() = [radioState] {
    TEntryRadioState state = radioState();
    const TExtProgData* link = ActiveExtProg();
    if (link != nullptr && link->UseModeFromExtProg() && state.SubMode.isEmpty() && state.Mode == link->Mode()) {
      state.SubMode = link->SubMode();
    }
    return state;
  };
}

// The main window shows the link in use, gives its mode group to the radios
// and switches to the link's own view.
void RegisterLinkState(TDigitalHooks& Hooks)
{
  Hooks.SetMainFormData = ShowExtProgInUse;
  // Once the starting command has returned and the link is the active one;
  // the link keeps running across the switch.
  Hooks.SwitchToLinkView = [] {
    if (TMainForm* form = RunningMainForm()) {
      QTimer::singleShot(0, form, [form] { form->ChangeView(false, false); });
    }
  };
}

// The entry call reaches the digital window while no entry window is open.
void PutCallInDigital(const QString& Call)
{
  TDigitalForm* form = DigitalForm();
  if (form == nullptr || form->Field(dfCall) == Call) {
    return;
  }
  form->SetField(dfCall, Call);
  form->Terminal().Panel2Control2Change();
}

}  // namespace

void RegisterDigitalHooks()
{
  TDigitalHooks& hooks = DigitalHooks();
  RegisterLogAndEntry(hooks);
  RegisterRadioAndSpots(hooks);
  hooks.AddStartupMessage = AddStartupMessage;
  hooks.AddMessage = [](const QString& Text) { AddMessage(Text, true); };
  RegisterLinkChoice(hooks);
  RegisterLinkState(hooks);
  TakeSubModeFromLink();
  ActiveCallHooks().PutCallInDigital = PutCallInDigital;
  RegisterBroadcastDataServer();
}
