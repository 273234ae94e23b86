#pragma once
// The one thin layer over SQLite that every database of the system goes
// through: a connection with the system's settings, prepared statements with
// bound values, a transaction guard, and the one place that quotes and checks
// table and column names. A connection and its statements belong to one
// thread. Database errors are thrown as TSqlError; nothing here shows a box.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

// A failed SQLite call: the engine's message and its result code.
class TSqlError : public std::runtime_error {
public:
  TSqlError(const QString& Message, int Code);
  int Code() const { return FCode; }
  QString Text() const { return QString::fromUtf8(what()); }

private:
  int FCode;
};

// The page cache (KiB) of a bulk load, set for its transaction: the index
// updates and builds of a million-row load then run mostly in memory. 64 MB
// is as fast as four times that for a million QSOs and keeps an import of
// such a file (mapped whole) well under 500 MB.
inline constexpr int SqlBulkLoadCacheKiB = 65536;

// Table and column names always reach SQL through QuoteSqlName: in double
// quotes, inner double quotes doubled.
QString QuoteSqlName(const QString& Name);

// True when Name may name a table or column that comes from a user or another
// file: 1 to 64 characters, no control characters, none of . ! ` [ ] " ;, no
// blank at either end, and not SQLite's reserved "sqlite_" prefix.
bool IsValidSqlName(const QString& Name);

class TSqlConnection;

// A column's storage class; the numbers are SQLite's own.
enum TSqlColumnType { sctInteger = 1, sctFloat = 2, sctText = 3, sctBlob = 4, sctNull = 5 };

// One column's value of the current row, read by one call. Text (as UTF-8)
// and bytes are SQLite's own, valid until the next Step or Reset or another
// read of the column in another type; Data is null for the other classes
// and an empty blob, and non-null for a text, even an empty one. Integer
// and Float give an integer or floating-point value as ColumnInt64 and
// ColumnDouble do, 0 for null; for text and bytes they are 0 and not
// converted. No default values: a row's cache of these costs nothing until
// read.
struct TSqlColumnValue {
  TSqlColumnType Type;
  const char* Data;
  qsizetype Size;
  qint64 Integer;
  double Float;

  bool IsNull() const { return Type == sctNull; }
  QByteArrayView Bytes() const { return QByteArrayView(Data, Size); }
};

// While one statement of a connection runs on a thread of its own
// (TSqlConnection::ExecuteAside), every other call of the connection and of
// its statements waits here for it to end: the owner thread may serve its
// windows meanwhile, and a window that reads the database then waits
// instead of racing the statement. Shared by the connection and its
// statements, which may outlive it.
class TSqlAsideFence {
public:
  void Wait() const
  {
    if (FRunning.load(std::memory_order_acquire)) {
      WaitForEnd();
    }
  }

private:
  friend class TSqlConnection;
  void WaitForEnd() const;

  std::atomic<bool> FRunning{false};
  mutable std::mutex FLock;
  mutable std::condition_variable FEnded;
};

// One prepared statement. Parameters count from 1 or go by name (":Call").
// Move-only; finalised when destroyed.
class TSqlStatement {
public:
  TSqlStatement() = default;
  TSqlStatement(TSqlStatement&& Other) noexcept;
  TSqlStatement& operator=(TSqlStatement&& Other) noexcept;
  TSqlStatement(const TSqlStatement&) = delete;
  TSqlStatement& operator=(const TSqlStatement&) = delete;
  ~TSqlStatement();

  // The index of a named parameter; throws when the statement has none.
  int ParamIndex(const QString& Name) const;

  void BindNull(int Index);
  void Bind(int Index, qint64 Value);
  void Bind(int Index, int Value) { Bind(Index, static_cast<qint64>(Value)); }
  void Bind(int Index, bool Value) { Bind(Index, static_cast<qint64>(Value ? 1 : 0)); }
  void Bind(int Index, double Value);
  // A null QString binds NULL; an empty one binds ''. The UTF-8 goes into
  // the statement's own buffer of the parameter, which SQLite reads in
  // place: no allocation per value once the buffers have grown.
  void Bind(int Index, const QString& Value);
  void Bind(int Index, const QByteArray& Value);  // a BLOB
  // Text as UTF-8 bytes, bound without a trip through QString. A null Text
  // binds NULL; a non-null one of Length 0 binds ''. With Static the bytes
  // must stay unchanged until the next bind of Index, ClearBindings or the
  // statement's end; else SQLite takes its own copy.
  void BindText(int Index, const char* Text, qsizetype Length, bool Static = false);
  // Null, bool, integer, floating-point, text or bytes.
  void Bind(int Index, const QVariant& Value);
  template <typename T>
  void Bind(const QString& Name, const T& Value)
  {
    Bind(ParamIndex(Name), Value);
  }

