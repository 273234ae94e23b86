/*
 * Shows the QSL-manager table in an editable grid and looks up the manager of a typed call. The
 * model holds the loaded rows in memory and writes an edit, insert or delete to the database
 * before it changes its own copy. A look-up ends in Reload, which narrows the grid to the found
 * row or, with a negative key, lists the whole table. The three imports differ only in the
 * questions they ask first; RunImport then carries them out and ends in Refresh. Refresh also
 * overwrites the call field with the active call, so a call typed before an import is gone
 * afterwards.
 */
#include "logstore/gui/ManagerForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "logstore/gui/SetupImportForms.h"
#include "platform/DateTime.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The order must match ColumnNames, and mcCount stays last because it sizes that array and the
// grid.
enum TManagerColumn { mcDXCall, mcManager, mcFromDate, mcToDate, mcInfo, mcCount };
// Used both as grid headers and as SQL column names in setData's UPDATE, so a header cannot be
// reworded here without breaking the edits.
const char* const ColumnNames[mcCount] = {"DXCall", "Manager", "FromDate", "ToDate", "Info"};

// A serial of 0 or less means "no date" and shows as an empty cell.
QString ShortDate(double Date)
{
  return Date > 0 ? QLocale().toString(SerialToDate(Date), QLocale::ShortFormat) : QString();
}

// A short-format date typed into the grid; 0 when it does not read.
double DateFromText(const QString& Text)
{
  const QDate date = QLocale().toDate(Text.trimmed(), QLocale::ShortFormat);
  return date.isValid() ? DateToSerial(date) : 0;
}

// Added = 12 and Updated = 3 give "New Rec  - 12" and "Edit Rec - 3" on separate lines.
QString CountsText(const TManagerImportCounts& Counts)
{
  return QStringLiteral("Convert:\r\nNew Rec  - ") + QString::number(Counts.Added) + QStringLiteral("\r\nEdit Rec - ") +
         QString::number(Counts.Updated);
}

// A wait-window step with the counts; true when the operator broke off.
bool ImportStep(const TManagerImportCounts& Counts)
{
  return ShowWaitForm(QStringLiteral("Base record: Add/Edit QSO : (") + QString::number(Counts.Added) + u'/' +
                          QString::number(Counts.Updated) + u')',
                      true);
}

// Returns an empty string when the operator cancels, which the callers test before they go on. The
// filter lets every file name through.
QString ChooseTextFile(QWidget* Parent)
{
  return QFileDialog::getOpenFileName(Parent, QStringLiteral("Import from file:"), QString(),
                                      QStringLiteral("Text file (*)"));
}

}  // namespace

// ---- The model ---------------------------------------------------------------

TQSLManagerModel::TQSLManagerModel(TSqlConnection& UserDataBase, QObject* Parent)
    : QAbstractTableModel(Parent), FUserDataBase(UserDataBase)
{
}

// The model reset drops the grid's selection, so a caller that wants a row selected must select it
// again afterwards.
void TQSLManagerModel::Reload(qint64 OnlyKey)
{
  beginResetModel();
  FRows.clear();
  TSqlStatement rows = FUserDataBase.Prepare(
      QStringLiteral("SELECT KeyField, DXCall, Manager, FromDate, ToDate, Info FROM QSLManagers") +
      (OnlyKey >= 0 ? QStringLiteral(" WHERE KeyField = ?") : QString()) +
      QStringLiteral(" ORDER BY DXCall, FromDate"));
  if (OnlyKey >= 0) {
    // The placeholder exists only in the one-row form of the query, hence the same condition as
    // above.
    rows.Bind(1, OnlyKey);
  }
  while (rows.Step()) {
    // Filled by position: the SELECT list and the fields of TRow must keep the same order.
    FRows.push_back({rows.ColumnInt64(0), rows.ColumnText(1), rows.ColumnText(2), rows.ColumnDouble(3),
                     rows.ColumnDouble(4), rows.ColumnText(5)});
  }
  endResetModel();
}

