#include "ui/gui/ExportMenuCommands.h"

#include "Utils/GlobalTypes.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "logstore/LogNetwork.h"
#include "logstore/QSLManagers.h"
#include "logstore/gui/ExportCommands.h"
#include "logstore/gui/ExportForm.h"
#include "logstore/gui/ImportForm.h"
#include "logstore/gui/ManagerForm.h"
#include "logstore/gui/NetSetupForm.h"
#include "platform/DateTime.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/SelectBaseAndLogForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

const std::pair<const char*, void (*)(const TExportCommandContext&)> ExportItems[] = {
    {"ExportCabrilloMenu", ExportCabrilloMenuClick}, {"ExportEDIMenu", ExportEDIMenuClick},
    {"ExportTextMenu", ExportTextMenuClick},         {"ExportExcelMenu", ExportExcelMenuClick},
    {"QSLRequestMenu", QSLRequestMenuClick},
};

// Runs the export of the item MenuName with the context of the form's open log.
void ExportItemClick(TMainForm& Form, const QString& MenuName)
{
  if (Form.LogDataModule() == nullptr) {
    return;
  }
  // The folder of the last export file, for the next one.
  static QString lastFolder;
  if (lastFolder.isEmpty()) {
    lastFolder = Form.DataFolder();
  }
  for (const auto& [item, command] : ExportItems) {
    if (MenuName == QLatin1String(item)) {
      command({*Form.LogDataModule(), Form.ProgramFolder(), Form.DataFolder(), lastFolder, Form.MainIni(), &Form});
    }
  }
}

// The imports and synchronisations by item.
const std::pair<const char*, TImportType> ImportItems[] = {
    {"ImportADIFMenu", importADIF}, {"ImportCabrilloMenu", importCabrillo}, {"ImportExcelMenu", importExcel},
    {"ImportTextMenu", importText}, {"SynchLoTWMenu", synchLoTW},           {"SynchClublogMenu", synchClublog},
    {"SyncheQSLMenu", syncheQSL},   {"SynchHamlogMenu", synchHamlog},
};

void ImportItemClick(TMainForm& Form, const QString& MenuName)
{
  TLogDataModule* module = Form.LogDataModule();
  for (const auto& [item, type] : ImportItems) {
    if (module != nullptr && MenuName == QLatin1String(item)) {
      ShowImportWindow(*module, type, &Form);
      RecalculateProgramStatistics(*module, {CountryStatisticName, DupeQSOStatisticName});
    }
  }
}

void ExportADIFClick(TMainForm& Form)
{
  if (TLogDataModule* module = Form.LogDataModule()) {
    ExportADIFMenuClick(*module, Form.DataFolder(), &Form);
  }
}

void NetSetupClick(TMainForm& Form)
{
  TLogDataModule* module = Form.LogDataModule();
  if (module == nullptr) {
    return;
  }
  TNetSetupForm setup(Form.DataFolder(), Form.MainIni(), &Form);
  if (setup.exec() == QDialog::Accepted) {
    StartLogNetwork(*module);
  }
}

// The QSO entry window when it is open and holds the active call.
TQSOEntryForm* EntryOwningActiveCall()
{
  TQSOEntryForm* entry = QSOEntryForm();
  return entry != nullptr && entry->isVisible() && ActiveCall().FormKind() == acwQSOEntry ? entry : nullptr;
}

// The manager into the QSO entry's Via line, or into the log's current QSO.
void InsertManager(const QString& Manager)
{
  if (TQSOEntryForm* entry = EntryOwningActiveCall()) {
    entry->SetTextForEditForLogField(GetFieldTagIndex(QStringLiteral("Via")), Manager, false, false);
    return;
  }
  TLogDataModule* module = ModuleOfMainForm();
  TLogField* key = module != nullptr ? module->LogDataSet.FindField(QStringLiteral("KeyField")) : nullptr;
  if (key == nullptr || key->Value().isNull()) {
    return;
  }
  TSqlStatement update = module->LogConnection.Prepare(QStringLiteral("UPDATE ") + QuoteSqlName(module->LogName()) +
                                                       QStringLiteral(" SET Via = ? WHERE KeyField = ?"));
  update.Bind(1, Manager);
  update.Bind(2, key->Value().toLongLong());
  update.Execute();
  RefreshGridForm(*module, true);
}

