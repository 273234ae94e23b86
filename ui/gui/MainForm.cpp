/*
 * Builds the main window and runs the program's start, its changes of view and its shutdown around
 * it. The constructor registers the window with shared services, builds the menu from a table and
 * runs FormCreate, which picks the data folder, opens the settings stores and creates the log
 * module, the radios and the log database in a fixed order. The log module's NewLogActive signal
 * leads to ChangeView and RestoreView, which open windows and start radios, spots and timers.
 * CloseCurrentView undoes a view, and FormDestroy takes the rest down. AppState, shared by these
 * paths, decides whether a view may change.
 */
#include "ui/gui/MainForm.h"

#include "Utils/CommandLine.h"
#include "Utils/CountryStatus.h"
#include "Utils/FileUtils.h"
#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "Utils/PropertyPersistence.h"
#include "Utils/ProtectedData.h"
#include "Utils/SystemInfo.h"
#include "Utils/ThreadHelper.h"
#include "Utils/TimersUnit.h"
#include "Utils/UTCTime.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/LanguageLoader.h"
#include "Utils/gui/WaitForm.h"
#include "Utils/gui/WindowHelpers.h"
#include "Utils/gui/WindowPlacement.h"
#include "contest/PluginHost.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "digital/UseExtPrograms.h"
#include "logstore/ADIFExport.h"
#include "logstore/BackupArchive.h"
#include "logstore/DataBaseModule.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogNetwork.h"
#include "logstore/LogStoreQuestions.h"
#include "logstore/LogTables.h"
#include "logstore/QSOSave.h"
#include "logstore/ShutdownCopies.h"
#include "online/OfflineCallbooks.h"
#include "online/QSLServices.h"
#include "online/gui/DownloadServiceUsersForm.h"
#include "online/gui/SendToThread.h"
#include "online/gui/UploadToServiceForm.h"
#include "platform/StoredPath.h"
#include "refdata/CountryLoader.h"
#include "spots/DXCCHint.h"
#include "spots/gui/BandReviewForm.h"
#include "station/LogCat.h"
#include "station/Rotor.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/DataFolder.h"
#include "ui/DisplayFormats.h"
#include "ui/FlagImages.h"
#include "ui/MessagesList.h"
#include "ui/ProgramStatistics.h"
#include "ui/StartupReport.h"
#include "ui/gui/EditQSLInfoForm.h"
#include "ui/gui/ExportMenuCommands.h"
#include "ui/gui/ExtProgMenu.h"
#include "ui/gui/FilterMenuCommands.h"
#include "ui/gui/MainCommands.h"
#include "ui/gui/MainFormSubsystems.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/MainMenuCommands.h"
#include "ui/gui/PrevQSOForm.h"
#include "ui/gui/ProfileMenuCommands.h"
#include "ui/gui/QSLServiceMenuCommands.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"
#include "ui/gui/SelectLogForm.h"
#include "ui/gui/ShowMessagesForm.h"
#include "ui/gui/SystemHotKeys.h"
#include "ui/gui/ZagrForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>

#include <sys/resource.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Section names in the main settings file. Values that users already have are stored under them,
// so a changed name would make those values fall back to their defaults.
const QString MainSetup = QStringLiteral("MainSetup");
const QString BackupSetup = QStringLiteral("BackupSetup");

// The size of a first run, before a view keeps one.
constexpr int DefaultWidth = 900;
constexpr int DefaultHeight = 600;

// The flash answer: five times, 500 ms apart.
constexpr int FlashCount = 5;
// FlashWindows asks for alerts of half this length, 250 ms, which leaves a pause before the next
// one.
constexpr int FlashIntervalMs = 500;

// Tells a switch from a log name. A path can start with a slash too, so the first character alone
// decides nothing: an equals sign must follow, with no other slash before it. "/Base=x" has its
// equals sign at 5 and "Base" in front of it, so it is a switch. "/home/a=b" has "home/a" in front
// of it and is not.
bool IsSwitch(const QString& Param)
{
  if (!Param.startsWith(u'/') && !Param.startsWith(u'-')) {
    return false;
  }
  const int equals = Param.indexOf(u'=');
  // The test for more than 1 also turns away -1, the result when there is no equals sign, and 1,
  // where the switch would have an empty name.
  return equals > 1 && !Param.mid(1, equals - 1).contains(u'/');
}

// The second command-line parameter, the log name; empty when it is a switch.
QString LogNameParam(const QStringList& Arguments)
{
  // QStringList::value gives an empty string past the end of the list, so a short command line
  // needs no length test. An empty string is no switch and is returned as it is.
  const QString param = Arguments.value(2);
  return IsSwitch(param) ? QString() : param;
}

// A settings store on a macro file: a name without folder lies in INI/.
QString MacroFile(const TQZIniFile& MainIni, const QString& DataFolder, const QString& Key, const QString& Default)
{
  const QString name = MainIni.ReadString(QStringLiteral("MacrosFiles"), Key, Default);
  // A backslash counts as a folder separator as well, so a path stored in the Windows manner goes
  // to NativeStoredPath instead of being appended to INI/.
  if (!name.contains(u'/') && !name.contains(u'\\')) {
    return DataFolder + QStringLiteral("INI/") + name;
  }
  return NativeStoredPath(name, DataFolder);
}

// The nice value of a SetPriorityClass value; false for "unchanged".
bool NiceForPriorityClass(int Value, int& Nice)
{
  // Indexed by the stored value. 0 gives -15, the strongest priority here, 3 gives 0, the normal
  // one, and 5 gives 10, the weakest. SetProcessPriority reads the setting with 3 as its default,
  // so an unset key means the normal priority.
  static const int nices[] = {-15, -10, -5, 0, 5, 10};
  if (Value < 0 || Value > 5) {
    return false;
  }
  Nice = nices[Value];
  return true;
}

// Resolves a backup folder from the settings. Placeholders are expanded first, so a setting that
// expands to nothing also falls back to the data folder. cleanPath drops a trailing slash, which
// is why BackupFileName puts its own between folder and name.
QString FolderSetting(const TQZIniFile& Ini, const QString& Key, const QString& DataFolder)
{
  QString folder = ExpandEnvPlaceholders(Ini.ReadString(BackupSetup, Key, QString()));
  if (folder.isEmpty()) {
    folder = DataFolder;
  }
  return QDir::cleanPath(NativeStoredPath(folder, DataFolder));
}

// Folder/Base + Suffix + Ext, or the dated unique name Folder/Base_date.Ext.
QString BackupFileName(const QString& Folder, const QString& Base, const QString& Suffix, const QString& Ext,
                       bool DeletePrevBackup)
{
  const QString prefix = Folder + QStringLiteral("/") + Base;
  // One log gets the same name at every exit here: folder "/b", base "Main", suffix "_Backup" and
  // extension ".qzd2" give "/b/Main_Backup.qzd2". In the other case the suffix is left out and the
  // name starts with "/b/Main_", followed by the dated part.
  if (DeletePrevBackup) {
    return prefix + Suffix + Ext;
  }
  return MakeDatedFileName(prefix + QStringLiteral("_"), Ext, true) + Ext;
}

// What failed with a view file: the step, the last start-up report and the
// exception's own message.
QString ViewErrorText(const QString& Step, const QString& File, const std::exception& Error)
{
  return Step + File + QStringLiteral("\n\r") + QStringLiteral("Last info: ") + LastStartupReport() +
         QStringLiteral("\r\n\r\nException Message:\r\n") + QString::fromStdString(Error.what());
}

// The main form's log as the settings ask about it.
class TOpenLogServices final : public TLogStoreServices {
public:
  // Takes the form's owning pointer by reference and not the module itself, so the one object made
  // by RegisterLogStoreServices follows the pointer when it is reset. The methods test it at each
  // call and answer with empty names while there is no module. The form must outlive this object.
  explicit TOpenLogServices(const std::unique_ptr<TLogDataModule>& Module) : FModule(Module) {}

  QString OpenBaseName() const override
  {
    return FModule && FModule->LogBase.Active() ? FModule->LogBase.GetBaseName() : QString();
  }
  QString OpenLogName() const override { return FModule ? FModule->LogName() : QString(); }
  void RemoveMissingLogs(QStringList& Logs) const override
  {
    // With no module or a closed connection the table list is empty, so every name is removed from
    // Logs. Otherwise a name stays when a table matches it, whatever the case of its letters.
    const QStringList tables =
        FModule && FModule->LogConnection.IsOpen() ? LogTableNames(FModule->LogConnection) : QStringList();
    Logs.removeIf([&](const QString& Log) { return !tables.contains(Log, Qt::CaseInsensitive); });
  }

private:
  // The form's own pointer: the log it has now, or none.
  const std::unique_ptr<TLogDataModule>& FModule;
};

}  // namespace

// ---------------------------------------------------------------- start-up

TMainForm::TMainForm(const QStringList& Arguments, const QString& ProgramFolder, const TProgramLinks& Links)
    : FProgramFolder(IncludeTrailingSlash(ProgramFolder)), FLinks(Links)
{
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Zelqo3"));
  setCentralWidget(new QWidget(this));
  resize(DefaultWidth, DefaultHeight);
  SetApplicationMainForm(this);
  SetMainWindowEnabler([this](bool Enabled) { setEnabled(Enabled); });
  // This sink changes the text of a wait window that already exists and does nothing without one.
  // The step sink below calls ShowWaitForm in either case.
  SetWaitWindowSink([](const QString& Text) {
    if (WaitForm() != nullptr) {
      ShowWaitForm(Text, false);
    }
  });
  SetStepWindowSink([](const QString& Text) { ShowWaitForm(Text, false); });
  // The clock starts before the event filter is installed, because eventFilter restarts it at a
  // key or mouse press.
  FLastActivity.start();
  qApp->installEventFilter(this);
  FFlashMessage = MessageBus::RegisterWindowMessage(QStringLiteral("MyMessageToFlash"));
  FHandle = MessageBus::AllocateHandle(this);
  // The menu has to stand before FormCreate. Loading the country files, applying a view and
  // MenuChecked all look its items up by object name.
  CreateMainMenu();
  FormCreate(Arguments);
}

