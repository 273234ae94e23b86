#pragma once
// The automation servers of TrueTTY, CwType and CwGet, programs of another
// platform: whether a program's server is registered (by its class
// identifier), creating its object, and the one call the log makes on it,
// `SendMacro`. The system's implementation has none registered and creates
// nothing, so the log says the program is not installed. Tests install
// fakes. Main thread.

#include "platform/AutomationPrograms.h"

#include <QString>

#include <functional>
#include <memory>

class TDXSoftServer : public TAutomationProgram {
public:
  // Runs the program's macro Number (0 stops it, 1 to 36 the function keys).
  virtual void SendMacro(int Number) = 0;
};

struct TDXSoftAutomation {
  std::function<bool(const QString& ClassId)> IsRegistered;
  // Null when the object cannot be created.
  std::function<std::unique_ptr<TDXSoftServer>(const QString& ClassId)> Create;
};
// Starts with the system's implementation.
TDXSoftAutomation& DXSoftAutomation();
