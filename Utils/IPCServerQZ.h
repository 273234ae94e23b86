#pragma once
// The inter-process channel between the main program and one helper program
// (spot server, CW keying server, recorder): short 8-bit texts both ways, a
// window announcement and a close request, over registered window messages
// and shared blocks. This unit holds the common base of both ends and the
// server end, which the main program creates on its main thread before it
// starts the helper. Texts arrive on the main thread; any thread may send.
// Each direction is a ring of texts in a shared block (TChannelRing): a
// sender appends without waiting for the peer, one window message wakes the
// peer, which takes every text that waits. When the ring is full, texts wait
// in a queue of this end, and its sender thread moves them on as the peer
// frees slots, sleeping until it does. A peer that answers does so within
// microseconds, less than it takes the kernel to wake a sleeping thread, so
// for a short while after a text went out or came in, the main thread polls
// for the next one before its event loop sleeps; texts are still delivered
// by the event loop as before. A poll that finds nothing, or loses the
// processor to another thread, stops polling for a while.

#include "Utils/ChannelRing.h"
#include "Utils/LockRes.h"
#include "Utils/ThreadHelper.h"
#include "platform/MessageBus.h"
#include "platform/SharedMemory.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TIPCCustomQZ;

// Moves this end's queued texts into the outgoing ring as room frees.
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

// The channel name of a helper program: its full path, links resolved when
// it exists, with "\", ":" and "/" made "_"; both ends compute it from that
// path, so a program started through a link to it (the installed program
// folder links to <prefix>/bin) meets the one that runs.
QString IPCChannelName(const QString& ExecutablePath);

class TIPCCustomQZ : public QObject {
public:
  using TReadEvent = std::function<void(TIPCCustomQZ* Sender, const QString& ReadStr)>;
  using TNotifyEvent = std::function<void(TIPCCustomQZ* Sender)>;

  // The server-handle buffer.
  static constexpr int BufferSize = 256;
  // A text longer than this many bytes is cut at a character boundary.
  static constexpr int MaxTextBytes = TChannelRing::MaxTextBytes;
  // Texts waiting beyond a full ring for a peer that stopped reading;
  // beyond it the oldest go.
  static constexpr int MaxQueuedTexts = 1000;

  ~TIPCCustomQZ() override;

  // Hands a text to the peer: straight into the ring when it has room and
  // nothing waits, else queued for the sender thread; returns at once either
  // way. Texts arrive in call order; a text ends at its first zero byte.
  void WriteString(const QString& S);
  // Asks the peer program to close (nothing before the peer is known).
  void CloseRemoteApp();
  // Set on the main thread; called there with each text and close request.
  void SetOnReadEvent(TReadEvent Handler) { FReadEvent = std::move(Handler); }
  void SetOnCloseOwnerApp(TNotifyEvent Handler) { FOnCloseOwnerApp = std::move(Handler); }

  TWindowHandle Handle() const { return FHandle; }
  TWindowHandle RemoteHandle() const { return FRemoteHandle.load(); }
  QString ChannelName() const { return FChannelName; }
  // The blocks of the incoming and the outgoing ring.
  char* FileRead() const { return FFileRead; }
  char* FileWrite() const { return FFileWrite; }

protected:
  // The named objects of one end, as that end sees them.
  struct TChannelObjects {
    QString ReadMessage, WriteMessage, ReadBuffer, WriteBuffer;
  };

  explicit TIPCCustomQZ(const QString& ChannelName);
  // Opens or creates the objects.
  void OpenChannel(const TChannelObjects& Names);
  // Opens, or creates when missing, a shared block of Size bytes and maps
  // it; a failure is shown to the user and the block stays unused.
  static bool OpenIPCMapFile(std::unique_ptr<TSharedMemory>& Mapping, char*& View, const QString& Name, size_t Size);
  virtual void WndProc(const TBusMessageEvent& Message);
  bool event(QEvent* Event) override;

  const QString FChannelName;
  TWindowHandle FHandle = 0;
  std::atomic<TWindowHandle> FRemoteHandle{0};
  unsigned FWriteMessage = 0;

private:
  friend class TSendCommandsThread;
  // Polls for the next text before the event loop sleeps, while the last
  // text went out or came in less than the poll window ago.
  void PollBeforeSleeping();
  // Marks a text going out or coming in now.
  void NoteTraffic();
  // Hands every text that waits to the read event; AnswerRead is the read
  // that answers the announcement, which passes an empty text when none waits.
  void ReadIncoming(bool AnswerRead);
  // Queues S behind the texts that wait for room; the text dropped for it, if any.
  std::optional<QString> Enqueue(const QString& S);
  void StartSender();
  // Tells the peer (once known) that texts wait, unless it was told already.
  void SignalStoredTexts();
  // One round of the sender loop.
  void SendNext(TSendCommandsThread* Thread);
  // Moves queued texts into the ring while it has room.
  void MoveQueuedTexts();
  void WakeSender();
  void ReportDropped(const QString& Text);

  std::unique_ptr<TSharedMemory> FMapFileRead;
  char* FFileRead = nullptr;
  std::unique_ptr<TSharedMemory> FMapFileWrite;
  char* FFileWrite = nullptr;
  TChannelRing FIncoming;
  TChannelRing FOutgoing;
  unsigned FReadMessage = 0;
  TReadEvent FReadEvent;
  TNotifyEvent FOnCloseOwnerApp;
  TThreadsafeStringList SendCommands;
  // One writer of the outgoing ring at a time: the queue and the ring in order.
  std::mutex FWriteLock;
  std::mutex FSenderLock;
  std::unique_ptr<TSendCommandsThread> SendCommandsThread;
  TEvent FSendWake;
  std::atomic<int> FDropped{0};
  // Steady-clock nanoseconds of the last text either way.
  std::atomic<qint64> FLastTraffic{0};
  // Steady-clock time before which the main thread does not poll (main thread).
  std::chrono::nanoseconds FNoPollBefore{0};
};

// The main program's end of a channel.
class TIPCServerQZ : public TIPCCustomQZ {
public:
  explicit TIPCServerQZ(const QString& ChannelName);
  ~TIPCServerQZ() override;

private:
  std::unique_ptr<TSharedMemory> FMapFileForServerHandle;
  char* FFileForServerHandle = nullptr;
};
