#include "tests/support/PulseAudioServer.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace {

constexpr int StartTimeoutMs = 10000;

}  // namespace

QStringList RunTool(const QString& Program, const QStringList& Arguments, int TimeoutMs, int* ExitCode)
{
  TChildProcess tool;
  QStringList lines;
  if (ExitCode != nullptr) {
    *ExitCode = -1;
  }
  if (!tool.Start(QStandardPaths::findExecutable(Program), Arguments, true)) {
    return lines;
  }
  QElapsedTimer timer;
  timer.start();
  QByteArray line;
  bool running = true;
  while (running && timer.elapsed() < TimeoutMs) {
    tool.WaitForOutput(50);
    while (tool.ReadLine(line)) {
      lines.append(QString::fromUtf8(line));
    }
    running = tool.Running();
  }
  tool.WaitForOutput(50);
  while (tool.ReadLine(line)) {
    lines.append(QString::fromUtf8(line));
  }
  if (running) {
    tool.Kill();
  } else if (ExitCode != nullptr) {
    *ExitCode = tool.ExitCode();
  }
  return lines;
}

TPulseAudioServer::TPulseAudioServer()
{
  if (!FDir.isValid()) {
    return;
  }
  FSocket = FDir.path() + QStringLiteral("/native");
  const QString sink = QString::fromLatin1(SinkName);
  const QStringList arguments = {
      QStringLiteral("-n"),
      QStringLiteral("--daemonize=no"),
      // Ends by itself a minute after its last client, should a crashed test
      // leave it behind.
      QStringLiteral("--exit-idle-time=60"),
      QStringLiteral("--use-pid-file=no"),
      QStringLiteral("--log-target=stderr"),
      QStringLiteral("--log-level=error"),
      QStringLiteral("-L"),
      QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(FSocket),
      QStringLiteral("-L"),
      QStringLiteral("module-null-sink sink_name=%1 sink_properties=device.description=%2")
          .arg(sink, QLatin1String(SinkDescription)),
      QStringLiteral("-L"),
      QStringLiteral("module-remap-source master=%1.monitor source_name=%2 source_properties=device.description=%3")
          .arg(sink, QLatin1String(SourceName), QLatin1String(SourceDescription)),
  };
  const QString runtime = FDir.path() + QStringLiteral("/runtime");
  if (!FServer.Start(
          QStandardPaths::findExecutable(QStringLiteral("pulseaudio")), arguments, false,
          {QStringLiteral("PULSE_RUNTIME_PATH=") + runtime, QStringLiteral("PULSE_STATE_PATH=") + runtime})) {
    return;
  }
  qputenv("PULSE_SERVER", ServerAddress().toUtf8());
  QElapsedTimer timer;
  timer.start();
  while (!FReady && FServer.Running() && timer.elapsed() < StartTimeoutMs) {
    FReady = !Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).isEmpty();
    if (!FReady) {
      QThread::msleep(50);
    }
  }
}

TPulseAudioServer::~TPulseAudioServer()
{
  if (FServer.Running()) {
    FServer.Kill();
  }
  qunsetenv("PULSE_SERVER");
}

QStringList TPulseAudioServer::Pactl(const QStringList& Arguments) const
{
  int exitCode = -1;
  QStringList lines = RunTool(QStringLiteral("pactl"), Arguments, 5000, &exitCode);
  return exitCode == 0 ? lines : QStringList();
}

TPulseAudioServer& SharedPulseAudioServer()
{
  // Lives to the end of the process: Qt Multimedia keeps its connection.
  static TPulseAudioServer server;
  return server;
}