// The open "Managers" window, or null.
TManagerForm* OpenManagerForm()
{
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* form = dynamic_cast<TManagerForm*>(widget)) {
      return form;
    }
  }
  return nullptr;
}

// The window works on the reference databases' user database and asks the
// log store's questions of the main form's log.
void RegisterManagerWindow()
{
  RegisterFormClass(QStringLiteral("TManagerForm"), [](QWidget* Owner) -> QWidget* {
    TDataBaseModule* databases = DataBaseModule();
    if (databases == nullptr || !databases->UserDataBaseConnection.IsOpen()) {
      MSG(QStringLiteral("The user database is not open."), QStringLiteral("Error!"), mbOK | mbIconError);
      return nullptr;
    }
    TLogDataModule* module = ModuleOfMainForm();
    if (module == nullptr) {
      return nullptr;
    }
    auto* manager = new TManagerForm(databases->UserDataBaseConnection, ViewIniFile(), module->Questions(), Owner);
    QObject::connect(manager, &TManagerForm::ManagerInsertRequested, manager, InsertManager);
    return manager;
  });
}

}  // namespace

void PutCallInManagerForm(const QString& Call)
{
  if (TManagerForm* form = OpenManagerForm()) {
    form->DXCallEdit->setText(Call.toUpper());
    form->DXCallEditChange();
  }
}

void AddExportMenuCommands(TMenuCommands& Commands)
{
  for (const auto& item : ExportItems) {
    Commands[QLatin1String(item.first)] = ExportItemClick;
  }
  for (const auto& item : ImportItems) {
    Commands[QLatin1String(item.first)] = ImportItemClick;
  }
  Commands[QStringLiteral("ExportADIFMenu")] = ItemCommand<ExportADIFClick>;
  Commands[QStringLiteral("NetSetupMenu")] = ItemCommand<NetSetupClick>;
}

void RegisterExportMenuCommands()
{
  RegisterManagerWindow();
}

double ManagerLookupDate()
{
  const TActiveCallWindow owner = ActiveCall().FormKind();
  TLogDataModule* module = ModuleOfMainForm();
  TLogField* date = module != nullptr ? module->LogDataSet.FindField(QStringLiteral("DateQSO")) : nullptr;
  if ((owner == acwQSOEntry && EntryOwningActiveCall() != nullptr) || owner == acwContest || date == nullptr ||
      date->Value().isNull()) {
    return DateToSerial(QDate::currentDate());
  }
  return date->Value().toDouble();
}

bool SelectBaseAndTable(QWidget* Parent, const QString& Filter, QString& BaseName, QString& TableName)
{
  TSelectBaseAndLogForm form(Parent);
  form.setWindowTitle(QStringLiteral("Select Database and Table"));
  form.LogsGroupBox->setTitle(QStringLiteral("Tables in Database"));
  QObject::disconnect(form.BrowseButton, &QPushButton::clicked, nullptr, nullptr);
  QObject::connect(form.BrowseButton, &QPushButton::clicked, &form, [&form, Filter] {
    const QString file = QFileDialog::getOpenFileName(&form, QString(), DataFolder(), Filter);
    if (file.isEmpty()) {
      return;
    }
    form.FilenameEdit->setText(file);
    form.TablesListBox->clear();
    const QStringList tables = DatabaseTableNames(file);
    if (tables.isEmpty()) {
      MSG(QStringLiteral("Error open DataBase!"), QStringLiteral("Error!"), mbOK | mbIconError);
    }
    form.TablesListBox->addItems(tables);
  });
  if (form.exec() != QDialog::Accepted) {
    return false;
  }
  BaseName = form.SelectBaseName;
  TableName = form.SelectLogName;
  return !BaseName.isEmpty() && !TableName.isEmpty();
}

bool InputManagerValue(const QString& Prompt, const QString& Caption, QString& Text)
{
  QString result;
  if (InputString(Caption, Prompt, Text, nullptr, result) != idOK) {
    return false;
  }
  Text = result;
  return true;
}
