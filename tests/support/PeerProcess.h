#pragma once
// `TPeerProcess`, the one wrapper through which tests drive another program
// line by line: a peer program of tests/peers, the main program, a second
// copy of the log store. It starts the program through TChildProcess (so the
// ThreadSanitizer build can run these tests too), reads its output while the
// main thread's event loop keeps running (an in-process server may need it),
// writes commands to its standard input, and kills it when the test ends,
// whatever happened. Main thread of the test only.

#include "tests/support/ChildProcess.h"

#include <QString>
#include <QStringList>

class TPeerProcess {
public:
  static constexpr int DefaultTimeoutMs = 60000;

  // Starts Program with Args; Environment holds "NAME=value" entries added to
  // the test's environment.
  TPeerProcess(const QString& Program, const QStringList& Args, const QStringList& Environment = {});
  ~TPeerProcess();
  TPeerProcess(const TPeerProcess&) = delete;
  TPeerProcess& operator=(const TPeerProcess&) = delete;

  // The next line that starts with Prefix; every line read is kept in Lines.
  // A null string when none came within TimeoutMs or the peer ended first.
  QString WaitForLine(const QString& Prefix, int TimeoutMs = DefaultTimeoutMs);
  // Sends Line (a line end is added) to the peer's standard input.
  void Send(const QByteArray& Line);
  // Sends Line and waits for the answer line that starts with Answer.
  QString Command(const QByteArray& Line, const QString& Answer, int TimeoutMs = DefaultTimeoutMs);
  // True once the peer ended by itself within TimeoutMs.
  bool WaitForExit(int TimeoutMs = DefaultTimeoutMs);
  // Like a crash: SIGKILL at once.
  void Kill() { FProcess.Kill(); }
  bool Running() { return FProcess.Running(); }
  // The process id while the peer runs, else -1.
  pid_t Pid() const { return FProcess.Pid(); }
  // The exit code of a peer that exited by itself; -1 otherwise.
  int ExitCode() const { return FProcess.ExitCode(); }

  QStringList Lines;

private:
  TChildProcess FProcess;
};
