#include "app/SpotHooks.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/NeighbourServices.h"
#include "Utils/gui/FormState.h"
#include "app/ContestRegistration.h"
#include "app/RadioHooks.h"
#include "app/SetupDialogCommand.h"
#include "controls/gui/EditQZ.h"
#include "logstore/DataBaseModule.h"
#include "logstore/FieldTags.h"
#include "refdata/MapOverlay.h"
#include "refdata/SolarIndex.h"
#include "refdata/gui/PropagationForm.h"
#include "refdata/gui/VirtualMapForm.h"
#include "spots/FavoriteSpots.h"
#include "spots/SpotGrids.h"
#include "spots/SpotStatus.h"
#include "spots/gui/BandMapForm.h"
#include "spots/gui/BandReviewForm.h"
#include "spots/gui/ClusterForm.h"
#include "spots/gui/FavoriteSpotsModel.h"
#include "spots/gui/MySpotsForm.h"
#include "spots/gui/PanoramaSpots.h"
#include "spots/gui/SpotGridsGui.h"
#include "spots/gui/SpotMachineForm.h"
#include "spots/gui/TelnetForm.h"
#include "station/Trx.h"
#include "ui/DisplayFormats.h"
#include "ui/HotKeyCommands.h"
#include "ui/InsertSpot.h"
#include "ui/SpotServerLink.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

#include <memory>

namespace {

const QString LocalSpotter = QStringLiteral("Local spot");

// Alive from the LoadSpotServer step to the end of the program.
std::unique_ptr<TSpotServerLink> SpotServer;
// The main form's spot machine window, from its Connect on.
QPointer<TSpotMachineForm> MachineForm;

void ReloadSpotServer()
{
  DeinitSpotServer();
  PumpMessages();
  if (TMainForm* form = RunningMainForm()) {
    LoadSpotServer(*form);
  }
}

void IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog)
{
  if (TDataBaseModule* module = DataBaseModule()) {
    module->IsUserOf(Call, LoTW, eQSL, Hamlog);
  }
}

void WithClusterForm(const std::function<void(TClusterForm& Form)>& Action)
{
  if (TClusterForm* form = TClusterForm::Instance()) {
    Action(*form);
  }
}

// ---- What the windows and subsystems do on the spot machine's signals

void RefreshClusterSpotTable(bool ResetStopScroll)
{
  WithClusterForm([ResetStopScroll](TClusterForm& F) { F.RefreshSpotTable(ResetStopScroll); });
}

void RefreshClusterAlarmTable(bool ResetStopScroll)
{
  WithClusterForm([ResetStopScroll](TClusterForm& F) { F.RefreshAlarmSpotTable(ResetStopScroll); });
}

// The cluster window redrawn when the country-status styles change.
class TProgramSpotServices final : public TSpotServices {
public:
  void RefreshClusterTables() const override
  {
    RefreshClusterSpotTable(true);
    RefreshClusterAlarmTable(true);
  }
};

void RepaintBandMaps()
{
  for (TBandMapBaseForm* map : OpenBandMaps()) {
    map->PaintData();
  }
}

void RefreshMySpotTable(bool ResetStopScroll)
{
  if (TMySpotsForm* form = TMySpotsForm::Instance()) {
    form->RefreshMySpotTable(ResetStopScroll);
  }
}

void RefreshClusterTelnetText(int Connection)
{
  WithClusterForm([Connection](TClusterForm& F) { F.RefreshTelnetText(Connection); });
}

void RefreshTelnetWindowText(int Connection)
{
  if (TTelnetForm* form = TTelnetForm::Instance()) {
    form->RefreshTelnetText(Connection);
  }
}

void RefreshClusterCaption()
{
  WithClusterForm([](TClusterForm& F) { F.SetCaption(F.PageControl->currentIndex()); });
}

