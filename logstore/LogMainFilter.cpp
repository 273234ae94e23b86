#include "logstore/LogMainFilter.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "logstore/LogDataModule.h"
#include "platform/SqliteDatabase.h"
#include "platform/SqliteFunctions.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace {

const QString ClubTable = QStringLiteral("ClubMembers");
// SQLite's virtual-machine steps between two looks at the cancel request.
constexpr int CancelCheckSteps = 1000;

// What the authorizer lets a filter read.
struct TReadScope {
  QString Table;
  bool ClubTable = false;
};

bool SameName(const char* Name, const QString& Expected)
{
  return Name != nullptr && QString::fromUtf8(Name).compare(Expected, Qt::CaseInsensitive) == 0;
}

bool IsFilterFunction(const char* Name)
{
  return Name != nullptr && FilterFunctionNames().contains(QString::fromUtf8(Name).toLower());
}

// Reads of the log (and of the attached club table), the selects of an
// expression and the functions of FilterFunctionNames pass; everything else
// is denied.
int ReadLogOnly(void* Data, int Action, const char* Table, const char* Column, const char* Schema, const char*)
{
  const auto* scope = static_cast<const TReadScope*>(Data);
  switch (Action) {
    case SQLITE_SELECT:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      return IsFilterFunction(Column) ? SQLITE_OK : SQLITE_DENY;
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

// The authorizer stays on the connection while the guard lives.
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

// The view's key query with a filter, and what it needs to run elsewhere.
struct TFilterTrial {
  QString DatabaseFile;
  QString AttachedFile;
  QString Table;
  QString Sql;
  std::shared_ptr<const TLogFilter> Filter;
};

int StopWhenCancelled(void* Cancel)
{
  return static_cast<std::atomic<bool>*>(Cancel)->load() ? 1 : 0;
}

// Why a try-out stopped, as the operator reads it.
QString StopReason(const TSqlError& Error)
{
  switch (Error.Code() & 0xff) {
    case SQLITE_INTERRUPT:
      return QStringLiteral("it was cancelled.");
    case SQLITE_TOOBIG:
      return QStringLiteral("it makes a value larger than %1 MB.").arg(FilterValueLimit / (1024 * 1024));
    case SQLITE_NOMEM:
      return QStringLiteral("it needs more memory than a filter may use.");
    default:
      return QStringLiteral("it may only read the log.\r\n") + Error.Text();
  }
}

// Runs the trial's query to its end on a connection of its own, under the
// authorizer, the value limit and the cancel request; empty when it ran
// through, else why it stopped.
QString RunFilterTrial(const TFilterTrial& Trial, std::atomic<bool>& Cancel)
{
  TSqlConnection connection;
  QString error;
  if (!connection.Open(Trial.DatabaseFile, somExisting, &error)) {
    return QStringLiteral("the log cannot be read: ") + error;
  }
  try {
    connection.Execute(QStringLiteral("PRAGMA query_only=1"));
    AttachFilterDatabase(connection, Trial.AttachedFile);
    sqlite3* db = connection.Handle();
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, FilterValueLimit);
    sqlite3_progress_handler(db, CancelCheckSteps, StopWhenCancelled, &Cancel);
    TReadScope scope{Trial.Table, !Trial.AttachedFile.isEmpty()};
    const TAuthorizerGuard guard(db, scope);
    TSqlStatement rows = connection.PrepareOne(Trial.Sql);
    BindFilterParams(rows, *Trial.Filter);
    rows.Execute();
    return QString();
  } catch (const TSqlError& e) {
    return StopReason(e);
  }
}

// The wait window of one filter run, its trial and the view's open: shown
// by the first wait, closed once when the run is over.
class TFilterRunWait {
public:
  explicit TFilterRunWait(const TFilterWait& Wait) : FWait(Wait) {}
  ~TFilterRunWait() { Close(); }
  TFilterRunWait(const TFilterRunWait&) = delete;
  TFilterRunWait& operator=(const TFilterRunWait&) = delete;

  bool CanCancel() const { return bool(FWait.Wait); }
  // True when the operator cancels.
  bool Cancelled()
  {
    if (!FWait.Wait) {
      return false;
    }
    FShown = true;
    return FWait.Wait(QStringLiteral("Filtering the log..."));
  }
  void Close()
  {
    if (FShown && FWait.Done) {
      FWait.Done();
    }
    FShown = false;
  }

private:
  const TFilterWait& FWait;
  bool FShown = false;
};

// The trial run off the main thread; the main thread waits for it, showing
// the wait once it lasts, and passes on a cancel.
QString TryFilter(const TFilterTrial& Trial, TFilterRunWait& Wait)
{
  std::atomic<bool> cancel{false};
  std::future<QString> result =
      std::async(std::launch::async, [&Trial, &cancel] { return RunFilterTrial(Trial, cancel); });
  while (result.wait_for(std::chrono::milliseconds(FilterWaitInterval)) != std::future_status::ready) {
    if (Wait.Cancelled()) {
      cancel = true;
    }
  }
  return result.get();
}

// Opens the view with the module's filter under the same wait and cancel;
// empty when it opened, else why not (the view is then closed).
QString OpenFilteredView(TLogDataModule& Module, TFilterRunWait& Wait)
{
  try {
    Module.OpenViewWaiting(Wait.CanCancel() ? TLogRowsWait([&Wait] { return Wait.Cancelled(); }) : TLogRowsWait());
  } catch (const TSqlError& e) {
    return StopReason(e);
  }
  return QString();
}

}  // namespace

