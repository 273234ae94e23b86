/*
 * Asks which QSOs an export should cover and turns the answer into a TExportQuery.
 * ChooseExportQuery runs the dialog, takes its Choice and passes it to ExportQuery; a cancelled
 * dialog comes back as no value, which callers must tell apart from a query. The functions after
 * it join that step to an ADIF export or to a caller's own row writer. Inside the dialog, two
 * check boxes switch the date and operator inputs on and off, and an event filter gives the
 * operator list its keys.
 */
#include "logstore/gui/ExportForm.h"

#include "logstore/LogDataModule.h"
#include "platform/DateTime.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

TExportForm::TExportForm(TLogDataModule& Module, const QString& Caption, bool ShowUTF8, QWidget* Parent)
    : QDialog(Parent), FModule(Module)
{
  setObjectName(QStringLiteral("ExportForm"));
  setWindowTitle(Caption);
  auto* layout = new QVBoxLayout(this);
  SelectedQSOCheckBox = new QCheckBox(QStringLiteral("Only selected QSO"), this);
  layout->addWidget(SelectedQSOCheckBox);
  TimeStampCheckBox = new QCheckBox(QStringLiteral("Use time stamp"), this);
  layout->addWidget(TimeStampCheckBox);
  auto* dates = new QGridLayout();
  // Both ends start at the current date, so ticking the time stamp without touching the dates asks
  // for today alone.
  FromTimeStamp = new QDateEdit(QDate::currentDate(), this);
  ToTimeStamp = new QDateEdit(QDate::currentDate(), this);
  FromTimeStamp->setCalendarPopup(true);
  ToTimeStamp->setCalendarPopup(true);
  dates->addWidget(new QLabel(QStringLiteral("From:"), this), 0, 0);
  dates->addWidget(FromTimeStamp, 0, 1);
  dates->addWidget(new QLabel(QStringLiteral("To:"), this), 1, 0);
  dates->addWidget(ToTimeStamp, 1, 1);
  layout->addLayout(dates);
  AllOperatorsCheckBox = new QCheckBox(QStringLiteral("All operators"), this);
  AllOperatorsCheckBox->setChecked(true);
  layout->addWidget(AllOperatorsCheckBox);
  layout->addWidget(new QLabel(QStringLiteral("Enter operator call and press Enter:"), this));
  OperatorsEdit = new QLineEdit(this);
  OperatorsEdit->installEventFilter(this);
  layout->addWidget(OperatorsEdit);
  OperarorsListBox = new QListWidget(this);
  OperarorsListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  OperarorsListBox->installEventFilter(this);
  layout->addWidget(OperarorsListBox, 1);
  LogFilterCheckBox = new QCheckBox(QStringLiteral("Use log filer"), this);
  LogFilterCheckBox->setVisible(!Module.Filter.MainFilter.FilterStr.isEmpty());
  layout->addWidget(LogFilterCheckBox);
  UTF8CheckBox = new QCheckBox(QStringLiteral("Convert to UTF8"), this);
  // Files are always written in UTF-8 here; the box shows that.
  UTF8CheckBox->setChecked(true);
  UTF8CheckBox->setEnabled(false);
  UTF8CheckBox->setVisible(ShowUTF8);
  layout->addWidget(UTF8CheckBox);
  auto* buttons = new QHBoxLayout();
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  // Push buttons in a QDialog are auto-default, so Enter would press one of them and close the
  // window. Enter is needed here to add an operator, so both buttons give that up.
  OKButton->setAutoDefault(false);
  CancelButton->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(TimeStampCheckBox, &QCheckBox::toggled, this, &TExportForm::UpdateEnableStates);
  connect(AllOperatorsCheckBox, &QCheckBox::toggled, this, &TExportForm::UpdateEnableStates);
  // The boxes got their initial states before the signals were connected, so the inputs must be
  // matched to them once by hand.
  UpdateEnableStates();
}

void TExportForm::UpdateEnableStates()
{
  FromTimeStamp->setEnabled(TimeStampCheckBox->isChecked());
  ToTimeStamp->setEnabled(TimeStampCheckBox->isChecked());
  OperatorsEdit->setEnabled(!AllOperatorsCheckBox->isChecked());
  OperarorsListBox->setEnabled(!AllOperatorsCheckBox->isChecked());
}

