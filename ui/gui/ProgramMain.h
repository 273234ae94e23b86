#pragma once
// The main block of Zelqo3: the flash message, the single-instance rule, the
// application-wide exception handler, then the one main form whose creation
// is the start-up, the event loop, and the shutdown. Zelqo3 and the test
// peer run it in their own application object with their own message sink.
// Main thread only.

#include "ui/gui/ProgramLinks.h"

#include <QApplication>

#include <functional>

class TMainForm;

// The application of the main program: an exception that escapes an event
// handler is shown (with its sender) instead of ending the program.
class TZelqoApplication : public QApplication {
public:
  TZelqoApplication(int& Argc, char** Argv);
  bool notify(QObject* Receiver, QEvent* Event) override;
};

// Runs the program; OnCreated sees the main form once its start-up is done,
// Links go to the main form. The exit code: 0 after a normal end or a
// refused second instance.
int RunMainBlock(const std::function<void(TMainForm&)>& OnCreated = nullptr, const TProgramLinks& Links = {});

// The text a second instance shows.
inline constexpr const char* AnotherCopyRunningText =
    "Another copy Zelqo running!\r\nClose Zelqo or wait when program end of work!";