  // Runs one step: true when a row is ready, false when done.
  bool Step();
  // Steps to the end (for statements without rows).
  void Execute();
  // The steps of SQLite's virtual machine the statement has run so far: the
  // work it did, whatever its plan.
  qint64 VirtualMachineSteps() const;
  // Ready to run again; the bound values stay unless cleared.
  void Reset();
  void ClearBindings();

  int ColumnCount() const;
  QString ColumnName(int Column) const;
  bool IsNull(int Column) const;
  qint64 ColumnInt64(int Column) const;
  double ColumnDouble(int Column) const;
  QString ColumnText(int Column) const;
  QByteArray ColumnBlob(int Column) const;
  // The column's text as the UTF-8 bytes SQLite holds, without a copy: valid
  // until the next Step, Reset or column call of this Column in another
  // type. Null data for NULL, non-null and empty for ''.
  QByteArrayView ColumnBytes(int Column) const;
  // The value as stored: null, qint64, double, QString or QByteArray.
  QVariant ColumnValue(int Column) const;
  // The value as stored, without a copy and in one call: for a walk over
  // many rows and columns, where ColumnBytes after IsNull costs three.
  TSqlColumnValue ColumnRead(int Column) const;

  bool IsValid() const { return FStatement != nullptr; }

private:
  friend class TSqlConnection;
  TSqlStatement(sqlite3_stmt* Statement, sqlite3* Db, std::shared_ptr<const TSqlAsideFence> Fence)
      : FStatement(Statement), FDb(Db), FFence(std::move(Fence))
  {
  }
  void Check(int Result) const;
  void WaitAside() const
  {
    if (FFence != nullptr) {
      FFence->Wait();
    }
  }

  sqlite3_stmt* FStatement = nullptr;
  sqlite3* FDb = nullptr;
  std::shared_ptr<const TSqlAsideFence> FFence;
  // The UTF-8 of the QString bound to each parameter (from index 0 for
  // parameter 1), made when the first is bound; they outlive the statement,
  // which is finalised first.
  std::vector<QByteArray> FTexts;
};

// The arguments of one call of a row function (TSqlRowFunction): the values
// of a query's row as SQLite hands them to the function, read with the same
// calls and results as a statement's columns, without a statement call per
// column. Valid during the call only.
class TSqlValues {
public:
  TSqlValues(int Count, sqlite3_value** Values) : FCount(Count), FValues(Values) {}

  int ColumnCount() const { return FCount; }
  qint64 ColumnInt64(int Column) const;
  double ColumnDouble(int Column) const;
  QString ColumnText(int Column) const;
  QByteArrayView ColumnBytes(int Column) const;
  TSqlColumnValue ColumnRead(int Column) const;
  // ColumnRead of the first Count columns into Values, in one call.
  void ColumnsRead(int Count, TSqlColumnValue* Values) const;

private:
  int FCount;
  sqlite3_value** FValues;
};

// A SQL function of one connection whose result a C++ callback makes from
// its arguments: a walk over many rows and columns (an export) builds what it
// needs of each row inside the query, which hands over one value per row
// instead of one per column. The callback fills Result (emptied before each
// call) and returns true for a BLOB of those bytes, false for NULL; an
// exception it throws fails the statement's step with its message
// (TSqlError). Its SQL name is Name() (the name given, made unique on the
// connection). Only the connection's own statements may call it, never a
// view or trigger of the file; once the object is gone a call fails.
class TSqlRowFunction {
public:
  using TCallback = std::function<bool(const TSqlValues& Values, QByteArray& Result)>;
  TSqlRowFunction(TSqlConnection& Connection, const QString& Name, TCallback Callback);
  ~TSqlRowFunction();
  TSqlRowFunction(const TSqlRowFunction&) = delete;
  TSqlRowFunction& operator=(const TSqlRowFunction&) = delete;

  QString Name() const { return QString::fromUtf8(FName); }

private:
  struct TSlot;
  static void Call(sqlite3_context* Context, int Count, sqlite3_value** Values);
  static void Release(void* Slot);

  sqlite3* FDb;
  QByteArray FName;
  TCallback FCallback;
  QByteArray FResult;
  // What SQLite holds of the function: the way to this object while it
  // lives.
  TSlot* FSlot;
};

