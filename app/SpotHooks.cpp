#include "app/SpotHooks.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/NeighbourServices.h"
#include "Utils/gui/AlarmSoundPlayerQt.h"
#include "Utils/gui/FormState.h"
#include "app/ContestRegistration.h"
#include "app/RadioHooks.h"
#include "controls/gui/EditQZ.h"
#include "logstore/DataBaseModule.h"
#include "logstore/FieldTags.h"
#include "logstore/LogMaintenance.h"
#include "refdata/MapOverlay.h"
#include "refdata/SolarIndex.h"
#include "refdata/gui/VirtualMapForm.h"
#include "spots/FavoriteSpots.h"
#include "spots/SpotFiles.h"
#include "spots/SpotGrids.h"
#include "spots/gui/BandReviewForm.h"
#include "spots/gui/ClusterForm.h"
#include "spots/gui/FavoriteSpotsModel.h"
#include "spots/gui/MySpotsForm.h"
#include "spots/gui/ScriptTableForm.h"
#include "spots/gui/SetupWWWClusterForm.h"
#include "spots/gui/SpotGridsGui.h"
#include "spots/gui/SpotMachineForm.h"
#include "spots/gui/TelnetAddressForm.h"
#include "spots/gui/TelnetForm.h"
#include "station/Trx.h"
#include "ui/DisplayFormats.h"
#include "ui/HotKeyCommands.h"
#include "ui/InsertSpot.h"
#include "ui/MainFormHooks.h"
#include "ui/QSOEntryHooks.h"
#include "ui/SpotServerLink.h"
#include "ui/gui/GridHelpersGui.h"
#include "ui/gui/GridLayout.h"
#include "ui/gui/GridSettingsForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTableView>

#include <memory>

