#pragma once
// Synchronisation of the reference database (DATA/DataBase.mdb) and the
// operator's user database (DATA/UserDataBase.mdb): club members, QSL
// managers, locators and RDA districts of the source that the target lacks
// are added, and QSL manager periods are extended. Either direction: the
// caller passes source and target. Each run is one transaction on the target,
// committed at the end, also after a break. Values are always bound. Main
// thread only.

#include <QString>
#include <QStringList>

#include <functional>

class TSqlConnection;

struct TUserSyncResult {
  int New = 0;
  int Edited = 0;
  bool Broken = false;
  QString Error;
};

// After each source row: Done of Total; true asks to stop after it.
using TUserSyncProgress = std::function<bool(int Done, int Total)>;

// Club members of Club (all clubs when empty): a member whose call, club and
// number are not all found in one target row is added.
TUserSyncResult SynchronizeClubMembers(TSqlConnection& Source, TSqlConnection& Target, const QString& Club,
                                       const TUserSyncProgress& Progress);
// QSL managers: a DX call and manager pair the target lacks is added (New);
// when the source's ToDate is later than that of the target's latest row of
// the pair, that row takes it (Edited).
TUserSyncResult SynchronizeQSLManagers(TSqlConnection& Source, TSqlConnection& Target,
                                       const TUserSyncProgress& Progress);
// Table "Locators" (column "Locator") or "RDA" (column "RDA"): a call the
// target table lacks is added with its value; others keep the target's.
TUserSyncResult SynchronizeCallValues(TSqlConnection& Source, TSqlConnection& Target, const QString& Table,
                                      const QString& ValueColumn, const TUserSyncProgress& Progress);

// The distinct clubs of the source's club members, sorted.
QStringList ClubNames(TSqlConnection& Source);
