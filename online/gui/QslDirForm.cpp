/*
 * Asks a web directory for the QSL managers of one call and lists the answer in a three-column
 * grid. SearchButtonClick only arms a timer; its handler starts the page thread once the previous
 * one has finished, and ShowPage fills the grid from the parsed answer. InsertButtonClick takes
 * the manager of the selected row to the QSO entry and to the log's current QSO. Changing the call
 * text puts the grid back to its header and placeholder row, which removes the managers listed for
 * the earlier text.
 */
#include "online/gui/QslDirForm.h"

#include "Utils/GlobalTypes.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/StringGridQZ.h"
#include "logstore/LogDataModule.h"
#include "online/CallbookLookup.h"
#include "online/DXInfoPages.h"
#include "online/QslManagers.h"
#include "online/gui/QSLInfoDeForm.h"
#include "online/gui/SearchInInternetForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString cTitle = QStringLiteral("QSL direct addresses");

// Becomes null by itself when the window is destroyed, so QslDirForm() returns null then and not a
// stale pointer.
QPointer<TQslDirForm> GQslDirForm;

// Via of the log's current QSO becomes Manager when that QSO is Call's.
void SetCurrentQSOVia(TLogDataModule* Module, const QString& Call, const QString& Manager)
{
  TLogDataModule* module = Module;
  if (module == nullptr || module->RecNo() < 0) {
    return;
  }
  const TLogField* call = module->LogDataSet.FindField(QStringLiteral("Call"));
  const TLogField* key = module->LogDataSet.FindField(QStringLiteral("KeyField"));
  // The match is exact, so a current QSO with another call, or a log without these two columns, is
  // left untouched.
  if (call == nullptr || key == nullptr || call->AsString() != Call) {
    return;
  }
  QString error;
  // A negative result means failure, with the reason in error; the key limits the write to the one
  // current QSO.
  if (WriteManagersToLog(module->LogConnection, module->LogName(), {{Call.toUpper(), Manager}},
                         key->Value().toLongLong(), error) < 0) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  // The write went through the connection and not through the data set, which is therefore opened
  // again.
  module->LogDataSetOpenAndSort(true);
}

}  // namespace

TQslDirForm* QslDirForm()
{
  return GQslDirForm.data();
}

TQslDirForm::TQslDirForm(TOnlineWindowHost& Host, QWidget* Parent)
    : TDXInfoForm(Host, QStringLiteral("QslDirForm"), cTitle, Parent)
{
  GQslDirForm = this;
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Call:"), central));
  CallEdit = new QLineEdit(central);
  CallEdit->setObjectName(QStringLiteral("CallEdit"));
  Host.InstallCallKeyFilter(*CallEdit);
  // textChanged fires for setText as well as for typing. ManagersGrid does not exist yet at this
  // point, so the text must not change before the grid is created below.
  connect(CallEdit, &QLineEdit::textChanged, this, &TQslDirForm::ResetGrid);
  row->addWidget(CallEdit);
  SearchButton = new QPushButton(QStringLiteral("Find"), central);
  SearchButton->setObjectName(QStringLiteral("SearchButton"));
  SearchButton->setAutoDefault(false);
  connect(SearchButton, &QPushButton::clicked, this, &TQslDirForm::SearchButtonClick);
  row->addWidget(SearchButton);
  layout->addLayout(row);
  ManagersGrid = new TStringGridQZ(central);
  ManagersGrid->setObjectName(QStringLiteral("ManagersGrid"));
  ManagersGrid->SetColCount(3);
  ManagersGrid->horizontalHeader()->hide();
  ManagersGrid->verticalHeader()->hide();
  ManagersGrid->horizontalHeader()->setStretchLastSection(true);
  ManagersGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ManagersGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ManagersGrid->setColumnWidth(0, 130);
  connect(ManagersGrid, &QTableWidget::cellDoubleClicked, this, &TQslDirForm::InsertButtonClick);
  layout->addWidget(ManagersGrid, 1);
  InsertButton = new QPushButton(QStringLiteral("Insert selected manager to log"), central);
  InsertButton->setObjectName(QStringLiteral("InsertButton"));
  InsertButton->setAutoDefault(false);
  connect(InsertButton, &QPushButton::clicked, this, &TQslDirForm::InsertButtonClick);
  layout->addWidget(InsertButton);
  setCentralWidget(central);
  // The timer repeats, so it polls every 10 ms until SearchTimerTimer can start the thread and
  // stops it.
  SearchTimer.setInterval(10);
  connect(&SearchTimer, &QTimer::timeout, this, &TQslDirForm::SearchTimerTimer);
  ResetGrid();
  resize(380, 320);
  RestoreState();
}

