#include "recorder/RecorderEngine.h"

#include "Utils/MessageBox.h"
#include "station/SoundDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString RecorderError = QStringLiteral("Recorder error!");
const QString PlayerError = QStringLiteral("Player error!");

void ShowError(const QString& Text, const QString& Caption)
{
  MSG(Text, Caption, mbOK | mbIconError);
}

}  // namespace

const std::vector<TRecorderFormat>& RecorderPCMFormats()
{
  static const std::vector<TRecorderFormat> formats = [] {
    std::vector<TRecorderFormat> list;
    for (const int rate : {8000, 11025, 22050, 44100, 48000}) {
      for (const int bits : {8, 16}) {
        for (const int channels : {1, 2}) {
          const QString name = QStringLiteral("%1 kHz, %2 Bit, %3")
                                   .arg(rate / 1000.0, 0, 'f', 3)
                                   .arg(bits)
                                   .arg(channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"));
          list.push_back({name, {rate, channels, bits}});
        }
      }
    }
    return list;
  }();
  return formats;
}

QString RecorderTimeText(qint64 Ms)
{
  const qint64 hundredths = Ms / 10 % 100;
  const qint64 seconds = Ms / 1000 % 60;
  const qint64 minutes = Ms / 60000 % 60;
  const qint64 hours = Ms / 3600000;
  const QString tail = QStringLiteral("%1.%2")
                           .arg(seconds, hours + minutes > 0 ? 2 : 1, 10, QLatin1Char('0'))
                           .arg(hundredths, 2, 10, QLatin1Char('0'));
  QString text;
  if (hours > 0) {
    text = QStringLiteral("%1:%2:").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')) + tail;
  } else if (minutes > 0) {
    text = QStringLiteral("%1:").arg(minutes) + tail;
  } else {
    text = tail;
  }
  return QStringLiteral("Sec: ") + text;
}

TRecorderEngine::TRecorderEngine(const QString& WorkingFolder, QObject* Parent)
    : QObject(Parent), FRecFolder(WorkingFolder + QStringLiteral("RecFiles/"))
{
  Recorder.Events.Activate = [this] { Activated("RecorderActivate"); };
  Recorder.Events.Deactivate = [this] { RecordingEnded(); };
  Player.Events.Activate = [this] { Activated("PlayerActivate"); };
  Player.Events.Deactivate = [this] { Deactivated("PlayerDeactivate"); };
  const auto level = [this](qint64 PositionMs, int Level) {
    if (OnLevel) {
      OnLevel(PositionMs, Level);
    }
  };
  Recorder.Events.Level = level;
  Player.Events.Level = level;
}

bool TRecorderEngine::Init()
{
  if (!QDir().mkpath(FRecFolder)) {
    ShowError(QStringLiteral("Can not create Rec folder!"), RecorderError);
    return false;
  }
  return true;
}

void TRecorderEngine::Command(const QString& Text)
{
  static const QStringList commands = {QStringLiteral("REC"), QStringLiteral("PLAY"), QStringLiteral("STOP"),
                                       QStringLiteral("PAUSE")};
  if (!commands.contains(Text)) {
    return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, Text] {
        if (Text == QLatin1String("REC")) {
          Rec();
        } else if (Text == QLatin1String("PLAY")) {
          Play();
        } else if (Text == QLatin1String("STOP")) {
          Stop();
        } else {
          Pause();
        }
      },
      Qt::QueuedConnection);
}

void TRecorderEngine::Rec()
{
  if (Busy()) {
    return;
  }
  if (!Recorder.SetDevice(WaveInDevice(RecDevice))) {
    ShowError(QStringLiteral("Can not open recorder!"), RecorderError);
    return;
  }
  const auto& formats = RecorderPCMFormats();
  const TWaveFormat format = formats[size_t(qBound(0, FormatIndex, int(formats.size()) - 1))].Format;
  QString error;
  if (!Recorder.Record(TempFile(), format, error)) {
    qWarning("Recording: %s", qPrintable(error));
    QFile::remove(TempFile());
    ShowError(QStringLiteral("Can not set DeviceID!"), RecorderError);
  }
}

void TRecorderEngine::RecordingEnded()
{
  // The finished recording replaces the last one only now.
  QFile::remove(RecFile());
  if (!QFile::rename(TempFile(), RecFile())) {
    qWarning("Can not rename %s to %s", qPrintable(TempFile()), qPrintable(RecFile()));
  }
  Deactivated("RecorderDeactivate");
}

void TRecorderEngine::Play()
{
  if (Busy()) {
    return;
  }
  if (OnLength) {
    OnLength(0);
  }
  const QFileInfo file(RecFile());
  if (!file.exists() || file.size() <= 44) {
    if (OnLength) {
      OnLength(100);
    }
    ShowError(QStringLiteral("Not found file to play!"), PlayerError);
    return;
  }
  if (!Player.SetDevice(WaveOutDevice(PlayDevice))) {
    ShowError(QStringLiteral("Can not open player!"), PlayerError);
    return;
  }
  QString error;
  if (!Player.Play(RecFile(), error)) {
    qWarning("Playing: %s", qPrintable(error));
    ShowError(QStringLiteral("Can not set DeviceID!"), PlayerError);
    return;
  }
  if (OnLength) {
    OnLength(Player.LengthMs());
  }
}

void TRecorderEngine::Stop()
{
  if (Playing()) {
    Player.Stop();
  } else {
    Recorder.Stop();
  }
}

void TRecorderEngine::Pause()
{
  if (Playing()) {
    Player.Pause(!Player.Paused());
  } else {
    Recorder.Pause(!Recorder.Paused());
  }
}

void TRecorderEngine::Activated(const char* Notice)
{
  if (Notify) {
    Notify(QString::fromLatin1(Notice));
  }
  if (OnStateChanged) {
    OnStateChanged();
  }
}

void TRecorderEngine::Deactivated(const char* Notice)
{
  if (OnStateChanged) {
    OnStateChanged();
  }
  if (Notify) {
    Notify(QString::fromLatin1(Notice));
  }
}
