#include "online/OnlineCallbooks.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/TimersUnit.h"
#include "online/HamQTH.h"
#include "online/QRZcom.h"
#include "online/QRZru.h"
#include "online/eQSLSearch.h"

#include <algorithm>

namespace {

bool FindIneQSL(const QString&, const QString&, const QString& Call, TCallbookValues& Values)
{
  return FindCallDataIneQSL(Call, Values);
}

const TOnlineCallbook cOnlineCallbooks[] = {
    {cInetServiceQRZCOM, cQRZcomDisplayName, "QRZCOM", FindCallDataInQRZcom},
    {cInetServiceQRZRU, cQRZruDisplayName, "QRZRU", FindCallDataInQRZru},
    {cInetServiceHamQTH, cInetServiceHamQTH, "HamQTH", FindCallDataInHamQTH},
    {cInetServiceEQSL, cInetServiceEQSL, nullptr, FindIneQSL},
};

}  // namespace

const TOnlineCallbook& OnlineCallbookAt(int Index)
{
  return cOnlineCallbooks[Index];
}

const TOnlineCallbook* OnlineCallbookNamed(const QString& Name)
{
  for (const TOnlineCallbook& service : cOnlineCallbooks) {
    if (service.Name.compare(Name, Qt::CaseInsensitive) == 0 || service.Id.compare(Name, Qt::CaseInsensitive) == 0) {
      return &service;
    }
  }
  return nullptr;
}

std::vector<const TOnlineCallbook*> QueuedOnlineCallbooks()
{
  const TQZIniFile* ini = MainIniFile();
  QStringList order;
  const QStringList defaultOrder = {cQRZcomDisplayName, cQRZruDisplayName, cInetServiceHamQTH, cInetServiceEQSL};
  if (ini != nullptr) {
    ini->ReadClearList(QStringLiteral("CallBook"), QStringLiteral("InetQueue"), order, &defaultOrder, true);
  } else {
    order = defaultOrder;
  }
  std::vector<const TOnlineCallbook*> services;
  for (const QString& name : order) {
    const TOnlineCallbook* service = OnlineCallbookNamed(name);
    if (service != nullptr && std::find(services.begin(), services.end(), service) == services.end()) {
      services.push_back(service);
    }
  }
  return services;
}

bool OnlineCallbookLogin(const TOnlineCallbook& Service, QString& Login, QString& Password)
{
  return Service.LoginSection == nullptr || ReadCallbookLogin(QLatin1String(Service.LoginSection), Login, Password);
}
