#pragma once
// `TQZMixer`, the volume of one sound device in one direction on a scale
// that runs against loudness: 0 is full volume, 65535 silence. A volume bar
// (a track bar in a window) may be bound to it: the bar follows the device,
// also when the operator changes the volume elsewhere, and the mixer follows
// the bar. Works on the device volumes of the sound server
// (`TAudioVolumeVista7QZ`). Main thread only.

#include "station/AudioVolume.h"

#include <QString>

#include <functional>
#include <memory>

class TQZIniFile;

// What the mixer needs of a bound bar.
struct TVolumeBar {
  std::function<void(int Position)> SetPosition;
  std::function<void(bool Enabled)> SetEnabled;
  std::function<bool()> Enabled;
};

class TQZMixer {
public:
  using TMixerControlChange = std::function<void(int Volume, int MinPos, int MaxPos, unsigned MixerControlClass)>;
  static constexpr int MaxVolume = 65535;

  // InOutType: MixerPlayback or MixerRecording (SoundDevices.h).
  explicit TQZMixer(int InOutType);
  ~TQZMixer();
  TQZMixer(const TQZMixer&) = delete;
  TQZMixer& operator=(const TQZMixer&) = delete;

  int MixerType() const { return FInOutType; }
  int MixerId() const { return FMixerId; }
  bool MixerActive() const { return FMixerActive; }
  // Selects a device by its index among the controlled devices; a negative
  // value does nothing. Returns whether the mixer is usable.
  bool SetMixerId(int Value);
  // There are no separate mixer lines: only confirms.
  bool SetLineControl(int Value) { return Value >= 0 && FMixerActive; }
  QString LineName(int) const { return QString(); }
  int LineNumber(const QString&) const { return -1; }

  // -1 when unknown; enables the bound bar for a known volume, disables it
  // otherwise.
  int GetVolume();
  // Values outside 0 ... 65535 are ignored.
  void SetVolume(int Value);

  // Binds a bar (its range must be 0 ... 65535); an empty bar unbinds.
  void SetVolumeBar(TVolumeBar Bar) { FBar = std::move(Bar); }
  void EnableBar(bool Enabled);
  void SetOnMixerControlChange(TMixerControlChange Handler) { FMixerControlChange = std::move(Handler); }
  TAudioVolumeVista7QZ* Vista7Mixer() const { return FVista7Mixer.get(); }

private:
  void MasterVolumeEvent(bool ByMyAction, float Volume, bool Mute);

  const int FInOutType;
  int FMixerId = -1;
  bool FMixerActive = false;
  std::unique_ptr<TAudioVolumeVista7QZ> FVista7Mixer;
  TVolumeBar FBar;
  TMixerControlChange FMixerControlChange;
};

// Selects on Mixer the device saved under DeviceKey in Section of IniFile
// (DefaultName when none is saved): the first device whose description
// begins with it, or the direction's first device. The bound bar is enabled
// exactly on success.
bool RestoreMixerSettings(TQZMixer& Mixer, int Direction, TQZIniFile* IniFile, const QString& LineKey,
                          const QString& DefaultName, const QString& DeviceKey, const QString& Section);
