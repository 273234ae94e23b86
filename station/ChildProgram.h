#pragma once
// `TChildProgram`, one helper program that this program starts and ends
// itself (rigctld of a radio in local mode): started with an argument list,
// never through a shell, with its input and output on /dev/null; ended by
// its own process id only, so programs of the same name that others run are
// never touched. Plain fork and exec rather than QProcess, whose vfork-style
// start does not mix with ThreadSanitizer builds. Main thread.

#include <QString>
#include <QStringList>

#include <sys/types.h>

class TChildProgram {
public:
  TChildProgram() = default;
  // Ends the program when it still runs.
  ~TChildProgram();
  TChildProgram(const TChildProgram&) = delete;
  TChildProgram& operator=(const TChildProgram&) = delete;

  // Starts Program with Arguments; false when it could not be started (no
  // such program, not executable, no process), with the reason in Error.
  bool Start(const QString& Program, const QStringList& Arguments, QString& Error);
  // False once the program ended; it is then reaped.
  bool Running();
  // SIGTERM, then SIGKILL when it has not ended within GraceMs; reaped.
  void Stop(int GraceMs = DefaultGraceMs);
  // Lets the program run on after this object is gone.
  void Release() { FPid = -1; }
  pid_t Pid() const { return FPid; }

  static constexpr int DefaultGraceMs = 2000;
  // The folder the program starts in; empty keeps this program's own.
  QString WorkingFolder;

private:
  bool WaitForEnd(int TimeoutMs);

  pid_t FPid = -1;
};
