// An SDC decoder server on 127.0.0.1 for the digital-mode terminal's tests:
// it accepts one client at a time, writes what its standard input asks for
// and reports each message the client sends.
//   zelqo_sdc_fake [port]   listens on port (0 or none: any free one) and
//                           prints "PORT <n>".
// Reports: "CONNECTED" and "CLOSED" for each client; "MSG <text>" for each
// ";"-ended message the client sent (without the ";").
// Commands, each answered "OK <word>" once done:
//   SEND <text>   writes text as it stands (one write);
//   QUIT          ends the program.

#include "LoopbackListener.h"

#include <QByteArray>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Report(const QByteArray& Line)
{
  std::fwrite(Line.constData(), 1, size_t(Line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class TSDCFake {
public:
  bool Listen(quint16 Port)
  {
    FListener = ListenOnLoopback(Port);
    return FListener >= 0;
  }

  // Ends with its parent, so a test that dies leaves nothing listening.
  void Run()
  {
    const pid_t parent = getppid();
    while (getppid() == parent) {
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {FClient >= 0 ? FClient : FListener, POLLIN, 0}};
      if (poll(fds, 2, 1000) < 0) {
        return;
      }
      if ((fds[0].revents & (POLLIN | POLLHUP)) && !Command()) {
        return;
      }
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        FClient >= 0 ? ReadClient() : Accept();
      }
    }
  }

private:
  void Accept()
  {
    FClient = accept(FListener, nullptr, nullptr);
    if (FClient >= 0) {
      Report("CONNECTED");
    }
  }

  void ReadClient()
  {
    char buffer[4096];
    const ssize_t n = recv(FClient, buffer, sizeof(buffer), 0);
    if (n <= 0) {
      close(FClient);
      FClient = -1;
      FPending.clear();
      Report("CLOSED");
      return;
    }
    FPending.append(buffer, n);
    for (qsizetype end = FPending.indexOf(';'); end >= 0; end = FPending.indexOf(';')) {
      Report("MSG " + FPending.left(end));
      FPending.remove(0, end + 1);
    }
  }

  // False on QUIT or the end of standard input.
  bool Command()
  {
    char line[8192];
    if (std::fgets(line, sizeof(line), stdin) == nullptr) {
      return false;
    }
    const QByteArray text = QByteArray(line).chopped(QByteArray(line).endsWith('\n') ? 1 : 0);
    if (text == "QUIT") {
      return false;
    }
    if (text.startsWith("SEND ") && FClient >= 0) {
      const QByteArray bytes = text.mid(5);
      if (send(FClient, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size()) {
        Report("ERROR SEND");
        return true;
      }
    }
    Report("OK " + text.left(text.indexOf(' ') < 0 ? text.size() : text.indexOf(' ')));
    return true;
  }

  int FListener = -1;
  int FClient = -1;
  QByteArray FPending;
};

}  // namespace

int main(int argc, char** argv)
{
  TSDCFake fake;
  if (!fake.Listen(quint16(argc > 1 ? std::atoi(argv[1]) : 0))) {
    Report("ERROR LISTEN");
    return 1;
  }
  fake.Run();
  return 0;
}
