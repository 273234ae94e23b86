#pragma once
// `TBandModeSelectForm`, "Select band and mode": sets frequency, mode source,
// mode, transverter offset and spot-click behaviour of radios 1 and 2 by
// hand. Shown modally from the QSO entry's frequency panel and from the
// frequency window (ShowBandModeSelect); the radio layer supplies both radios
// and applies what OK gives. Main thread only.

#include "ui/QSOEntryDialogs.h"

#include <QDialog>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QSpinBox;
class TFloatSpinEditQZ;
class TQZIniFile;

// The controls of one radio's group box ("Radio1", "Radio2").
struct TBandModeRadioControls {
  QGroupBox* Box = nullptr;
  TFloatSpinEditQZ* FreqEdit = nullptr;
  QListWidget* BandsFreqListBox = nullptr;
  QGroupBox* ModeFromGroup = nullptr;
  QButtonGroup* ModeFromButtons = nullptr;
  QComboBox* ModeEdit = nullptr;
  QCheckBox* UseTransverterCheckBox = nullptr;
  QSpinBox* TransverterFreqEdit = nullptr;
  QGroupBox* SpotClickRadioGroup = nullptr;
  QButtonGroup* SpotClickButtons = nullptr;
};

class TBandModeSelectForm : public QDialog {
public:
  // Sets one radio (0 or 1) from the window: mode source, the mode when
  // SetMode (mode source manual or radio), receive frequency, transverter
  // offset and spot click; the radio then reads its data again.
  using TApplyRadio = std::function<void(int Radio, const TBandModeRadio& Values, bool SetMode)>;

  TBandModeSelectForm(const std::array<TBandModeRadio, 2>& Radios, TQZIniFile* ViewSettings, TApplyRadio Apply,
                      QWidget* Parent = nullptr);
  ~TBandModeSelectForm() override;

  std::array<TBandModeRadioControls, 2> Radio;

  // "Ok" or Enter: stores the position, writes the transverter offsets and
  // applies both radios.
  void OkClick();

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  TBandModeRadioControls BuildRadio(int Index);
  void LoadRadio(int Index);
  void ModeFromChanged();
  TBandModeRadio RadioValues(int Index) const;

  std::array<TBandModeRadio, 2> FRadios;
  TQZIniFile* FViewSettings;
  TApplyRadio FApply;
};

// Shows the dialog modally with the radios of the radio pair (both the
// entry's radio without one) and applies OK to them (ui/EntryRadio.h).
void ShowBandModeSelect(TQZIniFile* ViewSettings, QWidget* Parent);
