#pragma once
// The machine's sound devices as Qt Multimedia lists them (wave output and
// input devices, in list order: a device's place in the list is its id),
// and the devices whose volume we control (PulseAudio sinks and sources, by
// description). Main thread only.

#include <QAudioDevice>
#include <QString>
#include <QStringList>

// A mixer's direction: playback is the transmit side, recording the receive side.
inline constexpr int MixerPlayback = 1;
inline constexpr int MixerRecording = 2;

void FillWaveOutDevices(QStringList& List);
void FillWaveInDevices(QStringList& List);
// The empty text when Id is out of range.
QString GetWaveOutDeviceName(int Id);
QString GetWaveInDeviceName(int Id);
// The device of an id; a null device when out of range.
QAudioDevice WaveOutDevice(int Id);
QAudioDevice WaveInDevice(int Id);

// Appends the description of every device of the direction whose volume we
// control; an empty direction shows "Output device not found!" or "Input
// device not found!".
void FillAudioEndpointNames(QStringList& List, int Direction);
// The index of the first controlled device whose description begins with
// Name; -1 when none.
int FindMixerIdByName(const QString& Name, int Direction);
// 0 when the direction has a controlled device, else -1.
int DefaultMixerId(int Direction);
