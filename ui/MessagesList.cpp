#include "ui/MessagesList.h"

#include <mutex>

namespace {

std::mutex NotifierLock;
std::function<void(bool)> Notifier;

}  // namespace

TThreadsafeStringList& PendingMessages()
{
  static TThreadsafeStringList list;
  return list;
}

void SetMessagesWindowNotifier(std::function<void(bool Show)> Value)
{
  std::lock_guard lock(NotifierLock);
  Notifier = std::move(Value);
}

void AddMessage(const QString& Text, bool Show)
{
  PendingMessages().Add(Text);
  std::function<void(bool)> notify;
  {
    std::lock_guard lock(NotifierLock);
    notify = Notifier;
  }
  if (notify) {
    notify(Show);
  }
}
