#include "ui/gui/SetFieldsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TSetFieldsForm::TSetFieldsForm(const TSetFieldValues& Values, QWidget* Parent)
    : QDialog(Parent, Qt::Tool | Qt::WindowStaysOnTopHint), FKind(Values.Kind)
{
  setObjectName(QStringLiteral("SetFieldsForm"));
  setWindowTitle(QStringLiteral("Set field"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  CaptionEdit = new QLineEdit(Values.Caption, this);
  CaptionEdit->setObjectName(QStringLiteral("CaptionEdit"));
  FieldComboBox = new QComboBox(this);
  FieldComboBox->setObjectName(QStringLiteral("FieldComboBox"));
  FieldComboBox->addItems(Values.Fields);
  FieldComboBox->setCurrentIndex(int(Values.Fields.indexOf(Values.Field)));
  TabOrderEdit = new QSpinBox(this);
  TabOrderEdit->setObjectName(QStringLiteral("TabOrderEdit"));
  TabOrderEdit->setRange(1, 20);
  TabOrderEdit->setValue(Values.TabOrder);
  form->addRow(QStringLiteral("Field caption:"), CaptionEdit);
  form->addRow(QStringLiteral("Field:"), FieldComboBox);
  form->addRow(QStringLiteral("Tab Order:"), TabOrderEdit);
  layout->addLayout(form);
  TabStopCheckBox = new QCheckBox(QStringLiteral("Tab stop"), this);
  TabStopCheckBox->setObjectName(QStringLiteral("TabStopCheckBox"));
  TabStopCheckBox->setChecked(Values.TabStop);
  ClearFieldCheckBox = new QCheckBox(QStringLiteral("Clear field after save QSO"), this);
  ClearFieldCheckBox->setObjectName(QStringLiteral("ClearFieldCheckBox"));
  ClearFieldCheckBox->setChecked(Values.ClearField);
  layout->addWidget(TabStopCheckBox);
  layout->addWidget(ClearFieldCheckBox);
  auto* buttons = new QHBoxLayout;
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);

  // A label has only its caption; the call fields keep their binding and
  // are never cleared by a save.
  FieldComboBox->setEnabled(FKind == sfkLineField);
  TabOrderEdit->setEnabled(FKind != sfkLabel);
  TabStopCheckBox->setEnabled(FKind != sfkLabel);
  ClearFieldCheckBox->setEnabled(FKind == sfkLineField);
}

TSetFieldValues TSetFieldsForm::Values() const
{
  TSetFieldValues values;
  values.Kind = FKind;
  values.Caption = CaptionEdit->text();
  for (int n = 0; n < FieldComboBox->count(); ++n) {
    values.Fields << FieldComboBox->itemText(n);
  }
  values.Field = FieldComboBox->currentText();
  values.TabOrder = TabOrderEdit->value();
  values.TabStop = TabStopCheckBox->isChecked();
  values.ClearField = ClearFieldCheckBox->isChecked();
  return values;
}
