#include "ui/gui/QSLServiceMenuCommands.h"

#include "Utils/LanguageFile.h"
#include "online/QSLServices.h"
#include "online/gui/DownloadFromServiceForm.h"
#include "online/gui/UploadToServiceForm.h"

#include <QAction>

namespace {

using TSupport = bool TQSLServiceSupport::*;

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

bool MenuItemChecked(const TMainForm& Form, const QString& Name)
{
  const auto* item = Form.findChild<QAction*>(Name);
  return item != nullptr && item->isChecked();
}

// The services whose check item of Combined is checked.
TQSLServices CombinedServices(const TMainForm& Form, const TCombinedKind& Combined)
{
  TQSLServices chosen = QSLServicesThat(Combined.Offers);
  std::erase_if(chosen, [&](const auto& Service) { return !MenuItemChecked(Form, MenuName(Combined.Kind, *Service)); });
  return chosen;
}

QList<quint64> Ids(const TQSLServices& Services)
{
  QList<quint64> ids;
  for (const auto& service : Services) {
    ids << service->Id();
  }
  return ids;
}

// The service whose item Kind + name + "Menu" is MenuName; 0 for none.
quint64 ServiceOfItem(const char* Kind, TSupport Offers, const QString& MenuName)
{
  for (const auto& service : QSLServicesThat(Offers)) {
    if (::MenuName(Kind, *service) == MenuName) {
      return service->Id();
    }
  }
  return 0;
}

void UploadToClick(TMainForm& Form, const QString& MenuName)
{
  const quint64 service = ServiceOfItem("UploadTo", &TQSLServiceSupport::UploadFile, MenuName);
  if (TLogDataModule* module = Form.LogDataModule(); module != nullptr && service != 0) {
    ShowUploadToService(*module, service, &Form);
  }
}

void DownloadClick(TMainForm& Form, const QString& MenuName)
{
  if (const quint64 service = ServiceOfItem("Download", CombinedDownload.Offers, MenuName)) {
    ShowDownloadFromService(service, &Form);
  }
}

void UploadCombinedClick(TMainForm& Form)
{
  quint64 chosen = qslMultiple;
  for (const quint64 service : Ids(CombinedServices(Form, CombinedUpload))) {
    chosen += service;
  }
  if (TLogDataModule* module = Form.LogDataModule(); module != nullptr && chosen != qslMultiple) {
    ShowUploadToService(*module, chosen, &Form);
  }
}

void DownloadCombinedClick(TMainForm& Form)
{
  ShowCombinedDownload(Ids(CombinedServices(Form, CombinedDownload)), &Form);
}

void UpdateCombinedServiceMenu(TMainForm& Form, const TCombinedKind& Combined, const QString& ItemName,
                               const QString& Caption)
{
  auto* item = Form.findChild<QAction*>(ItemName);
  if (item == nullptr) {
    return;
  }
  QStringList names;
  for (const auto& service : CombinedServices(Form, Combined)) {
    names << service->Names().Name;
  }
  item->setText(GetTranslatedText(Caption) + u' ' + names.join(QStringLiteral(", ")));
  item->setVisible(!names.isEmpty());
}

}  // namespace

TQSLServices QSLServicesThat(TSupport Offers)
{
  TQSLServices services;
  for (const quint64 id : QSLServiceIds()) {
    if (std::unique_ptr<TQSLServiceBackEnd> service = QSLServiceFactory()(id); service && service->Supports().*Offers) {
      services.push_back(std::move(service));
    }
  }
  return services;
}

void UpdateCombinedServiceMenus(TMainForm& Form)
{
  UpdateCombinedServiceMenu(Form, CombinedUpload, QStringLiteral("UploadCombinedMenu"),
                            QStringLiteral("Upload QSO to"));
  UpdateCombinedServiceMenu(Form, CombinedDownload, QStringLiteral("DownloadCombinedMenu"),
                            QStringLiteral("Download QSO from"));
}

void AddQSLServiceMenuCommands(TMenuCommands& Commands)
{
  const auto updateCombined = [](TMainForm& Form, const QString&) { UpdateCombinedServiceMenus(Form); };
  // Each service with an upload file has its upload item (Hamlog and the
  // QRZ logbook only make the file, for the operator to upload).
  for (const auto& service : QSLServicesThat(&TQSLServiceSupport::UploadFile)) {
    Commands[MenuName("UploadTo", *service)] = UploadToClick;
  }
  for (const auto& service : QSLServicesThat(CombinedDownload.Offers)) {
    Commands[MenuName("Download", *service)] = DownloadClick;
    Commands[MenuName(CombinedDownload.Kind, *service)] = updateCombined;
  }
  for (const auto& service : QSLServicesThat(CombinedUpload.Offers)) {
    // The item keeps its own check, which the log's closing reads.
    Commands[MenuName("UploadBeforeClose", *service)] = [](TMainForm&, const QString&) {};
    Commands[MenuName(CombinedUpload.Kind, *service)] = updateCombined;
  }
  Commands[QStringLiteral("UploadCombinedMenu")] = ItemCommand<UploadCombinedClick>;
  Commands[QStringLiteral("DownloadCombinedMenu")] = ItemCommand<DownloadCombinedClick>;
}