// FormDestroy does nothing when the shutdown has already run, so it may be called before
// destruction. The sinks stay until it is done, because its steps still report through them. After
// that they and the enabler are cleared, since the enabler's lambda holds a pointer to this form.
TMainForm::~TMainForm()
{
  FormDestroy();
  qApp->removeEventFilter(this);
  SetWaitWindowSink(nullptr);
  SetStepWindowSink(nullptr);
  SetMainWindowEnabler(nullptr);
  SetApplicationMainForm(nullptr);
  if (FHandle != 0) {
    MessageBus::DeallocateHandle(FHandle);
  }
}

// Runs the start in one fixed order. A failing step reports through TerminateWithError, and this
// method then returns early while the constructor still completes. Whatever the later steps would
// have made can therefore be missing when FormDestroy runs.
void TMainForm::FormCreate(const QStringList& Arguments)
{
  // ChangeView and RestoreView read asCreated as the sign of start-up. It has to be in force while
  // the log database opens, because the first view is applied during that step.
  SetAppState(AppState, asCreated);
  if (!ChooseAndPrepareDataFolder(Arguments)) {
    return;
  }
  // Before any store loads a settings file, or it would write a plain
  // secret back at exit.
  ProtectPlainSecretsInDataFolder(FDataFolder);
  OpenSettingsStores();
  ShowStartupWindow(FMainIni.get());
  AddStartupMessage(QStringLiteral("Begin loading"));
  FLastActivity.restart();
  TProgramSteps* steps = FLinks.Steps;
  if (steps != nullptr) {
    steps->LoadCWServer(*this);
    steps->LoadSpotServer(*this);
  }
  // With LinkToViews set the list belongs to the view, and RestoreView starts its programs
  // instead. CloseCurrentView and FormDestroy test the same setting, so the programs are closed on
  // the path that matches the one that started them.
  if (!FMainIni->ReadBool(QStringLiteral("ExternalProgs"), QStringLiteral("LinkToViews"), false)) {
    LoadExternalPrograms(false);
  }
  SetProcessPriority();
  TServiceUsersWaitWindow usersWait;
  LoadServiceUserListsAtStart(usersWait);
  if (!LoadCountryFiles()) {
    return;
  }
  // Skins of the old platform do not exist here; styles are Qt styles.
  FSkinState = FMainIni->ReadBool(QStringLiteral("Style"), QStringLiteral("UseStyles"), false) ? 2 : 0;
  // State 0 means that no Qt style is applied and the windows get their own caption panel, which
  // DressForm adds to the other windows by the same test. State 2 lets RestoreView set the style
  // that the view names.
  if (FSkinState == 0) {
    new TCaptionPanelQZ(this, {wscMinimized, wscMaximizeRestore, wscClose});
  }
  ReadCountryStatusPriorities(*FMainIni);
  FMessagesForm = new TShowMessagesForm(FDataFolder, FMainIni.get());
  FMessagesForm->PlaceAtFirstShow = [this](QWidget* Form) { PlaceNewForm(Form); };
  ReadTimeSetup(*FMainIni);
  for (const char* name : {"ReloadCTY_Message", "CwType_Message", "ZLQ_CW", "MMTTY"}) {
    MessageBus::RegisterWindowMessage(QString::fromLatin1(name));
  }
  WriteToDebugFile(QStringLiteral("Messages was register"));
  AddStartupMessage(QStringLiteral("Loading DataBaseModule"));
  // Comes before CreateLogDataModule, which takes its pointer to the user database from the module
  // made here.
  if (steps != nullptr && !steps->CreateDataBaseModule()) {
    TerminateWithError(QStringLiteral("Can not load DataBaseModule"));
    return;
  }
  AddStartupMessage(QStringLiteral("Loading LogDataModule"));
  CreateLogDataModule();
  AddStartupMessage(QStringLiteral("Creating statistics"));
  CreateProgramStatistics();
  ReadMainDisplayFormats(*FMainIni, this);
  AddStartupMessage(QStringLiteral("Create Trx1/Trx2"));
  // The radios and the spot machine are made before the log database opens, because opening the
  // first log applies a view and RestoreView restores both. Without FMainRadio, RestoreMainRadio
  // would return at once and the radios would stay unrestored.
  CreateMainRadio();
  // Keeps the main window's property values as they are before a view changes them.
  // CloseCurrentView puts them back, so the settings of one view do not carry over into the next.
  SaveDefaultPropValues(this, MainFormPropList());
  AddStartupMessage(QStringLiteral("Create SpotMachine"));
  CreateSpotMachine();
  if (!OpenLogDatabase(Arguments)) {
    return;
  }
  StartLogNetwork(*FLogDataModule);
  ReadBroadcastSettings();
  if (steps != nullptr) {
    steps->LoadSolarIndexes();
    if (FMainIni->ReadBool(MainSetup, QStringLiteral("CheckNewVersion"), true)) {
      steps->StartNewVersionCheck(*this);
    }
  }
  CloseStartupWindow();
  SetAppState(AppState, asStarting);
  SetAppState(AppState, asRunning);
  InitOfflineCallbooks();
  FillHotKeyList(FDataFolder);
  CheckSettingItems(*this);
  // The radios were restored with the first view, while the state was still asCreated. Now that it
  // is asRunning, the windows are brought up to date.
  if (FMainRadio) {
    FMainRadio->RefreshTrxWindows();
  }
  if (FFirstRun) {
    OpenSettingsDialog(QStringLiteral("Please enter you callsign"));
  }
}

void TMainForm::OpenSettingsDialog(const QString& Prompt)
{
  if (FLinks.Steps != nullptr) {
    FLinks.Steps->OpenSettingsDialog(*this, Prompt);
  }
}

// The program's periodic jobs, when it made them.
void TMainForm::StartTimers()
{
  if (TTimersZelqo* timers = TimersZelqo()) {
    timers->StartTimers();
  }
}

void TMainForm::StopTimers()
{
  if (TTimersZelqo* timers = TimersZelqo()) {
    timers->StopTimers();
  }
}

bool TMainForm::ChooseAndPrepareDataFolder(const QStringList& Arguments)
{
  const QString dSwitch = GetCmdLineParamOf(Arguments, QStringLiteral("D"));
  FDataFolder = ChooseDataFolder(dSwitch, FProgramFolder);
  // Only the result 2 stops the start; the other results of ForceFolder go on. BackupToADIF uses
  // the same test.
  if (ForceFolder(FDataFolder) == 2) {
    TerminateWithError(QStringLiteral("Can not create dir: ") + FDataFolder);
    return false;
  }
  // Asked before the folder is prepared, so nothing that PrepareDataFolder puts there can hide a
  // first run. FormCreate reads the flag at its end and opens the settings dialog.
  FFirstRun = !QFileInfo::exists(FDataFolder + QStringLiteral("INI/zelqo.ini"));
  if (!PrepareDataFolder(FDataFolder, FProgramFolder)) {
    TerminateWithError(QStringLiteral("Can not create Zelqo directories!"));
    return false;
  }
  // The debug file lies in Debug/ under the data folder, so it can open only after that folder is
  // chosen and prepared. Steps before this point leave no trace in it.
  if (!GetCmdLineParamOf(Arguments, QStringLiteral("Debug")).isEmpty()) {
    OpenDebugFile(QStringLiteral("DebugLog.log"));
    WriteToDebugFile(QStringLiteral("DebugLog open"));
  }
  MoveOlderLayoutFiles(FDataFolder);
  SetDataFolder(FDataFolder);
  return true;
}

// The main store is opened first because the names of the three macro files are read from it.
// SetMainIniFile and SetProfileIniFile receive plain pointers while this form keeps the ownership,
// so the pointers must be cleared again before the stores are freed.
void TMainForm::OpenSettingsStores()
{
  const QString ini = FDataFolder + QStringLiteral("INI/");
  FMainIni = std::make_unique<TQZIniFile>(ini + QStringLiteral("zelqo.ini"));
  FProfileIni = std::make_unique<TQZIniFile>(ini + QStringLiteral("profile.ini"));
  FCWMacrosIni = std::make_unique<TQZIniFile>(
      MacroFile(*FMainIni, FDataFolder, QStringLiteral("CWMacros"), QStringLiteral("CWMachine.ini")));
  FDigitalMacrosIni = std::make_unique<TQZIniFile>(
      MacroFile(*FMainIni, FDataFolder, QStringLiteral("DigitalMacros"), QStringLiteral("DigitalMacros.ini")));
  FVoiceMacrosIni = std::make_unique<TQZIniFile>(
      MacroFile(*FMainIni, FDataFolder, QStringLiteral("VoiceMacros"), QStringLiteral("VoiceMacros.ini")));
  SetMainIniFile(FMainIni.get());
  SetProfileIniFile(FProfileIni.get());
  // The band and mode tables keep the last-frequencies store.
  SetBandModeFolders(FProgramFolder, FDataFolder);
  FGlobalThreadSaveVariable = std::make_unique<TGlobalThreadSaveVariable>(*FMainIni);
  FGlobalThreadSaveVariable->InitVariable();
}

