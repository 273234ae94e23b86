/*
 * Runs the editor around one in-memory table that the grid, the prefix list and the record dialog
 * share. Selecting a row moves the table's current record, and ShowCurrentRecord then refreshes
 * the side list and an open editor. Edits change only the table and end in Changed, which raises
 * the modified flag; the disk is written by Save and the save-as actions. The lines kept from
 * loading are handed back to the writer, so they have to live as long as the table does.
 */
#include "countrytable/gui/MainUnit.h"

#include "Utils/MessageBox.h"
#include "countrytable/CountryTableFile.h"
#include "countrytable/gui/EditRecordUnit.h"
#include "countrytable/gui/HelpUnit.h"
#include "countrytable/gui/ZagrUnit.h"
#include "platform/MessageBus.h"
#include "tables/VolgaTableModel.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Also the tie-break that SortByColumn appends, so rows with equal values in the clicked column
// follow by main prefix, then name.
const QString MainIndex = QStringLiteral("MainPrefix; Name");
const QString CountryFileFilter = QStringLiteral("cty-file (*.dat)");

}  // namespace

TMainForm::TMainForm(const QString& ProgramFolder) : FProgramFolder(ProgramFolder)
{
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Country editor - User country file"));
  FReloadMessage = MessageBus::RegisterWindowMessage(QStringLiteral("ReloadCTY_Message"));
  OpenCountryTable(CountyDataTable);

  FModel = new TVolgaTableModel(&CountyDataTable, this);
  CountryGrid = new QTableView(this);
  CountryGrid->setObjectName(QStringLiteral("CountryGrid"));
  CountryGrid->setModel(FModel);
  CountryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CountryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CountryGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  CountryGrid->verticalHeader()->setDefaultSectionSize(CountryGrid->fontMetrics().height() + 4);
  CountryGrid->horizontalHeader()->setSectionsClickable(true);
  MainPrefixEdit = new QLineEdit(this);
  MainPrefixEdit->setObjectName(QStringLiteral("MainPrefixEdit"));
  MainPrefixEdit->setPlaceholderText(QStringLiteral("Main prefix"));
  PrefixListBox = new QListWidget(this);
  PrefixListBox->setObjectName(QStringLiteral("PrefixListBox"));
  PrefixListBox->setSortingEnabled(true);
  auto* side = new QWidget(this);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  sideLayout->addWidget(MainPrefixEdit);
  sideLayout->addWidget(PrefixListBox);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(CountryGrid);
  splitter->addWidget(side);
  splitter->setStretchFactor(0, 4);
  splitter->setStretchFactor(1, 1);
  setCentralWidget(splitter);

  // Created before the signals are connected, because ShowCurrentRecord dereferences this pointer
  // on the first row change or model reset.
  EditRecordForm = new TEditRecordForm(this, CountyDataTable);
  EditRecordForm->OnChanged = [this] { Changed(); };
  ZagrForm = new TZagrForm(this);
  CreateMenus();
  CreateShortcuts();

  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(CountryGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current) { CurrentRowChanged(Current.row()); });
  // A model reset clears the current index without emitting currentRowChanged, so the side list
  // needs this second trigger or it would keep showing the old record.
  connect(FModel, &QAbstractItemModel::modelReset, this, &TMainForm::ShowCurrentRecord);
  connect(CountryGrid, &QTableView::doubleClicked, this, [this] { ShowEditor(false); });
  connect(CountryGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMainForm::SortByColumn);
  connect(MainPrefixEdit, &QLineEdit::textChanged, this, &TMainForm::Search);
  resize(900, 560);
}

TMainForm::~TMainForm()
{
  // Zero is the field's initial value and stands for no registered message, in which case there is
  // nothing to broadcast.
  if (FReloadMessage != 0) {
    MessageBus::BroadcastMessage(FReloadMessage, 0, 0, false);
  }
}

