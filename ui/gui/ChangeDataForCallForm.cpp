/*
 * Lets the operator change the country data of one QSO or of the selected ones.
 * ChangeCountryForQSOs runs the dialog, passes its Values to ChangeCountryOfQSOs and offers to
 * recalculate the country statistic if something changed. In the dialog the edits and the country
 * table follow each other: typing a DXCC or P-150-C moves the table's selection through
 * LocateCountry, and picking a row fills the edits through CountryRowChanged. FLocating is the
 * shared guard that keeps one direction from setting off the other.
 */
#include "ui/gui/ChangeDataForCallForm.h"

#include "Utils/gui/FormState.h"
#include "Utils/gui/WaitForm.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogDataModule.h"
#include "refdata/CountryLookup.h"
#include "ui/CountryChange.h"
#include "ui/LogGridCommands.h"
#include "ui/ProgramStatistics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The column numbers of CountryTable. Their order must match the header labels and the items
// appended in the constructor, since rows are read back by these numbers.
enum TCountryColumn { ccCountryName, ccDXCC, ccP150C, ccWAZ, ccITU, ccContinent };

// A log without this field gives an empty text, so callers need no null check.
QString FieldText(const TLogDataModule& Module, const char* Name)
{
  const TLogField* field = Module.LogDataSet.FindField(QLatin1String(Name));
  return field ? field->AsString() : QString();
}

QComboBox* ListEdit(const QStringList& Items, QWidget* Parent)
{
  auto* box = new QComboBox(Parent);
  // Editable, so that a value from the log that is not in the list can still be shown and kept.
  box->setEditable(true);
  box->addItems(Items);
  return box;
}

}  // namespace

