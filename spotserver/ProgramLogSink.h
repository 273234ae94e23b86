#pragma once
// The message sink of a helper program that has no window anybody watches:
// every box becomes a line of the program log (Debug/<program>.log of the
// data folder) and is answered at once with its first button, so a helper
// never waits for a click that cannot come. Installed once at start-up.

#include "platform/MessageSink.h"

class TProgramLogMessageSink : public TMessageSink {
public:
  int Show(const QString& Text, const QString& Caption, unsigned Flags) override;
};
