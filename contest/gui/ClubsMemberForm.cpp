/*
 * Lets the user browse club member lists, compare a club with the open log, look up the clubs of a
 * call, and edit the member table in a second window. TClubsMemberForm reads, imports and deletes
 * through the user database, while TEditMembersBaseForm works on the reference database. Both
 * fetch their connection anew for each action and do nothing when it is not open. Database errors
 * arrive as TSqlError and are caught inside each action, either shown in a message or taken as an
 * empty result. In the editor, the rowid stored in the cells ties the grid to the table, and
 * FLoading separates filling the grid from user edits.
 */
#include "contest/gui/ClubsMemberForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TranslateKeyToLatin.h"
#include "Utils/gui/WaitForm.h"
#include "contest/gui/WkdCfmFrame.h"
#include "logstore/DataBaseModule.h"
#include "logstore/UserDatabaseSync.h"
#include "platform/CodePage.h"
#include "platform/SqliteDatabase.h"

#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order matches the editor grid's columns and the SELECT in OrderBy, so a grid column number
// picks the database column to sort by or update.
const QStringList MemberColumns = {QStringLiteral("Call"), QStringLiteral("Club"), QStringLiteral("ClubNumber")};

// Kept with the window's place in the view settings.
const QStringList ClubsFormProperties = {QStringLiteral("ClubsGrid.Font"), QStringLiteral("ClubsGrid.Color"),
                                         QStringLiteral("FindClubsForCallMenu.Checked"),
                                         QStringLiteral("FindClubsGroupBox.Visible")};

// Null when there is no database module or its user database is closed; callers then skip their
// work.
TSqlConnection* UserBase()
{
  TDataBaseModule* module = DataBaseModule();
  return module != nullptr && module->UserDataBaseConnection.IsOpen() ? &module->UserDataBaseConnection : nullptr;
}

TSqlConnection* ReferenceBase()
{
  TDataBaseModule* module = DataBaseModule();
  return module != nullptr && module->DataBaseConnection.IsOpen() ? &module->DataBaseConnection : nullptr;
}

void ShowError(const QString& Text)
{
  MSG(Text, QObject::tr("Error!"), mbOK | mbIconError);
}

// A confirmed member ("+" + call) is drawn without its mark, bold red.
class TMemberDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Only the style option used for painting is changed. An entry "+CALL" is drawn as "CALL", but
  // the item's text keeps the "+", which is what SaveToFile writes.
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
  {
    QStyledItemDelegate::initStyleOption(Option, Index);
    if (Option->text.startsWith(QLatin1Char('+'))) {
      Option->text = Option->text.mid(1);
      Option->font.setBold(true);
      Option->palette.setColor(QPalette::Text, Qt::red);
    }
  }
};

// The lines of a member list file, as 8-bit text.
QStringList ReadMemberLines(const QString& FileName, QString& Error)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    Error = file.errorString();
    return {};
  }
  // Both Windows and Unix line ends split the text. A file that ends with a line break yields one
  // last empty line, so "A\r\nB\r\n" gives "A", "B" and "".
  return DecodeTextFile(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
}

// The cell editors of the members grid type Latin capitals whatever the
// keyboard layout: the form announces each one.
class TLatinEditorDelegate : public QStyledItemDelegate {
public:
  // Form is the window that owns the grid, and the grid owns this delegate, so the reference is
  // not used after the window is gone.
  TLatinEditorDelegate(TEditMembersBaseForm& Form, QObject* Parent) : QStyledItemDelegate(Parent), FForm(Form) {}
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
  {
    QWidget* editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
    if (editor != nullptr) {
      // The signal is sent while the editor is being created, before the user types, so a listener
      // can attach its key filter in time.
      emit FForm.CellEditorOpened(editor, lkmState);
    }
    return editor;
  }

private:
  TEditMembersBaseForm& FForm;
};

