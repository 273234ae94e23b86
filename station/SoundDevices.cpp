/*
 * Lists sound devices and finds them by id or by name. The wave functions share Devices and
 * DeviceAt over Qt's lists, while the mixer functions go through EndpointNames to the devices with
 * a controllable volume. The two lists are separate, so an id from one means nothing in the other.
 */
#include "station/SoundDevices.h"

#include "Utils/MessageBox.h"
#include "station/AudioVolume.h"

#include <QMediaDevices>

namespace {

QList<QAudioDevice> Devices(bool Output)
{
  // Asked anew at each call, so an id holds only while the list of devices stays the same.
  return Output ? QMediaDevices::audioOutputs() : QMediaDevices::audioInputs();
}

void FillDevices(QStringList& List, bool Output)
{
  for (const QAudioDevice& device : Devices(Output)) {
    List.append(device.description());
  }
}

QAudioDevice DeviceAt(int Id, bool Output)
{
  const QList<QAudioDevice> devices = Devices(Output);
  return Id >= 0 && Id < devices.size() ? devices[Id] : QAudioDevice();
}

// The controlled devices of a direction; empty when there is no server.
QStringList EndpointNames(int Direction, QString* Error = nullptr)
{
  TAudioVolumeVista7QZ volume;
  volume.SetInOutDev(Direction == MixerPlayback ? TAudioVolumeVista7QZ::FlowRender : TAudioVolumeVista7QZ::FlowCapture);
  // A failed SetActive gives an empty list, which callers treat like a direction without devices.
  return volume.SetActive(true, Error) ? volume.DeviceNames() : QStringList();
}

}  // namespace

void FillWaveOutDevices(QStringList& List)
{
  FillDevices(List, true);
}

void FillWaveInDevices(QStringList& List)
{
  FillDevices(List, false);
}

QAudioDevice WaveOutDevice(int Id)
{
  return DeviceAt(Id, true);
}

QAudioDevice WaveInDevice(int Id)
{
  return DeviceAt(Id, false);
}

QString GetWaveOutDeviceName(int Id)
{
  return WaveOutDevice(Id).description();
}

QString GetWaveInDeviceName(int Id)
{
  return WaveInDevice(Id).description();
}

void FillAudioEndpointNames(QStringList& List, int Direction)
{
  const QStringList names = EndpointNames(Direction);
  if (names.isEmpty()) {
    MSG(Direction == MixerPlayback ? QStringLiteral("Output device not found!")
                                   : QStringLiteral("Input device not found!"),
        QStringLiteral("Error!"), mbOK | mbIconError);
  }
  List.append(names);
}

int FindMixerIdByName(const QString& Name, int Direction)
{
  const QStringList names = EndpointNames(Direction);
  for (int i = 0; i < names.size(); ++i) {
    // Case-sensitive, and an empty Name matches the first device.
    if (names[i].startsWith(Name)) {
      return i;
    }
  }
  return -1;
}

int DefaultMixerId(int Direction)
{
  return EndpointNames(Direction).isEmpty() ? -1 : 0;
}
