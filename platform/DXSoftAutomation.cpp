#include "platform/DXSoftAutomation.h"

TDXSoftAutomation& DXSoftAutomation()
{
  static TDXSoftAutomation automation{
      [](const QString&) { return false; },
      [](const QString&) { return std::unique_ptr<TDXSoftServer>(); },
  };
  return automation;
}
