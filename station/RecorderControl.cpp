#include "station/RecorderControl.h"

#include "Utils/FileUtils.h"
#include "Utils/IPCServerQZ.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ThreadHelper.h"
#include "station/VoiceKeyer.h"

#include <QElapsedTimer>

QString RecorderProgramPath()
{
  return ProgramFolderPath() + QStringLiteral("/QsoRecorder");
}

TRecorderControl::TRecorderControl(const QString& ProgramPath, QObject* Parent)
    : QObject(Parent), FProgramPath(ProgramPath)
{
  FActivationTimer.setSingleShot(true);
  FActivationTimer.setInterval(ActivationTimeoutMs);
  connect(&FActivationTimer, &QTimer::timeout, this, [this] {
    qWarning("The recorder did not start playing; transmit off");
    TransmitOff();
  });
  FWatchTimer.setInterval(WatchIntervalMs);
  connect(&FWatchTimer, &QTimer::timeout, this, [this] { WatchProgram(); });
}

TRecorderControl::~TRecorderControl()
{
  OnBusyChanged = nullptr;
  TransmitOff();
  if (FChannel) {
    FChannel->CloseRemoteApp();
  }
  QElapsedTimer waited;
  waited.start();
  while (FProgram.Running() && waited.elapsed() < CloseGraceMs) {
    SleepWithMessages(20);
  }
  FProgram.Stop();
  FChannel.reset();
}

bool TRecorderControl::Start()
{
  FChannel = std::make_unique<TIPCServerQZ>(IPCChannelName(FProgramPath));
  FChannel->SetOnReadEvent([this](TIPCCustomQZ*, const QString& ReadStr) { RecorderReadEvent(ReadStr); });
  FChannel->SetOnCloseOwnerApp([this](TIPCCustomQZ*) {
    qWarning("The recorder closed its channel");
    TransmitOff();
    SetBusy(false);
  });
  QString error;
  if (!FProgram.Start(FProgramPath, {}, error)) {
    qWarning("Recorder: %s", qPrintable(error));
    MSG(QStringLiteral("Unable to run ") + FProgramPath, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  FWatchTimer.start();
  return true;
}

bool TRecorderControl::Running()
{
  return FProgram.Running();
}

void TRecorderControl::WatchProgram()
{
  if (!FProgram.Running()) {
    FWatchTimer.stop();
    qWarning("The recorder program ended");
    TransmitOff();
    SetBusy(false);
  }
}

void TRecorderControl::SendCommandToRecorderServer(const QString& Command)
{
  if (FChannel) {
    FChannel->WriteString(Command);
  }
}

void TRecorderControl::RecButtonClick()
{
  SendCommandToRecorderServer(QStringLiteral("REC"));
}

void TRecorderControl::StopButtonClick()
{
  SendCommandToRecorderServer(QStringLiteral("STOP"));
}

void TRecorderControl::PauseButtonClick()
{
  SendCommandToRecorderServer(QStringLiteral("PAUSE"));
}

void TRecorderControl::PlayButtonClick()
{
  if (!Running()) {
    return;
  }
  SetActiveTxOn(true);
  FTransmitting = true;
  // Read anew: the voice window may have changed and saved it meanwhile.
  SleepWithMessages(VoiceTXDelay(TQZIniFile(VoiceMacroFileName())));
  SendCommandToRecorderServer(QStringLiteral("PLAY"));
  FActivationTimer.start();
}

void TRecorderControl::RecorderReadEvent(const QString& ReadStr)
{
  if (ReadStr == QLatin1String("RecorderActivate")) {
    SetBusy(true);
  } else if (ReadStr == QLatin1String("PlayerActivate")) {
    FActivationTimer.stop();
    SetBusy(true);
  } else if (ReadStr == QLatin1String("RecorderDeactivate")) {
    SetBusy(false);
  } else if (ReadStr == QLatin1String("PlayerDeactivate")) {
    SetBusy(false);
    PostTransmitOff();
  }
}

void TRecorderControl::SetBusy(bool Busy)
{
  FBusy = Busy;
  if (OnBusyChanged) {
    OnBusyChanged(Busy);
  }
}

void TRecorderControl::PostTransmitOff()
{
  // The end of playback releases the radio, whoever started the playback.
  QMetaObject::invokeMethod(
      this,
      [this] {
        FTransmitting = true;
        TransmitOff();
      },
      Qt::QueuedConnection);
}

void TRecorderControl::TransmitOff()
{
  FActivationTimer.stop();
  if (FTransmitting) {
    FTransmitting = false;
    SetActiveTxOn(false);
  }
}
