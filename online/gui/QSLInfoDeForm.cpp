/*
 * Looks up the QSL managers of the selected QSOs and stores those found in the log or the user
 * database. A search reads the distinct calls, adds a row for each new one and queues a page
 * request for it; the parsed answer later fills that row's manager. The two insert buttons collect
 * the filled rows and hand them to free functions that do the SQL in one transaction and report
 * errors as text. Answers reach the window through its global pointer, so a row or the whole
 * window may be gone by then.
 */
#include "online/gui/QSLInfoDeForm.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "logstore/DataBaseModule.h"
#include "logstore/FieldTags.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogTables.h"
#include "online/CallbookLookup.h"
#include "online/DXInfoPages.h"
#include "online/QslManagers.h"
#include "refdata/CountryLookup.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString cTitle = QStringLiteral("QSLInfo.de search");

QPointer<TQSLInfoDeForm> GQSLInfoDeForm;

// The log's quoted name, or empty with Error when it is no log name.
QString QuotedLog(const QString& LogName, QString& Error)
{
  // A table name can't be a bound parameter and has to be joined into the SQL text, so it is
  // checked and quoted first. Callers take an empty result as failure.
  if (!IsValidLogName(LogName)) {
    Error = QStringLiteral("Wrong log name: ") + LogName;
    return QString();
  }
  return QuoteSqlName(LogName);
}

QString CleanManager(const QString& Manager)
{
  return CleanPageText(Manager).trimmed();
}

// The manager as the log's Via field holds it.
QString ViaValue(const QString& Manager)
{
  // A size of zero or less sets no limit. The text is cleaned before the cut, so characters that
  // cleaning removes don't use up the field: with size 10, twelve cleaned characters keep their
  // first 10.
  const int size = GetFieldTagSize(QStringLiteral("Via"));
  return size > 0 ? CleanManager(Manager).left(size) : CleanManager(Manager);
}

}  // namespace

bool SelectedCalls(TSqlConnection& Log, const QString& LogName, QStringList& Calls, QString& Error)
{
  // Cleared first, so calls of an earlier query never mix in. A query that fails midway can leave
  // some calls here, so go by the return value; true with an empty list means that no QSO is
  // selected.
  Calls.clear();
  const QString log = QuotedLog(LogName, Error);
  if (log.isEmpty()) {
    return false;
  }
  try {
    TSqlStatement query = Log.Prepare(QStringLiteral("SELECT DISTINCT Call FROM ") + log +
                                      QStringLiteral(" WHERE SelectField = :Sel ORDER BY Call"));
    query.Bind(QStringLiteral(":Sel"), true);
    while (query.Step()) {
      Calls.append(query.ColumnText(0));
    }
  } catch (const TSqlError& E) {
    Error = E.Text();
    return false;
  }
  return true;
}

int WriteManagersToLog(TSqlConnection& Log, const QString& LogName, const QHash<QString, QString>& ManagerOfCall,
                       qint64 KeyField, QString& Error)
{
  const QString log = QuotedLog(LogName, Error);
  if (log.isEmpty()) {
    return -1;
  }
  int count = 0;
  try {
    // Commit is reached only after the last update has run. An error jumps past it to the catch,
    // which is how a failure leaves the log as it was.
    TSqlTransaction transaction(Log);
    // KeyField 0 and above picks that single QSO; a negative one, such as the -1 of
    // InsertInLogButtonClick, picks the selected QSOs.
    const QString where = KeyField >= 0 ? QStringLiteral("KeyField = :Key") : QStringLiteral("SelectField = :Sel");
    TSqlStatement query =
        Log.Prepare(QStringLiteral("SELECT KeyField, Call FROM ") + log + QStringLiteral(" WHERE ") + where);
    if (KeyField >= 0) {
      query.Bind(QStringLiteral(":Key"), KeyField);
    } else {
      query.Bind(QStringLiteral(":Sel"), true);
    }
    // Prepared once and reset for each QSO. It changes Via only, which the running SELECT doesn't
    // filter on, so the rows still to come stay in its result.
    TSqlStatement update =
        Log.Prepare(QStringLiteral("UPDATE ") + log + QStringLiteral(" SET Via = :Via WHERE KeyField = :Key"));
    while (query.Step()) {
      // The keys of ManagerOfCall have to be in upper case, since the QSO's call is raised before
      // the look-up. A call without an entry gives an empty text, and that QSO keeps the Via it
      // has.
      const QString via = ViaValue(ManagerOfCall.value(query.ColumnText(1).toUpper()));
      if (via.isEmpty()) {
        continue;
      }
      update.Reset();
      update.Bind(QStringLiteral(":Via"), via);
      update.Bind(QStringLiteral(":Key"), query.ColumnInt64(0));
      update.Execute();
      // Counts updates run, so a QSO that already had this manager counts too.
      ++count;
    }
    transaction.Commit();
  } catch (const TSqlError& E) {
    Error = E.Text();
    return -1;
  }
  return count;
}

