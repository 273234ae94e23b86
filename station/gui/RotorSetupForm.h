#pragma once
// `TRotorSetupForm`, "Setup rotor": edits one rotor's section of Rotors.ini.
// The kind chosen decides which panels show (port settings, address,
// program file, command template, general switches); OK rewrites the
// section with the keys of the panels shown, so keys of another kind are
// dropped; Cancel writes nothing. Modal; main thread only.

#include "station/RotorBackEnds.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TQZIniFile;

class TRotorSetupForm : public QDialog {
  Q_OBJECT
public:
  explicit TRotorSetupForm(const QString& SectionName, QWidget* Owner = nullptr);
  ~TRotorSetupForm() override;

  // Shows the panels of the chosen kind with their stored values.
  void RotorComboBoxChange();
  // Writes the section and closes with OK.
  void OKButtonClick();

  QComboBox* RotorComboBox;
  QLineEdit* BandsEdit;
  QComboBox* RadioNumberComboBox;
  QWidget* PortPanel;
  QComboBox* ComPortComboBox;
  QComboBox* BaudRateComboBox;
  QComboBox* ByteSizeComboBox;
  QComboBox* ParityComboBox;
  QComboBox* StopBitsComboBox;
  QCheckBox* DTRCheckBox;
  QCheckBox* RTSCheckBox;
  QWidget* IPPanel;
  QLineEdit* AddrEdit;
  QSpinBox* PortSpinEdit;
  QWidget* FileNamePanel;
  QLineEdit* FileNameEdit;
  QCheckBox* AutoCloseCheckBox;
  QWidget* CommandPanel;
  QLineEdit* DegreeEdit;
  QCheckBox* YaesuCommandCheckBox;
  QWidget* GeneralPanel;
  QSpinBox* CorrectionSpinEdit;
  QCheckBox* AutoRotationSpotCheckBox;
  QCheckBox* AutoRotationCallCheckBox;
  QSpinBox* AutoRotationCallAfterSpinEdit;
  QSpinBox* RotationAfterDegreeSpinEdit;

private:
  QWidget* BuildRotorNamePanel();
  QWidget* BuildPortPanel();
  QWidget* BuildIPPanel();
  QWidget* BuildFileNamePanel();
  QWidget* BuildCommandPanel();
  QWidget* BuildGeneralPanel();
  QWidget* BuildButtonsPanel();
  TRotorType ChosenKind() const;
  void ReadKindValues(const TRotorKind& Kind);
  void WriteKindValues(const TRotorKind& Kind);

  std::unique_ptr<TQZIniFile> FRotorsFile;
  QString FSection;
};
