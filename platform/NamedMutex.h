#pragma once
// A mutex shared by name between the system's programs and their threads:
// an in-process re-entrant timed mutex plus an flock on a file in the
// per-user runtime folder (mode 0600). A process that dies releases its hold,
// so no program can keep another waiting forever. Any thread may use it; the
// thread that acquired it releases it. Never waits longer than asked.

#include <QString>

#include <memory>

// Results of a wait, with the platform's values.
enum TWaitResult : unsigned { wrSignaled = 0, wrTimeout = 258, wrFailed = 0xFFFFFFFF };

constexpr qint64 WaitInfinite = 0xFFFFFFFF;

struct TNamedMutexState;

class TNamedMutex {
public:
  // Creates, or opens when it exists, the mutex Name. InitialOwner takes it
  // when this call created it. Null with Error set when it cannot be made.
  static std::unique_ptr<TNamedMutex> Create(const QString& Name, bool InitialOwner, QString* Error);
  ~TNamedMutex();
  TNamedMutex(const TNamedMutex&) = delete;
  TNamedMutex& operator=(const TNamedMutex&) = delete;

  // True when another handle, here or in another process, held it open before.
  bool Existed() const { return FExisted; }
  // Waits up to TimeoutMs (WaitInfinite: no limit). Re-entrant per thread.
  TWaitResult Acquire(qint64 TimeoutMs);
  // Releases one hold of the calling thread; false when it holds none.
  bool Release();

private:
  TNamedMutex(std::shared_ptr<TNamedMutexState> State, bool Existed);

  std::shared_ptr<TNamedMutexState> FState;
  bool FExisted;
  int FHeld = 0;  // holds taken through this handle, released when it closes
};