// Answers -1 for a row outside the loaded ones, including the -1 of an invalid index; DeleteRowAt
// relies on this as its range check.
qint64 TQSLManagerModel::KeyAt(int Row) const
{
  return Row >= 0 && Row < int(FRows.size()) ? FRows[size_t(Row)].Key : -1;
}

// Searches only the loaded rows, so a key that is in the table still gives -1 while the grid is
// narrowed to another row.
int TQSLManagerModel::RowOfKey(qint64 Key) const
{
  for (size_t i = 0; i < FRows.size(); ++i) {
    if (FRows[i].Key == Key) {
      return int(i);
    }
  }
  return -1;
}

// The database row comes first because its new key is what later edits and the deletion address it
// by. The row goes on top without a re-read; the next Reload sorts it by call and date.
void TQSLManagerModel::InsertEmptyRow()
{
  FUserDataBase.Execute(QStringLiteral("INSERT INTO QSLManagers (DXCall, Manager) VALUES ('', '')"));
  const qint64 key = FUserDataBase.LastInsertRowId();
  beginInsertRows(QModelIndex(), 0, 0);
  FRows.insert(FRows.begin(), TRow{key, {}, {}, 0, 0, {}});
  endInsertRows();
}

void TQSLManagerModel::DeleteRowAt(int Row)
{
  const qint64 key = KeyAt(Row);
  if (key < 0) {
    return;
  }
  TSqlStatement remove = FUserDataBase.Prepare(QStringLiteral("DELETE FROM QSLManagers WHERE KeyField = ?"));
  remove.Bind(1, key);
  remove.Execute();
  // Qt requires this notice before the rows change, and endRemoveRows after, or the view's indexes
  // no longer fit the model.
  beginRemoveRows(QModelIndex(), Row, Row);
  FRows.erase(FRows.begin() + Row);
  endRemoveRows();
}

int TQSLManagerModel::rowCount(const QModelIndex& Parent) const
{
  // A table has no child rows, so any valid parent answers 0.
  return Parent.isValid() ? 0 : int(FRows.size());
}

int TQSLManagerModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : mcCount;
}

QVariant TQSLManagerModel::data(const QModelIndex& Index, int Role) const
{
  // Display and edit share one text: the cell editor opens with the short-format date that
  // DateFromText can read back.
  if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole)) {
    return QVariant();
  }
  const TRow& row = FRows[size_t(Index.row())];
  switch (Index.column()) {
    case mcDXCall:
      return row.DXCall;
    case mcManager:
      return row.Manager;
    case mcFromDate:
      return ShortDate(row.FromDate);
    case mcToDate:
      return ShortDate(row.ToDate);
    default:
      return row.Info;
  }
}

QVariant TQSLManagerModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < mcCount) {
    return QLatin1String(ColumnNames[Section]);
  }
  // Row headers are left to Qt, which numbers them from 1.
  return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags TQSLManagerModel::flags(const QModelIndex& Index) const
{
  return QAbstractTableModel::flags(Index) | Qt::ItemIsEditable;
}

// Stores one edited cell. Call and manager are trimmed and upper-cased, so " dl1abc " becomes
// "DL1ABC"; Info is kept as typed. A date that does not read, an empty one included, is refused
// and the old value stays.
bool TQSLManagerModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
  if (!Index.isValid() || Role != Qt::EditRole) {
    return false;
  }
  TRow& row = FRows[size_t(Index.row())];
  const int column = Index.column();
  const bool isDate = column == mcFromDate || column == mcToDate;
  const QString text = column == mcInfo ? Value.toString() : Value.toString().trimmed().toUpper();
  const double date = isDate ? DateFromText(Value.toString()) : 0;
  if (isDate && date == 0) {
    return false;
  }
  // A placeholder can stand for a value but not for a column name, so the name is joined in from
  // the fixed ColumnNames list, while value and key are bound.
  TSqlStatement update =
      FUserDataBase.Prepare(QStringLiteral("UPDATE QSLManagers SET ") + QLatin1String(ColumnNames[column]) +
                            QStringLiteral(" = ? WHERE KeyField = ?"));
  if (isDate) {
    update.Bind(1, date);
  } else {
    update.Bind(1, text);
  }
  update.Bind(2, row.Key);
  update.Execute();
  // Reached only once the UPDATE went through; if it throws, the loaded row still agrees with the
  // table.
  switch (column) {
    case mcDXCall:
      row.DXCall = text;
      break;
    case mcManager:
      row.Manager = text;
      break;
    case mcFromDate:
      row.FromDate = date;
      break;
    case mcToDate:
      row.ToDate = date;
      break;
    default:
      row.Info = text;
  }
  // The row keeps its place even if its call or date changed; sorting waits for the next Reload.
  emit dataChanged(Index, Index);
  return true;
}

