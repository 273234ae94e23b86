#include "logstore/UserDatabaseSync.h"

#include "platform/SqliteDatabase.h"

#include <vector>

namespace {

using TRow = std::vector<QVariant>;

std::vector<TRow> ReadAll(TSqlStatement& Select)
{
  std::vector<TRow> rows;
  while (Select.Step()) {
    TRow row;
    for (int column = 0; column < Select.ColumnCount(); ++column) {
      row.push_back(Select.ColumnValue(column));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// True when Check, run with Row's first Keys values bound, finds a row.
bool Exists(TSqlStatement& Check, const TRow& Row, int Keys)
{
  Check.Reset();
  for (int i = 0; i < Keys; ++i) {
    Check.Bind(i + 1, Row[size_t(i)]);
  }
  const bool found = Check.Step();
  Check.Reset();
  return found;
}

void Run(TSqlStatement& Statement, const TRow& Row)
{
  Statement.Reset();
  for (int i = 0; i < int(Row.size()); ++i) {
    Statement.Bind(i + 1, Row[size_t(i)]);
  }
  Statement.Execute();
}

// Runs Merge on each source row inside one transaction of the target.
TUserSyncResult MergeRows(TSqlConnection& Target, const std::vector<TRow>& Rows, const TUserSyncProgress& Progress,
                          const std::function<void(const TRow& Row, TUserSyncResult& Result)>& Merge)
{
  TUserSyncResult result;
  TSqlTransaction transaction(Target);
  try {
    for (int i = 0; i < int(Rows.size()); ++i) {
      Merge(Rows[size_t(i)], result);
      if (Progress && Progress(i + 1, int(Rows.size()))) {
        result.Broken = true;
        break;
      }
    }
    transaction.Commit();
  } catch (const TSqlError& e) {
    result = TUserSyncResult();
    result.Error = e.Text();
  }
  return result;
}

// The source rows of Sql, or the error in Result.
std::vector<TRow> SourceRows(TSqlConnection& Source, const QString& Sql, const QVariant& Param, QString& Error)
{
  try {
    TSqlStatement select = Source.Prepare(Sql);
    if (Param.isValid()) {
      select.Bind(1, Param);
    }
    return ReadAll(select);
  } catch (const TSqlError& e) {
    Error = e.Text();
    return {};
  }
}

}  // namespace

TUserSyncResult SynchronizeClubMembers(TSqlConnection& Source, TSqlConnection& Target, const QString& Club,
                                       const TUserSyncProgress& Progress)
{
  QString error;
  const QString columns = QStringLiteral("SELECT \"Call\", \"Club\", \"ClubNumber\" FROM \"ClubMembers\"");
  const std::vector<TRow> rows =
      Club.isEmpty() ? SourceRows(Source, columns, QVariant(), error)
                     : SourceRows(Source, columns + QStringLiteral(" WHERE \"Club\" = ?1"), Club, error);
  if (!error.isEmpty()) {
    return {0, 0, false, error};
  }
  try {
    TSqlStatement check = Target.Prepare(QStringLiteral(
        "SELECT 1 FROM \"ClubMembers\" WHERE \"Call\" IS ?1 AND \"Club\" IS ?2 AND \"ClubNumber\" IS ?3"));
    TSqlStatement insert = Target.Prepare(
        QStringLiteral("INSERT INTO \"ClubMembers\" (\"Call\", \"Club\", \"ClubNumber\") VALUES(?1, ?2, ?3)"));
    return MergeRows(Target, rows, Progress, [&](const TRow& Row, TUserSyncResult& Result) {
      if (!Exists(check, Row, 3)) {
        Run(insert, Row);
        ++Result.New;
      }
    });
  } catch (const TSqlError& e) {
    return {0, 0, false, e.Text()};
  }
}

TUserSyncResult SynchronizeQSLManagers(TSqlConnection& Source, TSqlConnection& Target,
                                       const TUserSyncProgress& Progress)
{
  QString error;
  const std::vector<TRow> rows = SourceRows(
      Source, QStringLiteral("SELECT \"DXCall\", \"Manager\", \"FromDate\", \"ToDate\" FROM \"QSLManagers\""),
      QVariant(), error);
  if (!error.isEmpty()) {
    return {0, 0, false, error};
  }
  try {
    TSqlStatement latest = Target.Prepare(QStringLiteral(
        "SELECT \"KeyField\", \"ToDate\" FROM \"QSLManagers\" WHERE \"DXCall\" IS ?1 AND \"Manager\" IS ?2 "
        "ORDER BY CAST(IFNULL(\"ToDate\", 0) AS INTEGER) DESC, \"KeyField\" DESC LIMIT 1"));
    TSqlStatement insert = Target.Prepare(QStringLiteral(
        "INSERT INTO \"QSLManagers\" (\"DXCall\", \"Manager\", \"FromDate\", \"ToDate\") VALUES(?1, ?2, ?3, ?4)"));
    TSqlStatement extend =
        Target.Prepare(QStringLiteral("UPDATE \"QSLManagers\" SET \"ToDate\" = ?1 WHERE \"KeyField\" = ?2"));
    return MergeRows(Target, rows, Progress, [&](const TRow& Row, TUserSyncResult& Result) {
      latest.Reset();
      latest.Bind(1, Row[0]);
      latest.Bind(2, Row[1]);
      if (!latest.Step()) {
        Run(insert, Row);
        ++Result.New;
        return;
      }
      const qint64 key = latest.ColumnInt64(0);
      const double targetTo = latest.ColumnDouble(1);
      latest.Reset();
      if (Row[3].toDouble() > targetTo) {
        Run(extend, {Row[3], key});
        ++Result.Edited;
      }
    });
  } catch (const TSqlError& e) {
    return {0, 0, false, e.Text()};
  }
}

TUserSyncResult SynchronizeCallValues(TSqlConnection& Source, TSqlConnection& Target, const QString& Table,
                                      const QString& ValueColumn, const TUserSyncProgress& Progress)
{
  QString error;
  const std::vector<TRow> rows = SourceRows(
      Source,
      QStringLiteral("SELECT \"Call\", ") + QuoteSqlName(ValueColumn) + QStringLiteral(" FROM ") + QuoteSqlName(Table),
      QVariant(), error);
  if (!error.isEmpty()) {
    return {0, 0, false, error};
  }
  try {
    TSqlStatement check =
        Target.Prepare(QStringLiteral("SELECT 1 FROM ") + QuoteSqlName(Table) + QStringLiteral(" WHERE \"Call\" = ?1"));
    TSqlStatement insert =
        Target.Prepare(QStringLiteral("INSERT INTO ") + QuoteSqlName(Table) + QStringLiteral(" (\"Call\", ") +
                       QuoteSqlName(ValueColumn) + QStringLiteral(") VALUES(?1, ?2)"));
    return MergeRows(Target, rows, Progress, [&](const TRow& Row, TUserSyncResult& Result) {
      if (!Exists(check, Row, 1)) {
        Run(insert, Row);
        ++Result.New;
      }
    });
  } catch (const TSqlError& e) {
    return {0, 0, false, e.Text()};
  }
}

QStringList ClubNames(TSqlConnection& Source)
{
  QStringList clubs;
  TSqlStatement select = Source.Prepare(
      QStringLiteral("SELECT DISTINCT \"Club\" FROM \"ClubMembers\" WHERE IFNULL(\"Club\", '') <> '' ORDER BY 1"));
  while (select.Step()) {
    clubs << select.ColumnText(0);
  }
  return clubs;
}
