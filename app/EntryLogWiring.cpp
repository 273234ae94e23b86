#include "app/EntryLogWiring.h"
#include "app/ContestRegistration.h"
#include "app/SpotHooks.h"
#include "contest/gui/ShowAwardForm.h"
#include "contest/gui/WkdCfmFrame.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/NeighbourServices.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "controls/gui/EditQZ.h"
#include "digital/UseExtPrograms.h"
#include "digital/gui/DigitalForm.h"
#include "logstore/DataBaseModule.h"
#include "logstore/FieldTags.h"
#include "logstore/LogMaintenance.h"
#include "logstore/gui/ExportCommands.h"
#include "logstore/gui/ManagerForm.h"
#include "online/gui/SMTPForm.h"
#include "refdata/gui/InternalCallbookForm.h"
#include "spots/SpotGrids.h"
#include "station/CWModes.h"
#include "station/Trx.h"
#include "station/gui/CWForm.h"
#include "station/gui/VoiceForm.h"
#include "ui/HotKeyCommands.h"
#include "ui/MainFormHooks.h"
#include "ui/QSOEntryHooks.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>

namespace {

// The open top-level window of class TForm, or null.
template <class TForm>
TForm* OpenWindow()
{
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* form = dynamic_cast<TForm*>(widget)) {
      return form;
    }
  }
  return nullptr;
}

template <class TForm>
bool RunWindowHotKey(TForm* Form, int Id)
{
  if (Form == nullptr) {
    return false;
  }
  Form->HotKeys(Id);
  return true;
}

bool OpenWindowByMenu(const QString& MenuName)
{
  const auto& open = HotKeyCommandHooks().WindowMenuClick;
  return open && open(MenuName);
}

// ---------------------------------------------------------------- hot keys

// Commands 1000-1500 go to the keyer window of the active mode group, text
// commands to the CW window or the digital window's transmit box.
void RegisterKeyerHotKeys()
{
  THotKeyCommandHooks& hooks = HotKeyCommandHooks();
  hooks.CWHotKeys = [](int Id) { return RunWindowHotKey(CWForm(), Id); };
  hooks.VoiceHotKeys = [](int Id) { return RunWindowHotKey(VoiceForm(), Id); };
  hooks.DigitalHotKeys = [](int Id) { return RunWindowHotKey(DigitalForm(), Id); };
  hooks.SendCWText = [](const QString& Text) {
    if (TCWForm* cw = CWForm()) {
      cw->SendText(Text);
    }
  };
  hooks.AddDigitalText = [](const QString& Text) {
    if (TDigitalForm* digital = DigitalForm()) {
      digital->AddTextToTxWindow(Text, false);
    }
  };
}

// ---------------------------------------------------------------- QSO entry

// The window-menu item of each look-up service of the entry's find menus.
QString LookUpWindowMenu(const QString& Service)
{
  const std::pair<const char*, const char*> services[] = {
      {"QRZ.com", "QRZCOMMenu"},     {"QRZ.ru", "QRZRUMenu"},    {"425 DX News", "Search425Menu"},
      {"DX Summit", "DXSummitMenu"}, {"QslDir", "QslDirMenu"},   {"HamQTH", "HamQTHMenu"},
      {"Club Log", "ClublogMenu"},   {"eQSL", "eQSLSearchMenu"},
  };
  for (const auto& [name, menu] : services) {
    if (Service == QLatin1String(name)) {
      return QLatin1String(menu);
    }
  }
  return QString();
}

void OpenEMailWindow(const QString& Address)
{
  TMainForm* mainForm = RunningMainForm();
  if (mainForm == nullptr || mainForm->MainIni() == nullptr) {
    return;
  }
  auto* mail = new TSMTPForm(*mainForm->MainIni(), mainForm);
  mail->setAttribute(Qt::WA_DeleteOnClose);
  mail->ToEdit->setText(Address);
  mail->show();
}

