#include "ui/gui/MainMenuCommands.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramVersion.h"
#include "Utils/SystemInfo.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/BackupArchive.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogSelection.h"
#include "logstore/QSOSave.h"
#include "online/gui/CheckNewVersionForm.h"
#include "platform/SqliteDatabase.h"
#include "platform/StoredPath.h"
#include "spots/gui/BandReviewForm.h"
#include "station/Trx.h"
#include "station/gui/GeneralRadioSetupForm.h"
#include "ui/CTYUpdate.h"
#include "ui/HotKeyCommands.h"
#include "ui/LogGridCommands.h"
#include "ui/Restart.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/SelectLogForm.h"
#include "ui/gui/SmallDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace {

const QString MainSetup = QStringLiteral("MainSetup");
const QString ReloadQuestion = QStringLiteral("For changes to take effect need reload log!");

QAction* MenuItem(TMainForm& Form, const QString& Name)
{
  return Form.findChild<QAction*>(Name);
}

// ---------------------------------------------------------------- database

void LogsPopupMenuClick(TMainForm& Form)
{
  TLogDataModule* module = Form.LogDataModule();
  if (module == nullptr) {
    return;
  }
  QMenu menu(&Form);
  menu.setObjectName(QStringLiteral("LogsPopupMenu"));
  FillLogsPopupMenu(menu, *module);
  // A menu of the open log alone switches nowhere: the operator reads why.
  if (menu.actions().size() < 2) {
    MSG(QStringLiteral("Quick log switch: the database holds no other log to switch to.\r\nA log is added with "
                       "\"File / New/Open log in database\"."),
        QStringLiteral("Information"), mbOK | mbIconInformation);
    return;
  }
  menu.exec(QCursor::pos());
}

// ---------------------------------------------------------------- settings

void OpenWindowModally(TMainForm& Form, const QString& ClassName)
{
  std::unique_ptr<QWidget> window(CreateFormByClassName(ClassName, &Form));
  if (!window) {
    return;
  }
  // The opener owns a window it opens modally: one that deleted itself
  // on close would be deleted a second time here.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
    dialog->exec();
  } else {
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    while (window->isVisible()) {
      PumpMessages();
    }
  }
}

// The about window is made directly, with the main window's handle.
void AboutMenuClick(TMainForm& Form)
{
  TAboutForm about(quint64(Form.winId()), &Form);
  about.exec();
}

void ClearLogMenuClick(TMainForm& Form)
{
  if (TQSOSave* save = Form.QSOSave(); save != nullptr && Form.LogDataModule() != nullptr) {
    ClearLog(*save);
  }
}

// ---------------------------------------------------------------- program parts

void CheckNewVersionMenuClick(TMainForm& Form)
{
  if (Form.MainIni() != nullptr) {
    ShowCheckNewVersion(UpdateContextOf(Form));
  }
}

// The spot machine's window is the main form's own while the spot machine exists.
void SpotMachineSetupMenuClick(TMainForm& Form)
{
  if (auto* machine = Form.findChild<QDialog*>(QStringLiteral("SpotMachineForm"), Qt::FindDirectChildrenOnly)) {
    machine->exec();
  }
}

// ---------------------------------------------------------------- radios

struct TRadioItem {
  int CATType;
  const char* Key;  // the display-name key of the radio's connection section
};
const TRadioItem RadioItems[] = {{ctNoRadio, nullptr}, {ctRovAD, "RovADName"},   {ctOmniRig, "OmniRigName"},
                                 {ctTCI, "TCIName"},   {ctHamlib, "HamlibName"}, {ctFlrig, "FlrigName"}};

QString RadioItemName(int CATType, int NumberRadio)
{
  return GetCATTypeName(CATType) + QStringLiteral("Radio") + QString::number(NumberRadio) + QStringLiteral("Menu");
}

// The hot-key command of a radio item: 500 + 10 per type, + 5 for radio 2.
int RadioItemCommand(int CATType, int NumberRadio)
{
  return 500 + CATType * 10 + (NumberRadio == 2 ? 5 : 0);
}

// A radio's connection-type item: the radio switches to the type.
void RadioItemClick(TMainForm& Form, const QString& MenuName)
{
  for (const TRadioItem& item : RadioItems) {
    for (int radio = 1; radio <= 2; ++radio) {
      if (RadioItemName(item.CATType, radio) == MenuName) {
        MainHotKey(hsOther, RadioItemCommand(item.CATType, radio));
        SetRadioMenu(Form);
        return;
      }
    }
  }
}

