/*
 * Gives the page-downloading windows their common behaviour. TDXTableForm starts one page thread
 * when it is first shown; byte counts reach the status bar through TDownloadProgress, and the
 * finished page goes to the derived window's ShowPage, which fills a TRecordTableModel.
 * TDXInfoForm beneath it handles keys and the saved window place, and needs RestoreState called
 * once the child widgets exist.
 */
#include "online/gui/DXInfoWindow.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "online/CallbookLookup.h"
#include "online/DXInfoPages.h"
#include "online/gui/SearchInInternetForm.h"
#include "refdata/CountryLookup.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>

QString WorkedStatus(const TStatistic* Statistic, const QStringList& Calls, QString& Country)
{
  Country.clear();
  for (const QString& call : Calls) {
    TCountryData data;
    GetCountryDataForCall(call, TodayDayNumber(), data);
    // The first call with a main prefix decides; later calls are not looked at, even if their
    // status would differ.
    if (!data.MainPref.isEmpty()) {
      Country = data.MainPref;
      break;
    }
  }
  if (Country.isEmpty()) {
    Country = QStringLiteral("???");
    return QString();
  }
  if (Statistic == nullptr) {
    return QString();
  }
  static const char* const texts[] = {"New", "Wkd", "Cfm"};
  // The statistic's value is used directly as an index, so it must lie between 0 and 2: 1 gives
  // "Wkd".
  return QLatin1String(texts[Statistic->AreaStatistic(Country)]);
}

// ---------------------------------------------------------------- model

TRecordTableModel::TRecordTableModel(const QStringList& Columns, QObject* Parent)
    : QAbstractTableModel(Parent), FColumns(Columns)
{
}

// A reset makes attached views drop their selection and read everything again.
void TRecordTableModel::SetRows(std::vector<QStringList> Rows)
{
  beginResetModel();
  FRows = std::move(Rows);
  endResetModel();
}

void TRecordTableModel::AppendRow(const QStringList& Row)
{
  // The new row's index is the old row count: with three rows it is 3. The views must be told
  // before the vector grows.
  const int at = static_cast<int>(FRows.size());
  beginInsertRows(QModelIndex(), at, at);
  FRows.push_back(Row);
  endInsertRows();
}

void TRecordTableModel::RemoveRow(int Row)
{
  if (Row < 0 || Row >= rowCount()) {
    return;
  }
  beginRemoveRows(QModelIndex(), Row, Row);
  FRows.erase(FRows.begin() + Row);
  endRemoveRows();
}

void TRecordTableModel::SetCell(int Row, int Column, const QString& Value)
{
  if (Row < 0 || Row >= rowCount() || Column < 0 || Column >= columnCount()) {
    return;
  }
  QStringList& cells = FRows[static_cast<size_t>(Row)];
  // A row may hold fewer cells than there are columns. Setting column 4 of a row with two cells
  // first pads it to five, since indexing a QStringList past its end is not allowed.
  while (cells.size() <= Column) {
    cells.append(QString());
  }
  cells[Column] = Value;
  emit dataChanged(index(Row, Column), index(Row, Column));
}

QString TRecordTableModel::Cell(int Row, int Column) const
{
  return Row >= 0 && Row < rowCount() ? FRows[static_cast<size_t>(Row)].value(Column) : QString();
}

int TRecordTableModel::rowCount(const QModelIndex& Parent) const
{
  // Cells have no children, so a valid parent has no rows; the same holds for columns.
  return Parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TRecordTableModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TRecordTableModel::data(const QModelIndex& Index, int Role) const
{
  if (Role != Qt::DisplayRole && Role != Qt::ToolTipRole) {
    return QVariant();
  }
  // The tooltip repeats the cell's text, which helps where a narrow column cuts it off.
  return Cell(Index.row(), Index.column());
}

QVariant TRecordTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Role != Qt::DisplayRole) {
    return QVariant();
  }
  return Orientation == Qt::Horizontal ? QVariant(FColumns.value(Section)) : QVariant(Section + 1);
}

// ---------------------------------------------------------------- progress

