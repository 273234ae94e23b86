#include "logstore/LogRows.h"

#include "logstore/LogFilterSort.h"
#include "platform/SqliteDatabase.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stdexcept>

namespace {

// A column value as the log record holds it for the field's type.
QVariant RecordValue(const TSqlStatement& Row, int Column, TFieldType Type)
{
  if (Row.IsNull(Column)) {
    return QVariant();
  }
  switch (Type) {
    case ftString:
    case ftMemo:
      return Row.ColumnText(Column);
    case ftBoolean:
      return Row.ColumnInt64(Column) != 0;
    case ftInteger:
      return int(Row.ColumnInt64(Column));
    case ftFloat:
    case ftDate:
    case ftTime:
      return Row.ColumnDouble(Column);
    case ftUnknown:
      break;
  }
  return Row.ColumnValue(Column);
}

// A read transaction around the rows of a page: the shared lock is taken
// once instead of once per row. Inside a transaction of the caller's
// (a bulk change on the same connection) it does nothing.
class TReadTransaction {
public:
  explicit TReadTransaction(TSqlConnection& Connection) : FConnection(Connection), FOwn(!Connection.InTransaction())
  {
    if (FOwn) {
      FConnection.Execute(QStringLiteral("BEGIN"));
    }
  }
  ~TReadTransaction()
  {
    if (FOwn && FConnection.InTransaction()) {
      try {
        FConnection.Execute(QStringLiteral("COMMIT"));
      } catch (const TSqlError&) {
        // A read-only transaction has nothing to lose.
      }
    }
  }
  TReadTransaction(const TReadTransaction&) = delete;
  TReadTransaction& operator=(const TReadTransaction&) = delete;

private:
  TSqlConnection& FConnection;
  bool FOwn;
};

}  // namespace

// The view's key query: its FROM and condition, its order and the order
// reversed (both ending on the key, so that every plan gives one order and
// the view's end is read as the start of the reversed one), and the
// condition's values. Without an order that can be reversed, From holds the
// whole text and Order is empty.
struct TLogKeyQuery {
  QString From;
  QString Order;
  QString Reversed;
  std::vector<TFilterParamData> Params;
  // The condition reads a database attached to the caller's connection only.
  bool ReadsAttached = false;
};