namespace {

const QString LocalSpotter = QStringLiteral("Local spot");

// Alive from the LoadSpotServer step to the end of the program.
std::unique_ptr<TSpotServerLink> SpotServer;
// Alive from the CreateSpotMachine step to the FreeSpotMachine step.
QPointer<TSpotMachineForm> MachineForm;

void SendCommandToSpotServer(const QString& Command)
{
  if (SpotServer) {
    SpotServer->SendCommandToSpotServer(Command);
  }
}

void LoadSpotServer()
{
  TMainForm* form = RunningMainForm();
  if (form == nullptr) {
    return;
  }
  if (!SpotServer) {
    SpotServer = std::make_unique<TSpotServerLink>(form->ProgramFolder());
  }
  SpotServer->LoadSpotServer(form->DataFolder());
}

void DeinitSpotServer()
{
  if (SpotServer) {
    SpotServer->DeinitSpotServer();
  }
}

void ReloadSpotServer()
{
  DeinitSpotServer();
  PumpMessages();
  LoadSpotServer();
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

// The back end of Radio when its panorama shows spots; null otherwise.
TRadioBackEnd* SpotShowingBackEnd(const TTrxData* Radio)
{
  if (Radio == nullptr) {
    return nullptr;
  }
  TRadioBackEnd& backEnd = Radio->BackEnd();
  return backEnd.ShowsDXSpots() ? &backEnd : nullptr;
}

TTCISpotColours SpotColoursOf(const TRadioBackEnd& BackEnd)
{
  const TDXSpotColours colours = BackEnd.DXSpotColours();
  return {colours.NewCountry, colours.NewBand, colours.NotCfmBand, colours.NotNeed};
}

void SendPanoramaSpot(TRadioBackEnd& BackEnd, const TTCISpot& Spot)
{
  BackEnd.SendDXSpot(Spot.Call, Spot.Mode, Spot.FreqHz, Spot.Colour, Spot.Text);
}

// A new general spot goes to each radio whose panorama shows spots, in that
// radio's colours. The intake thread hands it over to the main thread, where
// the radios and their back ends live.
void SendSpotToPanoramas(const TSpot& Spot)
{
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [Spot] {
        for (int radio : {1, 2}) {
          if (TRadioBackEnd* backEnd = Trx() != nullptr ? SpotShowingBackEnd(Trx()->GetData(radio)) : nullptr) {
            SendPanoramaSpot(*backEnd, TCISpotOf(Spot, SpotColoursOf(*backEnd)));
          }
        }
      },
      Qt::QueuedConnection);
}

TRadioBackEnd* ActiveSpotShowingBackEnd()
{
  return Trx() != nullptr ? SpotShowingBackEnd(Trx()->Active()) : nullptr;
}

// The cluster window's resend of all spots goes to the active radio.
void ConnectClusterTCI(TClusterFormContext& Context)
{
  Context.RadioOnTCI = [] { return ActiveSpotShowingBackEnd() != nullptr; };
  Context.TCIColours = [] {
    const TRadioBackEnd* backEnd = ActiveSpotShowingBackEnd();
    return backEnd != nullptr ? SpotColoursOf(*backEnd) : TTCISpotColours();
  };
  Context.AddCommandToTCI = [](const QString& Command) {
    if (TRadioBackEnd* backEnd = ActiveSpotShowingBackEnd()) {
      backEnd->SendCustom(Command.toUtf8());
    }
  };
  Context.SendTCISpot = [](const TTCISpot& Spot) {
    if (TRadioBackEnd* backEnd = ActiveSpotShowingBackEnd()) {
      SendPanoramaSpot(*backEnd, Spot);
    }
  };
}

// The cluster window's caption, tables and status line follow the machine.
void ConnectClusterWindow(TSpotMachineHooks& Hooks)
{
  Hooks.RefreshClusterCaption = [] {
    WithClusterForm([](TClusterForm& F) { F.SetCaption(F.PageControl->currentIndex()); });
  };
  Hooks.ClearClusterSpots = [] {
    WithClusterForm([](TClusterForm& F) {
      for (TEditQZ* memo : F.TelnetMemos) {
        memo->ClearAll();
      }
      F.AnnounceMemo->ClearAll();
      F.MessagesMemo->ClearAll();
      F.ClusterTable->SetRows({});
    });
  };
  Hooks.ClearClusterAlarms = [] { WithClusterForm([](TClusterForm& F) { F.AlarmsTable->SetRows({}); }); };
  Hooks.StatusBarWrite = [](const QString& Text) {
    WithClusterForm([&Text](TClusterForm& F) { F.SpotsStatusPanel->setText(Text); });
  };
}

// The stations that spotted the own call go onto the maps; the solar
// indices of a WWV or WCY announcement become the program's indices, shown
// in the propagation window and written into the next QSOs.
void ConnectMapsAndSolarIndex(TSpotMachineHooks& Hooks)
{
  Hooks.AddWhoSpotMy = [](const QString& Spotter) { ShowCallToCallOnMaps().AddWhoSpotMy(Spotter); };
  Hooks.RefreshMaps = RefreshMaps;
  Hooks.StoreSolarIndexes = [](int SFI, int A, double K, const QString& Source) {
    SetSolarIndex(SFI, A, Source, K);
    ShowSolarIndex();
  };
}

TSpotMachineHooks MachineHooks()
{
  TSpotMachineHooks hooks;
  hooks.SendCommand = SendCommandToSpotServer;
  hooks.IsUserOf = IsUserOf;
  hooks.ContestRunning = [] { return CallService(ContestServices().ContestRunning, false); };
  hooks.ContestWindowOpen = ContestWindowOpen;
  hooks.ContestStatus = ContestStatusOfCall;
  hooks.RefreshGeneral = [](bool Reset) {
    WithClusterForm([Reset](TClusterForm& F) { F.RefreshSpotTable(Reset); });
    RefreshBandReviewForms(Reset);
  };
  hooks.RefreshMyCallSpots = [](bool Reset) {
    if (TMySpotsForm* form = TMySpotsForm::Instance()) {
      form->RefreshMySpotTable(Reset);
    }
  };
  hooks.RefreshAlarms = [](bool Reset) {
    WithClusterForm([Reset](TClusterForm& F) { F.RefreshAlarmSpotTable(Reset); });
  };
  hooks.RefreshTelnetText = [](int Connection) {
    WithClusterForm([Connection](TClusterForm& F) { F.RefreshTelnetText(Connection); });
    if (TTelnetForm* form = TTelnetForm::Instance()) {
      form->RefreshTelnetText(Connection);
    }
  };
  hooks.SendTCISpot = SendSpotToPanoramas;
  hooks.Transmitting = ActiveRadioTransmits;
  ConnectClusterWindow(hooks);
  ConnectMapsAndSolarIndex(hooks);
  return hooks;
}

// A skimmer's spot goes into the QSO entry, tuning the radio.
void InsertSkimmerSpot(const QString& Call, quint64 FreqHz)
{
  InsertSpot(Call, QString(), qint64(FreqHz), QString(), true);
}

// The spot server's answers go to the spot machine window.
void ConnectAnswers(TSpotMachineForm* Form)
{
  TSpotServerAnswerHooks& answers = SpotServer->AnswerHooks();
  answers.WWWSpotCount = [Form](const QString& Text) { Form->Machine().StatusBarWrite(Text); };
  answers.SetSkimmerSpot = [Form](const QString& Call, quint64 FreqHz) {
    Form->Machine().SkimmerCall = Call;
    Form->Machine().SkimmerFreq = FreqHz;
  };
  // Kind 1 inserts the skimmer's spot, kind 2 only into an empty entry;
  // tuning the radio, and only while the program runs.
  answers.InsertSpot = InsertSkimmerSpot;
  answers.QSOEntryCallEmpty = [] { return ActiveCall().GetQSOEntryCall().isEmpty(); };
  answers.PopupSkimmerMenu = [Form](const QString& Call, quint64 FreqHz, const QPoint& At) {
    Form->PopupSkimmerMenu(Call, FreqHz, At);
  };
}

// The QSO entry's line of a log field takes a text (nothing while closed).
void SetEntryField(const QString& Field, const QString& Text)
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->SetTextForEditForLogField(GetFieldTagIndex(Field), Text, false, false);
  }
}

