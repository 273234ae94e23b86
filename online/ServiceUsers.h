#pragma once
// The three published user lists (LoTW users, eQSL members, Hamlog users):
// their files in the data folder, their download addresses (a base address
// per list in the main settings, defaulting to HTTPS, and a fixed path), the
// download that replaces a list only with a long enough answer, and the load
// from a text file. A list file is always written whole to a temporary file
// and renamed, so a crash never leaves half a list. A replaced list reloads
// the reference data's calls dictionary; what a download shows goes to the
// TServiceUsersWindow it is given.

#include <QByteArray>
#include <QString>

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

// What a download shows while it runs and afterwards; the users window's
// layer implements it, tests fake it. Main thread only.
class TServiceUsersWindow {
public:
  virtual ~TServiceUsersWindow() = default;
  // The wait window with Text and its break button; hidden again.
  virtual void ShowWait(const QString& Text) = 0;
  virtual void HideWait() = 0;
  // Renews the users window, when open, with the page of List.
  virtual void RenewWindow(TServiceUserList List) = 0;
};

// Stores a downloaded answer: a shorter one than the list's least size goes
// to Errors/Error_<ErrorName>.txt with the "Too small data received!"
// message and keeps the old list; otherwise the blanks are removed and the
// text replaces the list file. True when the list was replaced.
bool StoreServiceUserList(TServiceUserList List, const QByteArray& Answer);

// Downloads one list under Window's wait; with Deferred (start-up) the
// dictionary is not reloaded. True when the list was replaced.
bool DownloadServiceUserList(TServiceUserList List, bool Deferred, TServiceUsersWindow& Window);
// The start-up downloads whose AutoLoadUsers is set: LoTW, eQSL, Hamlog.
void LoadServiceUserListsAtStart(TServiceUsersWindow& Window);

// Replaces List by a text file of at least 90000 lines and reloads the
// dictionary; "Too small data!" and false otherwise (or when it does not
// read).
bool LoadServiceUserListFromFile(TServiceUserList List, const QString& FileName);