namespace {

TLogKeyQuery MakeKeyQuery(const QString& Table, const QString& WhereAndOrder, const TLogFilter& Filter)
{
  TLogKeyQuery query;
  query.From = QStringLiteral(" FROM ") + QuoteSqlName(Table) + WhereAndOrder;
  query.Params = Filter.MainFilter.Params;
  query.ReadsAttached = !Filter.MainFilter.AttachedFile.isEmpty();
  for (const PFilterData& filter : Filter.AdditionalFilters) {
    query.Params.insert(query.Params.end(), filter->Params.begin(), filter->Params.end());
    query.ReadsAttached = query.ReadsAttached || !filter->AttachedFile.isEmpty();
  }
  // The sort's text is the last part: " ORDER BY " and terms that each end
  // on their direction.
  const QString orderBy = QStringLiteral(" ORDER BY ");
  const qsizetype at = WhereAndOrder.lastIndexOf(orderBy);
  if (at < 0) {
    return query;
  }
  QStringList terms = WhereAndOrder.mid(at + orderBy.size()).split(QStringLiteral(", "));
  QStringList reversed;
  const QString asc = QStringLiteral(" ASC");
  const QString desc = QStringLiteral(" DESC");
  for (const QString& term : terms) {
    if (term.endsWith(asc)) {
      reversed << term.chopped(asc.size()) + desc;
    } else if (term.endsWith(desc)) {
      reversed << term.chopped(desc.size()) + asc;
    } else {
      return query;
    }
  }
  // The key takes the last term's direction, so that an index that serves
  // the order serves it with the key too.
  const bool descending = terms.constLast().endsWith(desc);
  terms << QStringLiteral("KeyField") + (descending ? desc : asc);
  reversed << QStringLiteral("KeyField") + (descending ? asc : desc);
  query.From = QStringLiteral(" FROM ") + QuoteSqlName(Table) + WhereAndOrder.left(at);
  query.Order = orderBy + terms.join(QStringLiteral(", "));
  query.Reversed = orderBy + reversed.join(QStringLiteral(", "));
  return query;
}

TSqlStatement PrepareKeyQuery(TSqlConnection& Connection, const TLogKeyQuery& Query, const QString& Sql)
{
  TSqlStatement statement = Connection.Prepare(Sql);
  TLogFilter values;
  values.MainFilter.Params = Query.Params;
  BindFilterParams(statement, values);
  return statement;
}

// The rows of the view, and the steps SQLite took to count them.
int CountKeys(TSqlConnection& Connection, const TLogKeyQuery& Query, qint64& Steps)
{
  TSqlStatement count = PrepareKeyQuery(Connection, Query, QStringLiteral("SELECT count(*)") + Query.From);
  const int rows = count.Step() ? int(count.ColumnInt64(0)) : 0;
  Steps = count.VirtualMachineSteps();
  return rows;
}

// The keys in Order (the query's own or reversed) from row Offset on, at
// most Limit of them (all with -1). Stops with TSqlError once Stop is set.
std::vector<qint64> ReadKeys(TSqlConnection& Connection, const TLogKeyQuery& Query, const QString& Order,
                             int Limit = -1, int Offset = 0, const std::atomic<bool>* Stop = nullptr)
{
  QString sql = QStringLiteral("SELECT KeyField") + Query.From + Order;
  if (Limit >= 0) {
    sql += QStringLiteral(" LIMIT :LogRowsLimit OFFSET :LogRowsOffset");
  }
  TSqlStatement keys = PrepareKeyQuery(Connection, Query, sql);
  std::vector<qint64> found;
  if (Limit >= 0) {
    keys.Bind(QStringLiteral(":LogRowsLimit"), qint64(Limit));
    keys.Bind(QStringLiteral(":LogRowsOffset"), qint64(Offset));
    found.reserve(size_t(Limit));
  }
  while (keys.Step()) {
    if (Stop != nullptr && *Stop) {
      throw TSqlError(QStringLiteral("The read of the view's keys was stopped"), SQLITE_INTERRUPT);
    }
    found.push_back(keys.ColumnInt64(0));
  }
  return found;
}

// First and Count clipped to the rows 0 .. Rows - 1 of a view.
void ClipToRows(int Rows, int& First, int& Count)
{
  const int begin = std::clamp(First, 0, Rows);
  Count = std::clamp(First + std::max(Count, 0), begin, Rows) - begin;
  First = begin;
}

// Rows 0 .. n-1 ordered by their keys, for a binary search of a key.
std::vector<int> RowsByKey(const std::vector<qint64>& Keys)
{
  std::vector<int> rows(Keys.size());
  std::iota(rows.begin(), rows.end(), 0);
  std::sort(rows.begin(), rows.end(), [&Keys](int A, int B) { return Keys[size_t(A)] < Keys[size_t(B)]; });
  return rows;
}

}  // namespace

// The keys of one opening of a view, shared by the rows (main thread), the
// thread that reads them and the page readers (ReadLogRows). What Open set
// before the read started is never changed; Count, Head and Tail are set
// before Started, Keys and RowsByKey before AllRead, and not changed after.
class TLogKeyLoad {
public:
  TLogKeyQuery Query;
  QString DatabaseFile;
  int ReadAtOnce = 0;
  std::shared_future<void> RestGate;

  int Count = 0;
  // The keys of the first rows, and of the last rows from the last one back.
  std::vector<qint64> Head;
  std::vector<qint64> Tail;
  std::vector<qint64> Keys;
  std::vector<int> RowsByKey;