bool SaveManagersToUserDatabase(TSqlConnection& User, const std::vector<std::pair<QString, QString>>& Managers,
                                double Today, QString& Error)
{
  try {
    TSqlTransaction transaction(User);
    // The cast sorts by number even where ToDate is held as text; as text, 9 would come after 10.
    // The latest period therefore comes last in found.
    TSqlStatement periods = User.Prepare(
        QStringLiteral("SELECT KeyField, Manager, FromDate, ToDate FROM QSLManagers WHERE DXCall = :DXCall "
                       "ORDER BY CAST(ToDate AS INTEGER)"));
    TSqlStatement extend = User.Prepare(QStringLiteral("UPDATE QSLManagers SET ToDate = :Today WHERE KeyField = :Key"));
    // A new period starts and ends on the same day: :Today stands twice in the statement but is
    // one parameter, bound once.
    TSqlStatement insert = User.Prepare(QStringLiteral(
        "INSERT INTO QSLManagers (DXCall, Manager, FromDate, ToDate) VALUES (:DXCall, :Manager, :Today, :Today)"));
    for (const auto& [call, manager] : Managers) {
      std::vector<TManagerPeriod> found;
      periods.Reset();
      periods.Bind(QStringLiteral(":DXCall"), call);
      while (periods.Step()) {
        found.push_back(
            {periods.ColumnInt64(0), periods.ColumnText(1), periods.ColumnDouble(2), periods.ColumnDouble(3)});
      }
      // A negative key means that no period can be extended. For example, a manager found on day
      // 100 is stored as 100 to 100; found again on day 105, the same row becomes 100 to 105.
      const qint64 key = PeriodToExtend(found, manager);
      TSqlStatement& change = key >= 0 ? extend : insert;
      change.Reset();
      // Both statements have a :Today, so it is bound before the branch; the other parameters
      // differ.
      change.Bind(QStringLiteral(":Today"), Today);
      if (key >= 0) {
        change.Bind(QStringLiteral(":Key"), key);
      } else {
        change.Bind(QStringLiteral(":DXCall"), call);
        change.Bind(QStringLiteral(":Manager"), CleanManager(manager));
      }
      change.Execute();
    }
    transaction.Commit();
  } catch (const TSqlError& E) {
    Error = E.Text();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- window

TQSLInfoDeForm* QSLInfoDeForm()
{
  return GQSLInfoDeForm.data();
}

TQSLInfoDeForm::TQSLInfoDeForm(TOnlineWindowHost& Host, QWidget* Parent)
    : TDXInfoForm(Host, QStringLiteral("QSLInfoDeForm"), cTitle, Parent),
      GetThreadList(std::make_unique<TRunThreadsQueue>())
{
  GQSLInfoDeForm = this;
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  ManagersTable = new TRecordTableModel({QStringLiteral("Call"), QStringLiteral("Manager")}, this);
  ManagersGrid = new QTableView(central);
  ManagersGrid->setObjectName(QStringLiteral("ManagersGrid"));
  ManagersGrid->setModel(ManagersTable);
  ManagersGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ManagersGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  ManagersGrid->setColumnWidth(0, 120);
  ManagersGrid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(ManagersGrid, 1);
  // Each entry ties a member pointer to its object name, caption and handler. The order here is
  // the order of the buttons below the grid.
  const std::tuple<QPushButton**, const char*, const char*, void (TQSLInfoDeForm::*)()> buttons[] = {
      {&SearchButton, "SearchButton", "Search manager for selected QSO", &TQSLInfoDeForm::SearchButtonClick},
      {&InsertInDatabaseButton, "InsertInDatabaseButton", "Insert managers in local Database",
       &TQSLInfoDeForm::InsertInDatabaseButtonClick},
      {&InsertInLogButton, "InsertInLogButton", "Insert managers in log for selected QSO",
       &TQSLInfoDeForm::InsertInLogButtonClick},
  };
  for (const auto& [button, name, caption, handler] : buttons) {
    *button = new QPushButton(QLatin1String(caption), central);
    (*button)->setObjectName(QLatin1String(name));
    (*button)->setAutoDefault(false);
    connect(*button, &QPushButton::clicked, this, handler);
    layout->addWidget(*button);
  }
  // The caption shows the queue's count whenever a look-up starts, and the other callback puts the
  // plain title back when one ends. Both hold this, so the queue must not outlive the window.
  GetThreadList->OnStartNextThread = [this](TRunThreadsQueue* Sender) {
    SetCaption(QStringLiteral("Waiting for search calls: ") + QString::number(Sender->ThreadsCount()));
  };
  GetThreadList->OnEndWorkedThread = [this](TRunThreadsQueue*) { SetCaption(cTitle); };
  setCentralWidget(central);
  resize(360, 420);
  RestoreState();
}

TQSLInfoDeForm::~TQSLInfoDeForm()
{
  // The queue goes first, while the whole window still exists, because its callbacks set the
  // caption through this.
  GetThreadList.reset();
}

// Compares the calls exactly, case included, and gives -1 when no row matches.
int TQSLInfoDeForm::RowOfCall(const QString& Call) const
{
  for (int row = 0; row < ManagersTable->rowCount(); ++row) {
    if (ManagersTable->Cell(row, 0) == Call) {
      return row;
    }
  }
  return -1;
}

void TQSLInfoDeForm::SearchButtonClick()
{
  TLogDataModule* module = Host().LogModule();
  if (module == nullptr) {
    return;
  }
  QStringList calls;
  QString error;
  if (!SelectedCalls(module->LogConnection, module->LogName(), calls, error)) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  SearchCalls(calls);
}

void TQSLInfoDeForm::SearchCalls(const QStringList& Calls)
{
  for (const QString& call : Calls) {
    // A call with a row is skipped even if its manager is still empty. With three calls listed and
    // five selected, including those three, only two look-ups are queued; to ask again for a call,
    // its row has to be deleted first.
    if (call.isEmpty() || RowOfCall(call) >= 0) {
      continue;
    }
    // The row has to exist before the answer comes, as SetManager fills rows but adds none.
    ManagersTable->AppendRow({call, QString()});
    // Holds the call by value and asks QSLInfoDeForm() for the window instead of keeping this, so
    // an answer that comes after the window is gone is dropped.
    auto onPage = [call](const QString& Page) {
      const QString manager = ParseQSLInfoDeAnswer(Page);
      if (!manager.isEmpty() && QSLInfoDeForm() != nullptr) {
        QSLInfoDeForm()->SetManager(call, manager);
      }
    };
    GetThreadList->Add(
        std::make_unique<TGetPageThread>(QSLInfoDeURL(QSLInfoDeAddress(), call), 0, ShowInternetErrors(), onPage),
        true);
  }
}

void TQSLInfoDeForm::SetManager(const QString& Call, const QString& Manager)
{
  const int row = RowOfCall(Call);
  // The first answer stands: a filled manager is not replaced. An answer for a row deleted in the
  // meantime finds no row and is dropped.
  if (row >= 0 && ManagersTable->Cell(row, 1).isEmpty()) {
    ManagersTable->SetCell(row, 1, Manager);
  }
}

std::vector<std::pair<QString, QString>> TQSLInfoDeForm::FoundManagers() const
{
  std::vector<std::pair<QString, QString>> found;
  for (const QStringList& row : ManagersTable->Rows()) {
    if (!row.value(1).isEmpty()) {
      found.emplace_back(row.value(0), row.value(1));
    }
  }
  return found;
}

void TQSLInfoDeForm::InsertInLogButtonClick()
{
  TLogDataModule* module = Host().LogModule();
  const auto found = FoundManagers();
  if (module == nullptr || found.empty()) {
    return;
  }
  QHash<QString, QString> managerOfCall;
  for (const auto& [call, manager] : found) {
    // WriteManagersToLog looks calls up in upper case, so the keys are raised here. Where two rows
    // differ only in case, the later manager wins.
    managerOfCall.insert(call.toUpper(), manager);
  }
  QString error;
  // The QSOs selected now are written, not those selected at the search; those whose call has no
  // manager here stay unchanged.
  if (WriteManagersToLog(module->LogConnection, module->LogName(), managerOfCall, -1, error) < 0) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  // Reopened only after a write that succeeded, so that the log's data set reads the new Via
  // values.
  module->LogDataSetOpenAndSort(true);
}

void TQSLInfoDeForm::InsertInDatabaseButtonClick()
{
  TDataBaseModule* data = DataBaseModule();
  const auto found = FoundManagers();
  if (data == nullptr || !data->UserDataBaseConnection.IsOpen() || found.empty()) {
    return;
  }
  QString error;
  if (!SaveManagersToUserDatabase(data->UserDataBaseConnection, found, TodayDayNumber(), error)) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

bool TQSLInfoDeForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == ManagersGrid && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    // Every press of Delete on the grid ends here, but only with Ctrl does it remove a row; other
    // keys go on to the base class.
    if (key->key() == Qt::Key_Delete) {
      if (key->modifiers() & Qt::ControlModifier) {
        DeleteSelectedRow();
      }
      return true;
    }
  }
  return TDXInfoForm::eventFilter(Watched, Event);
}

void TQSLInfoDeForm::DeleteSelectedRow()
{
  // Without a current row the index gives -1, and the question isn't asked.
  const int row = ManagersGrid->currentIndex().row();
  if (row >= 0 && MSG(QStringLiteral("Are you sure?"), QStringLiteral("Delete"), mbOKCancel) == idOK) {
    ManagersTable->RemoveRow(row);
  }
}

void RegisterQSLInfoDeForm(TOnlineWindowHost& Host)
{
  // Host is captured by reference and has to outlive the registration.
  RegisterFormClass(QStringLiteral("TQSLInfoDeForm"),
                    [&Host](QWidget* Owner) { return new TQSLInfoDeForm(Host, Owner); });
}
