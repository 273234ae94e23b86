#pragma once
// `TGeneralRadioSetupForm`, "Radio<n> Setup": the modal dialog that sets up
// one radio: its CAT back end (with that back end's own dialog), the VFO
// frequency to trust, the names of the back ends in the radio menu, the
// frequency step, the CW priority, the transmit check, where its settings
// live (with the view or in INI/) and its CW and PTT lines. OK checks the
// ports first and writes nothing when they clash; Cancel writes nothing of
// the dialog's own (a back-end dialog confirmed with OK stays saved). The
// caller re-opens the radio after OK. Main thread only.

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TOmniRigHold;
class TQZIniFile;

// OmniRig's own set-up: the serial engine settings of one of the served
// rigs in INI/OmniRig<n>.ini, modal; saved on "Save".
void ShowOmniRigRigSetup(QWidget* Owner, int RigNumber);
// What a back end's own setup dialog is opened with.
struct TBackEndSetupContext {
  QWidget* Owner;
  // The back end's settings file; the caller saves it.
  TQZIniFile& CATSetupFile;
  int NumberRadio;
  int CATType;
  // The server version chosen (rcVersionChoice).
  bool Version2;
  // Servers the dialog connected to, released when the caller closes.
  std::vector<std::unique_ptr<TOmniRigHold>>& HeldServers;
};
// Opens a back end's own setup dialog, modal; true when the operator
// confirmed it with OK.
using TBackEndSetupDialog = bool (*)(const TBackEndSetupContext& Context);
// The setup dialog of CATType's back end; null for a type without one.
TBackEndSetupDialog BackEndSetupDialog(int CATType);

class TGeneralRadioSetupForm : public QDialog {
  Q_OBJECT
public:
  TGeneralRadioSetupForm(QWidget* Owner, int inNumberRadio);
  ~TGeneralRadioSetupForm() override;

  // Re-reads every control from the settings folder the box chooses.
  void LinkToViewsCheckBoxClick();
  // Opens the back-end file of the chosen CAT interface, dropping unsaved
  // changes of the former one, and shows the controls of that back end.
  void CATRadioGroupChange();
  // The operator's choice of a CAT interface: also the port types.
  void CATRadioGroupClick();
  void CatSetupButtonClick();
  void OnePortCWPTTCheckBoxClick();
  // PTT (IsPTT) or CW side: its port and control lists for the type chosen.
  void OnPortTypeChange(bool IsPTT);
  void PTT_PortNumberComboBoxChange();
  void MMVariPortBoxChange();
  void WinKey2SetupButtonClick();
  void TuneSetupButtonClick();
  void OKButtonClick();
  // A back-end dialog was confirmed: its settings are saved when this window
  // goes, even when it closes without OK, and the radio must take them.
  bool BackEndSettingsSaved() const { return FBackEndDialogSaved; }
  void FillPortTypes();

  int CATIndex() const;

  const int NumberRadio;
  QString PathINI;
  TQZIniFile* CurViewSetupFile = nullptr;
  std::unique_ptr<TQZIniFile> RadioSetupFile;

  QCheckBox* LinkToViewsCheckBox;
  QButtonGroup* CATRadioGroup;
  QComboBox* UsedFreqComboBox;
  QCheckBox* OmniRigV2CheckBox;
  QPushButton* CatSetupButton;
  QSpinBox* FreqStepEdit;
  QLineEdit* RovADNameEdit;
  QLineEdit* OmniRigNameEdit;
  QLineEdit* TCINameEdit;
  QLineEdit* HamlibNameEdit;
  QLineEdit* FlrigNameEdit;
  QComboBox* CWPriorityEdit;
  QCheckBox* NotCheckRXTXCheckBox;
  QCheckBox* OnePortCWPTTCheckBox;
  QCheckBox* HideErrorsFromCOMPortsCheckBox;
  QComboBox* MMVariPortBox;
  QComboBox* MMVariPTTLineBox;
  QComboBox* PTT_PortTypeComboBox;
  QComboBox* PTT_PortNumberComboBox;
  QComboBox* PTT_ControlComboBox;
  QComboBox* CW_PortTypeComboBox;
  QComboBox* CW_PortNumberComboBox;
  QComboBox* CW_ControlComboBox;
  QPushButton* WinKey2SetupButton;
  QPushButton* TuneSetupButton;

private:
  struct TSide;
  TSide Side(bool IsPTT) const;
  QString PortSection(bool IsPTT) const;
  void BuildControls();
  QWidget* BuildCATGroup();
  QWidget* BuildNamesGroup();
  QWidget* BuildPortGroup(bool IsPTT);
  QWidget* BuildMMVariGroup();
  void OpenRadioSettings();
  void FillTypeBox(QComboBox* Box, const QStringList& Types, const QString& Section);
  void CopyOnePortToCW();
  void ShowHideErrorsBox();
  QString PortClash() const;
  void WriteSettings();
  void SavePortSettings(bool IsPTT);
  void FreeRadioSettings();

  std::unique_ptr<TQZIniFile> FOwnViewSetupFile;
  bool FPTTTypeBound = false;
  bool FCWTypeBound = false;
  bool FBackEndDialogSaved = false;
  std::vector<std::unique_ptr<TOmniRigHold>> FHeldServers;
};