QString CwPttItemName(int NumberRadio)
{
  return QStringLiteral("Radio%1OpenCloseCWPTTMenu").arg(NumberRadio);
}

void CwPttItemClick(TMainForm& Form, const QString& MenuName)
{
  const int radio = MenuName == CwPttItemName(2) ? 2 : 1;
  QAction* item = MenuItem(Form, MenuName);
  if (Trx() == nullptr || item == nullptr) {
    return;
  }
  // The item is checked while the port is closed.
  TTrxData* data = Trx()->GetData(radio);
  if (item->isChecked()) {
    data->CloseCwPtt();
  } else {
    data->OpenCwPtt();
  }
}

void AddRadioItems(TMenuCommands& Commands)
{
  for (const TRadioItem& item : RadioItems) {
    for (int radio = 1; radio <= 2; ++radio) {
      Commands[RadioItemName(item.CATType, radio)] = RadioItemClick;
    }
  }
  for (int radio = 1; radio <= 2; ++radio) {
    Commands[CwPttItemName(radio)] = CwPttItemClick;
  }
}

// ---------------------------------------------------------------- digital engine

const std::pair<const char*, int> DigitalEngineItems[] = {
    {"MMVariDigitalEngine", 0}, {"MMTTYDigitalEngine", 1}, {"FldigiDigitalEngine", 2}};

void CheckDigitalEngineItems(TMainForm& Form)
{
  const int engine =
      Form.ViewIni() ? Form.ViewIni()->ReadInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), 0)
                     : 0;
  for (const auto& [name, tag] : DigitalEngineItems) {
    if (QAction* item = MenuItem(Form, QLatin1String(name))) {
      item->setChecked(tag == engine);
    }
  }
}

void DigitalEngineItemClick(TMainForm& Form, const QString& MenuName)
{
  for (const auto& [name, tag] : DigitalEngineItems) {
    if (MenuName == QLatin1String(name) && Form.ViewIni() != nullptr) {
      Form.ViewIni()->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), tag);
    }
  }
  CheckDigitalEngineItems(Form);
  Form.WindowMenuClick(QStringLiteral("DigitalMenu"));
}

void AddDigitalEngineItems(TMenuCommands& Commands)
{
  for (const auto& item : DigitalEngineItems) {
    Commands[QLatin1String(item.first)] = DigitalEngineItemClick;
  }
}

// ---------------------------------------------------------------- country file

void CTYAutoUpdateMenuClick(TMainForm& Form)
{
  if (QAction* item = MenuItem(Form, QStringLiteral("CTY_AutoUpdateMenu"))) {
    Form.MainIni()->WriteBool(MainSetup, QStringLiteral("AutoUpdateCTY"), item->isChecked());
  }
}

void CTYUpdateMenuClick(TMainForm& Form)
{
  CTYUpdate(Form, true);
}

// The operator learns where the archive went (the archive folder of the
// backup settings).
void ArchiveCreateMenuClick(TMainForm& Form)
{
  const QString archive = ArchiveCreate(Form);
  if (!archive.isEmpty()) {
    MSG(QStringLiteral("Backup archive created:\r\n") + QDir::toNativeSeparators(archive),
        QStringLiteral("Information"), mbOK | mbIconInformation);
  }
}

}  // namespace

// ---------------------------------------------------------------- database

