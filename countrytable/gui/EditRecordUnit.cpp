#include "countrytable/gui/EditRecordUnit.h"

#include "Utils/MessageBox.h"
#include "countrytable/CountryTableFile.h"
#include "tables/VolgaTable.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

QSpinBox* NewIntEdit(QWidget* Parent, const char* Name, int Minimum, int Maximum)
{
  auto* edit = new QSpinBox(Parent);
  edit->setObjectName(QLatin1String(Name));
  edit->setRange(Minimum, Maximum);
  return edit;
}

// Positions keep the two decimals the file holds.
QDoubleSpinBox* NewNumberEdit(QWidget* Parent, const char* Name, double Limit, int Decimals)
{
  auto* edit = new QDoubleSpinBox(Parent);
  edit->setObjectName(QLatin1String(Name));
  edit->setRange(-Limit, Limit);
  edit->setDecimals(Decimals);
  edit->setSingleStep(1);
  return edit;
}

QLineEdit* NewUpperEdit(QWidget* Parent, const char* Name)
{
  auto* edit = new QLineEdit(Parent);
  edit->setObjectName(QLatin1String(Name));
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& Text) {
    if (Text != Text.toUpper()) {
      const int cursor = edit->cursorPosition();
      edit->setText(Text.toUpper());
      edit->setCursorPosition(cursor);
    }
  });
  return edit;
}

}  // namespace

TEditRecordForm::TEditRecordForm(QWidget* Parent, TVolgaTable& Table) : QDialog(Parent), FTable(Table)
{
  setObjectName(QStringLiteral("EditRecordForm"));
  setWindowTitle(QStringLiteral("Edit record"));
  constexpr int Whole = std::numeric_limits<int>::max();
  CountryNameEdit = new QLineEdit(this);
  CountryNameEdit->setObjectName(QStringLiteral("CountryNameEdit"));
  CountryNameEdit->setMaxLength(150);
  MainPrefixEdit = NewUpperEdit(this, "MainPrefixEdit");
  MainPrefixEdit->setMaxLength(10);
  WAZEdit = NewIntEdit(this, "WAZEdit", -Whole, Whole);
  ITUEdit = NewIntEdit(this, "ITUEdit", -Whole, Whole);
  ContinentComboBox = new QComboBox(this);
  ContinentComboBox->setObjectName(QStringLiteral("ContinentComboBox"));
  ContinentComboBox->addItems({QStringLiteral("EU"), QStringLiteral("AS"), QStringLiteral("AF"), QStringLiteral("SA"),
                               QStringLiteral("NA"), QStringLiteral("OC")});
  LatEdit = NewNumberEdit(this, "LatEdit", 91, 2);
  LonEdit = NewNumberEdit(this, "LonEdit", 181, 2);
  UTCEdit = NewNumberEdit(this, "UTCEdit", 12, 1);
  FlagEdit = NewIntEdit(this, "FlagEdit", 0, 500);
  ADIFEdit = NewIntEdit(this, "ADIFEdit", 0, 1000);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Country name:"), CountryNameEdit);
  form->addRow(QStringLiteral("Main prefix:"), MainPrefixEdit);
  form->addRow(QStringLiteral("WAZ:"), WAZEdit);
  form->addRow(QStringLiteral("ITU:"), ITUEdit);
  form->addRow(QStringLiteral("Continent:"), ContinentComboBox);
  form->addRow(QStringLiteral("Latitude:"), LatEdit);
  form->addRow(QStringLiteral("Longitude"), LonEdit);
  form->addRow(QStringLiteral("Diffrent from UTC:"), UTCEdit);
  form->addRow(QStringLiteral("Flag numer:"), FlagEdit);
  form->addRow(QStringLiteral("ADIF:"), ADIFEdit);

  PrefixListBox = new QListWidget(this);
  PrefixListBox->setObjectName(QStringLiteral("PrefixListBox"));
  PrefixListBox->setSortingEnabled(true);
  AddPrefixEdit = NewUpperEdit(this, "AddPrefixEdit");
  AddPrefixButton = new QPushButton(QStringLiteral("Add prefix"), this);
  AddPrefixButton->setObjectName(QStringLiteral("AddPrefixButton"));
  DeletePrefixButton = new QPushButton(QStringLiteral("Delete prefix"), this);
  DeletePrefixButton->setObjectName(QStringLiteral("DeletePrefixButton"));
  auto* prefixes = new QFormLayout;
  prefixes->addRow(QStringLiteral("Prefix list:"), PrefixListBox);
  auto* addRow = new QHBoxLayout;
  addRow->addWidget(AddPrefixEdit);
  addRow->addWidget(AddPrefixButton);
  prefixes->addRow(addRow);
  prefixes->addRow(DeletePrefixButton);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  auto* columns = new QHBoxLayout;
  columns->addLayout(form);
  columns->addLayout(prefixes);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns);
  layout->addLayout(buttons);

  connect(AddPrefixButton, &QPushButton::clicked, this, &TEditRecordForm::AddPrefix);
  connect(DeletePrefixButton, &QPushButton::clicked, this, [this] { delete PrefixListBox->currentItem(); });
  connect(OKButton, &QPushButton::clicked, this, &TEditRecordForm::accept);
  connect(CancelButton, &QPushButton::clicked, this, &TEditRecordForm::reject);
}

