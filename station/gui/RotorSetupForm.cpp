#include "station/gui/RotorSetupForm.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SystemInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QStringList BaudRates = {"110",   "300",   "600",   "1200",  "2400",  "4800",  "9600",
                               "14400", "19200", "38400", "56000", "57600", "115200"};
const QString PstRotatorAZProgram = QStringLiteral("PstRotatorAZ.exe");

QComboBox* NewComboBox(QWidget* Parent, const char* Name, const QStringList& Items)
{
  auto* box = new QComboBox(Parent);
  box->setObjectName(QLatin1String(Name));
  box->addItems(Items);
  return box;
}

QCheckBox* NewCheckBox(QWidget* Parent, const char* Name, const QString& Caption)
{
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(QLatin1String(Name));
  return box;
}

QSpinBox* NewSpinEdit(QWidget* Parent, const char* Name, int Min, int Max)
{
  auto* edit = new QSpinBox(Parent);
  edit->setObjectName(QLatin1String(Name));
  edit->setRange(Min, Max);
  return edit;
}

QWidget* NewPanel(QWidget* Parent, const char* Name)
{
  auto* panel = new QWidget(Parent);
  panel->setObjectName(QLatin1String(Name));
  return panel;
}

// The serial ports offered: those present when the main settings ask for
// the automatic list (the default), else the standard names.
QStringList ComPortNames()
{
  const TQZIniFile* main = MainIniFile();
  QStringList names;
  GetComPortList(names,
                 main == nullptr || main->ReadBool(QStringLiteral("AutoCOMList"), QStringLiteral("AutoCOM"), true));
  return names;
}

}  // namespace

TRotorSetupForm::TRotorSetupForm(const QString& SectionName, QWidget* Owner)
    : QDialog(Owner), FRotorsFile(std::make_unique<TQZIniFile>(RotorsFileName())), FSection(SectionName)
{
  setObjectName(QStringLiteral("RotorSetupForm"));
  setWindowTitle(QStringLiteral("Setup rotor"));
  FRotorsFile->SaveWhenExit = false;
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  for (QWidget* panel : {BuildRotorNamePanel(), BuildPortPanel(), BuildIPPanel(), BuildFileNamePanel(),
                         BuildCommandPanel(), BuildGeneralPanel(), BuildButtonsPanel()}) {
    layout->addWidget(panel);
  }
  const int kind = FRotorsFile->ReadInteger(FSection, QStringLiteral("RotorType"), trNone);
  RotorComboBox->setCurrentIndex(kind >= 0 && kind < RotorTypeCount ? kind : 0);
  BandsEdit->setText(FRotorsFile->ReadString(FSection, QStringLiteral("Bands"), QString()));
  RadioNumberComboBox->setCurrentIndex(
      qBound(0, FRotorsFile->ReadInteger(FSection, QStringLiteral("RadioNumber"), 0), 2));
  connect(RotorComboBox, &QComboBox::currentIndexChanged, this, &TRotorSetupForm::RotorComboBoxChange);
  RotorComboBoxChange();
}

TRotorSetupForm::~TRotorSetupForm() = default;

QWidget* TRotorSetupForm::BuildRotorNamePanel()
{
  QWidget* panel = NewPanel(this, "RotorNamePanel");
  auto* form = new QFormLayout(panel);
  QStringList names;
  for (int kind = 0; kind < RotorTypeCount; ++kind) {
    names << RotorTypeName(kind);
  }
  RotorComboBox = NewComboBox(panel, "RotorComboBox", names);
  BandsEdit = new QLineEdit(panel);
  BandsEdit->setObjectName(QStringLiteral("BandsEdit"));
  RadioNumberComboBox = NewComboBox(panel, "RadioNumberComboBox", {"Both", "1", "2"});
  form->addRow(QStringLiteral("Rotor"), RotorComboBox);
  form->addRow(QStringLiteral("Bands"), BandsEdit);
  form->addRow(QStringLiteral("Radio"), RadioNumberComboBox);
  return panel;
}