// The programs started with the log: the list of the view (FromView) or of
// the main settings.
void TMainForm::LoadExternalPrograms(bool FromView)
{
  // A missing store, or one without a file name such as the view store before its first view,
  // gives an empty folder and not a path built from an empty name.
  const auto folderOf = [](const TQZIniFile* Ini) {
    return Ini == nullptr || Ini->FileName().isEmpty() ? QString() : QFileInfo(Ini->FileName()).absolutePath() + u'/';
  };
  FProgramsOnStart.StartProgramsOnStart(ProgramsListFile(FromView, folderOf(FViewIni.get()), folderOf(FMainIni.get())));
}

void TMainForm::CloseExternalPrograms()
{
  // CloseProgramsOnExit is called whatever the setting says and receives the operator's choice as
  // its argument. Without main settings that choice counts as false.
  FProgramsOnStart.CloseProgramsOnExit(FMainIni != nullptr &&
                                       FMainIni->ReadBool(ExternalProgsSection, QStringLiteral("CloseOnExit"), false));
}

void TMainForm::SetProcessPriority()
{
  int nice = 0;
  if (NiceForPriorityClass(FMainIni->ReadInteger(MainSetup, QStringLiteral("SetPriorityClass"), 3, true), nice)) {
    // Raising the priority needs rights the user may not have; then it stays.
    setpriority(PRIO_PROCESS, 0, nice);
  }
}

bool TMainForm::LoadCountryFiles()
{
  AddStartupMessage(QStringLiteral("Loading cty.dat file"));
  // The update is asked for before the file is tested and read, so a file that arrives in time can
  // still count for this start. A missing cty.dat ends the start.
  if (FMainIni->ReadBool(MainSetup, QStringLiteral("AutoUpdateCTY"), false)) {
    CTYUpdate(*this, false);
  }
  const QString ctyFile = FProgramFolder + QStringLiteral("CountryData/cty.dat");
  if (!QFileInfo::exists(ctyFile)) {
    TerminateWithError(QStringLiteral("Can not load ") + ctyFile);
    return false;
  }
  LoadCountryDataFiles(FProgramFolder);
  // The flag pictures of the country data lie beside the program.
  LoadFlagImages(FProgramFolder);
  // The month is written in English whatever the system's locale, because the date goes through an
  // English QLocale.
  if (QAction* ctyMenu = findChild<QAction*>(QStringLiteral("CTYMenu"))) {
    ctyMenu->setText(
        QStringLiteral("CTY.DAT (") +
        QLocale(QLocale::English).toString(QFileInfo(ctyFile).lastModified().date(), QStringLiteral("dd MMM yyyy")) +
        QStringLiteral(")"));
  }
  return true;
}

void TMainForm::CreateLogDataModule()
{
  // The view store exists from here on; the first view loads a file into it.
  FViewIni = std::make_unique<TQZIniFile>(QString());
  SetViewIniFile(FViewIni.get());
  // The module receives plain pointers to both stores, so FormDestroy frees the module before
  // them. The view store has no file name yet, which ChangeView takes to mean that no view is
  // loaded.
  FLogDataModule = std::make_unique<TLogDataModule>(QDir::cleanPath(FDataFolder), FMainIni.get(), FViewIni.get());
  // The mode conversions live in the user database.
  if (TDataBaseModule* references = DataBaseModule();
      references != nullptr && references->UserDataBaseConnection.IsOpen()) {
    FLogDataModule->UserDatabase = &references->UserDataBaseConnection;
  }
  TLogDataModule* module = FLogDataModule.get();
  // Each log brings its station profile (or the main settings' station).
  connect(module, &TLogDataModule::ProfileNeeded, this, [](const QString& Profile) { LoadMyData(MyData, Profile); });
  // Another log brings its view, else the windows that show the log are
  // built again for it.
  const auto reloadPrevQSOLogs = [this] {
    if (FGlobalThreadSaveVariable) {
      FGlobalThreadSaveVariable->ReadLogsForSearch();
    }
  };
  connect(module, &TLogDataModule::NewLogActive, this, [this, reloadPrevQSOLogs] {
    // ChangeView gives false when the same view file is already loaded, when the state forbids a
    // change and when loading failed. The search logs and the log windows are then renewed here.
    // After a true result the view has just opened its windows for the new log.
    if (!ChangeView(false, true)) {
      reloadPrevQSOLogs();
      RebuildLogWindows();
    }
  });
  connect(module, &TLogDataModule::PrevQSOLogsChanged, this, reloadPrevQSOLogs);
  connect(module, &TLogDataModule::LeavingLog, this, [this] { SaveProgramStatistics(*FLogDataModule); });
  connect(module, &TLogDataModule::StatisticsLoadNeeded, this,
          [this] { LoadOrRecalculateProgramStatistics(*FLogDataModule); });
  if (FLinks.LogStore != nullptr) {
    module->SetQuestions(&FLinks.LogStore->Questions());
    FLinks.LogStore->ConnectModule(*module);
  }
  RegisterLogStoreServices();
}

// Another log became active in the same view: the open previous-QSO and
// worked/confirmed windows show the new log.
void TMainForm::RebuildLogWindows()
{
  if (TPrevQSOForm* previous = PrevQSOForm()) {
    AddStartupMessage(QStringLiteral("Show statistic Previous QSO..."));
    previous->RebuildPrevQSOFrames();
  }
  if (TWorkedConfirmedForm* statistic = WorkedConfirmedForm()) {
    AddStartupMessage(QStringLiteral("Create awards statistic..."));
    statistic->CreateStatistic();
    statistic->StartStatistic(QString());
  }
}

void TMainForm::RegisterLogStoreServices()
{
  if (!FLogStoreServices) {
    FLogStoreServices = std::make_unique<TOpenLogServices>(FLogDataModule);
  }
  SetLogStoreServices(FLogStoreServices.get());
}

bool TMainForm::OpenLogDatabase(const QStringList& Arguments)
{
  AddStartupMessage(QStringLiteral("Loading Log Database"));
  const QString base = GetCmdLineParamOf(Arguments, QStringLiteral("Base"));
  // The operator is asked only after the start-up database failed to open. StartupLogDatabaseFile
  // is given the same command-line value, so the question names the file that was tried.
  if (!OpenStartupLogDatabase(*FLogDataModule, base) &&
      !OfferOtherLogDatabase(StartupLogDatabaseFile(*FLogDataModule, base))) {
    TerminateWithError(QStringLiteral("Can not open log database!"));
    return false;
  }
  ShowReadOnlyLog();
  // Made once the database is open but before a log is, so that the save object's handlers are in
  // place when the first log loads.
  CreateQSOSave();
  AddStartupMessage(QStringLiteral("Loading Log"));
  if (!OpenStartupLog(*FLogDataModule, LogNameParam(Arguments))) {
    RunLogSelection(*FLogDataModule, false, this);
  }
  // Nothing of the program works without a log: a log selection closed
  // without one ends the start.
  if (FLogDataModule->LogName().isEmpty()) {
    TerminateWithError(QString::fromLatin1(NoLogOpenedText));
    return false;
  }
  // A view that failed to load still leaves the main window to close.
  if (isHidden()) {
    show();
  }
  return true;
}

// The log database did not open, and its automatic backup, when there is
// one, was not taken: the operator reads what is wrong and may choose
// another database or create a new one. False when none opened.
bool TMainForm::OfferOtherLogDatabase(const QString& FileName)
{
  TLogBase& base = FLogDataModule->LogBase;
  QString file = FileName;
  // The loop has two ways out: a database that opens, or Cancel. Leaving the file selection
  // without a choice opens nothing, so the question comes again, and a chosen file that fails to
  // open brings its own reason into the next message.
  while (!base.Active()) {
    const QString reason = base.OpenError().isEmpty() ? QStringLiteral("it can not be read") : base.OpenError();
    if (MSG(QStringLiteral("Can not open the log database\r\n") + file + QStringLiteral("\r\n") + reason +
                QStringLiteral("\r\n\r\nOK: choose another log database or create a new one.\r\nCancel: end Zelqo."),
            QStringLiteral("Error open log database!"), mbOKCancel | mbIconError) != idOK) {
      return false;
    }
    file = SelectOrCreateLogDatabase(FDataFolder, this);
    if (!file.isEmpty()) {
      base.Open(file);
    }
  }
  return true;
}

// A log database that can be read but not written is open for reading: the
// caption and the messages window say so, and every save says why it fails.
void TMainForm::ShowReadOnlyLog()
{
  const TLogBase& base = FLogDataModule->LogBase;
  if (!base.ReadOnly()) {
    return;
  }
  setWindowTitle(QStringLiteral("Zelqo3 - read-only"));
  AddMessage(QStringLiteral("The log database ") + base.FileName() + QStringLiteral(" is open read-only: ") +
                 base.ReadOnlyReason() + QStringLiteral(". QSOs can not be saved to it."),
             true);
}