TDownloadProgress::TDownloadProgress(QObject* Parent) : QObject(Parent)
{
  FHandle = MessageBus::AllocateHandle(this);
}

TDownloadProgress::~TDownloadProgress()
{
  if (FHandle != 0) {
    MessageBus::DeallocateHandle(FHandle);
  }
}

bool TDownloadProgress::event(QEvent* Event)
{
  // Every bus message ends here, also one with another number; all other events go to QObject.
  if (Event->type() != TBusMessageEvent::EventType()) {
    return QObject::event(Event);
  }
  const auto* message = static_cast<TBusMessageEvent*>(Event);
  if (message->Msg == cHTTPDownloadMessage) {
    emit Progress(QStringLiteral("Download: ") + QString::number(message->LParam) + QStringLiteral(" bytes"));
  }
  return true;
}

// ---------------------------------------------------------------- windows

TDXInfoForm::TDXInfoForm(TOnlineWindowHost& Host, const QString& Name, const QString& Caption, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FHost(Host)
{
  setObjectName(Name);
  setAttribute(Qt::WA_DeleteOnClose);
  SetCaption(Caption);
  StatusBar = new QLabel(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->addWidget(StatusBar, 1);
  FProgress = new TDownloadProgress(this);
  connect(FProgress, &TDownloadProgress::Progress, StatusBar, &QLabel::setText);
}

TDXInfoForm::~TDXInfoForm()
{
  // The derived part of the window is already gone here, but its child widgets are still alive.
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, {});
}

void TDXInfoForm::RestoreState()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, {}, [this](QAction* Item) { ToggleStayOnTop(this, Item); });
  installEventFilter(this);
  // Only children that exist now get the key filter; a widget added later would miss Enter and the
  // main window's keys.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->installEventFilter(this);
  }
}

TWindowHandle TDXInfoForm::ProgressHandle() const
{
  return FProgress->Handle();
}

bool TDXInfoForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() != QEvent::KeyPress) {
    return TCaptionPanelForm::eventFilter(Watched, Event);
  }
  auto* key = static_cast<QKeyEvent*>(Event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    Search();
    return true;
  }
  // Shift alone does not make a command, so plain typing stays in the window. A command the main
  // window declines is handled here as usual.
  const bool command = (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) ||
                       (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35);
  if (command && FHost.MainFormKeyDown(Watched, *key)) {
    return true;
  }
  return TCaptionPanelForm::eventFilter(Watched, Event);
}

void TDXInfoForm::closeEvent(QCloseEvent* Event)
{
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

TDXTableForm::TDXTableForm(TOnlineWindowHost& Host, const QString& Name, const QString& Caption,
                           const QStringList& Columns, QWidget* Parent)
    : TDXInfoForm(Host, Name, Caption, Parent)
{
  Model = new TRecordTableModel(Columns, this);
  DXInfoGrid = new QTableView(this);
  DXInfoGrid->setObjectName(QStringLiteral("DXInfoGrid"));
  DXInfoGrid->setModel(Model);
  DXInfoGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DXInfoGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DXInfoGrid->verticalHeader()->setDefaultSectionSize(DXInfoGrid->fontMetrics().height() + 6);
  DXInfoGrid->horizontalHeader()->setStretchLastSection(true);
  setCentralWidget(DXInfoGrid);
}

TDXTableForm::~TDXTableForm()
{
  // The thread's callback holds `this` and calls ShowPage, so the thread goes first, while the
  // table and the progress receiver still exist.
  FGetThread.reset();
}

void TDXTableForm::showEvent(QShowEvent* Event)
{
  TDXInfoForm::showEvent(Event);
  RestoreFormStyleState(this, ViewIniFile());
  // The thread object is kept after the download, so hiding and showing the window again does not
  // fetch the page a second time.
  if (FGetThread) {
    return;
  }
  FGetThread = std::make_unique<TGetPageThread>(PageURL(), ProgressHandle(), ShowInternetErrors(),
                                                [this](const QString& Page) { ShowPage(Page); });
  FGetThread->Start();
}