TChangeDataForCallForm::TChangeDataForCallForm(TLogDataModule& Module, TQZIniFile* ViewSettings, QWidget* Parent)
    : QDialog(Parent), FModule(Module), FViewSettings(ViewSettings)
{
  setObjectName(QStringLiteral("ChangeDataForCall"));
  setWindowTitle(QStringLiteral("Change country for QSO(s)"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  CallLabel = new QLabel(this);
  form->addRow(QStringLiteral("Call"), CallLabel);
  QStringList prefixes;
  FillMainPrefixList(prefixes, true, QString());
  DXCCEdit = ListEdit(prefixes, this);
  QStringList codes;
  FillP150CList(codes, QString());
  P150CEdit = ListEdit(codes, this);
  WAZEdit = new QLineEdit(this);
  ITUEdit = new QLineEdit(this);
  PrefixEdit = new QLineEdit(this);
  ContinentComboBox = ListEdit({"EU", "AS", "AF", "NA", "SA", "OC", "AN"}, this);
  form->addRow(QStringLiteral("DXCC"), DXCCEdit);
  form->addRow(QStringLiteral("P-150-C"), P150CEdit);
  form->addRow(QStringLiteral("WAZ"), WAZEdit);
  form->addRow(QStringLiteral("ITU"), ITUEdit);
  form->addRow(QStringLiteral("Prefix"), PrefixEdit);
  form->addRow(QStringLiteral("Continent"), ContinentComboBox);
  layout->addLayout(form);
  CountryByHandCheckBox = new QCheckBox(QStringLiteral("Manually call data"), this);
  layout->addWidget(CountryByHandCheckBox);
  CountryTable = new QStandardItemModel(0, 6, this);
  CountryTable->setHorizontalHeaderLabels({"CountryName", "DXCC", "P150C", "WAZ", "ITU", "Continent"});
  // One row per country entry. WAZ and ITU are stored as text, which lets them go straight into
  // the line edits later. The model owns the items.
  FillCountryMemTable([this](const TCountryData& Data) {
    CountryTable->appendRow({new QStandardItem(Data.Country), new QStandardItem(Data.MainPref),
                             new QStandardItem(Data.P150C), new QStandardItem(QString::number(Data.WAZ)),
                             new QStandardItem(QString::number(Data.ITU)), new QStandardItem(Data.Continent)});
  });
  // Puts rows with the same DXCC next to each other. LocateCountry relies on this when it searches
  // by DXCC, as its second loop stops at the first differing row.
  CountryTable->sort(ccDXCC);
  CountryGrid = new QTableView(this);
  CountryGrid->setModel(CountryTable);
  CountryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CountryGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  CountryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CountryGrid->verticalHeader()->hide();
  layout->addWidget(CountryGrid, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(460, 520);
  SaveRestoreFormState(this, FViewSettings, fsaCreate, {});

  // Runs before the signals are connected, so loading the QSO's values does not count as input
  // from the operator. Connected earlier, each edit would start a search while the others were
  // still empty.
  FillFromCurrentQSO();
  connect(CountryByHandCheckBox, &QCheckBox::toggled, this, [this] { EnableEdits(); });
  connect(DXCCEdit, &QComboBox::currentTextChanged, this,
          [this](const QString& Text) { LocateCountry(ccDXCC, Text, ccP150C, P150CEdit->currentText()); });
  connect(P150CEdit, &QComboBox::currentTextChanged, this,
          [this](const QString& Text) { LocateCountry(ccP150C, Text, ccDXCC, DXCCEdit->currentText()); });
  connect(CountryGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current) { CountryRowChanged(Current.row()); });
}

TChangeDataForCallForm::~TChangeDataForCallForm()
{
  // Runs after OK and Cancel alike, so the window's state is stored either way.
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, {});
}

void TChangeDataForCallForm::FillFromCurrentQSO()
{
  CallLabel->setText(FieldText(FModule, "Call"));
  // Only the exact text "True" ticks the box; a missing or empty field leaves it clear.
  CountryByHandCheckBox->setChecked(FieldText(FModule, CountryByHandField) == QLatin1String("True"));
  DXCCEdit->setCurrentText(FieldText(FModule, "Country"));
  P150CEdit->setCurrentText(FieldText(FModule, "P150C"));
  WAZEdit->setText(FieldText(FModule, "WAZ"));
  ITUEdit->setText(FieldText(FModule, "ITU"));
  PrefixEdit->setText(FieldText(FModule, "Prefix"));
  ContinentComboBox->setCurrentText(FieldText(FModule, "Continent"));
  LocateCountry(ccDXCC, DXCCEdit->currentText(), ccP150C, P150CEdit->currentText());
  // Needed here because the check box is not connected yet, and its signal would not come anyway
  // if its state had not changed.
  EnableEdits();
}

// The table is left enabled on purpose of use: a row can be picked while the edits are locked, and
// CountryRowChanged then ticks the box, which unlocks them.
void TChangeDataForCallForm::EnableEdits()
{
  const bool manual = CountryByHandCheckBox->isChecked();
  for (QWidget* edit :
       std::initializer_list<QWidget*>{DXCCEdit, P150CEdit, WAZEdit, ITUEdit, PrefixEdit, ContinentComboBox}) {
    edit->setEnabled(manual);
  }
}

// Selects the row that fits both values, or else the first row that fits First. If rows 5 and 6
// share the DXCC searched for and only row 6 has the wanted P-150-C, the first loop stops at 5 and
// the second moves on to 6; with no such code it stays at 5. Texts are compared exactly, including
// case, and without a match the selection does not move.
void TChangeDataForCallForm::LocateCountry(int FirstColumn, const QString& First, int SecondColumn,
                                           const QString& Second)
{
  if (FLocating) {
    return;
  }
  int found = -1;
  for (int row = 0; row < CountryTable->rowCount() && found < 0; ++row) {
    if (CountryTable->item(row, FirstColumn)->text() == First) {
      found = row;
    }
  }
  // Is skipped when nothing was found, as found is then -1.
  for (int row = found; row >= 0 && row < CountryTable->rowCount(); ++row) {
    if (CountryTable->item(row, FirstColumn)->text() != First) {
      break;
    }
    if (CountryTable->item(row, SecondColumn)->text() == Second) {
      found = row;
      break;
    }
  }
  if (found >= 0) {
    // Locating is no choice of the operator: the edits stay as they are.
    FLocating = true;
    // Selecting the row emits currentRowChanged, and with the guard set CountryRowChanged returns
    // at once. Without it, the edit being typed in would be overwritten and the box ticked.
    CountryGrid->selectRow(found);
    CountryGrid->scrollTo(CountryTable->index(found, 0));
    FLocating = false;
  }
}

void TChangeDataForCallForm::CountryRowChanged(int Row)
{
  // The row is -1 when the table has no current row, and item would then give a null pointer.
  if (FLocating || Row < 0) {
    return;
  }
  // Setting the edits emits their change signals. Unguarded, the new DXCC would be searched
  // together with the old P-150-C and could move the selection to another row in the middle of
  // filling.
  FLocating = true;
  CountryByHandCheckBox->setChecked(true);
  DXCCEdit->setCurrentText(CountryTable->item(Row, ccDXCC)->text());
  P150CEdit->setCurrentText(CountryTable->item(Row, ccP150C)->text());
  WAZEdit->setText(CountryTable->item(Row, ccWAZ)->text());
  ITUEdit->setText(CountryTable->item(Row, ccITU)->text());
  // The table has no prefix column, so PrefixEdit keeps its text when a row is picked.
  ContinentComboBox->setCurrentText(CountryTable->item(Row, ccContinent)->text());
  FLocating = false;
}

// Reads the edits and not the selected row, so text typed by hand counts even when no table row
// matches it.
TCountryChangeValues TChangeDataForCallForm::Values() const
{
  return MakeCountryChangeValues(CountryByHandCheckBox->isChecked(), DXCCEdit->currentText(), P150CEdit->currentText(),
                                 WAZEdit->text(), ITUEdit->text(), PrefixEdit->text(),
                                 ContinentComboBox->currentText());
}

bool ChangeCountryForQSOs(TLogDataModule& Module, TQZIniFile* ViewSettings, bool Selected, QWidget* Parent)
{
  // With no key in the current record there is no QSO to change, and the dialog is not opened. The
  // field is tested for null before its value is asked for.
  if (Module.LogDataSet.FindField(QStringLiteral("KeyField")) == nullptr ||
      Module.LogDataSet.FindField(QStringLiteral("KeyField"))->IsNull()) {
    return false;
  }
  TChangeDataForCallForm form(Module, ViewSettings, Parent);
  if (form.exec() != QDialog::Accepted) {
    return false;
  }
  // The selected QSOs may be many: they are walked under the wait window,
  // whose "Break" leaves every QSO as it was.
  if (Selected) {
    ShowWaitForm(QStringLiteral("-"), true);
  }
  // The form is only hidden after exec, not destroyed, so its edits can still be read here.
  const bool changed = ChangeCountryOfQSOs(Module, Selected, form.Values(), [](int Done, int Total) {
    return !UpdateWaitProgress(QStringLiteral("Convert record : ") + QString::number(Done), true, Done, Total, {});
  });
  // Taken down before the recalculation is offered, so the wait window does not stay up during
  // that step.
  HideWaitForm();
  if (changed) {
    // The callback holds Module by reference, so the module must live until the recalculation has
    // run.
    AskRecalculateCountryStatistic([&Module] { RecalculateProgramStatistics(Module, {CountryStatisticName}); });
  }
  return changed;
}