// The Latin letter or digit on the pressed key whatever the layout; null
// for other keys.
QChar LatinKeyCharacter(const QKeyEvent* Event)
{
  // The scan code names the physical key, so the result does not depend on the active layout.
  // Events without one, such as synthetic key presses, fall back to the Qt key.
  const int key = Event->nativeScanCode() != 0 ? VirtualKeyFromX11KeyCode(Event->nativeScanCode())
                                               : VirtualKeyFromQtKey(Event->key(), false);
  const bool latin = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
  return latin ? QChar(key) : QChar();
}

}  // namespace

// The group box is created before the call edit and the clubs grid because both take it as their
// parent, so the member order in the class matters. Saved settings are restored at the very end,
// when the named child objects they refer to exist.
TClubsMemberForm::TClubsMemberForm(TWkdCfmPeer& Peer, QWidget* Owner)
    : QWidget(Owner, Qt::Window),
      FPeer(Peer),
      FClubNameEdit(new QComboBox(this)),
      FCallsListBox(new QListWidget(this)),
      FWkdMembersLabel(new QLabel(QStringLiteral("0"), this)),
      FCfmMembersLabel(new QLabel(QStringLiteral("0"), this)),
      FFindClubsGroupBox(new QGroupBox(tr("Callsign"), this)),
      FCallEdit(new QLineEdit(FFindClubsGroupBox)),
      FClubsGrid(new QTableWidget(0, 2, FFindClubsGroupBox)),
      FMenu(new QMenu(this))
{
  setObjectName(QStringLiteral("ClubsMemberForm"));
  setWindowTitle(tr("Clubs member"));
  // Closing the window deletes it, so a pointer to it must not be kept beyond that.
  setAttribute(Qt::WA_DeleteOnClose);
  FClubNameEdit->setEditable(true);
  FCallsListBox->setItemDelegate(new TMemberDelegate(FCallsListBox));
  auto* deleteButton = new QPushButton(tr("Delete club"), this);
  auto* wkdCfmButton = new QPushButton(tr("Wkd/Cfm"), this);
  connect(deleteButton, &QPushButton::clicked, this, [this] { DeleteClub(); });
  connect(wkdCfmButton, &QPushButton::clicked, this, [this] { ShowClubMembers(); });
  connect(FClubNameEdit->lineEdit(), &QLineEdit::returnPressed, this, [this] { ShowClubMembers(); });
  auto* counts = new QHBoxLayout;
  counts->addWidget(new QLabel(tr("Wkd:"), this));
  counts->addWidget(FWkdMembersLabel);
  counts->addWidget(new QLabel(tr("Cfm:"), this));
  counts->addWidget(FCfmMembersLabel);
  auto* left = new QVBoxLayout;
  left->addWidget(FClubNameEdit);
  left->addWidget(FCallsListBox, 1);
  left->addLayout(counts);
  left->addWidget(deleteButton);
  left->addWidget(wkdCfmButton);
  FCallEdit->setValidator(nullptr);
  // setText moves the cursor to the end, so its position is saved and put back; otherwise typing
  // in the middle of a call would jump. The signal is textEdited, which setText does not emit, so
  // the handler does not call itself.
  connect(FCallEdit, &QLineEdit::textEdited, this, [this](const QString& Text) {
    const int cursor = FCallEdit->cursorPosition();
    FCallEdit->setText(Text.toUpper());
    FCallEdit->setCursorPosition(cursor);
  });
  connect(FCallEdit, &QLineEdit::returnPressed, this, [this] { FindClubs(); });
  auto* findButton = new QPushButton(tr("Find clubs"), FFindClubsGroupBox);
  connect(findButton, &QPushButton::clicked, this, [this] { FindClubs(); });
  FClubsGrid->setHorizontalHeaderLabels({tr("Club"), QStringLiteral("№")});
  FClubsGrid->verticalHeader()->hide();
  FClubsGrid->horizontalHeader()->setStretchLastSection(true);
  FClubsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FClubsGrid->setObjectName(QStringLiteral("ClubsGrid"));
  // Its colour is the cells' colour, as "Set color" chooses it.
  FClubsGrid->setBackgroundRole(QPalette::Base);
  FFindClubsGroupBox->setObjectName(QStringLiteral("FindClubsGroupBox"));
  auto* find = new QVBoxLayout(FFindClubsGroupBox);
  find->addWidget(FCallEdit);
  find->addWidget(findButton);
  find->addWidget(FClubsGrid, 1);
  FFindClubsGroupBox->hide();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addWidget(FFindClubsGroupBox, 1);

  QAction* findMenu = FMenu->addAction(tr("Find clubs for call"));
  findMenu->setObjectName(QStringLiteral("FindClubsForCallMenu"));
  findMenu->setCheckable(true);
  // The window grows by the width of the panel when it appears and shrinks by the same amount when
  // it goes. With a size hint of 150 the minimum of 180 applies, so a 260 wide window becomes 440
  // and then 260 again.
  connect(findMenu, &QAction::toggled, this, [this](bool Shown) {
    const int width = std::max(FFindClubsGroupBox->sizeHint().width(), 180);
    FFindClubsGroupBox->setVisible(Shown);
    resize(this->width() + (Shown ? width : -width), height());
  });
  connect(FMenu->addAction(tr("Save to file")), &QAction::triggered, this, [this] { SaveToFile(); });
  QMenu* add = FMenu->addMenu(tr("Add members"));
  // The position of a caption in the menu is the layout number handed to ImportFile, so the order
  // of ClubLayoutCaptions must agree with the layouts the import knows.
  for (int tag = 0; tag < ClubLayoutCaptions.size(); ++tag) {
    connect(add->addAction(ClubLayoutCaptions[tag]), &QAction::triggered, this, [this, tag] {
      const QString file = QFileDialog::getOpenFileName(this, tr("Members list file"));
      if (!file.isEmpty()) {
        ImportFile(file, tag);
      }
    });
  }
  connect(FMenu->addAction(tr("Edit members base")), &QAction::triggered, this, [this] {
    // No pointer is kept: the editor deletes itself on close. Its CellEditorOpened signal is
    // passed on as this window's own, so a listener needs to connect only here.
    auto* editor = new TEditMembersBaseForm(this);
    connect(editor, &TEditMembersBaseForm::CellEditorOpened, this, &TClubsMemberForm::CellEditorOpened);
    editor->setWindowModality(Qt::ApplicationModal);
    editor->show();
  });
  connect(FMenu->addAction(tr("Set font")), &QAction::triggered, this, [this] {
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, FClubsGrid->font(), this);
    if (chosen) {
      FClubsGrid->setFont(font);
    }
  });
  connect(FMenu->addAction(tr("Set color")), &QAction::triggered, this, [this] {
    const QColor color = QColorDialog::getColor(FClubsGrid->palette().color(QPalette::Base), this);
    if (color.isValid()) {
      QPalette palette = FClubsGrid->palette();
      palette.setColor(QPalette::Base, color);
      FClubsGrid->setPalette(palette);
    }
  });
  // Escape in the members list clears the log filter and closes the window.
  FCallsListBox->installEventFilter(this);
  FillClubNames();
  resize(260, 400);
  // Runs after the default size and the club names are set, so stored values replace the defaults.
  if (TQZIniFile* view = ViewIniFile()) {
    view->RestoreCompProp(this, ClubsFormProperties);
  }
}