QWidget* TRotorSetupForm::BuildPortPanel()
{
  PortPanel = NewPanel(this, "PortPanel");
  auto* form = new QFormLayout(PortPanel);
  ComPortComboBox = NewComboBox(PortPanel, "ComPortComboBox", ComPortNames());
  ComPortComboBox->setEditable(true);
  BaudRateComboBox = NewComboBox(PortPanel, "BaudRateComboBox", BaudRates);
  ByteSizeComboBox = NewComboBox(PortPanel, "ByteSizeComboBox", {"5", "6", "7", "8"});
  ParityComboBox = NewComboBox(PortPanel, "ParityComboBox", {"None", "Odd", "Even", "Mark", "Space"});
  StopBitsComboBox = NewComboBox(PortPanel, "StopBitsComboBox", {"1", "1.5", "2"});
  DTRCheckBox = NewCheckBox(PortPanel, "DTRCheckBox", QStringLiteral("Set DTR high"));
  RTSCheckBox = NewCheckBox(PortPanel, "RTSCheckBox", QStringLiteral("Set RTS high"));
  form->addRow(QStringLiteral("COM port"), ComPortComboBox);
  form->addRow(QStringLiteral("Baud rate"), BaudRateComboBox);
  form->addRow(QStringLiteral("Data bits"), ByteSizeComboBox);
  form->addRow(QStringLiteral("Parity"), ParityComboBox);
  form->addRow(QStringLiteral("Stop bits"), StopBitsComboBox);
  form->addRow(DTRCheckBox);
  form->addRow(RTSCheckBox);
  return PortPanel;
}

QWidget* TRotorSetupForm::BuildIPPanel()
{
  IPPanel = NewPanel(this, "IPPanel");
  auto* form = new QFormLayout(IPPanel);
  AddrEdit = new QLineEdit(IPPanel);
  AddrEdit->setObjectName(QStringLiteral("AddrEdit"));
  PortSpinEdit = NewSpinEdit(IPPanel, "PortSpinEdit", 0, 65535);
  form->addRow(QStringLiteral("Address"), AddrEdit);
  form->addRow(QStringLiteral("Port"), PortSpinEdit);
  return IPPanel;
}

QWidget* TRotorSetupForm::BuildFileNamePanel()
{
  FileNamePanel = NewPanel(this, "FileNamePanel");
  auto* column = new QVBoxLayout(FileNamePanel);
  auto* row = new QHBoxLayout;
  FileNameEdit = new QLineEdit(FileNamePanel);
  FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
  auto* browse = new QPushButton(QStringLiteral("..."), FileNamePanel);
  browse->setObjectName(QStringLiteral("FileNameButton"));
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(this, QString(), FileNameEdit->text(), PstRotatorAZProgram);
    if (!file.isEmpty()) {
      FileNameEdit->setText(file);
    }
  });
  row->addWidget(new QLabel(QStringLiteral("PstRotatorAZ"), FileNamePanel));
  row->addWidget(FileNameEdit, 1);
  row->addWidget(browse);
  AutoCloseCheckBox = NewCheckBox(FileNamePanel, "AutoCloseCheckBox", QStringLiteral("Auto close PstRotatorAZ"));
  column->addLayout(row);
  column->addWidget(AutoCloseCheckBox);
  return FileNamePanel;
}

QWidget* TRotorSetupForm::BuildCommandPanel()
{
  CommandPanel = NewPanel(this, "CommandPanel");
  auto* form = new QFormLayout(CommandPanel);
  DegreeEdit = new QLineEdit(CommandPanel);
  DegreeEdit->setObjectName(QStringLiteral("DegreeEdit"));
  YaesuCommandCheckBox = NewCheckBox(CommandPanel, "YaesuCommandCheckBox", QStringLiteral("Yaesu command"));
  form->addRow(QStringLiteral("Command"), DegreeEdit);
  form->addRow(YaesuCommandCheckBox);
  return CommandPanel;
}