QString SelectOrCreateLogDatabase(const QString& DataFolder, QWidget* Parent)
{
  if (MSG(QStringLiteral("Enter new name for create base or select base."),
          QStringLiteral("Create or select database."), mbOKCancel) != idOK) {
    return QString();
  }
  const QString logFolder = QDir(DataFolder).filePath(QStringLiteral("Log"));
  QFileDialog dialog(Parent, QStringLiteral("New DataBase"), logFolder, QStringLiteral("LogDataBase (*.qzd2)"));
  dialog.setObjectName(QStringLiteral("NewDataBaseDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDefaultSuffix(QStringLiteral("qzd2"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return QString();
  }
  QString file = dialog.selectedFiles().first();
  if (QFileInfo(file).suffix().isEmpty()) {
    file += QStringLiteral(".qzd2");
  }
  if (QFileInfo::exists(file)) {
    return file;
  }
  QString error;
  CreateJetDatabase(file, error);
  if (!error.isEmpty()) {
    MSG(error, QStringLiteral("Error create Database!"), mbOK | mbIconError);
    return QString();
  }
  return file;
}

void FillLogsPopupMenu(QMenu& Menu, TLogDataModule& Module)
{
  Menu.clear();
  if (!Module.LogConnection.IsOpen()) {
    return;
  }
  for (const QString& log : SelectableLogNames(Module.LogConnection)) {
    QAction* item = Menu.addAction(log);
    item->setCheckable(true);
    item->setChecked(IsActiveLog(Module, log));
    QObject::connect(item, &QAction::triggered, &Menu, [&Module, log] { Module.SetLogName(log); });
  }
}

bool ClearLog(TQSOSave& Save)
{
  const QString caption = QStringLiteral("Warning!");
  if (MSG(QStringLiteral("Are you sure?"), caption, mbYesNo | mbIconWarning) != idYes ||
      MSG(QStringLiteral("All record will be delete!\r\nAre you sure?"), caption, mbYesNo | mbIconWarning) != idYes) {
    return false;
  }
  // The save path's delete: one transaction, then the after-delete steps.
  try {
    Save.DeleteAllQSOs();
  } catch (const std::exception& error) {
    MSG(QStringLiteral("Can not clear the log:\r\n") + QString::fromUtf8(error.what()), QStringLiteral("Error!"),
        mbOK | mbIconError);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- country file

void CheckSettingItems(TMainForm& Form)
{
  if (QAction* item = MenuItem(Form, QStringLiteral("CTY_AutoUpdateMenu"))) {
    item->setChecked(Form.MainIni()->ReadBool(MainSetup, QStringLiteral("AutoUpdateCTY"), false));
  }
  CheckDigitalEngineItems(Form);
  SetRadioMenu(Form);
}

void CTYUpdate(TMainForm& Form, bool FromMenu)
{
  TCTYUpdateParams params;
  params.PageURL = Form.MainIni()->ReadString(MainSetup, QLatin1String(CTYPageKey), QLatin1String(DefaultCTYPage));
  params.ProgramFolder = Form.ProgramFolder();
  params.DataFolder = Form.DataFolder();
  params.AtStartup = !FromMenu;
  const auto showStep = [](const QString& Text) { ShowWaitForm(Text, false); };
  const TCTYUpdateResult result = UpdateCountryFileAndReport(params, showStep, HideWaitForm);
  if (result != cuUpdated || !FromMenu) {
    return;
  }
  MSG(QStringLiteral("cty.dat file successful update"), QStringLiteral("Done!"), mbOK | mbIconInformation);
  if (MSG(ReloadQuestion, QStringLiteral("Warning!"), mbYesNo | mbIconWarning) == idYes) {
    RestartProgram(Form);
  }
}

// ---------------------------------------------------------------- backup archive

// The databases go in through SQLite's online backup, so the view and the
// log connection stay open while the archive is written.
QString ArchiveCreate(TMainForm& Form)
{
  const QString section = QStringLiteral("BackupSetup");
  QString folder =
      ExpandEnvPlaceholders(Form.MainIni()->ReadString(section, QStringLiteral("DirDatabaseArchive"), QString()));
  folder = folder.isEmpty() ? Form.DataFolder() : NativeStoredPath(folder, Form.DataFolder());
  folder = QDir::cleanPath(folder);
  if (!QDir().mkpath(folder)) {
    MSG(QStringLiteral("Can not create directory:\r\n") + folder, QStringLiteral("Error!"), mbOK | mbIconError);
    return QString();
  }
  const bool deletePrevious = Form.MainIni()->ReadBool(section, QStringLiteral("DeletePrevBackup"), false);
  const QString logName = Form.LogDataModule() ? Form.LogDataModule()->LogName() : QString();
  const QString archive = BackupArchiveFileName(folder, logName, deletePrevious);
  ShowWaitForm(QStringLiteral("Create ZIP-file"), false);
  const bool written = WriteBackupZip(archive, Form.DataFolder(), deletePrevious,
                                      [](const QString& Text) { ShowWaitForm(Text, false); });
  HideWaitForm();
  return written ? archive : QString();
}

// ---------------------------------------------------------------- restart

void RestartProgram(TMainForm& Form)
{
  // The program by its full path, so the restarter finds it from any folder.
  QStringList arguments = QCoreApplication::arguments();
  arguments[0] = QCoreApplication::applicationFilePath();
  if (StartRestarter(Form.ProgramFolder(), arguments)) {
    Form.close();
  }
}

// ---------------------------------------------------------------- radios

void SetRadioMenu(TMainForm& Form)
{
  for (int radio = 1; radio <= 2; ++radio) {
    TQZIniFile settings{QString()};
    settings.CopyFromFile(RadioSettingsFileName(radio));
    const int current = Trx() ? Trx()->GetData(radio)->CATType : int(ctUnopened);
    for (const TRadioItem& item : RadioItems) {
      QAction* action = MenuItem(Form, RadioItemName(item.CATType, radio));
      if (action == nullptr) {
        continue;
      }
      if (item.Key != nullptr) {
        action->setText(settings.ReadString(RadioCATSection(radio), QLatin1String(item.Key),
                                            GetCATTypeName(item.CATType) + QString::number(radio)));
      }
      action->setChecked(item.CATType == current);
    }
  }
}

namespace {

// "Lock windows": the main window keeps its size while the item is checked
// (its place is kept by the application's message filter).
void LockWindowsMenuClick(TMainForm& Form)
{
  const QAction* item = MenuItem(Form, QStringLiteral("LockWindowsMenu"));
  if (item != nullptr && item->isChecked()) {
    Form.setFixedWidth(Form.width());
  } else {
    Form.setMinimumWidth(0);
    Form.setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

}  // namespace

void AddMainMenuCommands(TMenuCommands& Commands)
{
  Commands[QStringLiteral("LockWindowsMenu")] = ItemCommand<LockWindowsMenuClick>;
  Commands[QStringLiteral("NewDataBaseMenu")] = ItemCommand<NewDataBaseMenuClick>;
  Commands[QStringLiteral("LogsPopupMenu")] = ItemCommand<LogsPopupMenuClick>;
  Commands[QStringLiteral("ClearLogMenu")] = ItemCommand<ClearLogMenuClick>;
  if (IsFormClassRegistered(QStringLiteral("TGPSSettingForm"))) {
    Commands[QStringLiteral("GPSSetupMenu")] = [](TMainForm& Form, const QString&) {
      OpenWindowModally(Form, QStringLiteral("TGPSSettingForm"));
    };
  }
  Commands[QStringLiteral("AboutMenu")] = ItemCommand<AboutMenuClick>;
  AddRadioItems(Commands);
  AddDigitalEngineItems(Commands);
  Commands[QStringLiteral("CTYUpdateMenu")] = ItemCommand<CTYUpdateMenuClick>;
  Commands[QStringLiteral("CTY_AutoUpdateMenu")] = ItemCommand<CTYAutoUpdateMenuClick>;
  Commands[QStringLiteral("ArchiveCreateMenu")] = ItemCommand<ArchiveCreateMenuClick>;
  Commands[QStringLiteral("CheckNewVersionMenu")] = ItemCommand<CheckNewVersionMenuClick>;
  Commands[QStringLiteral("SpotMachineSetupMenu")] = ItemCommand<SpotMachineSetupMenuClick>;
  Commands[QStringLiteral("OpenBandReviewWindowMenu")] = [](TMainForm&, const QString&) { CreateBandReviewForm(); };
}

// ---------------------------------------------------------------- database

void NewDataBaseMenuClick(TMainForm& Form)
{
  TLogDataModule* module = Form.LogDataModule();
  if (module == nullptr) {
    return;
  }
  for (;;) {
    const QString file = SelectOrCreateLogDatabase(Form.DataFolder(), &Form);
    if (file.isEmpty()) {
      return;
    }
    module->LogBase.Open(file);
    if (module->LogBase.Active()) {
      RunLogSelection(*module, false, &Form);
      return;
    }
    if (MSG(QStringLiteral("Error open log database ") + file + QStringLiteral("\r\n") +
                QStringLiteral("Select OK for try again or Cancel for exit from log"),
            QStringLiteral("Error!"), mbOKCancel | mbIconError) != idOK) {
      Form.close();
      return;
    }
  }
}

// ---------------------------------------------------------------- radios

bool ShowRadioSetup(QWidget* Owner, int NumberRadio)
{
  // Gone before the radio re-opens, so an OmniRig server the dialog made
  // for OmniRig's own set-up is released first.
  TGeneralRadioSetupForm form(Owner, NumberRadio);
  const bool accepted = form.exec() == QDialog::Accepted;
  return accepted || form.BackEndSettingsSaved();
}

// ---------------------------------------------------------------- new version

TUpdateContext UpdateContextOf(TMainForm& Form)
{
  TUpdateContext context;
  context.MainIni = Form.MainIni();
  context.ProgramFolder = Form.ProgramFolder();
  context.DataFolder = Form.DataFolder();
  context.RunningBuild = ProgramVersion().Build;
  context.CloseProgram = [form = QPointer<TMainForm>(&Form)] {
    if (form != nullptr) {
      QMetaObject::invokeMethod(form, &QWidget::close, Qt::QueuedConnection);
    }
  };
  return context;
}
