#include "app/QSLServiceHooks.h"

#include "Utils/LanguageFile.h"
#include "Utils/SystemInfo.h"
#include "logstore/ImportMerge.h"
#include "logstore/LogMaintenance.h"
#include "logstore/QSOSave.h"
#include "logstore/gui/ImportForm.h"
#include "online/QSLServiceBackEnds.h"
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

using TServices = std::vector<std::unique_ptr<TQSLServiceBackEnd>>;
using TSupport = bool TQSLServiceSupport::*;

// The services that support Offers, in upload order.
TServices ServicesThat(TSupport Offers)
{
  TServices services;
  for (const quint64 id : QSLServiceIds()) {
    if (std::unique_ptr<TQSLServiceBackEnd> service = QSLServiceFactory()(id); service && service->Supports().*Offers) {
      services.push_back(std::move(service));
    }
  }
  return services;
}

// The check items of one combined menu item, one per service it offers:
// Kind + service + "Menu". The combined upload (and the upload before
// closing) offers the services that send their file.
struct TCombinedKind {
  const char* Kind;
  TSupport Offers;
};
constexpr TCombinedKind CombinedUpload = {"CombinedUpload", &TQSLServiceSupport::SendFile};
constexpr TCombinedKind CombinedDownload = {"CombinedDownload", &TQSLServiceSupport::Download};

// The name of a main-menu item: Kind + the service's name + "Menu".
QString MenuName(const char* Kind, const TQSLServiceBackEnd& Service)
{
  return QLatin1String(Kind) + Service.Names().Name + QStringLiteral("Menu");
}

// The main window's menu item Name is checked.
bool MenuItemChecked(const QString& Name)
{
  TMainForm* form = RunningMainForm();
  const QAction* item = form != nullptr ? form->findChild<QAction*>(Name) : nullptr;
  return item != nullptr && item->isChecked();
}

// The services whose check item of Combined is checked.
TServices CombinedServices(const TCombinedKind& Combined)
{
  TServices chosen = ServicesThat(Combined.Offers);
  std::erase_if(chosen,
                [&Combined](const auto& Service) { return !MenuItemChecked(MenuName(Combined.Kind, *Service)); });
  return chosen;
}

QList<quint64> Ids(const TServices& Services)
{
  QList<quint64> ids;
  for (const auto& service : Services) {
    ids << service->Id();
  }
  return ids;
}

// The import that merges the downloaded confirmations of Service: the one
// that marks its sent flag.
TImportType ImportTypeOf(quint64 Service)
{
  const std::unique_ptr<TQSLServiceBackEnd> service = QSLServiceFactory()(Service);
  return service ? SynchronisationOfSentFlag(service->Names().SentField) : importADIF;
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
    const TImportType type = ImportTypeOf(Service);
    if (TLogDataModule* module = Module(); module != nullptr && IsSynchronisation(type)) {
      ImportFileWithImportType(*module, FileName, type, ShowSetup, RunningMainForm());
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
void UpdateCombinedServiceMenu(const TCombinedKind& Combined, const QString& ItemName, const QString& Caption)
{
  TMainForm* form = RunningMainForm();
  QAction* item = form != nullptr ? form->findChild<QAction*>(ItemName) : nullptr;
  if (item == nullptr) {
    return;
  }
  QStringList names;
  for (const auto& service : CombinedServices(Combined)) {
    names << service->Names().Name;
  }
  item->setText(GetTranslatedText(Caption) + u' ' + names.join(QStringLiteral(", ")));
  item->setVisible(!names.isEmpty());
}

void UpdateCombinedServiceMenus()
{
  UpdateCombinedServiceMenu(CombinedUpload, QStringLiteral("UploadCombinedMenu"), QStringLiteral("Upload QSO to"));
  UpdateCombinedServiceMenu(CombinedDownload, QStringLiteral("DownloadCombinedMenu"),
                            QStringLiteral("Download QSO from"));
}

void RegisterMenuCommands()
{
  std::map<QString, THook>& commands = MainFormHooks().MenuCommands;
  // Each service with an upload file has its upload item (Hamlog and the
  // QRZ logbook only make the file, for the operator to upload).
  for (const auto& service : ServicesThat(&TQSLServiceSupport::UploadFile)) {
    commands[MenuName("UploadTo", *service)] = UploadCommand(service->Id());
  }
  for (const auto& service : ServicesThat(CombinedDownload.Offers)) {
    commands[MenuName("Download", *service)] = [id = service->Id()] { ShowDownloadFromService(id, RunningMainForm()); };
    commands[MenuName(CombinedDownload.Kind, *service)] = UpdateCombinedServiceMenus;
  }
  for (const auto& service : ServicesThat(CombinedUpload.Offers)) {
    // The item keeps its own check, which the log's closing reads.
    commands[MenuName("UploadBeforeClose", *service)] = [] {};
    commands[MenuName(CombinedUpload.Kind, *service)] = UpdateCombinedServiceMenus;
  }
  // A view restores the marks without a click: the combined items follow
  // once it is restored.
  ChainHook(MainFormHooks().StartExternalPrograms, UpdateCombinedServiceMenus);
  commands[QStringLiteral("UploadCombinedMenu")] = [] {
    quint64 chosen = qslMultiple;
    for (const quint64 service : Ids(CombinedServices(CombinedUpload))) {
      chosen += service;
    }
    if (TLogDataModule* module = Module(); module != nullptr && chosen != qslMultiple) {
      ShowUploadToService(*module, chosen, RunningMainForm());
    }
  };
  commands[QStringLiteral("DownloadCombinedMenu")] = [] {
    ShowCombinedDownload(Ids(CombinedServices(CombinedDownload)), RunningMainForm());
  };
}

}  // namespace

void RegisterQSLServiceHooks()
{
  RegisterSenders();
  RegisterDownloads();
  RegisterMenuCommands();
  LogMaintenanceHooks().CombinedDownloadRunning = CombinedDownloadRunning;
}