  // The count and the ends are read (or Error is set).
  bool Started = false;
  // The reading thread is done (AllRead, or Error set).
  bool Finished = false;
  QString Error;
  std::atomic<bool> AllRead{false};
  // The reading thread holds its read transaction, begun before the count:
  // until it ends nobody can commit a change, so the view stays as opened.
  std::atomic<bool> Holding{false};
  std::atomic<bool> Stop{false};
  std::mutex Lock;
  std::condition_variable Changed;
  // The reading thread's connection while it reads (for Stop).
  TSqlConnection* Reading = nullptr;

  // Keys and RowsByKey hold every key now.
  void SetAll(std::vector<qint64> All)
  {
    Count = int(All.size());
    RowsByKey = ::RowsByKey(All);
    Keys = std::move(All);
    AllRead = true;
  }
  // The view's keys read on the caller's connection, all at once.
  void ReadAll(TSqlConnection& Connection)
  {
    SetAll(ReadKeys(Connection, Query, Query.Order));
    Started = Finished = true;
  }
  void Publish(bool Start, bool Finish, const QString& Failure = QString())
  {
    {
      std::lock_guard<std::mutex> lock(Lock);
      Started = Started || Start;
      Finished = Finished || Finish;
      if (!Failure.isEmpty()) {
        Error = Failure;
      }
    }
    Changed.notify_all();
  }
  void WaitFor(const bool& State)
  {
    std::unique_lock<std::mutex> lock(Lock);
    Changed.wait(lock, [&State]() { return State; });
  }
  // The same, serving Wait meanwhile; a cancel stops the read, which then
  // ends with its error.
  void WaitFor(const bool& State, const TLogRowsWait& Wait)
  {
    if (!Wait) {
      WaitFor(State);
      return;
    }
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(Lock);
        if (Changed.wait_for(lock, std::chrono::milliseconds(LogRowsWaitInterval), [&State]() { return State; })) {
          return;
        }
      }
      if (!Stop && Wait()) {
        StopReading();
      }
    }
  }
  void SetReading(TSqlConnection* Connection)
  {
    std::lock_guard<std::mutex> lock(Lock);
    Reading = Connection;
  }
  // Ends the read at its next row, or at once when SQLite is busy with it.
  void StopReading()
  {
    std::lock_guard<std::mutex> lock(Lock);
    Stop = true;
    if (Reading != nullptr) {
      sqlite3_interrupt(Reading->Handle());
    }
  }
};

namespace {

// SQLite's virtual-machine steps between two looks at a stop or a wait.
constexpr int ProgressSteps = 1000;

int StopWhenSet(void* Stop)
{
  return static_cast<const std::atomic<bool>*>(Stop)->load() ? 1 : 0;
}

// While the caller's own connection reads the keys (on this thread), Wait is
// served from SQLite's progress handler about every LogRowsWaitInterval ms,
// and its cancel interrupts the read. The handler goes with the guard.
class TWaitWhileReading {
public:
  TWaitWhileReading(TSqlConnection& Connection, const TLogRowsWait& Wait) : FDb(Connection.Handle()), FWait(Wait)
  {
    if (FWait) {
      FClock.start();
      sqlite3_progress_handler(FDb, ProgressSteps, Serve, this);
    }
  }
  ~TWaitWhileReading()
  {
    if (FWait) {
      sqlite3_progress_handler(FDb, 0, nullptr, nullptr);
    }
  }
  TWaitWhileReading(const TWaitWhileReading&) = delete;
  TWaitWhileReading& operator=(const TWaitWhileReading&) = delete;

private:
  static int Serve(void* Self)
  {
    auto* self = static_cast<TWaitWhileReading*>(Self);
    if (self->FCancelled) {
      return 1;
    }
    if (self->FClock.elapsed() >= LogRowsWaitInterval) {
      self->FClock.restart();
      self->FCancelled = self->FWait();
    }
    return self->FCancelled ? 1 : 0;
  }

