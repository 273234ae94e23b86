#pragma once
// Where message boxes go. `MSG` composes the box and hands it to the current
// sink on the main thread: the program installs a Qt message box sink, tests
// install a recording sink that answers at once, and a console program keeps
// the default sink, which prints to standard error. Installing a sink is done
// once at start-up, before worker threads run.

#include <QString>

#include <memory>

// Message-box flags as the system uses them: buttons in the low nibble, icon
// in the next. Button identifiers are the results.
enum : unsigned {
  mbOK = 0x0,
  mbOKCancel = 0x1,
  mbAbortRetryIgnore = 0x2,
  mbYesNoCancel = 0x3,
  mbYesNo = 0x4,
  mbRetryCancel = 0x5,
  mbIconError = 0x10,
  mbIconQuestion = 0x20,
  mbIconWarning = 0x30,
  mbIconInformation = 0x40,
  mbButtonsMask = 0xF,
  mbIconMask = 0xF0,
};

enum : int { idNone = 0, idOK = 1, idCancel = 2, idAbort = 3, idRetry = 4, idIgnore = 5, idYes = 6, idNo = 7 };

class TMessageSink {
public:
  virtual ~TMessageSink() = default;
  // Shows one box and returns the pressed button. Called on the main thread.
  virtual int Show(const QString& Text, const QString& Caption, unsigned Flags) = 0;
};

// The first button of a box with these flags: what pressing Enter answers.
int DefaultButtonOf(unsigned Flags);

// Replaces the current sink; null restores the standard-error sink.
void SetMessageSink(std::shared_ptr<TMessageSink> Sink);
std::shared_ptr<TMessageSink> CurrentMessageSink();
