/*
 * Shows and edits a callbook table through short-lived database connections: each change opens the
 * file, runs its SQL and closes it again, then the grid is reloaded. Choosing a row, by click or
 * by search, copies it into the edit fields; Save and Delete act on the grid's current row through
 * its Key, while Add takes the fields alone. The file name, its creation, the column layout and
 * the bulk fills come from the peer, which may be null.
 */
#include "refdata/gui/InternalCallbookForm.h"

#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "platform/SqliteDatabase.h"
#include "refdata/gui/ReferenceTableForms.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The order is shared: cColumns[i] names the label, the field Edits[i] and the i-th bound value. A
// new column needs a larger Edits array and another question mark in the INSERT. Call must stay
// first, as values[0] is taken for the call.
const QStringList cColumns = {QStringLiteral("Call"), QStringLiteral("Name"),  QStringLiteral("QTH"),
                              QStringLiteral("Via"),  QStringLiteral("State"), QStringLiteral("County"),
                              QStringLiteral("WWLoc")};
const QString cWarning = QStringLiteral("Warning!");

bool Confirmed(const QString& Text, unsigned Buttons)
{
  const int answer = MSG(Text, cWarning, Buttons | mbIconWarning);
  // Yes and OK both count, so the same test serves mbYesNo and mbOKCancel; any other answer is a
  // no.
  return answer == idYes || answer == idOK;
}

}  // namespace

