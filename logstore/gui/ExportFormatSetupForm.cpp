#include "logstore/gui/ExportFormatSetupForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "logstore/FieldTags.h"
#include "logstore/TextExcelExport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString DefaultDateFormat = QStringLiteral("dd-MMM-yy");

QStringList LogFieldNames()
{
  QStringList names;
  for (int i = 1; i < FieldTagCount; ++i) {
    names << FieldTags[size_t(i)].FieldName;
  }
  names.sort();
  return names;
}

}  // namespace

TExportFormatSetupForm::TExportFormatSetupForm(const QString& DataFolder, const QString& ExportSection,
                                               TQZIniFile* MainIni, QWidget* Parent)
    : QDialog(Parent), FDataFolder(DataFolder), FExportSection(ExportSection), FMainIni(MainIni)
{
  setObjectName(QStringLiteral("ExportFormatSetupForm"));
  setWindowTitle(IsExcel() ? QStringLiteral("Convert to Exel") : QStringLiteral("Convert to text"));
  Grid = new QTableWidget(0, 3, this);
  Grid->setHorizontalHeaderLabels(
      {QStringLiteral("FieldName"), QStringLiteral("Header"), QStringLiteral("FieldPosition")});
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->setColumnHidden(2, IsExcel());
  Grid->installEventFilter(this);
  Grid->setMinimumSize(360, 220);

  FieldComboBox = new QComboBox(this);
  FieldComboBox->addItems(LogFieldNames());
  FieldComboBox->setCurrentIndex(-1);
  HeaderEdit = new QLineEdit(this);
  PositionLabel = new QLabel(IsExcel() ? QStringLiteral("Begin pos:") : QStringLiteral("Pos. in line"), this);
  PositionEdit = new QLineEdit(this);
  PositionEdit->setValidator(new QIntValidator(1, 9999, PositionEdit));
  PositionLabel->setVisible(!IsExcel());
  PositionEdit->setVisible(!IsExcel());
  auto* fields = new QFormLayout();
  fields->addRow(QStringLiteral("Log Field:"), FieldComboBox);
  fields->addRow(QStringLiteral("Header name:"), HeaderEdit);
  fields->addRow(PositionLabel, PositionEdit);

  DateFormatPanel = new QGroupBox(this);
  DateFormatEdit = new QLineEdit(this);
  auto* dateLayout = new QFormLayout(DateFormatPanel);
  dateLayout->addRow(QStringLiteral("Date format:"), DateFormatEdit);
  for (const char* help :
       {"Year: 'yy' to '13', 'yyyy' to '2013'", "Manth: 'MM' to '01', 'MMM' to 'Jan', 'MMMM' to 'January'",
        "Day: 'dd' to '24'", "Example: 'MMM dd of yyy' converts to 'Jan 24 of 2013'"}) {
    dateLayout->addRow(new QLabel(QLatin1String(help), DateFormatPanel));
  }
  DateFormatPanel->setVisible(!IsExcel());
  if (!IsExcel()) {
    DateFormatEdit->setText(MainIni
                                ? MainIni->ReadString(FExportSection, QStringLiteral("DateFormat"), DefaultDateFormat)
                                : DefaultDateFormat);
  }

  AddButton = new QPushButton(QStringLiteral("Add"), this);
  EditButton = new QPushButton(QStringLiteral("Edit"), this);
  DeleteButton = new QPushButton(QStringLiteral("Delete"), this);
  LoadButton = new QPushButton(QStringLiteral("Load from file"), this);
  SaveButton = new QPushButton(QStringLiteral("Save to file"), this);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  auto* rowButtons = new QHBoxLayout();
  for (QPushButton* button : {AddButton, EditButton, DeleteButton, LoadButton, SaveButton}) {
    button->setAutoDefault(false);
    rowButtons->addWidget(button);
  }
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(fields);
  layout->addWidget(DateFormatPanel);
  layout->addLayout(rowButtons);
  layout->addLayout(buttons);

  connect(FieldComboBox, &QComboBox::textActivated, HeaderEdit, &QLineEdit::setText);
  connect(AddButton, &QPushButton::clicked, this, &TExportFormatSetupForm::AddRow);
  connect(EditButton, &QPushButton::clicked, this, &TExportFormatSetupForm::EditRow);
  connect(DeleteButton, &QPushButton::clicked, this, &TExportFormatSetupForm::DeleteRow);
  connect(LoadButton, &QPushButton::clicked, this, &TExportFormatSetupForm::LoadFromFile);
  connect(SaveButton, &QPushButton::clicked, this, &TExportFormatSetupForm::SaveToFile);
  connect(OKButton, &QPushButton::clicked, this, &TExportFormatSetupForm::Accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QTableWidget::currentCellChanged, this, &TExportFormatSetupForm::ShowCurrentRow);
  SetRows(ReadExportFormatRows(ExportFormatFileName(FDataFolder, IsExcel())));
}

