#include "ui/gui/GroupEditForm.h"

#include "logstore/FieldTags.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/gui/LatinKeyFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPointer<TGroupEditForm> GGroupEditForm;

// The first day the date editor knows; it stands for "no date" and shows
// blank.
const QDate NoDate(1899, 12, 30);

// The layout-independent key filter mode of a text field's editor, -1 for
// none.
int KeyFilterMode(const QString& FieldName)
{
  for (const char* name : {"Call", "Via", "Operator", "Prefix"}) {
    if (FieldName == QLatin1String(name)) {
      return 0;
    }
  }
  if (FieldName == QLatin1String("IOTA")) {
    return 1;
  }
  if (FieldName == QLatin1String("State") || FieldName == QLatin1String("MyState")) {
    return 2;
  }
  return FieldName == QLatin1String("WWLoc") ? 3 : -1;
}

// Upper-cases what is typed into Edit.
void MakeUpperCase(QLineEdit* Edit)
{
  QObject::connect(Edit, &QLineEdit::textEdited, Edit, [Edit](const QString& Text) {
    if (Text != Text.toUpper()) {
      const int caret = Edit->cursorPosition();
      Edit->setText(Text.toUpper());
      Edit->setCursorPosition(caret);
    }
  });
}

}  // namespace

TGroupEditForm* GroupEditForm()
{
  return GGroupEditForm.data();
}

TGroupEditFrame::TGroupEditFrame(TGroupEditForm* Owner, int Tag, QWidget* Parent) : QFrame(Parent), OwnerForm(Owner)
{
  setObjectName(QStringLiteral("GroupEditFrame_") + QString::number(Tag));
  setProperty("Tag", Tag);
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Select field for edit:"), this), 0, 0);
  FieldsComboBox = new QComboBox(this);
  FieldsComboBox->setObjectName(QStringLiteral("FieldsComboBox"));
  FieldsComboBox->addItems(GroupEditFields());
  layout->addWidget(FieldsComboBox, 1, 0);
  FieldValueLabel = new QLabel(QStringLiteral("Field value:"), this);
  layout->addWidget(FieldValueLabel, 0, 1, 1, 2);
  FieldValueEdit = new QComboBox(this);
  FieldValueEdit->setObjectName(QStringLiteral("FieldValueEdit"));
  FieldValueCheckBox = new QCheckBox(this);
  FieldValueCheckBox->setObjectName(QStringLiteral("FieldValueCheckBox"));
  FieldValueDateEdit = new QDateEdit(QDate::currentDate(), this);
  FieldValueDateEdit->setObjectName(QStringLiteral("FieldValueDateEdit"));
  FieldValueDateEdit->setMinimumDate(NoDate);
  FieldValueDateEdit->setSpecialValueText(QStringLiteral(" "));
  FieldValueDateEdit->setCalendarPopup(true);
  FieldValueFloat = new QDoubleSpinBox(this);
  FieldValueFloat->setObjectName(QStringLiteral("FieldValueFloat"));
  FieldValueFloat->setDecimals(6);
  FieldValueFloat->setRange(-1e9, 1e9);
  FreqButton = new QToolButton(this);
  FreqButton->setText(QStringLiteral("..."));
  auto* editors = new QHBoxLayout();
  for (QWidget* editor : std::initializer_list<QWidget*>{FieldValueEdit, FieldValueCheckBox, FieldValueDateEdit,
                                                         FieldValueFloat, FreqButton}) {
    editors->addWidget(editor);
  }
  layout->addLayout(editors, 1, 1);
  AddCheckBox = new QCheckBox(QStringLiteral("Add"), this);
  AddCheckBox->setObjectName(QStringLiteral("AddCheckBox"));
  layout->addWidget(AddCheckBox, 1, 2);
  connect(FieldsComboBox, &QComboBox::currentTextChanged, this, [this]() { FieldChanged(); });
  connect(FreqButton, &QToolButton::clicked, this, [this]() { ShowBandList(); });
  FieldChanged();
}

QString TGroupEditFrame::FieldName() const
{
  return FieldsComboBox->currentText();
}

QVariant TGroupEditFrame::EditorValue() const
{
  switch (GetFieldTagDataType(FieldName())) {
    case ftBoolean:
      return FieldValueCheckBox->isChecked();
    case ftDate:
      return FieldValueDateEdit->date() == NoDate ? QDate() : FieldValueDateEdit->date();
    case ftFloat:
      return FieldValueFloat->value();
    default:
      return FieldValueEdit->currentText();
  }
}

void TGroupEditFrame::SetDateTimeFormat(const QString& Format)
{
  FieldValueDateEdit->setDisplayFormat(Format);
}

void TGroupEditFrame::SelectField(const QString& FieldName)
{
  FieldsComboBox->setCurrentText(FieldName);
}

