// The other process of the channel tests and the channel benchmark.
//   client <channel> [send:<text>]...  opens the client end, sends the given
//       texts, echoes every text it reads and prints "READ <hex>"; "CLOSEME"
//       makes it ask the server to close; a close request prints "CLOSE".
//   holdmutex <name>   takes the global mutex <name>, prints "HELD", waits.
//   instance           the single-instance guard: prints "FIRST" and waits for
//       the request to show itself ("FLASH"), or prints "SECOND".
// It ends by itself when its parent goes, so a failed test leaves nothing.

#include "Utils/CommandLine.h"
#include "Utils/ThreadHelper.h"
#include "platform/MessageBus.h"
#include "spotserver/IPCClientQZ.h"
#include "tests/peers/PeerLifetime.h"

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>
#include <cstdio>

namespace {

void Say(const QByteArray& Line)
{
  std::fwrite(Line.constData(), 1, Line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

int RunClient(const QStringList& Args)
{
  TIPCClientQZ client(Args.value(2));
  client.SetOnReadEvent([](TIPCCustomQZ* Sender, const QString& Text) {
    Say("READ " + Text.toUtf8().toHex());
    Sender->WriteString(Text);
    if (Text == QStringLiteral("CLOSEME")) {
      Sender->CloseRemoteApp();
    }
  });
  client.SetOnCloseOwnerApp([](TIPCCustomQZ*) {
    Say("CLOSE");
    QCoreApplication::exit(0);
  });
  for (const QString& arg : Args.mid(3)) {
    if (arg.startsWith(QStringLiteral("send:"))) {
      client.WriteString(arg.mid(5));
    }
  }
  Say("READY " + QByteArray::number(client.RemoteHandle()));
  return QCoreApplication::exec();
}

int RunHoldMutex(const QStringList& Args)
{
  std::unique_ptr<TNamedMutex> mutex = CreateGlobalMutex(Args.value(2), false);
  mutex->Acquire(WaitInfinite);
  Say("HELD");
  return QCoreApplication::exec();
}

// Receives the request of a second instance to show this one.
class TFlashWindow : public QObject {
public:
  bool event(QEvent* Event) override
  {
    if (Event->type() == TBusMessageEvent::EventType() && static_cast<TBusMessageEvent*>(Event)->Msg == FFlashMessage) {
      Say("FLASH");
      QCoreApplication::exit(0);
      return true;
    }
    return QObject::event(Event);
  }

private:
  // Registered before the window exists, as the main form does: a process
  // gets only the named messages it registered itself.
  const unsigned FFlashMessage = MessageBus::RegisterWindowMessage(QStringLiteral("MyMessageToFlash"));
};

int RunInstance()
{
  if (CheckAlreadyRunning(0, false)) {
    Say("SECOND");
    return 3;
  }
  TFlashWindow window;
  const TWindowHandle handle = MessageBus::AllocateHandle(&window);
  Say("FIRST");
  const int result = QCoreApplication::exec();
  MessageBus::DeallocateHandle(handle);
  ReleaseInstanceMutex();
  return result;
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  SetAppState(AppState, asStarting);
  SetAppState(AppState, asRunning);
  WatchParent();
  const QStringList args = QCoreApplication::arguments();
  const QString mode = args.value(1);
  if (mode == QStringLiteral("client")) {
    return RunClient(args);
  }
  if (mode == QStringLiteral("holdmutex")) {
    return RunHoldMutex(args);
  }
  if (mode == QStringLiteral("instance")) {
    return RunInstance();
  }
  Say("unknown mode");
  return 2;
}
