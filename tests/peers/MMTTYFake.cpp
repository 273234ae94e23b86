// MMTTY as the digital-mode terminal sees it on the message bus: a window
// that takes the registered message "MMTTY", announces itself and posts
// what its standard input asks for.
// Reports: "READY" once its window exists; "GOT <code> <value>" for each
// "MMTTY" message it receives (decimal); code 0 also makes the value the
// terminal's window.
// Commands, each answered "OK" once done:
//   ANNOUNCE             broadcasts code 0x8000 with its own window handle;
//   POST <code> <value>  posts to the terminal's window (code in hex);
//   QUIT                 ends the program.

#include "platform/MessageBus.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>
#include <cstdio>

namespace {

void Report(const QByteArray& Line)
{
  std::fwrite(Line.constData(), 1, size_t(Line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class TMMTTYFake : public QObject {
public:
  TMMTTYFake() : FMessage(MessageBus::RegisterWindowMessage(QStringLiteral("MMTTY")))
  {
    FHandle = MessageBus::AllocateHandle(this);
  }
  ~TMMTTYFake() override { MessageBus::DeallocateHandle(FHandle); }
  bool Ready() const { return FHandle != 0; }

  void Command(const QByteArray& Line)
  {
    const QList<QByteArray> words = Line.trimmed().split(' ');
    if (words.value(0) == "ANNOUNCE") {
      MessageBus::BroadcastMessage(FMessage, 0x8000, qint64(FHandle), false);
    } else if (words.value(0) == "POST" && words.size() == 3) {
      MessageBus::PostMessage(FTerminal, FMessage, words[1].toLongLong(nullptr, 16), words[2].toLongLong());
    } else if (words.value(0) == "QUIT") {
      QCoreApplication::quit();
      return;
    }
    Report("OK");
  }

protected:
  bool event(QEvent* Event) override
  {
    if (Event->type() != TBusMessageEvent::EventType()) {
      return QObject::event(Event);
    }
    const auto* message = static_cast<TBusMessageEvent*>(Event);
    if (message->Msg == FMessage) {
      if (message->WParam == 0) {
        FTerminal = TWindowHandle(message->LParam);
      }
      Report("GOT " + QByteArray::number(message->WParam) + ' ' + QByteArray::number(message->LParam));
    }
    return true;
  }

private:
  const unsigned FMessage;
  TWindowHandle FHandle = 0;
  TWindowHandle FTerminal = 0;
};

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  TMMTTYFake fake;
  if (!fake.Ready()) {
    Report("NO WINDOW");
    return 1;
  }
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray pending;
  QObject::connect(&input, &QSocketNotifier::activated, &fake, [&] {
    char buffer[1024];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (n <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, n);
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      fake.Command(pending.left(end));
      pending.remove(0, end + 1);
    }
  });
  // Ends with its parent, so a test that dies leaves no window behind.
  const pid_t parent = getppid();
  QTimer orphan;
  QObject::connect(&orphan, &QTimer::timeout, &app, [parent] {
    if (getppid() != parent) {
      QCoreApplication::quit();
    }
  });
  orphan.start(1000);
  Report("READY");
  return app.exec();
}