void ClearClusterSpots()
{
  WithClusterForm([](TClusterForm& F) {
    for (TEditQZ* memo : F.TelnetMemos) {
      memo->ClearAll();
    }
    F.AnnounceMemo->ClearAll();
    F.MessagesMemo->ClearAll();
    F.ClusterTable->SetRows({});
  });
}

void ClearClusterAlarms()
{
  WithClusterForm([](TClusterForm& F) { F.AlarmsTable->SetRows({}); });
}

void ShowClusterStatus(const QString& Text)
{
  WithClusterForm([&Text](TClusterForm& F) { F.SpotsStatusPanel->setText(Text); });
}

// The solar indices of a WWV or WCY announcement become the program's
// indices, shown in the propagation window and written into the next QSOs.
void StoreSolarIndexes(int SFI, int A, double K, const QString& Source)
{
  SetSolarIndex(SFI, A, Source, K);
  ShowSolarIndex();
}

void AddWhoSpotMy(const QString& Spotter)
{
  ShowCallToCallOnMaps().AddWhoSpotMy(Spotter);
}

}  // namespace

void ConnectSpotMachine(TSpotMachine& Machine)
{
  TSpotMachine* m = &Machine;
  QObject::connect(m, &TSpotMachine::GeneralSpotsChanged, m, RefreshClusterSpotTable);
  QObject::connect(m, &TSpotMachine::GeneralSpotsChanged, m, RefreshBandReviewForms);
  QObject::connect(m, &TSpotMachine::GeneralSpotsChanged, m, RepaintBandMaps);
  QObject::connect(m, &TSpotMachine::AlarmSpotsChanged, m, RefreshClusterAlarmTable);
  QObject::connect(m, &TSpotMachine::MyCallSpotsChanged, m, RefreshMySpotTable);
  QObject::connect(m, &TSpotMachine::MapsChanged, m, RefreshMaps);
  QObject::connect(m, &TSpotMachine::TelnetTextChanged, m, RefreshClusterTelnetText);
  QObject::connect(m, &TSpotMachine::TelnetTextChanged, m, RefreshTelnetWindowText);
  QObject::connect(m, &TSpotMachine::ConnectionsChanged, m, RefreshClusterCaption);
  QObject::connect(m, &TSpotMachine::SpotsCleared, m, ClearClusterSpots);
  QObject::connect(m, &TSpotMachine::AlarmSpotsCleared, m, ClearClusterAlarms);
  QObject::connect(m, &TSpotMachine::StatusTextWritten, m, ShowClusterStatus);
  QObject::connect(m, &TSpotMachine::SolarIndexesReceived, m, StoreSolarIndexes);
  QObject::connect(m, &TSpotMachine::SpotServerCommand, m, SendCommandToSpotServer);
  // Told on the intake thread: the radios live on the main thread; the
  // maps' list of own-call spotters takes worker threads.
  QObject::connect(m, &TSpotMachine::NewGeneralSpot, m, SendSpotToPanoramas, Qt::QueuedConnection);
  QObject::connect(m, &TSpotMachine::OwnCallSpotted, m, AddWhoSpotMy, Qt::DirectConnection);
}

namespace {

// A skimmer's spot goes into the QSO entry, tuning the radio.
void InsertSkimmerSpot(const QString& Call, quint64 FreqHz)
{
  InsertSpot(Call, QString(), qint64(FreqHz), QString(), true);
}

// The spot server's answers go to the spot machine window while it lives.
void ConnectAnswers(TSpotServerLink& Link, TSpotMachineForm* Form)
{
  QObject::connect(&Link, &TSpotServerLink::WWWSpotCountReceived, Form,
                   [Form](const QString& Text) { Form->Machine().StatusBarWrite(Text); });
  QObject::connect(&Link, &TSpotServerLink::SkimmerSpotReceived, Form, [Form](const QString& Call, quint64 FreqHz) {
    Form->Machine().SkimmerCall = Call;
    Form->Machine().SkimmerFreq = FreqHz;
  });
  // Tuning the radio, and only while the program runs.
  QObject::connect(&Link, &TSpotServerLink::SkimmerSpotInsertAsked, Form, InsertSkimmerSpot);
  QObject::connect(&Link, &TSpotServerLink::SkimmerMenuAsked, Form, &TSpotMachineForm::PopupSkimmerMenu);
}

// The QSO entry's line of a log field takes a text (nothing while closed).
void SetEntryField(const QString& Field, const QString& Text)
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->SetTextForEditForLogField(GetFieldTagIndex(Field), Text, false, false);
  }
}

}  // namespace

