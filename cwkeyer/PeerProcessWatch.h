#pragma once
// Watches the process on the other end of the channel (the main program)
// through a process file descriptor, so the server learns at once when that
// process ends, however it ends (a crash, SIGKILL), and can key every line
// off. Main thread: the end is reported through its event loop.

#include <QObject>

#include <sys/types.h>

#include <functional>
#include <memory>

class QSocketNotifier;

class TPeerProcessWatch {
public:
  // OnEnd runs once on the main thread when Pid ends; at once (queued) when
  // Pid is not there to be watched.
  TPeerProcessWatch(pid_t Pid, std::function<void()> OnEnd);
  ~TPeerProcessWatch();
  TPeerProcessWatch(const TPeerProcessWatch&) = delete;
  TPeerProcessWatch& operator=(const TPeerProcessWatch&) = delete;

private:
  int FPidFd = -1;
  std::unique_ptr<QSocketNotifier> FNotifier;
};
