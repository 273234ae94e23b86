/*
 * Runs a TCP client and a UDP receiver as worker threads and sends single datagrams. Each Execute
 * opens its socket, polls it in short rounds so that Terminate is noticed, hands received data to
 * the callbacks and finishes with OnTerminate, even when opening failed. Callers pass data to the
 * TCP client through a queue guarded by FQueueLock, while SendBufferTo uses the UDP server's
 * published socket directly. The low-level helpers leave their cause in errno, which must be read
 * before another call changes it.
 */
#include "Utils/SocketThreads.h"

#include "Utils/MessageBox.h"
#include "Utils/SystemInfo.h"
#include "platform/CodePage.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Longest single poll or sleep. It bounds how late Terminate is seen there, and a command queued
// during a quiet poll may wait this long before it is sent.
constexpr int RoundWaitMs = 50;
constexpr qint64 ConnectTimeoutMs = 15000;
// Larger than the biggest IPv4 UDP payload (65507 bytes), so no datagram is cut short.
constexpr int ReceiveBufferSize = 65536;

QString ErrorText(int ErrorId)
{
  return QString::fromLocal8Bit(std::strerror(ErrorId));
}

// Closes a socket when the scope ends.
class TSocketGuard {
public:
  explicit TSocketGuard(int Fd) : FFd(Fd) {}
  // Keeps errno: a failed call's cause is read after the guard closed.
  ~TSocketGuard()
  {
    if (FFd >= 0) {
      const int error = errno;
      close(FFd);
      errno = error;
    }
  }
  int Fd() const { return FFd; }
  // Hands the socket over; the guard no longer closes it.
  int Release() { return std::exchange(FFd, -1); }

private:
  // -1 when there is nothing to close, as after Release.
  int FFd;
};

// The first IPv4 address of Host; errno-style code, 0 when found.
int ResolveIPv4(const QString& Host, const QString& Port, sockaddr_in* Address)
{
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  const int result = getaddrinfo(Host.toLocal8Bit().constData(), Port.toLocal8Bit().constData(), &hints, &found);
  if (result != 0 || found == nullptr) {
    // getaddrinfo has its own error codes, which ErrorText could not translate, so each lookup
    // failure becomes one errno value.
    return EHOSTUNREACH;
  }
  std::memcpy(Address, found->ai_addr, sizeof(*Address));
  freeaddrinfo(found);
  return 0;
}

// 1: readable, 0: nothing within the wait, -1: error (errno).
int WaitReadable(int Fd, int TimeoutMs)
{
  pollfd item{Fd, POLLIN, 0};
  // Hang-ups and socket errors also make poll return 1; their cause then comes from the receive
  // call that follows.
  const int result = poll(&item, 1, TimeoutMs);
  // An interrupted wait counts as a quiet round, so the caller simply checks Terminated and polls
  // again.
  if (result < 0 && errno == EINTR) {
    return 0;
  }
  return result;
}

// Reads what waits (a datagram or stream bytes). Bytes read, or -1 with
// errno; a stream that the peer closed counts as reset.
int ReceiveInto(int Fd, QByteArray& Packet)
{
  Packet.resize(ReceiveBufferSize);
  const ssize_t size = recv(Fd, Packet.data(), Packet.size(), 0);
  if (size == 0) {
    errno = ECONNRESET;
    Packet.clear();
    return -1;
  }
  Packet.resize(size < 0 ? 0 : size);
  return static_cast<int>(size);
}