TClubsMemberForm::~TClubsMemberForm()
{
  if (TQZIniFile* view = ViewIniFile()) {
    view->SaveCompProp(this, ClubsFormProperties);
  }
}

// Reloads the drop-down list but keeps what stands in the edit line, since clear() and addItems()
// would change it. A caller that wants the line empty has to clear it first, as DeleteClub does.
void TClubsMemberForm::FillClubNames()
{
  const QString typed = FClubNameEdit->currentText();
  FClubNameEdit->clear();
  if (TSqlConnection* user = UserBase()) {
    try {
      FClubNameEdit->addItems(::ClubNames(*user));
    } catch (const TSqlError&) {
      // No ClubMembers table yet: no clubs.
    }
  }
  FClubNameEdit->setCurrentText(typed);
}

void TClubsMemberForm::SetClub(const QString& Club)
{
  FClubNameEdit->setCurrentText(Club);
}

void TClubsMemberForm::SetCall(const QString& Call)
{
  FCallEdit->setText(Call.toUpper());
}

QString TClubsMemberForm::WkdMembers() const
{
  return FWkdMembersLabel->text();
}

QString TClubsMemberForm::CfmMembers() const
{
  return FCfmMembersLabel->text();
}

// Reads the whole file before touching the database, so an unreadable file changes nothing. The
// table is created if needed, then the lines are imported with the file name minus its last
// suffix: "club.list.txt" is passed as "club.list".
void TClubsMemberForm::ImportFile(const QString& FileName, int Layout)
{
  TSqlConnection* user = UserBase();
  if (user == nullptr) {
    return;
  }
  QString error;
  const QStringList lines = ReadMemberLines(FileName, error);
  if (!error.isEmpty()) {
    ShowError(tr("Error open file ") + FileName + QStringLiteral(": ") + error);
    return;
  }
  try {
    EnsureClubMembersTable(*user);
  } catch (const TSqlError& Error) {
    ShowError(Error.Text());
    return;
  }
  const TClubImport result = ImportClubMembers(
      *user, lines, Layout, QFileInfo(FileName).completeBaseName(),
      [](int Line) { return !ShowWaitForm(QStringLiteral("Add Record : ") + QString::number(Line), true); });
  // The progress window has to go before the message boxes below appear.
  HideWaitForm();
  MSG(QString::number(result.Added), tr("Add new records:"));
  // The number of added members is shown first even when the import ended with an error, so the
  // user sees both.
  if (!result.Error.isEmpty()) {
    ShowError(result.Error);
  }
  FillClubNames();
}

