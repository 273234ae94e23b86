#include "platform/SqliteDatabase.h"

#include "platform/SqliteFunctions.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <sqlite3.h>

#include <atomic>
#include <exception>
#include <thread>

TSqlError::TSqlError(const QString& Message, int Code) : std::runtime_error(Message.toStdString()), FCode(Code) {}

namespace {

[[noreturn]] void ThrowError(sqlite3* Db, int Code)
{
  const char* message = Db != nullptr ? sqlite3_errmsg(Db) : sqlite3_errstr(Code);
  throw TSqlError(QString::fromUtf8(message), Code);
}

QString ErrorOf(sqlite3* Db, int Code)
{
  return QString::fromUtf8(Db != nullptr ? sqlite3_errmsg(Db) : sqlite3_errstr(Code));
}

// The text of Value as UTF-8 bytes, shared by the column readers of a
// statement and of a row function's arguments: sqlite3_value_text before
// sqlite3_value_bytes, so the count is that of the UTF-8 text just made.
QByteArrayView TextBytesOf(sqlite3_value* Value)
{
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(Value));
  return text == nullptr ? QByteArrayView() : QByteArrayView(text, sqlite3_value_bytes(Value));
}

// SQLite's memory counters off, once before the library starts: they take a
// process-wide lock around every allocation, and every row of a bulk load
// makes several. SQLite's soft heap limit, which would only stop page
// caches growing past it, goes with them: a filter's trial bounds its
// values and its run itself. Too late once SQLite has started
// (SQLITE_MISUSE), which leaves the counters on and changes nothing else.
void ConfigureLibraryOnce()
{
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

QString TextOf(sqlite3_value* Value)
{
  const QByteArrayView bytes = TextBytesOf(Value);
  return bytes.data() == nullptr ? QString() : QString::fromUtf8(bytes.data(), bytes.size());
}

}  // namespace

// --- Names ---------------------------------------------------------------------