// One datagram into Packet, its sender's IPv4 address and port into Sender
// and SenderPort; an empty datagram is 0 bytes, not an end (UDP has no
// connection to lose). Drops gets the kernel's count of datagrams dropped
// for a full buffer when the socket reports it (SO_RXQ_OVFL).
int ReceiveDatagram(int Fd, int Flags, QByteArray& Packet, QString& Sender, quint16& SenderPort,
                    std::atomic<qint64>& Drops)
{
  Packet.resize(ReceiveBufferSize);
  sockaddr_in from{};
  iovec data{Packet.data(), size_t(Packet.size())};
  // Aligned for cmsghdr because the CMSG macros read the headers in place.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(quint32))] = {};
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof(from);
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof(control);
  const ssize_t size = recvmsg(Fd, &message, Flags);
  Packet.resize(size < 0 ? 0 : size);
  char text[INET_ADDRSTRLEN] = {};
  Sender = size >= 0 && inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text)) != nullptr ? QString::fromLatin1(text)
                                                                                          : QString();
  SenderPort = size >= 0 ? ntohs(from.sin_port) : 0;
  for (cmsghdr* item = size >= 0 ? CMSG_FIRSTHDR(&message) : nullptr; item != nullptr;
       item = CMSG_NXTHDR(&message, item)) {
    if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SO_RXQ_OVFL) {
      quint32 dropped = 0;
      std::memcpy(&dropped, CMSG_DATA(item), sizeof(dropped));
      // The kernel counts from the socket's creation, so the value replaces the old one; adding it
      // would count drops twice.
      Drops = dropped;
    }
  }
  return static_cast<int>(size);
}

// Asks for Bytes of receive buffer, beyond the system's limit where the
// program may; the size granted.
int SetReceiveBuffer(int Fd, int Bytes)
{
  // The forced size needs a privilege. Without it the plain option is used, which the kernel caps
  // at its configured maximum.
  if (setsockopt(Fd, SOL_SOCKET, SO_RCVBUFFORCE, &Bytes, sizeof(Bytes)) != 0) {
    setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &Bytes, sizeof(Bytes));
  }
  // Linux doubles the size it is given to cover its own bookkeeping, so a granted request for
  // 1000000 reads back as 2000000.
  int granted = 0;
  socklen_t length = sizeof(granted);
  getsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &granted, &length);
  return granted;
}

// Joins the IPv4 multicast group GroupIP on every interface; false with errno.
bool JoinGroup(int Fd, const QString& GroupIP)
{
  ip_mreq group{};
  group.imr_interface.s_addr = htonl(INADDR_ANY);
  if (inet_pton(AF_INET, GroupIP.toLatin1().constData(), &group.imr_multiaddr) != 1) {
    // inet_pton returns 0 for malformed text without setting errno, so the cause is set here for
    // the caller.
    errno = EINVAL;
    return false;
  }
  return setsockopt(Fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group)) == 0;
}

// Fd must already be connected, since send names no destination.
void SendDatagram(int Fd, const char* Data, int Size)
{
  if (send(Fd, Data, Size, MSG_NOSIGNAL) != Size) {
    throw ESocketError(ErrorText(errno).toStdString());
  }
}

}  // namespace

// ---- TTCPClient

TTCPClient::TTCPClient(const QString& IP, const QString& Port) : FIP(IP), FPort(Port) {}

// The thread must end before the close, because Execute uses FSocket until then. Execute does not
// close it, so this also covers a failed connection.
TTCPClient::~TTCPClient()
{
  TerminateAndWait();
  const int fd = FSocket.exchange(-1);
  if (fd >= 0) {
    close(fd);
  }
}

// Timeout is a delay in milliseconds before these bytes go out, and it holds up the commands
// queued behind them too.
void TTCPClient::SendBytes(const QByteArray& Data, quint32 Timeout)
{
  // The queue exists only while Execute runs; bytes given before or after that are dropped without
  // a report. The lock keeps it from being removed during Add.
  std::lock_guard lock(FQueueLock);
  if (SendQueue) {
    SendQueue->Add(std::make_unique<TCommand>(Data, Timeout));
  }
}

void TTCPClient::SendStr(const QString& Str, quint32 Timeout)
{
  SendBytes(EncodeText8(Str), Timeout);
}

