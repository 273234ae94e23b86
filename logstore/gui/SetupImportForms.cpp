#include "logstore/gui/SetupImportForms.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/StringUtils.h"
#include "platform/CodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString DefaultDateFormat = QStringLiteral("DD-MM-YYYY");

QHBoxLayout* ButtonRow(QPushButton* OK, QPushButton* Cancel)
{
  auto* row = new QHBoxLayout();
  row->addStretch();
  row->addWidget(OK);
  row->addWidget(Cancel);
  OK->setDefault(true);
  return row;
}

}  // namespace

TSetupImportTableForm::TSetupImportTableForm(const QString& BaseName, const QString& TableName, QWidget* Parent)
    : QDialog(Parent), SelectBaseName(BaseName), SelectTableName(TableName)
{
  setWindowTitle(QStringLiteral("Import from ") + QFileInfo(BaseName).fileName());
  FColumns = DatabaseColumnNames(BaseName, TableName);
  ImportButton = new QPushButton(QStringLiteral("Import"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  connect(ImportButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QComboBox* TSetupImportTableForm::ColumnBox()
{
  auto* box = new QComboBox(this);
  box->addItems(FColumns);
  box->setCurrentIndex(-1);
  box->setMinimumContentsLength(16);
  return box;
}

void TSetupImportTableForm::AddButtons(QBoxLayout* Layout)
{
  Layout->addLayout(ButtonRow(ImportButton, CancelButton));
}

TSetupImportMDBForm::TSetupImportMDBForm(const QString& BaseName, const QString& TableName, QWidget* Parent)
    : TSetupImportTableForm(BaseName, TableName, Parent)
{
  setObjectName(QStringLiteral("SetupImportMDBForm"));
  DXCallComboBox = ColumnBox();
  ManagerComboBox = ColumnBox();
  FromDateComboBox = ColumnBox();
  FromDateFormatEdit = new QLineEdit(DefaultDateFormat, this);
  ToDateComboBox = ColumnBox();
  ToDateFormatEdit = new QLineEdit(DefaultDateFormat, this);
  InfoComboBox = ColumnBox();
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("DX call"), DXCallComboBox);
  form->addRow(QStringLiteral("Manager"), ManagerComboBox);
  form->addRow(QStringLiteral("Start date"), FromDateComboBox);
  form->addRow(QStringLiteral("Format"), FromDateFormatEdit);
  form->addRow(QStringLiteral("End date"), ToDateComboBox);
  form->addRow(QStringLiteral("Format"), ToDateFormatEdit);
  form->addRow(QStringLiteral("Info"), InfoComboBox);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  AddButtons(layout);
}

TManagerTableColumns TSetupImportMDBForm::Columns() const
{
  return {DXCallComboBox->currentText(), ManagerComboBox->currentText(), FromDateComboBox->currentText(),
          FromDateFormatEdit->text(),    ToDateComboBox->currentText(),  ToDateFormatEdit->text(),
          InfoComboBox->currentText()};
}

TSetupImportInternalCallbookDBForm::TSetupImportInternalCallbookDBForm(const QString& BaseName,
                                                                       const QString& TableName, QWidget* Parent)
    : TSetupImportTableForm(BaseName, TableName, Parent)
{
  setObjectName(QStringLiteral("SetupImportInternalCallbookDBForm"));
  auto* form = new QFormLayout();
  const std::pair<const char*, QComboBox**> boxes[] = {
      {"Call", &CallComboBox},   {"Name", &NameComboBox},     {"QTH", &QTHComboBox},    {"Via", &ViaComboBox},
      {"State", &StateComboBox}, {"County", &CountyComboBox}, {"WWLoc", &WWLocComboBox}};
  for (const auto& [caption, box] : boxes) {
    *box = ColumnBox();
    form->addRow(QLatin1String(caption), *box);
  }
  GetCountyFromStateCheckBox = new QCheckBox(QStringLiteral("Try get County from State"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(GetCountyFromStateCheckBox);
  AddButtons(layout);
}

TSetupImportTXTForm::TSetupImportTXTForm(const QString& AFileName, TQZIniFile* ViewSettings, QWidget* Parent)
    : QDialog(Parent), FileName(AFileName), FViewSettings(ViewSettings)
{
  setObjectName(QStringLiteral("SetupImportTXTForm"));
  setWindowTitle(QStringLiteral("Import from txt file"));
  const QString section = objectName();
  const auto stored = [&](const char* Name, const QString& Default) {
    return FViewSettings ? FViewSettings->ReadString(section, QLatin1String(Name), Default) : Default;
  };
  FormatTXTFileEdit = new QLineEdit(stored("FormatTXTFileEdit.Text", QStringLiteral("<DXCall>;<Manager>;")), this);
  StringFromFileEdit = new QLineEdit(this);
  StringFromFileEdit->setReadOnly(true);
  FromDateFormatEdit = new QLineEdit(stored("FromDateFormatEdit.Text", DefaultDateFormat), this);
  ToDateFormatEdit = new QLineEdit(stored("ToDateFormatEdit.Text", DefaultDateFormat), this);
  QFile file(FileName);
  if (file.open(QIODevice::ReadOnly)) {
    StringFromFileEdit->setText(DecodeTextFile(file.readLine()).trimmed());
  }
  DXCallLabel = new QLabel(this);
  ManagerLabel = new QLabel(this);
  FromDateLabel = new QLabel(this);
  ToDateLabel = new QLabel(this);
  InfoLabel = new QLabel(this);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Format TXT-file:"), FormatTXTFileEdit);
  form->addRow(QStringLiteral("String from file:"), StringFromFileEdit);
  form->addRow(QStringLiteral("Start date format"), FromDateFormatEdit);
  form->addRow(QStringLiteral("End date format"), ToDateFormatEdit);
  form->addRow(new QLabel(QStringLiteral("Valid field names:"), this),
               new QLabel(QStringLiteral("<DXCall>, <Manager>, <FromDate>, <ToDate>, <Info>"), this));
  form->addRow(new QLabel(QStringLiteral("Value from file:"), this));
  form->addRow(QStringLiteral("<DXCall>"), DXCallLabel);
  form->addRow(QStringLiteral("<Manager>"), ManagerLabel);
  form->addRow(QStringLiteral("<FromDate>"), FromDateLabel);
  form->addRow(QStringLiteral("<ToDate>"), ToDateLabel);
  form->addRow(QStringLiteral("<Info>"), InfoLabel);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(ButtonRow(OKButton, CancelButton));
  for (QLabel* label : {DXCallLabel, ManagerLabel, FromDateLabel, ToDateLabel, InfoLabel}) {
    label->setText(QStringLiteral("<Not set>"));
    label->setTextFormat(Qt::PlainText);
  }
  BuildMask();
  for (QLineEdit* edit : {FormatTXTFileEdit, FromDateFormatEdit, ToDateFormatEdit}) {
    connect(edit, &QLineEdit::textChanged, this, &TSetupImportTXTForm::BuildMask);
  }
}

TSetupImportTXTForm::~TSetupImportTXTForm()
{
  if (FViewSettings != nullptr) {
    const QString section = objectName();
    FViewSettings->WriteString(section, QStringLiteral("FormatTXTFileEdit.Text"), FormatTXTFileEdit->text());
    FViewSettings->WriteString(section, QStringLiteral("FromDateFormatEdit.Text"), FromDateFormatEdit->text());
    FViewSettings->WriteString(section, QStringLiteral("ToDateFormatEdit.Text"), ToDateFormatEdit->text());
  }
}

void TSetupImportTXTForm::BuildMask()
{
  FMask.SetMask(FormatTXTFileEdit->text());
  if (!FMask.Scan(StringFromFileEdit->text())) {
    MSG(QStringLiteral("Not valid mask: ") + FMask.FormatTXT(), QStringLiteral("Error!"), mbOK | mbIconError);
  }
  ShowValues();
}

void TSetupImportTXTForm::ShowValues()
{
  const auto date = [this](const char* Name, const QString& Format, bool Start) {
    const QString text = FMask.GetValueFromFieldTxt(QLatin1String(Name));
    if (text.isEmpty()) {
      return QStringLiteral("<No data>");
    }
    try {
      return QLocale().toString(ParseDateByPattern(text, Format, Start), QLocale::ShortFormat);
    } catch (const std::exception&) {
      return QStringLiteral("<No data>");
    }
  };
  DXCallLabel->setText(FMask.GetValueFromFieldTxt(QStringLiteral("DXCall")));
  ManagerLabel->setText(FMask.GetValueFromFieldTxt(QStringLiteral("Manager")));
  InfoLabel->setText(FMask.GetValueFromFieldTxt(QStringLiteral("Info")));
  FromDateLabel->setText(date("FromDate", FromDateFormatEdit->text(), true));
  ToDateLabel->setText(date("ToDate", ToDateFormatEdit->text(), false));
}
