#include "ui/PrevQSOSearch.h"

#include "logstore/FieldTags.h"
#include "platform/SqliteDatabase.h"
#include "ui/DisplayFormats.h"

#include <QMetaObject>

#include <algorithm>

TCallMaskType PrevQSOSearchKind(TCallMaskType Checked, bool ExactIfFromSpot, bool CallFromSpot)
{
  return ExactIfFromSpot && CallFromSpot ? cmtExactMatch : Checked;
}

QString PrevQSOOrderBy(const QString& SortField, bool Ascending)
{
  QString field = SortField;
  if (GetFieldTagIndex(field) < 0 || field == QLatin1String("TimeQSO")) {
    field = QStringLiteral("DateQSO");
  }
  const QString direction = Ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  QString orderBy = QStringLiteral(" ORDER BY ") + QuoteSqlName(field) + direction;
  for (const char* next : {"DateQSO", "TimeQSO"}) {
    if (field != QLatin1String(next)) {
      orderBy += QStringLiteral(", ") + QuoteSqlName(QLatin1String(next)) + direction;
    }
  }
  return orderBy;
}

// ---- TLogDataThread

TLogDataThread::TLogDataThread(QObject* Receiver, const QString& DatabaseFile, const TLogSelectSQL& Select,
                               const QString& Call, TDelivery Deliver)
{
  FThread = std::thread(&TLogDataThread::Execute, this, Receiver, DatabaseFile, Select, Call, std::move(Deliver));
}

TLogDataThread::~TLogDataThread()
{
  Terminate();
  if (FThread.joinable()) {
    FThread.join();
  }
}

namespace {

TPrevQSOResult RunPrevQSOQuery(const QString& DatabaseFile, const TLogSelectSQL& Select, const QString& Call,
                               const std::atomic<bool>& Terminated)
{
  TPrevQSOResult result;
  result.Call = Call;
  TSqlConnection connection;
  QString error;
  if (!connection.Open(DatabaseFile, somExisting, &error)) {
    result.Error = error;
    return result;
  }
  try {
    TSqlStatement statement = PrepareLogSelect(connection, Select);
    for (int column = 0; column < statement.ColumnCount(); ++column) {
      result.Fields << statement.ColumnName(column);
    }
    while (!Terminated && statement.Step()) {
      std::vector<QVariant> row(size_t(result.Fields.size()));
      for (int column = 0; column < int(row.size()); ++column) {
        row[size_t(column)] = statement.ColumnValue(column);
      }
      result.Rows.push_back(std::move(row));
    }
  } catch (const TSqlError& E) {
    result.Error = E.Text();
  }
  return result;
}

}  // namespace

void TLogDataThread::Execute(QObject* Receiver, QString DatabaseFile, TLogSelectSQL Select, QString Call,
                             TDelivery Deliver)
{
  TPrevQSOResult result = RunPrevQSOQuery(DatabaseFile, Select, Call, *FTerminated);
  // The flag travels with the result: a frame that asked this query to end
  // after it was queued still never sees its rows.
  if (!*FTerminated) {
    auto terminated = FTerminated;
    QMetaObject::invokeMethod(
        Receiver,
        [terminated, Deliver, result]() mutable {
          if (!*terminated) {
            Deliver(result);
          }
        },
        Qt::QueuedConnection);
  }
  FFinished = true;
}

// ---- TPrevQSOSearch

TPrevQSOSearch::TPrevQSOSearch(TPrevQSOSource Source, QObject* Parent) : QObject(Parent), FSource(std::move(Source))
{
  SearchTimer.setInterval(100);
  connect(&SearchTimer, &QTimer::timeout, this, [this] { SearchTimerTimer(); });
}

TPrevQSOSearch::~TPrevQSOSearch() = default;

void TPrevQSOSearch::StartSearch(const QString& Call, TCallMaskType Kind)
{
  SearchTimer.stop();
  if (Call.size() < 3) {
    FSearchCall.clear();
    if (FThread) {
      FThread->Terminate();
    }
    if (OnClear) {
      OnClear();
    }
    return;
  }
  FSearchCall = Call;
  FKind = Kind;
  SearchTimer.start();
}

