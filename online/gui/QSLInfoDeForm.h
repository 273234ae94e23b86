#pragma once
// `TQSLInfoDeForm` ("QSLInfoDe"): the QSL-information service asked for the
// calls of all selected QSOs, one call after another; the managers found go
// into the selected QSOs' Via or into the user database's QSLManagers table.
// Writes into the log and the user database run in one transaction each, so
// a failure leaves them as they were. One window at a time. Main thread.

#include "online/gui/DXInfoWindow.h"
#include "platform/SqliteDatabase.h"

#include <QHash>

#include <memory>
#include <utility>

class QPushButton;
class TRunThreadsQueue;

// The distinct calls of the selected QSOs of the log LogName, in order.
// False with Error for a bad log name or a failed query.
bool SelectedCalls(TSqlConnection& Log, const QString& LogName, QStringList& Calls, QString& Error);
// Sets Via to the manager of the QSO's call (ManagerOfCall by call) for
// the selected QSOs, or with KeyField >= 0 for that QSO only; the manager is
// cleaned and cut to the field's size. One transaction; the count of QSOs
// changed, or -1 with Error (the log unchanged).
int WriteManagersToLog(TSqlConnection& Log, const QString& LogName, const QHash<QString, QString>& ManagerOfCall,
                       qint64 KeyField, QString& Error);
// Stores each (call, manager) found on Today: the latest period of the call
// is extended to Today when it has the same manager, else a new period
// starts. One transaction; false with Error (the table unchanged).
bool SaveManagersToUserDatabase(TSqlConnection& User, const std::vector<std::pair<QString, QString>>& Managers,
                                double Today, QString& Error);

class TQSLInfoDeForm : public TDXInfoForm {
  Q_OBJECT

public:
  explicit TQSLInfoDeForm(TOnlineWindowHost& Host, QWidget* Parent = nullptr);
  ~TQSLInfoDeForm() override;

  void SearchButtonClick();
  void InsertInLogButtonClick();
  void InsertInDatabaseButtonClick();
  // Adds a row for each call that has none and queues a look-up for each.
  void SearchCalls(const QStringList& Calls);
  // A look-up's answer: the call's empty manager takes it.
  void SetManager(const QString& Call, const QString& Manager);
  // The rows with a manager, in order.
  std::vector<std::pair<QString, QString>> FoundManagers() const;

  QTableView* ManagersGrid;
  TRecordTableModel* ManagersTable;
  QPushButton* SearchButton;
  QPushButton* InsertInDatabaseButton;
  QPushButton* InsertInLogButton;
  std::unique_ptr<TRunThreadsQueue> GetThreadList;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  int RowOfCall(const QString& Call) const;
  void DeleteSelectedRow();
};

TQSLInfoDeForm* QSLInfoDeForm();
void RegisterQSLInfoDeForm(TOnlineWindowHost& Host);
