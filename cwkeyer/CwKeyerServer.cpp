// CwKeyerServer, the CW keying server: started by the main program from the
// program folder, it keys CW and PTT lines of two radios on the commands the
// main program sends over the channel, from the text it streams into the CW
// buffer. It has no window: errors go to standard error and to its log
// (Debug/CwKeyerServer.log of the data folder). It ends when the main program
// asks it to, or when the main program's process ends, keying every line off.

#include "Utils/CWMapBuffer.h"
#include "Utils/CommandLine.h"
#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "cwkeyer/CWLine.h"
#include "cwkeyer/CwKeyerChannel.h"
#include "cwkeyer/CwKeyerCommands.h"
#include "cwkeyer/PeerProcessWatch.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Boxes become lines on standard error and in the log, answered at once.
class TConsoleMessageSink : public TMessageSink {
public:
  int Show(const QString& Text, const QString& Caption, unsigned Flags) override
  {
    qWarning("%s %s", qPrintable(Caption),
             qPrintable(QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral(" "))));
    return DefaultButtonOf(Flags);
  }
};

void LogMessage(QtMsgType, const QMessageLogContext&, const QString& Text)
{
  std::fprintf(stderr, "CwKeyerServer: %s\n", qPrintable(Text));
  WriteProgramLog(Text);
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  SetAppState(AppState, asStarting);
  SetDataFolder(CompanionDataFolder());
  qInstallMessageHandler(LogMessage);
  SetMessageSink(std::make_shared<TConsoleMessageSink>());
  const QString self = QCoreApplication::applicationFilePath();
  try {
    bool existed = false;
    const auto instance = CreateGlobalMutex(
        QCoreApplication::applicationDirPath() + QStringLiteral("/CwKeyerServer.QzMutex"), false, &existed);
    if (existed) {
      MSG(QStringLiteral("Another copy CwKeyerServer running!\r\nClose CwKeyerServer!"), QStringLiteral("Error!"));
      return 1;
    }
    QString error;
    std::unique_ptr<TCWMapBuffer> buffer = TCWMapBuffer::Open(IPCChannelName(self), error);
    if (!buffer) {
      qWarning("%s", qPrintable(error));
      MSG(QStringLiteral("Can not create FileMapping!"), QStringLiteral("CWServer error!"));
    } else {
      buffer->Clear();
    }
    TPassedDescriptors passed;
    TCwKeyerCommands commands(
        buffer.get(), [&passed](quint32 Number) { return passed.Take(Number); }, OpenCWLine);
    TCwKeyerChannel channel(IPCChannelName(self), passed,
                            [&commands](quint32 Number) { commands.ClosePassedPort(Number); });
    channel.SetOnReadEvent([&commands](TIPCCustomQZ*, const QString& Text) { commands.Command(Text); });
    channel.SetOnCloseOwnerApp([](TIPCCustomQZ* Sender) {
      Sender->SetOnReadEvent(nullptr);
      QCoreApplication::quit();
    });
    // Nobody could ever send a command; the channel has reported it.
    if (channel.RemoteHandle() == 0) {
      return 1;
    }
    // Nothing may stay keyed once the main program is gone.
    const TPeerProcessWatch peer(static_cast<pid_t>(channel.RemoteHandle() >> 32), [&commands] {
      qWarning("the main program ended; every line is keyed off");
      commands.Shutdown();
      QCoreApplication::quit();
    });
    InstallTerminationHandler([] { QCoreApplication::quit(); });
    SetAppState(AppState, asRunning);
    const int result = QCoreApplication::exec();
    SetAppState(AppState, asClosing);
    commands.Shutdown();
    return result;
  } catch (const EGlobalMutexError& E) {
    qWarning("CwKeyerServer cannot start: %s", E.what());
    return 1;
  }
}
