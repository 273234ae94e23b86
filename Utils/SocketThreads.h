#pragma once
// The system's own TCP and UDP traffic: a client thread that keeps one TCP
// connection and sends queued commands (at most 10 waiting; the oldest goes),
// each after its own delay; a thread that receives UDP datagrams on a port;
// and routines that send one datagram to an address or, separately, as a
// broadcast. Handlers without "Synch" run on the socket thread and must not
// touch windows; the client's "Synch" handlers run on the main thread while
// the socket thread waits. Both threads are created suspended; set handlers, then Start.

#include "Utils/LockRes.h"
#include "Utils/ThreadHelper.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

using TOnRecvBuffer = std::function<void(TThread* Sender, const QByteArray& Buff, int Count)>;
using TOnError = std::function<void(TThread* Sender, int ErrorId, const QString& ErrorMsg)>;
using TOnNotify = std::function<void(TThread* Sender)>;

// Raised by the datagram routines with the socket's error text.
class ESocketError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One queued transmission: its bytes (may be empty), sent after its delay.
class TCommand {
public:
  TCommand(QByteArray Bytes, quint32 Timeout) : FBytes(std::move(Bytes)), FTimeout(Timeout) {}
  explicit TCommand(quint32 Timeout) : FTimeout(Timeout) {}
  QByteArray FBytes;
  quint32 FTimeout;
};

class TTCPClient : public TThread {
public:
  static constexpr int MaxQueuedCommands = 10;

  TTCPClient(const QString& IP, const QString& Port);
  ~TTCPClient() override;

  // Queue a copy of Data (or the 8-bit text Str), sent after Timeout ms.
  // Ignored before the thread runs and after it ended.
  void SendBytes(const QByteArray& Data, quint32 Timeout);
  void SendStr(const QString& Str, quint32 Timeout);

  // The connected socket (a file descriptor), -1 before connecting.
  int Socket() const { return FSocket.load(); }
  bool Connected() const { return FConnected.load(); }

  // Set before Start.
  quint32 RecvTimeout = 0;
  std::function<void(int Socket)> OnAfterConnect;
  TOnRecvBuffer OnRecvBuffer, OnRecvBufferSynch;
  TOnError OnError, OnErrorSynch;
  TOnNotify OnRecvTimeout, OnTerminate, OnTerminateSynch;

protected:
  void Execute() override;

private:
  bool Connect();
  bool SendQueued();
  void ReportError(int ErrorId, bool Synch);

  const QString FIP;
  const QString FPort;
  std::atomic<int> FSocket{-1};
  std::atomic<bool> FConnected{false};
  std::mutex FQueueLock;  // guards the existence of SendQueue
  std::unique_ptr<TQueue<TCommand>> SendQueue;
  QByteArray FReadPacket;
};

enum TListenInterface { liAny, liLocalhost, liEthernet };

// One datagram read by a TUDPServer, with its sender.
struct TReceivedDatagram {
  QString Sender;
  quint16 SenderPort = 0;
  QByteArray Data;
};
using TOnRecvBatch = std::function<void(TThread* Sender, std::vector<TReceivedDatagram>& Batch)>;

// The listener asks the kernel for a receive buffer that holds thousands of
// datagrams (the system's limit may grant less), counts the datagrams the
// kernel still drops for a full buffer, and runs its whole thread where
// nobody may wait on a person (TNoPersonWaitScope).
class TUDPServer : public TThread {
public:
  static constexpr int ReceiveBufferRequest = 8 * 1024 * 1024;
  // Datagrams handed to OnRecvBatch at most in one call.
  static constexpr int MaxBatch = 512;

  TUDPServer(const QString& Port, TListenInterface ListenInterface, bool MultiCast = false,
             const QString& MulticastIP = QString());
  ~TUDPServer() override;

  // The bound socket, -1 until datagrams sent to the port are received.
  int Socket() const { return FSocket.load(); }
  // The IPv4 address that sent the datagram being handled; read it only
  // inside the receive handlers.
  QString SenderAddress() const { return FSender; }
  quint16 SenderPort() const { return FSenderPort; }
  // Sends Data from the bound socket to Host:Port (an answer to a peer that
  // expects it from the port it sends to); ESocketError when it fails or the
  // socket is not bound.
  void SendBufferTo(const QString& Host, quint16 Port, const QByteArray& Data);

  // The receive buffer the kernel granted, in bytes; 0 before binding.
  int ReceiveBufferBytes() const { return FReceiveBufferBytes.load(); }
  // Datagrams the kernel dropped for a full receive buffer since binding.
  qint64 KernelDrops() const { return FKernelDrops.load(); }

  // All on the socket thread: a listener has no handler that waits for the
  // main thread; it posts what the main thread must do.
  TOnRecvBuffer OnRecvBuffer;
  // When set, every datagram waiting is read at once (up to MaxBatch) and
  // handed over in one call on the socket thread, instead of OnRecvBuffer.
  TOnRecvBatch OnRecvBatch;
  TOnError OnError;
  TOnNotify OnTerminate;

protected:
  void Execute() override;

private:
  bool Bind();
  // One datagram into FReadPacket and the sender fields; its size, or -1
  // with errno (EAGAIN when none waits and DontWait is set).
  int ReceiveOne(bool DontWait);
  // Reads the waiting datagrams into a batch for OnRecvBatch; false on a
  // socket error (errno).
  bool ReceiveBatch();
  void ReportReceiveError();

  const QString FPort;
  const TListenInterface FListenInterface;
  const bool FMulticast;
  const QString FMulticastIP;
  std::atomic<int> FSocket{-1};
  std::atomic<int> FReceiveBufferBytes{0};
  std::atomic<qint64> FKernelDrops{0};
  QByteArray FReadPacket;
  QString FSender;
  quint16 FSenderPort = 0;
};

// Sends Size bytes at Data as one datagram to Host:Port. An empty Host is an
// error; raises ESocketError with the socket's error text.
void SendUDPDatagram(const QString& Host, quint16 Port, const char* Data, int Size);
void SendUDPString(const QString& Host, quint16 Port, const QString& Text);
// Sends one datagram to the broadcast address 255.255.255.255 at Port.
void SendUDPBroadcast(quint16 Port, const char* Data, int Size);
