#include "ui/gui/SetupLinksPage.h"

#include "Utils/IniFile.h"
#include "Utils/SystemInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

const int LogCATBaudRates[13] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};

namespace {

const QString AutoCOMSection = QStringLiteral("AutoCOMList");
const QString AutoCOMKey = QStringLiteral("AutoCOM");
const QString CATSection = QStringLiteral("LogCATSetup");
const QString PTTSection = QStringLiteral("LogPTTSetup");
const QString PortKey = QStringLiteral("COMPort");

QCheckBox* NewCheckBox(const char* Name, const char* Caption)
{
  auto* box = new QCheckBox(QString::fromUtf8(Caption));
  box->setObjectName(QLatin1String(Name));
  return box;
}

QComboBox* NewList(const char* Name, const QStringList& Items = {})
{
  auto* combo = new QComboBox;
  combo->setObjectName(QLatin1String(Name));
  combo->addItems(Items);
  return combo;
}

QStringList BaudRateTexts()
{
  QStringList texts;
  for (int rate : LogCATBaudRates) {
    texts << QString::number(rate);
  }
  return texts;
}

}  // namespace

TSetupLinksPage::TSetupLinksPage(TQZIniFile& MainIni, TQZIniFile* ViewIni) : FMainIni(MainIni), FViewIni(ViewIni)
{
  auto* form = new QFormLayout(this);
  FAutoCOM = NewCheckBox("AutoCOMCheckBox", "Auto COM-ports list");
  FUseLogCAT = NewCheckBox("UseLogCATCheckBox", "Use LogCAT (TS-870 protocol)");
  FCATPort = NewList("LogCATPortComboBox");
  FBaudRate = NewList("LogCATBaudRateComboBox", BaudRateTexts());
  FOperateRadio = NewList("OperateRadioComboBox",
                          {QStringLiteral("Active Radio"), QStringLiteral("Radio 1"), QStringLiteral("Radio 2")});
  FUseLogPTT = NewCheckBox("UseLogPTTCheckBox", "Use LogPTT");
  FPTTPort = NewList("LogPTTPortComboBox");
  FPTTControl = NewList("PTTControlComboBox", {QStringLiteral("RTS"), QStringLiteral("DTR")});
  form->addRow(FAutoCOM);
  form->addRow(FUseLogCAT);
  form->addRow(QStringLiteral("Port"), FCATPort);
  form->addRow(QStringLiteral("Baud rate"), FBaudRate);
  form->addRow(QStringLiteral("Operate"), FOperateRadio);
  form->addRow(FUseLogPTT);
  form->addRow(QStringLiteral("Port"), FPTTPort);
  form->addRow(QStringLiteral("PTT Control:"), FPTTControl);
  for (QWidget* control :
       {static_cast<QWidget*>(FUseLogCAT), static_cast<QWidget*>(FCATPort), static_cast<QWidget*>(FBaudRate),
        static_cast<QWidget*>(FOperateRadio), static_cast<QWidget*>(FUseLogPTT), static_cast<QWidget*>(FPTTPort),
        static_cast<QWidget*>(FPTTControl)}) {
    control->setEnabled(FViewIni != nullptr);
  }
}

void TSetupLinksPage::FillPortLists()
{
  QStringList ports;
  GetComPortList(ports, FAutoCOM->isChecked());
  for (QComboBox* list : {FCATPort, FPTTPort}) {
    list->clear();
    list->addItems(ports);
  }
}

void TSetupLinksPage::Load()
{
  FAutoCOM->setChecked(FMainIni.ReadBool(AutoCOMSection, AutoCOMKey, true));
  FillPortLists();
  if (FViewIni == nullptr) {
    return;
  }
  const TQZIniFile& view = *FViewIni;
  FUseLogCAT->setChecked(view.ReadBool(CATSection, QStringLiteral("UseLogCAT"), false));
  // A stored port this machine lacks selects nothing.
  FCATPort->setCurrentIndex(FCATPort->findText(view.ReadString(CATSection, PortKey, QString())));
  FBaudRate->setCurrentIndex(view.ReadInteger(CATSection, QStringLiteral("BaudRate"), 6));
  FOperateRadio->setCurrentIndex(view.ReadInteger(CATSection, QStringLiteral("OperateRadio"), 0));
  FUseLogPTT->setChecked(view.ReadBool(PTTSection, QStringLiteral("UseLogPTT"), false));
  FPTTPort->setCurrentIndex(FPTTPort->findText(view.ReadString(PTTSection, PortKey, QString())));
  FPTTControl->setCurrentIndex(view.ReadInteger(PTTSection, QStringLiteral("Control"), 0));
}

void TSetupLinksPage::Save()
{
  FMainIni.WriteBool(AutoCOMSection, AutoCOMKey, FAutoCOM->isChecked());
  if (FViewIni == nullptr) {
    return;
  }
  TQZIniFile& view = *FViewIni;
  view.WriteBool(CATSection, QStringLiteral("UseLogCAT"), FUseLogCAT->isChecked());
  view.WriteString(CATSection, PortKey, FCATPort->currentText());
  view.WriteInteger(CATSection, QStringLiteral("BaudRate"), FBaudRate->currentIndex());
  view.WriteInteger(CATSection, QStringLiteral("OperateRadio"), FOperateRadio->currentIndex());
  view.WriteBool(PTTSection, QStringLiteral("UseLogPTT"), FUseLogPTT->isChecked());
  view.WriteString(PTTSection, PortKey, FPTTPort->currentText());
  view.WriteInteger(PTTSection, QStringLiteral("Control"), FPTTControl->currentIndex());
}

void TSetupLinksPage::AddEthernetInterface(QComboBox* Interfaces)
{
  Interfaces->addItem(QStringLiteral("Ethernet (") + GetLocalIPAddress() + u')');
}
