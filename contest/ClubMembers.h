#pragma once
// Club membership lists in the ClubMembers table (Call, Club, ClubNumber) of
// the user database: the import of member list files in eight layouts,
// deleting a club, the clubs of a call, and the members of a club worked and
// confirmed in the open log, which is attached by its bound path. (The club
// names come from ClubNames of logstore/UserDatabaseSync.h.) Runs on the
// caller's connection; every value is bound.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TSqlConnection;

struct TClubMember {
  QString Call;
  QString Club;
  QString ClubNumber;
};

// The captions of the eight layouts, by layout number 0-7.
extern const QStringList ClubLayoutCaptions;

// Reads one line of a member list in Layout; FileClub is the file's name
// without folder and extension. False for a line that gives no member.
bool ParseMemberLine(const QString& Line, int Layout, const QString& FileClub, TClubMember& Member);

// Makes the table when the database lacks it.
void EnsureClubMembersTable(TSqlConnection& User);

struct TClubImport {
  int Added = 0;
  bool Broken = false;
  QString Error;  // empty when every line was read
};
// Imports the lines of Lines in one transaction; a member already stored is
// skipped. Progress(line number) returning false breaks the import; the
// members added before a break or an error stay and are counted.
TClubImport ImportClubMembers(TSqlConnection& User, const QStringList& Lines, int Layout, const QString& FileClub,
                              const std::function<bool(int Line)>& Progress);

void DeleteClub(TSqlConnection& User, const QString& Club);
// The clubs and member numbers of Call.
QVector<QStringList> FindClubsOfCall(TSqlConnection& User, const QString& Call);

struct TClubWorked {
  QStringList Entries;  // worked members by call; a confirmed one as "+" + call
  int Worked = 0;
  int Confirmed = 0;
};
// The members of Club worked in LogTable of the log database LogFile, a
// paper QSL received counting as confirmed.
TClubWorked ShowClubMembers(TSqlConnection& User, const QString& LogFile, const QString& LogTable, const QString& Club);
