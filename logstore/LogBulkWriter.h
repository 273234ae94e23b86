#pragma once
// The writing half of a bulk load into a log: QSOs as rows of typed cells
// (integers, floating-point values, bytes; no QVariant), each row given as
// the cells that differ from the row before, written ten to a statement by a
// thread of its own while the loading thread prepares the next rows, so that
// SQLite's work and the load's own overlap instead of adding up. The
// statement names only the columns some row of the load has needed so far:
// a cell that equals its column's default (NULL, or the 0 of a yes/no
// field) is left to the default, which stores the same, and SQLite's work
// per row follows the fields a log uses, not the hundred it has. The loading
// thread owns the connection: between the first AddRow after a Flush and the
// next Flush the writer may be using it, so the loader touches the
// connection only after Flush. A load of a few rows never starts the thread;
// Flush writes them on the calling thread.

#include "logstore/FieldTags.h"
#include "logstore/LogTables.h"
#include "platform/SqliteDatabase.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

enum TInsertCellType : quint8 { ictNull, ictInteger, ictFloat, ictText, ictBlob };

// One parameter of a QSO's insert as its column takes it. Text and blob
// cells point at Size bytes that stay unchanged until the row is added.
struct TInsertCell {
  TInsertCellType Type = ictNull;
  qint32 Size = 0;
  union {
    qint64 Integer = 0;
    double Float;
    const char* Data;
  };

  static TInsertCell Of(qint64 Value)
  {
    TInsertCell cell;
    cell.Type = ictInteger;
    cell.Integer = Value;
    return cell;
  }
  static TInsertCell Of(double Value)
  {
    TInsertCell cell;
    cell.Type = ictFloat;
    cell.Float = Value;
    return cell;
  }
  // Data null binds NULL; a non-null Data of Size 0 binds ''.
  static TInsertCell Bytes(TInsertCellType Type, const char* Data, qsizetype Size)
  {
    TInsertCell cell;
    if (Data != nullptr) {
      cell.Type = Type;
      cell.Data = Data;
      cell.Size = qint32(Size);
    }
    return cell;
  }
};

// The parameters of one row of BatchInsertLogSQL: fields 1..99, the KeyField
// and the ADIF text column, from index 0.
using TInsertRow = std::array<TInsertCell, BatchInsertRowParams>;

// A row the table refused: its error, and the origin it was added with.
struct TRefusedInsert {
  TSqlError Error;
  qint64 Origin;
};

// Binds a cell to a parameter: bytes as SQLite's own copy unless Static,
// when they must stay until the parameter is bound again.
void BindInsertCell(TSqlStatement& Statement, int Param, const TInsertCell& Cell, bool Static);

class TLogBulkWriter {
public:
  // Rows of one statement.
  static constexpr int StatementRows = 10;

  TLogBulkWriter(TSqlConnection& Connection, const QString& LogName);
  // Stops the thread; rows not written by then are dropped (the load's
  // transaction, rolled back, holds none of them).
  ~TLogBulkWriter();
  TLogBulkWriter(const TLogBulkWriter&) = delete;
  TLogBulkWriter& operator=(const TLogBulkWriter&) = delete;

  // Sets parameter Param (from 0) of the row being made, its bytes copied;
  // a parameter not set keeps its value of the row before.
  void Set(int Param, const TInsertCell& Cell);
  // Adds the row made for writing; Origin comes back with the row if the
  // table refuses it. Throws the error that ended the writing, once one
  // has.
  void AddRow(qint64 Origin);
  // Writes every row added, and returns when they are written (the
  // connection is then the caller's again). A row the table refuses is left
  // out and its error kept for TakeRefused; the others go in. An error that
  // ends the transaction itself (a full disk) is thrown, and nothing after
  // it is written.
  void Flush();
  // The rows refused since the last call, oldest first.
  std::vector<TRefusedInsert> TakeRefused();

private:
  // The rows as the parameters each sets, in order; Integer of a cell with
  // bytes is their offset in Bytes.
  struct TChange {
    int Param;
    TInsertCell Cell;
  };
  struct TBatch {
    std::vector<TChange> Changes;
    // Per row: the end of its changes, and its origin.
    std::vector<size_t> RowEnds;
    std::vector<qint64> Origins;
    QByteArray Bytes;

    int Rows() const { return int(RowEnds.size()); }
    void Clear();
  };
  // A row of the batch statement: the values last bound on it (their bytes
  // in Bytes, which SQLite reads in place) and the version of each.
  struct TSlot {
    TInsertRow Cells;
    std::array<QByteArray, BatchInsertRowParams> Bytes;
    std::array<qint64, BatchInsertRowParams> Version;
  };
  static std::unique_ptr<TBatch> NewBatch();
  // Rows handed to the thread at a time, and batches under way at most.
  static constexpr int BatchRows = StatementRows * 20;
  static constexpr size_t MaxQueued = 3;

  void HandOver();
  void Run();
  void Write(const TBatch& Batch);
  void Apply(const TBatch& Batch, int Row);
  void BindSlot(int Slot);
  void ReadColumnDefaults();
  // Adds the columns the current row cannot leave to their defaults.
  void AddNeededColumns(TInsertColumns& Needed) const;
  // The statement over FColumns, every slot bound on it again.
  void PrepareStatement();
  void WriteStatement(const TBatch& Batch, int FirstRow);
  void WriteRowAlone(const TInsertRow& Cells);
  bool IsWritten(qint64 KeyField);
  void Refuse(const TSqlError& Error, qint64 Origin);
  void ThrowFailure();

  TSqlConnection& FConnection;
  QString FLogName;
  std::unique_ptr<TBatch> FFilling;
  // The writing thread's own: the statements, the row as the rows applied
  // so far leave it (its bytes in FCurrentBytes), with the number of the row
  // that last changed each parameter as its version, and the rows of the
  // batch statement.
  TSqlStatement FStatement;
  // The columns FStatement names, and those whose default is NULL or 0 in
  // the table (a cell of that value may be left out).
  TInsertColumns FColumns;
  TInsertColumns FNullByDefault;
  TInsertColumns FZeroByDefault;
  // The parameters FColumns leaves out, looked at for every row.
  std::vector<int> FLeftOut;
  TSqlStatement FSingle;
  TSqlStatement FWrittenQuery;
  TInsertRow FCurrent;
  std::array<QByteArray, BatchInsertRowParams> FCurrentBytes;
  std::array<qint64, BatchInsertRowParams> FVersion{};
  qint64 FRowNumber = 0;
  std::vector<TSlot> FSlots;

  std::mutex FLock;
  std::condition_variable FWork;
  std::condition_variable FIdle;
  std::deque<std::unique_ptr<TBatch>> FQueue;
  std::vector<std::unique_ptr<TBatch>> FSpare;
  bool FWriting = false;
  bool FStop = false;
  std::vector<TRefusedInsert> FRefused;
  std::atomic<bool> FAnyRefused{false};
  std::exception_ptr FFailure;
  std::atomic<bool> FFailed{false};
  std::thread FThread;
};
