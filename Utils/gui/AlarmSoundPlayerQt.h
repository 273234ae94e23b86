#pragma once
// The alarm sound player of the program: a Qt Multimedia sound effect (WAV
// files, as the alarm sounds are) on the main thread.
// Spot threads call it through TAlarmSoundPlayer; the start of a sound is
// handed to the main thread, and IsPlaying is true from that call until the
// sound has ended or failed. Create it on the main thread; never wait on it.

#include "Utils/CountryStatus.h"

#include <QObject>

#include <atomic>
#include <memory>

class QSoundEffect;

class TAlarmSoundPlayerQt : public QObject, public TAlarmSoundPlayer {
  Q_OBJECT

public:
  TAlarmSoundPlayerQt();
  ~TAlarmSoundPlayerQt() override;

  bool IsPlaying() const override;
  // 0 up to the number of output devices less one; 0 is also the system's
  // default output when no device is listed.
  bool SetDeviceID(int DeviceID) override;
  void PlayAsync(const QString& FileName) override;

private:
  void CountDevices();
  void StartOnMainThread(const QString& FileName, int DeviceID);

  void SoundEnded();

  // Replaced for each sound, as a sound effect's device is fixed once it
  // has loaded a file.
  std::unique_ptr<QSoundEffect> FEffect;
  std::atomic<bool> FPlaying{false};
  std::atomic<int> FDeviceID{0};
  std::atomic<int> FDeviceCount{0};
};
