#pragma once
// The search behind one frame of the previous-QSO window: `TLogDataThread`
// runs one log query on a thread and a connection of its own, and
// `TPrevQSOSearch` keeps a frame to at most one running query, started by
// its 100 ms search timer after the last call typed. Results reach the
// frame queued on its (main) thread, never after the receiver is gone nor
// from a query that was asked to end. The query text is composed on the
// main thread (the log data module lives there); the thread only reads.

#include "ui/GridHelpers.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The rows a previous-QSO query found, its column names, or the error that
// stopped it.
struct TPrevQSOResult {
  QString Call;
  QStringList Fields;
  std::vector<std::vector<QVariant>> Rows;
  QString Error;
};

// The search kind of a frame: exact when the entry's call came from a spot
// and "Full compliance if Call from Spots" is checked, else the checked
// mask item.
TCallMaskType PrevQSOSearchKind(TCallMaskType Checked, bool ExactIfFromSpot, bool CallFromSpot);

// " ORDER BY <field> ASC|DESC" for a log field (then DateQSO and TimeQSO);
// a field the log lacks and TimeQSO become DateQSO.
QString PrevQSOOrderBy(const QString& SortField, bool Ascending);

class TLogDataThread {
public:
  using TDelivery = std::function<void(TPrevQSOResult& Result)>;

  // Opens DatabaseFile read-only on its own thread, runs Select and hands
  // the rows to Deliver queued on Receiver's thread unless terminated.
  TLogDataThread(QObject* Receiver, const QString& DatabaseFile, const TLogSelectSQL& Select, const QString& Call,
                 TDelivery Deliver);
  // Terminates and waits for the thread.
  ~TLogDataThread();
  TLogDataThread(const TLogDataThread&) = delete;
  TLogDataThread& operator=(const TLogDataThread&) = delete;

  void Terminate() { *FTerminated = true; }
  bool Finished() const { return FFinished; }

private:
  void Execute(QObject* Receiver, QString DatabaseFile, TLogSelectSQL Select, QString Call, TDelivery Deliver);

  std::shared_ptr<std::atomic<bool>> FTerminated = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> FFinished{false};
  std::thread FThread;
};

// What a frame's search needs from the program: the query of a call and
// kind (main thread) and the log database file.
struct TPrevQSOSource {
  std::function<TLogSelectSQL(const QString& Call, TCallMaskType Kind)> Compose;
  std::function<QString()> DatabaseFile;
};

class TPrevQSOSearch : public QObject {
public:
  explicit TPrevQSOSearch(TPrevQSOSource Source, QObject* Parent = nullptr);
  ~TPrevQSOSearch() override;

  // Steps of a new search: a call shorter than 3 characters clears the
  // frame at once; another is kept and the timer started.
  void StartSearch(const QString& Call, TCallMaskType Kind);
  // The timer's tick: a new query when the last one has ended, else the
  // running one is asked to end and the next tick tries again.
  void SearchTimerTimer();
  bool Running() const { return FThread && !FThread->Finished(); }
  QString SearchCall() const { return FSearchCall; }

  std::function<void()> OnClear;
  std::function<void(const QString& Call)> OnFinding;
  std::function<void(TPrevQSOResult& Result)> OnResult;

  QTimer SearchTimer;

private:
  TPrevQSOSource FSource;
  QString FSearchCall;
  TCallMaskType FKind = cmtAtBegin;
  std::unique_ptr<TLogDataThread> FThread;
};

// The rows of a previous-QSO query as a read-only table.
class TPrevQSOModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetResult(TPrevQSOResult Result);
  void Clear();
  bool IsOpen() const { return FOpen; }
  const TPrevQSOResult& Result() const { return FResult; }
  // The row's value of a field; null when the field is not there.
  QVariant FieldValue(int Row, const QString& FieldName) const;
  // The row whose KeyField is Key; -1 when none is.
  int RowOfKey(qint64 Key) const;
  // Sorts the rows by a column; rows of equal values keep the order of
  // the query (by date and time), reversed when descending.
  void Sort(int Column, bool Ascending);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
  TPrevQSOResult FResult;
  bool FOpen = false;
};

// "Log <log> - QSOs (<n> QSOs)" with an open result, else "Log <log>".
QString PrevQSOFrameCaption(const QString& LogName, bool Open, int Count);
