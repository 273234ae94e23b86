#pragma once
// A small WAV player and recorder on one sound device each (Qt Multimedia's
// QAudioSink and QAudioSource), for the voice keyer and the QSO recorder:
// activation when sound starts, deactivation when it has ended (played out,
// stopped or failed), and level reports ten times a second with the
// position and the peak level. Main thread only; the events arrive there.

#include "station/WaveFile.h"

#include <QAudioDevice>
#include <QBuffer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QAudioSink;
class QAudioSource;

struct TWaveEvents {
  std::function<void()> Activate;
  std::function<void()> Deactivate;
  // Position in ms, and the peak level 0 ... 100 of the last sound.
  std::function<void(qint64 PositionMs, int Level)> Level;
};

// The peak of Samples in Format, 0 ... 100.
int PeakLevel(const QByteArray& Samples, const TWaveFormat& Format);

class TWavePlayer : public QObject {
public:
  explicit TWavePlayer(QObject* Parent = nullptr);
  ~TWavePlayer() override;

  TWaveEvents Events;
  // False for a null device.
  bool SetDevice(const QAudioDevice& Device);
  // Starts playing; false with the reason in Error.
  bool Play(const QString& FileName, QString& Error);
  void Stop();
  void Pause(bool Paused);
  bool Playing() const { return FSink != nullptr; }
  bool Paused() const { return FPaused; }
  qint64 LengthMs() const { return WaveDurationMs(FFormat, FSamples.size()); }

private:
  void StateChanged();
  void ReportLevel();
  void Finish();

  QAudioDevice FDevice;
  TWaveFormat FFormat;
  QByteArray FSamples;
  QBuffer FBuffer;
  std::unique_ptr<QAudioSink> FSink;
  QTimer FLevelTimer;
  QTimer FDrainTimer;
  bool FPaused = false;
};

class TWaveRecorder : public QObject {
public:
  explicit TWaveRecorder(QObject* Parent = nullptr);
  ~TWaveRecorder() override;

  TWaveEvents Events;
  bool SetDevice(const QAudioDevice& Device);
  // Records into FileName (created or replaced); false with the reason.
  bool Record(const QString& FileName, const TWaveFormat& Format, QString& Error);
  void Stop();
  void Pause(bool Paused);
  bool Recording() const { return FSource != nullptr; }
  bool Paused() const { return FPaused; }

private:
  void ReadSamples();
  void StateChanged();
  void Finish();

  QAudioDevice FDevice;
  TWaveFormat FFormat;
  TWaveWriter FWriter;
  std::unique_ptr<QAudioSource> FSource;
  QIODevice* FInput = nullptr;
  int FLastLevel = 0;
  bool FPaused = false;
};
