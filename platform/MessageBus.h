#pragma once
// Window messages between the system's programs: registered message ids by
// name, "window handles" that name (process, window), and post and broadcast
// over Unix datagram sockets in the per-user runtime folder. A datagram is
// accepted only from a process of the same user (kernel-checked credentials).
// Messages arrive on the main thread as TBusMessageEvent; posting works from
// any thread and never blocks for long.

#include <QEvent>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QObject;

// A window handle: the process id in the high 32 bits, the window's number
// in that process in the low 32 bits. 0 is no window.
using TWindowHandle = quint64;

// One message as the receiving window sees it.
class TBusMessageEvent : public QEvent {
public:
  TBusMessageEvent(unsigned Msg, qint64 WParam, qint64 LParam);
  static QEvent::Type EventType();

  unsigned Msg;
  qint64 WParam;
  qint64 LParam;
};

namespace MessageBus {

// The id of the message Name: the same id in every process for the same name,
// in the platform's range of registered messages (0xC000 to 0xFFFF); 0 when
// that range is used up. A process receives a named message only after it
// registered the name itself.
unsigned RegisterWindowMessage(const QString& Name);

// Makes Receiver a window (main thread): messages posted to the returned
// handle arrive at it as TBusMessageEvent. 0 with Error set on failure.
TWindowHandle AllocateHandle(QObject* Receiver, QString* Error = nullptr);
// Ends the window (main thread); the last one closes this process's socket.
void DeallocateHandle(TWindowHandle Handle);

// Polls this process's socket without sleeping until a message waits or
// Window has passed (main thread); true when one waits, false at once when
// this process has no window. For an answer due within microseconds, where
// putting the thread to sleep and waking it again costs more than the wait.
bool PollForMessage(std::chrono::microseconds Window);

// Queues the message for the window Handle. False when that window's
// process is gone or its queue stays full.
bool PostMessage(TWindowHandle Handle, unsigned Msg, qint64 WParam, qint64 LParam);
// Posts to every window of every live process of this user (of the others
// only, when IncludeOwnProcess is false). Returns the processes reached.
int BroadcastMessage(unsigned Msg, qint64 WParam, qint64 LParam, bool IncludeOwnProcess = true);

// Posts like PostMessage with a copy of the open descriptor Fd attached
// (SCM_RIGHTS): the receiving process gets a descriptor of its own for the
// same open file; the caller keeps Fd. False when the window's process is
// gone or did not take it.
bool PostDescriptor(TWindowHandle Handle, unsigned Msg, qint64 WParam, qint64 LParam, int Fd);
// Where a received message with a descriptor goes (main thread); the handler
// owns the descriptor. Without a handler, or for a message this process never
// registered, the descriptor is closed and the message dropped.
using TDescriptorHandler = std::function<void(unsigned Msg, qint64 WParam, qint64 LParam, int Fd)>;
void SetDescriptorHandler(TDescriptorHandler Handler);

}  // namespace MessageBus