void TMainForm::CreateMenus()
{
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  OpenMenu = file->addAction(QStringLiteral("Open"), this, &TMainForm::AskOpen);
  SaveMenu = file->addAction(QStringLiteral("Save"), this, &TMainForm::Save);
  SaveDistrictMenu = file->addAction(QStringLiteral("Save only District"), this, [this] { AskSaveAs(soDistrict); });
  SaveAddonDataMenu = file->addAction(QStringLiteral("Save Addon Data"), this, [this] { AskSaveAs(soAddonData); });
  file->addSeparator();
  ExitMenu = file->addAction(QStringLiteral("Exit"), this, &QWidget::close);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("Edit"));
  EditCountryListMenu = edit->addAction(QStringLiteral("Edit country list"), this, [this] { ShowEditor(false); });
  AppendNewCountryMenu = edit->addAction(QStringLiteral("Append new country"), this, [this] { ShowEditor(true); });
  DeleteRecordMenu = edit->addAction(QStringLiteral("Delete record (Ctrl+Del)"), this, &TMainForm::DeleteRecord);
  SynchWithCTYMenu = edit->addAction(QStringLiteral("Synchronize with new cty.dat"), this, &TMainForm::AskMerge);
  HelpMenu = menuBar()->addAction(QStringLiteral("Help"), this, &TMainForm::ShowHelp);
  // Maintenance functions, kept out of sight.
  for (QAction* hidden : {SaveDistrictMenu, SaveAddonDataMenu, SynchWithCTYMenu}) {
    hidden->setVisible(false);
  }
}

void TMainForm::CreateShortcuts()
{
  auto add = [this](const QKeySequence& Keys, const std::function<void()>& Action) {
    connect(new QShortcut(Keys, this), &QShortcut::activated, this, Action);
  };
  add(QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { CopyFlagAndADIF(); });
  add(QKeySequence(Qt::SHIFT | Qt::Key_Insert), [this] { PasteFlagAndADIF(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { DeleteRecord(); });
  add(QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
    SwapDistrictNames(CountyDataTable);
    Changed();
  });
  add(QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
    ExpandRussiaNames(CountyDataTable);
    Changed();
  });
  // Enter in the grid or in the search edit opens the record editor.
  add(QKeySequence(Qt::Key_Return), [this] {
    if (CountryGrid->hasFocus() || MainPrefixEdit->hasFocus()) {
      ShowEditor(false);
    }
  });
}

QString TMainForm::UserCountryFile() const
{
  return FProgramFolder + QStringLiteral("/CountryData/country_user.dat");
}

void TMainForm::AskOpen()
{
  const QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), UserCountryFile(), CountryFileFilter);
  if (!name.isEmpty()) {
    OpenFile(name);
  }
}

bool TMainForm::OpenFile(const QString& FileName)
{
  if (!QFileInfo(FileName).isFile()) {
    MSG(QStringLiteral("File country.dat not found!\r\n") + FileName, QStringLiteral("Error"), mbOK | mbIconError);
    return false;
  }
  // Read before the load fills the table. Opening into an empty table leaves the form unmodified,
  // while adding a second file to existing records gives a mixture that the new current file does
  // not hold, so it counts as modified.
  const bool addsToEdits = !CountyDataTable.IsEmpty();
  ZagrForm->SetProgress(QStringLiteral("Load coutry records: 0"));
  ZagrForm->show();
  QStringList problems;
  // The callback repaints through SetProgress, which holds back user input, so no key or click can
  // edit the table halfway through the load.
  const bool loaded = LoadCountryFile(CountyDataTable, FileName, problems, FKeptLines,
                                      [this](const QString& Text) { ZagrForm->SetProgress(Text); });
  ZagrForm->hide();
  if (!loaded) {
    MSG(QStringLiteral("Can not read file:\r\n") + FileName, QStringLiteral("Error"), mbOK | mbIconError);
    return false;
  }
  // Set only after a successful read; after a failure Save still writes the previous file.
  FFileName = FileName;
  FModified = addsToEdits;
  ShowProblems(problems);
  CountryGrid->selectRow(0);
  // selectRow emits no currentRowChanged when row 0 is already current, so the refresh is called
  // directly.
  ShowCurrentRecord();
  return true;
}