void TPrevQSOSearch::SearchTimerTimer()
{
  if (Running()) {
    FThread->Terminate();
    return;
  }
  SearchTimer.stop();
  FThread.reset();
  if (FSearchCall.isEmpty() || !FSource.Compose || !FSource.DatabaseFile) {
    return;
  }
  if (OnFinding) {
    OnFinding(FSearchCall);
  }
  FThread = std::make_unique<TLogDataThread>(this, FSource.DatabaseFile(), FSource.Compose(FSearchCall, FKind),
                                             FSearchCall, [this](TPrevQSOResult& Result) {
                                               if (OnResult) {
                                                 OnResult(Result);
                                               }
                                             });
}

// ---- TPrevQSOModel

void TPrevQSOModel::SetResult(TPrevQSOResult Result)
{
  beginResetModel();
  FResult = std::move(Result);
  FOpen = FResult.Error.isEmpty();
  endResetModel();
}

void TPrevQSOModel::Clear()
{
  beginResetModel();
  FResult = TPrevQSOResult();
  FOpen = false;
  endResetModel();
}

QVariant TPrevQSOModel::FieldValue(int Row, const QString& FieldName) const
{
  const int column = int(FResult.Fields.indexOf(FieldName));
  if (column < 0 || Row < 0 || Row >= int(FResult.Rows.size())) {
    return QVariant();
  }
  return FResult.Rows[size_t(Row)][size_t(column)];
}

int TPrevQSOModel::RowOfKey(qint64 Key) const
{
  for (int row = 0; row < rowCount(); ++row) {
    if (FieldValue(row, QStringLiteral("KeyField")).toLongLong() == Key) {
      return row;
    }
  }
  return -1;
}

void TPrevQSOModel::Sort(int Column, bool Ascending)
{
  if (Column < 0 || Column >= columnCount()) {
    return;
  }
  beginResetModel();
  std::vector<std::vector<QVariant>>& rows = FResult.Rows;
  if (!Ascending) {
    std::reverse(rows.begin(), rows.end());
  }
  const size_t column = size_t(Column);
  std::stable_sort(rows.begin(), rows.end(), [column, Ascending](const auto& A, const auto& B) {
    const QPartialOrdering order = QVariant::compare(A[column], B[column]);
    return Ascending ? order == QPartialOrdering::Less : order == QPartialOrdering::Greater;
  });
  endResetModel();
}

int TPrevQSOModel::rowCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : int(FResult.Rows.size());
}

int TPrevQSOModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : int(FResult.Fields.size());
}

QVariant TPrevQSOModel::data(const QModelIndex& Index, int Role) const
{
  if (Role != Qt::DisplayRole || !Index.isValid()) {
    return QVariant();
  }
  const QVariant value = FResult.Rows[size_t(Index.row())][size_t(Index.column())];
  if (value.isNull()) {
    return QString();
  }
  const TFieldType type = GetFieldTagDataType(FResult.Fields[Index.column()]);
  switch (type) {
    case ftDate:
      return FormatDateSerial(value.toDouble());
    case ftTime:
      return FormatTimeSerial(value.toDouble());
    case ftBoolean:
      return value.toInt() != 0 ? QStringLiteral("X") : QString();
    default:
      return value;
  }
}

QVariant TPrevQSOModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal || Section < 0 || Section >= FResult.Fields.size()) {
    return QAbstractTableModel::headerData(Section, Orientation, Role);
  }
  return FResult.Fields[Section];
}

QString PrevQSOFrameCaption(const QString& LogName, bool Open, int Count)
{
  if (!Open) {
    return QStringLiteral("Log ") + LogName;
  }
  return QStringLiteral("Log %1 - QSOs (%2 QSOs)").arg(LogName).arg(Count);
}
