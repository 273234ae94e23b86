#pragma once
// `TWinKey2SetupForm`, "WinKey2 setup": edits one radio's keyer settings in
// INI/Winkey<n>.ini, the same keys the WinKeyer driver reads when it opens
// the keyer. OK writes and saves the file at once; Cancel writes nothing.
// The driver picks the new settings up when the radio reopens its CW port.

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class TQZIniFile;
struct TWinKeySettings;

class TWinKey2SetupForm : public QDialog {
  Q_OBJECT
public:
  TWinKey2SetupForm(QWidget* Owner, int NumberRadio);
  ~TWinKey2SetupForm() override;

  void OKButtonClick();

  QComboBox *COMPortComboBox, *KeyerModeComboBox, *ToneFreqComboBox, *WordspaceComboBox, *PaddleOperationComboBox;
  QCheckBox *PTTEnabledCheckBox, *SidetoneEnabledCheckBox, *PaddleOnlySidetoneCheckBox, *SwitchPaddlesCheckBox,
      *ContestWordspaceCheckBox, *AutoSpaceOnCheckBox, *AutoCOMCheckBox, *AnalogSpeedControlCheckBox,
      *DisablePaddleMemoryCheckBox;
  QSlider *PTTLeadDelayTrackBar, *PTTTailDelayTrackBar, *SpeedPotMaxTrackBar, *SpeedPotMinTrackBar,
      *FarnsworthSpeedTrackBar, *DitDahRatioTrackBar, *DitDahWeightTrackBar, *FirstExtensionTrackBar,
      *KeyingCompensationTrackBar, *PaddleSwitchpointTrackBar;

private:
  QSlider* AddTrackBar(class QFormLayout* Layout, const QString& Caption, const QString& Name, int Min, int Max,
                       std::function<QString(int)> Format);
  void FillPortList(const QString& Selected);
  void ShowSettings(const TWinKeySettings& S);
  TWinKeySettings ShownSettings() const;

  const int FNumberRadio;
  std::unique_ptr<TQZIniFile> FWinkeySetupFile;
};

// Opens the keyer settings of a radio, modal; true after OK.
bool ShowWinKey2Setup(QWidget* Owner, int NumberRadio);
