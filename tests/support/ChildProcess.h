#pragma once
// `TChildProcess`, a program the tests start and stop as a child process:
// started with a plain fork and exec, never QProcess, whose vfork-style start
// lets the child share ThreadSanitizer's state with the test process and
// corrupt it. The test's main thread polls it; it never blocks on the child.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class TChildProcess {
public:
  TChildProcess() = default;
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts Program with Args; with CaptureOutput its standard output is read
  // through ReadLine, otherwise it shares the test's. Its standard input is a
  // pipe from the test (Write), so it never reads the terminal. Environment
  // holds "NAME=value" entries added to the test's own. False when fork
  // failed (a failed exec shows as an exit with code 127).
  bool Start(const QString& Program, const QStringList& Args, bool CaptureOutput, const QStringList& Environment = {});
  // False once the child ended; it is then reaped and its exit code kept.
  bool Running();
  // Like a crash: SIGKILL, then reaped.
  void Kill();
  pid_t Pid() const { return FPid; }
  // The exit code of a child that exited by itself; -1 while it runs or
  // when a signal ended it.
  int ExitCode() const { return FExitCode; }
  // The next whole line of captured output, without its line end, in Line;
  // false when no whole line has arrived yet.
  bool ReadLine(QByteArray& Line);
  // Waits up to TimeoutMs for captured output to arrive (or end).
  void WaitForOutput(int TimeoutMs);
  // Writes Bytes to the child's standard input; false when it is gone.
  bool Write(const QByteArray& Bytes);

private:
  void Reaped(int Status);
  void CloseOutput();
  void CloseInput();

  pid_t FPid = -1;
  int FExitCode = -1;
  int FOutput = -1;
  int FInput = -1;
  QByteArray FPending;
};
