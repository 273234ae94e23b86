#pragma once
// The lifetime of a peer program that tests start: it ends by itself when
// its parent goes (exit code 9) or after MaxLifetimeMs (exit code 8), so a
// failed test leaves nothing running. Call once after the application
// object exists.

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

inline void WatchParent(int MaxLifetimeMs = 120000)
{
  const pid_t parent = getppid();
  auto* watch = new QTimer(QCoreApplication::instance());
  QObject::connect(watch, &QTimer::timeout, [parent] {
    if (getppid() != parent) {
      QCoreApplication::exit(9);
    }
  });
  watch->start(200);
  QTimer::singleShot(MaxLifetimeMs, [] { QCoreApplication::exit(8); });
}
