#include "ui/QSOEntryLookup.h"

#include "platform/SqliteDatabase.h"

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
  return !R.Name.isEmpty() && !R.Via.isEmpty() && !R.EMail.isEmpty() && !R.QTH.isEmpty() && !R.State.isEmpty() &&
         !R.County.isEmpty() && !R.WWLoc.isEmpty();
}

bool WorkedOnBandMode(TSqlConnection& Log, const QString& Table, const TEntryLookupRequest& Request)
{
  TSqlStatement query = Log.Prepare("SELECT 1 FROM " + QuoteSqlName(Table) +
                                    " WHERE Call = :Call AND BandADIF = :Band AND Mode = :Mode LIMIT 1");
  query.Bind(QStringLiteral(":Call"), Request.Call);
  query.Bind(QStringLiteral(":Band"), Request.Band);
  query.Bind(QStringLiteral(":Mode"), Request.Mode);
  return query.Step();
}

// The last non-empty value of each field among the call's QSOs, newest first.
void LastLogData(TSqlConnection& Log, const QString& Table, const QString& Call, TEntryLookupResult& Result,
                 const std::function<bool()>& Terminated)
{
  TSqlStatement query = Log.Prepare("SELECT Name, Via, EMail, QTH, State, County, WWLoc FROM " + QuoteSqlName(Table) +
                                    " WHERE Call = :Call ORDER BY KeyField DESC");
  query.Bind(QStringLiteral(":Call"), Call);
  while (!AllFilled(Result) && !Stop(Terminated) && query.Step()) {
    TakeIfEmpty(Result.Name, query, 0);
    TakeIfEmpty(Result.Via, query, 1);
    TakeIfEmpty(Result.EMail, query, 2);
    TakeIfEmpty(Result.QTH, query, 3);
    TakeIfEmpty(Result.State, query, 4);
    TakeIfEmpty(Result.County, query, 5);
    TakeIfEmpty(Result.WWLoc, query, 6);
  }
}

// Calls that begin with Prefix, as a range on the call index (the column
// compares without letter case), so "%" or "?" typed in a call stay literal.
QStringList CallsBeginningWith(TSqlConnection& Log, const QString& Table, const QString& Prefix)
{
  TSqlStatement query =
      Log.Prepare("SELECT DISTINCT Call FROM " + QuoteSqlName(Table) +
                  " WHERE Call >= :Low AND Call < :High ORDER BY Call LIMIT " + QString::number(MaxDropDownCalls));
  query.Bind(QStringLiteral(":Low"), Prefix);
  query.Bind(QStringLiteral(":High"), Prefix + QChar(0xFFFF));
  QStringList calls;
  while (query.Step()) {
    calls << query.ColumnText(0);
  }
  return calls;
}

void CallBookData(TSqlConnection& CallBook, const QString& Call, TEntryLookupResult& Result)
{
  if (!CallBook.TableExists(QStringLiteral("Calls"))) {
    return;
  }
  TSqlStatement query =
      CallBook.Prepare(QStringLiteral("SELECT Name, QTH, Via, State, County, WWLoc FROM Calls WHERE Call = :Call"));
  query.Bind(QStringLiteral(":Call"), Call);
  if (query.Step()) {
    TakeIfEmpty(Result.Name, query, 0);
    TakeIfEmpty(Result.QTH, query, 1);
    TakeIfEmpty(Result.Via, query, 2);
    TakeIfEmpty(Result.State, query, 3);
    TakeIfEmpty(Result.County, query, 4);
    TakeIfEmpty(Result.WWLoc, query, 5);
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

TEntryLookupResult FindDataForCall(const TEntryLookupRequest& Request, TSqlConnection& Log, TSqlConnection* CallBook,
                                   const std::function<bool()>& Terminated)
{
  TEntryLookupResult result;
  result.Call = Request.Call;
  const bool hasLog = Log.IsOpen() && IsValidSqlName(Request.LogTable);
  if (hasLog) {
    result.WorkedOnBandMode = WorkedOnBandMode(Log, Request.LogTable, Request);
    LastLogData(Log, Request.LogTable, Request.Call, result, Terminated);
  }
  if (CallBook && CallBook->IsOpen() && !Stop(Terminated)) {
    CallBookData(*CallBook, Request.Call, result);
  }
  if (hasLog && Request.ShowDropDownCall && !Stop(Terminated)) {
    result.Calls = CallsBeginningWith(Log, Request.LogTable, Request.Call);
  }
  if (!Stop(Terminated)) {
    result.Services = Services(Request);
  }
  return result;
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
      FReceiver, [handler = FOnResult, result] { handler(result); }, Qt::QueuedConnection);
}
