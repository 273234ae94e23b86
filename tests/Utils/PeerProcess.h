#pragma once
// The test peer program (tests/peers) as a child process: started with a
// mode, read line by line while the main thread's event loop runs, and killed
// when the test ends, whatever happened. Started through TChildProcess, so the
// ThreadSanitizer build can run these tests too.

#include "Utils/ThreadHelper.h"
#include "platform/RuntimeFolder.h"
#include "tests/support/ChildProcess.h"

#include <QFile>

class TPeerProcess {
public:
  explicit TPeerProcess(const QStringList& Args) { FProcess.Start(QStringLiteral(ZELQO_IPC_PEER), Args, true); }

  ~TPeerProcess()
  {
    if (FProcess.Running()) {
      KillHard();
    }
  }

  // The next line that starts with Prefix (lines before it are kept in Lines).
  QString WaitForLine(const QString& Prefix, qint64 TimeoutMs = 10000)
  {
    QString found;
    WaitUntil(TimeoutMs, [&] {
      QByteArray text;
      while (FProcess.ReadLine(text)) {
        const QString line = QString::fromUtf8(text).trimmed();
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
    const pid_t pid = FProcess.Pid();
    if (pid > 0) {
      FProcess.Kill();
      QFile::remove(RuntimeFolder() + QStringLiteral("/%1.bus").arg(pid));
    }
  }
  bool WaitForExit(int TimeoutMs = 10000)
  {
    return WaitUntil(TimeoutMs, [&] { return !FProcess.Running(); });
  }
  int ExitCode() const { return FProcess.ExitCode(); }

  QStringList Lines;

private:
  TChildProcess FProcess;
};
