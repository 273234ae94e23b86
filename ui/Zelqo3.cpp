// Zelqo3, the main program.

#include "Utils/gui/QtMessageSink.h"
#include "ui/gui/ProgramMain.h"

int main(int argc, char** argv)
{
  TZelqoApplication app(argc, argv);
  SetMessageSink(std::make_shared<TQtMessageSink>());
  return RunMainBlock();
}
