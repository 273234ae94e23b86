#include "logstore/LogBulkWriter.h"

#include <QHash>

#include <cstring>
#include <utility>

namespace {

bool HasBytes(const TInsertCell& Cell)
{
  return Cell.Type == ictText || Cell.Type == ictBlob;
}

// Copies the bytes Data of a cell into Bytes (its memory reused), which the
// cell then points at.
void KeepBytes(TInsertCell& Cell, const char* Data, QByteArray& Bytes)
{
  Bytes.resize(Cell.Size);
  std::memcpy(Bytes.data(), Data, size_t(Cell.Size));
  Cell.Data = Bytes.constData();
}

}  // namespace

// The memory of a batch is made once and kept for the batches after it.
std::unique_ptr<TLogBulkWriter::TBatch> TLogBulkWriter::NewBatch()
{
  auto batch = std::make_unique<TBatch>();
  batch->Changes.reserve(size_t(BatchRows) * 32);
  batch->RowEnds.reserve(BatchRows);
  batch->Origins.reserve(BatchRows);
  batch->Bytes.reserve(BatchRows * 256);
  return batch;
}

void TLogBulkWriter::TBatch::Clear()
{
  Changes.clear();
  RowEnds.clear();
  Origins.clear();
  Bytes.resize(0);
}

void BindInsertCell(TSqlStatement& Statement, int Param, const TInsertCell& Cell, bool Static)
{
  switch (Cell.Type) {
    case ictNull:
      Statement.BindNull(Param);
      return;
    case ictInteger:
      Statement.Bind(Param, Cell.Integer);
      return;
    case ictFloat:
      Statement.Bind(Param, Cell.Float);
      return;
    case ictText:
      Statement.BindText(Param, Cell.Data, Cell.Size, Static);
      return;
    case ictBlob:
      Statement.Bind(Param, QByteArray(Cell.Data, Cell.Size));
      return;
  }
}

TLogBulkWriter::TLogBulkWriter(TSqlConnection& Connection, const QString& LogName)
    : FConnection(Connection), FLogName(LogName), FFilling(NewBatch()), FSlots(StatementRows)
{
  for (TSlot& slot : FSlots) {
    slot.Version.fill(-1);
  }
  ReadColumnDefaults();
  // The statement of every column first: a table that lacks one fails the
  // load here, before any row.
  FSingle = FConnection.Prepare(BatchInsertLogSQL(FLogName, 1));
  // The KeyField always; the others once a row needs them.
  FColumns.set(size_t(FieldTagCount - 1));
  PrepareStatement();
}

// The defaults as the table itself has them: an old log may differ from
// the field model.
void TLogBulkWriter::ReadColumnDefaults()
{
  TSqlStatement columns = FConnection.Prepare(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?1)"));
  columns.Bind(1, FLogName);
  QHash<QString, QVariant> defaults;
  while (columns.Step()) {
    defaults.insert(columns.ColumnText(0).toUpper(), columns.ColumnValue(1));
  }
  for (int i = 0; i < BatchInsertRowParams; ++i) {
    const QString name = i + 1 < FieldTagCount    ? GetFieldTagName(i + 1)
                         : i + 1 == FieldTagCount ? QStringLiteral("KeyField")
                                                  : QLatin1String(ADIFExtraColumn);
    const auto found = defaults.constFind(name.toUpper());
    if (found == defaults.constEnd()) {
      continue;  // named always: the table's own error tells
    }
    FNullByDefault[size_t(i)] = found->isNull();
    FZeroByDefault[size_t(i)] = found->toString() == QLatin1String("0");
  }
}

void TLogBulkWriter::AddNeededColumns(TInsertColumns& Needed) const
{
  for (const int param : FLeftOut) {
    const auto i = size_t(param);
    const TInsertCell& cell = FCurrent[i];
    const bool asDefault =
        cell.Type == ictNull ? FNullByDefault[i] : cell.Type == ictInteger && cell.Integer == 0 && FZeroByDefault[i];
    if (!asDefault) {
      Needed.set(i);
    }
  }
}

