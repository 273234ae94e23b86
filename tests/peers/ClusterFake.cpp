// A DX cluster node on 127.0.0.1 for the spot server's tests and benchmark:
// it accepts one client at a time, sends what its standard input asks for
// and reports what the client sends.
//   zelqo_cluster_fake [port]   listens on port (0 or none: any free one)
//                               and prints "PORT <n>".
// Reports: "CONNECTED" and "CLOSED" for each client; "LINE <text>" for each
// line the client sent (CR LF or LF ended, bytes outside printable ASCII as
// \xNN); "IAC <hex>" for each telnet command the client sent.
// Commands, each answered "OK <word>" once done:
//   SEND <text>            sends text with \r \n \a \xNN escapes decoded;
//   REPLAY <file> [user]   sends every block the node sent in a captured
//                          session ("[user] << b'...'" lines), of all users
//                          or of one;
//   SPOTS <count>          sends count different "DX de" lines at once;
//   DROP                   closes the client's connection;
//   QUIT                   ends the program.

#include "LoopbackListener.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr quint8 Iac = 255;
constexpr quint8 FirstOptionCommand = 251;  // WILL, WONT, DO, DONT

void Report(const QByteArray& Line)
{
  std::fwrite(Line.constData(), 1, size_t(Line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int HexValue(char C)
{
  return QByteArray("0123456789abcdef").indexOf(char(QChar::toLower(uint(C))));
}

// The escapes of a Python bytes literal and of the SEND command.
QByteArray Unescape(const QByteArray& Text)
{
  QByteArray bytes;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\\' || i + 1 == Text.size()) {
      bytes.append(Text[i]);
      continue;
    }
    const char code = Text[++i];
    if (code == 'r') {
      bytes.append('\r');
    } else if (code == 'n') {
      bytes.append('\n');
    } else if (code == 'a') {
      bytes.append('\a');
    } else if (code == 'x' && i + 2 < Text.size()) {
      bytes.append(char(HexValue(Text[i + 1]) * 16 + HexValue(Text[i + 2])));
      i += 2;
    } else {
      bytes.append(code);
    }
  }
  return bytes;
}

QByteArray Escape(const QByteArray& Bytes)
{
  QByteArray text;
  for (const char c : Bytes) {
    if (c >= ' ' && c < 127 && c != '\\') {
      text.append(c);
    } else {
      text.append(QByteArray("\\x") + QByteArray::number(quint8(c), 16).rightJustified(2, '0'));
    }
  }
  return text;
}

// The blocks a node sent in a captured session, in order.
QList<QByteArray> CapturedBlocks(const QString& FileName, const QByteArray& User)
{
  static const QRegularExpression block(QStringLiteral("^\\[([^\\]]+)\\] << (?:\\(async\\) )?b(['\"])(.*)\\2$"));
  QFile file(FileName);
  QList<QByteArray> blocks;
  if (!file.open(QIODevice::ReadOnly)) {
    return blocks;
  }
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QRegularExpressionMatch match = block.match(QString::fromLatin1(line));
    if (match.hasMatch() && (User.isEmpty() || match.captured(1).toLatin1() == User)) {
      blocks.append(Unescape(match.captured(3).toLatin1()));
    }
  }
  return blocks;
}

QByteArray GeneratedSpots(int Count)
{
  QByteArray text;
  for (int i = 0; i < Count; ++i) {
    const QByteArray kHz = QByteArray::number(14000.0 + (i % 3500) / 10.0, 'f', 1);
    const QByteArray call = "K" + QByteArray::number(i % 10) + "X" + QByteArray::number(i);
    text += "DX de G4ABC:" + kHz.rightJustified(12, ' ') + "  " + call.leftJustified(13, ' ') +
            QByteArray("CW 20 dB 25 WPM CQ").leftJustified(31, ' ') + "1758Z\a\a\r\n";
  }
  return text;
}

