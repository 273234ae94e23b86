#include "logstore/gui/NetSetupForm.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SystemInfo.h"
#include "Utils/gui/FormState.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum { AddressColumn = 0, PortColumn = 1, CommonBaseColumn = 2 };

QSpinBox* PortSpin(int Value, QWidget* Parent)
{
  auto* spin = new QSpinBox(Parent);
  spin->setRange(1, 65535);
  spin->setValue(Value);
  return spin;
}

QString CellText(const QTableWidget& Table, int Row, int Column)
{
  const QTableWidgetItem* item = Table.item(Row, Column);
  return item ? item->text() : QString();
}

}  // namespace

TNetSetupForm::TNetSetupForm(const QString& DataFolder, TQZIniFile* Settings, QWidget* Parent)
    : QDialog(Parent), FDataFolder(DataFolder), FSettings(Settings)
{
  setObjectName(QStringLiteral("NetSetupForm"));
  setWindowTitle(QStringLiteral("Net setup"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CreateSendGroup(), 1);
  layout->addWidget(CreateReceiveGroup());
  auto* buttons = new QHBoxLayout();
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OKButton, &QPushButton::clicked, this, &TNetSetupForm::OKButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, {});
  FormShow();
}

TNetSetupForm::~TNetSetupForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, {});
}

QWidget* TNetSetupForm::CreateSendGroup()
{
  auto* group = new QGroupBox(QStringLiteral("Send message to another logs"), this);
  auto* layout = new QVBoxLayout(group);
  NetLogsTable = new QTableWidget(0, 3, group);
  NetLogsTable->setHorizontalHeaderLabels(
      {QStringLiteral("Address"), QStringLiteral("Port"), QStringLiteral("CommonBase")});
  NetLogsTable->horizontalHeader()->setSectionResizeMode(AddressColumn, QHeaderView::Stretch);
  NetLogsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  NetLogsTable->setSelectionMode(QAbstractItemView::SingleSelection);
  NetLogsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  NetLogsTable->verticalHeader()->setVisible(false);
  layout->addWidget(NetLogsTable, 1);
  auto* edits = new QGridLayout();
  IPAddressCheckBox = new QCheckBox(QStringLiteral("IP"), group);
  IPAddressCheckBox->setChecked(true);
  IPAddressEdit = new QLineEdit(QStringLiteral("127.0.0.1"), group);
  WWWAddressEdit = new QLineEdit(group);
  PortEdit = PortSpin(3701, group);
  CommonBaseCheckBox = new QCheckBox(QStringLiteral("Use common log base (not recommended)"), group);
  edits->addWidget(IPAddressCheckBox, 0, 0);
  edits->addWidget(IPAddressEdit, 0, 1);
  edits->addWidget(WWWAddressEdit, 0, 1);
  edits->addWidget(new QLabel(QStringLiteral("Port:"), group), 0, 2);
  edits->addWidget(PortEdit, 0, 3);
  edits->addWidget(CommonBaseCheckBox, 1, 0, 1, 4);
  layout->addLayout(edits);
  auto* buttons = new QHBoxLayout();
  AddButton = new QPushButton(QStringLiteral("Add new record"), group);
  EditButton = new QPushButton(QStringLiteral("Edit current record"), group);
  DeleteButton = new QPushButton(QStringLiteral("Delete record"), group);
  buttons->addWidget(AddButton);
  buttons->addWidget(EditButton);
  buttons->addWidget(DeleteButton);
  layout->addLayout(buttons);
  connect(IPAddressCheckBox, &QCheckBox::toggled, this, &TNetSetupForm::IPAddressCheckBoxClick);
  connect(AddButton, &QPushButton::clicked, this, &TNetSetupForm::AddButtonClick);
  connect(EditButton, &QPushButton::clicked, this, &TNetSetupForm::EditButtonClick);
  connect(DeleteButton, &QPushButton::clicked, this, &TNetSetupForm::DeleteButtonClick);
  connect(NetLogsTable, &QTableWidget::currentCellChanged, this, &TNetSetupForm::NetLogsTableAfterScroll);
  IPAddressCheckBoxClick();
  return group;
}