const QStringList& FilterFunctionNames()
{
  static const QStringList names = [] {
    // Not printf and format: a width past the value limit makes them work
    // for seconds per row and then give an empty text, not an error.
    QStringList list = {// core scalar functions
                        "abs", "char", "coalesce", "concat", "concat_ws", "glob", "hex", "ifnull", "iif", "instr",
                        "length", "like", "likelihood", "likely", "lower", "ltrim", "max", "min", "nullif",
                        "octet_length", "quote", "random", "randomblob", "replace", "round", "rtrim", "sign", "soundex",
                        "substr", "substring", "trim", "typeof", "unhex", "unicode", "unlikely", "upper", "zeroblob",
                        // aggregate functions
                        "avg", "count", "group_concat", "string_agg", "sum", "total",
                        // date and time
                        "date", "time", "datetime", "julianday", "unixepoch", "strftime", "timediff", "current_date",
                        "current_time", "current_timestamp",
                        // maths
                        "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "ceil", "ceiling", "cos", "cosh",
                        "degrees", "exp", "floor", "ln", "log", "log10", "log2", "mod", "pi", "pow", "power", "radians",
                        "sin", "sinh", "sqrt", "tan", "tanh", "trunc"};
    for (const QString& own : SqlFunctionNames()) {
      list << own.toLower();
    }
    return list;
  }();
  return names;
}

QString CheckFilterReadsLogOnly(TSqlConnection& Connection, const QString& Table, const TFilterData& Filter)
{
  if (Filter.FilterStr.trimmed().isEmpty()) {
    return QString();
  }
  // The view's query goes on after the condition: a comment or a quoted text
  // left open would swallow what follows.
  if (sqlite3_complete((Filter.FilterStr + QLatin1Char(';')).toUtf8().constData()) == 0) {
    return QStringLiteral("the condition ends inside a comment or a quoted text");
  }
  // Between brackets with more after it, the condition must be one
  // expression: a bracket it leaves open or closes early does not compile.
  TReadScope scope{Table, !Filter.AttachedFile.isEmpty()};
  const TAuthorizerGuard guard(Connection.Handle(), scope);
  try {
    Connection.PrepareOne(QStringLiteral("SELECT KeyField FROM ") + QuoteSqlName(Table) + QStringLiteral(" WHERE (") +
                          Filter.FilterStr + QStringLiteral(") AND 1"));
  } catch (const TSqlError& e) {
    return e.Text();
  }
  return QString();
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

bool SetLogMainFilter(TLogDataModule& Module, const TFilterData& Filter, const TFilterWait& Wait)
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
  auto filter = std::make_shared<TLogFilter>(Module.Filter.WithMainFilter(Filter));
  // The trial tests the condition on every QSO; the view's order is the
  // program's own column list, so sorting the keys here would only double
  // the work the view does anyway.
  const TFilterTrial trial{
      Module.LogConnection.FileName(), Filter.AttachedFile, Module.LogName(),
      QStringLiteral("SELECT count(*) FROM ") + QuoteSqlName(Module.LogName()) + filter->GetTotalFilterString(),
      filter};
  // The view's own count and keys run as long as the trial did: both are
  // bounded and can be cancelled.
  TFilterRunWait wait(Wait);
  QString stopped = TryFilter(trial, wait);
  const bool tried = stopped.isEmpty();
  const TFilterData previous = Module.Filter.MainFilter;
  if (tried) {
    Module.Filter.MainFilter = Filter;
    stopped = OpenFilteredView(Module, wait);
  }
  wait.Close();
  if (stopped.isEmpty()) {
    return true;
  }
  if (tried) {
    // The view as it was before.
    Module.Filter.MainFilter = previous;
    Module.LogDataSetOpenAndSort(false);
  }
  ShowFilterError(QStringLiteral("The filter is not applied: ") + stopped);
  return false;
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
