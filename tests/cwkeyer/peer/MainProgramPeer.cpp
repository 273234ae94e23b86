// The main program's side of the keying server for the tests: the server end
// of the channel named after the server's path (the first argument), the CW
// buffer, and the serial port handed over the message bus, as the main
// program's CW link does it. The test drives it through standard input, one
// line each, and reads its answers on standard output:
//   CMD <text>           sends the command text           -> nothing
//   PASS <radio> <path>  passes the opened file and sends "SETUPCOMPORT#"
//                        radio "#" number "#0"             -> PASSED <number>
//   PASSPIPE <radio>     the same with the read end of a pipe
//   TEXT <text>          streams the text one character at a time, each
//                        written only into an empty buffer; "\x14" is the
//                        end marker                        -> STREAMED
//   WAITEND              waits for the server's "(R"       -> ENDED
// It prints READY once its channel end exists.

#include "Utils/CWMapBuffer.h"
#include "Utils/IPCServerQZ.h"
#include "Utils/ThreadHelper.h"
#include "platform/PassedDescriptors.h"
#include "tests/peers/PeerLifetime.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

void Answer(const QByteArray& Line)
{
  std::fputs((Line + '\n').constData(), stdout);
  std::fflush(stdout);
}

class TMainProgramPeer {
public:
  explicit TMainProgramPeer(const QString& ServerPath)
      : FChannel(IPCChannelName(ServerPath)), FBuffer(TCWMapBuffer::Open(IPCChannelName(ServerPath), FError))
  {
    QObject::connect(&FPoll, &QTimer::timeout, [this] { Poll(); });
    FPoll.start(1);
  }
  bool Ready() const { return FBuffer != nullptr; }

  void Line(const QByteArray& Text)
  {
    const QByteArray verb = Text.left(Text.indexOf(' '));
    const QByteArray rest = Text.mid(verb.size() + 1);
    if (verb == "CMD") {
      FChannel.WriteString(QString::fromUtf8(rest));
    } else if (verb == "PASS") {
      const QList<QByteArray> parts = rest.split(' ');
      Pass(parts.value(0), open(parts.value(1).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    } else if (verb == "PASSPIPE") {
      int ends[2] = {-1, -1};
      if (pipe(ends) == 0) {
        close(ends[1]);
      }
      Pass(rest, ends[0]);
    } else if (verb == "TEXT") {
      FStream += QByteArray(rest).replace("\\x14", "\x14");
    } else if (Text == "WAITEND") {
      FWaitEnd = true;
    }
  }

private:
  void Pass(const QByteArray& Radio, int Fd)
  {
    if (!WaitForServer()) {
      Answer("NOSERVER");
      return;
    }
    const quint32 number = PassDescriptor(FChannel.RemoteHandle(), Fd);
    close(Fd);
    FChannel.WriteString(QStringLiteral("SETUPCOMPORT#%1#%2#0").arg(QString::fromUtf8(Radio)).arg(number));
    Answer("PASSED " + QByteArray::number(number));
  }

  bool WaitForServer()
  {
    for (int i = 0; i < 1000 && FChannel.RemoteHandle() == 0; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      usleep(10000);
    }
    return FChannel.RemoteHandle() != 0;
  }

  void Poll()
  {
    QByteArray text;
    if (!FBuffer->Read(text)) {
      return;
    }
    if (FWaitEnd && text == "(R") {
      FWaitEnd = false;
      FBuffer->Clear();
      Answer("ENDED");
    }
    if (FStream.isEmpty() || !text.isEmpty()) {
      return;
    }
    FBuffer->Write(FStream.left(1));
    FStream.remove(0, 1);
    if (FStream.isEmpty()) {
      Answer("STREAMED");
    }
  }

  QString FError;
  TIPCServerQZ FChannel;
  std::unique_ptr<TCWMapBuffer> FBuffer;
  QTimer FPoll;
  QByteArray FStream;
  bool FWaitEnd = false;
};

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  SetAppState(AppState, asStarting);
  SetAppState(AppState, asRunning);
  WatchParent();
  TMainProgramPeer peer(QString::fromLocal8Bit(argv[argc - 1]));
  if (!peer.Ready()) {
    return 2;
  }
  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char chunk[512];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
      QCoreApplication::exit(0);
      return;
    }
    pending.append(chunk, static_cast<int>(got));
    for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      peer.Line(pending.left(end));
      pending.remove(0, end + 1);
    }
  });
  Answer("READY");
  return QCoreApplication::exec();
}
