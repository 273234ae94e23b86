#pragma once
// The sound set-up windows: a track bar bound to a mixer, "Setup Mixer"
// (`TSetupMixerForm`) with one `TSoundMixerSetupFrame` per mixer (receive
// first) choosing the device whose volume the mixer controls, and "Select
// sound card" (`TSelectSoundCardForm`), the send and receive devices kept
// as "receive,send" under SoundCards in the main settings. Main thread only.

#include <QDialog>
#include <QGroupBox>

class QComboBox;
class QLabel;
class QSlider;
class TQZIniFile;
class TQZMixer;

// The slider's range becomes 0 ... 65535, it follows the mixer and sets it.
void BindVolumeSlider(TQZMixer& Mixer, QSlider* Slider);

class TSoundMixerSetupFrame : public QGroupBox {
public:
  TSoundMixerSetupFrame(QWidget* Owner, TQZMixer* Mixer, const QString& LineIdent, const QString& DevIdent,
                        const QString& Section, TQZIniFile* SetupFile);

  // Stores the chosen device and selects it on the mixer; the mixer's bar
  // is enabled exactly on success.
  bool SetAndSaveMixerSetup();

  QLabel* DevLabel;
  QComboBox* RXTXDevComboBox;

private:
  TQZMixer* FMixer;
  QString FDevIdent;
  QString FSection;
  TQZIniFile* FSetupFile;
};

class TSetupMixerForm : public QDialog {
public:
  TSetupMixerForm(QWidget* Owner, TQZMixer* TXMixer, TQZMixer* RXMixer, const QString& LineIdent,
                  const QString& DevIdent, const QString& Section, TQZIniFile* SetupFile);

  TSoundMixerSetupFrame* RXMixerSetupFrame = nullptr;
  TSoundMixerSetupFrame* TXMixerSetupFrame = nullptr;

private:
  void Apply();
};

class TSelectSoundCardForm : public QDialog {
public:
  explicit TSelectSoundCardForm(QWidget* Owner = nullptr);

  QString INISection;
  QComboBox* SendSoundCardComboBox;
  QComboBox* ReceiveSoundCardComboBox;

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void Save();
};
