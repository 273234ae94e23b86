#pragma once
// `TSetupMMVARIForm` ("Setup MMVARI"): shows the running MMVARI control's
// clock, ATC, AFC, MFSK, filter, output level, sound FIFO, channel and
// loop-back values and the keying port; OK writes them to
// INI/MMVARI_Zelqo.ini and the view settings, and the terminal then closes
// and reopens its engine so every value is in force. Cancel changes
// nothing. Modal, main thread.

#include "digital/MMVARIEngine.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class TFloatSpinEditQZ;

class TSetupMMVARIForm : public QDialog {
public:
  // Control is the running control whose values the dialog shows.
  TSetupMMVARIForm(const TMMVARI& Control, QWidget* Parent = nullptr);

  // The dialog's values, and storing them (OK).
  TMMVARISetupValues Values() const;
  bool Store();

  QComboBox* ClockCombo = nullptr;
  TFloatSpinEditQZ* TxOffsetEdit = nullptr;
  QSpinBox* ATCLevelEdit = nullptr;
  QComboBox* ATCRangeCombo = nullptr;
  QSpinBox* AFCLevelEdit = nullptr;
  QComboBox* AFCWidthCombo = nullptr;
  QCheckBox* CenterMFSKCheck = nullptr;
  QCheckBox* MetricSqCheck = nullptr;
  QCheckBox* HPFCheck = nullptr;
  QSlider* ModGainBar = nullptr;
  QComboBox* RxFIFOCombo = nullptr;
  QComboBox* TxFIFOCombo = nullptr;
  std::array<QRadioButton*, 3> ChanelButtons{};
  QRadioButton* LoopExternalButton = nullptr;
  QComboBox* PortCombo = nullptr;
  QComboBox* PTTLineCombo = nullptr;

private:
  QWidget* ClockGroup(const TMMVARI& Control);
  QWidget* SquelchGroups(const TMMVARI& Control);
  QWidget* SoundGroups(const TMMVARI& Control);
  QWidget* PortGroup();
  void PortChanged();

  int FStoredPTTLine = 0;
};

// The first four entries of the "COM port" list, before the serial ports.
QStringList MMVARIPortChoices();
// Opens the dialog for the open MMVARI engine; on OK the terminal reopens it.
void ShowSetupMMVARI(QWidget* Parent);
