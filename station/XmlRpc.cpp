#include "station/XmlRpc.h"

#include <QList>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <utility>

namespace {

constexpr int PacketTimeoutMs = 1000;
constexpr int MaxPackets = 5;
constexpr int SendTimeoutMs = 1000;
constexpr int CallConnectMs = 1000;
constexpr int ReceiveChunk = 4096;

const QByteArray CRLF = QByteArrayLiteral("\r\n");

// The text between the first Open and the first Close after it; null when
// either is missing.
QByteArray Between(const QByteArray& Text, const QByteArray& Open, const QByteArray& Close)
{
  const qsizetype start = Text.indexOf(Open);
  if (start < 0) {
    return QByteArray();
  }
  const qsizetype from = start + Open.size();
  const qsizetype end = Text.indexOf(Close, from);
  return end < 0 ? QByteArray() : Text.mid(from, end - from);
}

bool WaitFor(int Socket, short Events, int TimeoutMs)
{
  pollfd entry{Socket, Events, 0};
  int ready = 0;
  do {
    ready = poll(&entry, 1, TimeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// "HTTP/1.x 200 ..." as the first line.
bool StatusIsOK(const QByteArray& Reply)
{
  const qsizetype lineEnd = Reply.indexOf('\n');
  const QList<QByteArray> words = Reply.left(lineEnd).simplified().split(' ');
  return words.size() >= 2 && words[0].startsWith("HTTP/") && words[1] == "200";
}

}  // namespace

QByteArray BuildXmlRpcRequest(quint16 Port, const QString& MethodName, const QString& Params)
{
  QByteArray body = QByteArrayLiteral("<?xml version=\"1.0\"?>") + CRLF + "<methodCall><methodName>" +
                    MethodName.toUtf8() + "</methodName>" + CRLF;
  if (!Params.isEmpty()) {
    body += Params.toUtf8();
  }
  body += QByteArrayLiteral("</methodCall>") + CRLF;
  const QByteArray head = QByteArrayLiteral("POST /RPC2 HTTP/1.1") + CRLF + "User-Agent: XMLRPC++ 0.8" + CRLF +
                          "Host: 127.0.0.1:" + QByteArray::number(Port) + CRLF + "Content-type: text/xml" + CRLF +
                          "Content-length: " + QByteArray::number(body.size()) + CRLF + CRLF;
  return head + body;
}

QByteArray ReadXmlRpcReply(int Socket, bool* Failed)
{
  if (Failed) {
    *Failed = false;
  }
  QByteArray reply;
  std::array<char, ReceiveChunk> chunk{};
  for (int packet = 0; packet < MaxPackets && !reply.contains("</methodResponse>"); ++packet) {
    if (!WaitFor(Socket, POLLIN, PacketTimeoutMs)) {
      continue;
    }
    const ssize_t count = recv(Socket, chunk.data(), chunk.size(), 0);
    if (count <= 0) {
      if (Failed) {
        *Failed = true;
      }
      return QByteArray();
    }
    reply.append(chunk.data(), count);
  }
  if (!reply.contains("</methodResponse>") || !StatusIsOK(reply)) {
    return QByteArray();
  }
  return reply;
}

QByteArray GetXmlRpcValue(const QByteArray& Reply)
{
  QByteArray value = Between(Reply, "<value>", "</value>");
  // One after another, as the order says: "&amp;lt;" becomes "<".
  static const std::array<std::pair<const char*, const char*>, 5> Entities = {{
      {"&amp;", "&"},
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&apos;", "'"},
      {"&quot;", "\""},
  }};
  for (const auto& [entity, character] : Entities) {
    value.replace(entity, character);
  }
  const qsizetype open = value.indexOf("<base64>");
  if (open >= 0 && value.indexOf("</base64>", open) >= 0) {
    return QByteArray::fromBase64(Between(value, "<base64>", "</base64>"));
  }
  return value;
}

int GetXmlRpcInt(const QByteArray& Reply)
{
  bool ok = false;
  const int value = Between(Reply, "<i4>", "</i4>").trimmed().toInt(&ok);
  return ok ? value : 0;
}

double GetXmlRpcDouble(const QByteArray& Reply)
{
  bool ok = false;
  // QByteArray reads numbers in the C locale: "." is the decimal point.
  const double value = Between(Reply, "<double>", "</double>").trimmed().toDouble(&ok);
  return ok ? value : 0.0;
}

int ConnectXmlRpc(quint16 Port, int TimeoutMs)
{
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(Port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool started =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 || errno == EINPROGRESS;
  int error = started ? 0 : errno;
  socklen_t length = sizeof(error);
  if (!started || !WaitFor(fd, POLLOUT, TimeoutMs) || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
      error != 0) {
    close(fd);
    return -1;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  return fd;
}

bool SendXmlRpcRequest(int Socket, const QByteArray& Request)
{
  qsizetype sent = 0;
  while (sent < Request.size()) {
    if (!WaitFor(Socket, POLLOUT, SendTimeoutMs)) {
      return false;
    }
    const ssize_t count = send(Socket, Request.constData() + sent, size_t(Request.size() - sent), MSG_NOSIGNAL);
    if (count < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
    sent += count > 0 ? count : 0;
  }
  return true;
}

QString XmlRpcCall(quint16 Port, const QString& MethodName, const QString& Params)
{
  const int fd = ConnectXmlRpc(Port, CallConnectMs);
  if (fd < 0) {
    return QString();
  }
  QString value;
  if (SendXmlRpcRequest(fd, BuildXmlRpcRequest(Port, MethodName, Params))) {
    value = QString::fromUtf8(GetXmlRpcValue(ReadXmlRpcReply(fd)));
  }
  close(fd);
  return value;
}
