/*
 * Routes message lines to one replaceable, mutex-guarded handler.
 */
#include "Utils/MessagesHook.h"

#include <QtGlobal>

#include <mutex>

namespace {

std::mutex HandlerLock;
TMessagesListHandler Handler;

}  // namespace

void SetMessagesListHandler(TMessagesListHandler NewHandler)
{
  std::lock_guard lock(HandlerLock);
  Handler = std::move(NewHandler);
}

void AddToMessagesList(const QString& Text)
{
  TMessagesListHandler handler;
  {
    std::lock_guard lock(HandlerLock);
    // The copy lets the handler run unlocked, so it may call back into either function without
    // deadlock.
    handler = Handler;
  }
  if (handler) {
    handler(Text);
  } else {
    qWarning("%s", qPrintable(Text));
  }
}