QString QuoteSqlName(const QString& Name)
{
  QString quoted = Name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool IsValidSqlName(const QString& Name)
{
  static const QString Forbidden = QStringLiteral(".!`[]\";");
  if (Name.isEmpty() || Name.size() > 64 || Name.front().isSpace() || Name.back().isSpace()) {
    return false;
  }
  if (Name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
    return false;
  }
  for (const QChar c : Name) {
    if (c.unicode() < 32 || c.unicode() == 127 || Forbidden.contains(c)) {
      return false;
    }
  }
  return true;
}

// --- Fence ---------------------------------------------------------------------

void TSqlAsideFence::WaitForEnd() const
{
  std::unique_lock lock(FLock);
  FEnded.wait(lock, [this] { return !FRunning.load(std::memory_order_acquire); });
}

// --- Statement -----------------------------------------------------------------

TSqlStatement::TSqlStatement(TSqlStatement&& Other) noexcept
    : FStatement(Other.FStatement), FDb(Other.FDb), FFence(std::move(Other.FFence)), FTexts(std::move(Other.FTexts))
{
  Other.FStatement = nullptr;
}

TSqlStatement& TSqlStatement::operator=(TSqlStatement&& Other) noexcept
{
  if (this != &Other) {
    WaitAside();
    sqlite3_finalize(FStatement);
    FStatement = Other.FStatement;
    FDb = Other.FDb;
    FFence = std::move(Other.FFence);
    FTexts = std::move(Other.FTexts);
    Other.FStatement = nullptr;
  }
  return *this;
}

TSqlStatement::~TSqlStatement()
{
  if (FStatement != nullptr) {
    WaitAside();
    sqlite3_finalize(FStatement);
  }
}

void TSqlStatement::Check(int Result) const
{
  if (Result != SQLITE_OK) {
    ThrowError(FDb, Result);
  }
}

int TSqlStatement::ParamIndex(const QString& Name) const
{
  const int index = sqlite3_bind_parameter_index(FStatement, Name.toUtf8().constData());
  if (index == 0) {
    throw TSqlError(QStringLiteral("No parameter %1").arg(Name), SQLITE_RANGE);
  }
  return index;
}

void TSqlStatement::BindNull(int Index)
{
  WaitAside();
  Check(sqlite3_bind_null(FStatement, Index));
}

void TSqlStatement::Bind(int Index, qint64 Value)
{
  WaitAside();
  Check(sqlite3_bind_int64(FStatement, Index, Value));
}

void TSqlStatement::Bind(int Index, double Value)
{
  WaitAside();
  Check(sqlite3_bind_double(FStatement, Index, Value));
}

void TSqlStatement::Bind(int Index, const QString& Value)
{
  if (Value.isNull()) {
    BindNull(Index);
    return;
  }
  WaitAside();
  // A running statement refuses the bind and goes on reading the bytes
  // bound before, so they are not touched; an index out of range is
  // refused by SQLite alike.
  const int count = sqlite3_bind_parameter_count(FStatement);
  if (Index < 1 || Index > count || sqlite3_stmt_busy(FStatement) != 0) {
    const QByteArray utf8 = Value.toUtf8();
    Check(sqlite3_bind_text64(FStatement, Index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
    return;
  }
  if (FTexts.empty()) {
    FTexts.resize(size_t(count));
  }
  // Encoded straight into the parameter's buffer, whose memory stays from
  // value to value: bulk loads bind millions of texts. Stateless: a lone
  // surrogate at the end becomes a replacement character, as in toUtf8.
  QByteArray& utf8 = FTexts[size_t(Index - 1)];
  QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
  const qsizetype space = encoder.requiredSpace(Value.size());
  if (utf8.size() < space) {
    utf8.resize(space);
  }
  const char* end = encoder.appendToBuffer(utf8.data(), Value);
  // The buffer keeps its size (only grown): SQLite reads the first bytes.
  Check(sqlite3_bind_text64(FStatement, Index, utf8.constData(), sqlite3_uint64(end - utf8.constData()), SQLITE_STATIC,
                            SQLITE_UTF8));
}

void TSqlStatement::BindText(int Index, const char* Text, qsizetype Length, bool Static)
{
  if (Text == nullptr) {
    BindNull(Index);
    return;
  }
  WaitAside();
  Check(
      sqlite3_bind_text(FStatement, Index, Text, static_cast<int>(Length), Static ? SQLITE_STATIC : SQLITE_TRANSIENT));
}

void TSqlStatement::Bind(int Index, const QByteArray& Value)
{
  WaitAside();
  Check(sqlite3_bind_blob(FStatement, Index, Value.constData(), static_cast<int>(Value.size()), SQLITE_TRANSIENT));
}

void TSqlStatement::Bind(int Index, const QVariant& Value)
{
  if (Value.isNull()) {
    BindNull(Index);
    return;
  }
  switch (Value.typeId()) {
    case QMetaType::Bool:
      Bind(Index, Value.toBool());
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      Bind(Index, Value.toLongLong());
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      Bind(Index, Value.toDouble());
      break;
    case QMetaType::QByteArray:
      Bind(Index, Value.toByteArray());
      break;
    default:
      Bind(Index, Value.toString());
      break;
  }
}

qint64 TSqlStatement::VirtualMachineSteps() const
{
  // An unsigned 32-bit counter in SQLite.
  return qint64(quint32(sqlite3_stmt_status(FStatement, SQLITE_STMTSTATUS_VM_STEP, 0)));
}

bool TSqlStatement::Step()
{
  WaitAside();
  const int result = sqlite3_step(FStatement);
  if (result == SQLITE_ROW) {
    return true;
  }
  if (result == SQLITE_DONE) {
    return false;
  }
  // The statement must be reset before it can run again.
  sqlite3_reset(FStatement);
  ThrowError(FDb, result);
}

void TSqlStatement::Execute()
{
  while (Step()) {
  }
}

void TSqlStatement::Reset()
{
  WaitAside();
  sqlite3_reset(FStatement);
}

void TSqlStatement::ClearBindings()
{
  WaitAside();
  sqlite3_clear_bindings(FStatement);
}

int TSqlStatement::ColumnCount() const
{
  return sqlite3_column_count(FStatement);
}

QString TSqlStatement::ColumnName(int Column) const
{
  return QString::fromUtf8(sqlite3_column_name(FStatement, Column));
}

bool TSqlStatement::IsNull(int Column) const
{
  return sqlite3_column_type(FStatement, Column) == SQLITE_NULL;
}

qint64 TSqlStatement::ColumnInt64(int Column) const
{
  return sqlite3_column_int64(FStatement, Column);
}

double TSqlStatement::ColumnDouble(int Column) const
{
  return sqlite3_column_double(FStatement, Column);
}

QString TSqlStatement::ColumnText(int Column) const
{
  return TextOf(sqlite3_column_value(FStatement, Column));
}

QByteArray TSqlStatement::ColumnBlob(int Column) const
{
  const auto* data = static_cast<const char*>(sqlite3_column_blob(FStatement, Column));
  return data == nullptr ? QByteArray() : QByteArray(data, sqlite3_column_bytes(FStatement, Column));
}

QByteArrayView TSqlStatement::ColumnBytes(int Column) const
{
  return TextBytesOf(sqlite3_column_value(FStatement, Column));
}

QVariant TSqlStatement::ColumnValue(int Column) const
{
  switch (sqlite3_column_type(FStatement, Column)) {
    case SQLITE_INTEGER:
      return ColumnInt64(Column);
    case SQLITE_FLOAT:
      return ColumnDouble(Column);
    case SQLITE_TEXT:
      return ColumnText(Column);
    case SQLITE_BLOB:
      return ColumnBlob(Column);
    default:
      return QVariant();
  }
}

static_assert(sctInteger == SQLITE_INTEGER && sctFloat == SQLITE_FLOAT && sctText == SQLITE_TEXT &&
              sctBlob == SQLITE_BLOB && sctNull == SQLITE_NULL);

namespace {

// Fills Result member by member: a value built aside and copied in whole
// costs a stall per column, which a walk over many columns feels.
void ReadValue(sqlite3_value* Value, TSqlColumnValue& Result)
{
  Result.Type = TSqlColumnType(sqlite3_value_type(Value));
  switch (Result.Type) {
    case sctInteger:
      // What sqlite3_value_double gives an integer, without the call.
      Result.Integer = sqlite3_value_int64(Value);
      Result.Float = double(Result.Integer);
      Result.Data = nullptr;
      Result.Size = 0;
      return;
    case sctFloat:
      Result.Integer = sqlite3_value_int64(Value);
      Result.Float = sqlite3_value_double(Value);
      Result.Data = nullptr;
      Result.Size = 0;
      return;
    case sctText:
      // The text before its count: the count is then that of the UTF-8.
      Result.Data = reinterpret_cast<const char*>(sqlite3_value_text(Value));
      Result.Size = sqlite3_value_bytes(Value);
      break;
    case sctBlob:
      Result.Data = static_cast<const char*>(sqlite3_value_blob(Value));
      Result.Size = sqlite3_value_bytes(Value);
      break;
    default:
      Result.Type = sctNull;
      Result.Data = nullptr;
      Result.Size = 0;
  }
  Result.Integer = 0;
  Result.Float = 0;
}

}  // namespace

TSqlColumnValue TSqlStatement::ColumnRead(int Column) const
{
  // sqlite3_column_value takes the column once; the value calls after it
  // give what the column calls give, without looking the column up again.
  // The value is only read here, on the statement's own thread.
  TSqlColumnValue result;
  ReadValue(sqlite3_column_value(FStatement, Column), result);
  return result;
}

qint64 TSqlValues::ColumnInt64(int Column) const
{
  return sqlite3_value_int64(FValues[Column]);
}

double TSqlValues::ColumnDouble(int Column) const
{
  return sqlite3_value_double(FValues[Column]);
}

QString TSqlValues::ColumnText(int Column) const
{
  return TextOf(FValues[Column]);
}

QByteArrayView TSqlValues::ColumnBytes(int Column) const
{
  return TextBytesOf(FValues[Column]);
}

TSqlColumnValue TSqlValues::ColumnRead(int Column) const
{
  TSqlColumnValue result;
  ReadValue(FValues[Column], result);
  return result;
}

void TSqlValues::ColumnsRead(int Count, TSqlColumnValue* Values) const
{
  for (int i = 0; i < Count; ++i) {
    ReadValue(FValues[i], Values[i]);
  }
}

// Shared by the object and SQLite's registration: whichever lets go last
// frees it. Registered is false once SQLite has released the function
// (removed, or the connection closed).
struct TSqlRowFunction::TSlot {
  TSqlRowFunction* Owner;
  bool Registered;
};

TSqlRowFunction::TSqlRowFunction(TSqlConnection& Connection, const QString& Name, TCallback Callback)
    : FDb(Connection.Handle()), FCallback(std::move(Callback)), FSlot(new TSlot{this, true})
{
  // A name of its own: SQLite cannot remove a function while any statement
  // of the connection is under way, so an earlier one may still be there.
  static std::atomic<quint64> made{0};
  FName = Name.toUtf8() + '_' + QByteArray::number(++made);
  const int result = sqlite3_create_function_v2(FDb, FName.constData(), -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, FSlot,
                                                &TSqlRowFunction::Call, nullptr, nullptr, &TSqlRowFunction::Release);
  if (result != SQLITE_OK) {
    delete FSlot;
    ThrowError(FDb, result);
  }
}

TSqlRowFunction::~TSqlRowFunction()
{
  FSlot->Owner = nullptr;
  if (!FSlot->Registered) {
    delete FSlot;
    return;
  }
  // Removed now, SQLite releases the slot at once; a function it cannot
  // remove now is released with the connection.
  sqlite3_create_function_v2(FDb, FName.constData(), -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
}

void TSqlRowFunction::Release(void* Slot)
{
  auto* slot = static_cast<TSlot*>(Slot);
  slot->Registered = false;
  if (slot->Owner == nullptr) {
    delete slot;
  }
}

void TSqlRowFunction::Call(sqlite3_context* Context, int Count, sqlite3_value** Values)
{
  TSqlRowFunction* self = static_cast<TSlot*>(sqlite3_user_data(Context))->Owner;
  if (self == nullptr) {
    sqlite3_result_error(Context, "the row function has ended", -1);
    return;
  }
  // No exception may cross SQLite's C frames: it becomes the step's error.
  try {
    self->FResult.resize(0);
    if (!self->FCallback(TSqlValues(Count, Values), self->FResult)) {
      sqlite3_result_null(Context);
      return;
    }
    sqlite3_result_blob64(Context, self->FResult.constData(), sqlite3_uint64(self->FResult.size()), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(Context);
  } catch (const std::exception& e) {
    sqlite3_result_error(Context, e.what(), -1);
  } catch (...) {
    sqlite3_result_error(Context, (self->FName + " failed").constData(), -1);
  }
}

TSqlConnection::~TSqlConnection()
{
  Close();
}

bool TSqlConnection::Open(const QString& FileName, TSqlOpenMode Mode, QString* Error)
{
  Close();
  const QFileInfo info(FileName);
  QString error;
  const bool existing = Mode != somCreate;
  if (existing && !info.isFile()) {
    error = QStringLiteral("File not found");
  } else if (existing && info.size() == 0) {
    // SQLite takes an empty file for an empty database; a log file that lost
    // its contents must not pass for one.
    error = QStringLiteral("file is empty, not a database");
  } else {
    const int access = Mode == somReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int flags = access | SQLITE_OPEN_NOMUTEX | (Mode == somCreate ? SQLITE_OPEN_CREATE : 0);
    ConfigureLibraryOnce();
    const int result = sqlite3_open_v2(FileName.toUtf8().constData(), &FDb, flags, nullptr);
    if (result != SQLITE_OK) {
      error = ErrorOf(FDb, result);
    } else {
      FFileName = FileName;
      try {
        Configure();
      } catch (const TSqlError& e) {
        error = e.Text();
      }
    }
  }
  if (!error.isEmpty()) {
    Close();
    if (Error != nullptr) {
      *Error = error;
    }
    return false;
  }
  return true;
}

bool TSqlConnection::ReadOnly() const
{
  return FDb != nullptr && sqlite3_db_readonly(FDb, "main") == 1;
}

void TSqlConnection::Configure()
{
  SetBusyTimeout(DefaultBusyTimeoutMs);
  // The two-argument fts3_tokenizer() registers a tokenizer from a pointer
  // that SQL passes: nothing here uses it, and no SQL may.
  sqlite3_db_config(FDb, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  // The first statement reads the header: a file that is not a database, or
  // one cut short, fails here or at the schema read below.
  // In rollback-journal mode a commit is durable only once the journal's
  // deletion reaches the disk: EXTRA syncs the folder after it, FULL does not
  // (measured cost: none).
  Execute(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA; PRAGMA foreign_keys=ON;"));
  if (!RegisterSqlFunctions(FDb)) {
    ThrowError(FDb, sqlite3_errcode(FDb));
  }
  QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

void TSqlConnection::Close()
{
  FAside->Wait();
  if (FDb != nullptr) {
    // Statements still open keep the handle alive until they are finalised.
    sqlite3_close_v2(FDb);
    FDb = nullptr;
  }
  FFileName.clear();
}

void TSqlConnection::SetBusyTimeout(int Milliseconds)
{
  FBusyTimeoutMs = Milliseconds;
  sqlite3_busy_timeout(FDb, Milliseconds);
}

void TSqlConnection::Execute(const QString& Sql)
{
  FAside->Wait();
  char* message = nullptr;
  const int result = sqlite3_exec(FDb, Sql.toUtf8().constData(), nullptr, nullptr, &message);
  if (result != SQLITE_OK) {
    const QString text = message != nullptr ? QString::fromUtf8(message) : ErrorOf(FDb, result);
    sqlite3_free(message);
    throw TSqlError(text, result);
  }
}

void TSqlConnection::ExecuteAside(const QString& Sql, const std::function<void()>& WhileWaiting)
{
  const QByteArray utf8 = Sql.toUtf8();
  // The statement itself runs unfenced: the fence holds everyone else.
  RunAside([&] { PrepareOneHere(utf8, nullptr).Execute(); }, WhileWaiting);
}

bool TSqlConnection::FlushCacheAside(const std::function<void()>& WhileWaiting)
{
  int result = SQLITE_OK;
  RunAside([&] { result = sqlite3_db_cacheflush(FDb); }, WhileWaiting);
  return result == SQLITE_OK;
}

void TSqlConnection::RunAside(const std::function<void()>& Work, const std::function<void()>& WhileWaiting)
{
  using namespace std::chrono_literals;
  FAside->Wait();
  std::exception_ptr failure;
  FAside->FRunning.store(true, std::memory_order_release);
  std::thread worker([&] {
    try {
      Work();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard lock(FAside->FLock);
      FAside->FRunning.store(false, std::memory_order_release);
    }
    FAside->FEnded.notify_all();
  });
  try {
    std::unique_lock lock(FAside->FLock);
    while (!FAside->FEnded.wait_for(lock, 10ms, [this] { return !FAside->FRunning.load(std::memory_order_acquire); })) {
      lock.unlock();
      if (WhileWaiting) {
        WhileWaiting();
      }
      lock.lock();
    }
  } catch (...) {
    // The statement still owns the connection: it ends first.
    FAside->Wait();
    worker.join();
    throw;
  }
  worker.join();
  if (failure) {
    std::rethrow_exception(failure);
  }
}

TSqlStatement TSqlConnection::Prepare(const QString& Sql)
{
  FAside->Wait();
  if (FDb == nullptr) {
    throw TSqlError(QStringLiteral("database is not open"), SQLITE_MISUSE);
  }
  sqlite3_stmt* statement = nullptr;
  const QByteArray utf8 = Sql.toUtf8();
  const int result = sqlite3_prepare_v2(FDb, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr);
  if (result != SQLITE_OK) {
    ThrowError(FDb, result);
  }
  return TSqlStatement(statement, FDb, FAside);
}

TSqlStatement TSqlConnection::PrepareOne(const QString& Sql)
{
  FAside->Wait();
  return PrepareOneHere(Sql.toUtf8(), FAside);
}

TSqlStatement TSqlConnection::PrepareOneHere(const QByteArray& Sql, std::shared_ptr<const TSqlAsideFence> Fence)
{
  if (FDb == nullptr) {
    throw TSqlError(QStringLiteral("database is not open"), SQLITE_MISUSE);
  }
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int result = sqlite3_prepare_v2(FDb, Sql.constData(), static_cast<int>(Sql.size()), &statement, &tail);
  if (result != SQLITE_OK) {
    ThrowError(FDb, result);
  }
  TSqlStatement prepared(statement, FDb, std::move(Fence));
  if (statement == nullptr || !QByteArray(tail).trimmed().isEmpty()) {
    throw TSqlError(QStringLiteral("only one statement is allowed"), SQLITE_ERROR);
  }
  return prepared;
}

QVariant TSqlConnection::QueryValue(const QString& Sql)
{
  TSqlStatement statement = Prepare(Sql);
  return statement.Step() ? statement.ColumnValue(0) : QVariant();
}

QStringList TSqlConnection::TableNames()
{
  TSqlStatement statement = Prepare(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
  QStringList names;
  while (statement.Step()) {
    names << statement.ColumnText(0);
  }
  return names;
}

bool TSqlConnection::TableExists(const QString& Name)
{
  return TableNames().contains(Name, Qt::CaseInsensitive);
}

QStringList TSqlConnection::ColumnNames(const QString& Table)
{
  TSqlStatement statement = Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
  statement.Bind(1, Table);
  QStringList names;
  while (statement.Step()) {
    names << statement.ColumnText(0);
  }
  return names;
}

qint64 TSqlConnection::LastInsertRowId() const
{
  FAside->Wait();
  return sqlite3_last_insert_rowid(FDb);
}

int TSqlConnection::Changes() const
{
  FAside->Wait();
  return sqlite3_changes(FDb);
}

bool TSqlConnection::InTransaction() const
{
  FAside->Wait();
  return FDb != nullptr && sqlite3_get_autocommit(FDb) == 0;
}

// --- Transaction ---------------------------------------------------------------

TSqlTransaction::TSqlTransaction(TSqlConnection& Connection) : FConnection(Connection)
{
  static std::atomic<quint64> Counter{0};
  if (FConnection.InTransaction()) {
    FSavepoint = QStringLiteral("zelqo_sp%1").arg(++Counter);
    FConnection.Execute(QStringLiteral("SAVEPOINT ") + FSavepoint);
  } else {
    FConnection.Execute(QStringLiteral("BEGIN IMMEDIATE"));
  }
}

TSqlTransaction::~TSqlTransaction()
{
  if (!FDone) {
    try {
      Rollback();
    } catch (const TSqlError&) {
      // SQLite has already rolled back when the transaction failed.
    }
  }
}

QString TSqlTransaction::CommitSql() const
{
  return FSavepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + FSavepoint;
}

void TSqlTransaction::Commit()
{
  FDone = true;
  FConnection.Execute(CommitSql());
}

void TSqlTransaction::Commit(const std::function<void()>& WhileWaiting)
{
  FDone = true;
  FConnection.ExecuteAside(CommitSql(), WhileWaiting);
}

void TSqlTransaction::Rollback()
{
  FDone = true;
  if (FSavepoint.isEmpty()) {
    if (FConnection.InTransaction()) {
      FConnection.Execute(QStringLiteral("ROLLBACK"));
    }
    return;
  }
  FConnection.Execute(QStringLiteral("ROLLBACK TO ") + FSavepoint + QStringLiteral("; RELEASE ") + FSavepoint);
}
