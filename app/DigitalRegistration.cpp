#include "app/DigitalRegistration.h"

#include "Utils/GlobalTypes.h"
#include "Utils/NeighbourServices.h"
#include "app/SpotHooks.h"
#include "digital/BroadcastDataUnit.h"
#include "digital/DXSoftUnit.h"
#include "digital/WSJTUnit.h"
#include "digital/gui/JTActiveCallsForm.h"
#include "logstore/LogMaintenance.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/Trx.h"
#include "ui/MessagesList.h"
#include "ui/StartupReport.h"
#include "ui/gui/ExtProgMenu.h"
#include "ui/gui/MainForm.h"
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

void WithActiveRadio(const std::function<void(TTrxData& Radio)>& Action)
{
  if (TTrxData* radio = ActiveRadio()) {
    Action(*radio);
  }
}

void WithEntry(const std::function<void(TQSOEntryForm& Entry)>& Action)
{
  if (TQSOEntryForm* form = QSOEntryForm()) {
    Action(*form);
  }
}

// Once the starting command has returned and the link is the active one;
// the link keeps running across the switch.
void SwitchToLinkView()
{
  if (TMainForm* form = RunningMainForm()) {
    QTimer::singleShot(0, form, [form] { form->ChangeView(false, false); });
  }
}

void RefreshLogGrid()
{
  if (TLogDataModule* module = ModuleOfMainForm()) {
    RefreshGridForm(*module, false);
  }
}

void SetDecodesCaption(const QString& Caption)
{
  if (TJTActiveCallsForm* form = JTActiveCallsForm()) {
    form->SetCaption(Caption);
  }
}

}  // namespace

TProgramDigitalLinks::TProgramDigitalLinks() : FLinks(*this), FBridge(FLinks), FBroadcastServers(FLinks)
{
  ConnectDigitalLinks(FLinks);
  SetDigitalServices(&FBroadcastServers);
  UseExtProgBridge(&FBridge);
}

TProgramDigitalLinks::~TProgramDigitalLinks()
{
  UseExtProgBridge(nullptr);
  SetDigitalServices(nullptr);
}

TLogDataModule* TProgramDigitalLinks::LogModule() const
{
  return ModuleOfMainForm();
}

TQSOSave* TProgramDigitalLinks::QSOSave() const
{
  return RunningMainForm() != nullptr ? RunningMainForm()->QSOSave() : nullptr;
}

bool TProgramDigitalLinks::QSOEntryOpen() const
{
  return QSOEntryForm() != nullptr;
}

QStringList TProgramDigitalLinks::VisibleLogFields() const
{
  QStringList fields;
  if (const TQSOEntryForm* form = QSOEntryForm()) {
    form->GetVisibleLogFields(fields);
  }
  return fields;
}

QString TProgramDigitalLinks::EntryFieldText(const QString& FieldName) const
{
  const TQSOEntryForm* form = QSOEntryForm();
  return form != nullptr ? form->GetTextFromEditForLogField(GetFieldTagIndex(FieldName)) : QString();
}

void ConnectDigitalLinks(TDigitalLinks& Links)
{
  using L = TDigitalLinks;
  QObject::connect(&Links, &L::Message, &Links, [](const QString& Text) { AddMessage(Text, true); });
  QObject::connect(&Links, &L::StartupMessage, &Links, AddStartupMessage);
  QObject::connect(&Links, &L::EntryFieldReceived, &Links, [](const QString& FieldName, const QString& Text) {
    WithEntry([&](TQSOEntryForm& Entry) {
      Entry.SetTextForEditForLogField(GetFieldTagIndex(FieldName), Text, false, false);
    });
  });
  QObject::connect(&Links, &L::EntryCallReceived, &Links,
                   [](const QString& Call) { ActiveCall().SetQSOEntryCall(Call); });
  QObject::connect(&Links, &L::EntrySaveRequested, &Links,
                   [] { WithEntry([](TQSOEntryForm& Entry) { Entry.SaveButtonClick(nullptr); }); });
  QObject::connect(&Links, &L::QSOsMerged, &Links, RefreshLogGrid);
  QObject::connect(&Links, &L::LinkInUse, &Links, ShowExtProgInUse);
  QObject::connect(&Links, &L::LinkViewWanted, &Links, SwitchToLinkView);
  QObject::connect(&Links, &L::LinkEnded, &Links, ExtProgLinkEnded);
  QObject::connect(&Links, &L::DecodesCaptionChanged, &Links, SetDecodesCaption);
  QObject::connect(&Links, &L::RadioFreqReceived, &Links,
                   [](quint64 FreqHz) { WithActiveRadio([&](TTrxData& Radio) { Radio.SetTrxFreqTx(FreqHz); }); });
  QObject::connect(&Links, &L::RadioModeReceived, &Links, [](const QString& Mode) {
    WithActiveRadio([&](TTrxData& Radio) { Radio.SetModeName(Mode, Radio.TrxFreqTx()); });
  });
  QObject::connect(
      &Links, &L::SpotReceived, &Links,
      [](const QString& Call, const QString& Mode, quint8 Source, const QString& Info, const QString& Spotter,
         quint64 Freq) {
        WithSpotMachine([&](TSpotMachine& Machine) { Machine.InsertToSpot(Call, Mode, Source, Info, Spotter, Freq); });
      });
  QObject::connect(&Links, &L::ShowSpotsChanged, &Links, [](bool Show) {
    WithSpotMachine([Show](TSpotMachine& Machine) { Machine.SetShowSpotOnWindows(Show); });
  });
}
