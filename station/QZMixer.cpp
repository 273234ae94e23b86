/*
 * Translates between the device's loudness, 0.0 to 1.0, and the reversed bar scale. A device must
 * be selected with SetMixerId before GetVolume and SetVolume have an effect. Volume events from
 * the device move the bound bar and then reach the change handler.
 */
#include "station/QZMixer.h"

#include "Utils/IniFile.h"
#include "station/SoundDevices.h"

#include <cmath>

namespace {

int ScaleFromScalar(float Volume)
{
  // Full volume 1.0 gives 0; 0.25 gives 0.75 * 65535 = 49151.25, rounded to 49151.
  return int(std::lround((1.0 - Volume) * TQZMixer::MaxVolume));
}

}  // namespace

TQZMixer::TQZMixer(int InOutType)
    : FInOutType(InOutType == MixerRecording ? MixerRecording : MixerPlayback),
      FVista7Mixer(std::make_unique<TAudioVolumeVista7QZ>())
{
  FVista7Mixer->SetInOutDev(FInOutType == MixerPlayback ? TAudioVolumeVista7QZ::FlowRender
                                                        : TAudioVolumeVista7QZ::FlowCapture);
  FVista7Mixer->SetOnMasterVolumeEvent(
      [this](bool ByMyAction, float Volume, bool Mute) { MasterVolumeEvent(ByMyAction, Volume, Mute); });
}

TQZMixer::~TQZMixer() = default;

bool TQZMixer::SetMixerId(int Value)
{
  if (Value < 0) {
    return false;
  }
  // The volume control is activated on first use. If that or the selection fails, the previous
  // device is given up too: the id becomes -1 and the bar is disabled.
  const bool selected =
      (FVista7Mixer->Active() || FVista7Mixer->SetActive(true)) && FVista7Mixer->SelectAudioDevice(Value);
  FMixerId = selected ? Value : -1;
  FMixerActive = selected;
  if (!selected) {
    EnableBar(false);
  }
  return selected;
}

void TQZMixer::EnableBar(bool Enabled)
{
  if (FBar.SetEnabled) {
    FBar.SetEnabled(Enabled);
  }
}

int TQZMixer::GetVolume()
{
  const int volume =
      FMixerActive && FVista7Mixer->MasterChannels() > 0 ? ScaleFromScalar(FVista7Mixer->GetMasterVolume()) : -1;
  EnableBar(volume >= 0);
  return volume;
}

void TQZMixer::SetVolume(int Value)
{
  if (Value < 0 || Value > MaxVolume || !FMixerActive) {
    return;
  }
  // The bar moves only after the device has accepted the volume, and only while it is enabled.
  if (FVista7Mixer->SetMasterVolume(float(MaxVolume - Value) / MaxVolume) && FBar.Enabled && FBar.Enabled() &&
      FBar.SetPosition) {
    FBar.SetPosition(Value);
  }
}

// Changes made through this mixer are handled like those from elsewhere, and the mute state is not
// passed on.
void TQZMixer::MasterVolumeEvent(bool, float Volume, bool)
{
  const int position = ScaleFromScalar(Volume);
  if (FBar.SetPosition) {
    FBar.SetPosition(position);
  }
  if (FMixerControlChange) {
    FMixerControlChange(position, 0, 0, 0);
  }
}

bool RestoreMixerSettings(TQZMixer& Mixer, int Direction, TQZIniFile* IniFile, const QString&,
                          const QString& DefaultName, const QString& DeviceKey, const QString& Section)
{
  const QString name = IniFile != nullptr ? IniFile->ReadString(Section, DeviceKey, DefaultName) : DefaultName;
  const int id = name.isEmpty() ? -1 : FindMixerIdByName(name, Direction);
  const bool selected = Mixer.SetMixerId(id >= 0 ? id : DefaultMixerId(Direction));
  // SetMixerId never enables the bar, and leaves it untouched for a negative id, so both outcomes
  // are set here.
  Mixer.EnableBar(selected);
  return selected;
}
