#include "app/EntryLogWiring.h"
#include "app/ContestRegistration.h"
#include "app/SpotHooks.h"
#include "app/WorkedConfirmedRegistration.h"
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
#include "refdata/gui/InternalCallbookForm.h"
#include "refdata/gui/MasterDatForm.h"
#include "spots/SpotGrids.h"
#include "station/CWModes.h"
#include "station/Trx.h"
#include "station/gui/CWForm.h"
#include "station/gui/VoiceForm.h"
#include "ui/HotKeyCommands.h"
#include "ui/MainFormHooks.h"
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

void EntryCallChanged(TQSOEntryForm* Entry, quint64 FreqHz)
{
  ActiveCall().SetQSOEntryCallTyped(FreqHz);
  ActiveCall().SetForm(Entry, acwQSOEntry);
  ActiveCall().SetAction(atCall);
}

void EntryActivated(TQSOEntryForm* Entry)
{
  ActiveCall().SetForm(Entry, acwQSOEntry);
  ActiveCall().SetAction(atActivate);
}

void AddFavoriteSpot(const QString& Call, quint64 FreqHz, const QString& Mode, const QString& Band)
{
  if (const auto& open = HotKeyCommandHooks().WindowMenuClick) {
    open(QStringLiteral("ClusterMenu"));
  }
  if (const auto& add = SpotGridHooks().AddFavorite) {
    add(Call, FreqHz, Band, Mode);
  }
}

void ReloadInternalCallbook()
{
  if (auto* callbook = OpenWindow<TInternalCallbookForm>()) {
    callbook->ShowTable();
  }
}

// ---------------------------------------------------------------- main form

// A window that lost activation: the worked/confirmed window drops the
// selection of its statistic tables.
void FormDeactivated(QWidget* Form)
{
  if (auto* workedConfirmed = dynamic_cast<TWorkedConfirmedForm*>(Form)) {
    for (QWidget* frame : workedConfirmed->Frames()) {
      for (QTableView* table : frame->findChildren<QTableView*>()) {
        table->clearSelection();
      }
    }
  }
}

// The log grid is open and its "Show country name" item is checked.
bool GridShowsCountryNames()
{
  const TGridForm* grid = GridForm();
  const QAction* item = grid != nullptr ? grid->findChild<QAction*>(QStringLiteral("CountryNameMenu")) : nullptr;
  return item != nullptr && item->isChecked();
}

void RegisterMainFormHooks()
{
  MainFormHooks().FormDeactivated = FormDeactivated;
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

void ConnectQSOEntry(TQSOEntryForm& Entry)
{
  TQSOEntryForm* entry = &Entry;
  QObject::connect(entry, &TQSOEntryForm::CallChanged, entry,
                   [entry](const QString&, quint64 FreqHz) { EntryCallChanged(entry, FreqHz); });
  QObject::connect(entry, &TQSOEntryForm::Activated, entry, [entry] { EntryActivated(entry); });
  QObject::connect(entry, &TQSOEntryForm::CallTextChanged, entry, MasterDatEntryCallChanged);
  QObject::connect(entry, &TQSOEntryForm::CallBookChanged, entry, ReloadInternalCallbook);
  QObject::connect(entry, &TQSOEntryForm::LocalSpotRequested, entry, InsertLocalSpot);
  QObject::connect(entry, &TQSOEntryForm::FavoriteSpotRequested, entry, AddFavoriteSpot);
  QObject::connect(entry, &TQSOEntryForm::StateCountyStatisticRequested, entry, ShowStateCountyStatistic);
}

void RegisterEntryLogWiring()
{
  RegisterKeyerHotKeys();
  RegisterMainFormHooks();
  RegisterLogDataModuleHooks();
  RegisterQSOSaveHooks();
}
