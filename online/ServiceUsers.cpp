#include "online/ServiceUsers.h"

#include "Utils/FileUtils.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "logstore/DataBaseModule.h"
#include "online/CallbookSettings.h"
#include "platform/CodePage.h"

#include <QFile>

#include <mutex>

namespace {

const TServiceUserListInfo cLists[cServiceUserListCount] = {
    {"LoTW", "LoTWUsers", "/lotw/lotw1.txt", "https://lotw.arrl.org", "Download LoTW users list: ", 700001},
    {"eQSL", "eQSLUsers", "/qslcard/DownloadedFiles/AGMemberList.txt", "https://www.eqsl.cc",
     "Download eQSL users list: ", 700001},
    {"Hamlog", "HamlogUsers", "/api/lists/callsign-all.txt", "https://hamlog.online",
     "Download Hamlog users list: ", 50001},
};
constexpr int cLeastFileLines = 90000;

// Reloads the calls dictionary from the list files under the reference
// data's lock.
void ReloadUsers()
{
  if (TDataBaseModule* module = DataBaseModule()) {
    const std::lock_guard<std::recursive_mutex> guard(module->Lock());
    module->InitUsersList();
  }
}

QString NoBlanks(const QString& Text)
{
  QString result = Text;
  result.remove(u' ');
  return result;
}

}  // namespace

const TServiceUserListInfo& ServiceUserListInfo(TServiceUserList List)
{
  return cLists[List];
}

QString ServiceUserListFile(TServiceUserList List)
{
  return DataPath(QStringLiteral("DATA/") + QLatin1String(cLists[List].ErrorName) + QStringLiteral(".txt"));
}

QString ServiceUserListURL(TServiceUserList List)
{
  const TServiceUserListInfo& info = cLists[List];
  return CallbookAddress(QLatin1String(info.Name), "UsersAddress", info.DefaultBase) + QLatin1String(info.Path);
}

bool ServiceUsersAutoLoad(TServiceUserList List)
{
  const TQZIniFile* ini = MainIniFile();
  return ini != nullptr && ini->ReadBool(QLatin1String(cLists[List].Name), QStringLiteral("AutoLoadUsers"), false);
}

void SetServiceUsersAutoLoad(TServiceUserList List, bool Value)
{
  if (TQZIniFile* ini = MainIniFile()) {
    ini->WriteBool(QLatin1String(cLists[List].Name), QStringLiteral("AutoLoadUsers"), Value);
  }
}

bool StoreServiceUserList(TServiceUserList List, const QByteArray& Answer)
{
  const TServiceUserListInfo& info = cLists[List];
  const QString text = DecodeText8(Answer);
  if (text.length() < info.MinSize) {
    const QString errorFile = QStringLiteral("Error_") + QLatin1String(info.ErrorName) + QStringLiteral(".txt");
    SaveCallbookError(errorFile, Answer);
    MSG(QStringLiteral("Error get ") + QLatin1String(info.ErrorName) +
            QStringLiteral(":\r\nToo small data received!\r\nSaved to file: \r\n") +
            DataPath(QStringLiteral("Errors/")) + errorFile,
        QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  ForceFolder(DataPath(QStringLiteral("DATA/")));
  return WriteTextToFile(ServiceUserListFile(List), NoBlanks(text));
}

bool DownloadServiceUserList(TServiceUserList List, bool Deferred, TServiceUsersWindow& Window)
{
  Window.ShowWait(QLatin1String(cLists[List].WaitText));
  const bool stored = StoreServiceUserList(List, HTTPGetText(ServiceUserListURL(List), 0, nullptr, true));
  if (stored && !Deferred) {
    ReloadUsers();
  }
  Window.HideWait();
  Window.RenewWindow(List);
  return stored;
}

void LoadServiceUserListsAtStart(TServiceUsersWindow& Window)
{
  for (const TServiceUserList list : {sulLoTW, sulEQSL, sulHamlog}) {
    if (ServiceUsersAutoLoad(list)) {
      DownloadServiceUserList(list, true, Window);
    }
  }
}

bool LoadServiceUserListFromFile(TServiceUserList List, const QString& FileName)
{
  static std::mutex lock;
  const std::lock_guard<std::mutex> guard(lock);
  QByteArray data;
  if (!ReadFromFile(FileName, data)) {
    return false;
  }
  const qsizetype lines = data.count('\n') + (data.isEmpty() || data.endsWith('\n') ? 0 : 1);
  if (lines < cLeastFileLines) {
    MSG(QStringLiteral("Too small data!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  ForceFolder(DataPath(QStringLiteral("DATA/")));
  if (!WriteToFile(ServiceUserListFile(List), data)) {
    return false;
  }
  ReloadUsers();
  return true;
}