void TMainForm::CreateQSOSave()
{
  // The services' "AutoSend" come from the store the accounts live in.
  TQZIniFile noServices{QString()};
  // Without a service store the nameless store above stands in, so the settings can be read in the
  // same way with nothing stored for the services.
  TQZIniFile* services = ServiceIniFile();
  // The save object works on the log module by reference, so FormDestroy frees it before the
  // module. The lambdas below keep a plain module pointer under the same condition.
  FQSOSave = std::make_unique<TQSOSave>(*FLogDataModule,
                                        ReadQSOSaveSettings(*FMainIni, services != nullptr ? *services : noServices));
  TQSOSave* save = FQSOSave.get();
  TLogDataModule* module = FLogDataModule.get();
  // Each new QSO goes to the services set for real-time sending.
  connect(save, &TQSOSave::UploadRequested, this, StartSendToThread);
  // Every saved QSO goes to the stations of the log network.
  connect(save, &TQSOSave::LogNetworkMessage, this, SendLogNetworkMessage);
  // The contest plug-ins hear of log posts and cursor moves.
  connect(save, &TQSOSave::PluginNotify, this, NotifyPlugins);
  // The manual editor and the QSL-information window follow the log cursor.
  connect(save, &TQSOSave::CursorMoved, this, [] {
    if (TQSOManuallyEntryForm* editor = QSOManuallyEntryForm()) {
      editor->LogTableAfterScroll();
    }
    if (TEditQSLInfoForm* qslInfo = EditQSLInfoForm()) {
      qslInfo->FollowCursor();
    }
  });
  // Every saved QSO counts in the statistics, and so does a QSO an intake
  // merged into the log (the composition root adds the recolouring of its
  // country's spots).
  connect(save, &TQSOSave::CountryCounted, this, AddToCountryStatistic);
  connect(save, &TQSOSave::DupeCounted, this, AddToDupeQSOStatistic);
  connect(module, &TLogDataModule::IntakeQSOMerged, save, &TQSOSave::CountInStatistics);
  connect(save, &TQSOSave::StatisticsRecalculationAsked, this, [module] {
    RecalculateProgramStatistics(*module, {CountryStatisticName, DupeQSOStatisticName});
  });
  // Re-reading the log's rows after a save puts the new QSO into the log
  // grid (it follows every reopen) and refreshes its QSO count.
  connect(save, &TQSOSave::TotalQSOChanged, this, [module] { module->LogDataSetOpenAndSort(false); });
  if (FLinks.LogStore != nullptr) {
    FLinks.LogStore->ConnectSave(*save);
  }
  // The handlers are attached last, when the signals already have their receivers. Otherwise a
  // cursor move or a post during this set-up could pass unheard.
  FQSOSave->AttachDataSetHandlers();
}

// Neither throws nor ends the process: it shows the error, ends the companion processes and sets
// the flag. The caller must return at once by itself, or the start would go on with parts missing.
// The start-up window closes first so that it does not lie over the message.
void TMainForm::TerminateWithError(const QString& Text)
{
  CloseStartupWindow();
  MSG(Text, QStringLiteral("Zelqo will be terminated with error!"), mbOK | mbIconError);
  if (FLinks.Steps != nullptr) {
    FLinks.Steps->EndCompanionProcesses();
  }
  // The main block sees this and ends the program instead of running it.
  FStartupFailed = true;
}

void TMainForm::OpenDebugFile(const QString& FileName)
{
  FDebugFile = std::make_unique<QFile>(FDataFolder + QStringLiteral("Debug/") + FileName);
  // Truncate gives every start an empty file. When the file can not be opened the pointer is
  // dropped, and WriteToDebugFile then does nothing, so a failed debug log does not disturb the
  // program.
  if (!FDebugFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    FDebugFile.reset();
  }
}

void TMainForm::CloseDebugFile()
{
  FDebugFile.reset();
}

void TMainForm::WriteToDebugFile(const QString& Text)
{
  if (!FDebugFile) {
    return;
  }
  FDebugFile->write(
      (QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": ") + Text + QStringLiteral("\n"))
          .toUtf8());
  // Flushed after each line, so the lines written before a crash are not lost in the file's
  // buffer.
  FDebugFile->flush();
}

// Commands that are plain methods of this form. CreateMainMenu looks here last, after the window
// rows and the table of UnitCommands, so a name that is also in that table never reaches this one.
const std::map<QString, TMainForm::TCommand>& TMainForm::Commands()
{
  static const std::map<QString, TCommand> commands = {
      {QStringLiteral("NewLogMenu"), &TMainForm::NewLogMenuClick},
      {QStringLiteral("ExitMenu"), &TMainForm::ExitMenuClick},
      {QStringLiteral("MessagesWindowMenu"), &TMainForm::MessagesWindowMenuClick},
      {QStringLiteral("ShowButtonPanelMemu"), &TMainForm::ShowButtonPanel},
  };
  return commands;
}

// Collects the other units' handlers into one table. A later assignment replaces an earlier one of
// the same name, so the order counts if a name repeats. It runs inside the constructor through
// CreateMainMenu, so the links must be complete by then: a link that is null at that moment adds
// no handlers, and setting it later would not bring them back.
TMenuCommands TMainForm::UnitCommands() const
{
  TMenuCommands commands;
  AddMainMenuCommands(commands);
  AddMainCommands(commands);
  AddFilterCommands(commands);
  AddProfileCommands(commands);
  AddExportMenuCommands(commands);
  AddExtProgMenuCommands(commands);
  AddQSLServiceMenuCommands(commands);
  if (FLinks.Steps != nullptr) {
    commands[QStringLiteral("GeneralSetupMenu")] = [](TMainForm& Form, const QString&) {
      Form.OpenSettingsDialog(QString());
    };
  }
  if (FLinks.Objects != nullptr) {
    // One handler serves both items and tells them apart by the menu name, where any name but
    // Radio2SetupMenu means radio 1. It captures nothing and reads the link from the form at the
    // click, so the link object must live as long as the menu.
    const auto radioSetup = [](TMainForm& Form, const QString& MenuName) {
      const int radio = MenuName == QLatin1String("Radio2SetupMenu") ? 2 : 1;
      Form.FLinks.Objects->RadioSetupClosed(radio, ShowRadioSetup(&Form, radio));
    };
    commands[QStringLiteral("Radio1SetupMenu")] = radioSetup;
    commands[QStringLiteral("Radio2SetupMenu")] = radioSetup;
    for (const char* item : {"UseDXAtlasMenu", "UseBandMasterMenu", "UseHamCAPMenu"}) {
      commands[QLatin1String(item)] = [](TMainForm& Form, const QString& MenuName) {
        Form.FLinks.Objects->MapProgramItemToggled(MenuName);
      };
    }
  }
  return commands;
}

QMenu* TMainForm::MenuOfPath(const QString& Path) const
{
  const auto found = FMenus.find(Path);
  return found != FMenus.end() ? found->second : nullptr;
}

// The menu of Path, made (with the menus above it) on first use; each menu
// opens with its items brought up to date.
QMenu* TMainForm::AddMenuPath(const QString& Path)
{
  if (QMenu* menu = MenuOfPath(Path)) {
    return menu;
  }
  // For "A/B C" the slash is at 1, so the call first makes or finds "A" in the menu bar and then
  // adds "B C" beneath it, with the object name "A_BCMenu". A path without a slash gives -1 and
  // goes straight into the menu bar, which ends the recursion.
  const qsizetype slash = Path.lastIndexOf(u'/');
  QMenu* menu = slash < 0 ? menuBar()->addMenu(Path) : AddMenuPath(Path.left(slash))->addMenu(Path.mid(slash + 1));
  menu->setObjectName(QString(Path).remove(u' ').replace(u'/', u'_') + QStringLiteral("Menu"));
  connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateMenuItems);
  FMenus[Path] = menu;
  return menu;
}

void TMainForm::CreateMainMenu()
{
  FMainToolBar = addToolBar(QStringLiteral("Main"));
  FMainToolBar->setObjectName(QStringLiteral("MainToolBar"));
  FMainToolBar->setMovable(false);
  // Each row is bound by the first kind that fits: a window row, then a unit's command, then a
  // method of this form. The table lives only during this call, so the handlers are copied into
  // the lambdas.
  const TMenuCommands unitCommands = UnitCommands();
  for (const TMainMenuRow& row : MainMenuRows()) {
    QAction* item = AddMenuPath(row.Menu)->addAction(row.Caption);
    item->setObjectName(row.MenuName);
    if (!row.WindowName.isEmpty()) {
      item->setCheckable(true);
      // A view that keeps no check for the item opens its default windows.
      item->setChecked(DefaultViewMenus().contains(row.MenuName));
      const QString menuName = row.MenuName;
      // Bound to triggered and not to toggled, because WindowMenuClick sets the check itself at
      // its end. With toggled, that would call it again and close the window it had just opened.
      connect(item, &QAction::triggered, this, [this, menuName] { WindowMenuClick(menuName); });
      continue;
    }
    item->setCheckable(row.Checkable);
    // The other units' commands act on a click only: their checks are set
    // by the program and by views without running them.
    if (const auto command = unitCommands.find(row.MenuName); command != unitCommands.end()) {
      const TMenuCommand handler = command->second;
      const QString menuName = row.MenuName;
      connect(item, &QAction::triggered, this, [this, handler, menuName] { handler(*this, menuName); });
      continue;
    }
    const auto command = Commands().find(row.MenuName);
    // An item without a command in this program is greyed; a view still keeps its check.
    item->setEnabled(command != Commands().end());
    if (command == Commands().end()) {
      continue;
    }
    const TCommand handler = command->second;
    // A checked item acts when its check changes, also when a view sets it.
    connect(item, row.Checkable ? &QAction::toggled : &QAction::triggered, this,
            [this, handler] { (this->*handler)(); });
  }
  // The tool bar is shown by default.
  findChild<QAction*>(QStringLiteral("ShowButtonPanelMemu"))->setChecked(true);
  // The looked-up items are used without a test for null, so the menu table must keep rows named
  // ExitMenu, SetFilterMenu and ShowButtonPanelMemu. Checking the last one above already runs
  // ShowButtonPanel, which needs the tool bar made at the top.
  FMainToolBar->addAction(findChild<QAction*>(QStringLiteral("ExitMenu")));
  // The filter button shows pressed while its item is checked (a filter is set).
  FMainToolBar->addAction(findChild<QAction*>(QStringLiteral("SetFilterMenu")));
  UpdateMenuItems();
}

