#pragma once
// `TRigctldPeer`, Hamlib's rigctld with the dummy rig (-m 1) on a free
// loopback port, started by the test as its own child and killed when done;
// and rigctl (-m 2, the network rig) as a second client that changes the
// radio the way an operator's knob would. A listening rigctld is found
// through the kernel's socket table, never by a probe connection: rigctld
// 4.5 may close the next client's socket when a client ends just as it is
// accepted. Main thread of the test only.

#include "tests/support/ChildProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// A TCP port on 127.0.0.1 that nobody listens on right now.
quint16 FreeTcpPort();
// A UDP port on 127.0.0.1 that nobody uses right now.
quint16 FreeUdpPort();
// Waits up to TimeoutMs, keeping the event loop running, until Condition
// gives true; its last result.
bool WaitForCondition(int TimeoutMs, const std::function<bool()>& Condition);

// Runs Hamlib's rigctl with Arguments until it ends, at most TimeoutMs; its
// output lines, and in ExitCode its exit code (-1 when it did not end).
QStringList RunRigctl(const QStringList& Arguments, int TimeoutMs, int* ExitCode = nullptr);

class TRigctldPeer {
public:
  // Starts rigctld -m 1 with ExtraArguments (such as -P RIG) on a free port.
  explicit TRigctldPeer(const QStringList& ExtraArguments = {});
  // Listening on Port.
  bool Listening();
  // Like a crash.
  void Kill() { FProcess.Kill(); }
  // Starts it again on the same port; true when it listens.
  bool Restart();
  // Runs rigctl -m 2 against it with Command (such as {"F", "7074000"});
  // its output lines, empty when it failed.
  QStringList Rigctl(const QStringList& Command);

  quint16 Port = 0;

private:
  bool Start();

  QStringList FExtraArguments;
  TChildProcess FProcess;
};
