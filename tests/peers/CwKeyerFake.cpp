// A CW keying server for the tests of the main program's CW link, copied by
// the test into its program folder as "CwKeyerServer". It opens the client
// end of the channel named after its own path and writes what it gets to
// "CwKeyerFake.log" beside itself, one line each:
//   CMD <text>            every command text;
//   PORT <n> KEYED        "SETUPCOMPORT" named a port it was passed: it wrote
//                         "KEYED\n" through its own copy;
//   PORT <n> MISSING      the number names no passed port;
//   CLOSED <n>            a close request for a port it took.
// It ends when the channel asks it to close, or when its parent goes.

#include "Utils/CommandLine.h"
#include "platform/PassedDescriptors.h"
#include "spotserver/IPCClientQZ.h"
#include "tests/peers/PeerLifetime.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <map>

namespace {

QFile LogFile;

void Log(const QString& Line)
{
  LogFile.write(Line.toUtf8() + '\n');
  LogFile.flush();
}

class TKeyerChannel : public TIPCClientQZ {
public:
  TKeyerChannel(const QString& Name, TPassedDescriptors& Passed) : TIPCClientQZ(Name), FPassed(Passed) {}
  ~TKeyerChannel() override
  {
    for (const auto& [number, fd] : FPorts) {
      close(fd);
    }
  }

  void Command(const QString& Text)
  {
    // The channel's own empty texts are no commands.
    if (Text.isEmpty()) {
      return;
    }
    Log(QStringLiteral("CMD ") + Text);
    const QStringList fields = Text.split(u'#');
    if (fields.value(0) != QStringLiteral("SETUPCOMPORT")) {
      return;
    }
    const quint32 number = fields.value(2).toUInt();
    const int fd = FPassed.Take(number);
    if (fd < 0) {
      Log(QStringLiteral("PORT %1 MISSING").arg(number));
      return;
    }
    FPorts[number] = fd;
    const bool keyed = write(fd, "KEYED\n", 6) == 6;
    Log(QStringLiteral("PORT %1 %2").arg(number).arg(keyed ? "KEYED" : "FAILED"));
  }

protected:
  void WndProc(const TBusMessageEvent& Message) override
  {
    quint32 number = NoPassedDescriptor;
    if (!FPassed.IsCloseRequest(Message, number)) {
      TIPCClientQZ::WndProc(Message);
      return;
    }
    const auto it = FPorts.find(number);
    if (it != FPorts.end()) {
      close(it->second);
      FPorts.erase(it);
      Log(QStringLiteral("CLOSED %1").arg(number));
    }
  }

private:
  TPassedDescriptors& FPassed;
  std::map<quint32, int> FPorts;
};

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  SetAppState(AppState, asStarting);
  SetAppState(AppState, asRunning);
  WatchParent();
  const QString self = QCoreApplication::applicationFilePath();
  LogFile.setFileName(QFileInfo(self).absolutePath() + QStringLiteral("/CwKeyerFake.log"));
  if (!LogFile.open(QIODevice::Append)) {
    return 2;
  }
  // Made before the channel, so a port passed at once is kept.
  TPassedDescriptors passed;
  TKeyerChannel channel(IPCChannelName(self), passed);
  channel.SetOnReadEvent([&channel](TIPCCustomQZ*, const QString& Text) { channel.Command(Text); });
  channel.SetOnCloseOwnerApp([](TIPCCustomQZ*) { QCoreApplication::exit(0); });
  Log(QStringLiteral("READY"));
  return QCoreApplication::exec();
}
