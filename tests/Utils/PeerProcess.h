#pragma once
// The test peer program (tests/peers) as a child process: started with a
// mode, read line by line while the main thread's event loop runs, and killed
// when the test ends, whatever happened.

#include "Utils/ThreadHelper.h"
#include "platform/RuntimeFolder.h"

#include <QFile>
#include <QProcess>

#include <csignal>

class TPeerProcess {
public:
  explicit TPeerProcess(const QStringList& Args)
  {
    FProcess.setProgram(QStringLiteral(ZELQO_IPC_PEER));
    FProcess.setArguments(Args);
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start();
    FProcess.waitForStarted(5000);
  }

  ~TPeerProcess()
  {
    if (FProcess.state() != QProcess::NotRunning) {
      KillHard();
    }
  }

  // The next line that starts with Prefix (lines before it are kept in Lines).
  QString WaitForLine(const QString& Prefix, qint64 TimeoutMs = 10000)
  {
    QString found;
    WaitUntil(TimeoutMs, [&] {
      while (FProcess.canReadLine()) {
        const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
        Lines << line;
        if (found.isNull() && line.startsWith(Prefix)) {
          found = line;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  // Texts the peer's client read, in order (up to the lines read so far).
  QStringList ReadTexts(int Count, qint64 TimeoutMs = 10000)
  {
    QStringList texts;
    for (int i = 0; i < Count; ++i) {
      const QString line = WaitForLine(QStringLiteral("READ"), TimeoutMs);
      if (line.isNull()) {
        break;
      }
      texts << QString::fromUtf8(QByteArray::fromHex(line.mid(5).toLatin1()));
    }
    return texts;
  }

  // Like a crash: the peer's window socket stays behind, and is removed
  // here as the next program of the user would.
  void KillHard()
  {
    const qint64 pid = FProcess.processId();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    FProcess.waitForFinished(5000);
    QFile::remove(RuntimeFolder() + QStringLiteral("/%1.bus").arg(pid));
  }
  bool WaitForExit(int TimeoutMs = 10000)
  {
    return WaitUntil(TimeoutMs, [&] { return FProcess.state() == QProcess::NotRunning; });
  }
  int ExitCode() const { return FProcess.exitCode(); }

  QStringList Lines;

private:
  QProcess FProcess;
};
