#include "platform/MessageSink.h"

#include <cstdio>
#include <mutex>

namespace {

// Prints the box and answers with its default button: a console program has
// nobody to press one.
class TStdErrMessageSink : public TMessageSink {
public:
  int Show(const QString& Text, const QString& Caption, unsigned Flags) override
  {
    std::fprintf(stderr, "%s\n%s\n", qPrintable(Caption), qPrintable(Text));
    return DefaultButtonOf(Flags);
  }
};

std::mutex SinkLock;
std::shared_ptr<TMessageSink> Sink;

}  // namespace

int DefaultButtonOf(unsigned Flags)
{
  switch (Flags & mbButtonsMask) {
    case mbAbortRetryIgnore:
      return idAbort;
    case mbYesNoCancel:
    case mbYesNo:
      return idYes;
    case mbRetryCancel:
      return idRetry;
    default:
      return idOK;
  }
}

void SetMessageSink(std::shared_ptr<TMessageSink> NewSink)
{
  std::lock_guard lock(SinkLock);
  Sink = std::move(NewSink);
}

std::shared_ptr<TMessageSink> CurrentMessageSink()
{
  std::lock_guard lock(SinkLock);
  if (!Sink) {
    Sink = std::make_shared<TStdErrMessageSink>();
  }
  return Sink;
}