void TMainForm::UpdateMenuItems()
{
  for (const TMainMenuRow& row : MainMenuRows()) {
    if (row.WindowName.isEmpty()) {
      continue;
    }
    if (auto* item = findChild<QAction*>(row.MenuName)) {
      // The class name is built from the row: ContestMain gives TContestMainForm. A window whose
      // class is not registered stays greyed, and since this runs whenever a menu opens, a class
      // registered later enables its item without a restart.
      item->setEnabled(IsFormClassRegistered(QStringLiteral("T") + row.WindowName + QStringLiteral("Form")));
    }
  }
  // Deeper menus first, so a menu sees whether its submenus hold anything.
  // The menu itself is greyed (its item follows): a greyed item alone would
  // be enabled again by Qt when the main form is enabled after a wait.
  for (auto menu = FMenus.rbegin(); menu != FMenus.rend(); ++menu) {
    // FMenus is sorted by path and a parent's path is the beginning of its children's, so "A"
    // stands before "A/B" and the backward walk meets the children first. A menu left with nothing
    // but greyed items is then seen as greyed by its parent.
    const QList<QAction*> items = menu->second->actions();
    menu->second->setEnabled(
        std::any_of(items.begin(), items.end(), [](const QAction* Item) { return Item->isEnabled(); }));
  }
}

// ---------------------------------------------------------------- commands

void TMainForm::NewLogMenuClick()
{
  RunLogSelection(*FLogDataModule, true, this);
}

void TMainForm::ExitMenuClick()
{
  close();
}

void TMainForm::MessagesWindowMenuClick()
{
  FMessagesForm->show();
  FMessagesForm->raise();
}

void TMainForm::ShowButtonPanel()
{
  FMainToolBar->setVisible(MenuChecked(QStringLiteral("ShowButtonPanelMemu")));
  // The window is a bar with no content of its own, so its height is fixed to the margins, the
  // menu bar and the tool bar. Margins of 2 and 2, a menu of 24 and a tool bar of 30 give 58, or
  // 28 with the tool bar hidden.
  const QMargins margins = contentsMargins();
  int height = margins.top() + margins.bottom();
  if (menuWidget() != nullptr) {
    height += menuWidget()->sizeHint().height();
  }
  // isHidden tells what was asked of the tool bar. isVisible would be false for it as long as the
  // main window itself is not shown, and the height would come out too small at start-up.
  if (!FMainToolBar->isHidden()) {
    height += FMainToolBar->sizeHint().height();
  }
  setFixedHeight(height);
}

// ---------------------------------------------------------------- messages

bool TMainForm::event(QEvent* Event)
{
  // The type is compared first, since the cast is valid for bus messages alone. Bus messages other
  // than the flash message go on to the base class.
  if (Event->type() == TBusMessageEvent::EventType()) {
    const auto* message = static_cast<TBusMessageEvent*>(Event);
    if (message->Msg == FFlashMessage) {
      FlashWindows();
      return true;
    }
  }
  return TCaptionPanelForm::event(Event);
}

void TMainForm::FlashWindows()
{
  if (isMinimized()) {
    showNormal();
  }
  raise();
  emit FlashRequested();
  // Each call has its own timer and counter, so a second request does not disturb the first. One
  // alert is given at once below, and one more at each tick, 500 to 2500 ms later. At the fifth
  // tick the timer deletes itself, and with it the lambda and the counter.
  auto* timer = new QTimer(this);
  timer->setInterval(FlashIntervalMs);
  auto count = std::make_shared<int>(0);
  connect(timer, &QTimer::timeout, this, [this, timer, count] {
    QApplication::alert(this, FlashIntervalMs / 2);
    if (++*count >= FlashCount) {
      timer->deleteLater();
    }
  });
  QApplication::alert(this, FlashIntervalMs / 2);
  timer->start();
}

// Installed on the application, so it sees the events of all the program's objects and has to stay
// quick. It swallows nothing itself and leaves the result to the base class.
bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
  switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      FLastActivity.restart();
      break;
    case QEvent::WindowDeactivate:
      // DressForm sets this property, so widgets it has not prepared are passed over. The test for
      // a widget comes first because the cast below depends on it.
      if (Watched->isWidgetType() && Watched->property("ZelqoDressed").toBool()) {
        FormDeactivated(static_cast<QWidget*>(Watched));
      }
      break;
    default:
      break;
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

void TMainForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FViewIni.get());
}

// ---------------------------------------------------------------- shutdown

void TMainForm::closeEvent(QCloseEvent* Event)
{
  // Closing can not be refused here: the uploads run, the event is accepted and Closed tells the
  // listeners. The parts themselves are taken down later, in FormDestroy.
  FormClose();
  Event->accept();
  emit Closed();
}

void TMainForm::FormClose()
{
  SetAppState(AppState, asClosing);
  const std::pair<const char*, quint64> services[] = {
      {"UploadBeforeCloseLoTWMenu", qslLoTW},
      {"UploadBeforeCloseeQSLMenu", qslEQSL},
      {"UploadBeforeCloseClublogMenu", qslClublog},
  };
  for (const auto& [menu, service] : services) {
    // The uploads need an open log and the menu checks of the current view, so they belong to the
    // closing of the window and not to FormDestroy, which closes both.
    if (FLogDataModule && MenuChecked(QLatin1String(menu))) {
      UploadNotSentBeforeClose(*FLogDataModule, service);
    }
  }
}

// Runs once; a second call returns at FDestroyed. Timers, spots, threads and the network stop
// first, then the view stores its state while its windows still exist, then the settings are saved
// and the databases copied. The objects that use the stores go before the stores. Since a start
// may have ended early, many pointers are tested before use.
void TMainForm::FormDestroy()
{
  if (FDestroyed) {
    return;
  }
  FDestroyed = true;
  SetAppState(AppState, asClosing);
  TProgramSteps* steps = FLinks.Steps;
  CloseStartupWindow();
  ReportStep(QStringLiteral("Begin close program"));
  // A start that ended without a log (the log selection closed) leaves
  // nothing to copy, export or compact.
  const bool logOpen = FLogDataModule && FLogDataModule->LogBase.Active() && !FLogDataModule->LogName().isEmpty();
  if (FLogDataModule) {
    FLogDataModule->DisableLogFunction(false);
  }
  if (FMainRadio) {
    FMainRadio->StopTrxTimers();
  }
  StopSpots();
  if (logOpen) {
    // Written near the beginning, so that a later step that fails or hangs does not cost this
    // copy.
    FLogDataModule->LogBase.WriteBackupCopy();
  }
  ReportStep(QStringLiteral("Clear Broadcast Data"));
  FreeBroadcastDataServer();
  ReportStep(QStringLiteral("Stop Threads"));
  if (steps != nullptr) {
    steps->StopThreads();
  }
  if (FMainIni && !FMainIni->ReadBool(QStringLiteral("ExternalProgs"), QStringLiteral("LinkToViews"), false)) {
    CloseExternalPrograms();
  }
  StopTimers();
  ReportStep(QStringLiteral("Close network"));
  StopLogNetwork();
  ReportStep(QStringLiteral("Close Rotor"));
  FreeRotors();
  ShowRotorState();
  ReportStep(QStringLiteral("Close windows"));
  // Puts the names of the open database and log into the main settings. It has to come before
  // SaveSettingsStores writes that store and while the database is still open, or the next start
  // would be given older names.
  WriteActiveLogSettings();
  // An empty file name means that no view was loaded, for example after a start that ended early,
  // so there is none to close.
  if (FViewIni && !FViewIni->FileName().isEmpty()) {
    CloseCurrentView(true);
  }
  ReportStep(QStringLiteral("Windows is closed"));
  ReportStep(QStringLiteral("Stop Spot Server"));
  if (steps != nullptr) {
    steps->DeinitSpotServer();
  }
  ReportStep(QStringLiteral("Close TrxData"));
  // The radios and the spot machine outlive the view, because CloseCurrentView still stops them
  // and its windows may show them until they are closed.
  FreeMainRadio();
  ReportStep(QStringLiteral("TrxData is closed"));
  ReportStep(QStringLiteral("Close SpotMachine"));
  FreeSpotMachine();
  ReportStep(QStringLiteral("SpotMachine is closed"));
  ReportStep(QStringLiteral("Stop CW Server"));
  if (steps != nullptr) {
    steps->DeinitCwServer();
  }
  ReportStep(QStringLiteral("Save INI files"));
  // The settings reach their files before the long backup steps, so an end
  // of the process during those loses none of them.
  SaveSettingsStores();
  const bool deletePrevBackup = FMainIni && FMainIni->ReadBool(BackupSetup, QStringLiteral("DeletePrevBackup"), false);
  if (logOpen) {
    BackupToADIF(deletePrevBackup);
  }
  ReportStep(QStringLiteral("Save statistic"));
  if (FLogDataModule) {
    // The statistics are written while the log database is open and before they are freed in the
    // next step.
    SaveProgramStatistics(*FLogDataModule);
  }
  FreeProgramStatistics();
  // Compacting follows the saving of the statistics and precedes the exit copy and the archive, so
  // those two take the log file as it is after compacting.
  if (logOpen) {
    CompactDatabases();
  }
  if (FLogDataModule) {
    FLogDataModule->UserDatabase = nullptr;  // freed with the reference databases
  }
  if (steps != nullptr) {
    steps->FreeDataBaseModule();
  }
  FreeCountryTables();
  delete FMessagesForm;
  WriteToDebugFile(QStringLiteral("Free MessagesForm"));
  WriteToDebugFile(QStringLiteral("DebugLog close"));
  CloseDebugFile();
  FreeOfflineCallbooks();
  if (logOpen) {
    ExitBackupCopy(deletePrevBackup);
    BackupToArchive(deletePrevBackup);
  }
  // Freed against the order of making: the save object refers to the log module, and the log
  // module and FGlobalThreadSaveVariable were given the settings stores, which therefore go after
  // them.
  FQSOSave.reset();
  if (FLogDataModule) {
    FLogDataModule->LogBase.CloseDataBase();
  }
  FLogDataModule.reset();
  FGlobalThreadSaveVariable.reset();
  SetLogStoreServices(nullptr);
  // The shared pointers are cleared before the stores behind them are freed, so a late reader
  // finds null and not a freed store.
  SetMainIniFile(nullptr);
  SetViewIniFile(nullptr);
  SetProfileIniFile(nullptr);
  FMainIni.reset();
  FViewIni.reset();
  FCWMacrosIni.reset();
  FDigitalMacrosIni.reset();
  FVoiceMacrosIni.reset();
  FProfileIni.reset();
  FreeBandModeTables();
  HideWaitForm();
  // Given up at the very end, when the databases are closed and the settings are written, so
  // another instance that waits for it does not meet files still in use.
  ReleaseInstanceMutex();
}