// On false, errno holds the cause. The socket is stored in FSocket before connecting, so from then
// on the destructor owns it on every path.
bool TTCPClient::Connect()
{
  sockaddr_in address{};
  errno = ResolveIPv4(FIP, FPort, &address);
  if (errno != 0) {
    return false;
  }
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return false;
  }
  FSocket = fd;
  // EINPROGRESS is the normal answer of a non-blocking connect: the attempt goes on and poll
  // reports its end.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS) {
    return false;
  }
  // Wait in short rounds so that Terminate is seen while connecting.
  QElapsedTimer waited;
  waited.start();
  pollfd item{fd, POLLOUT, 0};
  while (!Terminated() && poll(&item, 1, RoundWaitMs) == 0) {
    if (waited.elapsed() > ConnectTimeoutMs) {
      errno = ETIMEDOUT;
      return false;
    }
  }
  // Writable does not yet mean connected: a refused connection wakes poll as well, and only
  // SO_ERROR tells them apart.
  int error = 0;
  socklen_t length = sizeof(error);
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
  errno = error != 0 ? error : (Terminated() ? ECANCELED : 0);
  if (errno != 0) {
    return false;
  }
  // Back to blocking, so that a send waits for buffer space instead of failing with EAGAIN.
  // Receiving is still preceded by a poll.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Runs on this thread before FConnected is set and before the first queued command is sent.
  if (OnAfterConnect) {
    OnAfterConnect(fd);
  }
  return true;
}

// Sends every command queued now, oldest first. False on a socket error.
bool TTCPClient::SendQueued()
{
  // Read without the lock because only this thread creates and removes the queue; a null command
  // ends the loop.
  while (std::unique_ptr<TCommand> command = SendQueue->Get()) {
    // The delay is slept in rounds, so that Terminate is seen.
    QElapsedTimer waited;
    waited.start();
    // A delay of 120 ms is slept as about 50, 50 and 20. Terminate cuts the delay short, but the
    // command's bytes are still sent.
    while (!Terminated() && waited.elapsed() < command->FTimeout) {
      SleepPrecise(std::min<qint64>(RoundWaitMs, command->FTimeout - waited.elapsed()));
    }
    // A command without bytes serves as a pure pause.
    if (!command->FBytes.isEmpty() &&
        send(FSocket.load(), command->FBytes.constData(), command->FBytes.size(), MSG_NOSIGNAL) < 0) {
      return false;
    }
  }
  return true;
}

// A failed connection passes Synch as false, so only OnError hears of it; errors after connecting
// reach both callbacks.
void TTCPClient::ReportError(int ErrorId, bool Synch)
{
  const QString text = ErrorText(ErrorId);
  if (OnError) {
    OnError(this, ErrorId, text);
  }
  if (Synch && OnErrorSynch) {
    Synchronize([&] { OnErrorSynch(this, ErrorId, text); });
  }
}

void TTCPClient::Execute()
{
  {
    // Made before connecting, so commands given during the attempt wait and go out once it
    // succeeds.
    std::lock_guard lock(FQueueLock);
    SendQueue = std::make_unique<TQueue<TCommand>>(MaxQueuedCommands);
  }
  if (!Connect()) {
    ReportError(errno, false);
  } else {
    FConnected = true;
    QElapsedTimer sinceReceive;
    sinceReceive.start();
    while (!Terminated()) {
      std::this_thread::yield();
      const bool sent = SendQueued();
      // A failed send skips the poll and yields -1, so its errno reaches ReportError unchanged.
      // After the next line, size is positive for data, 0 for a quiet round and negative for an
      // error.
      const int ready = sent ? WaitReadable(FSocket.load(), RoundWaitMs) : -1;
      const int size = ready > 0 ? ReceiveInto(FSocket.load(), FReadPacket) : ready;
      if (size < 0) {
        ReportError(errno, true);
        break;
      }
      if (size > 0) {
        if (OnRecvBuffer) {
          OnRecvBuffer(this, FReadPacket, size);
        }
        if (OnRecvBufferSynch) {
          // The lambda refers to the local size and the shared packet, so it must have run before
          // the loop goes on.
          Synchronize([&] { OnRecvBufferSynch(this, FReadPacket, size); });
        }
        // Restarted after the callbacks, so the time they take does not count as silence.
        sinceReceive.restart();
      } else if (RecvTimeout != 0 && sinceReceive.elapsed() > RecvTimeout && OnRecvTimeout) {
        // The timer is not restarted here: with RecvTimeout 1000 the first call comes after just
        // over 1000 ms, then one follows in each quiet round until data arrives.
        OnRecvTimeout(this);
      }
    }
  }
  FReadPacket.clear();
  {
    // Unsent commands are discarded with the queue, and later SendBytes calls find none.
    std::lock_guard lock(FQueueLock);
    SendQueue.reset();
  }
  if (OnTerminate) {
    OnTerminate(this);
  }
  if (OnTerminateSynch) {
    Synchronize([this] { OnTerminateSynch(this); });
  }
}