// How Open treats the file: an existing database only, the same for reading
// only (nothing is ever written to the file or beside it), or a new file.
enum TSqlOpenMode { somExisting, somReadOnly, somCreate };

// One connection to one database file, set up the system's way: rollback
// journal (DELETE), synchronous EXTRA, foreign keys on, a busy timeout, the
// two-argument fts3_tokenizer() off, and the SQL functions of
// SqliteFunctions.h.
class TSqlConnection {
public:
  static constexpr int DefaultBusyTimeoutMs = 5000;

  TSqlConnection() = default;
  ~TSqlConnection();
  TSqlConnection(const TSqlConnection&) = delete;
  TSqlConnection& operator=(const TSqlConnection&) = delete;

  // Opens FileName (closing what was open). somExisting and somReadOnly
  // never create a file, and fail for a file that is missing, empty, not a
  // database or damaged in its header or schema. somCreate makes the file
  // when missing.
  // False with Error set on failure; the connection is then closed.
  bool Open(const QString& FileName, TSqlOpenMode Mode, QString* Error = nullptr);
  void Close();
  bool IsOpen() const { return FDb != nullptr; }
  QString FileName() const { return FFileName; }
  sqlite3* Handle() const { return FDb; }
  // Writes to the file are refused: opened with somReadOnly, or the file
  // itself is write-protected.
  bool ReadOnly() const;

  // How long a statement waits for another connection's lock before it
  // fails with "database is locked"; Open sets DefaultBusyTimeoutMs.
  void SetBusyTimeout(int Milliseconds);
  int BusyTimeout() const { return FBusyTimeoutMs; }

  // Runs one or more statements without results.
  void Execute(const QString& Sql);
  TSqlStatement Prepare(const QString& Sql);
  // The same for a text that must be exactly one statement: TSqlError when it
  // is empty or anything but blanks follows its first statement.
  TSqlStatement PrepareOne(const QString& Sql);
  // Runs Sql, one statement without results (as PrepareOne checks), on a
  // thread of its own and calls WhileWaiting on this thread about every
  // 10 ms until it ends, so that one long statement (an index made over a
  // big table) leaves the windows alive. Meanwhile the connection's other
  // calls wait for it (see TSqlAsideFence). Throws what Sql or WhileWaiting
  // threw, once Sql ended.
  void ExecuteAside(const QString& Sql, const std::function<void()>& WhileWaiting);
  // The same for writing the pages that the open transaction changed to the
  // file (sqlite3_db_cacheflush); false when SQLite could not write them
  // now, which leaves them to the commit.
  bool FlushCacheAside(const std::function<void()>& WhileWaiting);
  // The first column of the first row; an invalid QVariant when none.
  QVariant QueryValue(const QString& Sql);

  // User tables (no "sqlite_" tables), in creation order.
  QStringList TableNames();
  // A table of that name exists; letter case is ignored.
  bool TableExists(const QString& Name);
  // Column names of a table, in order.
  QStringList ColumnNames(const QString& Table);

  qint64 LastInsertRowId() const;
  int Changes() const;
  bool InTransaction() const;

private:
  void Configure();
  TSqlStatement PrepareOneHere(const QByteArray& Sql, std::shared_ptr<const TSqlAsideFence> Fence);
  void RunAside(const std::function<void()>& Work, const std::function<void()>& WhileWaiting);

  sqlite3* FDb = nullptr;
  QString FFileName;
  int FBusyTimeoutMs = DefaultBusyTimeoutMs;
  std::shared_ptr<TSqlAsideFence> FAside = std::make_shared<TSqlAsideFence>();
};

// A transaction on a connection, rolled back unless committed. Outside a
// transaction it begins one that takes the write lock at once (so that two
// writers never deadlock); inside one it nests as a savepoint.
class TSqlTransaction {
public:
  explicit TSqlTransaction(TSqlConnection& Connection);
  ~TSqlTransaction();
  TSqlTransaction(const TSqlTransaction&) = delete;
  TSqlTransaction& operator=(const TSqlTransaction&) = delete;

  void Commit();
  // The same with the commit's writes and syncs on a thread of their own,
  // WhileWaiting served meanwhile (TSqlConnection::ExecuteAside).
  void Commit(const std::function<void()>& WhileWaiting);
  void Rollback();

private:
  QString CommitSql() const;

  TSqlConnection& FConnection;
  QString FSavepoint;  // empty for the outer transaction
  bool FDone = false;
};
