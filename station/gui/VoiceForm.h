#pragma once
// `TVoiceForm`, the voice keyer window: twelve function keys that play voice
// macros (TVoiceKeyer) while the radio keys and unkeys itself, ESC, a record
// button, the output and input devices, the transmit level bound to the
// transmit device's mixer (restored to the level found at opening when the
// window closes), and the play position and level. One window at most,
// reached through VoiceForm(). Main thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "station/QZMixer.h"
#include "station/VoiceKeyer.h"

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSlider;
class TColorButtonQZ;

class TVoiceForm : public TCaptionPanelForm {
  Q_OBJECT
public:
  // Macros outlives the window.
  explicit TVoiceForm(TMacroContext& Macros, QWidget* Owner = nullptr);
  ~TVoiceForm() override;

  void PlayFileForMacros(const QString& FileName) { Keyer.PlayFileForMacros(FileName); }
  void SetButtonCaption(quint32 Mods);
  void SetAutoCQ(bool Value) { Keyer.SetAutoCQ(Value); }
  bool AutoCQ() const { return Keyer.AutoCQ(); }
  void HotKeys(int) {}
  void FunctionKeyClick(int Number);
  void EscClick();
  void RecButtonClick();
  // Opens the mixer set-up for the transmit device.
  void SetupMixer();

  TVoiceKeyer Keyer;
  std::unique_ptr<TQZMixer> TXMixer;
  int SavedTXVolume = -1;

  std::vector<TColorButtonQZ*> Buttons;
  QPushButton* ButtonESC;
  QPushButton* RecButton;
  QComboBox* OutSoundBox;
  QComboBox* InSoundBox;
  QSlider* TXLevelTrackBar;
  QProgressBar* ProgressBar;
  QProgressBar* AudioLevel;
  QLabel* PositionLabel;
  QMenu* PopupMenu;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;

private:
  void BuildControls();
  void BuildPopupMenu();
  void CreateMixer();
  void KeyerStateChanged();
  void ShowLevel(qint64 PositionMs, int Level);
  void EditButton(int Index);
  QString ButtonHint(int Index) const;
  void AskNumber(const QString& Key, const QString& Prompt, const QString& Title, int Default, int Min, int Max,
                 int Step);
  void AskAutoCQFile();

  QAction* FAutoCreateFilename = nullptr;
  QAction* FShowButtonHint = nullptr;
  int FMacroButtonWindow = -1;
};

// The open voice keyer window, or none.
TVoiceForm* VoiceForm();
// Registers the window class "TVoiceForm".
void RegisterVoiceForm(TMacroContext& Macros);