// Needs an open user database and an open log file; otherwise the list stays as it is.
void TClubsMemberForm::ShowClubMembers()
{
  TSqlConnection* user = UserBase();
  const QString logFile = FPeer.LogFile();
  if (user == nullptr || logFile.isEmpty()) {
    return;
  }
  try {
    // The "::" is needed because the member function of the same name hides the free function. The
    // query comes before the list is cleared, so a failure leaves the previous members and counts
    // in place.
    const TClubWorked worked = ::ShowClubMembers(*user, logFile, FPeer.LogName(), FClubNameEdit->currentText());
    FCallsListBox->clear();
    FCallsListBox->addItems(worked.Entries);
    FWkdMembersLabel->setText(QString::number(worked.Worked));
    FCfmMembersLabel->setText(QString::number(worked.Confirmed));
  } catch (const TSqlError& Error) {
    ShowError(Error.Text());
  }
}

void TClubsMemberForm::DeleteClub()
{
  const QString club = FClubNameEdit->currentText();
  TSqlConnection* user = UserBase();
  if (club.isEmpty() || user == nullptr) {
    return;
  }
  // Any answer other than OK, including closing the box, keeps the club.
  if (MSG(tr("Are you sure delete ") + club + tr(" Club?"), tr("Warning!"), mbOKCancel | mbIconWarning) != idOK) {
    return;
  }
  try {
    ::DeleteClub(*user, club);
  } catch (const TSqlError& Error) {
    ShowError(Error.Text());
    return;
  }
  // Emptied before FillClubNames, which would otherwise put the name of the deleted club back into
  // the edit line.
  FClubNameEdit->setCurrentText(QString());
  FCallsListBox->clear();
  FillClubNames();
}