void ConnectSpotMachineForm(TSpotMachineForm& Form)
{
  ConnectSpotMachine(Form.Machine());
  QObject::connect(&Form, &TSpotMachineForm::SpotServerReloadRequested, &Form, ReloadSpotServer);
  QObject::connect(&Form, &TSpotMachineForm::SkimmerSpotChosen, &Form, InsertSkimmerSpot);
  QObject::connect(&Form, &TSpotMachineForm::SkimmerTextChosen, &Form, SetEntryField);
}

void TProgramSpotMachineLinks::Connect(TSpotMachineForm& Form)
{
  MachineForm = &Form;
  ConnectSpotMachineForm(Form);
  if (SpotServer) {
    ConnectAnswers(*SpotServer, &Form);
  }
}

bool TProgramSpotMachineLinks::ContestRunning() const
{
  return IsContestRunning();
}

bool TProgramSpotMachineLinks::ContestWindowOpen() const
{
  return ::ContestWindowOpen();
}

quint32 TProgramSpotMachineLinks::ContestStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const
{
  return ContestStatusOfCall(Call, BandADIF, Mode);
}

quint32 TProgramSpotMachineLinks::CountryStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const
{
  return GetCountryStatusOfCall(Call, BandADIF, Mode);
}

bool TProgramSpotMachineLinks::Transmitting() const
{
  return ActiveRadioTransmits();
}

void TProgramSpotMachineLinks::IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog) const
{
  ::IsUserOf(Call, LoTW, eQSL, Hamlog);
}

namespace {

// Runs Action with the spot machine when the window exists.
void WithMachine(const std::function<void(TSpotMachine& Machine)>& Action)
{
  if (MachineForm) {
    Action(MachineForm->Machine());
  }
}

// The cluster window's grid dialogs, and whether the QSO entry is open.
class TProgramClusterFormPeer final : public TProgramSpotGridDialogs<TClusterFormPeer> {
public:
  bool QSOEntryOpen() const override { return QSOEntryForm() != nullptr; }
};

// The cluster window's asks reach the main form's settings, the spot
// machine's setup, the send-spot window (hot keys 81-83) and the QSO entry.
void ConnectClusterForm(TClusterForm& Form)
{
  QObject::connect(&Form, &TClusterForm::SettingsAsked, &Form, OpenSettingsDialogOfMainForm);
  QObject::connect(&Form, &TClusterForm::SpotMachineSetupAsked, &Form, [] {
    if (MachineForm) {
      MachineForm->exec();
    }
  });
  QObject::connect(&Form, &TClusterForm::SendSpotAsked, &Form,
                   [](int Connection) { MainHotKey(hsOther, 80 + Connection); });
  QObject::connect(&Form, &TClusterForm::EntryFieldPicked, &Form, SetEntryField);
}

// A spot clicked in a spot window goes into the QSO entry (and tunes), or
// into the favourites with Ctrl held; the grids show the program's formats.
class TProgramSpotGridPeer final : public TSpotGridPeer {
public:
  void InsertSpot(const QString& Call, const QString& Info, bool ChangeFreq, const QString& Mode,
                  quint64 FreqHz) override
  {
    ::InsertSpot(Call, Info, qint64(FreqHz), Mode, ChangeFreq);
  }
  void AddFavorite(const QString& Call, quint64 FreqHz, const QString& Band, const QString& Mode) override
  {
    if (!MachineForm) {
      return;
    }
    AppendFavoriteSpot(MachineForm->FavoriteSpotsTable(), {Call, FreqHz, Mode, Band});
    SaveFavoriteSpots(MachineForm->FavoriteSpotsTable(), MachineForm->Machine().DataFolder());
    WithClusterForm([](TClusterForm& F) { F.RefreshFavoriteSpots(); });
  }
  quint32 FreqSpotDelta() const override { return MachineForm ? MachineForm->Machine().Settings().FreqSpotDelta() : 0; }
  QString FreqText(double FreqMHz) const override { return FromFreqToVisibleStr(FreqMHz); }
  QString TimeText(const QTime& Time) const override { return Time.toString(DisplayFormats().TimeFormat); }
  QString DateText(const QDate& Date) const override { return Date.toString(DisplayFormats().DateFormat); }
};

void RegisterSpotGridsAndClusterForm(TDXCCHint* DXCCHint)
{
  static TProgramSpotGridPeer peer;
  static TProgramClusterFormPeer clusterPeer;
  SetSpotGridPeer(&peer);
  RegisterClusterForm(
      [DXCCHint] {
        TClusterFormContext context;
        if (MachineForm) {
          context.Machine = &MachineForm->Machine();
          context.Favorites = &MachineForm->FavoriteSpotsTable();
        }
        if (TMainForm* form = RunningMainForm()) {
          context.MainIni = form->MainIni();
          context.ViewIni = form->ViewIni();
        }
        context.Peer = &clusterPeer;
        context.DXCCHint = DXCCHint;
        return context;
      },
      ConnectClusterForm);
}

}  // namespace