void TLogBulkWriter::PrepareStatement()
{
  FStatement = FConnection.Prepare(BatchInsertLogSQL(FLogName, StatementRows, FColumns));
  FLeftOut.clear();
  for (int i = 0; i < BatchInsertRowParams; ++i) {
    if (!FColumns[size_t(i)]) {
      FLeftOut.push_back(i);
    }
  }
  for (int slot = 0; slot < StatementRows; ++slot) {
    const TSlot& bound = FSlots[size_t(slot)];
    const int first = slot * BatchInsertRowParams + 1;
    for (size_t i = 0; i < size_t(BatchInsertRowParams); ++i) {
      if (FColumns[i] && bound.Version[i] >= 0) {
        BindInsertCell(FStatement, first + int(i), bound.Cells[i], true);
      }
    }
  }
}

TLogBulkWriter::~TLogBulkWriter()
{
  if (FThread.joinable()) {
    {
      const std::lock_guard lock(FLock);
      FStop = true;
      FQueue.clear();
    }
    FWork.notify_one();
    FThread.join();
  }
}

void TLogBulkWriter::Set(int Param, const TInsertCell& Cell)
{
  TChange& change = FFilling->Changes.emplace_back(TChange{Param, Cell});
  if (HasBytes(Cell)) {
    QByteArray& bytes = FFilling->Bytes;
    change.Cell.Integer = bytes.size();
    bytes.append(Cell.Data, Cell.Size);
  }
}

void TLogBulkWriter::AddRow(qint64 Origin)
{
  if (FFailed.load(std::memory_order_acquire)) {
    // Nothing is written any more: the row is not kept either.
    FFilling->Clear();
    ThrowFailure();
  }
  FFilling->RowEnds.push_back(FFilling->Changes.size());
  FFilling->Origins.push_back(Origin);
  if (FFilling->Rows() == BatchRows) {
    HandOver();
  }
}

// The filled batch goes to the thread (started with the first one); the
// caller waits while the thread is far behind, so memory stays bounded.
void TLogBulkWriter::HandOver()
{
  std::unique_ptr<TBatch> next;
  {
    std::unique_lock lock(FLock);
    FIdle.wait(lock, [this] { return FQueue.size() < MaxQueued; });
    FQueue.push_back(std::move(FFilling));
    if (!FSpare.empty()) {
      next = std::move(FSpare.back());
      FSpare.pop_back();
    }
  }
  FWork.notify_one();
  if (next) {
    next->Clear();
  }
  FFilling = next ? std::move(next) : NewBatch();
  if (!FThread.joinable()) {
    FThread = std::thread([this] { Run(); });
  }
}

