#include "contest/ClubMembers.h"

#include "platform/SqliteDatabase.h"

#include <QFileInfo>

const QStringList ClubLayoutCaptions = {
    QStringLiteral("<Club>:<Number>:<Call>"),   QStringLiteral("FileName <Number> <Call>"),
    QStringLiteral("FileName <Number>.<Call>"), QStringLiteral("FileName <Number>TAB<Call>"),
    QStringLiteral("FileName <Number>-<Call>"), QStringLiteral("FileName <Call>.<Number>"),
    QStringLiteral("FileName <Call> <Number>"), QStringLiteral("FileName <Call>")};

namespace {

// The position of the first separator of Layout in Line, or -1.
int SeparatorOf(const QString& Line, int Layout)
{
  switch (Layout) {
    case 2:
    case 5:
      return int(Line.indexOf(QLatin1Char('.')));
    case 4:
      return int(Line.indexOf(QLatin1Char('-')));
    default:
      return int(Line.indexOf(QLatin1Char(' ')));  // tabs are blanks by now
  }
}

bool ParseClubLayout(const QString& Line, TClubMember& Member)
{
  const QStringList parts = Line.split(QLatin1Char(':'));
  if (parts.size() < 2) {
    return false;
  }
  Member.Club = parts[0].trimmed();
  if (parts.size() == 2) {
    Member.Call = parts[1].trimmed();
  } else {
    Member.ClubNumber = parts[1].trimmed();
    Member.Call = parts.mid(2).join(QLatin1Char(':')).trimmed();
  }
  return true;
}

}  // namespace

bool ParseMemberLine(const QString& Line, int Layout, const QString& FileClub, TClubMember& Member)
{
  Member = TClubMember();
  QString line = Line.trimmed();
  if (line.isEmpty()) {
    return false;
  }
  if (Layout != 7) {
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
  }
  if (Layout == 0) {
    return ParseClubLayout(line, Member) && !Member.Club.isEmpty() && !Member.Call.isEmpty();
  }
  Member.Club = FileClub;
  const int separator = Layout == 7 ? -1 : SeparatorOf(line, Layout);
  if (separator < 0) {
    Member.Call = line;
  } else {
    const QString before = line.left(separator).trimmed();
    const QString after = line.mid(separator + 1).trimmed();
    const bool callFirst = Layout == 5 || Layout == 6;
    Member.Call = callFirst ? before : after;
    Member.ClubNumber = callFirst ? after : before;
  }
  return !Member.Club.isEmpty() && !Member.Call.isEmpty();
}

void EnsureClubMembersTable(TSqlConnection& User)
{
  User.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ClubMembers (Call TEXT, Club TEXT, ClubNumber TEXT)"));
}

TClubImport ImportClubMembers(TSqlConnection& User, const QStringList& Lines, int Layout, const QString& FileClub,
                              const std::function<bool(int Line)>& Progress)
{
  TClubImport result;
  TSqlTransaction transaction(User);
  try {
    TSqlStatement check = User.Prepare(QStringLiteral(
        "SELECT 1 FROM ClubMembers WHERE Call = ? AND Club = ? AND ifnull(ClubNumber,'') = ifnull(?,'')"));
    TSqlStatement insert =
        User.Prepare(QStringLiteral("INSERT INTO ClubMembers (Call, Club, ClubNumber) VALUES (?,?,?)"));
    for (int n = 0; n < Lines.size(); ++n) {
      if (Progress && !Progress(n + 1)) {
        result.Broken = true;
        break;
      }
      TClubMember member;
      if (!ParseMemberLine(Lines[n], Layout, FileClub, member)) {
        continue;
      }
      for (TSqlStatement* statement : {&check, &insert}) {
        statement->Reset();
        statement->Bind(1, member.Call);
        statement->Bind(2, member.Club);
        statement->Bind(3, member.ClubNumber);
      }
      if (!check.Step()) {
        insert.Execute();
        ++result.Added;
      }
    }
  } catch (const TSqlError& Error) {
    result.Error = Error.what();
  }
  // What was added before a break or an error is kept.
  transaction.Commit();
  return result;
}

void DeleteClub(TSqlConnection& User, const QString& Club)
{
  TSqlStatement remove = User.Prepare(QStringLiteral("DELETE FROM ClubMembers WHERE Club = ?"));
  remove.Bind(1, Club);
  remove.Execute();
}

QVector<QStringList> FindClubsOfCall(TSqlConnection& User, const QString& Call)
{
  QVector<QStringList> clubs;
  TSqlStatement select = User.Prepare(QStringLiteral("SELECT Club, ClubNumber FROM ClubMembers WHERE Call = ?"));
  select.Bind(1, Call);
  while (select.Step()) {
    clubs << QStringList{select.ColumnText(0), select.ColumnText(1)};
  }
  return clubs;
}

TClubWorked ShowClubMembers(TSqlConnection& User, const QString& LogFile, const QString& LogTable, const QString& Club)
{
  // ATTACH would make a missing file; the log is only read here.
  if (!QFileInfo(LogFile).isFile()) {
    throw TSqlError(QStringLiteral("Log database not found: %1").arg(LogFile), 14);
  }
  TSqlStatement attach = User.Prepare(QStringLiteral("ATTACH DATABASE ? AS ClubLog"));
  attach.Bind(1, LogFile);
  attach.Execute();
  TClubWorked worked;
  try {
    TSqlStatement select = User.Prepare(
        QStringLiteral("SELECT C.Call, sum(L.QSLR <> 0) FROM ClubMembers C JOIN ClubLog.") + QuoteSqlName(LogTable) +
        QStringLiteral(" AS L ON C.Call = L.Call WHERE C.Club = ? GROUP BY C.Call ORDER BY C.Call"));
    select.Bind(1, Club);
    while (select.Step()) {
      const bool confirmed = select.ColumnInt64(1) != 0;
      worked.Entries << (confirmed ? QStringLiteral("+") : QString()) + select.ColumnText(0);
      ++worked.Worked;
      worked.Confirmed += confirmed;
    }
  } catch (const TSqlError&) {
    User.Execute(QStringLiteral("DETACH DATABASE ClubLog"));
    throw;
  }
  User.Execute(QStringLiteral("DETACH DATABASE ClubLog"));
  return worked;
}