void TExportForm::AddOperator()
{
  // The call is stored trimmed and in upper case: " x1abc " is added as "X1ABC". Blank input adds
  // nothing but is still cleared. There is no check for duplicates, so a call entered twice is
  // listed twice.
  const QString call = OperatorsEdit->text().trimmed().toUpper();
  if (!call.isEmpty()) {
    OperarorsListBox->addItem(call);
  }
  OperatorsEdit->clear();
}

// Enter in the operator input adds the call; Delete in the list removes the
// selected calls.
bool TExportForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Event->type() != QEvent::KeyPress) {
    return QDialog::eventFilter(Watched, Event);
  }
  const int key = static_cast<QKeyEvent*>(Event)->key();
  // Key_Return is the main Enter key and Key_Enter the one on the keypad. Returning true swallows
  // the key, so it reaches neither the line edit nor the dialog.
  if (Watched == OperatorsEdit && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    AddOperator();
    return true;
  }
  if (Watched == OperarorsListBox && key == Qt::Key_Delete) {
    // Deleting a QListWidgetItem also takes it out of its list. selectedItems returns a separate
    // list of pointers, so the walk is not disturbed as rows disappear.
    qDeleteAll(OperarorsListBox->selectedItems());
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

TExportChoice TExportForm::Choice() const
{
  TExportChoice choice;
  // Dates and operators are filled in even when their inputs are switched off, so a reader of the
  // choice must look at UseTimeStamp and AllOperators before using them.
  choice.SelectedOnly = SelectedQSOCheckBox->isChecked();
  choice.UseTimeStamp = TimeStampCheckBox->isChecked();
  choice.FromDate = DateToSerial(FromTimeStamp->date());
  choice.ToDate = DateToSerial(ToTimeStamp->date());
  choice.AllOperators = AllOperatorsCheckBox->isChecked();
  // Every listed call counts, selected or not; the selection in the list serves only the Delete
  // key.
  for (int row = 0; row < OperarorsListBox->count(); ++row) {
    choice.Operators << OperarorsListBox->item(row)->text();
  }
  choice.UseLogFilter = LogFilterCheckBox->isVisible() && LogFilterCheckBox->isChecked();
  return choice;
}

std::optional<TExportQuery> ChooseExportQuery(TLogDataModule& Module, const QString& Caption, bool ShowUTF8,
                                              QWidget* Parent)
{
  TExportForm form(Module, Caption, ShowUTF8, Parent);
  if (form.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  return ExportQuery(Module, form.Choice());
}

bool ExportLogToADIFWithDialog(TLogDataModule& Module, const QString& FileName, bool ShowMessages,
                               TADIFExportType ExportType, QWidget* Parent)
{
  const std::optional<TExportQuery> query =
      ChooseExportQuery(Module, QStringLiteral("Select QSO for export to ADIF"), true, Parent);
  // False stands for both a cancelled dialog and a failed export. With no query the export is not
  // started, so the file name is not used.
  return query && ExportLogToADIF(Module, FileName, *query, ShowMessages, ExportType);
}

bool ExportWithDialog(TLogDataModule& Module, const QString& FileName, const TExportPoc& RowWriter,
                      const TExportPoc& BeforeFirst, bool ShowMessages, QWidget* Parent)
{
  const std::optional<TExportQuery> query =
      ChooseExportQuery(Module, QStringLiteral("Select QSO for export"), false, Parent);
  if (!query) {
    return false;
  }
  // The rows and their count come from the same query, so the count passed to ExportRows belongs
  // to the rows it is given. As in the ADIF variant, a cancelled dialog returns false before
  // anything is prepared.
  TSqlStatement rows = query->Prepare(Module);
  return ExportRows(Module, FileName, rows, query->RowCount(Module), RowWriter, ShowMessages, BeforeFirst);
}

void ExportADIFMenuClick(TLogDataModule& Module, const QString& Folder, QWidget* Parent)
{
  QFileDialog dialog(Parent, QStringLiteral("Export to ADIF file"), Folder, QStringLiteral("ADIF file (*.adi)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("adi"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    // The QSO dialog opens only after a file was chosen. The result is dropped, and messages are
    // switched on for this call. Folder is read-only here, so the chosen folder is not passed back
    // to the caller.
    ExportLogToADIFWithDialog(Module, dialog.selectedFiles().constFirst(), true, adifExportFile, Parent);
  }
}