void RegisterEntryHooks()
{
  TQSOEntryHooks& hooks = QSOEntryHooks();
  hooks.RunHotKeyCommand = [](int Command) { MainHotKey(hsOther, Command); };
  // The window of the service opens and looks up the active call, which is
  // the entry's call.
  hooks.FindCallIn = [](const QString& Service, const QString&) {
    if (const QString menu = LookUpWindowMenu(Service); !menu.isEmpty()) {
      OpenWindowByMenu(menu);
    }
  };
  hooks.AddFavoriteSpot = [](const QString& Call, quint64 FreqHz, const QString& Mode, const QString& Band) {
    OpenWindowByMenu(QStringLiteral("ClusterMenu"));
    if (const auto& add = SpotGridHooks().AddFavorite) {
      add(Call, FreqHz, Band, Mode);
    }
  };
  hooks.SendEMail = OpenEMailWindow;
  hooks.CallBookChanged = [] {
    if (auto* callbook = OpenWindow<TInternalCallbookForm>()) {
      callbook->ShowTable();
    }
  };
  // A new call starts the one-key CW styles from their first message.
  hooks.ResetCWMode = [] { CWModeStep() = 0; };
}

// ---------------------------------------------------------------- main form

// The log grid is open and its "Show country name" item is checked.
bool GridShowsCountryNames()
{
  const TGridForm* grid = GridForm();
  const QAction* item = grid != nullptr ? grid->findChild<QAction*>(QStringLiteral("CountryNameMenu")) : nullptr;
  return item != nullptr && item->isChecked();
}

void RegisterMainFormHooks()
{
  TMainFormServices& services = MainFormServices();
  // The station data switch the GPS receiver through the "Start GPS" item,
  // which knows whether it runs.
  services.SetGPSRunning = [](bool Start) {
    TMainForm* mainForm = RunningMainForm();
    QAction* item = mainForm != nullptr ? mainForm->findChild<QAction*>(QStringLiteral("StartGPSMenu")) : nullptr;
    if (item != nullptr && item->isEnabled() && item->data().toBool() != Start) {
      item->trigger();
    }
  };
  services.ShowProfileInCaption = [](const QString& Profile) { MainFormCaption().SetProfile(Profile); };
  services.QSOEntryOwnLocator = [](QString& Locator) {
    const TQSOEntryForm* entry = QSOEntryForm();
    if (entry == nullptr) {
      return false;
    }
    Locator = entry->GetTextFromEditForLogField(GetFieldTagIndex(QStringLiteral("MyLocator")));
    return true;
  };
}

// ---------------------------------------------------------------- log store

TLogDataModule* Module()
{
  return ModuleOfMainForm();
}

void RegisterLogDataModuleHooks()
{
  TLogDataModuleHooks& hooks = ProgramLogDataModuleHooks();
  hooks.ReloadPrevQSOLogs = [] {
    TMainForm* mainForm = RunningMainForm();
    if (TGlobalThreadSaveVariable* variables = mainForm != nullptr ? mainForm->GlobalThreadSaveVariable() : nullptr) {
      variables->ReadLogsForSearch();
    }
  };
  // The lists that reading refreshes besides the previous-QSO logs: those
  // of the open worked/confirmed window's frames and of the award window.
  ContestServices().StatisticFrameLogs = [] {
    std::vector<QStringList*> lists;
    if (TWorkedConfirmedForm* form = WorkedConfirmedForm()) {
      for (TWkdCfmFrame* frame : form->Frames()) {
        lists.push_back(frame->SelectedLogs());
      }
    }
    return lists;
  };
  ContestServices().AwardLogs = []() -> QStringList* {
    TMainForm* mainForm = RunningMainForm();
    auto* award = mainForm != nullptr
                      ? dynamic_cast<TShowAwardForm*>(mainForm->FormVariable(QStringLiteral("ShowAward")).data())
                      : nullptr;
    return award != nullptr ? award->SelectedLogs() : nullptr;
  };
  hooks.RerunGridSearch = [] {
    if (TGridForm* grid = GridForm(); grid != nullptr && grid->SearchPanel()->isVisible()) {
      grid->SearchCallEditChange();
    }
  };
  hooks.ReloadSpotServerSettings = [] {
    CallServiceProc(MainFormServices().SendCommandToSpotServer, QStringLiteral("RELOAD_GENERAL_SETUP_FILE"));
  };
  // The call field of the entry takes the cursor, as after a saved QSO.
  hooks.FocusQSOEntry = [] {
    if (TQSOEntryForm* entry = QSOEntryForm(); entry != nullptr && entry->isVisible() && entry->CallEdit != nullptr) {
      entry->CallEdit->setFocus();
    }
  };
  // A bulk change does not repaint the grid row by row; it is read again
  // once the change ends.
  hooks.EnableLogControls = [](bool Enabled) {
    if (TGridForm* grid = GridForm()) {
      grid->GridLog()->setUpdatesEnabled(Enabled);
    }
    if (TQSOManuallyEntryForm* editor = QSOManuallyEntryForm()) {
      editor->setEnabled(Enabled);
    }
  };
}

