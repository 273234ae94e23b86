#pragma once
// `TMainForm`, the main window of Zelqo3. Its creation is the start-up of
// the whole program (data folder, settings stores, country files, data
// modules, the log database and the log, the view) and its FormDestroy the
// shutdown (backups, compaction, settings); in between it owns the current
// view, the window factory and the "Windows" menu, and answers the flash
// message of a second instance. It calls the subsystems below it directly;
// the steps the program serves run through the TProgramSteps it is handed,
// in their fixed order. Main thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "platform/MessageBus.h"
#include "station/MainFormRadio.h"
#include "ui/ProgramsOnStart.h"
#include "ui/WindowMenu.h"
#include "ui/gui/ProgramLinks.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include <map>
#include <memory>

class QAction;
class QFile;
class QMenu;
class QToolBar;
class TGlobalThreadSaveVariable;
class TLogDataModule;
class TLogStoreServices;
class TQSOSave;
class TQZIniFile;
class TMainForm;
class TShowMessagesForm;
class TSpotMachineForm;

// A main-menu command, run with the form whose menu holds the item; the
// command of an item family (the radio types, the QSL services) tells its
// item by MenuName.
using TMenuCommand = void (*)(TMainForm& Form, const QString& MenuName);
// The commands by menu item name; an item without one is greyed.
using TMenuCommands = std::map<QString, TMenuCommand>;

// A command of one item, as a menu command.
template <void (*Command)(TMainForm&)>
void ItemCommand(TMainForm& Form, const QString&)
{
  Command(Form);
}

// The menu commands on objects that the composition root owns; handed to
// the main form when it is made. A form made without them greys their items.
class TProgramObjects {
public:
  virtual ~TProgramObjects() = default;
  // The set-up dialog of radio NumberRadio closed; Reopen: its settings
  // were saved, so the radio connects anew.
  virtual void RadioSetupClosed(int NumberRadio, bool Reopen) = 0;
  // The check of a map program's item changed ("UseDXAtlasMenu",
  // "UseBandMasterMenu", "UseHamCAPMenu").
  virtual void MapProgramItemToggled(const QString& MenuName) = 0;
};

// The fatal start-up error when the log selection closed without a log.
inline constexpr const char* NoLogOpenedText =
    "No log was opened!\r\nStart Zelqo again and choose or create a log in the \"Select log\" window.";

class TMainForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  // Arguments: the command line, the program path first; ProgramFolder
  // holds CountryData/ and Language/. Links (kept) answer the questions of
  // the objects the main form makes and connect the layers above to them as
  // they are made. Runs the whole start-up; when it fails StartupFailed()
  // tells and the error has been shown.
  TMainForm(const QStringList& Arguments, const QString& ProgramFolder, const TProgramLinks& Links = {});
  // Runs FormDestroy when the main block has not.
  ~TMainForm() override;

  bool StartupFailed() const { return FStartupFailed; }
  // The shutdown; runs once.
  void FormDestroy();

  // ---- Window factory (main thread)
  // Opens, shows, restores or closes the window Name through its variable
  // Form. -1 when the call closed the window, the modal result when shown
  // modally, else 0.
  int CreateAndShowForm(QPointer<QWidget>& Form, const QString& Name, TCloseAction CloseAction,
                        TFormCreateParams Params);
  // The program-wide variable of the window Name (empty while it is closed).
  QPointer<QWidget>& FormVariable(const QString& Name);
  // Runs the "Windows" menu handler of a menu item ("GridMenu").
  void WindowMenuClick(const QString& MenuName);
  // Closes each open window of the menu items and opens it anew, so that it
  // is built again from the current settings.
  void ReopenWindows(const QStringList& MenuNames);
  // Enables the window items whose window class is registered (the others
  // stay greyed) and each menu that holds an enabled item; runs whenever a
  // menu opens.
  void UpdateMenuItems();
  // The macro file of a mode group ("CW", "DIGITAL", "VOICE"); null for the others.
  TQZIniFile* MacroIniFile(const QString& ModeGroup) const
  {
    if (ModeGroup == QLatin1String("CW")) {
      return FCWMacrosIni.get();
    }
    if (ModeGroup == QLatin1String("VOICE")) {
      return FVoiceMacrosIni.get();
    }
    return ModeGroup == QLatin1String("DIGITAL") ? FDigitalMacrosIni.get() : nullptr;
  }

  // ---- Views
  bool ChangeView(bool ReopenView, bool StopExtProg);
  void RestoreView();
  void CloseCurrentView(bool FreeExtProg);
  void SaveCurrentView();

  // ---- State for other units
  QString DataFolder() const { return FDataFolder; }
  QString ProgramFolder() const { return FProgramFolder; }
  bool FirstRun() const { return FFirstRun; }
  TQZIniFile* MainIni() const { return FMainIni.get(); }
  TQZIniFile* ViewIni() const { return FViewIni.get(); }
  TLogDataModule* LogDataModule() const { return FLogDataModule.get(); }
  // The thread-safe copies of the spot settings; exists from start-up on.
  TGlobalThreadSaveVariable* GlobalThreadSaveVariable() const { return FGlobalThreadSaveVariable.get(); }
  // The save of QSOs into the active log; exists while the log database is
  // open.
  TQSOSave* QSOSave() const { return FQSOSave.get(); }
  // The radio pair's side of the main form; exists from the start-up's
  // "Create Trx1/Trx2" step to the shutdown's "Close TrxData".
  TMainFormRadio* MainRadio() const { return FMainRadio.get(); }
  TShowMessagesForm* MessagesForm() const;
  QMenu* WindowsMenu() const { return MenuOfPath(QStringLiteral("Windows")); }
  // Milliseconds since the last key or mouse-button press.
  qint64 IdleMilliseconds() const { return FLastActivity.elapsed(); }
  // The debug log (the Debug switch); WriteToDebugFile does nothing without.
  void WriteToDebugFile(const QString& Text);
  // The settings dialog (see TProgramSteps::OpenSettingsDialog); nothing
  // when the form was made without the program's steps.
  void OpenSettingsDialog(const QString& Prompt);
  bool SettingsDialogAvailable() const { return FLinks.Steps != nullptr; }

