#pragma once
// The program's message sink: a top-most, application-modal Qt message box
// with the buttons and icon that the flags name.

#include "platform/MessageSink.h"

class TQtMessageSink : public TMessageSink {
public:
  int Show(const QString& Text, const QString& Caption, unsigned Flags) override;
};
