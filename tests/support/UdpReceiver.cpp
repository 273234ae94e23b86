#include "tests/support/UdpReceiver.h"

#include "tests/support/LoopbackSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TUdpReceiver::TUdpReceiver()
{
  FSocket = BindLoopbackSocket(SOCK_DGRAM, FPort);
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
