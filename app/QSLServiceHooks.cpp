#include "app/QSLServiceHooks.h"

#include "Utils/LanguageFile.h"
#include "Utils/SystemInfo.h"
#include "logstore/QSOSave.h"
#include "logstore/gui/ImportForm.h"
#include "online/QSLServices.h"
#include "logstore/LogMaintenance.h"
#include "online/gui/DownloadFromServiceForm.h"
#include "online/gui/SendToThread.h"
#include "online/gui/UploadToServiceForm.h"
#include "ui/LogGridCommands.h"
#include "ui/MainFormHooks.h"
#include "ui/MessagesList.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"

#include <QAction>

namespace {

TLogDataModule* Module()
{
  TMainForm* form = RunningMainForm();
  return form != nullptr ? form->LogDataModule() : nullptr;
}

// The name of a main-menu item: Kind + service + "Menu".
QString MenuName(const char* Kind, const char* Service)
{
  return QLatin1String(Kind) + QLatin1String(Service) + QStringLiteral("Menu");
}

// The main window's menu item Name is checked.
bool MenuItemChecked(const QString& Name)
{
  TMainForm* form = RunningMainForm();
  const QAction* item = form != nullptr ? form->findChild<QAction*>(Name) : nullptr;
  return item != nullptr && item->isChecked();
}

// The services of LoTW, eQSL and Club Log whose Kind item ("CombinedUpload",
// "CombinedDownload") is checked.
QList<quint64> CombinedServices(const char* Kind)
{
  const std::pair<const char*, quint64> services[] = {{"LoTW", qslLoTW}, {"eQSL", qslEQSL}, {"Clublog", qslClublog}};
  QList<quint64> chosen;
  for (const auto& [name, service] : services) {
    if (MenuItemChecked(MenuName(Kind, name))) {
      chosen << service;
    }
  }
  return chosen;
}

quint64 ServiceOfName(const QString& Name)
{
  return Name == QLatin1String("LoTW") ? qslLoTW : Name == QLatin1String("eQSL") ? qslEQSL : qslClublog;
}

TImportType ImportTypeOf(quint64 Service)
{
  return Service == qslLoTW ? synchLoTW : Service == qslClublog ? synchClublog : syncheQSL;
}

void MarkSent(qint64 KeyField, const QString& SentField)
{
  // The grid marks the QSO by its key, wherever its cursor stands now.
  if (TGridForm* grid = GridForm()) {
    grid->SetFieldForKeyField(KeyField, SentField);
  } else if (TLogDataModule* module = Module()) {
    SetQSOFields(*module, KeyField, {{SentField, QVariant(-1)}});
  }
}

void RegisterSenders()
{
  TSendToThreadHooks hooks;
  hooks.GetQSOAsADIF = [](qint64 KeyField, quint64 Service) {
    TLogDataModule* module = Module();
    return module != nullptr ? GetQSOAsADIFByKeyField(*module, KeyField, Service) : QByteArray();
  };
  hooks.MarkSent = MarkSent;
  hooks.AddMessage = [](const QString& Text) { AddMessage(Text, true); };
  hooks.HasNetwork = HasLocalIPAddress;
  SetSendToThreadHooks(hooks);
  LogGridHooks().SendQSOToService = [](qint64 KeyField, quint64 Service) {
    StartSendToThread(KeyField, Service);
    return true;
  };
}

void RegisterDownloads()
{
  TQSLDownloadHooks& hooks = QSLDownloadHooks();
  hooks.Synchronize = [](const QString& FileName, quint64 Service, bool ShowSetup) {
    if (TLogDataModule* module = Module()) {
      ImportFileWithImportType(*module, FileName, ImportTypeOf(Service), ShowSetup, RunningMainForm());
    }
  };
  hooks.RecalculateStatistics = [] {
    if (TLogDataModule* module = Module()) {
      RecalculateProgramStatistics(*module, {QStringLiteral("CountryStatistic"), QStringLiteral("DupeQSO")});
    }
  };
}

THook UploadCommand(quint64 Service)
{
  return [Service] {
    if (TLogDataModule* module = Module()) {
      ShowUploadToService(*module, Service, RunningMainForm());
    }
  };
}

// The combined items name the services marked for them (" LoTW, eQSL,
// Clublog") and are hidden while none is marked.
void UpdateCombinedServiceMenu(const char* Kind, const QString& ItemName, const QString& Caption)
{
  TMainForm* form = RunningMainForm();
  QAction* item = form != nullptr ? form->findChild<QAction*>(ItemName) : nullptr;
  if (item == nullptr) {
    return;
  }
  QStringList names;
  for (const char* service : {"LoTW", "eQSL", "Clublog"}) {
    if (MenuItemChecked(MenuName(Kind, service))) {
      names << QLatin1String(service);
    }
  }
  item->setText(GetTranslatedText(Caption) + u' ' + names.join(QStringLiteral(", ")));
  item->setVisible(!names.isEmpty());
}

void UpdateCombinedServiceMenus()
{
  UpdateCombinedServiceMenu("CombinedUpload", QStringLiteral("UploadCombinedMenu"), QStringLiteral("Upload QSO to"));
  UpdateCombinedServiceMenu("CombinedDownload", QStringLiteral("DownloadCombinedMenu"),
                            QStringLiteral("Download QSO from"));
}

void RegisterMenuCommands()
{
  std::map<QString, THook>& commands = MainFormHooks().MenuCommands;
  const std::pair<const char*, quint64> services[] = {{"LoTW", qslLoTW}, {"eQSL", qslEQSL}, {"Clublog", qslClublog}};
  for (const auto& [name, service] : services) {
    commands[MenuName("UploadTo", name)] = UploadCommand(service);
    commands[MenuName("Download", name)] = [service = service] { ShowDownloadFromService(service, RunningMainForm()); };
    // The item keeps its own check, which the log's closing reads.
    commands[MenuName("UploadBeforeClose", name)] = [] {};
    commands[MenuName("CombinedUpload", name)] = UpdateCombinedServiceMenus;
    commands[MenuName("CombinedDownload", name)] = UpdateCombinedServiceMenus;
  }
  // A view restores the marks without a click: the combined items follow
  // once it is restored.
  ChainHook(MainFormHooks().StartExternalPrograms, UpdateCombinedServiceMenus);
  // Hamlog and the QRZ logbook get the file only, for the operator to upload.
  commands[MenuName("UploadTo", "Hamlog")] = UploadCommand(qslHamlog);
  commands[MenuName("UploadTo", "QRZCOM")] = UploadCommand(qslQRZCOM);
  commands[QStringLiteral("UploadCombinedMenu")] = [] {
    quint64 chosen = qslMultiple;
    for (const quint64 service : CombinedServices("CombinedUpload")) {
      chosen += service;
    }
    if (TLogDataModule* module = Module(); module != nullptr && chosen != qslMultiple) {
      ShowUploadToService(*module, chosen, RunningMainForm());
    }
  };
  commands[QStringLiteral("DownloadCombinedMenu")] = [] {
    ShowCombinedDownload(CombinedServices("CombinedDownload"), RunningMainForm());
  };
}

}  // namespace

void RegisterQSLServiceHooks()
{
  RegisterSenders();
  RegisterDownloads();
  RegisterMenuCommands();
  LogMaintenanceHooks().CombinedDownloadRunning = CombinedDownloadRunning;
  TMainFormHooks& main = MainFormHooks();
  main.UploadBeforeClose = [](const QString& Service) {
    if (TLogDataModule* module = Module()) {
      UploadNotSentBeforeClose(*module, ServiceOfName(Service));
    }
  };
  // Other workers may wait here too: theirs first, then the senders.
  main.WaitForWorkerThreads = [previous = main.WaitForWorkerThreads] {
    if (previous) {
      previous();
    }
    WaitForSendToThreads();
  };
}