void RecolourSpotsOfCountry(const QString& Country)
{
  WithMachine([&Country](TSpotMachine& M) { M.RecalcColorForSpots(Country); });
}

void ClusterWindowCatProc()
{
  WithClusterForm([](TClusterForm& F) { F.GlobalCatProc(); });
  BandReviewGlobalCatProc();
  if (TMySpotsForm* form = TMySpotsForm::Instance()) {
    form->GlobalCatProc();
  }
}

void ClusterWindowBandChange()
{
  WithClusterForm([](TClusterForm& F) { F.BandChangeProc(); });
}

void SendCommandToSpotServer(const QString& Command)
{
  if (SpotServer) {
    SpotServer->SendCommandToSpotServer(Command);
  }
}

void LoadSpotServer(const TMainForm& Form)
{
  if (!SpotServer) {
    SpotServer = std::make_unique<TSpotServerLink>(Form.ProgramFolder());
  }
  SpotServer->LoadSpotServer(Form.DataFolder());
}

void DeinitSpotServer()
{
  if (SpotServer) {
    SpotServer->DeinitSpotServer();
  }
}

TSpotMachineForm* SpotMachineForm()
{
  return MachineForm;
}

void RegisterSpotHooks(TDXCCHint* DXCCHint)
{
  static const TProgramSpotServices spotServices;
  SetSpotServices(&spotServices);
  RegisterSpotGridsAndClusterForm(DXCCHint);
}

void ShowSpotsOnWindows(bool Show)
{
  WithMachine([Show](TSpotMachine& M) { M.SetShowSpotOnWindows(Show); });
}

void InsertLocalSpot(const QString& Call, const QString& Mode, quint64 FreqHz)
{
  WithMachine([&](TSpotMachine& M) { M.InsertToSpot(Call, Mode, ssLocalSpot, QString(), LocalSpotter, FreqHz); });
}

void ApplySpotSortSetting(const TQZIniFile& MainIni)
{
  WithClusterForm([&MainIni](TClusterForm& Form) {
    Form.ClusterTablePosition = MainIni.ReadInteger(QStringLiteral("ClusterSetup"), QStringLiteral("SortSpot"), 0);
    Form.RefreshSpotTable(true);
    Form.RefreshAlarmSpotTable(true);
  });
  SetBandReviewScrollMode(MainIni.ReadInteger(QStringLiteral("ClusterSetup"), QStringLiteral("SortSpot"), 0));
}
