/*
 * Joins the helper to the main program's channel. The constructor opens the shared objects with
 * the read and write names crossed, waits for the server's window handle in shared memory and then
 * posts its own handle to that window.
 */
#include "spotserver/IPCClientQZ.h"

#include "Utils/MessageBox.h"

#include <QElapsedTimer>

#include <atomic>
#include <cstring>

namespace {

constexpr qint64 ServerHandleWaitMs = 3000;
constexpr qint64 ServerHandlePollMs = 100;
constexpr qint64 AnnounceCode = 1;

}  // namespace

TIPCClientQZ::TIPCClientQZ(const QString& ChannelName) : TIPCCustomQZ(ChannelName)
{
  const QString& c = ChannelName;
  // Read and write as the client sees them: the server's read side is our write side.
  OpenChannel({c + QStringLiteral(".QzWriteMessage"), c + QStringLiteral(".QzReadMessage"),
               c + QStringLiteral(".QzWriteMapFile"), c + QStringLiteral(".QzReadMapFile")});
  const TWindowHandle server = ReadServerHandle();
  FRemoteHandle = server;
  if (server == 0) {
    MSG(QStringLiteral("Server Handle = 0!"), QStringLiteral("Error ") + ChannelName, mbIconError, true);
    return;
  }
  MessageBus::PostMessage(server, FWriteMessage, AnnounceCode, static_cast<qint64>(FHandle));
}

TWindowHandle TIPCClientQZ::ReadServerHandle()
{
  std::unique_ptr<TSharedMemory> mapping;
  char* view = nullptr;
  if (!OpenIPCMapFile(mapping, view, FChannelName + QStringLiteral(".QzServerHandle"), BufferSize)) {
    return 0;
  }
  QElapsedTimer started;
  started.start();
  // A nonzero first byte ends the wait; the acquire load keeps the read of the text below from
  // moving ahead of it.
  while (std::atomic_ref<char>(*view).load(std::memory_order_acquire) == 0 && started.elapsed() <= ServerHandleWaitMs) {
    SleepPrecise(ServerHandlePollMs);
  }
  // Bounded by BufferSize in case no terminating zero follows. Empty or non-decimal text gives 0,
  // which the constructor reports.
  const QByteArray text(view, static_cast<int>(strnlen(view, BufferSize)));
  bool ok = false;
  const TWindowHandle handle = text.toULongLong(&ok);
  return ok ? handle : 0;
}
