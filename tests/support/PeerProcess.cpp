#include "tests/support/PeerProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// One round of waiting: the main thread's events, then a short wait for the
// peer's output.
void WaitARound(TChildProcess& Process)
{
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Process.WaitForOutput(10);
}

}  // namespace

TPeerProcess::TPeerProcess(const QString& Program, const QStringList& Args, const QStringList& Environment)
{
  FProcess.Start(Program, Args, true, Environment);
}

TPeerProcess::~TPeerProcess()
{
  FProcess.Kill();
}

QString TPeerProcess::WaitForLine(const QString& Prefix, int TimeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    // Checked before reading, so the lines of a peer that has just ended
    // are all read before this gives up.
    const bool ended = !FProcess.Running();
    QByteArray text;
    while (FProcess.ReadLine(text)) {
      const QString line = QString::fromUtf8(text).trimmed();
      Lines << line;
      if (line.startsWith(Prefix)) {
        return line;
      }
    }
    if (ended || timer.elapsed() >= TimeoutMs) {
      return QString();
    }
    WaitARound(FProcess);
  }
}

void TPeerProcess::Send(const QByteArray& Line)
{
  FProcess.Write(Line + '\n');
}

QString TPeerProcess::Command(const QByteArray& Line, const QString& Answer, int TimeoutMs)
{
  Send(Line);
  return WaitForLine(Answer, TimeoutMs);
}

bool TPeerProcess::WaitForExit(int TimeoutMs)
{
  QElapsedTimer timer;
  timer.start();
  while (FProcess.Running()) {
    if (timer.elapsed() >= TimeoutMs) {
      return false;
    }
    WaitARound(FProcess);
  }
  return true;
}