void CreateSpotMachine()
{
  TMainForm* form = RunningMainForm();
  if (form == nullptr || form->GlobalThreadSaveVariable() == nullptr || form->MainIni() == nullptr) {
    return;
  }
  const QString serverPath = SpotServer ? SpotServer->SpotServerPath() : SpotServerExecutable(form->ProgramFolder());
  auto machine = std::make_unique<TSpotMachine>(form->DataFolder(), serverPath, *form->GlobalThreadSaveVariable(),
                                                *form->MainIni(), MachineHooks());
  TSpotMachineFormHooks formHooks;
  formHooks.ReloadSpotServer = ReloadSpotServer;
  formHooks.InsertSkimmerSpot = InsertSkimmerSpot;
  formHooks.OpenTelnetServers = [](int Connection, QWidget* Parent) {
    TTelnetAddressForm::ShowTelnetAddressForm(Connection, QString(), Parent);
  };
  formHooks.OpenTelnetScripts = [](int Connection, QWidget* Parent) {
    TScriptTableForm::ShowScriptTableForm(Connection, QString(), Parent);
  };
  formHooks.SetEntryField = SetEntryField;
  formHooks.OpenWWWClusterSetup = [](QWidget* Parent) {
    TSetupWWWClusterForm::ShowSetupWWWClusterForm(QString(), Parent);
  };
  MachineForm = new TSpotMachineForm(std::move(machine), std::move(formHooks), form);
  // The spot machine's player rings the country-status alarms.
  SetAlarmSoundPlayer(std::make_shared<TAlarmSoundPlayerQt>());
  if (SpotServer) {
    ConnectAnswers(MachineForm);
  }
}

void FreeSpotMachine()
{
  SetAlarmSoundPlayer(nullptr);
  if (SpotServer) {
    SpotServer->AnswerHooks() = {};
  }
  delete MachineForm.data();
}

// Runs Action with the spot machine when the window exists.
void WithMachine(const std::function<void(TSpotMachine& Machine)>& Action)
{
  if (MachineForm) {
    Action(MachineForm->Machine());
  }
}

void RegisterMaintenanceHooks()
{
  TLogMaintenanceHooks& maintenance = LogMaintenanceHooks();
  maintenance.StopSpotDisplay = [] { WithMachine([](TSpotMachine& M) { M.SetShowSpotOnWindows(false); }); };
  maintenance.StartSpotDisplay = [] { WithMachine([](TSpotMachine& M) { M.SetShowSpotOnWindows(true); }); };
  maintenance.RecolourAllSpots = [] { WithMachine([](TSpotMachine& M) { M.RecalcColorForSpots(QString()); }); };
}

}  // namespace

TClusterGridServices SpotGridServices(TQZIniFile* View)
{
  TClusterGridServices grids;
  grids.SetupColumns = [View](QTableView& Grid) { ShowGridSettingsForm(Grid, QString(), View); };
  grids.ChooseFont = [](QTableView& Grid) { ChooseGridFont(Grid); };
  grids.ChooseColor = [](QTableView& Grid) { ChooseGridColor(Grid); };
  grids.ChooseEvenRowColor = [](QTableView& Grid) { ChooseGridEvenRowColor(Grid); };
  if (View != nullptr) {
    grids.RestoreLayout = [View](QTableView& Grid) { RestoreGridColumns(Grid, *View, Grid.objectName()); };
    grids.SaveLayout = [View](QTableView& Grid) { SaveGridLayout(Grid, *View, Grid.objectName()); };
  }
  return grids;
}

