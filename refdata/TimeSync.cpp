#include "refdata/TimeSync.h"

#include <QtEndian>

#include <array>
#include <chrono>
#include <cstring>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint16 DefaultSNTPPort = 123;
constexpr int PacketSize = 48;
// Seconds from 1900-01-01 (the NTP era) to 1970-01-01.
constexpr double NTPToUnixSeconds = 2208988800.0;
constexpr int ModeClient = 3;
constexpr int ModeServer = 4;
constexpr int Version = 4;

using TPacket = std::array<quint8, PacketSize>;

double UnixNow()
{
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

quint64 ToNTPTimestamp(double UnixSeconds)
{
  const double ntp = UnixSeconds + NTPToUnixSeconds;
  const auto seconds = static_cast<quint64>(ntp);
  const auto fraction = static_cast<quint64>((ntp - static_cast<double>(seconds)) * 4294967296.0);
  return (seconds << 32) | (fraction & 0xFFFFFFFFu);
}

double FromNTPTimestamp(quint64 Timestamp)
{
  return static_cast<double>(Timestamp >> 32) + static_cast<double>(Timestamp & 0xFFFFFFFFu) / 4294967296.0 -
         NTPToUnixSeconds;
}

quint64 ReadTimestamp(const TPacket& Packet, int Offset)
{
  return qFromBigEndian<quint64>(Packet.data() + Offset);
}

// "host" or "host:port"; false when the port is not a number in range.
bool SplitServer(const QString& Server, QString& Host, quint16& Port)
{
  Host = Server.trimmed();
  Port = DefaultSNTPPort;
  const int colon = Host.lastIndexOf(u':');
  if (colon > 0 && Host.count(u':') == 1) {
    bool ok = false;
    const uint port = Host.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
      return false;
    }
    Port = static_cast<quint16>(port);
    Host.truncate(colon);
  }
  return !Host.isEmpty();
}

// A UDP socket connected to the server, so the system drops datagrams
// from any other sender; -1 on failure.
int ConnectUdp(const QString& Host, quint16 Port, QString& Error)
{
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(Host.toUtf8().constData(), QByteArray::number(Port).constData(), &hints, &found);
  if (rc != 0) {
    Error = QString::fromUtf8(gai_strerror(rc));
    return -1;
  }
  int socketHandle = -1;
  for (addrinfo* address = found; address != nullptr && socketHandle < 0; address = address->ai_next) {
    socketHandle = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (socketHandle >= 0 && connect(socketHandle, address->ai_addr, address->ai_addrlen) != 0) {
      close(socketHandle);
      socketHandle = -1;
    }
  }
  freeaddrinfo(found);
  if (socketHandle < 0) {
    Error = QString::fromLocal8Bit(strerror(errno));
  }
  return socketHandle;
}

// Checks a reply to the request sent with TransmitStamp; empty when good.
QString CheckReply(const TPacket& Reply, quint64 TransmitStamp)
{
  const int leap = Reply[0] >> 6;
  const int mode = Reply[0] & 7;
  const int stratum = Reply[1];
  if (mode != ModeServer) {
    return QStringLiteral("not a server reply");
  }
  if (leap == 3 || stratum == 0 || stratum > 15) {
    return QStringLiteral("server not synchronised");
  }
  if (ReadTimestamp(Reply, 24) != TransmitStamp) {
    return QStringLiteral("reply to another request");
  }
  if (ReadTimestamp(Reply, 40) == 0) {
    return QStringLiteral("reply without time");
  }
  return QString();
}

}  // namespace

TSNTPResult QuerySNTPServer(const QString& Server, int TimeoutMs)
{
  TSNTPResult result;
  QString host;
  quint16 port = 0;
  if (!SplitServer(Server, host, port)) {
    result.Error = QStringLiteral("bad server name");
    return result;
  }
  const int socketHandle = ConnectUdp(host, port, result.Error);
  if (socketHandle < 0) {
    return result;
  }
  TPacket request{};
  request[0] = static_cast<quint8>((Version << 3) | ModeClient);
  const double sent = UnixNow();
  const quint64 transmitStamp = ToNTPTimestamp(sent);
  qToBigEndian<quint64>(transmitStamp, request.data() + 40);
  TPacket reply{};
  if (send(socketHandle, request.data(), request.size(), 0) != PacketSize) {
    result.Error = QString::fromLocal8Bit(strerror(errno));
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    result.Error = QStringLiteral("no answer");
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd waitFor{socketHandle, POLLIN, 0};
      if (left.count() <= 0 || poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) {
        break;
      }
      const ssize_t got = recv(socketHandle, reply.data(), reply.size(), 0);
      const double received = UnixNow();
      if (got < 0) {
        result.Error = QString::fromLocal8Bit(strerror(errno));  // e.g. nobody listens on the port
        break;
      }
      if (got < PacketSize) {
        continue;
      }
      result.Error = CheckReply(reply, transmitStamp);
      if (result.Error.isEmpty()) {
        // RFC 4330: offset = ((T2 - T1) + (T3 - T4)) / 2.
        const double t2 = FromNTPTimestamp(ReadTimestamp(reply, 32));
        const double t3 = FromNTPTimestamp(ReadTimestamp(reply, 40));
        result.OffsetSeconds = ((t2 - sent) + (t3 - received)) / 2;
        result.Ok = true;
        break;
      }
    }
  }
  close(socketHandle);
  return result;
}

QString TimeSyncSuccessHint(const QString& Server, double OffsetSeconds)
{
  return QStringLiteral("Time synchronize via: \r\n") + Server + QStringLiteral("\r\n") +
         QStringLiteral("Time deviation was: ") + QString::number(OffsetSeconds, 'g', 3) + QStringLiteral(" sec.") +
         QStringLiteral("\r\nThe clock itself is set by the system time service.");
}

QString TimeSyncFailureHint(const QString& Server)
{
  return QStringLiteral("Error synchronize time via: \r\n") + Server;
}

TSynchronizeTimeThread::TSynchronizeTimeThread(const QString& TimeServer, TTimeSyncHint ShowHint)
    : FTimeServer(TimeServer), FShowHint(std::move(ShowHint))
{
}

TSynchronizeTimeThread::~TSynchronizeTimeThread()
{
  TerminateAndWait();
}

void TSynchronizeTimeThread::Execute()
{
  FResult = QuerySNTPServer(FTimeServer);
  if (Terminated()) {
    return;
  }
  const QString hint =
      FResult.Ok ? TimeSyncSuccessHint(FTimeServer, FResult.OffsetSeconds) : TimeSyncFailureHint(FTimeServer);
  TThreadHelper::SynchronizeSafe(this, [this, hint] {
    if (FShowHint) {
      FShowHint(hint);
    }
  });
}

namespace {

std::unique_ptr<TSynchronizeTimeThread>& TimeThread()
{
  static std::unique_ptr<TSynchronizeTimeThread> thread;
  return thread;
}

}  // namespace

void SynchronizeTimeWithServer(const QString& Server, TTimeSyncHint ShowHint)
{
  if (Server.trimmed().isEmpty() || !FreeThreadIfFinished(TimeThread())) {
    return;
  }
  TimeThread() = std::make_unique<TSynchronizeTimeThread>(Server.trimmed(), std::move(ShowHint));
  TimeThread()->Start();
}

TSynchronizeTimeThread* SynchronizeTimeThread()
{
  return TimeThread().get();
}

void FreeSynchronizeTimeThread()
{
  TimeThread().reset();
}