bool SendAll(int Socket, const QByteArray& Bytes)
{
  qsizetype sent = 0;
  while (sent < Bytes.size()) {
    const ssize_t n = send(Socket, Bytes.constData() + sent, size_t(Bytes.size() - sent), MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    sent += n;
  }
  return true;
}

class TClusterFake {
public:
  bool Listen(quint16 Port)
  {
    FListener = ListenOnLoopback(Port);
    return FListener >= 0;
  }

  void Run()
  {
    while (!FQuit) {
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {FClient >= 0 ? FClient : FListener, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        return;
      }
      if (fds[0].revents != 0 && !ReadCommands()) {
        return;
      }
      if (fds[1].revents != 0) {
        FClient >= 0 ? ReadClient() : Accept();
      }
    }
  }

private:
  void Accept()
  {
    FClient = accept(FListener, nullptr, nullptr);
    FReceived.clear();
    Report("CONNECTED");
  }

  void Drop()
  {
    if (FClient >= 0) {
      close(FClient);
      FClient = -1;
      Report("CLOSED");
    }
  }

  void ReadClient()
  {
    char buffer[4096];
    const ssize_t n = recv(FClient, buffer, sizeof(buffer), 0);
    if (n <= 0) {
      Drop();
      return;
    }
    FReceived.append(buffer, n);
    ReportReceived();
  }

  // Telnet commands first, then whole lines.
  void ReportReceived()
  {
    for (;;) {
      const qsizetype iac = FReceived.indexOf(char(Iac));
      const qsizetype lineEnd = FReceived.indexOf('\n');
      if (iac >= 0 && (lineEnd < 0 || iac < lineEnd)) {
        const qsizetype length = iac + 1 < FReceived.size() && quint8(FReceived[iac + 1]) >= FirstOptionCommand ? 3 : 2;
        if (iac + length > FReceived.size()) {
          return;
        }
        Report("IAC " + FReceived.mid(iac, length).toHex());
        FReceived.remove(iac, length);
      } else if (lineEnd >= 0) {
        QByteArray line = FReceived.left(lineEnd);
        FReceived.remove(0, lineEnd + 1);
        if (line.endsWith('\r')) {
          line.chop(1);
        }
        Report("LINE " + Escape(line));
      } else {
        return;
      }
    }
  }

  bool ReadCommands()
  {
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (n <= 0) {
      return false;
    }
    FCommands.append(buffer, n);
    qsizetype lineEnd;
    while ((lineEnd = FCommands.indexOf('\n')) >= 0) {
      const QByteArray command = FCommands.left(lineEnd).trimmed();
      FCommands.remove(0, lineEnd + 1);
      Obey(command);
    }
    return true;
  }

  void Obey(const QByteArray& Command)
  {
    const qsizetype blank = Command.indexOf(' ');
    const QByteArray word = blank < 0 ? Command : Command.left(blank);
    const QByteArray argument = blank < 0 ? QByteArray() : Command.mid(blank + 1);
    if (word == "SEND") {
      Send(Unescape(argument));
    } else if (word == "REPLAY") {
      const QList<QByteArray> parts = argument.split(' ');
      for (const QByteArray& block : CapturedBlocks(QString::fromLocal8Bit(parts[0]), parts.value(1))) {
        Send(block);
      }
    } else if (word == "SPOTS") {
      Send(GeneratedSpots(argument.toInt()));
    } else if (word == "DROP") {
      Drop();
    } else if (word == "QUIT") {
      FQuit = true;
    }
    Report("OK " + word);
  }

  void Send(const QByteArray& Bytes)
  {
    if (FClient >= 0 && !SendAll(FClient, Bytes)) {
      Drop();
    }
  }

  int FListener = -1;
  int FClient = -1;
  bool FQuit = false;
  QByteArray FReceived;
  QByteArray FCommands;
};

}  // namespace

int main(int argc, char** argv)
{
  TClusterFake fake;
  if (!fake.Listen(quint16(argc > 1 ? QByteArray(argv[1]).toUInt() : 0))) {
    std::perror("zelqo_cluster_fake");
    return 1;
  }
  fake.Run();
  return 0;
}
