#pragma once
// A named block of memory shared between the system's programs (POSIX shm,
// mode 0600, checked to belong to this user), created zeroed by whichever
// program opens it first and removed when the last handle closes. Also a
// cross-process wait on a word of the block, so a writer can sleep until the
// reader empties a buffer instead of polling. Any thread may use it.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

enum TSharedMemoryError { smeNone, smeOpen, smeMap };

class TSharedMemory {
public:
  // Opens the block Name of Size bytes, creating it when no program has it.
  // Null on failure, with Kind telling whether opening or mapping failed.
  static std::unique_ptr<TSharedMemory> Open(const QString& Name, size_t Size, TSharedMemoryError* Kind,
                                             QString* Error);
  ~TSharedMemory();
  TSharedMemory(const TSharedMemory&) = delete;
  TSharedMemory& operator=(const TSharedMemory&) = delete;

  char* Data() const { return FData; }
  size_t Size() const { return FSize; }
  bool Existed() const;

  // Sleeps while the 32-bit word at Offset (4-byte aligned) still holds
  // Expected, at most TimeoutMs; returns at once when it differs.
  void WaitWhileWord(size_t Offset, uint32_t Expected, int TimeoutMs) const;
  // Wakes every waiter on the word at Offset, in any process.
  void WakeWord(size_t Offset) const;

private:
  TSharedMemory() = default;
  struct TPrivate;
  std::unique_ptr<TPrivate> D;
  char* FData = nullptr;
  size_t FSize = 0;
};
