// A QSO recorder for the tests of the main program's recorder control. It
// opens the client end of the channel named after its own path and answers
// as the recorder does: "REC" -> "RecorderActivate"; "PLAY" ->
// "PlayerActivate", and "PlayerDeactivate" 300 ms later; "STOP" ends what
// runs with its deactivation notice. Every command is appended to the file
// that ZELQO_RECORDER_FAKE_LOG names. With ZELQO_RECORDER_FAKE_MODE=silent
// it never answers "PLAY". It ends when the channel asks it to close, or
// when its parent goes.

#include "spotserver/IPCClientQZ.h"
#include "tests/peers/PeerLifetime.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace {

constexpr int PlayLengthMs = 300;

void Log(const QString& Line)
{
  QFile log(qEnvironmentVariable("ZELQO_RECORDER_FAKE_LOG"));
  if (log.open(QIODevice::Append)) {
    log.write(Line.toUtf8() + '\n');
  }
}

class TFakeRecorder {
public:
  explicit TFakeRecorder(TIPCClientQZ& Channel) : FChannel(Channel)
  {
    FPlayEnd.setSingleShot(true);
    FPlayEnd.setInterval(PlayLengthMs);
    QObject::connect(&FPlayEnd, &QTimer::timeout, [this] { End(); });
  }

  void Command(const QString& Text)
  {
    Log(Text);
    if (Text == QLatin1String("REC")) {
      FState = QStringLiteral("Recorder");
      FChannel.WriteString(QStringLiteral("RecorderActivate"));
    } else if (Text == QLatin1String("PLAY") && qEnvironmentVariable("ZELQO_RECORDER_FAKE_MODE") != "silent") {
      FState = QStringLiteral("Player");
      FChannel.WriteString(QStringLiteral("PlayerActivate"));
      FPlayEnd.start();
    } else if (Text == QLatin1String("STOP")) {
      End();
    }
  }

private:
  void End()
  {
    FPlayEnd.stop();
    if (!FState.isEmpty()) {
      FChannel.WriteString(FState + QStringLiteral("Deactivate"));
      FState.clear();
    }
  }

  TIPCClientQZ& FChannel;
  QTimer FPlayEnd;
  QString FState;
};

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  WatchParent();
  TIPCClientQZ channel(IPCChannelName(QCoreApplication::applicationFilePath()));
  TFakeRecorder recorder(channel);
  channel.SetOnReadEvent([&recorder](TIPCCustomQZ*, const QString& Text) { recorder.Command(Text); });
  channel.SetOnCloseOwnerApp([](TIPCCustomQZ*) {
    Log(QStringLiteral("CLOSE"));
    QCoreApplication::exit(0);
  });
  Log(QStringLiteral("STARTED"));
  return QCoreApplication::exec();
}