// ---- The window --------------------------------------------------------------

TManagerForm::TManagerForm(TSqlConnection& UserDataBase, TQZIniFile* ViewSettings, TLogStoreQuestions& Questions,
                           QWidget* Parent)
    : QWidget(Parent, Qt::Window), FUserDataBase(UserDataBase), FViewSettings(ViewSettings), FQuestions(Questions)
{
  // Must be set before BuildMenu, since ListAddress reads its setting under this object name.
  setObjectName(QStringLiteral("ManagerForm"));
  // The window deletes itself on closing, so it has to be created with new, and a plain pointer to
  // it is invalid afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  MainMenu = new QMenuBar(this);
  DXCallEdit = new QLineEdit(this);
  ManagerEdit = new QLineEdit(this);
  InsertManagerButton = new QPushButton(QStringLiteral("Insert manager"), this);
  FModel = new TQSLManagerModel(FUserDataBase, this);
  Grid = new QTableView(this);
  Grid->setModel(FModel);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
  // Lets eventFilter see the grid's keys before the grid does.
  Grid->installEventFilter(this);
  auto* edits = new QHBoxLayout();
  edits->addWidget(new QLabel(QStringLiteral("DXCall"), this));
  edits->addWidget(DXCallEdit);
  edits->addWidget(new QLabel(QStringLiteral("Manager"), this));
  edits->addWidget(ManagerEdit);
  edits->addWidget(InsertManagerButton);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MainMenu);
  layout->addLayout(edits);
  layout->addWidget(Grid, 1);
  resize(560, 420);
  BuildMenu();
  // textEdited fires for typing but not for setText, so upper-casing the field here does not call
  // this handler again.
  connect(DXCallEdit, &QLineEdit::textEdited, this, [this](const QString& Text) {
    DXCallEdit->setText(Text.toUpper());
    DXCallEditChange();
  });
  connect(InsertManagerButton, &QPushButton::clicked, this, &TManagerForm::InsertManagerClick);
  SaveRestoreFormState(this, FViewSettings, fsaCreate, {});
  // The Info column has to exist before Refresh, because Reload selects it. A database error is
  // reported and the window still opens.
  try {
    EnsureQSLManagerInfoColumn(FUserDataBase);
    Refresh();
  } catch (const TSqlError& error) {
    MSG(QStringLiteral("Error open QSL managers: ") + error.Text(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

TManagerForm::~TManagerForm()
{
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, {});
}

// Falls back to the built-in address when there are no settings or none is stored in them.
QString TManagerForm::ListAddress() const
{
  const QString fallback = QStringLiteral("https://www.425dxn.org/");
  return FViewSettings ? FViewSettings->ReadString(objectName(), QStringLiteral("ListAddress"), fallback) : fallback;
}

void TManagerForm::BuildMenu()
{
  QMenu* menu = MainMenu->addMenu(QStringLiteral("Menu"));
  const QString address = ListAddress();
  // The address is only part of the caption; the command itself asks for a file already on disk.
  menu->addAction(QStringLiteral("Load from qslmanager.txt file (") + address + u')', this,
                  &TManagerForm::LoadWeeklyListClick);
  menu->addAction(QStringLiteral("Load from *.mdb file"), this, &TManagerForm::LoadFromMDBClick);
  menu->addAction(QStringLiteral("Load from *.txt file"), this, &TManagerForm::LoadFromTextClick);
  menu->addAction(QStringLiteral("Save to txt file"), this, &TManagerForm::SaveToTextClick);
  menu->addSeparator();
  menu->addAction(QStringLiteral("Clear Manager database"), this, &TManagerForm::ClearClick);
  menu->addSeparator();
  // The address is captured by value because the local is gone by the time the command is chosen.
  menu->addAction(QStringLiteral("Open \"") + address + QStringLiteral("\" in Browser"), this,
                  [address] { QDesktopServices::openUrl(QUrl(address)); });
}

void TManagerForm::Refresh()
{
  setWindowTitle(QStringLiteral("Managers (Last Date: ") + ShortDate(LastQSLManagerDate(FUserDataBase)) + u')');
  FModel->Reload();
  DXCallEdit->setText(FQuestions.CurrentCall().toUpper());
  // Needed because setText does not trigger the look-up by itself.
  DXCallEditChange();
}

// An empty call skips the search: the key stays -1, the grid shows all rows and the manager field
// is emptied.
void TManagerForm::DXCallEditChange()
{
  const QString call = DXCallEdit->text().trimmed();
  QString manager;
  qint64 key = -1;
  if (!call.isEmpty()) {
    const double date = FQuestions.ManagerLookupDate();
    TSqlStatement dataSet = CreateQSLManagerDataSet(FUserDataBase);
    key = FindQSLManagerForCall(dataSet, call, manager, date);
  }
  FModel->Reload(key);
  ManagerEdit->setText(manager);
  // Comes after Reload, whose reset cleared the selection; with no rows it does nothing.
  Grid->selectRow(0);
}

// Sends the text of the manager field, not the row selected in the grid. Also reached from the
// grid's keyboard through eventFilter.
void TManagerForm::InsertManagerClick()
{
  const QString manager = ManagerEdit->text().trimmed();
  if (!manager.isEmpty()) {
    emit ManagerInsertRequested(manager);
  }
}

bool TManagerForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched != Grid || Event->type() != QEvent::KeyPress) {
    return QWidget::eventFilter(Watched, Event);
  }
  const auto* key = static_cast<QKeyEvent*>(Event);
  // Compared for equality, so Ctrl+Shift+Delete does not count and goes on to the grid.
  const bool control = key->modifiers() == Qt::ControlModifier;
  if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
    FModel->InsertEmptyRow();
    Grid->setCurrentIndex(FModel->index(0, mcDXCall));
    return true;
  }
  if (control && key->key() == Qt::Key_Delete) {
    if (Grid->currentIndex().isValid() &&
        MSG(QStringLiteral("Are you sure?"), QStringLiteral("Delete manager"), mbOKCancel | mbIconQuestion) == idOK) {
      FModel->DeleteRowAt(Grid->currentIndex().row());
    }
    // The key is consumed even when no row is current or the operator declined.
    return true;
  }
  if (control && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    InsertManagerClick();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

// The grid is off meanwhile so that no cell is edited while the import changes the table. Counts
// are shown after a failure too, since records may have been stored before it; a false result
// without error text brings up the counts alone.
void TManagerForm::RunImport(const QString& Caption, const std::function<bool(TManagerImportCounts&, QString&)>& Import)
{
  Grid->setEnabled(false);
  ShowWaitForm(QStringLiteral("Please wait!"), false);
  TManagerImportCounts counts;
  QString error;
  // Runs to its end within this call, which is why the callers' lambdas may capture their locals
  // by reference.
  const bool done = Import(counts, error);
  HideWaitForm();
  Grid->setEnabled(true);
  Refresh();
  if (!done && !error.isEmpty()) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
  MSG(CountsText(counts), Caption);
}

void TManagerForm::LoadWeeklyListClick()
{
  const QString file = ChooseTextFile(this);
  if (file.isEmpty()) {
    return;
  }
  // Lets the operator correct a date text the importer hands over. The caption uses the C locale,
  // so the month name is English on any system, as in "7-March-2024".
  const TCorrectDate correct = [this](QString& Text, double LastDate) {
    const QString caption =
        QStringLiteral("Last date: ") + QLocale::c().toString(SerialToDate(LastDate), QStringLiteral("d-MMMM-yyyy"));
    return FQuestions.InputValue(QStringLiteral("Correct value\r\n8 Chars!"), caption, Text);
  };
  RunImport(QStringLiteral("Convert from text file"), [&](TManagerImportCounts& Counts, QString& Error) {
    return ImportWeeklyList(FUserDataBase, file, Counts, correct, ImportStep, Error);
  });
}

void TManagerForm::LoadFromMDBClick()
{
  QString base;
  QString table;
  if (!FQuestions.SelectBaseAndTable(this, QStringLiteral("MS Access files (*.mdb)"), base, table)) {
    return;
  }
  TSetupImportMDBForm setup(base, table, this);
  if (setup.exec() != QDialog::Accepted) {
    return;
  }
  const TManagerTableColumns columns = setup.Columns();
  RunImport(QStringLiteral("Convert from MDB file"), [&](TManagerImportCounts& Counts, QString& Error) {
    const bool done = ImportManagersFromTable(FUserDataBase, base, table, columns, Counts, ImportStep, Error);
    if (!done) {
      // Error is never empty after this, so a failure here always brings up RunImport's error box,
      // even when the importer gave no text.
      Error = QStringLiteral("Error conver managers from MDB-file") +
              (Error.isEmpty() ? QString() : QStringLiteral("\r\n") + Error);
    }
    return done;
  });
}

void TManagerForm::LoadFromTextClick()
{
  const QString file = ChooseTextFile(this);
  if (file.isEmpty()) {
    return;
  }
  // Must stay alive until RunImport returns, because the lambda reads its mask.
  TSetupImportTXTForm setup(file, FViewSettings, this);
  if (setup.exec() != QDialog::Accepted) {
    return;
  }
  const QString from = setup.FromDateFormatEdit->text();
  const QString to = setup.ToDateFormatEdit->text();
  RunImport(QStringLiteral("Convert from text file"), [&](TManagerImportCounts& Counts, QString& Error) {
    return ImportManagersFromText(FUserDataBase, file, setup.Mask(), from, to, Counts, ImportStep, Error);
  });
}

void TManagerForm::SaveToTextClick()
{
  QFileDialog dialog(this, QStringLiteral("Convert to text file"), QString(), QStringLiteral("Text file (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without a suffix gets one: "managers" is saved as "managers.txt".
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  const QString file = dialog.selectedFiles().constFirst();
  int count = 0;
  // The record count is taken beforehand to give the progress display its total; the callback then
  // moves it one step per call.
  StartWaitProgress(int(FUserDataBase.QueryValue(QStringLiteral("SELECT COUNT(*) FROM QSLManagers")).toLongLong()));
  const bool saved = SaveManagersToText(FUserDataBase, file, QLocale().dateFormat(QLocale::ShortFormat), count,
                                        [](int) { return StepWaitProgress(QStringLiteral("Save record № "), true); });
  HideWaitForm();
  if (!saved) {
    MSG(QStringLiteral("Error write to file: ") + file, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  MSG(QStringLiteral("Save records: ") + QString::number(count), QStringLiteral("Save to file: ") + file);
}

void TManagerForm::ClearClick()
{
  const unsigned flags = mbYesNo | mbIconWarning;
  // The second question appears only after a Yes to the first; any other answer to either leaves
  // the table untouched.
  if (MSG(QStringLiteral("Are you sure?"), QStringLiteral("Warning!"), flags) != idYes ||
      MSG(QStringLiteral("All record will be delete!\r\nAre you sure?"), QStringLiteral("Warning!"), flags) != idYes) {
    return;
  }
  ClearManagers(FUserDataBase);
  Refresh();
}
