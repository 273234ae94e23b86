#include "app/WindowRegistration.h"
#include "app/EntryLogWiring.h"
#include "app/RadioHooks.h"

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/LanguageFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/LanguageLoader.h"
#include "digital/AudioSpectrumSource.h"
#include "digital/gui/ColorFFTForm.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogCorrections.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "refdata/MasterDat.h"
#include "refdata/gui/BeaconsForm.h"
#include "refdata/gui/InstrumentWindows.h"
#include "refdata/gui/InternalCallbookForm.h"
#include "refdata/gui/MasterDatForm.h"
#include "refdata/gui/NonStandardCallForm.h"
#include "refdata/gui/ReferenceTableForms.h"
#include "refdata/gui/VirtualMapForm.h"
#include "station/Trx.h"
#include "station/gui/TestCATForm.h"
#include "ui/MainFormHooks.h"
#include "ui/ProgramStatistics.h"
#include "ui/QSOEntryCallBook.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/ChangeDataForCallForm.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/InternalCallbookImports.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/PrevQSOForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"
#include "ui/gui/SelectLogForm.h"

namespace {

TQSOSave* SaveOfMainForm()
{
  TMainForm* form = RunningMainForm();
  return form ? form->QSOSave() : nullptr;
}

TQZIniFile* ViewSettingsOfMainForm()
{
  TMainForm* form = RunningMainForm();
  return form ? form->ViewIni() : nullptr;
}

// The partial-call list and the open log, for the partial-call windows.
TMasterDatSources MasterDatSourcesOfMainForm()
{
  TMasterDatSources sources{DataPath(QStringLiteral("DATA/MasterDat.mdb")), QString(), QString()};
  if (TLogDataModule* module = ModuleOfMainForm(); module != nullptr && module->LogConnection.IsOpen()) {
    sources.LogFile = module->LogConnection.FileName();
    sources.LogTable = module->LogName();
  }
  return sources;
}

// The language file the main settings name, as the main form translates by.
QString LanguageFileOfMainForm()
{
  const TMainForm* form = RunningMainForm();
  if (form == nullptr || form->MainIni() == nullptr) {
    return QString();
  }
  return LanguageFileFor(form->ProgramFolder(), form->MainIni()->ReadString(QStringLiteral("Language"),
                                                                            QStringLiteral("Language"), QString()));
}

// The beacon window's "Use CAT": the active radio goes to upper sideband,
// keeping the mode the radio reports, then to the beacon's frequency.
void TuneActiveRadioToBeacon(quint64 FreqHz)
{
  TTrxData* radio = Trx() != nullptr ? Trx()->Active() : nullptr;
  if (radio == nullptr) {
    return;
  }
  radio->SetTrxMode(ParamBit(pmSSB_U));
  radio->SetModeFrom(mfRadio);
  radio->SetTrxFreqRx(FreqHz);
}

// The beacon window's waterfall records its sound card as the radio
// spectrum window does, and shares the spectrum colours.
void WireBeaconWaterfall()
{
  BeaconsHooks().OpenSoundCard = [](int DeviceIndex) -> std::unique_ptr<TSpectrumSource> {
    auto source = std::make_unique<TAudioSpectrumSource>();
    source->SetMessageNames(QStringLiteral("Beacon"), QStringLiteral("Select soundcard"));
    source->Start(DeviceIndex, 0);
    return source;
  };
  BeaconsHooks().FollowFFTColors = [](TFFTPanelQZ* Panel) {
    ReadFFTColors(Panel);
    RegisterFFTPanel(Panel);
  };
  BeaconsHooks().ForgetFFTColors = UnregisterFFTPanel;
  BeaconsHooks().SetupColorFFT = [](QWidget* Parent) {
    TColorFFTForm editor(Parent);
    editor.exec();
  };
}

void RegisterInstrumentWindowsOfMainForm()
{
  TInstrumentWindowsContext context;
  context.MainSettings = [] { return RunningMainForm() ? RunningMainForm()->MainIni() : nullptr; };
  context.ViewSettings = ViewSettingsOfMainForm;
  context.MasterDatSources = MasterDatSourcesOfMainForm;
  context.PutCall = [](const QString& Call) {
    if (ActiveCallHooks().PutCallInEntry) {
      ActiveCallHooks().PutCallInEntry(Call);
    }
  };
  RegisterInstrumentWindows(context);
  BeaconsHooks().TuneRadio = TuneActiveRadioToBeacon;
  WireBeaconWaterfall();
  ReferenceTableHooks().ReferenceDatabaseFile = [] {
    return DataBaseModule() ? DataBaseModule()->DataBaseFile() : QString();
  };
  ReferenceTableHooks().UserDatabaseFile = [] {
    return DataBaseModule() ? DataBaseModule()->UserDataBaseFile() : QString();
  };
  InternalCallbookHooks().File = [] { return CallBookFileName(DataFolder()); };
  InternalCallbookHooks().Create = CreateCallBookDatabase;
  RegisterInternalCallbookImports();
  NonStandardCallHooks().Log = [](QString& LogTable) -> TSqlConnection* {
    TLogDataModule* module = ModuleOfMainForm();
    if (module == nullptr || !module->LogConnection.IsOpen()) {
      return nullptr;
    }
    LogTable = module->LogName();
    return &module->LogConnection;
  };
  NonStandardCallHooks().ApplyRules = ApplyNonStandardRules;
  // The rules change the country data of QSOs: the country statistic is counted anew.
  NonStandardCallHooks().LogChanged = [] {
    if (TLogDataModule* module = ModuleOfMainForm()) {
      module->LogDataSetOpenAndSort(true);
      RecalculateProgramStatistics(*module, {QStringLiteral("CountryStatistic")});
    }
  };
}

// Start-up found no log to open: the operator chooses or creates one.
void OpenLogSelectionAtStartup()
{
  TMainForm* form = RunningMainForm();
  if (form != nullptr && form->LogDataModule() != nullptr) {
    RunLogSelection(*form->LogDataModule(), false, form);
  }
}

}  // namespace

void RegisterProgramWindows()
{
  TranslateModalDialogs(LanguageFileOfMainForm);
  // The entry's radio menu switches the main radio object.
  static TMainEntryRadio entryRadio;
  RegisterQSOEntryForm(ModuleOfMainForm, SaveOfMainForm, ViewSettingsOfMainForm, &entryRadio, ConnectQSOEntry);
  RegisterGridForm(ModuleOfMainForm, ViewSettingsOfMainForm, SaveOfMainForm);
  RegisterCallsQueueForm(ViewSettingsOfMainForm);
  RegisterQSOManuallyEntryForm(ModuleOfMainForm, SaveOfMainForm, ViewSettingsOfMainForm);
  RegisterPrevQSOForm(ModuleOfMainForm, ViewSettingsOfMainForm);
  RegisterChangeDataForCall(ModuleOfMainForm, ViewSettingsOfMainForm);
  RegisterMapForms(ViewSettingsOfMainForm);
  RegisterTestCATForm();
  RegisterInstrumentWindowsOfMainForm();
  MainFormHooks().OpenLogSelection = OpenLogSelectionAtStartup;
}
