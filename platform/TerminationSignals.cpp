#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace {

// Self-pipe: the signal handler may only write a byte; the notifier turns
// that byte into a call on the main thread.
int SignalSockets[2] = {-1, -1};

void WriteSignalByte(int)
{
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(SignalSockets[0], &byte, 1);
}

}  // namespace

void InstallTerminationHandler(std::function<void()> OnSignal)
{
  if (SignalSockets[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0) {
    return;
  }
  auto* notifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [OnSignal = std::move(OnSignal)] {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(SignalSockets[1], &byte, 1);
    OnSignal();
  });
  struct sigaction action = {};
  action.sa_handler = WriteSignalByte;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
