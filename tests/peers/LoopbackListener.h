#pragma once
// A listening TCP socket on 127.0.0.1 for the peer programs that play a
// server: Port 0 takes any free port. Prints "PORT <n>" with the port in
// use and returns the socket, or -1 when it cannot listen.

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

inline int ListenOnLoopback(quint16 Port)
{
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(Port);
  socklen_t length = sizeof(address);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 4) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return -1;
  }
  std::printf("PORT %u\n", unsigned(ntohs(address.sin_port)));
  std::fflush(stdout);
  return listener;
}
