/*
 * Shows a database table in a grid and lets the menu import into it or clear it. A menu command
 * opens the database through WithDatabase, does its work on that connection and then calls
 * ShowTable, which opens the file again and loads the query's rows into the model. The model holds
 * the rows in memory, so the grid needs no open connection between loads, and changes in the table
 * appear only after another ShowTable. The two windows differ in database file, query and menu.
 */
#include "refdata/gui/ReferenceTableForms.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/WaitForm.h"
#include "platform/SqliteDatabase.h"
#include "refdata/ReferenceTables.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

namespace {

const QString cErrorCaption = QStringLiteral("Error!");

// A progress step of the wait window: false when the operator pressed "Break".
TReferenceProgress WaitProgress(const QString& Text)
{
  // Text is captured by value because the function is called after WaitProgress has returned.
  // "Records: " with 50 of 200 shows "Records: 50 / 200".
  return [Text](int Position, int Total) {
    return !UpdateWaitProgress(Text + QString::number(Position) + QStringLiteral(" / ") + QString::number(Total), true,
                               Position, Total, QString());
  };
}

}  // namespace

QString TSqlRowsModel::Load(TSqlConnection& Database, const QString& Sql)
{
  // The reset brackets the whole load, because views must drop their old indexes when rows and
  // columns are replaced. Database errors are caught inside, so endResetModel is still reached
  // after a failed query.
  beginResetModel();
  FColumns.clear();
  FRows.clear();
  QString error;
  try {
    TSqlStatement query = Database.Prepare(Sql);
    for (int i = 0; i < query.ColumnCount(); ++i) {
      FColumns << query.ColumnName(i);
    }
    while (query.Step()) {
      QVariantList row;
      for (int i = 0; i < FColumns.size(); ++i) {
        row << query.ColumnValue(i);
      }
      FRows.push_back(row);
    }
  } catch (const TSqlError& E) {
    // Rows read before the error are dropped, so a partial result is not shown as the table;
    // column names already read stay as headers.
    FRows.clear();
    error = E.Text();
  }
  endResetModel();
  return error;
}

int TSqlRowsModel::rowCount(const QModelIndex& Parent) const
{
  // A table has no child rows, so a valid parent gives 0, as Qt expects of a flat model.
  return Parent.isValid() ? 0 : int(FRows.size());
}

int TSqlRowsModel::columnCount(const QModelIndex& Parent) const
{
  return Parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TSqlRowsModel::data(const QModelIndex& Index, int Role) const
{
  if (Role != Qt::DisplayRole || !Index.isValid()) {
    return {};
  }
  return FRows[size_t(Index.row())].value(Index.column());
}

QVariant TSqlRowsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
  if (Role == Qt::DisplayRole && Orientation == Qt::Horizontal) {
    return FColumns.value(Section);
  }
  return QAbstractTableModel::headerData(Section, Orientation, Role);
}

QVariant TSqlRowsModel::Value(int Row, const QString& Column) const
{
  if (Row < 0 || Row >= int(FRows.size())) {
    return {};
  }
  // An unknown column gives index -1, for which value() returns an invalid QVariant, the same
  // answer as for a row out of range. Column names are matched with case.
  return FRows[size_t(Row)].value(int(FColumns.indexOf(Column)));
}

TReferenceTableForm::TReferenceTableForm(const QString& Name, const QString& Caption,
                                         const TReferenceDatabases* Databases, TFileOf FileOf, const QString& ShowSql,
                                         QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FDatabases(Databases), FFileOf(FileOf), FShowSql(ShowSql)
{
  setObjectName(Name);
  setWindowTitle(Caption);
  setAttribute(Qt::WA_DeleteOnClose);
  resize(640, 400);
  Rows = new TSqlRowsModel(this);
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setModel(Rows);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
  setCentralWidget(Grid);
  GridMenu = new QMenu(this);
  GridMenu->setObjectName(QStringLiteral("GridMenu"));
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position comes in viewport coordinates, so it is the viewport that maps it; mapping by the
  // grid would shift the menu by the header's size.
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { GridMenu->popup(Grid->viewport()->mapToGlobal(Pos)); });
  // Comes last, as it needs Rows and the database members set. The menu is still empty here;
  // derived constructors add its commands.
  ShowTable();
}

QString TReferenceTableForm::DatabaseFile() const
{
  // Calls the chosen virtual method through the member pointer. The name is asked for at each use,
  // so a change of the file's path takes effect at the next load.
  return FDatabases != nullptr ? (FDatabases->*FFileOf)() : QString();
}

