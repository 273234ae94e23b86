#pragma once
// The three published user lists (LoTW users, eQSL members, Hamlog users):
// their files in the data folder, their download addresses (a base address
// per list in the main settings, defaulting to HTTPS, and a fixed path), the
// download that replaces a list only with a long enough answer, and the load
// from a text file. A list file is always written whole to a temporary file
// and renamed, so a crash never leaves half a list. What the download needs
// of the windows and the reference data comes through TServiceUsersHooks.

#include <QByteArray>
#include <QString>

#include <functional>

enum TServiceUserList { sulLoTW, sulEQSL, sulHamlog };
constexpr int cServiceUserListCount = 3;

struct TServiceUserListInfo {
  const char* Name;         // "LoTW": section of AutoLoadUsers, page caption
  const char* ErrorName;    // "LoTWUsers": file stem and message name
  const char* Path;         // download path
  const char* DefaultBase;  // scheme and host
  const char* WaitText;     // wait window text
  int MinSize;              // least characters a usable answer has
};
const TServiceUserListInfo& ServiceUserListInfo(TServiceUserList List);

// DATA/<ErrorName>.txt of the data folder.
QString ServiceUserListFile(TServiceUserList List);
// The base address ([<Name>] UsersAddress) and the path.
QString ServiceUserListURL(TServiceUserList List);
// [<Name>] AutoLoadUsers of the main settings.
bool ServiceUsersAutoLoad(TServiceUserList List);
void SetServiceUsersAutoLoad(TServiceUserList List, bool Value);

struct TServiceUsersHooks {
  // The wait window with Text and its break button; hidden again.
  std::function<void(const QString& Text)> ShowWait;
  std::function<void()> HideWait;
  // Reloads the calls dictionary from the list files under the reference
  // data's lock.
  std::function<void()> ReloadUsers;
  // Renews the users window, when open, with the page of List.
  std::function<void(TServiceUserList List)> RenewWindow;
};
TServiceUsersHooks& ServiceUsersHooks();

// Stores a downloaded answer: a shorter one than the list's least size goes
// to Errors/Error_<ErrorName>.txt with the "Too small data received!"
// message and keeps the old list; otherwise the blanks are removed and the
// text replaces the list file. True when the list was replaced.
bool StoreServiceUserList(TServiceUserList List, const QByteArray& Answer);

// Downloads one list; with Deferred (start-up) the dictionary is not
// reloaded. True when the list was replaced.
bool DownloadServiceUserList(TServiceUserList List, bool Deferred);
bool DownloadLoTWUsers(bool Deferred);
bool DownloadeQSLUsers(bool Deferred);
bool DownloadHamlogUsers(bool Deferred);
// The start-up downloads whose AutoLoadUsers is set: LoTW, eQSL, Hamlog.
void LoadServiceUserListsAtStart();

// Replaces List by a text file of at least 90000 lines; "Too small data!"
// and false otherwise (or when it does not read).
bool LoadServiceUserListFromFile(TServiceUserList List, const QString& FileName);