// The grid shows the calculated Column for the log's own dataset.
bool GridShowsColumn(const TLogDataSet& DataSet, const QString& Column)
{
  const TLogDataModule* module = Module();
  const TGridForm* grid = GridForm();
  if (module == nullptr || grid == nullptr || &DataSet != &module->LogDataSet) {
    return false;
  }
  const int column = grid->Model()->ColumnOfField(Column);
  return column >= 0 && !grid->GridLog()->isColumnHidden(column);
}

void IsUserOf(const QString& Call, bool& LoTW, bool& EQSL, bool& Hamlog)
{
  if (TDataBaseModule* references = DataBaseModule()) {
    references->IsUserOf(Call, LoTW, EQSL, Hamlog);
  }
}

void RegisterCursorHooks(TQSOSaveHooks& Hooks)
{
  Hooks.LogGridAfterScroll = [](int Action) {
    TGridForm* grid = GridForm();
    if (grid == nullptr || !grid->isActiveWindow()) {
      return false;
    }
    ActiveCall().SetForm(grid, acwGrid);
    ActiveCall().SetAction(TActiveCallAction(Action));
    return true;
  };
  // The log cursor's row stays in view.
  Hooks.SetGridScrollBar = [](int Min, int, int Position) {
    if (TGridForm* grid = GridForm()) {
      grid->GridLog()->scrollTo(grid->Model()->index(Position - Min, 0));
    }
  };
  Hooks.QSLManagerCall = [](const QString& Call) {
    if (auto* manager = OpenWindow<TManagerForm>()) {
      manager->DXCallEdit->setText(Call);
    }
  };
  Hooks.RefreshSelectedCount = [] {
    if (TGridForm* grid = GridForm()) {
      grid->ShowCountSelectedQSO();
    }
  };
}

void RegisterQSOSaveHooks()
{
  TQSOSaveHooks& hooks = ProgramSaveHooks();
  hooks.GetInfoFromReceiveContestNr = [](TLogRecord& Values) { GetInfoFromReceiveContestNr(Values); };
  hooks.StartActivityTimer = [] {
    if (TLogDataModule* module = Module()) {
      module->LogBase.NoteSavedQSO();
    }
  };
  hooks.ActiveRadioNumber = [] { return Trx() != nullptr ? Trx()->Active()->NumberRadio() : 1; };
  hooks.CountryNamesShown = GridShowsCountryNames;
  ExportCommandHooks().ShowCountryNames = GridShowsCountryNames;
  hooks.CalculatedColumnShown = GridShowsColumn;
  hooks.IsUserOf = IsUserOf;
  hooks.GetClubs = [](const QString& Call) {
    TDataBaseModule* references = DataBaseModule();
    return references != nullptr ? references->GetClubs(Call) : QString();
  };
  // A saved QSO recolours the spots of its country and tells the open
  // contest window.
  hooks.RecalcColorForSpots = RecolourSpotsOfCountry;
  hooks.ContestWindowOpen = ContestWindowOpen;
  hooks.RecalculateContest = RecalculateOpenContest;
  RegisterCursorHooks(hooks);
}

}  // namespace

void RegisterEntryLogWiring()
{
  RegisterKeyerHotKeys();
  RegisterEntryHooks();
  RegisterMainFormHooks();
  RegisterLogDataModuleHooks();
  RegisterQSOSaveHooks();
}