TInternalCallbookForm::TInternalCallbookForm(TInternalCallbookPeer* Peer, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FPeer(Peer)
{
  setObjectName(QStringLiteral("InternalCallbookForm"));
  setWindowTitle(QStringLiteral("Internal Callbook"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(700, 460);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* fields = new QGridLayout();
  for (int i = 0; i < int(Edits.size()); ++i) {
    Edits[size_t(i)] = new QLineEdit(central);
    Edits[size_t(i)]->setObjectName(cColumns[i] + QStringLiteral("Edit"));
    // Four label and field pairs to a grid row: County, i = 5, has its label at row 1, column 2
    // and its field in column 3.
    fields->addWidget(new QLabel(cColumns[i] + QLatin1Char(':'), central), i / 4, (i % 4) * 2);
    fields->addWidget(Edits[size_t(i)], i / 4, (i % 4) * 2 + 1);
  }
  layout->addLayout(fields);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(new QLabel(QStringLiteral("Find call:"), central));
  FindEdit = new QLineEdit(central);
  FindEdit->setObjectName(QStringLiteral("FindEdit"));
  connect(FindEdit, &QLineEdit::textChanged, this, &TInternalCallbookForm::FindCall);
  buttons->addWidget(FindEdit);
  const std::pair<const char*, void (TInternalCallbookForm::*)()> actions[] = {
      {"Add", &TInternalCallbookForm::AddButtonClick},
      {"Delete", &TInternalCallbookForm::DeleteButtonClick},
      {"Save", &TInternalCallbookForm::SaveButtonClick},
      {"Clear fields", &TInternalCallbookForm::ClearFieldsButtonClick}};
  for (const auto& [caption, handler] : actions) {
    auto* button = new QPushButton(QString::fromLatin1(caption), central);
    connect(button, &QPushButton::clicked, this, handler);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  Rows = new TSqlRowsModel(this);
  Grid = new QTableView(central);
  Grid->setObjectName(QStringLiteral("InternalCallbookGrid"));
  Grid->setModel(Rows);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
  // Selecting a row from code does not emit clicked, which is why FindCall calls RowChosen itself.
  connect(Grid, &QTableView::clicked, this, [this](const QModelIndex& Index) { RowChosen(Index.row()); });
  layout->addWidget(Grid, 1);
  setCentralWidget(central);

  GridMenu = new QMenu(this);
  GridMenu->setObjectName(QStringLiteral("GridMenu"));
  GridMenu
      ->addAction(QStringLiteral("Setup columns"), this,
                  [this] {
                    if (FPeer != nullptr) {
                      FPeer->SetupColumns(*Grid);
                    }
                  })
      ->setEnabled(FPeer != nullptr);
  GridMenu
      ->addAction(QStringLiteral("Add all calls from Log to internal Callbook"), this,
                  [this] { FillCallbook(&TInternalCallbookPeer::AddCallsFromLog); })
      ->setEnabled(FPeer != nullptr);
  GridMenu->addAction(QStringLiteral("Delete all calls from internal Callbook"), this,
                      &TInternalCallbookForm::DeleteAllCalls);
  GridMenu
      ->addAction(QStringLiteral("Load from *.mdb file"), this,
                  [this] { FillCallbook(&TInternalCallbookPeer::LoadFromDatabaseFile); })
      ->setEnabled(FPeer != nullptr);
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { GridMenu->popup(Grid->viewport()->mapToGlobal(Pos)); });
  // Comes last because it uses both Rows and Grid.
  ShowTable();
}

// Runs Work on a connection that lives only for this call, so Work must not keep the reference.
// Work has finished when this returns, which lets callers capture their locals by reference. False
// means that the file could not be made or opened, or that Work threw a TSqlError; the last two
// also show a message.
bool TInternalCallbookForm::WithCallbook(const std::function<void(TSqlConnection& Callbook)>& Work)
{
  const QString file = CallbookFile();
  // Has to come before the open, which accepts only an existing file.
  if (FPeer != nullptr && !FPeer->Create(file)) {
    return false;
  }
  TSqlConnection callbook;
  QString error;
  if (!callbook.Open(file, somExisting, &error)) {
    MSG(error + QStringLiteral("\r\n") + file, QStringLiteral("Error!"));
    return false;
  }
  try {
    Work(callbook);
  } catch (const TSqlError& E) {
    MSG(E.Text(), QStringLiteral("Error!"));
    return false;
  }
  return true;
}

// Reloads the grid from the file. A failed open is silent here and leaves the rows as they were.
// The column layout is put back afterwards in either case.
void TInternalCallbookForm::ShowTable()
{
  TSqlConnection callbook;
  const QString file = CallbookFile();
  if (!file.isEmpty() && callbook.Open(file, somExisting)) {
    Rows->Load(callbook, QStringLiteral("SELECT * FROM Calls ORDER BY Call"));
  }
  if (FPeer != nullptr) {
    FPeer->RestoreColumns(*Grid);
  }
}

QString TInternalCallbookForm::CallbookFile() const
{
  return FPeer != nullptr ? FPeer->File() : QString();
}

// Selects the first row whose call starts with the text, ignoring case and outer blanks: "ab1"
// finds AB1CD. Empty text matches the first row. With no match, the selection and the edit fields
// stay as they are.
void TInternalCallbookForm::FindCall(const QString& Text)
{
  const QString wanted = Text.trimmed().toUpper();
  for (int row = 0; row < Rows->rowCount(); ++row) {
    if (wanted.isEmpty() || Rows->Value(row, QStringLiteral("Call")).toString().toUpper().startsWith(wanted)) {
      Grid->selectRow(row);
      RowChosen(row);
      return;
    }
  }
}

void TInternalCallbookForm::RowChosen(int Row)
{
  for (int i = 0; i < int(Edits.size()); ++i) {
    // Looked up by column name, so the order of the columns in the table does not matter.
    Edits[size_t(i)]->setText(Rows->Value(Row, cColumns[i]).toString());
  }
}

// The trimmed field texts in cColumns order, with the call in upper case, ready to be bound one by
// one.
QStringList TInternalCallbookForm::EditValues() const
{
  QStringList values;
  for (QLineEdit* edit : Edits) {
    values << edit->text().trimmed();
  }
  values[0] = values[0].toUpper();
  return values;
}

// The Key of the grid's current row, or 0 when there is none; Save and Delete take 0 as nothing to
// do.
qint64 TInternalCallbookForm::CurrentKey() const
{
  const QModelIndex index = Grid->currentIndex();
  return index.isValid() ? Rows->Value(index.row(), QStringLiteral("Key")).toLongLong() : 0;
}

void TInternalCallbookForm::AddButtonClick()
{
  const QStringList values = EditValues();
  if (values[0].isEmpty()) {
    MSG(QStringLiteral("Enter a call."), QStringLiteral("Error!"));
    return;
  }
  WithCallbook([&values](TSqlConnection& Callbook) {
    TSqlStatement insert = Callbook.Prepare(QStringLiteral("INSERT INTO Calls (") + cColumns.join(QLatin1Char(',')) +
                                            QStringLiteral(") VALUES (?,?,?,?,?,?,?)"));
    for (int i = 0; i < values.size(); ++i) {
      // SQL parameters count from 1, the list from 0.
      insert.Bind(i + 1, values[i]);
    }
    insert.Execute();
  });
  ShowTable();
  // The reload may put the new entry anywhere in the call order, so it is looked up again by its
  // call.
  FindCall(values[0]);
}

void TInternalCallbookForm::SaveButtonClick()
{
  // The record is picked by the current row and not by the call in the fields, so a changed call
  // renames the entry.
  const qint64 key = CurrentKey();
  if (key == 0) {
    return;
  }
  const QStringList values = EditValues();
  WithCallbook([&values, key](TSqlConnection& Callbook) {
    // The separator supplies "=?," after each name but the last, whose "=?" opens the tail:
    // Call=?,Name=?, and so on to WWLoc=? WHERE Key=?. The key is therefore parameter 8, after the
    // seven values.
    TSqlStatement update = Callbook.Prepare(QStringLiteral("UPDATE Calls SET ") + cColumns.join(QStringLiteral("=?,")) +
                                            QStringLiteral("=? WHERE Key=?"));
    for (int i = 0; i < values.size(); ++i) {
      update.Bind(i + 1, values[i]);
    }
    update.Bind(int(values.size()) + 1, key);
    update.Execute();
  });
  ShowTable();
}

void TInternalCallbookForm::DeleteButtonClick()
{
  const qint64 key = CurrentKey();
  // The key is tested first, so no question appears when no row is current.
  if (key == 0 || !Confirmed(QStringLiteral("Are you sure?"), mbOKCancel)) {
    return;
  }
  WithCallbook([key](TSqlConnection& Callbook) {
    TSqlStatement erase = Callbook.Prepare(QStringLiteral("DELETE FROM Calls WHERE Key=?"));
    erase.Bind(1, key);
    erase.Execute();
  });
  ShowTable();
}

// Empties the fields only. The current row stays current, so a Save after this still goes to it.
void TInternalCallbookForm::ClearFieldsButtonClick()
{
  for (QLineEdit* edit : Edits) {
    edit->clear();
  }
}

void TInternalCallbookForm::DeleteAllCalls()
{
  // Two questions in turn; a no to the first skips the second.
  if (!Confirmed(QStringLiteral("Are you sure?"), mbYesNo) ||
      !Confirmed(QStringLiteral("All record will be delete!\r\nAre you sure?"), mbYesNo)) {
    return;
  }
  WithCallbook([](TSqlConnection& Callbook) { Callbook.Execute(QStringLiteral("DELETE FROM Calls")); });
  ShowTable();
}

// Fill is a pointer to one of the peer's methods, which lets both menu items share the opening,
// the error messages and the reload.
void TInternalCallbookForm::FillCallbook(void (TInternalCallbookPeer::*Fill)(QWidget* Parent, TSqlConnection& Callbook))
{
  if (FPeer != nullptr) {
    WithCallbook([this, Fill](TSqlConnection& Callbook) { (FPeer->*Fill)(this, Callbook); });
    ShowTable();
  }
}

// The factory keeps the bare pointer and gives it to each window it makes, so Peer must outlive
// them all.
void RegisterInternalCallbookForm(TInternalCallbookPeer* Peer)
{
  RegisterFormClass(QStringLiteral("TInternalCallbookForm"),
                    [Peer](QWidget* Owner) { return new TInternalCallbookForm(Peer, Owner); });
}