// ---- TUDPServer

TUDPServer::TUDPServer(const QString& Port, TListenInterface ListenInterface, bool MultiCast,
                       const QString& MulticastIP)
    : FPort(Port), FListenInterface(ListenInterface), FMulticast(MultiCast), FMulticastIP(MulticastIP)
{
}

// Execute closes the socket itself on its way out, so waiting for it is enough.
TUDPServer::~TUDPServer()
{
  TerminateAndWait();
}

// The socket is published only once it is bound (and has joined its group),
// so whoever sees Socket() set may send at once and nothing is lost.
bool TUDPServer::Bind()
{
  // The guard closes the socket on each early return and keeps errno for the report in Execute.
  TSocketGuard socketGuard(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const int fd = socketGuard.Fd();
  if (fd < 0) {
    return false;
  }
  const int on = 1;
  // Must be set before bind. It lets several programs listen to the same multicast port; without
  // multicast, a port already taken makes bind fail.
  if (FMulticast) {
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  }
  const QString host = FListenInterface == liLocalhost  ? QStringLiteral("127.0.0.1")
                       : FListenInterface == liEthernet ? GetLocalIPAddress()
                                                        : QStringLiteral("0.0.0.0");
  sockaddr_in address{};
  errno = ResolveIPv4(host, FPort, &address);
  if (errno != 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    return false;
  }
  if (FMulticast && !JoinGroup(fd, FMulticastIP)) {
    return false;
  }
  FReceiveBufferBytes = SetReceiveBuffer(fd, ReceiveBufferRequest);
  // The result is not needed: if refused, no count comes with the datagrams and FKernelDrops stays
  // unchanged.
  setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof(on));
  FSocket = socketGuard.Release();
  return true;
}

void TUDPServer::SendBufferTo(const QString& Host, quint16 Port, const QByteArray& Data)
{
  sockaddr_in address{};
  const int error = ResolveIPv4(Host, QString::number(Port), &address);
  // Loaded once, so the check and the send use the same descriptor. It is negative before Bind has
  // finished and after Execute has ended, which throws the ENOTCONN text. Sending from this socket
  // makes the server's own port the source, so replies come back to it.
  const int fd = FSocket.load();
  if (error != 0 || fd < 0) {
    throw ESocketError(ErrorText(error != 0 ? error : ENOTCONN).toStdString());
  }
  if (sendto(fd, Data.constData(), size_t(Data.size()), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
             sizeof(address)) != Data.size()) {
    throw ESocketError(ErrorText(errno).toStdString());
  }
}

int TUDPServer::ReceiveOne(bool DontWait)
{
  return ReceiveDatagram(FSocket.load(), DontWait ? MSG_DONTWAIT : 0, FReadPacket, FSender, FSenderPort, FKernelDrops);
}