void TClubsMemberForm::FindClubs()
{
  TSqlConnection* user = UserBase();
  if (FCallEdit->text().isEmpty() || user == nullptr) {
    return;
  }
  // Stays empty when the query fails, so the grid is then cleared rather than left with the clubs
  // of an earlier call.
  QVector<QStringList> clubs;
  try {
    clubs = FindClubsOfCall(*user, FCallEdit->text());
  } catch (const TSqlError&) {
    // No ClubMembers table yet: no clubs.
  }
  FClubsGrid->setRowCount(int(clubs.size()));
  for (int row = 0; row < clubs.size(); ++row) {
    // value() gives an empty text where a result row is shorter than expected.
    FClubsGrid->setItem(row, 0, new QTableWidgetItem(clubs[row].value(0)));
    FClubsGrid->setItem(row, 1, new QTableWidgetItem(clubs[row].value(1)));
  }
}

void TClubsMemberForm::SaveToFile()
{
  const QString fileName = QFileDialog::getSaveFileName(this, tr("Save to file"));
  if (fileName.isEmpty()) {
    return;
  }
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ShowError(tr("Error save file ") + fileName + QStringLiteral(": ") + file.errorString());
    return;
  }
  // Writes the list as it stands after the last ShowClubMembers, one entry per line with Windows
  // line ends. An empty list produces an empty file.
  for (int row = 0; row < FCallsListBox->count(); ++row) {
    file.write(EncodeText8(FCallsListBox->item(row)->text() + QStringLiteral("\r\n")));
  }
}

// Receives the events of the members list because the constructor installs this window as its
// filter; other widgets are not affected.
bool TClubsMemberForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FCallsListBox && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
    emit LogFilterClearRequested();
    // The window deletes itself on close, but Qt defers that to the event loop, so the object
    // still exists for the return below. Returning true keeps the list from handling the key as
    // well.
    close();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

// Reached also by right clicks on child widgets that do not handle the event themselves; line
// edits show their own menu instead.
void TClubsMemberForm::contextMenuEvent(QContextMenuEvent* Event)
{
  FMenu->popup(Event->globalPos());
}

