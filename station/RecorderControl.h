#pragma once
// The main program's remote control of its QSO recorder program
// (QsoRecorder): the server end of the channel to it, the program started
// as our own child and asked to close when the control goes, the commands
// "REC", "PLAY", "STOP", "PAUSE", and the busy state that follows the
// recorder's notices. "PLAY" keys the active radio for the playback; the
// transmitter is released when playback ends, when no "PlayerActivate"
// arrives within 3 s, and when the program ends or closes the channel.
// Main thread only.

#include "station/ChildProgram.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class TIPCServerQZ;

// The recorder program's path: QsoRecorder in the program folder.
QString RecorderProgramPath();

class TRecorderControl : public QObject {
public:
  static constexpr int ActivationTimeoutMs = 3000;
  static constexpr int WatchIntervalMs = 250;
  static constexpr int CloseGraceMs = 3000;

  explicit TRecorderControl(const QString& ProgramPath, QObject* Parent = nullptr);
  // Asks the program to close and ends it when it does not.
  ~TRecorderControl() override;

  // Creates the channel and starts the program; a failure shows
  // "Unable to run " + the path and leaves the channel without reader.
  bool Start();
  // Our child is alive.
  bool Running();
  bool Busy() const { return FBusy; }
  bool Transmitting() const { return FTransmitting; }
  TIPCServerQZ* Channel() const { return FChannel.get(); }

  void RecButtonClick();
  void PlayButtonClick();
  void StopButtonClick();
  void PauseButtonClick();
  void RecorderReadEvent(const QString& ReadStr);

  std::function<void(bool Busy)> OnBusyChanged;

private:
  void SendCommandToRecorderServer(const QString& Command);
  void SetBusy(bool Busy);
  // Posted, so that it runs after the notice's handling.
  void PostTransmitOff();
  void TransmitOff();
  void WatchProgram();

  const QString FProgramPath;
  std::unique_ptr<TIPCServerQZ> FChannel;
  TChildProgram FProgram;
  QTimer FActivationTimer;
  QTimer FWatchTimer;
  bool FBusy = false;
  bool FTransmitting = false;
};
