#include "app/QSLServiceHooks.h"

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
#include "ui/gui/QSLServiceMenuCommands.h"

namespace {

TLogDataModule* Module()
{
  TMainForm* form = RunningMainForm();
  return form != nullptr ? form->LogDataModule() : nullptr;
}

// The service of the upload before closing named Name; 0 for none.
quint64 ServiceOfName(const QString& Name)
{
  for (const auto& service : QSLServicesThat(&TQSLServiceSupport::SendFile)) {
    if (service->Names().Name == Name) {
      return service->Id();
    }
  }
  return 0;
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

}  // namespace

void RegisterQSLServiceHooks()
{
  RegisterSenders();
  RegisterDownloads();
}
