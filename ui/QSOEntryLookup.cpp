#include "ui/QSOEntryLookup.h"

#include "logstore/DataBaseModule.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"

#include <QFileInfo>
#include <QMetaObject>

#include <sqlite3.h>

namespace {

bool Stop(const std::function<bool()>& Terminated)
{
  return Terminated && Terminated();
}

// Fills Target from the column when Target is still empty.
void TakeIfEmpty(QString& Target, const TSqlStatement& Query, int Column)
{
  if (Target.isEmpty()) {
    Target = Query.ColumnText(Column);
  }
}

bool AllFilled(const TEntryLookupResult& R)
{
  return !R.Name.isEmpty() && !R.Via.isEmpty() && !R.QTH.isEmpty() && !R.State.isEmpty() && !R.County.isEmpty() &&
         !R.WWLoc.isEmpty();
}

// One SELECT per log joined into one query; Part gets the quoted table name
// and the log's position in the list.
QString UnionOfLogs(const QStringList& Tables, const std::function<QString(const QString&, int)>& Part,
                    const QString& Join)
{
  QStringList parts;
  for (int n = 0; n < Tables.size(); ++n) {
    parts << Part(QuoteSqlName(Tables.at(n)), n);
  }
  return parts.join(Join);
}

// Walks the call's QSOs of all logs from the last (the last log in the list,
// its newest QSO) back: each value comes from the last row that has it, and
// any row on the request's band and mode makes the call a duplicate.
void LogData(TSqlConnection& Log, const QStringList& Tables, const TEntryLookupRequest& Request,
             TEntryLookupResult& Result, const std::function<bool()>& Terminated)
{
  TSqlStatement query =
      Log.Prepare(UnionOfLogs(
                      Tables,
                      [](const QString& Table, int N) {
                        return "SELECT " + QString::number(N) +
                               ", KeyField, BandADIF, Mode, Name, QTH, Via, State, County, WWLoc FROM " + Table +
                               " WHERE Call = :Call";
                      },
                      QStringLiteral(" UNION ALL ")) +
                  QStringLiteral(" ORDER BY 1 DESC, 2 DESC"));
  query.Bind(QStringLiteral(":Call"), Request.Call);
  while (!(Result.WorkedOnBandMode && AllFilled(Result)) && !Stop(Terminated) && query.Step()) {
    if (!Result.WorkedOnBandMode) {
      Result.WorkedOnBandMode = query.ColumnText(2) == Request.Band && query.ColumnText(3) == Request.Mode;
    }
    TakeIfEmpty(Result.Name, query, 4);
    TakeIfEmpty(Result.QTH, query, 5);
    TakeIfEmpty(Result.Via, query, 6);
    TakeIfEmpty(Result.State, query, 7);
    TakeIfEmpty(Result.County, query, 8);
    TakeIfEmpty(Result.WWLoc, query, 9);
  }
}

// The condition of calls that begin with :Low, as a range on the call index
// (the column compares without letter case), so "%" or "?" typed in a call
// stay literal.
const QString BeginsWith = QStringLiteral(" WHERE Call >= :Low AND Call < :High");

void BindPrefix(TSqlStatement& Query, const QString& Prefix)
{
  Query.Bind(QStringLiteral(":Low"), Prefix);
  Query.Bind(QStringLiteral(":High"), Prefix + QChar(0xFFFF));
}

// Calls of all logs that begin with Prefix, each once, sorted.
QStringList CallsBeginningWith(TSqlConnection& Log, const QStringList& Tables, const QString& Prefix)
{
  TSqlStatement query =
      Log.Prepare(UnionOfLogs(
                      Tables, [](const QString& Table, int) { return "SELECT Call FROM " + Table + BeginsWith; },
                      QStringLiteral(" UNION ")) +
                  " ORDER BY 1 LIMIT " + QString::number(MaxDropDownCalls));
  BindPrefix(query, Prefix);
  QStringList calls;
  while (query.Step()) {
    calls << query.ColumnText(0);
  }
  return calls;
}

void CallBookData(TSqlConnection& CallBook, const QString& Call, TEntryLookupResult& Result)
{
  TSqlStatement query =
      CallBook.Prepare(QStringLiteral("SELECT Name, QTH, Via, State, County, WWLoc FROM Calls WHERE Call = :Call"));
  QString home = Call;
  RemoveCallSuffixes(home);
  query.Bind(QStringLiteral(":Call"), home);
  if (query.Step()) {
    TakeIfEmpty(Result.Name, query, 0);
    TakeIfEmpty(Result.QTH, query, 1);
    TakeIfEmpty(Result.Via, query, 2);
    TakeIfEmpty(Result.State, query, 3);
    TakeIfEmpty(Result.County, query, 4);
    TakeIfEmpty(Result.WWLoc, query, 5);
  }
}

// The drop-down list takes at most one call of the internal callbook.
void AddCallBookCall(TSqlConnection& CallBook, const QString& Prefix, QStringList& Calls)
{
  TSqlStatement query = CallBook.Prepare("SELECT Call FROM Calls" + BeginsWith + " ORDER BY Call LIMIT 1");
  BindPrefix(query, Prefix);
  if (query.Step() && !Calls.contains(query.ColumnText(0), Qt::CaseInsensitive)) {
    Calls << query.ColumnText(0);
    Calls.sort();
  }
}

// State, locator and the RIC callbook fill what the logs and the internal
// callbook left empty.
void ReferenceData(const TEntryLookupRequest& Request, TEntryLookupResult& Result,
                   const std::function<bool()>& Terminated)
{
  if (Result.State.isEmpty()) {
    TCountryData country;
    GetCountryDataForCall(Request.Call.toUpper(), TodayDayNumber(), country);
    Result.State = country.State;
  }
  if (Result.WWLoc.isEmpty() && !Stop(Terminated)) {
    Result.WWLoc = GetLocatorFromUserDataBase(Request.Call);
  }
  if (Request.UseRICCallbook && !Stop(Terminated)) {
    GetRICDataForCall(Request.Call, Result.Name, Result.QTH, Result.EMail);
  }
}

QStringList Services(const TEntryLookupRequest& Request)
{
  QStringList services;
  if (!Request.IsUserOf) {
    return services;
  }
  bool lotw = false;
  bool eqsl = false;
  bool hamlog = false;
  Request.IsUserOf(Request.Call, lotw, eqsl, hamlog);
  if (lotw) {
    services << QStringLiteral("LoTW");
  }
  if (eqsl) {
    services << QStringLiteral("eQSL");
  }
  if (hamlog) {
    services << QStringLiteral("Hamlog");
  }
  return services;
}

// A connection that only reads; false when the file does not open.
bool OpenForReading(TSqlConnection& Connection, const QString& FileName)
{
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile() || !Connection.Open(FileName, somExisting)) {
    return false;
  }
  Connection.Execute(QStringLiteral("PRAGMA query_only=1"));
  return true;
}

}  // namespace