// Takes what waits without blocking, up to MaxBatch datagrams; the rest stays in the kernel for
// the next round, so Terminate is checked in between. OnRecvBatch must be set, which Execute
// checks before calling.
bool TUDPServer::ReceiveBatch()
{
  std::vector<TReceivedDatagram> batch;
  while (int(batch.size()) < MaxBatch) {
    if (ReceiveOne(true) < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        break;
      }
      return false;
    }
    // Empty datagrams carry nothing to hand over.
    if (!FReadPacket.isEmpty()) {
      // The packet's bytes are shared, not copied, until the next receive writes to FReadPacket
      // and detaches it, so the batch keeps its own data.
      batch.push_back({FSender, FSenderPort, FReadPacket});
    }
  }
  if (!batch.empty()) {
    OnRecvBatch(this, batch);
  }
  return true;
}

void TUDPServer::ReportReceiveError()
{
  // Saved first, because the calls below may change errno.
  const int error = errno;
  const QString text = ErrorText(error);
  if (OnError) {
    OnError(this, error, text);
  }
}

void TUDPServer::Execute()
{
  const TNoPersonWaitScope noWait;
  if (!Bind()) {
    const int error = errno;
    if (OnError) {
      OnError(this, error, ErrorText(error));
    }
  } else {
    while (!Terminated()) {
      std::this_thread::yield();
      const int ready = WaitReadable(FSocket.load(), RoundWaitMs);
      // A set OnRecvBatch takes all the data; OnRecvBuffer is then never called.
      if (ready > 0 && OnRecvBatch) {
        if (!ReceiveBatch()) {
          ReportReceiveError();
          break;
        }
        continue;
      }
      const int size = ready > 0 ? ReceiveOne(false) : ready;
      if (size < 0) {
        ReportReceiveError();
        break;
      }
      // Zero is either a quiet round or an empty datagram; neither is handed on.
      if (size > 0 && OnRecvBuffer) {
        OnRecvBuffer(this, FReadPacket, size);
      }
    }
  }
  FReadPacket.clear();
  // Withdrawn before closing, so a SendBufferTo that starts later finds -1 and not a closed
  // descriptor.
  const int fd = FSocket.exchange(-1);
  if (fd >= 0) {
    close(fd);
  }
  if (OnTerminate) {
    OnTerminate(this);
  }
}

// ---- Datagrams

void SendUDPDatagram(const QString& Host, quint16 Port, const char* Data, int Size)
{
  // An empty host used to mean "everybody on the network"; broadcasting is
  // now asked for by name (SendUDPBroadcast).
  if (Host.isEmpty()) {
    throw ESocketError("No host to send the datagram to");
  }
  sockaddr_in address{};
  const int error = ResolveIPv4(Host, QString::number(Port), &address);
  if (error != 0) {
    throw ESocketError(("Unknown host " + Host + ": " + ErrorText(error)).toStdString());
  }
  // Connecting a UDP socket sends nothing; it only fixes the destination that SendDatagram relies
  // on.
  TSocketGuard socketGuard(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (socketGuard.Fd() < 0 ||
      ::connect(socketGuard.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    throw ESocketError(ErrorText(errno).toStdString());
  }
  SendDatagram(socketGuard.Fd(), Data, Size);
}

void SendUDPString(const QString& Host, quint16 Port, const QString& Text)
{
  const QByteArray bytes = EncodeText8(Text);
  SendUDPDatagram(Host, Port, bytes.constData(), bytes.size());
}

void SendUDPBroadcast(quint16 Port, const char* Data, int Size)
{
  TSocketGuard socketGuard(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(Port);
  address.sin_addr.s_addr = htonl(INADDR_BROADCAST);
  // Broadcasting must be allowed before connect, since the system refuses a broadcast address on
  // an ordinary socket. The address used reaches the local network only; routers do not forward
  // it.
  if (socketGuard.Fd() < 0 || setsockopt(socketGuard.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0 ||
      ::connect(socketGuard.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    throw ESocketError(ErrorText(errno).toStdString());
  }
  SendDatagram(socketGuard.Fd(), Data, Size);
}