QWidget* TNetSetupForm::CreateReceiveGroup()
{
  auto* group = new QGroupBox(QStringLiteral("Use Zelqo network"), this);
  auto* layout = new QGridLayout(group);
  ReceiveLogMessagesCheckBox = new QCheckBox(QStringLiteral("Receive messages from another logs"), group);
  ReceiveLogPortEdit = PortSpin(3700, group);
  layout->addWidget(ReceiveLogMessagesCheckBox, 0, 0, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Port:"), group), 1, 0);
  layout->addWidget(ReceiveLogPortEdit, 1, 1);
  auto* interfaces = new QGroupBox(QStringLiteral("Interface"), group);
  auto* interfaceLayout = new QVBoxLayout(interfaces);
  InterfaceGroup = new QButtonGroup(this);
  const QStringList captions = {QStringLiteral("Any (0.0.0.0)"), QStringLiteral("Localhost (127.0.0.1)"),
                                QStringLiteral("Ethernet (") + GetLocalIPAddress() + u')'};
  for (int i = 0; i < captions.size(); ++i) {
    auto* button = new QRadioButton(captions[i], interfaces);
    InterfaceGroup->addButton(button, i);
    interfaceLayout->addWidget(button);
  }
  layout->addWidget(interfaces, 0, 2, 2, 1);
  return group;
}

void TNetSetupForm::FormShow()
{
  const TLogNetworkClients clients = ReadNetClients(NetClientsFileName(FDataFolder));
  NetLogsTable->setRowCount(static_cast<int>(clients.size()));
  for (int row = 0; row < NetLogsTable->rowCount(); ++row) {
    SetRow(row, clients[size_t(row)]);
  }
  if (NetLogsTable->rowCount() > 0) {
    NetLogsTable->setCurrentCell(0, AddressColumn);
  }
  const TLogNetworkSettings settings = ReadLogNetworkSettings(FSettings);
  ReceiveLogMessagesCheckBox->setChecked(settings.GetMessages);
  ReceiveLogPortEdit->setValue(settings.GetPort);
  if (QAbstractButton* button = InterfaceGroup->button(settings.Interface)) {
    button->setChecked(true);
  }
}

void TNetSetupForm::SetRow(int Row, const TLogNetworkClient& Client)
{
  NetLogsTable->setItem(Row, AddressColumn, new QTableWidgetItem(Client.Address));
  NetLogsTable->setItem(Row, PortColumn, new QTableWidgetItem(QString::number(Client.Port)));
  NetLogsTable->setItem(Row, CommonBaseColumn,
                        new QTableWidgetItem(Client.CommonBase ? QStringLiteral("True") : QStringLiteral("False")));
}

TLogNetworkClients TNetSetupForm::Clients() const
{
  TLogNetworkClients clients;
  for (int row = 0; row < NetLogsTable->rowCount(); ++row) {
    clients.push_back({CellText(*NetLogsTable, row, AddressColumn), CellText(*NetLogsTable, row, PortColumn).toInt(),
                       CellText(*NetLogsTable, row, CommonBaseColumn) == QStringLiteral("True")});
  }
  return clients;
}

TLogNetworkClient TNetSetupForm::ClientOfControls() const
{
  const QLineEdit* address = IPAddressCheckBox->isChecked() ? IPAddressEdit : WWWAddressEdit;
  return {address->text().trimmed(), PortEdit->value(), CommonBaseCheckBox->isChecked()};
}

void TNetSetupForm::NetLogsTableAfterScroll()
{
  const int row = NetLogsTable->currentRow();
  if (row < 0) {
    return;
  }
  const QString address = CellText(*NetLogsTable, row, AddressColumn);
  const bool ip = IsValidIPv4(address);
  IPAddressCheckBox->setChecked(ip);
  (ip ? IPAddressEdit : WWWAddressEdit)->setText(address);
  PortEdit->setValue(CellText(*NetLogsTable, row, PortColumn).toInt());
  CommonBaseCheckBox->setChecked(CellText(*NetLogsTable, row, CommonBaseColumn) == QStringLiteral("True"));
}

void TNetSetupForm::IPAddressCheckBoxClick()
{
  IPAddressEdit->setVisible(IPAddressCheckBox->isChecked());
  WWWAddressEdit->setVisible(!IPAddressCheckBox->isChecked());
}

void TNetSetupForm::AddButtonClick()
{
  const int row = NetLogsTable->rowCount();
  NetLogsTable->setRowCount(row + 1);
  SetRow(row, ClientOfControls());
  NetLogsTable->setCurrentCell(row, AddressColumn);
}

void TNetSetupForm::EditButtonClick()
{
  if (NetLogsTable->currentRow() >= 0) {
    SetRow(NetLogsTable->currentRow(), ClientOfControls());
  }
}

void TNetSetupForm::DeleteButtonClick()
{
  if (NetLogsTable->currentRow() >= 0 &&
      MSG(QStringLiteral("Are you sure?"), QStringLiteral("Delete"), mbYesNo | mbIconQuestion) == idYes) {
    NetLogsTable->removeRow(NetLogsTable->currentRow());
  }
}

void TNetSetupForm::OKButtonClick()
{
  const QString file = NetClientsFileName(FDataFolder);
  if (!WriteNetClients(file, Clients())) {
    MSG(QStringLiteral("Can not create file:\r\n") + file, QStringLiteral("Error create file!"), mbOK | mbIconError);
    return;
  }
  if (FSettings) {
    WriteLogNetworkSettings(*FSettings, {ReceiveLogMessagesCheckBox->isChecked(), ReceiveLogPortEdit->value(),
                                         std::max(0, InterfaceGroup->checkedId())});
  }
  accept();
}
