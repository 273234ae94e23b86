#pragma once
// `TPulseAudioServer`, a private headless PulseAudio server that a sound
// test starts as its own child: no configuration files, no other clients,
// a socket in a temporary folder, one null sink "ZelqoTestSink" and a
// recording source "ZelqoTestMic" remapped from the sink's monitor, so what
// is played on the sink is recorded back from the source. PULSE_SERVER of
// the test process points at it, so Qt Multimedia, libpulse, pactl, sox
// and every child use it. Qt Multimedia connects once per process: take the
// one server of the process through SharedPulseAudioServer(). Main thread.

#include "tests/support/ChildProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TPulseAudioServer {
public:
  static constexpr const char* SinkName = "zelqo_sink";
  static constexpr const char* SinkDescription = "ZelqoTestSink";
  static constexpr const char* SourceName = "zelqo_mic";
  static constexpr const char* SourceDescription = "ZelqoTestMic";

  TPulseAudioServer();
  ~TPulseAudioServer();
  TPulseAudioServer(const TPulseAudioServer&) = delete;
  TPulseAudioServer& operator=(const TPulseAudioServer&) = delete;

  // The server answers; false when it could not be started.
  bool Ready() const { return FReady; }
  QString ServerAddress() const { return QStringLiteral("unix:") + FSocket; }
  // Runs pactl with Arguments; its output lines (empty when it failed).
  QStringList Pactl(const QStringList& Arguments) const;

private:
  QTemporaryDir FDir;
  QString FSocket;
  TChildProcess FServer;
  bool FReady = false;
};

// The server of this test process, started on the first call.
TPulseAudioServer& SharedPulseAudioServer();

// Runs Program (found on the PATH) with Arguments until it ends, at most TimeoutMs; its output
// lines, and in ExitCode its exit code (-1 when it did not end).
QStringList RunTool(const QString& Program, const QStringList& Arguments, int TimeoutMs, int* ExitCode = nullptr);