void TEditRecordForm::ClearControls()
{
  PrefixListBox->clear();
  AddPrefixEdit->clear();
}

void TEditRecordForm::StartEdit()
{
  FAppending = false;
  setWindowTitle(QStringLiteral("Edit record"));
  FillFromRecord();
}

void TEditRecordForm::StartAppend()
{
  FAppending = true;
  setWindowTitle(QStringLiteral("Append record"));
  ClearControls();
  for (QLineEdit* edit : {CountryNameEdit, MainPrefixEdit}) {
    edit->clear();
  }
  for (QSpinBox* edit : {WAZEdit, ITUEdit, FlagEdit, ADIFEdit}) {
    edit->setValue(0);
  }
  for (QDoubleSpinBox* edit : {LatEdit, LonEdit, UTCEdit}) {
    edit->setValue(0);
  }
}

void TEditRecordForm::FillFromRecord()
{
  ClearControls();
  if (FAppending || !FTable.Active() || FTable.IsEmpty()) {
    return;
  }
  auto field = [this](const char* Name) { return FTable.FieldByName(QLatin1String(Name)); };
  CountryNameEdit->setText(field("Name")->AsString());
  MainPrefixEdit->setText(field("MainPrefix")->AsString());
  WAZEdit->setValue(int(field("WAZ")->AsInteger()));
  ITUEdit->setValue(int(field("ITU")->AsInteger()));
  ContinentComboBox->setCurrentText(field("Continent")->AsString());
  LatEdit->setValue(field("Latitude")->AsFloat());
  LonEdit->setValue(field("Longitude")->AsFloat());
  UTCEdit->setValue(field("DiffrentUTC")->AsFloat());
  FlagEdit->setValue(int(field("Flag")->AsInteger()));
  ADIFEdit->setValue(int(field("ADIF")->AsInteger()));
  for (const QString& prefix : RecordPrefixList(FTable).split(QRegularExpression(QStringLiteral("[,;]")))) {
    if (!prefix.isEmpty()) {
      PrefixListBox->addItem(prefix);
    }
  }
}

void TEditRecordForm::AddPrefix()
{
  const QString prefix = AddPrefixEdit->text().trimmed();
  if (prefix.isEmpty()) {
    return;
  }
  if (!PrefixListBox->findItems(prefix, Qt::MatchExactly).isEmpty()) {
    MSG(QStringLiteral("Prefix allready exists!"), QStringLiteral("Error!"), mbOK | mbIconError);
    return;
  }
  PrefixListBox->addItem(prefix);
  AddPrefixEdit->clear();
}

void TEditRecordForm::WriteRecord()
{
  if (FAppending) {
    FTable.Append();
  } else {
    FTable.Edit();
  }
  auto set = [this](const char* Name, const QVariant& Value) {
    FTable.FieldByName(QLatin1String(Name))->SetValue(Value);
  };
  set("MainPrefix", MainPrefixEdit->text().trimmed());
  set("Name", CountryNameEdit->text().trimmed());
  set("WAZ", WAZEdit->value());
  set("ITU", ITUEdit->value());
  set("Continent", ContinentComboBox->currentText());
  set("Latitude", LatEdit->value());
  set("Longitude", LonEdit->value());
  set("DiffrentUTC", UTCEdit->value());
  set("Flag", FlagEdit->value());
  set("ADIF", ADIFEdit->value());
  QStringList prefixes;
  for (int i = 0; i < PrefixListBox->count(); ++i) {
    prefixes.append(PrefixListBox->item(i)->text());
  }
  SetRecordPrefixList(FTable, prefixes.join(u',') + u';');
  FTable.Post();
  FTable.CommitUpdates();
}

void TEditRecordForm::accept()
{
  if (PrefixListBox->count() == 0) {
    MSG(QStringLiteral("Prefix list is empty!"), QStringLiteral("Error"), mbOK | mbIconError);
    return;
  }
  WriteRecord();
  FAppending = false;
  if (OnChanged) {
    OnChanged();
  }
  QDialog::accept();
}

void TEditRecordForm::reject()
{
  if (FTable.State() == dsEdit || FTable.State() == dsInsert) {
    FTable.Cancel();
  }
  FAppending = false;
  QDialog::reject();
}
