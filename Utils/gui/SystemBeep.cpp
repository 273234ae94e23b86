#include "Utils/gui/SystemBeep.h"

#include <QApplication>

namespace {

std::function<void()>& BeepHandler()
{
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void SystemBeep()
{
  if (BeepHandler()) {
    BeepHandler()();
    return;
  }
  QApplication::beep();
}

void SetSystemBeepHandler(std::function<void()> Handler)
{
  BeepHandler() = std::move(Handler);
}