void TMainForm::WriteActiveLogSettings()
{
  if (!FMainIni || !FLogDataModule || !FLogDataModule->LogBase.Active()) {
    return;
  }
  const QString logFolder = FDataFolder + QStringLiteral("Log");
  // The Log folder is handed over so that a database lying in it can be kept by its name alone.
  // Such a setting stays valid when the whole data folder moves.
  FMainIni->WriteString(MainSetup, QStringLiteral("DataBaseName"),
                        StripFolderIfSame(FLogDataModule->LogBase.FileName(), logFolder));
  FMainIni->WriteString(MainSetup, QStringLiteral("ActiveTableName"), FLogDataModule->LogName());
}

void TMainForm::SaveSettingsStores()
{
  // The view store is missing from this list on purpose: CloseCurrentView saves it through
  // SaveViewFile, which has its own rule for templates. Stores that an early end of the start left
  // unmade are null and are skipped.
  for (TQZIniFile* store :
       {FMainIni.get(), FCWMacrosIni.get(), FDigitalMacrosIni.get(), FVoiceMacrosIni.get(), FProfileIni.get()}) {
    if (store != nullptr) {
      store->SaveIfChanged();
    }
  }
}

void TMainForm::BackupToADIF(bool DeletePrevBackup)
{
  if (!FMainIni->ReadBool(BackupSetup, QStringLiteral("BackupToADIF"), false)) {
    return;
  }
  if (FMainIni->ReadBool(BackupSetup, QStringLiteral("AskADIF"), false) &&
      MSG(QStringLiteral("Create ADIF file?"), QStringLiteral("ADIF"), mbYesNo | mbIconQuestion) != idYes) {
    return;
  }
  ReportStep(QStringLiteral("Create ADIF file"));
  const QString folder = FolderSetting(*FMainIni, QStringLiteral("DirADIFArchive"), FDataFolder);
  // A failure here shows a message and leaves the method, so the rest of the shutdown still takes
  // place.
  if (ForceFolder(folder) == 2) {
    MSG(QStringLiteral("Can not create directory:\r\n") + folder, QStringLiteral("Backup to ADIF error!"));
    return;
  }
  const QString file =
      BackupFileName(folder, FLogDataModule->LogName(), QString(), QStringLiteral(".adi"), DeletePrevBackup);
  if (!ExportLogViewToADIF(*FLogDataModule, file, QString(), true, adifExportFile)) {
    MSG(QStringLiteral("Can not create ADIF backup file!\r\n") + file,
        QStringLiteral("Error create ADIF backup file!"));
  }
}

void TMainForm::CompactDatabases()
{
  if (FLogDataModule && FLogDataModule->LogBase.Active()) {
    // The log database is still open at this point, so it goes through a function that gets both
    // the base and its connection. The databases listed below are named by their files.
    ReportStep(QStringLiteral("Compact DataMod.LogConnection"));
    CompactLogAtShutdown(FLogDataModule->LogBase, FLogDataModule->LogConnection);
  }
  const QList<QPair<QString, QString>> databases = {
      {QStringLiteral("Compact DataBaseModule.DataBaseConnection"), QStringLiteral("DATA/DataBase.mdb")},
      {QStringLiteral("Compact DataBaseModule.UserDataBaseConnection"), QStringLiteral("DATA/UserDataBase.mdb")},
      {QStringLiteral("Compact AwardsBase"), QStringLiteral("Awards/AwardsBase.mdb")},
  };
  for (const auto& [text, file] : databases) {
    ReportStep(text);
    // With an empty data folder the relative names would point into the working directory, so that
    // case is excluded before the files are looked for.
    if (!FDataFolder.isEmpty() && QFileInfo::exists(FDataFolder + file)) {
      CompactJetDatabase(FDataFolder + file, nullptr, false);
    }
  }
  ReportStep(QStringLiteral("Databases compacted"));
}

void TMainForm::ExitBackupCopy(bool DeletePrevBackup)
{
  // Needs the log module for the names of base and file, so it must run before the module is freed
  // at the end of FormDestroy.
  if (!FMainIni->ReadBool(BackupSetup, QStringLiteral("ExitBackup"), false)) {
    return;
  }
  const QString folder = FolderSetting(*FMainIni, QStringLiteral("DirDatabaseBackup"), FDataFolder);
  const QString file = BackupFileName(folder, FLogDataModule->LogBase.GetBaseName(), QStringLiteral("_Backup"),
                                      QStringLiteral(".qzd2"), DeletePrevBackup);
  WriteExitBackupCopy(FLogDataModule->LogBase.FileName(), file, [](const QString& Text) { ReportStep(Text); });
}

void TMainForm::BackupToArchive(bool DeletePrevBackup)
{
  if (!FMainIni->ReadBool(BackupSetup, QStringLiteral("BackupToArchive"), false)) {
    return;
  }
  const QString folder = FolderSetting(*FMainIni, QStringLiteral("DirDatabaseArchive"), FDataFolder);
  const QString archive = BackupArchiveFileName(folder, FLogDataModule->LogName(), DeletePrevBackup);
  WriteBackupZip(archive, FDataFolder, DeletePrevBackup, [](const QString& Text) { ReportStep(Text); });
}

// ---------------------------------------------------------------- windows

TShowMessagesForm* TMainForm::MessagesForm() const
{
  return FMessagesForm;
}

// A name asked for the first time gets an empty entry. The reference stays valid while other
// entries are added, which WindowMenuClick relies on when opening one window leads to another. The
// entry becomes null by itself when its window is destroyed.
QPointer<QWidget>& TMainForm::FormVariable(const QString& Name)
{
  return FForms[Name];
}

// A name that is not found, or that belongs to something other than an action, counts as not
// checked. The const_cast is there because FindPathComponent takes a root that is not const;
// nothing is changed.
bool TMainForm::MenuChecked(const QString& MenuName) const
{
  const auto* item = qobject_cast<const QAction*>(FindPathComponent(const_cast<TMainForm*>(this), MenuName));
  return item != nullptr && item->isChecked();
}

QString TMainForm::LanguageFileName() const
{
  const QString language =
      FMainIni ? FMainIni->ReadString(QStringLiteral("Language"), QStringLiteral("Language"), QString()) : QString();
  return language.isEmpty() ? QString() : SafeChildPath(FProgramFolder + QStringLiteral("Language"), language);
}

// Works as a switch: the same click opens a window, shows a hidden one or closes a visible one, as
// CreateAndShowForm decides from the window's state. A window that was closed and freed leaves a
// null entry, so its item ends unchecked.
void TMainForm::WindowMenuClick(const QString& MenuName)
{
  const TMainMenuRow* row = FindWindowMenuRow(MenuName);
  if (row == nullptr) {
    return;
  }
  QPointer<QWidget>& form = FormVariable(row->WindowName);
  CreateAndShowForm(form, row->WindowName, row->CloseAction, row->Params);
  SearchActiveCallInCallbookWindow(MenuName);
  // The item follows the window: checked while it shows.
  if (auto* item = qobject_cast<QAction*>(FindPathComponent(this, row->MenuName))) {
    item->setChecked(form != nullptr && form->isVisible());
  }
}

void TMainForm::ReopenWindows(const QStringList& MenuNames)
{
  for (const QString& menuName : MenuNames) {
    const TMainMenuRow* row = FindWindowMenuRow(menuName);
    if (row == nullptr) {
      continue;
    }
    QPointer<QWidget>& form = FormVariable(row->WindowName);
    // A hidden window is left alone, because building it again through WindowMenuClick would show
    // it.
    if (form == nullptr || form->isHidden()) {
      continue;
    }
    // The old window is gone before its successor registers itself.
    std::unique_ptr<QWidget> old(form.data());
    // Cleared before the window is built again. CreateAndShowForm then finds no window and makes a
    // new one, where it would otherwise have closed the old one as a second click does.
    form = nullptr;
    old->close();
    old.reset();
    WindowMenuClick(menuName);
  }
}

