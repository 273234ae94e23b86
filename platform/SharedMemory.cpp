#include "platform/SharedMemory.h"

#include "platform/RuntimeFolder.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstring>

struct TSharedMemory::TPrivate {
  TRuntimeObjectFile Presence;
  QByteArray ShmName;
};

namespace {

QString SystemError(const char* What)
{
  return QStringLiteral("%1: %2").arg(QString::fromLatin1(What), QString::fromLocal8Bit(std::strerror(errno)));
}

// Another user could have made an object of this name first: only a block
// of ours that nobody else may open is used.
bool IsOwnPrivateObject(int Fd)
{
  struct stat st {};
  return fstat(Fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 0077) == 0;
}

int OpenShm(const QByteArray& Name, size_t Size, QString* Error)
{
  const int fd = shm_open(Name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    *Error = SystemError("shm_open");
    return -1;
  }
  if (!IsOwnPrivateObject(fd)) {
    *Error = QStringLiteral("The shared memory %1 belongs to another user").arg(QString::fromLocal8Bit(Name));
    close(fd);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) < Size && ftruncate(fd, Size) != 0) {
    *Error = SystemError("ftruncate");
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::unique_ptr<TSharedMemory> TSharedMemory::Open(const QString& Name, size_t Size, TSharedMemoryError* Kind,
                                                   QString* Error)
{
  QString error;
  std::unique_ptr<TSharedMemory> memory(new TSharedMemory);
  memory->D = std::make_unique<TPrivate>();
  const QByteArray safe = SafeObjectName(Name);
  memory->D->ShmName = "/zelqo-" + QByteArray::number(geteuid()) + '-' + safe;
  const QByteArray shmName = memory->D->ShmName;
  // A block left by a program that died is dropped, so a new one starts zeroed.
  auto dropStale = [&shmName] { shm_unlink(shmName.constData()); };
  auto fail = [&](TSharedMemoryError What) {
    if (Kind != nullptr) {
      *Kind = What;
    }
    if (Error != nullptr) {
      *Error = error;
    }
    return nullptr;
  };
  if (!memory->D->Presence.Open(safe + ".shm", dropStale, &error)) {
    return fail(smeOpen);
  }
  const int fd = OpenShm(shmName, Size, &error);
  if (fd < 0) {
    return fail(smeOpen);
  }
  void* data = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (data == MAP_FAILED) {
    error = SystemError("mmap");
    return fail(smeMap);
  }
  memory->FData = static_cast<char*>(data);
  memory->FSize = Size;
  if (Kind != nullptr) {
    *Kind = smeNone;
  }
  return memory;
}

TSharedMemory::~TSharedMemory()
{
  if (FData != nullptr) {
    munmap(FData, FSize);
  }
  if (D) {
    const QByteArray shmName = D->ShmName;
    D->Presence.Close([&shmName] { shm_unlink(shmName.constData()); });
  }
}

bool TSharedMemory::Existed() const
{
  return D->Presence.Existed();
}

void TSharedMemory::WaitWhileWord(size_t Offset, uint32_t Expected, int TimeoutMs) const
{
  timespec timeout{TimeoutMs / 1000, static_cast<long>(TimeoutMs % 1000) * 1000000L};
  // Shared (not private) futex: the waker may be another process.
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(FData + Offset), FUTEX_WAIT, Expected, &timeout, nullptr, 0);
}

void TSharedMemory::WakeWord(size_t Offset) const
{
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(FData + Offset), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}
