#include "app/QSLServiceHooks.h"

#include "logstore/ImportMerge.h"
#include "logstore/LogMaintenance.h"
#include "logstore/QSOSave.h"
#include "logstore/gui/ImportForm.h"
#include "online/QSLServiceBackEnds.h"
#include "online/gui/DownloadFromServiceForm.h"
#include "online/gui/SendToThread.h"
#include "online/gui/UploadToServiceForm.h"
#include "ui/LogGridCommands.h"
#include "ui/MessagesList.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSLServiceMenuCommands.h"

namespace {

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
  } else if (TLogDataModule* module = ModuleOfMainForm()) {
    SetQSOFields(*module, KeyField, {{SentField, QVariant(-1)}});
  }
}

// The open log and the messages window of the running program as the
// real-time senders see them.
class TProgramSendLog final : public TSendToThreadLog {
public:
  QByteArray GetQSOAsADIF(qint64 KeyField, quint64 Service) override
  {
    TLogDataModule* module = ModuleOfMainForm();
    return module != nullptr ? GetQSOAsADIFByKeyField(*module, KeyField, Service) : QByteArray();
  }
  void MarkSent(qint64 KeyField, const QString& SentField) override { ::MarkSent(KeyField, SentField); }
  void AddMessage(const QString& Text) override { ::AddMessage(Text, true); }
};

// The open log of the running program as the downloads see it.
class TProgramDownloadLog final : public TQSLDownloadLog {
public:
  void Synchronize(const QString& FileName, quint64 Service, bool ShowSetup) override
  {
    const TImportType type = ImportTypeOf(Service);
    if (TLogDataModule* module = ModuleOfMainForm(); module != nullptr && IsSynchronisation(type)) {
      ImportFileWithImportType(*module, FileName, type, ShowSetup, RunningMainForm());
    }
  }
  void RecalculateStatistics() override
  {
    if (TLogDataModule* module = ModuleOfMainForm()) {
      RecalculateProgramStatistics(*module, {QStringLiteral("CountryStatistic"), QStringLiteral("DupeQSO")});
    }
  }
};

void RegisterSenders()
{
  static TProgramSendLog log;
  SetSendToThreadLog(&log);
}

void RegisterDownloads()
{
  static TProgramDownloadLog log;
  SetQSLDownloadLog(&log);
}

}  // namespace

void RegisterQSLServiceHooks()
{
  RegisterSenders();
  RegisterDownloads();
}
