#pragma once
// `TAudioVolumeVista7QZ`, the device volume of one sound device on the
// PulseAudio server (which also serves PipeWire desktops): the sinks
// (playback, flow 0) or sources (recording, flow 1, monitors left out) by
// description, the master volume and mute of the selected one, and the
// server's change notices. libpulse runs its own thread; its notices are
// handed to the main thread as queued calls on this object, so nothing
// arrives after it is gone. A change that this object made itself is
// recognised by a pending-value mark: the next notice with that volume (or
// mute) is reported with ByMyAction true. The selected device's signal
// level comes from a peak-detecting recording of its monitor; the volume
// and mute of the program's own streams in the flow (its session) are set
// on the server's streams of this process. Main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TAudioVolumeVista7QZ : public QObject {
public:
  using TOnVolumeEvent = std::function<void(bool ByMyAction, float Volume, bool Mute)>;
  static constexpr int FlowRender = 0;
  static constexpr int FlowCapture = 1;

  explicit TAudioVolumeVista7QZ(QObject* Parent = nullptr);
  ~TAudioVolumeVista7QZ() override;

  // Only while inactive; otherwise "Unable change In/Out when Active = True!".
  bool SetInOutDev(int Flow);
  int InOutDev() const { return FFlow; }
  // True connects to the server and reads the devices of the flow; false
  // when there is no server or no device ("Error : No device to be
  // controlled" in Error). False disconnects.
  bool SetActive(bool Value, QString* Error = nullptr);
  bool Active() const { return FActive; }
  bool Ready() const { return FActive && FSelectedDeviceIndex >= 0; }

  int AudioDeviceCount() const { return int(FDeviceNames.size()); }
  QString AudioDeviceName(int DeviceIndex) const;
  const QStringList& DeviceNames() const { return FDeviceNames; }
  // Binds the volume of that device; false out of range.
  bool SelectAudioDevice(int DeviceIndex);
  int SelectedDeviceIndex() const { return FSelectedDeviceIndex; }
  QString SelectedDevice() const { return AudioDeviceName(FSelectedDeviceIndex); }

  // 0.0 ... 1.0 (a volume above 100 % reads as 1.0); 0 when not available.
  float GetMasterVolume();
  // A value outside 0.0 ... 1.0 is ignored; false when it could not be set.
  bool SetMasterVolume(float Value);
  bool IsMasterMuted();
  bool SetMasterMute(bool Value);
  int MasterChannels();
  // The selected device's signal peak now, 0.0 ... 1.0; 0 when silent,
  // idle or not available.
  float GetMasterPeak();

  // This program's own streams of the flow: the first one's volume (0.0 ...
  // 1.0) and mute; setting reaches every one. 0, false without a stream.
  float GetVolume();
  // A value outside 0.0 ... 1.0 is ignored; false when not set on all.
  bool SetVolume(float Value);
  bool IsMuted();
  bool SetMute(bool Value);

  void SetOnMasterVolumeEvent(TOnVolumeEvent Handler) { FOnMasterVolumeEvent = std::move(Handler); }

  struct TPulse;

private:
  // A notice from the server, on the main thread.
  void VolumeNotice(float Volume, bool Mute);
  bool ReadSelected(float& Volume, bool& Mute, int& Channels);
  // Lists the own streams; false when there is none.
  bool ReadOwnStreams();

  std::unique_ptr<TPulse> FPulse;
  int FFlow = FlowRender;
  bool FActive = false;
  QStringList FDeviceNames;
  QStringList FDeviceIds;
  int FSelectedDeviceIndex = -1;
  float FLastVolume = -1;
  bool FLastMute = false;
  bool FMyVolSet = false;
  float FMyVolVal = 0;
  bool FMyMuteSet = false;
  bool FMyMuteVal = false;
  TOnVolumeEvent FOnMasterVolumeEvent;
};