// The connection is local to the call, so Work must not keep the reference. A failed open shows
// the message with the file name and skips Work; a TSqlError from Work ends it with a message.
void TReferenceTableForm::WithDatabase(const std::function<void(TSqlConnection& Database)>& Work)
{
  TSqlConnection database;
  QString error;
  const QString file = DatabaseFile();
  if (!database.Open(file, somExisting, &error)) {
    MSG(error + QStringLiteral("\r\n") + file, cErrorCaption);
    return;
  }
  try {
    Work(database);
  } catch (const TSqlError& E) {
    MSG(E.Text(), cErrorCaption);
  }
}

void TReferenceTableForm::ShowTable()
{
  const QString file = DatabaseFile();
  TSqlConnection database;
  if (file.isEmpty() || !database.Open(file, somExisting)) {
    return;  // no database yet: an empty grid
  }
  Rows->Load(database, FShowSql);
}

TRICTableForm::TRICTableForm(const TReferenceDatabases* Databases, QWidget* Parent)
    : TReferenceTableForm(QStringLiteral("RICTableForm"), QStringLiteral("RIC callbook"), Databases,
                          &TReferenceDatabases::ReferenceDatabaseFile,
                          QStringLiteral("SELECT * FROM RIC ORDER BY CALL"), Parent)
{
  GridMenu->addAction(QStringLiteral("Load RIC callbook"), this, [this] {
    const QString name =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("RIC callbook (*.dbf *.db)"));
    if (!name.isEmpty()) {
      LoadRICCallbook(name);
    }
  });
  GridMenu->addAction(QStringLiteral("Clear RIC table"), this, [this] { ClearRICTable(); });
}

void TRICTableForm::LoadRICCallbook(const QString& FileName)
{
  WithDatabase([&FileName](TSqlConnection& Database) {
    ShowWaitForm(QStringLiteral("Records: "), true);
    QString error;
    const int stored = ImportRICCallbook(Database, FileName, WaitProgress(QStringLiteral("Records: ")), error);
    HideWaitForm();
    // A negative count means failure; 0 is a valid result and shows no message.
    if (stored < 0) {
      MSG(error + QStringLiteral("\r\n") + FileName, cErrorCaption);
    }
  });
  // Runs after a failed import too, so the grid shows what the table really holds.
  ShowTable();
}

void TRICTableForm::ClearRICTable()
{
  if (MSG(QStringLiteral("Are you sure?"), QStringLiteral("Warning!"), mbYesNo | mbIconWarning) != idYes) {
    return;
  }
  // The leading :: picks the free function from ReferenceTables.h; inside the class the plain name
  // means this method, which hides it.
  WithDatabase([](TSqlConnection& Database) { ::ClearRICTable(Database); });
  ShowTable();
}

TLocatorsBaseForm::TLocatorsBaseForm(const TReferenceDatabases* Databases, QWidget* Parent)
    : TReferenceTableForm(QStringLiteral("LocatorsBaseForm"), QStringLiteral("Locators base"), Databases,
                          &TReferenceDatabases::UserDatabaseFile,
                          QStringLiteral("SELECT Call, Locator FROM Locators ORDER BY Call"), Parent)
{
  GridMenu->addAction(QStringLiteral("Load from file"), this, [this] {
    const QString name = QFileDialog::getOpenFileName(this);
    if (!name.isEmpty()) {
      LoadFromFile(name);
    }
  });
}

void TLocatorsBaseForm::LoadFromFile(const QString& FileName)
{
  WithDatabase([&FileName](TSqlConnection& Database) {
    ShowWaitForm(QStringLiteral("Copy records : "), true);
    const int stored = LoadLocatorsFile(Database, FileName, WaitProgress(QStringLiteral("Copy records : ")));
    HideWaitForm();
    if (stored < 0) {
      MSG(QStringLiteral("Can not open ") + FileName, cErrorCaption);
    }
  });
  ShowTable();
}

void RegisterReferenceTableForms(const TReferenceDatabases* Databases)
{
  // Databases is captured as a pointer and used at each later creation, so it must live as long as
  // the registration.
  RegisterFormClass(QStringLiteral("TRICTableForm"),
                    [Databases](QWidget* Owner) { return new TRICTableForm(Databases, Owner); });
  RegisterFormClass(QStringLiteral("TLocatorsBaseForm"),
                    [Databases](QWidget* Owner) { return new TLocatorsBaseForm(Databases, Owner); });
}