// Gives the result of a modal dialog, -1 when the call closed the window, and 0 in the other
// cases, which include a window that failed to open. Callers that need to know whether a window
// exists must look at Form.
int TMainForm::CreateAndShowForm(QPointer<QWidget>& Form, const QString& Name, TCloseAction CloseAction,
                                 TFormCreateParams Params)
{
  // Shift is read from the keyboard at this moment. Held down, it moves the window to the top left
  // corner and does not close it, which brings back a window that lies outside the screen.
  const bool shiftHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  if (Form != nullptr) {
    if (shiftHeld) {
      Form->move(0, 0);
      return 0;
    }
    if (Form->isHidden()) {
      return ShowForm(Form, Params);
    }
    if (Form->isMinimized()) {
      Form->showNormal();
      return 0;
    }
    // A window with caNone is not closed from its menu item; a click on the item leaves it open.
    if (CloseAction == caNone) {
      return 0;
    }
    QWidget* form = Form;
    form->close();
    // With caFree the variable is emptied now, while deleteLater waits for the event loop. A click
    // in between therefore builds a new window and does not show the dying one. With other actions
    // the hidden window is kept for the next click.
    if (CloseAction == caFree) {
      Form = nullptr;
      form->deleteLater();
    }
    return -1;
  }
  AddStartupMessage(QStringLiteral("Begin open ") + Name);
  // An exception of one window ends here as a report, so RestoreViewWindows can go on with the
  // remaining windows of the view.
  try {
    Form = CreateFormByClassName(QStringLiteral("T") + Name + QStringLiteral("Form"), this);
    if (Form == nullptr) {
      throw std::runtime_error("Class T" + Name.toStdString() + "Form not found");
    }
    DressForm(Form, Name, Params);
    // The kept place is looked for after DressForm, which arranges for the window's state to be
    // kept. Only a window without a kept place is given a free spot.
    if (!HasKeptPlace(Form, FViewIni.get())) {
      PlaceNewForm(Form);
    }
    if (shiftHeld) {
      Form->move(0, 0);
    }
    int result = 0;
    if ((Params & fcpOnlyCreate) == 0) {
      result = ShowForm(Form, Params);
    }
    AddStartupMessage(Name + QStringLiteral(" was opened successfully!"));
    return result;
  } catch (const std::exception& E) {
    AddStartupMessage(QStringLiteral("Error open: ") + Name + QStringLiteral("\r\n") +
                      QString::fromStdString(E.what()));
    return 0;
  }
}

bool TMainForm::DressForm(QWidget* Form, const QString& Name, TFormCreateParams Params)
{
  if (Form->objectName().isEmpty()) {
    Form->setObjectName(Name + QStringLiteral("Form"));
  }
  // A window owned by the main form stays a window of its own.
  if (!Form->isWindow()) {
    Form->setWindowFlag(Qt::Window, true);
  }
  // Added only when no Qt style is in use and the window has no panel yet. A modal window gets the
  // close button alone, since minimizing it would leave the program blocked with nothing to see.
  if ((Params & fcpCaptionPanel) != 0 && FSkinState == 0) {
    auto* captionForm = qobject_cast<TCaptionPanelForm*>(Form);
    if (captionForm != nullptr && captionForm->CaptionPanel() == nullptr) {
      const TSetOfWndSysCommand buttons =
          (Params & fcpModal) != 0 ? TSetOfWndSysCommand{wscClose} : TSetOfWndSysCommand{wscMinimized, wscClose};
      new TCaptionPanelQZ(captionForm, buttons);
    }
  }
  // A window that keeps no state of its own has it kept for it.
  if (!OpenForms().contains(Form)) {
    KeepFormState(Form, FViewIni.get());
  }
  for (const TMainMenuRow& row : MainMenuRows()) {
    if (row.WindowName == Name) {
      SetFormMenuItemName(Form, row.MenuName);
      break;
    }
  }
  // eventFilter reads this mark and passes on the deactivation of marked windows alone.
  Form->setProperty("ZelqoDressed", true);
  // Every window the factory makes stays in place while "Lock windows" is checked.
  KeepPlaceWhileLocked(Form);
  SetScreenSnap(Form, FMainIni->ReadBool(MainSetup, QStringLiteral("StickyWindows"), false));
  if ((Params & fcpTranslate) != 0) {
    LoadLanguageFile(Form, LanguageFileName(), false);
  }
  return true;
}

int TMainForm::ShowForm(QWidget* Form, TFormCreateParams Params)
{
  if ((Params & fcpModal) != 0) {
    // A dialog blocks here until it is closed and gives its own result. Another kind of window can
    // only be made modal and shown, so the call returns at once with 0, while the window is still
    // open.
    if (auto* dialog = qobject_cast<QDialog*>(Form)) {
      return dialog->exec();
    }
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    return 0;
  }
  if ((Params & fcpNoFocus) != 0) {
    // Has to be set before show, which is when Qt decides about activation. The window that the
    // operator is typing in keeps the keyboard.
    Form->setAttribute(Qt::WA_ShowWithoutActivating, true);
    Form->show();
    return 0;
  }
  Form->show();
  Form->raise();
  Form->activateWindow();
  return 0;
}

// The screen's work area of the main window.
QRect TMainForm::WorkArea() const
{
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, DefaultWidth, DefaultHeight);
}

// A first start puts the main window, a bar, along the top of the screen.
void TMainForm::PlaceMainFormAtFirstStart()
{
  if (HasKeptPlace(this, FViewIni.get())) {
    return;
  }
  const QRect area = WorkArea();
  move(area.topLeft());
  // resize takes the size without the frame, so the frame's width comes off first: an area of 1920
  // with a frame of 4 gives 1916. The height is left to ShowButtonPanel, which RestoreView calls
  // next.
  resize(area.width() - (frameGeometry().width() - width()), height());
}

// A window the view keeps no place for opens where it covers neither the
// main window nor another window, so each shows whole; on a screen without
// such room it may cover other tool windows, never the main window's menu.
void TMainForm::PlaceNewForm(QWidget* Form)
{
  const QRect main = frameGeometry();
  QList<QRect> taken = {main};
  for (const auto& [name, window] : FForms) {
    if (window != nullptr && window != Form && window->isVisible()) {
      taken << window->frameGeometry();
    }
  }
  // The search works with sizes that include the frame, because the places already taken are frame
  // rectangles. A window of 300 by 200 with a frame of 8 by 30 looks for 308 by 230, and the frame
  // comes off again in the last line.
  const QSize frame = Form->frameGeometry().size() - Form->size();
  // Never smaller than its controls need.
  const QSize minimum = Form->minimumSizeHint().expandedTo(Form->minimumSize()) + frame;
  const QSize size = Form->frameGeometry().size().expandedTo(minimum);
  const QRect area = WorkArea();
  std::optional<QRect> place = FreePlaceForWindow(size, minimum, taken, area);
  if (!place) {
    place = FreePlaceForWindow(size, minimum, {main}, area);
  }
  // When neither try finds room, the window opens at the top left corner of the work area in the
  // size it asked for.
  const QRect chosen = place.value_or(QRect(area.topLeft(), size));
  Form->move(chosen.topLeft());
  Form->resize(chosen.size() - frame);
}

void TMainForm::CloseWindowAndNil(const QString& Name)
{
  auto found = FForms.find(Name);
  if (found == FForms.end() || found->second == nullptr) {
    return;
  }
  QWidget* form = found->second;
  ReportStep(QStringLiteral("Begin close ") + form->objectName());
  // Emptied before the delete, so code run by the destructor no longer finds the window by its
  // name. The entry itself stays in the map: CloseViewWindows calls this while it walks through
  // FForms, and erasing the entry would break that walk.
  found->second = nullptr;
  delete form;
}

// ---------------------------------------------------------------- radios

void TMainForm::CreateMainRadio()
{
  TRadioLinks* links = FLinks.Radios;
  FMainRadio = std::make_unique<TMainFormRadio>(links ? &links->FormQuestions() : nullptr,
                                                links ? &links->RadioQuestions() : nullptr);
  FMainRadio->CreateTrx();
  // Trx is used without a test here, so CreateTrx has to run first. The links are optional:
  // without them the radios get no questions object and nothing is connected.
  Trx()->SetCWLineHost(FLinks.CWLines);
  if (links) {
    links->Connect(*this, *FMainRadio);
  }
}

void TMainForm::FreeMainRadio()
{
  if (!FMainRadio) {
    return;
  }
  FMainRadio->FreeTrx();
  FMainRadio.reset();
}

// Radios opened while a view is applied tell no window (the program is not
// running then): the entry's menu learns their back ends here.
void TMainForm::RestoreMainRadio(bool AtStartup)
{
  if (!FMainRadio) {
    return;
  }
  FMainRadio->RestoreTrx(AtStartup);
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->SetRadioMenu();
  }
}

// ---------------------------------------------------------------- views

bool TMainForm::ChangeView(bool ReopenView, bool StopExtProg)
{
  // A view changes at start-up or while the program runs. In asBusy, which CloseCurrentView sets,
  // and in asClosing the request is turned down, so a log that changes in the middle of a view
  // change does not begin a second one.
  if (AppState != asCreated && AppState != asRunning) {
    return false;
  }
  // An active external link with a view of its own goes before the settings. Only without such a
  // view is the template question asked, at start-up alone, and the stored view name read.
  const TExtProgData* bridge = ActiveExtProg();
  QString viewName = bridge != nullptr ? bridge->ViewName() : QString();
  if (viewName.isEmpty()) {
    if (AppState == asCreated && FMainIni->ReadBool(MainSetup, QStringLiteral("ViewSetupAtStartup"), false)) {
      SelectViewTemplate(*this);
    }
    viewName = FMainIni->ReadString(MainSetup, QStringLiteral("ViewSetupFile"), QString());
  }
  CurrentView.SetName(viewName);
  const QString file = CurrentView.Fzelqo_view;
  const bool loaded = !FViewIni->FileName().isEmpty();
  if (!ReopenView && loaded && FViewIni->FileName() == file) {
    return false;
  }
  if (loaded) {
    CloseCurrentView(StopExtProg);
  }
  bool applied = false;
  try {
    ShowWaitForm(QStringLiteral("Loading: ") + file, false);
    FViewIni->LoadNewIniFile(file, false);
    // The store must not write itself when it is freed. Whether a view file is written is decided
    // in SaveViewFile, which may leave a template unchanged.
    FViewIni->SaveWhenExit = false;
    RestoreView();
    applied = true;
  } catch (const std::exception& E) {
    MSG(ViewErrorText(QStringLiteral("Error load view: "), file, E), QStringLiteral("Error load view!"));
  }
  HideWaitForm();
  return applied;
}

