#pragma once
// What the system knows of running processes: each one's owner, executable
// and start time read from /proc, and the notes of the programs that this
// system's programs started, one file per process in the runtime folder
// (platform/RuntimeFolder.h). A note names the executable and the start
// time, so a process id used again by another program never matches it, and
// it outlives a crashed run, so the next run can still end what it left.
// Any thread; a note is written whole or not at all.

#include <QList>
#include <QString>

#include <sys/types.h>

struct TProcessInfo {
  pid_t Pid = 0;
  uid_t Uid = 0;
  // The executable's path; empty when it cannot be read (another user's
  // process, a kernel thread, a process that ended).
  QString Exe;
  // Clock ticks after boot, from /proc/<pid>/stat.
  quint64 StartTime = 0;
  // The state letter: 'Z' for a process that ended but was not reaped yet.
  char State = 0;
};

// False when the process does not exist (any more).
bool ReadProcessInfo(pid_t Pid, TProcessInfo& Info);
// The ids of the running processes, ascending.
QList<pid_t> RunningProcessIds();
// False once the process has ended: gone, a zombie, or its id taken by
// another process.
bool IsSameProcessRunning(const TProcessInfo& Info);

// Notes the process as started by this system: its executable and start
// time as /proc tells them now. Notes of ended processes are removed.
void NoteStartedProgram(pid_t Pid);
// True when the process runs as this user and a note of it names the same
// executable and start time.
bool IsStartedProgram(const TProcessInfo& Info);
void ForgetStartedProgram(pid_t Pid);