  sqlite3* FDb;
  const TLogRowsWait& FWait;
  QElapsedTimer FClock;
  bool FCancelled = false;
};

// SQLite's steps per counted row from which a view's filter counts as
// costly: it walked some ten rows (or ran a query of its own) for each row
// it kept. Each end of the view would run it once more, while sorting the
// few rows it keeps costs far less: such a view has every key read at once.
// A call pattern through its index takes 3 steps per row, a grouping filter
// ("Only ONE QSO to Call") about 100.
constexpr qint64 CostlyFilterSteps = 32;

// The count and the ends, or every key of a small view or one of a costly
// filter, in the read transaction the caller began.
void ReadCountAndEnds(TSqlConnection& Connection, TLogKeyLoad& Load)
{
  qint64 steps = 0;
  const int count = CountKeys(Connection, Load.Query, steps);
  Load.Holding = true;
  const bool costly = steps >= CostlyFilterSteps * qint64(count);
  if (count <= Load.ReadAtOnce || costly) {
    Load.SetAll(ReadKeys(Connection, Load.Query, Load.Query.Order, -1, 0, &Load.Stop));
    return;
  }
  Load.Count = count;
  Load.Head = ReadKeys(Connection, Load.Query, Load.Query.Order, TLogRows::EndKeys);
  Load.Tail = ReadKeys(Connection, Load.Query, Load.Query.Reversed, TLogRows::EndKeys);
}

// The reading thread: the count, the ends (Open waits for them), then the
// rest of the keys, in one read transaction on a connection of its own.
// Retired (the keys of the view before) is freed here once Open goes on:
// freeing a million keys takes the main thread longer than a frame.
void ReadViewKeys(const std::shared_ptr<TLogKeyLoad>& Load, std::shared_ptr<TLogKeyLoad> Retired)
{
  TSqlConnection connection;
  QString failure;
  try {
    QString error;
    if (!connection.Open(Load->DatabaseFile, somExisting, &error)) {
      throw TSqlError(error, 0);
    }
    connection.Execute(QStringLiteral("PRAGMA query_only=1"));
    // A stop ends the statement under way, whichever it is.
    sqlite3_progress_handler(connection.Handle(), ProgressSteps, StopWhenSet, &Load->Stop);
    Load->SetReading(&connection);
    TReadTransaction transaction(connection);
    try {
      ReadCountAndEnds(connection, *Load);
      Load->Publish(true, false);
      Retired.reset();
      if (!Load->AllRead) {
        if (Load->RestGate.valid()) {
          Load->RestGate.wait();
        }
        std::vector<qint64> keys = ReadKeys(connection, Load->Query, Load->Query.Order, -1, 0, &Load->Stop);
        keys.resize(size_t(Load->Count));
        Load->SetAll(std::move(keys));
      }
    } catch (const TSqlError& e) {
      failure = e.Text();
    }
    // Before the transaction ends: a page reader that still sees Holding
    // reads the view as it was opened.
    Load->Holding = false;
  } catch (const TSqlError& e) {
    failure = e.Text();
  }
  Load->SetReading(nullptr);
  Load->Publish(true, true, failure);
}

// Whether the keys can be read on a connection of their own: a database
// file, no change of the caller's pending (the other connection would not
// see it), no database attached to the caller's connection only, and an
// order that can be read from both ends.
bool ReadsApart(const TSqlConnection& Connection, const TLogKeyQuery& Query)
{
  const QString file = Connection.FileName();
  return !Query.Order.isEmpty() && !Query.ReadsAttached && !Connection.InTransaction() && !file.isEmpty() &&
         file != QLatin1String(":memory:");
}

}  // namespace

QString LogSelectString(const QString& Table)
{
  QString select = FieldTagsSelectTemplate;
  return select.replace(QStringLiteral("%LOGNAME%"), QuoteSqlName(Table));
}

TLogRows::~TLogRows()
{
  Close();
  FRetired.reset();
}

