// The main program as a test drives it from outside: the real main block,
// a message sink that prints every box and answers its default button, and
// recording hooks that print their calls ("HOOK name"). With
// ZELQO_PEER_CLOSE=1 the main window closes as soon as start-up is done;
// with ZELQO_PEER_BLOCK=<name> the hook of that name, or the report step
// that begins with it, prints "BLOCKED <name>" and never returns, so the
// test can kill the process right there.

#include "app/WindowRegistration.h"
#include "platform/MessageSink.h"
#include "tests/ui/RecordingHooks.h"
#include "ui/StartupReport.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/ProgramMain.h"

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void PrintLine(const QString& Line)
{
  QString text = Line;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  std::printf("%s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

class TPrintingSink : public TMessageSink {
public:
  int Show(const QString& Text, const QString& Caption, unsigned Flags) override
  {
    PrintLine(QStringLiteral("BOX ") + Caption + QStringLiteral("|") + Text);
    const unsigned buttons = Flags & mbButtonsMask;
    return buttons == mbYesNo || buttons == mbYesNoCancel ? idYes : idOK;
  }
};

}  // namespace

int main(int argc, char** argv)
{
  TZelqoApplication app(argc, argv);
  SetMessageSink(std::make_shared<TPrintingSink>());
  const QString block = qEnvironmentVariable("ZELQO_PEER_BLOCK");
  // The program's own windows; the recording steps stand in for the
  // program's, and the log selection is answered with the log "Log".
  RegisterProgramWindows();
  const auto blockAt = [block](const QString& Name) {
    if (!block.isEmpty() && Name.startsWith(block)) {
      PrintLine(QStringLiteral("BLOCKED ") + Name);
      for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    }
  };
  const auto record = [blockAt](const QString& Name) {
    PrintLine(QStringLiteral("HOOK ") + Name);
    blockAt(Name);
  };
  TRecordingSteps steps(record);
  const TLogSelectionAnswer logSelection(record);
  SetStepObserver(blockAt);
  const bool closeAtOnce = qEnvironmentVariableIntValue("ZELQO_PEER_CLOSE") == 1;
  TProgramLinks links;
  links.Steps = &steps;
  return RunMainBlock(
      [closeAtOnce](TMainForm& Form) {
        QObject::connect(&Form, &TMainForm::FlashRequested, [] { PrintLine(QStringLiteral("FLASH")); });
        PrintLine(QStringLiteral("RUNNING"));
        if (closeAtOnce) {
          QTimer::singleShot(0, &Form, &QWidget::close);
        }
      },
      links);
}
