#pragma once
// The QSO recorder's logic: one recording (RecFiles/RecFile.wav of the
// working folder) recorded from a sound input in one of 20 PCM formats and
// played back on an output; the commands "REC", "PLAY", "STOP", "PAUSE"
// from the main program, each carried out after the text's own handling;
// and the notices "RecorderActivate", "RecorderDeactivate",
// "PlayerActivate", "PlayerDeactivate". A recording goes into a temporary
// file first (its header valid after every block) and replaces
// RecFile.wav only when it ends, so a failed start never destroys the last
// recording. Main thread only.

#include "station/WavePlayer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

struct TRecorderFormat {
  QString Name;
  TWaveFormat Format;
};

// 8000, 11025, 22050, 44100, 48000 Hz, each mono 8-bit, stereo 8-bit, mono
// 16-bit and stereo 16-bit.
const std::vector<TRecorderFormat>& RecorderPCMFormats();
inline constexpr int DefaultRecorderFormat = 14;  // 44100 Hz mono 16-bit

// "Sec: " + s.hh, m:ss.hh once a minute is reached, or h:mm:ss.hh.
QString RecorderTimeText(qint64 Ms);

class TRecorderEngine : public QObject {
public:
  explicit TRecorderEngine(const QString& WorkingFolder, QObject* Parent = nullptr);

  // Makes RecFiles/; false after "Can not create Rec folder!".
  bool Init();
  QString RecFile() const { return FRecFolder + QStringLiteral("RecFile.wav"); }

  // A command text from the channel; carried out after the caller returns.
  void Command(const QString& Text);
  void Rec();
  void Play();
  void Stop();
  void Pause();

  bool Recording() const { return Recorder.Recording(); }
  bool Playing() const { return Player.Playing(); }
  bool Busy() const { return Recording() || Playing(); }

  // Input and output device indexes (-1 none) and the format index.
  int RecDevice = -1;
  int PlayDevice = -1;
  int FormatIndex = DefaultRecorderFormat;

  // A notice for the main program.
  std::function<void(const QString& Text)> Notify;
  // Buttons to redraw.
  std::function<void()> OnStateChanged;
  std::function<void(qint64 PositionMs, int Level)> OnLevel;
  std::function<void(qint64 LengthMs)> OnLength;

  TWavePlayer Player;
  TWaveRecorder Recorder;

private:
  QString TempFile() const { return FRecFolder + QStringLiteral("RecFile.tmp.wav"); }
  void Activated(const char* Notice);
  void Deactivated(const char* Notice);
  void RecordingEnded();

  QString FRecFolder;
};