void TMainForm::RestoreView()
{
  // Kept for the rest of the method, because two later steps depend on it: rotors are loaded at
  // start-up whatever the settings say, and the state asRunning is left to FormCreate in that
  // case.
  const bool atStartup = AppState == asCreated;
  if (FSkinState == 2) {
    QString style = FViewIni->ReadString(QStringLiteral("Style"), QStringLiteral("StyleName"), QString());
    if (style.isEmpty()) {
      style = QStringLiteral("Windows");
    }
    if (QStyle* qtStyle = QStyleFactory::create(style)) {
      QApplication::setStyle(qtStyle);
    }
  }
  // Build, view, station profile and own call sign.
  MainFormCaption().SetProfile(MyData.FProfile);
  if (FMainIni->ReadBool(QStringLiteral("ExternalProgs"), QStringLiteral("LinkToViews"), false)) {
    LoadExternalPrograms(true);
  }
  AddStartupMessage(QStringLiteral("LoadLanguage"));
  // The original texts come back first. Otherwise a text that the new language file does not
  // contain would stay in the language of the view before.
  RestoreFormOriginalTexts(this);
  LoadLanguageFile(this, LanguageFileName(), true);
  // Brings back the menu checks, so it must come before RestoreViewWindows, which opens the
  // windows whose items are checked. ShowButtonPanel follows it for the same reason and takes the
  // height from the restored check.
  SaveRestoreFormState(this, FViewIni.get(), fsaCreate, MainFormPropList());
  PlaceMainFormAtFirstStart();
  ShowButtonPanel();
  FLogDataModule->RestoreFromViewFile();
  CreateCWForm();
  RestoreViewWindows();
  RegisterMainGlobalHotKeys();
  RestoreMainRadio(atStartup);
  AddStartupMessage(QStringLiteral("Init Log CAT/PTT"));
  if (FLinks.Steps != nullptr) {
    FLinks.Steps->MapPrograms(true);
  }
  AddStartupMessage(QStringLiteral("Restore connect to internet..."));
  RestoreSpots();
  // After start-up the rotors are left running through a change of view, unless the settings link
  // them to views.
  if (atStartup || FMainIni->ReadBool(QStringLiteral("Rotors"), QStringLiteral("LinkToViews"), false)) {
    LoadRotors();
    ShowRotorState();
  }
  AddStartupMessage(QStringLiteral("End restore view."));
  if (!atStartup) {
    SetAppState(AppState, asRunning);
  }
  show();
  if (FMainRadio) {
    FMainRadio->StartTrxTimers();
  }
  StartTimers();
  AddStartupMessage(QStringLiteral("Start external program"));
  StartExternalPrograms(*this);
  // The view restores the services' marks without a click.
  UpdateCombinedServiceMenus(*this);
}

// Prepares the window without showing it, whether or not the view has it open. A window that
// already exists is kept, and nothing happens when the class is not registered. It has no parent,
// so FForms is what finds it again when the view closes.
void TMainForm::CreateCWForm()
{
  const QString className = QStringLiteral("TCWForm");
  if (FormVariable(QStringLiteral("CW")) != nullptr || !IsFormClassRegistered(className)) {
    return;
  }
  AddStartupMessage(QStringLiteral("Create CW form"));
  QWidget* form = CreateFormByClassName(className, nullptr);
  if (form == nullptr) {
    return;
  }
  FormVariable(QStringLiteral("CW")) = form;
  DressForm(form, QStringLiteral("CW"), fcpCaptionPanel | fcpTranslate);
  AddStartupMessage(QStringLiteral("CWForm created successfully!"));
}

void TMainForm::OpenCheckedWindow(const QString& MenuName)
{
  if (!MenuChecked(MenuName)) {
    return;
  }
  // Opens the window only when it is not already showing, because WindowMenuClick would close a
  // visible one. CloseViewWindows has emptied the list before another view gets here.
  WindowMenuClick(MenuName);
}

void TMainForm::RestoreViewWindows()
{
  for (const QString& menu : ViewRestoreMenus()) {
    OpenCheckedWindow(menu);
  }
  // Decided after the first list has been opened, since the contest's main window may come from
  // it. Without that window the items of the other contest windows are unchecked, so the menu does
  // not show them as open.
  const bool contestOpen = FormVariable(QStringLiteral("ContestMain")) != nullptr;
  for (const QString& menu : ViewContestMenus()) {
    if (contestOpen) {
      OpenCheckedWindow(menu);
    } else if (auto* item = qobject_cast<QAction*>(FindPathComponent(this, menu))) {
      item->setChecked(false);
    }
  }
  for (const QString& menu : ViewLateMenus()) {
    OpenCheckedWindow(menu);
  }
  RestoreBandReviewForms();
  OpenCheckedWindow(QStringLiteral("RecorderMenu"));
}

void TMainForm::CloseCurrentView(bool FreeExtProg)
{
  ShowWaitForm(QStringLiteral("CloseCurrentView"), false);
  // Lets the wait window paint itself before the long steps block the event loop.
  QCoreApplication::processEvents();
  SetAppState(AppState, asBusy);
  hide();
  WaitForSendToThreads();
  ReportStep(QStringLiteral("Stop Trx"));
  if (FMainRadio) {
    FMainRadio->StopTrx(AppState == asClosing);
  }
  StopTimers();
  try {
    ReportStep(QStringLiteral("Close External programs"));
    if (FMainIni->ReadBool(QStringLiteral("ExternalProgs"), QStringLiteral("LinkToViews"), false)) {
      CloseExternalPrograms();
    }
    if (AppState == asClosing && FLinks.Steps != nullptr) {
      FLinks.Steps->MapPrograms(false);
    }
    ReportStep(QStringLiteral("Stop LogCAT"));
    StopLogCatAndPtt();
    // With false the link to the external program stays connected across the change of view;
    // ReopenView and this choice are independent of each other in ChangeView.
    if (FreeExtProg) {
      ReportStep(QStringLiteral("Begin close External programms"));
      FreeLinkKeepingChoice();
      ReportStep(QStringLiteral("External programms is closed"));
    }
    // A hint left over a spot grid would outlive the view.
    if (FLinks.DXCCHint != nullptr) {
      FLinks.DXCCHint->CloseDXCCHint();
    }
    ReportStep(QStringLiteral("Stop spots"));
    StopSpots();
    ReportStep(QStringLiteral("UnRegisterHotKeys"));
    UnRegisterMainGlobalHotKeys();
    ReportStep(QStringLiteral("LogDataModule.SaveToViewFile"));
    // The order up to SaveViewFile matters: the log module and the main window put their state
    // into the view store, the windows close while that store is still loaded, and only then is it
    // written. Anything stored after the write would be lost when the next view loads.
    FLogDataModule->SaveToViewFile();
    ReportStep(QStringLiteral("Close winwows..."));
    SaveRestoreFormState(this, FViewIni.get(), fsaDestroy, MainFormPropList());
    CloseViewWindows();
    CloseBandReviewForms();
    SaveViewFile();
    // Follows the saving, or the view file would receive the default values in place of the view's
    // own.
    RestoreDefaultPropValues(this, MainFormPropList());
  } catch (const std::exception& E) {
    MSG(ViewErrorText(QStringLiteral("Close view: "), FViewIni->FileName(), E), QStringLiteral("Error load view!"));
  }
  HideWaitForm();
}

void TMainForm::CloseViewWindows()
{
  for (const QString& name : ViewCloseWindows()) {
    CloseWindowAndNil(name);
  }
  // Windows outside the list (registered by later units) close last.
  for (auto& [name, form] : FForms) {
    CloseWindowAndNil(name);
  }
}

void TMainForm::SaveViewFile()
{
  // A view under INI/Views/ in the data folder is a template and is written only when
  // AutoSaveViewTemplate is set. A view stored anywhere else is written whenever it has changed.
  const QString file = FViewIni->FileName();
  const bool underViews = file.startsWith(FDataFolder + QStringLiteral("INI/Views/"));
  if (!underViews || FMainIni->ReadBool(MainSetup, QStringLiteral("AutoSaveViewTemplate"), false)) {
    FViewIni->SaveIfChanged();
  }
}

void TMainForm::SaveCurrentView()
{
  // The main window and every open window write their state; all stay open.
  for (QWidget* form : OpenForms()) {
    SaveFormState(form);
  }
  FLogDataModule->SaveToViewFile();
}

// Gives null before the constructor has registered the form, after the destructor has withdrawn
// it, and when the registered object is of another class. qobject_cast accepts null, so no test is
// needed here.
TMainForm* RunningMainForm()
{
  return qobject_cast<TMainForm*>(ApplicationMainForm());
}

// Can be null although the form exists: early in the start, before CreateLogDataModule, and late
// in the shutdown, after the module is freed. Callers have to test the result.
TLogDataModule* ModuleOfMainForm()
{
  TMainForm* form = RunningMainForm();
  return form ? form->LogDataModule() : nullptr;
}