// The change signal is connected before the first OrderBy, which is harmless only because OrderBy
// sets FLoading while it fills the grid.
TEditMembersBaseForm::TEditMembersBaseForm(QWidget* Owner)
    : QWidget(Owner, Qt::Window), FGrid(new QTableWidget(0, 3, this))
{
  setObjectName(QStringLiteral("EditMembersBaseForm"));
  setWindowTitle(tr("Edit members base"));
  setAttribute(Qt::WA_DeleteOnClose);
  FGrid->setHorizontalHeaderLabels({tr("Callsign"), tr("Club"), tr("ClubNumber")});
  FGrid->horizontalHeader()->setStretchLastSection(true);
  connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Column) { OrderBy(Column); });
  connect(FGrid, &QTableWidget::cellChanged, this, [this](int Row, int Column) { CellEdited(Row, Column); });
  FGrid->setItemDelegate(new TLatinEditorDelegate(*this, FGrid));
  FGrid->installEventFilter(this);
  auto* deleteButton = new QPushButton(tr("Delete"), this);
  connect(deleteButton, &QPushButton::clicked, this, [this] { DeleteRow(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FGrid);
  layout->addWidget(deleteButton);
  OrderBy(0);
  resize(420, 500);
}

// Reloads the whole table sorted by the clicked column. A column number outside the list falls
// back to Call, so the text added to the statement is one of the fixed names in MemberColumns.
void TEditMembersBaseForm::OrderBy(int Column)
{
  TSqlConnection* reference = ReferenceBase();
  if (reference == nullptr) {
    return;
  }
  // Every setItem below emits cellChanged; without this flag CellEdited would write each loaded
  // value back to the database.
  FLoading = true;
  FGrid->setRowCount(0);
  try {
    EnsureClubMembersTable(*reference);
    TSqlStatement select = reference->Prepare(QStringLiteral("SELECT rowid, Call, Club, ClubNumber FROM ClubMembers "
                                                             "ORDER BY ") +
                                              MemberColumns.value(Column, MemberColumns[0]));
    while (select.Step()) {
      const int row = FGrid->rowCount();
      FGrid->insertRow(row);
      for (int column = 0; column < 3; ++column) {
        auto* item = new QTableWidgetItem(select.ColumnText(column + 1));
        // Each of the three cells carries the rowid, so CellEdited can find the record from
        // whichever cell changed and DeleteRow from the first one.
        item->setData(Qt::UserRole, select.ColumnInt64(0));
        FGrid->setItem(row, column, item);
      }
    }
  } catch (const TSqlError& Error) {
    ShowError(Error.Text());
  }
  // Placed after the catch block so that a failed load also turns editing back on; rows read
  // before the failure stay in the grid.
  FLoading = false;
}

// Searches from the top each time, so pressing the same key again stays on the first match.
// Without a match the current cell does not move.
void TEditMembersBaseForm::JumpToCall(QChar Character)
{
  for (int row = 0; row < FGrid->rowCount(); ++row) {
    if (FGrid->item(row, 0)->text().startsWith(Character, Qt::CaseInsensitive)) {
      // Keeps the current column; an empty selection reports -1 and becomes column 0.
      FGrid->setCurrentCell(row, FGrid->currentColumn() < 0 ? 0 : FGrid->currentColumn());
      return;
    }
  }
}

bool TEditMembersBaseForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == FGrid && Event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    // Null for keys other than Latin letters and digits, so those keep their normal handling in
    // the grid.
    const QChar character = LatinKeyCharacter(key);
    // Ctrl and a letter or digit jumps to the calls that begin with it.
    if (key->modifiers().testFlag(Qt::ControlModifier) && !character.isNull()) {
      JumpToCall(character);
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

// Saves one edited cell at once, there being no separate save step. Changes made while OrderBy
// fills the grid are ignored.
void TEditMembersBaseForm::CellEdited(int Row, int Column)
{
  TSqlConnection* reference = ReferenceBase();
  if (FLoading || reference == nullptr) {
    return;
  }
  const QTableWidgetItem* item = FGrid->item(Row, Column);
  try {
    TSqlStatement update = reference->Prepare(QStringLiteral("UPDATE ClubMembers SET ") + MemberColumns[Column] +
                                              QStringLiteral(" = ? WHERE rowid = ?"));
    // Calls are stored in capitals, while club and number are stored as typed. An edit of "ab" in
    // column 0 is written as "AB".
    update.Bind(1, Column == 0 ? item->text().toUpper() : item->text());
    update.Bind(2, item->data(Qt::UserRole).toLongLong());
    update.Execute();
  } catch (const TSqlError& Error) {
    ShowError(Error.Text());
  }
}

void TEditMembersBaseForm::DeleteRow()
{
  TSqlConnection* reference = ReferenceBase();
  const int row = FGrid->currentRow();
  // currentRow is -1 when no cell is current, for example in an empty grid.
  if (reference == nullptr || row < 0) {
    return;
  }
  if (MSG(tr("Delete record?"), tr("Confirm"), mbOKCancel | mbIconQuestion) != idOK) {
    return;
  }
  try {
    TSqlStatement remove = reference->Prepare(QStringLiteral("DELETE FROM ClubMembers WHERE rowid = ?"));
    remove.Bind(1, FGrid->item(row, 0)->data(Qt::UserRole).toLongLong());
    remove.Execute();
  } catch (const TSqlError& Error) {
    ShowError(Error.Text());
    return;
  }
  // The row leaves the grid only after the database has deleted the record; an error returns
  // earlier and keeps it visible.
  FGrid->removeRow(row);
}
