#include "app/EntryLogWiring.h"
#include "app/CompanionHooks.h"
#include "app/ContestRegistration.h"
#include "app/SpotHooks.h"
#include "app/WorkedConfirmedRegistration.h"
#include "contest/gui/WkdCfmFrame.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/NeighbourServices.h"
#include "Utils/gui/WaitForm.h"
#include "controls/gui/EditQZ.h"
#include "digital/UseExtPrograms.h"
#include "digital/gui/DigitalForm.h"
#include "logstore/FieldTags.h"
#include "logstore/LogCorrections.h"
#include "logstore/LogMaintenance.h"
#include "logstore/QSOSave.h"
#include "logstore/gui/ManagerForm.h"
#include "online/gui/DownloadFromServiceForm.h"
#include "refdata/gui/InternalCallbookForm.h"
#include "refdata/gui/MasterDatForm.h"
#include "refdata/gui/VirtualMapForm.h"
#include "spots/SpotGrids.h"
#include "station/CWModes.h"
#include "station/Trx.h"
#include "station/gui/CWForm.h"
#include "station/gui/VoiceForm.h"
#include "ui/DisplayFormats.h"
#include "ui/HotKeyCommands.h"
#include "ui/gui/ExportMenuCommands.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"
#include "ui/gui/SmallDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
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
  OpenWindowMenu(QStringLiteral("ClusterMenu"));
  AddSpotToFavorites(Call, FreqHz, Band, Mode);
}

void ReloadInternalCallbook()
{
  if (auto* callbook = OpenWindow<TInternalCallbookForm>()) {
    callbook->ShowTable();
  }
}

// ---------------------------------------------------------------- main form

// The log grid is open and its "Show country name" item is checked.
bool GridShowsCountryNames()
{
  const TGridForm* grid = GridForm();
  const QAction* item = grid != nullptr ? grid->findChild<QAction*>(QStringLiteral("CountryNameMenu")) : nullptr;
  return item != nullptr && item->isChecked();
}

// The station data reach the spot server, HamCAP, the GPS receiver, the maps
// and the caption, and read the entry's own locator.
class TProgramStationDataPeer final : public TStationDataPeer {
public:
  void CallsignChanged(const QString& Call) const override
  {
    SendCommandToSpotServer(QStringLiteral("MYCALL=") + Call);
  }
  void PowerChanged(int Watts) const override { HamCAPSetTxPower(Watts); }
  void StationLoaded(const QString& Profile, bool UseGPS) const override
  {
    SetGPSRunning(UseGPS);
    RedrawMaps();
    MainFormCaption().SetProfile(Profile);
  }
  bool EntryOwnLocator(QString& Locator) const override
  {
    const TQSOEntryForm* entry = QSOEntryForm();
    if (entry == nullptr) {
      return false;
    }
    Locator = entry->GetTextFromEditForLogField(GetFieldTagIndex(QStringLiteral("MyLocator")));
    return true;
  }

private:
  // Through the "Start GPS" item, which knows whether the receiver runs.
  static void SetGPSRunning(bool Start)
  {
    TMainForm* mainForm = RunningMainForm();
    QAction* item = mainForm != nullptr ? mainForm->findChild<QAction*>(QStringLiteral("StartGPSMenu")) : nullptr;
    if (item != nullptr && item->isEnabled() && item->data().toBool() != Start) {
      item->trigger();
    }
  }
};

// ---------------------------------------------------------------- log store

// ---------------------------------------------------------------- log store

void RerunGridSearch()
{
  if (TGridForm* grid = GridForm(); grid != nullptr && grid->SearchPanel()->isVisible()) {
    grid->SearchCallEditChange();
  }
}

void ReloadSpotServerSettings()
{
  SendCommandToSpotServer(QStringLiteral("RELOAD_GENERAL_SETUP_FILE"));
}

// The call field of the entry takes the cursor, as after a saved QSO.
void FocusQSOEntry()
{
  if (TQSOEntryForm* entry = QSOEntryForm(); entry != nullptr && entry->isVisible() && entry->CallEdit != nullptr) {
    entry->CallEdit->setFocus();
  }
}

// A bulk change does not repaint the grid row by row; it is read again once
// the change ends.
void EnableLogControls(bool Enabled)
{
  if (TGridForm* grid = GridForm()) {
    grid->GridLog()->setUpdatesEnabled(Enabled);
  }
  if (TQSOManuallyEntryForm* editor = QSOManuallyEntryForm()) {
    editor->setEnabled(Enabled);
  }
}

// The log cursor's row stays in view.
void ScrollGridTo(int Min, int, int Position)
{
  if (TGridForm* grid = GridForm()) {
    grid->GridLog()->scrollTo(grid->Model()->index(Position - Min, 0));
  }
}

void ShowCallInQSLManager(const QString& Call)
{
  if (auto* manager = OpenWindow<TManagerForm>()) {
    manager->DXCallEdit->setText(Call);
  }
}

// While a statistic is recalculated the spot windows show no spots; then
// every spot is recoloured and the open state and county statistic follows.
void StatisticRecalculationFinished()
{
  ShowSpotsOnWindows(true);
  RecolourSpotsOfCountry(QString());
  RecalcStateCountyStatistic();
}

void RefreshGridSelectedCount()
{
  if (TGridForm* grid = GridForm()) {
    grid->ShowCountSelectedQSO();
  }
}

}  // namespace