bool TExportFormatSetupForm::IsExcel() const
{
  return FExportSection == QLatin1String(ExcelExportSection);
}

std::vector<QStringList> TExportFormatSetupForm::Rows() const
{
  std::vector<QStringList> rows;
  for (int row = 0; row < Grid->rowCount(); ++row) {
    QStringList values;
    for (int column = 0; column < 3; ++column) {
      const QTableWidgetItem* item = Grid->item(row, column);
      values << (item ? item->text() : QString());
    }
    rows.push_back(values);
  }
  return rows;
}

void TExportFormatSetupForm::SetRows(const std::vector<QStringList>& Rows)
{
  Grid->setRowCount(0);
  for (const QStringList& values : Rows) {
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    for (int column = 0; column < 3; ++column) {
      Grid->setItem(row, column, new QTableWidgetItem(values.value(column)));
    }
  }
}

QStringList TExportFormatSetupForm::EditedRow() const
{
  return {FieldComboBox->currentText(), HeaderEdit->text(), IsExcel() ? QStringLiteral("0") : PositionEdit->text()};
}

void TExportFormatSetupForm::AddRow()
{
  if (FieldComboBox->currentText().isEmpty()) {
    return;
  }
  std::vector<QStringList> rows = Rows();
  rows.push_back(EditedRow());
  SetRows(rows);
  Grid->setCurrentCell(Grid->rowCount() - 1, 0);
}

void TExportFormatSetupForm::EditRow()
{
  const int row = Grid->currentRow();
  if (row < 0 || FieldComboBox->currentText().isEmpty()) {
    return;
  }
  const QStringList values = EditedRow();
  for (int column = 0; column < 3; ++column) {
    Grid->setItem(row, column, new QTableWidgetItem(values[column]));
  }
}

void TExportFormatSetupForm::DeleteRow()
{
  if (Grid->currentRow() >= 0) {
    Grid->removeRow(Grid->currentRow());
  }
}

void TExportFormatSetupForm::ShowCurrentRow()
{
  const int row = Grid->currentRow();
  if (row < 0) {
    return;
  }
  const auto text = [this, row](int Column) {
    const QTableWidgetItem* item = Grid->item(row, Column);
    return item ? item->text() : QString();
  };
  FieldComboBox->setCurrentText(text(0));
  FieldComboBox->setCurrentIndex(FieldComboBox->findText(text(0)));
  HeaderEdit->setText(text(1));
  PositionEdit->setText(text(2));
}

bool TExportFormatSetupForm::eventFilter(QObject* Watched, QEvent* Event)
{
  if (Watched == Grid && Event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
      DeleteRow();
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TExportFormatSetupForm::LoadFromFile()
{
  const QString file = QFileDialog::getOpenFileName(this, QString(), FDataFolder + QStringLiteral("/Forms"),
                                                    QStringLiteral("Format file (*.frm);;All files (*)"));
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    SetRows(ReadExportFormatRows(file));
  }
}

void TExportFormatSetupForm::SaveToFile()
{
  QFileDialog dialog(this, QStringLiteral("Save config to file..."), FDataFolder + QStringLiteral("/Forms"),
                     QStringLiteral("Format file (*.frm)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("frm"));
  dialog.selectFile(QStringLiteral("Config") + FExportSection + QStringLiteral(".frm"));
  if (dialog.exec() == QDialog::Accepted && !WriteExportFormatFile(dialog.selectedFiles().constFirst(), Rows())) {
    MSG(QStringLiteral("Error write to file: ") + dialog.selectedFiles().constFirst(), QStringLiteral("Error!"),
        mbOK | mbIconError);
  }
}

void TExportFormatSetupForm::Accept()
{
  const QString file = ExportFormatFileName(FDataFolder, IsExcel());
  if (!WriteExportFormatFile(file, Rows())) {
    MSG(QStringLiteral("Error write to file: ") + file, QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  if (!IsExcel() && FMainIni != nullptr) {
    FMainIni->WriteString(FExportSection, QStringLiteral("DateFormat"), DateFormatEdit->text());
  }
  accept();
}
