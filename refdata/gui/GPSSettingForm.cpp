#include "refdata/gui/GPSSettingForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/gui/FormRegistry.h"
#include "refdata/GPS.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString cSection = QStringLiteral("GPSSettingForm");

QComboBox* MakeList(QWidget* Parent, const char* Name, const QStringList& Items)
{
  auto* box = new QComboBox(Parent);
  box->setObjectName(QString::fromLatin1(Name));
  box->addItems(Items);
  return box;
}

// The serial ports of this machine for the port list, as GPS.ini names them.
QStringList GPSPortNames()
{
  QStringList names;
  for (const char* pattern : {"ttyS*", "ttyUSB*", "ttyACM*"}) {
    names += QDir(QStringLiteral("/dev")).entryList({QString::fromLatin1(pattern)}, QDir::System, QDir::Name);
  }
  return names;
}

}  // namespace

TGPSSettingForm::TGPSSettingForm(const QString& IniFileName, QWidget* Parent)
    : TGPSSettingForm(*new TQZIniFile(IniFileName), Parent)
{
  FOwnIni.reset(&FIni);
}

TGPSSettingForm::~TGPSSettingForm() = default;

void RegisterGPSSettingForm()
{
  RegisterFormClass(QStringLiteral("TGPSSettingForm"),
                    [](QWidget* Owner) { return new TGPSSettingForm(GPSIniFileName(), Owner); });
}

TGPSSettingForm::TGPSSettingForm(TQZIniFile& Ini, QWidget* Parent) : QDialog(Parent), FIni(Ini)
{
  setObjectName(QStringLiteral("GPSSettingForm"));
  setWindowTitle(QStringLiteral("GPS setup"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* form = new QFormLayout();
  PortComboBox = MakeList(this, "PortComboBox", GPSPortNames());
  PortComboBox->setEditable(true);
  PortComboBox->setToolTip(QStringLiteral("The serial port of the GPS receiver in /dev (a USB GPS: ttyUSB0)"));
  BaudRateComboBox = MakeList(this, "BaudRateComboBox", GPSBaudRateItems());
  DataBitsComboBox = MakeList(this, "DataBitsComboBox", {"5", "6", "7", "8"});
  ParityComboBox = MakeList(this, "ParityComboBox", {"None", "Odd", "Even", "Mark", "Space"});
  StopBitsComboBox = MakeList(this, "StopBitsComboBox", {"1", "1.5", "2"});
  DTRControlComboBox = MakeList(this, "DTRControlComboBox", {"Disable", "Enable", "Handshake"});
  RTSControlComboBox = MakeList(this, "RTSControlComboBox", {"Disable", "Enable", "Handshake", "Toggle"});
  TimeoutEdit = new QLineEdit(QStringLiteral("3000"), this);
  TimeoutEdit->setObjectName(QStringLiteral("TimeoutEdit"));
  form->addRow(QStringLiteral("Port"), PortComboBox);
  form->addRow(QStringLiteral("Baud rate"), BaudRateComboBox);
  form->addRow(QStringLiteral("Data bits"), DataBitsComboBox);
  form->addRow(QStringLiteral("Parity"), ParityComboBox);
  form->addRow(QStringLiteral("Stop bits"), StopBitsComboBox);
  form->addRow(QStringLiteral("DTR control"), DTRControlComboBox);
  form->addRow(QStringLiteral("RTS control"), RTSControlComboBox);
  form->addRow(QStringLiteral("Timeout, ms."), TimeoutEdit);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  connect(ok, &QPushButton::clicked, this, &TGPSSettingForm::OKButtonClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  Restore();
}

void TGPSSettingForm::Restore()
{
  const TGPSPortSettings s = ReadGPSPortSettings(FIni);
  // A port name of a Windows settings file (COM1) names no device here.
  static const QRegularExpression windowsPort(QStringLiteral("^COM\\d+$"), QRegularExpression::CaseInsensitiveOption);
  PortComboBox->setCurrentText(windowsPort.match(s.PortName).hasMatch() ? TGPSPortSettings().PortName : s.PortName);
  BaudRateComboBox->setCurrentIndex(s.BaudRate);
  DataBitsComboBox->setCurrentIndex(s.DataBits);
  ParityComboBox->setCurrentIndex(s.Parity);
  StopBitsComboBox->setCurrentIndex(s.StopBits);
  DTRControlComboBox->setCurrentIndex(s.DTRControl);
  RTSControlComboBox->setCurrentIndex(s.RTSControl);
  TimeoutEdit->setText(FIni.ReadString(cSection, QStringLiteral("TimeoutEdit_Text"), QStringLiteral("3000")));
}

void TGPSSettingForm::Save()
{
  FIni.WriteString(cSection, QStringLiteral("PortComboBox_Text"), PortComboBox->currentText().trimmed());
  const std::pair<const char*, QComboBox*> lists[] = {
      {"BaudRateComboBox_ItemIndex", BaudRateComboBox},     {"DataBitsComboBox_ItemIndex", DataBitsComboBox},
      {"ParityComboBox_ItemIndex", ParityComboBox},         {"StopBitsComboBox_ItemIndex", StopBitsComboBox},
      {"DTRControlComboBox_ItemIndex", DTRControlComboBox}, {"RTSControlComboBox_ItemIndex", RTSControlComboBox}};
  for (const auto& [key, box] : lists) {
    FIni.WriteInteger(cSection, QString::fromLatin1(key), box->currentIndex());
  }
  FIni.WriteString(cSection, QStringLiteral("TimeoutEdit_Text"), TimeoutEdit->text());
  FIni.SaveIfChanged();
}

void TGPSSettingForm::OKButtonClick()
{
  if (PortComboBox->currentText().trimmed().isEmpty()) {
    MSG(QStringLiteral("Please, enter a valid port name."), QStringLiteral("Error"));
    return;
  }
  const int baud = BaudRateComboBox->currentText().toInt();
  if (baud < 110 || baud > 256000) {
    MSG(QStringLiteral("Please, enter a valid baud rate."), QStringLiteral("Error"));
    return;
  }
  Save();
  accept();
}