void TMainForm::ShowProblems(const QStringList& Problems)
{
  if (!Problems.isEmpty()) {
    MSG(Problems.join(QStringLiteral("\r\n")), QStringLiteral("Error in Country:"), mbOK | mbIconError);
  }
}

bool TMainForm::Save()
{
  // With no current file nothing is written, and closeEvent takes the false as a reason to keep
  // the window open.
  if (FFileName.isEmpty()) {
    return false;
  }
  const bool saved = SaveCountryFile(CountyDataTable, FFileName, soAll, FKeptLines);
  // Only a successful write clears the flag; after a failed one it keeps its value, so closing
  // asks again.
  FModified = FModified && !saved;
  CountryGrid->selectRow(0);
  return saved;
}

// Writes a separate copy: the current file and the modified flag stay as they were, so closing
// still asks about unsaved edits.
void TMainForm::AskSaveAs(int Options)
{
  const QString name = QFileDialog::getSaveFileName(this, QString(), FProgramFolder, CountryFileFilter);
  if (!name.isEmpty()) {
    SaveCountryFile(CountyDataTable, name, static_cast<TSaveOptions>(Options), FKeptLines);
  }
}

void TMainForm::AskMerge()
{
  const QString name = QFileDialog::getOpenFileName(this, QString(), FProgramFolder, CountryFileFilter);
  if (!name.isEmpty()) {
    MergeCtyFile(name);
  }
}

void TMainForm::MergeCtyFile(const QString& FileName)
{
  QStringList newCountries;
  QStringList problems;
  ZagrForm->show();
  // The leading :: is needed, since the plain name would find this member function instead of the
  // free one that does the merge.
  const bool merged = ::MergeCtyFile(CountyDataTable, FileName, newCountries, problems,
                                     [this](const QString& Text) { ZagrForm->SetProgress(Text); });
  if (!merged) {
    ZagrForm->hide();
    MSG(QStringLiteral("Can not read file:\r\n") + FileName, QStringLiteral("Error"), mbOK | mbIconError);
    return;
  }
  Changed();
  ShowProblems(problems);
  ZagrForm->NewCountryMemo->setPlainText(newCountries.join(u'\n'));
  // Unlike after a load, the progress window stays open, because its memo now carries the list of
  // new countries.
  ZagrForm->NewCountryMemo->show();
  MSG(QStringLiteral("New country ") + QString::number(newCountries.size()), QStringLiteral("End of synchronize"),
      mbOK);
  CountryGrid->selectRow(0);
}

void TMainForm::ShowEditor(bool Append)
{
  if (Append) {
    EditRecordForm->StartAppend();
    EditRecordForm->exec();
    return;
  }
  // Editing needs a current record. The test comes after the append branch, which has to work on
  // an empty table too.
  if (CountyDataTable.IsEmpty()) {
    return;
  }
  EditRecordForm->StartEdit();
  EditRecordForm->show();
  EditRecordForm->raise();
}

void TMainForm::ShowHelp()
{
  // Built on first use and then reused; the main window is its parent and deletes it.
  if (FHelpForm == nullptr) {
    FHelpForm = new THelpForm(this);
  }
  FHelpForm->show();
  FHelpForm->raise();
}

void TMainForm::CurrentRowChanged(int Row)
{
  // Rows count from 0 and records from 1, so row 0 selects record 1. Qt passes -1 when no row is
  // current; the range check then leaves the table where it is.
  if (Row >= 0 && Row < CountyDataTable.RecordCount()) {
    CountyDataTable.SetRecNo(Row + 1);
  }
  ShowCurrentRecord();
}