QStringList SearchedLogTables(const TEntryLookupRequest& Request, TSqlConnection& Log)
{
  QStringList tables;
  // Names come from the settings: only valid names of tables the file holds.
  const auto take = [&](const QString& Name) {
    if (IsValidSqlName(Name) && !tables.contains(Name, Qt::CaseInsensitive) && Log.TableExists(Name)) {
      tables << Name;
    }
  };
  for (const QString& name : Request.LogsForSearch) {
    take(name);
  }
  if (tables.isEmpty()) {
    take(Request.LogTable);
  }
  return tables;
}

TEntryLookupResult FindDataForCall(const TEntryLookupRequest& Request, TSqlConnection& Log, TSqlConnection* CallBook,
                                   const std::function<bool()>& Terminated)
{
  TEntryLookupResult result;
  result.Call = Request.Call;
  const QStringList tables = Log.IsOpen() ? SearchedLogTables(Request, Log) : QStringList();
  const bool dropDown = Request.ShowDropDownCall && Request.Call.size() > 2;
  if (!tables.isEmpty()) {
    LogData(Log, tables, Request, result, Terminated);
    if (dropDown && !Stop(Terminated)) {
      result.Calls = CallsBeginningWith(Log, tables, Request.Call);
    }
  }
  const bool hasCallBook = CallBook && CallBook->IsOpen() && CallBook->TableExists(QStringLiteral("Calls"));
  if (hasCallBook && !Stop(Terminated)) {
    CallBookData(*CallBook, Request.Call, result);
    if (dropDown && !Stop(Terminated)) {
      AddCallBookCall(*CallBook, Request.Call, result.Calls);
    }
  }
  if (!Stop(Terminated)) {
    ReferenceData(Request, result, Terminated);
  }
  if (!Stop(Terminated)) {
    result.Services = Services(Request);
  }
  return result;
}

void SearchOfflineCallbooks(const TEntryLookupRequest& Request, TEntryLookupResult& Result)
{
  if (Request.SearchOfflineCallbooks && (Result.Name.isEmpty() || Result.QTH.isEmpty())) {
    Request.SearchOfflineCallbooks(Request.Call, Result.Name, Result.QTH);
  }
}

TFindDataForCallThread::TFindDataForCallThread(QObject* Receiver, TEntryLookupRequest Request, TResultHandler OnResult)
    : FReceiver(Receiver), FRequest(std::move(Request)), FOnResult(std::move(OnResult))
{
}

TFindDataForCallThread::~TFindDataForCallThread()
{
  TerminateAndWait();
}

void TFindDataForCallThread::TerminateRequested()
{
  const std::lock_guard<std::mutex> guard(FLock);
  if (FRunning && FRunning->Handle()) {
    sqlite3_interrupt(FRunning->Handle());
  }
}

void TFindDataForCallThread::Execute()
{
  TSqlConnection log;
  TSqlConnection callBook;
  TEntryLookupResult result;
  try {
    OpenForReading(log, FRequest.LogFile);
    OpenForReading(callBook, FRequest.CallBookFile);
    {
      const std::lock_guard<std::mutex> guard(FLock);
      FRunning = &log;
    }
    result = FindDataForCall(FRequest, log, &callBook, [this] { return Terminated(); });
  } catch (const TSqlError&) {
    // A busy or damaged file, or an interrupted query: no result this time;
    // the next change of the call looks again.
    Terminate();
  }
  {
    const std::lock_guard<std::mutex> guard(FLock);
    FRunning = nullptr;
  }
  if (Terminated() || AppState == asBusy || AppState == asClosing) {
    return;
  }
  QMetaObject::invokeMethod(
      FReceiver,
      [handler = FOnResult, request = FRequest, result]() mutable {
        SearchOfflineCallbooks(request, result);
        handler(result);
      },
      Qt::QueuedConnection);
}
