#pragma once
// The inter-process channel between the main program and one helper program
// (spot server, CW keying server, recorder): short 8-bit texts both ways, a
// window announcement and a close request, over named mutexes, registered
// window messages and 256-byte shared buffers. This unit holds the common base
// of both ends and the server end, which the main program creates on its main
// thread before it starts the helper. Texts arrive on the main thread; any
// thread may send. One sender thread per end writes a text only into an empty
// buffer and sleeps until the peer empties it; it never polls.

#include "Utils/LockRes.h"
#include "Utils/ThreadHelper.h"
#include "platform/MessageBus.h"
#include "platform/NamedMutex.h"
#include "platform/SharedMemory.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TIPCCustomQZ;

// Writes this end's queued texts, one at a time, into the outgoing buffer.
class TSendCommandsThread : public TThread {
public:
  explicit TSendCommandsThread(TIPCCustomQZ* Owner) : FOwner(Owner) {}
  ~TSendCommandsThread() override { TerminateAndWait(); }

protected:
  void Execute() override;
  void TerminateRequested() override;

private:
  TIPCCustomQZ* FOwner;
};

// The channel name of a helper program: its full path with "\", ":" and "/"
// made "_"; both ends compute it from that path.
QString IPCChannelName(const QString& ExecutablePath);

class TIPCCustomQZ : public QObject {
public:
  using TReadEvent = std::function<void(TIPCCustomQZ* Sender, const QString& ReadStr)>;
  using TNotifyEvent = std::function<void(TIPCCustomQZ* Sender)>;

  static constexpr int BufferSize = 256;
  // A text longer than this many bytes is cut at a character boundary.
  static constexpr int MaxTextBytes = BufferSize - 1;
  // Texts waiting for a peer that stopped reading; beyond it the oldest go.
  static constexpr int MaxQueuedTexts = 1000;

  ~TIPCCustomQZ() override;

  // Hands a text to the peer: straight into the buffer when it is free and
  // nothing waits, else queued for the sender thread; returns at once either
  // way. Texts leave in call order.
  void WriteString(const QString& S);
  // Asks the peer program to close (nothing before the peer is known).
  void CloseRemoteApp();
  // Set on the main thread; called there with each text and close request.
  void SetOnReadEvent(TReadEvent Handler) { FReadEvent = std::move(Handler); }
  void SetOnCloseOwnerApp(TNotifyEvent Handler) { FOnCloseOwnerApp = std::move(Handler); }

  TWindowHandle Handle() const { return FHandle; }
  TWindowHandle RemoteHandle() const { return FRemoteHandle.load(); }
  QString ChannelName() const { return FChannelName; }
  char* FileRead() const { return FFileRead; }
  char* FileWrite() const { return FFileWrite; }

protected:
  // The named objects of one end, as that end sees them.
  struct TChannelObjects {
    QString ReadMutex, WriteMutex, ReadMessage, WriteMessage, ReadBuffer, WriteBuffer;
  };

  explicit TIPCCustomQZ(const QString& ChannelName);
  // Opens or creates the objects; raises EGlobalMutexError when a mutex fails.
  void OpenChannel(const TChannelObjects& Names);
  // Opens, or creates when missing, a 256-byte buffer and maps it; a failure
  // is shown to the user and the buffer stays unused.
  static bool OpenIPCMapFile(std::unique_ptr<TSharedMemory>& Mapping, char*& View, const QString& Name);
  virtual void WndProc(const TBusMessageEvent& Message);
  bool event(QEvent* Event) override;

  const QString FChannelName;
  TWindowHandle FHandle = 0;
  std::atomic<TWindowHandle> FRemoteHandle{0};
  unsigned FWriteMessage = 0;

private:
  friend class TSendCommandsThread;
  QString ReadIncoming();
  // Stores S in the free buffer at once; false when it has to queue.
  bool WriteNow(const QString& S);
  // Tells the peer (once known) that a text waits in the buffer.
  void SignalStoredText();
  // One round of the sender loop.
  void SendNext(TSendCommandsThread* Thread);
  void WakeSender();
  void ReportDropped(const QString& Text);

  std::unique_ptr<TSharedMemory> FMapFileRead;
  char* FFileRead = nullptr;
  std::unique_ptr<TSharedMemory> FMapFileWrite;
  char* FFileWrite = nullptr;
  std::unique_ptr<TNamedMutex> FReadFileMutex;
  std::unique_ptr<TNamedMutex> FWriteFileMutex;
  unsigned FReadMessage = 0;
  TReadEvent FReadEvent;
  TNotifyEvent FOnCloseOwnerApp;
  TThreadsafeStringList SendCommands;
  std::mutex FSenderLock;
  std::unique_ptr<TSendCommandsThread> SendCommandsThread;
  TEvent FSendWake;
  std::atomic<int> FDropped{0};
};

// The main program's end of a channel.
class TIPCServerQZ : public TIPCCustomQZ {
public:
  // Raises EGlobalMutexError when a mutex cannot be made.
  explicit TIPCServerQZ(const QString& ChannelName);
  ~TIPCServerQZ() override;

private:
  std::unique_ptr<TSharedMemory> FMapFileForServerHandle;
  char* FFileForServerHandle = nullptr;
};