TQslDirForm::~TQslDirForm()
{
  // The timer goes first so that it can start no further thread. The thread is freed next, while
  // the grid that its callback writes to still exists.
  SearchTimer.stop();
  FThread.reset();
}

void TQslDirForm::ResetGrid()
{
  ManagersGrid->SetRowCount(2);
  ManagersGrid->SetFixedRows(1);
  // Indexed by row first, whereas SetCells takes the column first.
  const QStringList rows[] = {{QStringLiteral("Manager"), QStringLiteral("Year"), QStringLiteral("Info by")},
                              {cManagerNotFound, QString(), QString()}};
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      ManagersGrid->SetCells(col, row, rows[row][col]);
    }
  }
  ManagersGrid->SetRow(1);
}

void TQslDirForm::showEvent(QShowEvent* Event)
{
  TDXInfoForm::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  // setText emits textChanged only when the text differs; this reset covers the case where the box
  // already holds the active call.
  ResetGrid();
  CallEdit->setText(ActiveCall().Call());
  if (!CallEdit->text().isEmpty()) {
    SearchButtonClick();
  }
}

void TQslDirForm::SearchButtonClick()
{
  // Drops a search still waiting for its turn; a thread already running is not stopped here.
  SearchTimer.stop();
  ResetGrid();
  // At least three characters are needed after trimming: "R1" only resets the grid, "R1A" starts a
  // look-up.
  if (CallEdit->text().trimmed().size() > 2) {
    SearchTimer.start();
  }
}

void TQslDirForm::SearchTimerTimer()
{
  if (!FreeThreadIfFinished(FThread)) {
    return;  // the running look-up ends first; the timer fires again
  }
  SearchTimer.stop();
  // Read now and not at the click, so the look-up uses what the box holds when the thread can
  // start.
  const QString call = CallEdit->text().trimmed();
  // The call is captured by value, so the answer is parsed for the call that was asked even if the
  // box has changed since.
  FThread = std::make_unique<TGetPageThread>(QslDirURL(QslDirAddress(), call), ProgressHandle(), ShowInternetErrors(),
                                             [this, call](const QString& Page) { ShowPage(call, Page); });
  FThread->Start();
}

void TQslDirForm::ShowPage(const QString& Call, const QString& Page)
{
  std::vector<TQslDirManager> managers;
  // An unreadable answer changes only the caption; the grid keeps its rows.
  if (!ParseQslDirPage(Page, Call, managers)) {
    SetCaption(QStringLiteral("Wrong answer!"));
    return;
  }
  // Also takes back the caption that an earlier wrong answer left.
  SetCaption(cTitle);
  ResetGrid();
  ManagersGrid->setUpdatesEnabled(false);
  // With no managers the two rows from ResetGrid stay, so the "not found" row is what the user
  // sees.
  if (!managers.empty()) {
    ManagersGrid->SetRowCount(int(managers.size()) + 1);
  }
  for (int i = 0; i < int(managers.size()); ++i) {
    const TQslDirManager& manager = managers[size_t(i)];
    ManagersGrid->SetCells(0, i + 1, manager.Manager);
    ManagersGrid->SetCells(1, i + 1, manager.Year);
    ManagersGrid->SetCells(2, i + 1, manager.InfoBy);
  }
  // Selects the last row: three managers give four rows and row 3 is chosen; none gives two rows
  // and the placeholder in row 1.
  ManagersGrid->SetRow(ManagersGrid->RowCount() - 1);
  ManagersGrid->setUpdatesEnabled(true);
}

void TQslDirForm::InsertButtonClick()
{
  const int row = ManagersGrid->currentRow();
  // Row 0 is the header and -1 means no selection; both give an empty manager.
  const QString manager = row > 0 ? ManagersGrid->Cells(0, row) : QString();
  if (!IsInsertableManager(manager)) {
    return;
  }
  const QString call = CallEdit->text().trimmed();
  TCallbookEntry& entry = Host().Entry();
  QString entryCall;
  bool portable = false;
  // The entry gets the manager only while it holds the same call. The log's QSO is handled
  // separately below, so either, both or neither may change.
  if (entry.EntryCall(entryCall, portable) && entryCall == call) {
    entry.SetEntryField(cbfVia, manager, false);
  }
  SetCurrentQSOVia(Host().LogModule(), call, manager);
}

// Searches even when the box already holds Call.
void TQslDirForm::FollowActiveCall(const QString& Call)
{
  CallEdit->setText(Call);
  SearchButtonClick();
}

void RegisterQslDirForm(TOnlineWindowHost& Host)
{
  // The factory keeps a reference to Host, so Host must live as long as windows can be created
  // through it.
  RegisterFormClass(QStringLiteral("TQslDirForm"), [&Host](QWidget* Owner) { return new TQslDirForm(Host, Owner); });
}
