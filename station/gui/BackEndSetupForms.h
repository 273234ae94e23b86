#pragma once
// The small modal dialogs that edit one radio's back-end file, opened by the
// radio setup dialog on the settings object it holds: `TCATSetupForm` for
// the own serial engine and for Hamlib, `TTCISetupForm`, `TFlrigSetupForm`
// and `TTuneSetupForm` for any back end. OK writes the keys the back ends
// read into that object; Cancel writes nothing. The file is saved by the
// radio setup dialog (the TCI and tune dialogs save a changed file
// themselves). Main thread only.

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QFrame;
class TQZIniFile;
struct THamlibModel;

class TCATSetupForm : public QDialog {
  Q_OBJECT
public:
  TCATSetupForm(QWidget* Owner, TQZIniFile& inCATSetupFile, int inNumberRadio);
  ~TCATSetupForm() override;

  // The back end whose file is set up (the own serial engine or Hamlib):
  // its capabilities choose the radio list and the boxes shown. Set before
  // showing.
  int CATType = 1;

  // Fills the controls for CATType from the file.
  void FormShow();
  void NetworkRadioCheckBoxClick();
  void SaveButtonClick();

  QComboBox* RadioComboBox;
  QGroupBox* SerialGroup;
  QComboBox* PortComboBox;
  QComboBox* BaudRateComboBox;
  QComboBox* DataBitsComboBox;
  QComboBox* ParityComboBox;
  QComboBox* StopBitsComboBox;
  QComboBox* DTRControlComboBox;
  QComboBox* RTSControlComboBox;
  QGroupBox* PollGroup;
  QSpinBox* TimeoutEdit;
  QSpinBox* StatusCommandPollTimeEdit;
  QSpinBox* SetCommandPollTimeEdit;
  QGroupBox* AddonGroup;
  QCheckBox* NoStatusCommandsCheckBox;
  QCheckBox* YaesuIcomOldModeCheckBox;
  QCheckBox* CheckAnswerSetCommandsCheckBox;
  QCheckBox* CWviaHamlibCheckBox;
  QCheckBox* NetworkRadioCheckBox;
  QGroupBox* NetworkGroup;
  QLineEdit* NetAddressEdit;
  QSpinBox* NetPortEdit;

  const int NumberRadio;

  // Fills the controls (FormShow), then shows the dialog modally. The rig
  // list is read before the dialog shows: Hamlib's list program keeps the
  // event loop running while it runs.
  int exec() override;

private:
  void LoadRigList();
  bool Offers(quint32 Capability) const;

  TQZIniFile& CATSetupFile;
  std::vector<THamlibModel> HamlibTrxNames;
};

class TTCISetupForm : public QDialog {
  Q_OBJECT
public:
  TTCISetupForm(QWidget* Owner, TQZIniFile& inCATSetupFile, int inNumberRadio);

  void FormShow();
  void OKButtonClick();
  // Lets the operator pick the colour of Shape.
  void NewCountryShapeMouseDown(QFrame* Shape);

  QLineEdit* AddressEdit;
  QSpinBox* PortEdit;
  QSpinBox* RadioNumberEdit;
  QCheckBox* ShowSpotsCheckBox;
  QCheckBox* DebugCheckBox;
  QCheckBox* StartCheckBox;
  QCheckBox* StopCheckBox;
  QCheckBox* SetCenterPanoramaCheckBox;
  QFrame* NewCountryShape;
  QFrame* NewBandShape;
  QFrame* NotCfmBandShape;
  QFrame* NotNeedShape;

  const int NumberRadio;

private:
  QFrame* MakeShape(const char* Name);
  TQZIniFile& CATSetupFile;
};

class TFlrigSetupForm : public QDialog {
  Q_OBJECT
public:
  TFlrigSetupForm(QWidget* Owner, TQZIniFile& inCATSetupFile, int inNumberRadio);

  void FormShow();
  void OKButtonClick();

  QLineEdit* FlrigPathEdit;
  QSpinBox* FlrigPortEdit;
  QComboBox* DigModeEdit;
  QComboBox* DigModeREdit;
  QCheckBox* RunFlrigCheckBox;
  QCheckBox* CloseFlrigCheckBox;

  const int NumberRadio;

private:
  TQZIniFile& CATSetupFile;
};

class TTuneSetupForm : public QDialog {
  Q_OBJECT
public:
  TTuneSetupForm(QWidget* Owner, TQZIniFile& CATSetupFile);

  void FormShow();
  void OKButtonClick();
  // The command edits are enabled only for "CAT command".
  void TuneSetupRadioGroupChange();

  std::vector<QRadioButton*> TuneSetupRadioGroup;  // "Auto", "FM mode", "CAT command"
  QLineEdit* StartTuneCommandEdit;
  QLineEdit* StopTuneCommandEdit;

private:
  int TuneType() const;
  TQZIniFile& FCATSetupFile;
};
