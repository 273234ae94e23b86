#pragma once
// The loaded machine of a benchmark: a busy process on every core while the
// object lives, at normal priority, as other programs load an operator's
// machine (a compile, a decoder, a browser). Each is a child in a session of
// its own, so the scheduler weighs it against this program as it weighs
// another program; threads of this process would share its own group's
// weight instead. The children are killed and reaped when the object dies,
// and die with the thread that made them if it ends first. Benchmarks only.

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>
#include <vector>

class TBusyCores {
public:
  TBusyCores()
  {
    const pid_t parent = getpid();
    for (unsigned i = 0; i < std::max(1U, std::thread::hardware_concurrency()); ++i) {
      const pid_t child = fork();
      if (child == 0) {
        Spin(parent);
      }
      if (child > 0) {
        FChildren.push_back(child);
      }
    }
  }
  ~TBusyCores()
  {
    for (const pid_t child : FChildren) {
      kill(child, SIGKILL);
    }
    for (const pid_t child : FChildren) {
      while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  TBusyCores(const TBusyCores&) = delete;
  TBusyCores& operator=(const TBusyCores&) = delete;

private:
  // The child of a threaded parent: system calls only, then spin.
  [[noreturn]] static void Spin(pid_t Parent)
  {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the death signal was asked for.
    if (getppid() != Parent) {
      _exit(0);
    }
    setsid();
    for (;;) {
      asm volatile("" ::: "memory");
    }
  }

  std::vector<pid_t> FChildren;
};
