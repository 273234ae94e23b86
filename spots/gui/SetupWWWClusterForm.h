#pragma once
// `TSetupWWWClusterForm`, "Setup WWW Cluster": chooses the web cluster whose
// page the spot server reads and edits its settings file (address, the
// markers around the spot list and the columns of each field). "OK" saves
// the main settings and the cluster's file, then asks the spot server to
// reload them (SpotServerCommand). Modal, main thread only.

#include "Utils/IniFile.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QSpinBox;
class TSpotMachine;

class TSetupWWWClusterForm : public QDialog {
  Q_OBJECT

public:
  explicit TSetupWWWClusterForm(QWidget* Parent = nullptr);

  // Opens the window modally, translated with LanguageFile (none when
  // empty), and frees it; its commands go out through Machine's spot-server
  // commands (none: nowhere).
  static void ShowSetupWWWClusterForm(const QString& LanguageFile, TSpotMachine* Machine, QWidget* Parent = nullptr);

  // The settings of the cluster being edited.
  TQZIniFile WWWClusterSetupFile{QString()};

  // "OK": saves and closes; a name that is no file name is refused.
  void OKButtonClick();

  QComboBox* ClusterCombo() const { return FCluster; }
  QLineEdit* AddressEdit() const { return FAddress; }
  QSpinBox* ColumnEdit(int Index) const { return FColumns[size_t(Index)]; }

signals:
  // A command for the spot server.
  void SpotServerCommand(const QString& Command);

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void ClusterChanged(const QString& Name);
  void FillFields();

  QComboBox* FCluster = nullptr;
  QLineEdit* FAddress = nullptr;
  QLineEdit* FParseBegin = nullptr;
  QLineEdit* FParseEnd = nullptr;
  // In the order of the settings keys: SpotterBegin, SpotterEnd, DXCallBegin,
  // DXCallEnd, FreqBegin, FreqEnd, InfoBegin, InfoEnd, HourBegin, MinBegin.
  std::array<QSpinBox*, 10> FColumns{};
};
