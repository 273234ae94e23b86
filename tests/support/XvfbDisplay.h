#pragma once
// `TXvfbDisplay`, a private X server (Xvfb, 1280x1024, 24 bits) that the test
// starts as its own child on a display number the server picks itself, and
// that ends with the test; and xdotool run against it as the operator's
// keyboard. Main thread of the test only.

#include "tests/support/PeerProcess.h"

#include <QByteArray>
#include <QStringList>

class TXvfbDisplay {
public:
  TXvfbDisplay();
  // False when Xvfb is not installed or did not start.
  bool Started() const { return !FDisplay.isEmpty(); }
  // ":N", for DISPLAY.
  QByteArray Display() const { return FDisplay; }
  // Runs xdotool with Arguments on this display until it ends; true when it
  // ended with code 0.
  bool RunXdotool(const QStringList& Arguments);

  static bool Installed();

private:
  std::unique_ptr<TPeerProcess> FServer;
  QByteArray FDisplay;
};
