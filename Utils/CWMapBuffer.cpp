#include "Utils/CWMapBuffer.h"

#include "Utils/CommandLine.h"
#include "platform/CodePage.h"
#include "platform/NamedMutex.h"
#include "platform/SharedMemory.h"

#include <cstring>

std::unique_ptr<TCWMapBuffer> TCWMapBuffer::Open(const QString& ChannelName, QString& Error, qint64 WaitMs,
                                                 TSharedMemoryError* Kind)
{
  std::unique_ptr<TNamedMutex> mutex;
  try {
    mutex = CreateGlobalMutex(ChannelName + QStringLiteral(".Mutex"), false);
  } catch (const EGlobalMutexError& E) {
    Error = QString::fromUtf8(E.what());
    return nullptr;
  }
  // Made under the mutex, so the main program never sees a half-made block.
  if (mutex->Acquire(WaitInfinite) != wrSignaled) {
    Error = QStringLiteral("the buffer mutex cannot be taken");
    return nullptr;
  }
  std::unique_ptr<TSharedMemory> block =
      TSharedMemory::Open(ChannelName + QStringLiteral(".CWMap"), BufferSize, Kind, &Error);
  mutex->Release();
  if (!block) {
    return nullptr;
  }
  return std::unique_ptr<TCWMapBuffer>(new TCWMapBuffer(std::move(mutex), std::move(block), WaitMs));
}

TCWMapBuffer::TCWMapBuffer(std::unique_ptr<TNamedMutex> Mutex, std::unique_ptr<TSharedMemory> Block, qint64 WaitMs)
    : FMutex(std::move(Mutex)), FBlock(std::move(Block)), FWaitMs(WaitMs)
{
}

TCWMapBuffer::~TCWMapBuffer() = default;

bool TCWMapBuffer::Read(QByteArray& Text)
{
  if (FMutex->Acquire(FWaitMs) != wrSignaled) {
    return false;
  }
  Text = QByteArray(FBlock->Data(), static_cast<int>(strnlen(FBlock->Data(), BufferSize)));
  FMutex->Release();
  return true;
}

bool TCWMapBuffer::Write(const QByteArray& Text)
{
  if (FMutex->Acquire(FWaitMs) != wrSignaled) {
    return false;
  }
  const QByteArray text = CutText8(Text, BufferSize - 1);
  std::memcpy(FBlock->Data(), text.constData(), text.size() + 1);
  FMutex->Release();
  return true;
}