namespace {

// The telnet menu's services of the main form: its settings, the send-spot
// window's hot keys 81-83, the QSO entry's lines.
void ConnectClusterTelnetMenu(TClusterFormContext& Context)
{
  Context.ShowSettings = [] { CallHook(MainFormHooks().OpenSettingsDialog, QString()); };
  Context.SendSpotVia = [](int Connection) {
    const auto command = HotKeyCommandHooks().Commands.find(80 + Connection);
    if (command != HotKeyCommandHooks().Commands.end()) {
      command->second();
    }
  };
  Context.QSOEntryOpen = [] { return QSOEntryForm() != nullptr; };
  Context.SetEntryField = SetEntryField;
}

// A spot clicked in a spot window goes into the QSO entry (and tunes), or
// into the favourites with Ctrl held.
void RegisterSpotGridHooks()
{
  TSpotGridHooks& grid = SpotGridHooks();
  grid.InsertSpot = [](const QString& Call, const QString& Info, bool ChangeFreq, const QString& Mode, quint64 FreqHz) {
    InsertSpot(Call, Info, qint64(FreqHz), Mode, ChangeFreq);
  };
  grid.AddFavorite = [](const QString& Call, quint64 FreqHz, const QString& Band, const QString& Mode) {
    TMainForm* form = RunningMainForm();
    if (!MachineForm || form == nullptr) {
      return;
    }
    AppendFavoriteSpot(MachineForm->FavoriteSpotsTable(), {Call, FreqHz, Mode, Band});
    SaveFavoriteSpots(MachineForm->FavoriteSpotsTable(), form->DataFolder());
    WithClusterForm([](TClusterForm& F) { F.RefreshFavoriteSpots(); });
  };
  grid.IsUserOf = IsUserOf;
  grid.FreqText = [](double FreqMHz) { return FromFreqToVisibleStr(FreqMHz); };
  grid.TimeText = [](const QTime& Time) { return Time.toString(DisplayFormats().TimeFormat); };
  grid.DateText = [](const QDate& Date) { return Date.toString(DisplayFormats().DateFormat); };
  grid.IOTADescription = [](const QString& IOTA) {
    TDataBaseModule* module = DataBaseModule();
    return module != nullptr ? module->GetIOTADescription(IOTA) : QString();
  };
  grid.Clubs = [](const QString& Call) {
    TDataBaseModule* module = DataBaseModule();
    return module != nullptr ? module->GetClubs(Call) : QString();
  };
  grid.ActiveRadioFreq = []() -> quint64 {
    TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
    return radio != nullptr ? radio->TrxFreqRx() : 0;
  };
  grid.FreqSpotDelta = []() -> quint32 {
    TMainForm* form = RunningMainForm();
    return form != nullptr && form->GlobalThreadSaveVariable() != nullptr
               ? form->GlobalThreadSaveVariable()->FreqSpotDelta()
               : 0;
  };
  SpotServices().RefreshClusterTables = [] {
    WithClusterForm([](TClusterForm& F) {
      F.RefreshSpotTable(true);
      F.RefreshAlarmSpotTable(true);
    });
  };
  RegisterClusterForm([] {
    TClusterFormContext context;
    if (MachineForm) {
      context.Machine = &MachineForm->Machine();
      context.Favorites = &MachineForm->FavoriteSpotsTable();
      context.ShowSpotMachine = [] { MachineForm->exec(); };
    }
    if (TMainForm* form = RunningMainForm()) {
      context.MainIni = form->MainIni();
      context.ViewIni = form->ViewIni();
    }
    context.ContestOpen = [] { return CallService(ContestServices().ContestRunning, false); };
    ConnectClusterTelnetMenu(context);
    context.Grids = SpotGridServices(context.ViewIni);
    ConnectClusterTCI(context);
    return context;
  });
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

TSpotMachineForm* SpotMachineForm()
{
  return MachineForm;
}

void RegisterSpotHooks()
{
  TMainFormHooks& hooks = MainFormHooks();
  hooks.LoadSpotServer = LoadSpotServer;
  hooks.DeinitSpotServer = DeinitSpotServer;
  const THook endOthers = hooks.EndCompanionProcesses;
  hooks.EndCompanionProcesses = [endOthers] {
    DeinitSpotServer();
    CallHook(endOthers);
  };
  hooks.CreateSpotMachine = CreateSpotMachine;
  hooks.RestoreSpots = [](bool) {
    WithMachine([](TSpotMachine& M) {
      M.InitSpotsData();
      M.RequestToConnect();
    });
  };
  hooks.StopSpots = [] { WithMachine([](TSpotMachine& M) { M.CloseConnect(); }); };
  hooks.CloseSpotSources = hooks.StopSpots;
  hooks.FreeSpotMachine = FreeSpotMachine;
  MainFormServices().SendCommandToSpotServer = SendCommandToSpotServer;
  QSOEntryHooks().AddLocalSpot = [](const QString& Call, const QString& Mode, quint64 FreqHz) {
    WithMachine([&](TSpotMachine& M) { M.InsertToSpot(Call, Mode, ssLocalSpot, QString(), LocalSpotter, FreqHz); });
  };
  RegisterMaintenanceHooks();
  RegisterSpotGridHooks();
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