QWidget* TRotorSetupForm::BuildGeneralPanel()
{
  GeneralPanel = NewPanel(this, "GeneralPanel");
  auto* column = new QVBoxLayout(GeneralPanel);
  CorrectionSpinEdit = NewSpinEdit(GeneralPanel, "CorrectionSpinEdit", -359, 359);
  AutoRotationSpotCheckBox =
      NewCheckBox(GeneralPanel, "AutoRotationSpotCheckBox", QStringLiteral("Auto rotation to spot"));
  AutoRotationCallCheckBox =
      NewCheckBox(GeneralPanel, "AutoRotationCallCheckBox", QStringLiteral("Auto rotation to QSOEntry call after"));
  AutoRotationCallAfterSpinEdit = NewSpinEdit(GeneralPanel, "AutoRotationCallAfterSpinEdit", 1, 20);
  RotationAfterDegreeSpinEdit = NewSpinEdit(GeneralPanel, "RotationAfterDegreeSpinEdit", 0, 359);
  const auto row = [this, column](std::initializer_list<QWidget*> Widgets) {
    auto* line = new QHBoxLayout;
    for (QWidget* widget : Widgets) {
      line->addWidget(widget);
    }
    line->addStretch(1);
    column->addLayout(line);
  };
  row({new QLabel(QStringLiteral("Correction"), GeneralPanel), CorrectionSpinEdit});
  row({AutoRotationSpotCheckBox});
  row({AutoRotationCallCheckBox, AutoRotationCallAfterSpinEdit, new QLabel(QStringLiteral("letters"), GeneralPanel)});
  row({new QLabel(QStringLiteral("Rotate if difference is greater than"), GeneralPanel), RotationAfterDegreeSpinEdit,
       new QLabel(QStringLiteral("Degree"), GeneralPanel)});
  return GeneralPanel;
}

QWidget* TRotorSetupForm::BuildButtonsPanel()
{
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("ButtonsPanel"));
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TRotorSetupForm::OKButtonClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  return buttons;
}

TRotorType TRotorSetupForm::ChosenKind() const
{
  return TRotorType(qMax(0, RotorComboBox->currentIndex()));
}

void TRotorSetupForm::RotorComboBoxChange()
{
  const TRotorKind& kind = RotorKind(ChosenKind());
  const TRotorSetupPanels& panels = kind.Panels;
  PortPanel->setVisible(panels.Port);
  IPPanel->setVisible(panels.Address);
  FileNamePanel->setVisible(panels.FileName);
  CommandPanel->setVisible(panels.Command);
  GeneralPanel->setVisible(panels.General);
  ReadKindValues(kind);
}

// The values of the panels, with the rotor's defaults.
void TRotorSetupForm::ReadKindValues(const TRotorKind& Kind)
{
  const TQZIniFile& f = *FRotorsFile;
  const QString& s = FSection;
  ComPortComboBox->setCurrentText(f.ReadString(s, QStringLiteral("COMPort"), QStringLiteral("COM1")));
  BaudRateComboBox->setCurrentIndex(f.ReadInteger(s, QStringLiteral("BaudRate"), 6));
  ByteSizeComboBox->setCurrentIndex(f.ReadInteger(s, QStringLiteral("ByteSize"), 3));
  ParityComboBox->setCurrentIndex(f.ReadInteger(s, QStringLiteral("Parity"), 0));
  StopBitsComboBox->setCurrentIndex(f.ReadInteger(s, QStringLiteral("StopBits"), 0));
  DTRCheckBox->setChecked(f.ReadBool(s, QStringLiteral("DTRControl"), false));
  RTSCheckBox->setChecked(f.ReadBool(s, QStringLiteral("RTSControl"), false));
  CorrectionSpinEdit->setValue(f.ReadInteger(s, QStringLiteral("Correction"), 0));
  AutoRotationSpotCheckBox->setChecked(f.ReadBool(s, QStringLiteral("AutoRotationSpot"), true));
  AutoRotationCallCheckBox->setChecked(f.ReadBool(s, QStringLiteral("AutoRotationCall"), false));
  AutoRotationCallAfterSpinEdit->setValue(f.ReadInteger(s, QStringLiteral("AutoRotationCallAfter"), 2));
  RotationAfterDegreeSpinEdit->setValue(f.ReadInteger(s, QStringLiteral("RotationAfterDegree"), 0));
  FileNameEdit->setText(f.ReadString(s, QStringLiteral("PstRotatorAZ_Path"), PstRotatorAZProgram));
  AutoCloseCheckBox->setChecked(f.ReadBool(s, QStringLiteral("PstRotatorAZ_AutoClose"), false));
  const QString& prefix = Kind.KeyPrefix;
  if (prefix.isEmpty()) {
    return;
  }
  DegreeEdit->setText(f.ReadString(s, prefix + QStringLiteral("_Degree"), QString()));
  YaesuCommandCheckBox->setChecked(f.ReadBool(s, prefix + QStringLiteral("_YaesuCommand"), false));
  AddrEdit->setText(f.ReadString(s, prefix + QStringLiteral("_Addr"), QStringLiteral("127.0.0.1")));
  // A kind with a fixed port (the web kind's 80) shows it, not editable.
  PortSpinEdit->setEnabled(Kind.FixedPort == 0);
  PortSpinEdit->setValue(Kind.FixedPort != 0 ? Kind.FixedPort
                                             : f.ReadInteger(s, prefix + QStringLiteral("_Port"), Kind.DefaultPort));
}

