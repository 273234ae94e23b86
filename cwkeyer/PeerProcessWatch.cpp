#include "cwkeyer/PeerProcessWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/syscall.h>
#include <unistd.h>

TPeerProcessWatch::TPeerProcessWatch(pid_t Pid, std::function<void()> OnEnd)
{
  FPidFd = Pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, Pid, 0)) : -1;
  if (FPidFd < 0) {
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(OnEnd));
    return;
  }
  // A process descriptor turns readable when the process ends.
  FNotifier = std::make_unique<QSocketNotifier>(FPidFd, QSocketNotifier::Read);
  QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this, OnEnd = std::move(OnEnd)] {
    FNotifier->setEnabled(false);
    OnEnd();
  });
}

TPeerProcessWatch::~TPeerProcessWatch()
{
  FNotifier.reset();
  if (FPidFd >= 0) {
    close(FPidFd);
  }
}