signals:
  // A second instance asked this one to show itself.
  void FlashRequested();
  // The main window was closed: the program ends (the main block quits).
  void Closed();

protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

private:
  // ---- Start-up
  void FormCreate(const QStringList& Arguments);
  bool ChooseAndPrepareDataFolder(const QStringList& Arguments);
  void OpenSettingsStores();
  bool LoadCountryFiles();
  void CreateMainMenu();
  QMenu* MenuOfPath(const QString& Path) const;
  QMenu* AddMenuPath(const QString& Path);
  using TCommand = void (TMainForm::*)();
  // The main form's own commands by menu item.
  static const std::map<QString, TCommand>& Commands();
  // The commands of the other units and of the composition root's objects,
  // taken when the menu is built.
  TMenuCommands UnitCommands() const;
  void CreateLogDataModule();
  void CreateSpotMachine();
  bool OpenLogDatabase(const QStringList& Arguments);
  bool OfferOtherLogDatabase(const QString& FileName);
  void ShowReadOnlyLog();
  void CreateQSOSave();
  void RegisterLogStoreServices();
  void RebuildLogWindows();
  void SetProcessPriority();
  void LoadExternalPrograms(bool FromView);
  void CloseExternalPrograms();
  void TerminateWithError(const QString& Text);
  void CreateMainRadio();
  void FreeMainRadio();
  void RestoreMainRadio(bool AtStartup);
  void OpenDebugFile(const QString& FileName);
  void CloseDebugFile();
  void StartTimers();
  void StopTimers();

  // ---- Shutdown
  void FormClose();
  void WriteActiveLogSettings();
  void SaveSettingsStores();
  void BackupToADIF(bool DeletePrevBackup);
  void CompactDatabases();
  void FreeSpotMachine();
  void ExitBackupCopy(bool DeletePrevBackup);
  void BackupToArchive(bool DeletePrevBackup);

  // ---- Commands
  void NewLogMenuClick();
  void ExitMenuClick();
  void MessagesWindowMenuClick();
  // The main window is a bar: its menu, and the tool bar while "Show button
  // panel" is checked.
  void ShowButtonPanel();

  // ---- Views and windows
  QRect WorkArea() const;
  void PlaceMainFormAtFirstStart();
  void PlaceNewForm(QWidget* Form);
  void RestoreViewWindows();
  void RestoreSpots();
  void StopSpots();
  void OpenCheckedWindow(const QString& MenuName);
  void CreateCWForm();
  bool DressForm(QWidget* Form, const QString& Name, TFormCreateParams Params);
  int ShowForm(QWidget* Form, TFormCreateParams Params);
  void CloseWindowAndNil(const QString& Name);
  void CloseViewWindows();
  void SaveViewFile();
  bool MenuChecked(const QString& MenuName) const;
  QString LanguageFileName() const;
  void FlashWindows();

  QString FProgramFolder;
  QString FDataFolder;
  bool FFirstRun = false;
  bool FStartupFailed = false;
  bool FDestroyed = false;
  int FSkinState = -1;
  QElapsedTimer FLastActivity;
  std::unique_ptr<QFile> FDebugFile;
  unsigned FFlashMessage = 0;
  TWindowHandle FHandle = 0;

  std::unique_ptr<TQZIniFile> FMainIni;
  std::unique_ptr<TQZIniFile> FProfileIni;
  std::unique_ptr<TQZIniFile> FCWMacrosIni;
  std::unique_ptr<TQZIniFile> FDigitalMacrosIni;
  std::unique_ptr<TQZIniFile> FVoiceMacrosIni;
  std::unique_ptr<TQZIniFile> FViewIni;
  std::unique_ptr<TGlobalThreadSaveVariable> FGlobalThreadSaveVariable;
  const TProgramLinks FLinks;
  std::unique_ptr<TLogDataModule> FLogDataModule;
  // What the settings ask of the log above, handed to them with the log.
  std::unique_ptr<TLogStoreServices> FLogStoreServices;
  // Declared after the module it writes through, so it is freed first.
  std::unique_ptr<TQSOSave> FQSOSave;
  QPointer<TShowMessagesForm> FMessagesForm;
  std::unique_ptr<TMainFormRadio> FMainRadio;
  // Hidden; from start-up to the end of the shutdown, with spot links only.
  QPointer<TSpotMachineForm> FSpotMachineForm;
  // The programs started with the log, ended with it when asked to.
  TProgramsOnStart FProgramsOnStart;

  // The menus of the main menu by path ("Windows/Maps").
  std::map<QString, QMenu*> FMenus;
  QToolBar* FMainToolBar = nullptr;
  std::map<QString, QPointer<QWidget>> FForms;
};

// The running program's main form; null before its creation starts and after
// it is gone, so nothing is made for a program that is not there.
TMainForm* RunningMainForm();
// The log data module of the running main form; null without one.
TLogDataModule* ModuleOfMainForm();