void TRotorSetupForm::OKButtonClick()
{
  TQZIniFile& f = *FRotorsFile;
  const QString& s = FSection;
  const TRotorType type = ChosenKind();
  const TRotorKind& kind = RotorKind(type);
  const TRotorSetupPanels& panels = kind.Panels;
  f.EraseSection(s);
  f.WriteInteger(s, QStringLiteral("RotorType"), type);
  f.WriteString(s, QStringLiteral("RotorName"), RotorTypeName(type));
  f.WriteString(s, QStringLiteral("Bands"), BandsEdit->text().trimmed());
  f.WriteInteger(s, QStringLiteral("RadioNumber"), RadioNumberComboBox->currentIndex());
  if (panels.Port) {
    f.WriteString(s, QStringLiteral("COMPort"), ComPortComboBox->currentText());
    f.WriteInteger(s, QStringLiteral("BaudRate"), BaudRateComboBox->currentIndex());
    f.WriteInteger(s, QStringLiteral("ByteSize"), ByteSizeComboBox->currentIndex());
    f.WriteInteger(s, QStringLiteral("Parity"), ParityComboBox->currentIndex());
    f.WriteInteger(s, QStringLiteral("StopBits"), StopBitsComboBox->currentIndex());
    f.WriteBool(s, QStringLiteral("DTRControl"), DTRCheckBox->isChecked());
    f.WriteBool(s, QStringLiteral("RTSControl"), RTSCheckBox->isChecked());
  }
  f.WriteInteger(s, QStringLiteral("Correction"), CorrectionSpinEdit->value());
  f.WriteBool(s, QStringLiteral("AutoRotationSpot"), AutoRotationSpotCheckBox->isChecked());
  f.WriteBool(s, QStringLiteral("AutoRotationCall"), AutoRotationCallCheckBox->isChecked());
  f.WriteInteger(s, QStringLiteral("AutoRotationCallAfter"), AutoRotationCallAfterSpinEdit->value());
  f.WriteInteger(s, QStringLiteral("RotationAfterDegree"), RotationAfterDegreeSpinEdit->value());
  WriteKindValues(kind);
  f.SaveIfChanged();
  accept();
}

void TRotorSetupForm::WriteKindValues(const TRotorKind& Kind)
{
  TQZIniFile& f = *FRotorsFile;
  const QString& s = FSection;
  const QString& prefix = Kind.KeyPrefix;
  if (Kind.Panels.Command) {
    f.WriteString(s, prefix + QStringLiteral("_Degree"), DegreeEdit->text());
    f.WriteBool(s, prefix + QStringLiteral("_YaesuCommand"), YaesuCommandCheckBox->isChecked());
  }
  if (Kind.Panels.Address) {
    f.WriteString(s, prefix + QStringLiteral("_Addr"), AddrEdit->text());
    if (Kind.FixedPort == 0) {
      f.WriteInteger(s, prefix + QStringLiteral("_Port"), PortSpinEdit->value());
    }
  }
  if (Kind.Panels.FileName) {
    f.WriteString(s, QStringLiteral("PstRotatorAZ_Path"), FileNameEdit->text());
    f.WriteBool(s, QStringLiteral("PstRotatorAZ_AutoClose"), AutoCloseCheckBox->isChecked());
  }
}