void TLogRows::Open(TSqlConnection& Connection, const QString& Table, const QString& WhereAndOrder,
                    const TLogFilter& Filter, const TLogRowsWait& Wait)
{
  Close();
  auto load = std::make_shared<TLogKeyLoad>();
  load->Query = MakeKeyQuery(Table, WhereAndOrder, Filter);
  load->DatabaseFile = Connection.FileName();
  load->ReadAtOnce = ReadAtOnce;
  load->RestGate = RestOfKeysGate;
  if (ReadsApart(Connection, load->Query)) {
    FReader = std::thread(ReadViewKeys, load, std::move(FRetired));
    load->WaitFor(load->Started, Wait);
    if (load->Stop) {
      // Cancelled: what was read is dropped with the load.
      FReader.join();
      throw TSqlError(QStringLiteral("interrupted"), SQLITE_INTERRUPT);
    }
    if (!load->Error.isEmpty()) {
      // The other connection could not read (the file is busy or cannot be
      // opened twice): this one reads as it always could.
      FReader.join();
      load->Error.clear();
      const TWaitWhileReading serve(Connection, Wait);
      load->ReadAll(Connection);
    }
  } else {
    const TWaitWhileReading serve(Connection, Wait);
    load->ReadAll(Connection);
  }
  FRetired.reset();
  FLoad = std::move(load);
  FCount = FLoad->Count;
  FTable = Table;
  FConnection = &Connection;
}

void TLogRows::Close()
{
  if (FLoad) {
    FLoad->StopReading();
  }
  if (FReader.joinable()) {
    FReader.join();
  }
  // Kept for the next Open's reading thread to free.
  if (FLoad) {
    FRetired = std::move(FLoad);
  }
  FConnection = nullptr;
  FTable.clear();
  FCount = 0;
}

bool TLogRows::AllKeysRead() const
{
  return !FLoad || FLoad->AllRead;
}

// The reading thread is waited for; when it failed, the keys are read here,
// and rows whose key cannot be read show as QSOs that are gone (key 0, which
// no QSO has).
const TLogKeyLoad& TLogRows::AllKeys() const
{
  TLogKeyLoad& load = *FLoad;
  if (load.AllRead) {
    return load;
  }
  load.WaitFor(load.Finished);
  if (load.AllRead) {
    return load;
  }
  std::vector<qint64> keys;
  try {
    keys = ReadKeys(*FConnection, load.Query, load.Query.Order);
  } catch (const TSqlError&) {
    keys.clear();
  }
  keys.resize(size_t(FCount));
  load.SetAll(std::move(keys));
  return load;
}

const qint64* TLogRows::KnownKey(int Row) const
{
  if (FLoad->AllRead) {
    return &FLoad->Keys[size_t(Row)];
  }
  const size_t fromEnd = size_t(FCount - 1 - Row);
  if (size_t(Row) < FLoad->Head.size()) {
    return &FLoad->Head[size_t(Row)];
  }
  if (fromEnd < FLoad->Tail.size()) {
    return &FLoad->Tail[fromEnd];
  }
  return nullptr;
}

qint64 TLogRows::KeyAt(int Row) const
{
  if (!FLoad || Row < 0 || Row >= FCount) {
    throw std::out_of_range("TLogRows::KeyAt");
  }
  const qint64* known = KnownKey(Row);
  return known != nullptr ? *known : AllKeys().Keys[size_t(Row)];
}

int TLogRows::IndexOfKey(qint64 Key) const
{
  if (!FLoad) {
    return -1;
  }
  const TLogKeyLoad& all = AllKeys();
  const auto found = std::lower_bound(all.RowsByKey.begin(), all.RowsByKey.end(), Key,
                                      [&all](int Row, qint64 Value) { return all.Keys[size_t(Row)] < Value; });
  return found != all.RowsByKey.end() && all.Keys[size_t(*found)] == Key ? *found : -1;
}

bool TLogRows::FetchRecord(qint64 Key, TLogRecord& Record)
{
  if (FConnection == nullptr) {
    return false;
  }
  std::vector<TLogRecord> rows = ReadLogRecords(*FConnection, FTable, {Key}, TLogFieldSet().set());
  if (!rows.front()[0].isValid()) {
    return false;
  }
  Record = std::move(rows.front());
  return true;
}

