#include "logstore/gui/ImportExcelSetupForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "logstore/FieldTags.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("ConvertFromExcel");
const QString FileNameKey = QStringLiteral("FileName");

QStringList LogFieldNames()
{
  QStringList names;
  for (int i = 1; i < 100 && i < FieldTagCount; ++i) {
    if (!FieldTags[size_t(i)].FieldName.isEmpty()) {
      names << FieldTags[size_t(i)].FieldName;
    }
  }
  names.sort(Qt::CaseInsensitive);
  return names;
}

QString CellText(const QTableWidget& Grid, int Row, int Column)
{
  const QTableWidgetItem* item = Grid.item(Row, Column);
  return item ? item->text().trimmed() : QString();
}

}  // namespace

TImportExcelSetupForm::TImportExcelSetupForm(TQZIniFile* Settings, QWidget* Parent)
    : QDialog(Parent), FSettings(Settings)
{
  setObjectName(QStringLiteral("ImportExcelSetupForm"));
  setWindowTitle(QStringLiteral("Import from Excel"));
  auto* layout = new QVBoxLayout(this);
  auto* edits = new QGridLayout();
  edits->addWidget(new QLabel(QStringLiteral("Log Field:"), this), 0, 0);
  LogFieldBox = new QComboBox(this);
  LogFieldBox->addItems(LogFieldNames());
  edits->addWidget(LogFieldBox, 1, 0);
  edits->addWidget(new QLabel(QStringLiteral("Column in Excel Sheet:"), this), 0, 1);
  ColumnSpin = new QSpinBox(this);
  ColumnSpin->setRange(1, 16384);
  edits->addWidget(ColumnSpin, 1, 1);
  layout->addLayout(edits);
  Grid = new QTableWidget(1, 2, this);
  Grid->setHorizontalHeaderLabels({QStringLiteral("Field name"), QStringLiteral("Column")});
  Grid->setColumnWidth(0, 90);
  Grid->setColumnWidth(1, 50);
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(Grid, 1);
  auto* buttons = new QGridLayout();
  AddButton = new QPushButton(QStringLiteral("Add field"), this);
  EditButton = new QPushButton(QStringLiteral("Edit"), this);
  LoadButton = new QPushButton(QStringLiteral("Load from file"), this);
  SaveButton = new QPushButton(QStringLiteral("Save to file"), this);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(AddButton, 0, 0);
  buttons->addWidget(EditButton, 0, 1);
  buttons->addWidget(LoadButton, 1, 0);
  buttons->addWidget(SaveButton, 1, 1);
  buttons->addWidget(OKButton, 2, 0);
  buttons->addWidget(CancelButton, 2, 1);
  layout->addLayout(buttons);
  connect(AddButton, &QPushButton::clicked, this, &TImportExcelSetupForm::AddButtonClick);
  connect(EditButton, &QPushButton::clicked, this, &TImportExcelSetupForm::EditButtonClick);
  connect(LoadButton, &QPushButton::clicked, this, &TImportExcelSetupForm::LoadButtonClick);
  connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
  connect(OKButton, &QPushButton::clicked, this, &TImportExcelSetupForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QTableWidget::cellClicked, this, [this](int Row, int) { GridRowClicked(Row); });
  if (const QString file = MapFileName(); !file.isEmpty() && QFileInfo::exists(file)) {
    LoadMap(file);
  }
  resize(320, 400);
}

QString TImportExcelSetupForm::MapFileName() const
{
  return FSettings ? FSettings->ReadString(Section, FileNameKey, QString()) : QString();
}

void TImportExcelSetupForm::SetMapFileName(const QString& FileName)
{
  if (FSettings) {
    FSettings->WriteString(Section, FileNameKey, FileName);
  }
}

TExcelColumnMap TImportExcelSetupForm::Map() const
{
  TExcelColumnMap map;
  for (int row = 0; row < Grid->rowCount(); ++row) {
    const QString field = CellText(*Grid, row, 0);
    if (!field.isEmpty()) {
      map.push_back({field, CellText(*Grid, row, 1).toInt()});
    }
  }
  return map;
}

void TImportExcelSetupForm::LoadMap(const QString& FileName)
{
  const TExcelColumnMap map = ReadExcelColumnMap(FileName);
  Grid->setRowCount(static_cast<int>(map.size()) + 1);
  for (int row = 0; row < static_cast<int>(map.size()); ++row) {
    SetRow(row, map[size_t(row)].FieldName, map[size_t(row)].Column);
  }
}

void TImportExcelSetupForm::SetRow(int Row, const QString& Field, int Column)
{
  Grid->setItem(Row, 0, new QTableWidgetItem(Field));
  Grid->setItem(Row, 1, new QTableWidgetItem(QString::number(Column)));
}

void TImportExcelSetupForm::AddButtonClick()
{
  if (Grid->rowCount() == 0 || !CellText(*Grid, Grid->rowCount() - 1, 0).isEmpty()) {
    Grid->setRowCount(Grid->rowCount() + 1);
  }
  SetRow(Grid->rowCount() - 1, LogFieldBox->currentText(), ColumnSpin->value());
  // Consecutive fields get consecutive columns.
  ColumnSpin->setValue(ColumnSpin->value() + 1);
}

void TImportExcelSetupForm::EditButtonClick()
{
  if (Grid->currentRow() >= 0) {
    SetRow(Grid->currentRow(), LogFieldBox->currentText(), ColumnSpin->value());
  }
}

void TImportExcelSetupForm::GridRowClicked(int Row)
{
  const int field = LogFieldBox->findText(CellText(*Grid, Row, 0));
  if (field >= 0) {
    LogFieldBox->setCurrentIndex(field);
  }
  ColumnSpin->setValue(std::max(1, CellText(*Grid, Row, 1).toInt()));
}

void TImportExcelSetupForm::keyPressEvent(QKeyEvent* Event)
{
  if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::ControlModifier && Grid->rowCount() > 1 &&
      Grid->currentRow() >= 0) {
    Grid->removeRow(Grid->currentRow());
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TImportExcelSetupForm::LoadButtonClick()
{
  const QString file = QFileDialog::getOpenFileName(this, QString(), QFileInfo(MapFileName()).absolutePath());
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    LoadMap(file);
    SetMapFileName(file);
  }
}

bool TImportExcelSetupForm::WriteMap(const QString& FileName)
{
  if (WriteExcelColumnMap(FileName, Map())) {
    return true;
  }
  MSG(QStringLiteral("Can not create file:\r\n") + FileName, QStringLiteral("Error create file!"), mbOK | mbIconError);
  return false;
}

bool TImportExcelSetupForm::SaveButtonClick()
{
  const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save config to file..."),
                                                    QStringLiteral("ConfigSaveToExcel.txt"));
  if (file.isEmpty()) {
    return false;
  }
  SetMapFileName(file);
  return WriteMap(file);
}

void TImportExcelSetupForm::OKButtonClick()
{
  const QString file = MapFileName();
  if (file.isEmpty() ? SaveButtonClick() : WriteMap(file)) {
    accept();
  }
}
