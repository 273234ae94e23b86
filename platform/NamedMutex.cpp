#include "platform/NamedMutex.h"

#include "platform/RuntimeFolder.h"

#include <sys/file.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

// One per named mutex per process: every handle of the same name in this
// process shares it. The owner thread excludes the other threads of this
// process; the file lock excludes other processes.
struct TNamedMutexState {
  std::mutex Lock;
  std::condition_variable Freed;
  std::thread::id Owner;  // guarded by Lock; set while a thread holds or takes it
  int Depth = 0;          // holds of the owner; guarded by Lock
  TRuntimeObjectFile File;
  QByteArray FileName;
  ~TNamedMutexState() { File.Close(); }
};

namespace {

using TClock = std::chrono::steady_clock;

// Never destroyed: handles held in static objects close after every other
// static of this file is gone.
std::mutex& RegistryLock = *new std::mutex;
std::map<QByteArray, std::weak_ptr<TNamedMutexState>>& Registry =
    *new std::map<QByteArray, std::weak_ptr<TNamedMutexState>>;

TClock::time_point DeadlineOf(qint64 TimeoutMs)
{
  return TimeoutMs >= WaitInfinite ? TClock::time_point::max() : TClock::now() + std::chrono::milliseconds(TimeoutMs);
}

// flock has no time-out: try, and back off from 50 us to 2 ms. The lock is
// held only for short copies, so the wait is short.
bool LockFileUntil(int Fd, TClock::time_point Deadline)
{
  auto pause = std::chrono::microseconds(50);
  for (;;) {
    if (flock(Fd, LOCK_EX | LOCK_NB) == 0) {
      return true;
    }
    if ((errno != EWOULDBLOCK && errno != EINTR) || TClock::now() >= Deadline) {
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(2000));
  }
}

}  // namespace

std::unique_ptr<TNamedMutex> TNamedMutex::Create(const QString& Name, bool InitialOwner, QString* Error)
{
  const QByteArray fileName = SafeObjectName(Name) + ".mutex";
  std::shared_ptr<TNamedMutexState> state;
  bool existed = false;
  {
    std::lock_guard lock(RegistryLock);
    state = Registry[fileName].lock();
    existed = state != nullptr;
    if (!state) {
      state = std::make_shared<TNamedMutexState>();
      state->FileName = fileName;
      if (!state->File.Open(fileName, {}, Error)) {
        Registry.erase(fileName);
        return nullptr;
      }
      existed = state->File.Existed();
      Registry[fileName] = state;
    }
  }
  std::unique_ptr<TNamedMutex> mutex(new TNamedMutex(std::move(state), existed));
  if (InitialOwner && !existed) {
    mutex->Acquire(WaitInfinite);
  }
  return mutex;
}

TNamedMutex::TNamedMutex(std::shared_ptr<TNamedMutexState> State, bool Existed)
    : FState(std::move(State)), FExisted(Existed)
{
}

TNamedMutex::~TNamedMutex()
{
  // Like a closed handle of a held mutex: the holds it still has go.
  while (FHeld > 0 && Release()) {
  }
  std::lock_guard lock(RegistryLock);
  const QByteArray fileName = FState->FileName;
  FState.reset();
  auto it = Registry.find(fileName);
  if (it != Registry.end() && it->second.expired()) {
    Registry.erase(it);
  }
}

TWaitResult TNamedMutex::Acquire(qint64 TimeoutMs)
{
  const TClock::time_point deadline = DeadlineOf(TimeoutMs);
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock lock(FState->Lock);
  if (FState->Owner == me) {
    ++FState->Depth;
    ++FHeld;
    return wrSignaled;
  }
  auto isFree = [this] { return FState->Owner == std::thread::id(); };
  if (deadline == TClock::time_point::max()) {
    FState->Freed.wait(lock, isFree);
  } else if (!FState->Freed.wait_until(lock, deadline, isFree)) {
    return wrTimeout;
  }
  // Claimed in this process; the file lock is waited for without the state lock.
  FState->Owner = me;
  lock.unlock();
  const bool locked = LockFileUntil(FState->File.Fd(), deadline);
  const int error = errno;
  lock.lock();
  if (!locked) {
    FState->Owner = std::thread::id();
    FState->Freed.notify_one();
    return error == EWOULDBLOCK || error == EINTR ? wrTimeout : wrFailed;
  }
  FState->Depth = 1;
  ++FHeld;
  return wrSignaled;
}

bool TNamedMutex::Release()
{
  std::lock_guard lock(FState->Lock);
  if (FState->Owner != std::this_thread::get_id() || FState->Depth == 0 || FHeld == 0) {
    return false;
  }
  --FHeld;
  if (--FState->Depth == 0) {
    flock(FState->File.Fd(), LOCK_UN);
    FState->Owner = std::thread::id();
    FState->Freed.notify_one();
  }
  return true;
}
