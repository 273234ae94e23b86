#include "platform/FileWriteBack.h"

#include <QFile>

#include <future>

#include <fcntl.h>
#include <unistd.h>

TFileWriteBack::TFileWriteBack(const QString& FileName, std::chrono::milliseconds Interval)
    : FFileName(FileName), FJournalName(FileName + QStringLiteral("-journal"))
{
  if (!FileName.isEmpty()) {
    FThread = std::thread([this, Interval] { Run(Interval); });
  }
}

TFileWriteBack::~TFileWriteBack()
{
  if (!FThread.joinable()) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FWake.notify_one();
  FThread.join();
}

void TFileWriteBack::WriteBack(const QString& File, bool DropCached)
{
  const int file = ::open(QFile::encodeName(File).constData(), O_RDONLY | O_CLOEXEC);
  if (file >= 0) {
    // A failure here only means the next sync of the transaction does more.
    if (::fdatasync(file) == 0 && DropCached) {
      ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
    }
    ::close(file);
  }
}

void TFileWriteBack::WriteBackNow(const std::function<void()>& WhileWaiting)
{
  if (FFileName.isEmpty()) {
    return;
  }
  std::future<void> done = std::async(std::launch::async, [this] { WriteBack(FFileName, false); });
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    WhileWaiting();
  }
}

void TFileWriteBack::Run(std::chrono::milliseconds Interval)
{
  std::unique_lock<std::mutex> lock(FLock);
  while (!FWake.wait_for(lock, Interval, [this] { return FStop; })) {
    lock.unlock();
    WriteBack(FJournalName, true);
    WriteBack(FFileName, false);
    lock.lock();
  }
}
