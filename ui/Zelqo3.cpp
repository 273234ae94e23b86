// Zelqo3, the main program.

#include "Utils/gui/QtMessageSink.h"
#include "ui/LogStoreHooks.h"
#include "online/gui/HTTPWaitWindow.h"
#include "ui/gui/LogExchangeHooks.h"
#include "ui/gui/ProgramMain.h"
#include "ui/gui/RadioHooks.h"
#include "ui/gui/SpotHooks.h"
#include "ui/gui/WindowRegistration.h"

int main(int argc, char** argv)
{
  TZelqoApplication app(argc, argv);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  // The subsystems built so far serve their hooks of the main form.
  RegisterLogStoreHooks();
  RegisterRadioHooks();
  RegisterLogExchangeHooks();
  // Web requests show their progress in the wait window.
  UseWaitFormForHTTP();
  RegisterSpotHooks();
  // The tool windows built so far open by name (views, "Windows" menu).
  RegisterProgramWindows();
  return RunMainBlock();
}
