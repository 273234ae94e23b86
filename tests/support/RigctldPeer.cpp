#include "tests/support/RigctldPeer.h"

#include "tests/support/LoopbackSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int StartTimeoutMs = 10000;
constexpr int StartAttempts = 5;
constexpr int PollStepMs = 10;

// The inodes of the TCP sockets listening on 127.0.0.1:Port.
QSet<QString> ListeningInodes(quint16 Port)
{
  const QString local = QStringLiteral("0100007F:%1").arg(Port, 4, 16, QChar('0')).toUpper();
  QSet<QString> inodes;
  std::ifstream table("/proc/net/tcp");
  std::string line;
  while (std::getline(table, line)) {
    const QStringList fields = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
    // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
    constexpr qsizetype LocalField = 1, StateField = 3, InodeField = 9;
    if (fields.size() > InodeField && fields[LocalField] == local && fields[StateField] == QLatin1String("0A")) {
      inodes.insert(fields[InodeField]);
    }
  }
  return inodes;
}

bool ProcessListensOn(pid_t Pid, quint16 Port)
{
  const QSet<QString> inodes = ListeningInodes(Port);
  std::error_code error;
  const QLatin1StringView socketPrefix("socket:[");
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/fd", error)) {
    const QString target = QString::fromStdString(std::filesystem::read_symlink(entry.path(), error).string());
    if (target.startsWith(socketPrefix) && inodes.contains(target.mid(socketPrefix.size()).chopped(1))) {
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// A loopback port of socket type Type that nobody uses right now (taken from
// the system, then freed).
quint16 FreeLoopbackPort(int Type)
{
  quint16 port = 0;
  close(BindLoopbackSocket(Type, port));
  return port;
}

}  // namespace

quint16 FreeTcpPort()
{
  return FreeLoopbackPort(SOCK_STREAM);
}

quint16 FreeUdpPort()
{
  return FreeLoopbackPort(SOCK_DGRAM);
}

bool WaitForCondition(int TimeoutMs, const std::function<bool()>& Condition)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    if (Condition()) {
      return true;
    }
    if (timer.elapsed() >= TimeoutMs) {
      return Condition();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, PollStepMs);
    usleep(PollStepMs * 1000);
  }
}

TRigctldPeer::TRigctldPeer(const QStringList& ExtraArguments) : FExtraArguments(ExtraArguments)
{
  // A free port may be taken before rigctld binds it (rigctld then ends).
  for (int attempt = 0; attempt < StartAttempts; ++attempt) {
    Port = FreeTcpPort();
    if (Start()) {
      return;
    }
    FProcess.Kill();
  }
}

bool TRigctldPeer::Listening()
{
  return FProcess.Running() && ProcessListensOn(FProcess.Pid(), Port);
}

bool TRigctldPeer::Restart()
{
  FProcess.Kill();
  return Start();
}

bool TRigctldPeer::Start()
{
  const QStringList arguments =
      QStringList{"-m", "1", "-T", "127.0.0.1", "-t", QString::number(Port)} + FExtraArguments;
  FProcess.Start(QStandardPaths::findExecutable("rigctld"), arguments, false);
  WaitForCondition(StartTimeoutMs, [this] { return !FProcess.Running() || Listening(); });
  return Listening();
}

QStringList RunRigctl(const QStringList& Arguments, int TimeoutMs, int* ExitCode)
{
  TChildProcess rigctl;
  QStringList lines;
  if (rigctl.Start(QStandardPaths::findExecutable("rigctl"), Arguments, true)) {
    QByteArray line;
    const auto readLines = [&] {
      while (rigctl.ReadLine(line)) {
        lines.append(QString::fromUtf8(line));
      }
    };
    WaitForCondition(TimeoutMs, [&] {
      readLines();
      return !rigctl.Running();
    });
    readLines();
  }
  if (ExitCode != nullptr) {
    *ExitCode = rigctl.ExitCode();
  }
  return lines;
}

QStringList TRigctldPeer::Rigctl(const QStringList& Command)
{
  return RunRigctl(QStringList{"-m", "2", "-r", "127.0.0.1:" + QString::number(Port)} + Command, StartTimeoutMs);
}