void TGroupEditFrame::FieldChanged()
{
  const QString field = FieldName();
  const TFieldType type = GetFieldTagDataType(field);
  FieldValueEdit->setVisible(type == ftString);
  AddCheckBox->setVisible(type == ftString);
  FieldValueCheckBox->setVisible(type == ftBoolean);
  FieldValueDateEdit->setVisible(type == ftDate);
  FieldValueFloat->setVisible(type == ftFloat);
  FreqButton->setVisible(type == ftFloat);
  if (type == ftString) {
    SetupTextEditor(field);
  }
  const bool freq = field == QLatin1String("Freq") || field == QLatin1String("Freq_Rx");
  FieldValueLabel->setText(freq ? QStringLiteral("Set freq like 14") + QLocale().decimalPoint() + QStringLiteral("2595")
                                : QStringLiteral("Field value:"));
}

void TGroupEditFrame::SetupTextEditor(const QString& FieldName)
{
  FieldValueEdit->clear();
  QStringList items;
  bool editable = true;
  bool upper = false;
  if (FieldName == QLatin1String("BandADIF") || FieldName == QLatin1String("BandADIF_Rx")) {
    FillBandADIFList(items, true);
    editable = false;
  } else if (FieldName == QLatin1String("Mode")) {
    FillModeList(items, true);
    items.sort();
    editable = false;
  } else if (FieldName == QLatin1String("SubMode")) {
    upper = true;
  } else if (FieldName == QLatin1String("QSLR_Legend") || FieldName == QLatin1String("QSLS_Legend")) {
    items = {QString(), QStringLiteral("Buro"), QStringLiteral("Direct"), QStringLiteral("Global")};
  } else {
    upper = KeyFilterMode(FieldName) >= 0;
  }
  // Switching editing off drops the line edit with the key filter and case
  // rule of the field chosen before.
  FieldValueEdit->setEditable(false);
  FieldValueEdit->setEditable(editable);
  FieldValueEdit->addItems(items);
  if (!items.isEmpty()) {
    FieldValueEdit->setCurrentIndex(0);
  }
  if (!editable) {
    return;
  }
  if (items.isEmpty()) {
    FieldValueEdit->lineEdit()->clear();
  }
  if (upper) {
    MakeUpperCase(FieldValueEdit->lineEdit());
  }
  const int mode = KeyFilterMode(FieldName);
  if (mode >= 0) {
    TLatinKeyFilter::Install(FieldValueEdit, mode);
  }
}

void TGroupEditFrame::ShowBandList()
{
  QStringList bands;
  FillBandList(bands, true);
  QMenu menu(this);
  for (const QString& band : bands) {
    menu.addAction(band, this, [this, band]() {
      QString text = band;
      FieldValueFloat->setValue(text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
      FieldValueFloat->setFocus();
      FieldValueFloat->selectAll();
    });
  }
  menu.exec(FieldValueFloat->mapToGlobal(QPoint(0, FieldValueFloat->height())));
}

TGroupEditForm::TGroupEditForm(std::function<void(const TSelectedFieldUpdate&)> Apply, QWidget* Parent)
    : QWidget(Parent, Qt::Tool), FApply(std::move(Apply))
{
  setObjectName(QStringLiteral("GroupEditForm"));
  setWindowTitle(QStringLiteral("Group edit"));
  setAttribute(Qt::WA_DeleteOnClose);
  GGroupEditForm = this;
  auto* layout = new QVBoxLayout(this);
  FFrames = new QVBoxLayout();
  FFrames->setSpacing(3);
  layout->addLayout(FFrames);
  AddButton = new QPushButton(QStringLiteral("Add field to edit"), this);
  layout->addWidget(AddButton, 0, Qt::AlignLeft);
  auto* buttons = new QHBoxLayout();
  EditButton = new QPushButton(QStringLiteral("Edit"), this);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  buttons->addWidget(EditButton);
  buttons->addWidget(CloseButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addStretch();
  connect(AddButton, &QPushButton::clicked, this, [this]() { AddFrame(); });
  connect(EditButton, &QPushButton::clicked, this, &TGroupEditForm::EditButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  AddFrame();
}

TGroupEditForm::~TGroupEditForm() = default;

TGroupEditFrame* TGroupEditForm::AddFrame()
{
  auto* frame = new TGroupEditFrame(this, int(GroupEditFrame.size()), this);
  GroupEditFrame.push_back(frame);
  FFrames->addWidget(frame);
  adjustSize();
  return frame;
}

void TGroupEditForm::EditButtonClick()
{
  if (!FApply) {
    return;
  }
  for (const TGroupEditFrame* frame : GroupEditFrame) {
    for (const TSelectedFieldUpdate& update :
         GroupEditUpdates(frame->FieldName(), frame->EditorValue(), frame->AddCheckBox->isChecked())) {
      FApply(update);
    }
  }
}
