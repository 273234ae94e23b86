#include "platform/MainThreadCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// One lock for all hand-offs, not part of a hand-off itself: the main thread
// takes it before it touches a hand-off, so it sees what the worker wrote
// without relying on Qt's posting, which a thread checker cannot see.
std::mutex HandOffLock;
std::condition_variable HandOffSignal;

// What the worker waits for, written by the worker before it posts the call.
struct THandOff {
  const std::function<void()>* Proc = nullptr;
  bool Done = false;
};

// The posted call's own hold on the hand-off: it runs the procedure, and it
// ends the wait when Qt destroys the call, after it ran or when it was
// dropped unrun.
class TPostedCall {
public:
  explicit TPostedCall(std::shared_ptr<THandOff> HandOff) : FHandOff(std::move(HandOff)) {}
  TPostedCall(TPostedCall&&) noexcept = default;
  TPostedCall& operator=(TPostedCall&&) = delete;

  ~TPostedCall()
  {
    if (FHandOff) {
      std::lock_guard lock(HandOffLock);
      FHandOff->Done = true;
      HandOffSignal.notify_all();
    }
  }

  void operator()() const
  {
    const std::function<void()>* proc = nullptr;
    {
      std::lock_guard lock(HandOffLock);
      proc = FHandOff->Proc;
    }
    (*proc)();
    // Qt may free this call on the worker's thread, after a reference count
    // that a thread checker cannot see: taking the lock once more shows it
    // that the procedure ran before the worker goes on.
    std::lock_guard lock(HandOffLock);
  }

private:
  std::shared_ptr<THandOff> FHandOff;
};

}  // namespace

bool IsMainThread()
{
  const QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() == app->thread();
}

void RunOnMainThreadAndWait(const std::function<void()>& Proc)
{
  if (IsMainThread()) {
    Proc();
    return;
  }
  const auto handOff = std::make_shared<THandOff>();
  {
    std::lock_guard lock(HandOffLock);
    handOff->Proc = &Proc;  // valid: this thread leaves only when the call is gone
  }
  // Posted without the lock: Qt may destroy a dropped call on this thread.
  QMetaObject::invokeMethod(QCoreApplication::instance(), TPostedCall(handOff), Qt::QueuedConnection);
  std::unique_lock lock(HandOffLock);
  HandOffSignal.wait(lock, [&handOff] { return handOff->Done; });
}
