#include "station/gui/SoundMixerSetup.h"

#include "Utils/IniFile.h"
#include "Utils/LanguageFile.h"
#include "Utils/ProgramSettings.h"
#include "station/QZMixer.h"
#include "station/SoundDevices.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>

namespace {

const QString SoundCardsKey = QStringLiteral("SoundCards");

}  // namespace

void BindVolumeSlider(TQZMixer& Mixer, QSlider* Slider)
{
  Slider->setRange(0, TQZMixer::MaxVolume);
  // A vertical bar has full volume (0) at the top.
  Slider->setInvertedAppearance(Slider->orientation() == Qt::Vertical);
  QPointer<QSlider> bar(Slider);
  TVolumeBar binding;
  binding.SetPosition = [bar](int Position) {
    if (bar) {
      const QSignalBlocker quiet(bar.data());
      bar->setValue(Position);
    }
  };
  binding.SetEnabled = [bar](bool Enabled) {
    if (bar) {
      bar->setEnabled(Enabled);
    }
  };
  binding.Enabled = [bar] { return bar && bar->isEnabled(); };
  Mixer.SetVolumeBar(std::move(binding));
  QObject::connect(Slider, &QSlider::valueChanged, Slider, [&Mixer](int Value) { Mixer.SetVolume(Value); });
}

TSoundMixerSetupFrame::TSoundMixerSetupFrame(QWidget* Owner, TQZMixer* Mixer, const QString&, const QString& DevIdent,
                                             const QString& Section, TQZIniFile* SetupFile)
    : QGroupBox(Owner), FMixer(Mixer), FDevIdent(DevIdent), FSection(Section), FSetupFile(SetupFile)
{
  const bool receive = Mixer->MixerType() == MixerRecording;
  setTitle(receive ? QStringLiteral("Setup for RX sound device") : QStringLiteral("Setup for TX sound device"));
  DevLabel = new QLabel(receive ? QStringLiteral("RX Devices:") : QStringLiteral("TX Devices:"), this);
  RXTXDevComboBox = new QComboBox(this);
  RXTXDevComboBox->setObjectName(QStringLiteral("RXTXDevComboBox"));
  RXTXDevComboBox->setMinimumWidth(260);
  auto* layout = new QFormLayout(this);
  layout->addRow(DevLabel, RXTXDevComboBox);
  QStringList names;
  FillAudioEndpointNames(names, Mixer->MixerType());
  RXTXDevComboBox->addItems(names);
  const QString saved = SetupFile != nullptr ? SetupFile->ReadString(Section, DevIdent, QString()) : QString();
  RXTXDevComboBox->setCurrentIndex(qMax(0, RXTXDevComboBox->findText(saved)));
}

bool TSoundMixerSetupFrame::SetAndSaveMixerSetup()
{
  const QString name = RXTXDevComboBox->currentText();
  if (FSetupFile != nullptr) {
    FSetupFile->WriteString(FSection, FDevIdent, name);
  }
  const bool selected = !name.isEmpty() && FMixer->SetMixerId(FindMixerIdByName(name, FMixer->MixerType()));
  FMixer->EnableBar(selected);
  return selected;
}

TSetupMixerForm::TSetupMixerForm(QWidget* Owner, TQZMixer* TXMixer, TQZMixer* RXMixer, const QString& LineIdent,
                                 const QString& DevIdent, const QString& Section, TQZIniFile* SetupFile)
    : QDialog(Owner)
{
  setObjectName(QStringLiteral("SetupMixerForm"));
  setWindowTitle(QStringLiteral("Setup Mixer"));
  auto* layout = new QVBoxLayout(this);
  if (RXMixer != nullptr) {
    RXMixerSetupFrame = new TSoundMixerSetupFrame(this, RXMixer, QStringLiteral("RX") + LineIdent,
                                                  QStringLiteral("RX") + DevIdent, Section, SetupFile);
    RXMixerSetupFrame->setObjectName(QStringLiteral("RXMixerSetupFrame"));
    layout->addWidget(RXMixerSetupFrame);
  }
  if (TXMixer != nullptr) {
    TXMixerSetupFrame = new TSoundMixerSetupFrame(this, TXMixer, QStringLiteral("TX") + LineIdent,
                                                  QStringLiteral("TX") + DevIdent, Section, SetupFile);
    TXMixerSetupFrame->setObjectName(QStringLiteral("TXMixerSetupFrame"));
    layout->addWidget(TXMixerSetupFrame);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Apply(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TSetupMixerForm::Apply()
{
  for (TSoundMixerSetupFrame* frame : {RXMixerSetupFrame, TXMixerSetupFrame}) {
    if (frame != nullptr) {
      frame->SetAndSaveMixerSetup();
    }
  }
  accept();
}

TSelectSoundCardForm::TSelectSoundCardForm(QWidget* Owner) : QDialog(Owner)
{
  setObjectName(QStringLiteral("SelectSoundCardForm"));
  setWindowTitle(QStringLiteral("Select sound card"));
  SendSoundCardComboBox = new QComboBox(this);
  SendSoundCardComboBox->setObjectName(QStringLiteral("SendSoundCardComboBox"));
  ReceiveSoundCardComboBox = new QComboBox(this);
  ReceiveSoundCardComboBox->setObjectName(QStringLiteral("ReceiveSoundCardComboBox"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Send"), SendSoundCardComboBox);
  form->addRow(QStringLiteral("Receive"), ReceiveSoundCardComboBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Save(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  SendSoundCardComboBox->setMinimumWidth(260);
}

void TSelectSoundCardForm::showEvent(QShowEvent* Event)
{
  QStringList outputs;
  QStringList inputs;
  FillWaveOutDevices(outputs);
  FillWaveInDevices(inputs);
  SendSoundCardComboBox->clear();
  SendSoundCardComboBox->addItems(outputs);
  ReceiveSoundCardComboBox->clear();
  ReceiveSoundCardComboBox->addItems(inputs);
  const TQZIniFile* main = MainIniFile();
  const QStringList stored =
      (main != nullptr ? main->ReadString(INISection, SoundCardsKey, QStringLiteral("0,0")) : QStringLiteral("0,0"))
          .split(u',');
  const bool pair = stored.size() == 2;
  ReceiveSoundCardComboBox->setCurrentIndex(pair ? stored[0].trimmed().toInt() : 0);
  SendSoundCardComboBox->setCurrentIndex(pair ? stored[1].trimmed().toInt() : 0);
  QDialog::showEvent(Event);
}

void TSelectSoundCardForm::Save()
{
  if (TQZIniFile* main = MainIniFile()) {
    main->WriteString(INISection, SoundCardsKey,
                      QStringLiteral("%1,%2")
                          .arg(qMax(0, ReceiveSoundCardComboBox->currentIndex()))
                          .arg(qMax(0, SendSoundCardComboBox->currentIndex())));
  }
  accept();
}
