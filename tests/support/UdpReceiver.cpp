#include "tests/support/UdpReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TUdpReceiver::TUdpReceiver()
{
  FSocket = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
  FPort = ntohs(address.sin_port);
}

TUdpReceiver::~TUdpReceiver()
{
  close(FSocket);
}

QByteArray TUdpReceiver::Receive(int TimeoutMs)
{
  pollfd fd{FSocket, POLLIN, 0};
  if (poll(&fd, 1, TimeoutMs) <= 0) {
    return {};
  }
  QByteArray buffer(65536, '\0');
  const ssize_t size = recv(FSocket, buffer.data(), size_t(buffer.size()), 0);
  buffer.resize(size > 0 ? int(size) : 0);
  return buffer;
}