void TLogBulkWriter::Run()
{
  std::unique_lock lock(FLock);
  for (;;) {
    FWork.wait(lock, [this] { return FStop || !FQueue.empty(); });
    if (FStop) {
      return;
    }
    std::unique_ptr<TBatch> batch = std::move(FQueue.front());
    FQueue.pop_front();
    FWriting = true;
    lock.unlock();
    std::exception_ptr failure;
    if (!FFailed.load(std::memory_order_relaxed)) {
      try {
        Write(*batch);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    lock.lock();
    if (failure) {
      FFailure = failure;
      FFailed.store(true, std::memory_order_release);
    }
    FWriting = false;
    FSpare.push_back(std::move(batch));
    FIdle.notify_all();
  }
}

void TLogBulkWriter::Flush()
{
  if (FThread.joinable()) {
    std::unique_lock lock(FLock);
    FIdle.wait(lock, [this] { return FQueue.empty() && !FWriting; });
  }
  if (!FFailed.load(std::memory_order_acquire) && FFilling->Rows() > 0) {
    try {
      Write(*FFilling);
    } catch (...) {
      const std::lock_guard lock(FLock);
      FFailure = std::current_exception();
      FFailed.store(true, std::memory_order_release);
    }
  }
  FFilling->Clear();
  if (FFailed.load(std::memory_order_acquire)) {
    ThrowFailure();
  }
}

std::vector<TRefusedInsert> TLogBulkWriter::TakeRefused()
{
  // Asked after every row: no lock while nothing was refused.
  if (!FAnyRefused.load(std::memory_order_acquire)) {
    return {};
  }
  const std::lock_guard lock(FLock);
  FAnyRefused.store(false, std::memory_order_relaxed);
  return std::exchange(FRefused, {});
}

void TLogBulkWriter::ThrowFailure()
{
  std::exception_ptr failure;
  {
    const std::lock_guard lock(FLock);
    failure = FFailure;
  }
  std::rethrow_exception(failure);
}

// Full statements of ten rows; the rest of a batch (only the last batch of
// a load has one) row by row.
void TLogBulkWriter::Write(const TBatch& Batch)
{
  int row = 0;
  for (; row + StatementRows <= Batch.Rows(); row += StatementRows) {
    WriteStatement(Batch, row);
  }
  for (; row < Batch.Rows(); ++row) {
    Apply(Batch, row);
    try {
      WriteRowAlone(FCurrent);
    } catch (const TSqlError& E) {
      if (!FConnection.InTransaction()) {
        throw;
      }
      Refuse(E, Batch.Origins[size_t(row)]);
    }
  }
}

// The changes of a row to the current one.
void TLogBulkWriter::Apply(const TBatch& Batch, int Row)
{
  ++FRowNumber;
  const size_t end = Batch.RowEnds[size_t(Row)];
  for (size_t i = Row == 0 ? 0 : Batch.RowEnds[size_t(Row) - 1]; i < end; ++i) {
    const TChange& change = Batch.Changes[i];
    TInsertCell& cell = FCurrent[size_t(change.Param)];
    cell = change.Cell;
    if (HasBytes(cell)) {
      KeepBytes(cell, Batch.Bytes.constData() + change.Cell.Integer, FCurrentBytes[size_t(change.Param)]);
    }
    FVersion[size_t(change.Param)] = FRowNumber;
  }
}

// Rebinds the parameters of the current row changed since the slot was
// bound last: most fields of a QSO are those of the QSO ten before it.
void TLogBulkWriter::BindSlot(int Slot)
{
  TSlot& slot = FSlots[size_t(Slot)];
  const int first = Slot * BatchInsertRowParams + 1;
  for (size_t i = 0; i < size_t(BatchInsertRowParams); ++i) {
    if (slot.Version[i] == FVersion[i]) {
      continue;
    }
    TInsertCell& cell = slot.Cells[i];
    cell = FCurrent[i];
    if (HasBytes(cell)) {
      KeepBytes(cell, FCurrent[i].Data, slot.Bytes[i]);
    }
    // A column the statement does not name is bound once it does.
    if (FColumns[i]) {
      BindInsertCell(FStatement, first + int(i), cell, true);
    }
    slot.Version[i] = FVersion[i];
  }
}

// A statement the table refuses is undone (or, raised as FAIL, keeps the
// rows before the refused one); its rows that are not in the table then go
// in one by one, so each refused row is told with its own error.
void TLogBulkWriter::WriteStatement(const TBatch& Batch, int FirstRow)
{
  TInsertColumns needed;
  for (int slot = 0; slot < StatementRows; ++slot) {
    Apply(Batch, FirstRow + slot);
    AddNeededColumns(needed);
    BindSlot(slot);
  }
  if (needed.any()) {
    FColumns |= needed;
    PrepareStatement();
  }
  try {
    FStatement.Execute();
    FStatement.Reset();
    return;
  } catch (const TSqlError&) {
    FStatement.Reset();
    if (!FConnection.InTransaction()) {
      throw;
    }
  }
  for (int slot = 0; slot < StatementRows; ++slot) {
    const TInsertRow& cells = FSlots[size_t(slot)].Cells;
    try {
      if (!IsWritten(cells[FieldTagCount - 1].Integer)) {
        WriteRowAlone(cells);
      }
    } catch (const TSqlError& E) {
      if (!FConnection.InTransaction()) {
        throw;
      }
      Refuse(E, Batch.Origins[size_t(FirstRow + slot)]);
    }
  }
}

void TLogBulkWriter::WriteRowAlone(const TInsertRow& Cells)
{
  for (int i = 0; i < BatchInsertRowParams; ++i) {
    BindInsertCell(FSingle, i + 1, Cells[size_t(i)], false);
  }
  try {
    FSingle.Execute();
  } catch (const TSqlError&) {
    FSingle.Reset();
    throw;
  }
  FSingle.Reset();
}

bool TLogBulkWriter::IsWritten(qint64 KeyField)
{
  if (!FWrittenQuery.IsValid()) {
    FWrittenQuery = FConnection.Prepare(QStringLiteral("SELECT 1 FROM ") + QuoteSqlName(FLogName) +
                                        QStringLiteral(" WHERE KeyField = ?1"));
  }
  FWrittenQuery.Bind(1, KeyField);
  const bool written = FWrittenQuery.Step();
  FWrittenQuery.Reset();
  return written;
}

void TLogBulkWriter::Refuse(const TSqlError& Error, qint64 Origin)
{
  const std::lock_guard lock(FLock);
  FRefused.push_back({Error, Origin});
  FAnyRefused.store(true, std::memory_order_release);
}