void TMainForm::ShowCurrentRecord()
{
  PrefixListBox->clear();
  if (!CountyDataTable.IsEmpty()) {
    PrefixListBox->addItems(RecordPrefixList(CountyDataTable).split(u','));
  }
  // While appending, the dialog holds a new record being typed, which a refill from the current
  // record would overwrite.
  if (EditRecordForm->isVisible() && !EditRecordForm->Appending()) {
    EditRecordForm->FillFromRecord();
  }
}

void TMainForm::SortByColumn(int Column)
{
  const TDataField* field = FModel->ColumnField(Column);
  if (field == nullptr) {
    return;
  }
  const QString name = field->FieldName();
  // A click on Flag sorts by "Flag;MainPrefix; Name". MainPrefix already leads the common index,
  // so for that column the index is used alone and the field is not named twice.
  CountyDataTable.SetIndexFieldNames(name == QStringLiteral("MainPrefix") ? MainIndex
                                                                          : name + QStringLiteral(";") + MainIndex);
  CountryGrid->selectRow(0);
}

void TMainForm::Search(const QString& Text)
{
  // The typed text is upper-cased first, so "ua" looks for a main prefix beginning with "UA".
  // Without a match the selection stays where it is.
  if (CountyDataTable.IsEmpty() ||
      !CountyDataTable.Locate(QStringLiteral("MainPrefix"), Text.toUpper(), vloPartialKey)) {
    return;
  }
  // Locate has moved the table to the match, and record 5 is row 4. Selecting the row brings the
  // grid into line and, through CurrentRowChanged, the side list.
  CountryGrid->selectRow(CountyDataTable.RecNo() - 1);
}

void TMainForm::CopyFlagAndADIF()
{
  if (!CountyDataTable.IsEmpty()) {
    // The pair is held in the form, not on the system clipboard, and both values are 0 until the
    // first copy.
    FCopiedFlag = CountyDataTable.FieldByName(QStringLiteral("Flag"))->AsInteger();
    FCopiedADIF = CountyDataTable.FieldByName(QStringLiteral("ADIF"))->AsInteger();
  }
}

void TMainForm::PasteFlagAndADIF()
{
  if (CountyDataTable.IsEmpty()) {
    return;
  }
  // Both fields are written between Edit and Post as one change, and Changed comes last so that
  // the refreshed views read the posted values.
  CountyDataTable.Edit();
  CountyDataTable.FieldByName(QStringLiteral("Flag"))->SetAsInteger(FCopiedFlag);
  CountyDataTable.FieldByName(QStringLiteral("ADIF"))->SetAsInteger(FCopiedADIF);
  CountyDataTable.Post();
  CountyDataTable.CommitUpdates();
  Changed();
}

void TMainForm::DeleteRecord()
{
  // The empty test comes first, so the question is not asked when there is nothing to delete; any
  // answer but OK keeps the record.
  if (CountyDataTable.IsEmpty() ||
      MSG(QStringLiteral("Delete record?"), QStringLiteral("Warning!"), mbOKCancel | mbIconWarning) != idOK) {
    return;
  }
  CountyDataTable.Delete();
  CountyDataTable.CommitUpdates();
  Changed();
}

// Common end of the edits, whether from the record dialog, the keys or a merge. OpenFile sets the
// flag itself, since a load need not count as a change.
void TMainForm::Changed()
{
  FModified = true;
  ShowCurrentRecord();
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
  if (FModified) {
    const int answer = MSG(QStringLiteral("The country table has changed. Save the changes?"),
                           QStringLiteral("Warning!"), mbYesNoCancel | mbIconQuestion);
    // Cancel keeps the window open, and so does Yes when Save fails, so the edits are not lost
    // with it. No falls through and discards them.
    if (answer == idCancel || (answer == idYes && !Save())) {
      Event->ignore();
      return;
    }
  }
  Event->accept();
}
