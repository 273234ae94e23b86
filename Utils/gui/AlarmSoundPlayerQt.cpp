#include "Utils/gui/AlarmSoundPlayerQt.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

TAlarmSoundPlayerQt::TAlarmSoundPlayerQt()
{
  // The device list is kept as a count, so spot threads can check a device
  // number without touching the media objects of the main thread.
  auto* devices = new QMediaDevices(this);
  connect(devices, &QMediaDevices::audioOutputsChanged, this, &TAlarmSoundPlayerQt::CountDevices);
  CountDevices();
}

TAlarmSoundPlayerQt::~TAlarmSoundPlayerQt() = default;

void TAlarmSoundPlayerQt::CountDevices()
{
  FDeviceCount = static_cast<int>(QMediaDevices::audioOutputs().size());
}

bool TAlarmSoundPlayerQt::IsPlaying() const
{
  return FPlaying;
}

bool TAlarmSoundPlayerQt::SetDeviceID(int DeviceID)
{
  if (DeviceID < 0 || (DeviceID >= FDeviceCount && DeviceID != 0)) {
    return false;
  }
  FDeviceID = DeviceID;
  return true;
}

void TAlarmSoundPlayerQt::PlayAsync(const QString& FileName)
{
  FPlaying = true;
  const int deviceID = FDeviceID;
  QMetaObject::invokeMethod(
      this, [this, FileName, deviceID] { StartOnMainThread(FileName, deviceID); }, Qt::QueuedConnection);
}

void TAlarmSoundPlayerQt::StartOnMainThread(const QString& FileName, int DeviceID)
{
  const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
  if (outputs.isEmpty()) {
    // Nothing to play on; the alarm is over at once.
    FPlaying = false;
    return;
  }
  FEffect = std::make_unique<QSoundEffect>(DeviceID < outputs.size() ? outputs[DeviceID] : outputs.first());
  // A file that can't be loaded never starts playing, so its error status
  // ends the alarm too; otherwise no later alarm could sound.
  connect(FEffect.get(), &QSoundEffect::statusChanged, this, [this] {
    if (FEffect->status() == QSoundEffect::Error) {
      SoundEnded();
    } else if (FEffect->status() == QSoundEffect::Ready) {
      FEffect->play();
    }
  });
  connect(FEffect.get(), &QSoundEffect::playingChanged, this, [this] {
    if (!FEffect->isPlaying() && FEffect->status() == QSoundEffect::Ready) {
      SoundEnded();
    }
  });
  FEffect->setSource(QUrl::fromLocalFile(FileName));
}

void TAlarmSoundPlayerQt::SoundEnded()
{
  FPlaying = false;
}
