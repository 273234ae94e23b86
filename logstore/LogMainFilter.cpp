#include "logstore/LogMainFilter.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "logstore/LogDataModule.h"
#include "platform/SqliteDatabase.h"

#include <sqlite3.h>

#include <QFileInfo>

namespace {

const QString ClubTable = QStringLiteral("ClubMembers");

// What the authorizer lets a filter read.
struct TReadScope {
  QString Table;
  bool ClubTable = false;
};

bool SameName(const char* Name, const QString& Expected)
{
  return Name != nullptr && QString::fromUtf8(Name).compare(Expected, Qt::CaseInsensitive) == 0;
}

// Reads of the log (and of the attached club table) and the functions and
// selects of an expression pass; everything else is denied.
int ReadLogOnly(void* Data, int Action, const char* Table, const char* Column, const char* Schema, const char*)
{
  const auto* scope = static_cast<const TReadScope*>(Data);
  switch (Action) {
    case SQLITE_SELECT:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      // The one core function that reaches outside the database.
      return SameName(Column, QStringLiteral("load_extension")) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_READ:
      // The columns of a sub-select over the log come without their schema.
      if ((Schema == nullptr || SameName(Schema, QStringLiteral("main"))) && SameName(Table, scope->Table)) {
        return SQLITE_OK;
      }
      if (scope->ClubTable && SameName(Schema, QLatin1String(FilterDatabaseSchema)) && SameName(Table, ClubTable)) {
        return SQLITE_OK;
      }
      return SQLITE_DENY;
    default:
      return SQLITE_DENY;
  }
}

// The authorizer stays on the connection only while the filter is prepared.
class TAuthorizerGuard {
public:
  TAuthorizerGuard(sqlite3* Db, TReadScope& Scope) : FDb(Db) { sqlite3_set_authorizer(FDb, ReadLogOnly, &Scope); }
  ~TAuthorizerGuard() { sqlite3_set_authorizer(FDb, nullptr, nullptr); }
  TAuthorizerGuard(const TAuthorizerGuard&) = delete;
  TAuthorizerGuard& operator=(const TAuthorizerGuard&) = delete;

private:
  sqlite3* FDb;
};

QString AttachedFileOf(TSqlConnection& Connection)
{
  TSqlStatement list = Connection.Prepare(QStringLiteral("PRAGMA database_list"));
  while (list.Step()) {
    if (list.ColumnText(1) == QLatin1String(FilterDatabaseSchema)) {
      return list.ColumnText(2);
    }
  }
  return QString();
}

void ShowFilterError(const QString& Text)
{
  MSG(Text, QStringLiteral("Error!"), mbOK | mbIconError);
}

}  // namespace

QString CheckFilterReadsLogOnly(TSqlConnection& Connection, const QString& Table, const TFilterData& Filter)
{
  if (Filter.FilterStr.trimmed().isEmpty()) {
    return QString();
  }
  // The condition stands between brackets with more text after it on the
  // same line, so a comment or an unbalanced bracket in it cannot cut off
  // what the log query puts after it.
  const QByteArray sql = (QStringLiteral("SELECT KeyField FROM ") + QuoteSqlName(Table) + QStringLiteral(" WHERE (") +
                          Filter.FilterStr + QStringLiteral(") AND 1"))
                             .toUtf8();
  TReadScope scope{Table, !Filter.AttachedFile.isEmpty()};
  TAuthorizerGuard guard(Connection.Handle(), scope);
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int result = sqlite3_prepare_v2(Connection.Handle(), sql.constData(), int(sql.size()), &statement, &tail);
  QString error;
  if (result != SQLITE_OK) {
    error = QString::fromUtf8(sqlite3_errmsg(Connection.Handle()));
  } else if (!QByteArray(tail).trimmed().isEmpty()) {
    error = QStringLiteral("only one statement is allowed");
  }
  sqlite3_finalize(statement);
  return error;
}

void AttachFilterDatabase(TSqlConnection& Connection, const QString& File)
{
  const QString attached = AttachedFileOf(Connection);
  if (!File.isEmpty() && !attached.isEmpty() &&
      QFileInfo(attached).canonicalFilePath() == QFileInfo(File).canonicalFilePath()) {
    return;
  }
  if (!attached.isEmpty()) {
    Connection.Execute(QStringLiteral("DETACH DATABASE ") + QLatin1String(FilterDatabaseSchema));
  }
  if (File.isEmpty()) {
    return;
  }
  // ATTACH would create a missing file.
  if (!QFileInfo(File).isFile()) {
    throw TSqlError(QStringLiteral("The database ") + File + QStringLiteral(" does not exist"), SQLITE_CANTOPEN);
  }
  TSqlStatement attach =
      Connection.Prepare(QStringLiteral("ATTACH DATABASE ?1 AS ") + QLatin1String(FilterDatabaseSchema));
  attach.Bind(1, File);
  attach.Execute();
}

bool SetLogMainFilter(TLogDataModule& Module, const TFilterData& Filter)
{
  if (Module.LogName().isEmpty()) {
    return false;
  }
  QString error;
  try {
    AttachFilterDatabase(Module.LogConnection, Filter.AttachedFile);
    error = CheckFilterReadsLogOnly(Module.LogConnection, Module.LogName(), Filter);
  } catch (const TSqlError& e) {
    error = e.Text();
  }
  if (!error.isEmpty()) {
    ShowFilterError(QStringLiteral("The filter is not applied: it may only read the log.\r\n") + error);
    return false;
  }
  Module.Filter.MainFilter = Filter;
  Module.LogDataSetOpenAndSort(false);
  return true;
}

void ClearLogMainFilter(TLogDataModule& Module)
{
  Module.Filter.ClearMainFilter();
  try {
    AttachFilterDatabase(Module.LogConnection, QString());
  } catch (const TSqlError& e) {
    // Still attached: harmless, the next filter replaces it.
    WriteProgramLog(QStringLiteral("Detach filter database: ") + e.Text());
  }
  Module.LogDataSetOpenAndSort(false);
}