std::vector<TLogRecord> TLogRows::FetchRows(int First, int Count)
{
  std::vector<TLogRecord> rows;
  const std::vector<qint64> keys = KeysOf(First, Count);
  if (FConnection == nullptr || keys.empty()) {
    return rows;
  }
  for (TLogRecord& record : ReadLogRecords(*FConnection, FTable, keys, TLogFieldSet().set())) {
    if (record[0].isValid()) {
      rows.push_back(std::move(record));
    }
  }
  return rows;
}

std::vector<qint64> TLogRows::KeysOf(int First, int Count) const
{
  std::vector<qint64> keys;
  if (!KnownKeysOf(First, Count, keys)) {
    ClipToRows(FCount, First, Count);
    const std::vector<qint64>& all = AllKeys().Keys;
    keys.assign(all.begin() + First, all.begin() + First + Count);
  }
  return keys;
}

bool TLogRows::KnownKeysOf(int First, int Count, std::vector<qint64>& Keys) const
{
  Keys.clear();
  if (!FLoad) {
    return true;
  }
  ClipToRows(FCount, First, Count);
  Keys.reserve(size_t(Count));
  for (int row = First; row < First + Count; ++row) {
    const qint64* key = KnownKey(row);
    if (key == nullptr) {
      Keys.clear();
      return false;
    }
    Keys.push_back(*key);
  }
  return true;
}

TLogRecordQuery MakeLogRecordQuery(const QString& Table, const TLogFieldSet& Fields)
{
  TLogRecordQuery query;
  QStringList columns;
  for (int i = 0; i < FieldTagCount; ++i) {
    if (i == 0 || Fields.test(size_t(i))) {
      query.Columns.emplace_back(i, FieldTags[size_t(i)].DataType);
      columns << QuoteSqlName(GetFieldTagName(i));
    }
  }
  query.Sql = QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
              QuoteSqlName(Table) + QStringLiteral(" WHERE KeyField = ?1");
  return query;
}

// One prepared statement serves every key; only the asked-for columns are
// read and converted, which is most of the cost of a page of rows.
std::vector<TLogRecord> ReadLogRecords(TSqlConnection& Connection, const TLogRecordQuery& Query,
                                       const std::vector<qint64>& Keys)
{
  std::vector<TLogRecord> rows(Keys.size());
  if (Keys.empty()) {
    return rows;
  }
  TReadTransaction transaction(Connection);
  TSqlStatement row = Connection.Prepare(Query.Sql);
  for (size_t k = 0; k < Keys.size(); ++k) {
    row.Bind(1, Keys[k]);
    if (row.Step()) {
      for (size_t c = 0; c < Query.Columns.size(); ++c) {
        const auto& [field, type] = Query.Columns[c];
        rows[k][size_t(field)] = RecordValue(row, int(c), type);
      }
    }
    row.Reset();
  }
  return rows;
}

std::vector<TLogRecord> ReadLogRecords(TSqlConnection& Connection, const QString& Table,
                                       const std::vector<qint64>& Keys, const TLogFieldSet& Fields)
{
  return ReadLogRecords(Connection, MakeLogRecordQuery(Table, Fields), Keys);
}

// The page reader's own read transaction begins before it looks at Load: if
// the reading thread still holds its transaction then, no change has been
// committed since the view was opened, so the keys read by their place are
// the ones Load will have.
std::vector<TLogRecord> ReadLogRows(TSqlConnection& Connection, const TLogRecordQuery& Query, const TLogKeyLoad& Load,
                                    int First, int Count)
{
  TReadTransaction transaction(Connection);
  Connection.QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
  const bool holding = Load.Holding;
  ClipToRows(Load.Count, First, Count);
  std::vector<qint64> keys;
  if (Load.AllRead) {
    keys.assign(Load.Keys.begin() + First, Load.Keys.begin() + First + Count);
  } else if (holding) {
    keys = ReadKeys(Connection, Load.Query, Load.Query.Order, Count, First);
  } else {
    throw TSqlError(QStringLiteral("The view was closed before its keys were read"), SQLITE_ABORT);
  }
  return ReadLogRecords(Connection, Query, keys);
}
