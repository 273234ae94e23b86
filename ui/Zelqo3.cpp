// Zelqo3, the main program.

#include "Utils/gui/QtMessageSink.h"
#include "ui/LogStoreHooks.h"
#include "ui/gui/ProgramMain.h"
#include "ui/gui/RadioHooks.h"
#include "ui/gui/WindowRegistration.h"

int main(int argc, char** argv)
{
  TZelqoApplication app(argc, argv);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  // The subsystems built so far serve their hooks of the main form.
  RegisterLogStoreHooks();
  RegisterRadioHooks();
  // The tool windows built so far open by name (views, "Windows" menu).
  RegisterProgramWindows();
  return RunMainBlock();
}