bool TProgramLogStoreLinks::ContestWindowOpen()
{
  return ::ContestWindowOpen();
}

int TProgramLogStoreLinks::ActiveRadioNumber()
{
  return Trx() != nullptr ? Trx()->Active()->NumberRadio() : 1;
}

QString TProgramLogStoreLinks::FreqText(double FreqMHz)
{
  return FromFreqToVisibleStr(FreqMHz);
}

// A frequency field emptied by the operator holds no frequency.
double TProgramLogStoreLinks::FreqOfText(const QString& Text)
{
  try {
    return FromVisibleStrToFreq(Text);
  } catch (const std::invalid_argument&) {
    return 0.0;
  }
}

bool TProgramLogStoreLinks::CountryNamesShown()
{
  return GridShowsCountryNames();
}

// The grid shows the calculated Column for the log's own dataset.
bool TProgramLogStoreLinks::CalculatedColumnShown(const TLogDataSet& DataSet, const QString& Column)
{
  const TLogDataModule* module = ModuleOfMainForm();
  const TGridForm* grid = GridForm();
  if (module == nullptr || grid == nullptr || &DataSet != &module->LogDataSet) {
    return false;
  }
  const int column = grid->Model()->ColumnOfField(Column);
  return column >= 0 && !grid->GridLog()->isColumnHidden(column);
}

bool TProgramLogStoreLinks::LogGridTakesCursor(int Action)
{
  TGridForm* grid = GridForm();
  if (grid == nullptr || !grid->isActiveWindow()) {
    return false;
  }
  ActiveCall().SetForm(grid, acwGrid);
  ActiveCall().SetAction(TActiveCallAction(Action));
  return true;
}

// Long log work shows its steps in the wait window, whose break button ends
// it.
void TProgramLogStoreLinks::StartProgress(int Total)
{
  StartWaitProgress(Total);
}

bool TProgramLogStoreLinks::StepProgress(const QString& Text)
{
  return StepWaitProgress(Text, true);
}

void TProgramLogStoreLinks::HideProgress()
{
  HideWaitForm();
}

bool TProgramLogStoreLinks::CombinedDownloadRunning()
{
  return ::CombinedDownloadRunning();
}

// The dialog starts from the mode of the log's current QSO.
bool TProgramLogStoreLinks::AskModeChange(TModeChange& Modes, QWidget* Parent)
{
  TLogDataModule* module = ModuleOfMainForm();
  const auto text = [module](const char* Field) {
    const TLogField* field = module ? module->LogDataSet.FindField(QLatin1String(Field)) : nullptr;
    return field ? field->AsString() : QString();
  };
  TEditModeSubModeForm form(text("Mode"), text("SubMode"), Parent);
  if (form.exec() != QDialog::Accepted) {
    return false;
  }
  Modes = {form.OldModeComboBox->currentText(), form.OldSubModeComboBox->currentText(),
           form.NewModeComboBox->currentText(), form.NewSubModeComboBox->currentText()};
  return true;
}

QString TProgramLogStoreLinks::CurrentCall()
{
  return ActiveCall().Call();
}

double TProgramLogStoreLinks::ManagerLookupDate()
{
  return ::ManagerLookupDate();
}

bool TProgramLogStoreLinks::SelectBaseAndTable(QWidget* Parent, const QString& Filter, QString& BaseName,
                                               QString& TableName)
{
  return ::SelectBaseAndTable(Parent, Filter, BaseName, TableName);
}

bool TProgramLogStoreLinks::InputValue(const QString& Prompt, const QString& Caption, QString& Text)
{
  return InputManagerValue(Prompt, Caption, Text);
}

void TProgramLogStoreLinks::ConnectModule(TLogDataModule& Module)
{
  QObject::connect(&Module, &TLogDataModule::GridSearchRerunNeeded, &Module, RerunGridSearch);
  QObject::connect(&Module, &TLogDataModule::ActiveLogSettingsWritten, &Module, ReloadSpotServerSettings);
  QObject::connect(&Module, &TLogDataModule::QSOEntryFocusNeeded, &Module, FocusQSOEntry);
  QObject::connect(&Module, &TLogDataModule::LogControlsEnabled, &Module, EnableLogControls);
  QObject::connect(&Module, &TLogDataModule::StatisticRecalculationStarted, &Module, [] { ShowSpotsOnWindows(false); });
  QObject::connect(&Module, &TLogDataModule::StatisticRecalculationFinished, &Module, StatisticRecalculationFinished);
}

void TProgramLogStoreLinks::ConnectSave(TQSOSave& Save)
{
  // A saved QSO recolours the spots of its country; a deletion recalculates
  // the open contest.
  QObject::connect(&Save, &TQSOSave::SpotColoursChanged, &Save, RecolourSpotsOfCountry);
  QObject::connect(&Save, &TQSOSave::ContestRecalculationAsked, &Save, RecalculateOpenContest);
  // The log grid and the QSL-manager window follow the log cursor.
  QObject::connect(&Save, &TQSOSave::GridScrollBarChanged, &Save, ScrollGridTo);
  QObject::connect(&Save, &TQSOSave::CursorCallChanged, &Save, ShowCallInQSLManager);
  QObject::connect(&Save, &TQSOSave::SelectedCountChanged, &Save, RefreshGridSelectedCount);
}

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
  static const TProgramStationDataPeer stationData;
  SetStationDataPeer(&stationData);
}
