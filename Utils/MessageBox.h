#pragma once
// `MSG`, the one message box of the system, usable from any thread. The box
// always shows on the main thread through the installed message sink
// (platform/MessageSink.h); a worker either waits for the answer or goes on at
// once. Where nobody may wait on a person (a listener's thread, a write into
// the log) a box never holds the caller. Also the exception report and the
// event pump of waiting loops.

#include "platform/MessageSink.h"

#include <QString>

#include <exception>

class QObject;

// Shows Text under the program's path with Caption and the box style Flags
// (mbOK, mbIconError, ...). Returns the pressed button (idOK ...). On a
// worker thread with Wait cleared, and on any thread inside a
// TNoPersonWaitScope whatever Wait says, the box is queued for the main
// thread's event loop and 0 returned at once.
int MSG(const QString& Text, const QString& Caption, unsigned Flags = mbOK, bool Wait = true);

// Marks the calling thread, for the scope's life, as one where nobody may
// wait on a person: the thread of a listener, a write into the log. Scopes
// nest.
class TNoPersonWaitScope {
public:
  TNoPersonWaitScope();
  ~TNoPersonWaitScope();
  TNoPersonWaitScope(const TNoPersonWaitScope&) = delete;
  TNoPersonWaitScope& operator=(const TNoPersonWaitScope&) = delete;
};
// The calling thread is inside a TNoPersonWaitScope.
bool NobodyMayWaitHere();

// The box text MSG shows: the program's path, ":", an empty line, Text.
QString MessageBoxText(const QString& Text);

// The report of an exception raised while handling Sender (usually a
// control): its class, its object name, and the exception's message.
void ShowExceptionInfo(const QObject* Sender, const std::exception& E);
// The same for a sender that is not a QObject: only its type name is known.
void ShowExceptionInfo(const char* SenderTypeName, const std::exception& E);
QString ExceptionInfoText(const QObject* Sender, const QString& Message);

// Runs the events waiting for the calling thread. Returns 18 when the
// application is quitting, else 0.
int PumpMessages();
