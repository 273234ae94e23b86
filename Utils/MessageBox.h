#pragma once
// `MSG`, the one message box of the system, usable from any thread. The box
// always shows on the main thread through the installed message sink
// (platform/MessageSink.h); a worker either waits for the answer or goes on at
// once. Also the exception report and the event pump of waiting loops.

#include "platform/MessageSink.h"

#include <QString>

#include <exception>

class QObject;

// Shows Text under the program's path with Caption and the box style Flags
// (mbOK, mbIconError, ...). Returns the pressed button (idOK ...). On a
// worker thread with Wait cleared the box is queued and 0 returned at once.
int MSG(const QString& Text, const QString& Caption, unsigned Flags = mbOK, bool Wait = true);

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
