#pragma once
// `TPtyPair`, a serial line for the tests: socat joins two pseudo-terminals,
// named by links in a folder of the test's own, so whatever one end writes
// the other reads. socat runs as the test's child and is killed with the
// pair. Main thread of the test only.

#include "tests/support/ChildProcess.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TPtyPair {
public:
  TPtyPair();
  // Both ends exist.
  bool Ready() const { return FReady; }
  // The device paths of the two ends.
  QString EndA() const { return FFolder.path() + QStringLiteral("/a"); }
  QString EndB() const { return FFolder.path() + QStringLiteral("/b"); }

private:
  QTemporaryDir FFolder;
  TChildProcess FSocat;
  bool FReady = false;
};

// One line (up to and with its "\n") read from the descriptor, waiting up
// to TimeoutMs for each byte; what came when the wait ends.
QByteArray ReadLineFrom(int Fd, int TimeoutMs);
