#pragma once
// The "Net setup" window of the log network: the stations this one sends
// its QSOs to (DATA/NetClients.txt) and whether, on which port and on which
// interface it receives theirs ([Network] of the main settings). OK writes
// both; the caller restarts the log network. Main thread only.

#include "logstore/LogNetwork.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

class TNetSetupForm : public QDialog {
public:
  // DataFolder holds DATA/NetClients.txt; Settings the [Network] section.
  TNetSetupForm(const QString& DataFolder, TQZIniFile* Settings, QWidget* Parent = nullptr);
  ~TNetSetupForm() override;

  QTableWidget* NetLogsTable;
  QCheckBox* IPAddressCheckBox;
  QLineEdit* IPAddressEdit;
  QLineEdit* WWWAddressEdit;
  QSpinBox* PortEdit;
  QCheckBox* CommonBaseCheckBox;
  QPushButton* AddButton;
  QPushButton* EditButton;
  QPushButton* DeleteButton;
  QCheckBox* ReceiveLogMessagesCheckBox;
  QSpinBox* ReceiveLogPortEdit;
  QButtonGroup* InterfaceGroup;
  QPushButton* OKButton;
  QPushButton* CancelButton;

  // The stations the table lists, in table order.
  TLogNetworkClients Clients() const;

  void AddButtonClick();
  void EditButtonClick();
  void DeleteButtonClick();
  void OKButtonClick();

private:
  QWidget* CreateSendGroup();
  QWidget* CreateReceiveGroup();
  void FormShow();
  void SetRow(int Row, const TLogNetworkClient& Client);
  TLogNetworkClient ClientOfControls() const;
  void NetLogsTableAfterScroll();
  void IPAddressCheckBoxClick();

  QString FDataFolder;
  TQZIniFile* FSettings;
};
