/*
 * Runs MMTTY as a separate process and turns its bus messages into calls on the engine's host.
 * Open creates the bus window and then starts the program; reports come in through the window to
 * MessageFromMMTTY, and commands go out through PostToMMTTY. A transmit report starts the sender
 * thread, which feeds characters until a report of 0 or Close stops it. The main thread and the
 * sender share the target handle, which is why it is atomic.
 */
#include "digital/MMTTYEngine.h"

#include "Utils/MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

constexpr int SenderPauseMs = 10;

// The engine's bus window: hands every "MMTTY" message to the engine.
class TMMTTYWindow : public QObject {
public:
  TMMTTYWindow(unsigned Message, TMMTTYEngine& Engine) : FMessage(Message), FEngine(Engine) {}

protected:
  // Bus messages with another number are swallowed as well; other events go to QObject.
  bool event(QEvent* Event) override
  {
    if (Event->type() != TBusMessageEvent::EventType()) {
      return QObject::event(Event);
    }
    const auto* message = static_cast<TBusMessageEvent*>(Event);
    if (message->Msg == FMessage) {
      FEngine.MessageFromMMTTY(message->WParam, message->LParam);
    }
    return true;
  }

private:
  const unsigned FMessage;
  TMMTTYEngine& FEngine;
};

// A set bit puts a star before the name: flags 0x0C with bit 0x08 give "*NET", with bit 0x10 plain
// "ATC".
QString Flag(qint64 Flags, qint64 Bit, const char* Name)
{
  return ((Flags & Bit) ? QStringLiteral("*") : QString()) + QLatin1String(Name);
}

}  // namespace

void TSendMMTTYThread::Execute()
{
  while (!Terminated()) {
    QString text;
    // The transmit check and the fetching of the text happen in one main-thread call, so the state
    // can't change between them. When not transmitting, the thread only pauses and asks again.
    const bool transmitting = SynchronizeBoolOf([this, &text] {
      if (!FEngine.FHost.TxOn()) {
        return false;
      }
      text = FEngine.FHost.GetTextToSend();
      return true;
    });
    if (!transmitting) {
      SleepPrecise(SenderPauseMs);
      continue;
    }
    for (const QChar c : text) {
      // MMTTY takes 8-bit codes.
      FEngine.PostToMMTTY(mmChar, c.unicode() & 0xFF);
    }
    SleepPrecise(SenderPauseMs);
    // Runs after the characters of this round have been posted, and also when the text was empty.
    TThreadHelper::SynchronizeSafe(this, [this] { FEngine.FHost.RunTxCommands(); });
  }
}

TMMTTYEngine::TMMTTYEngine(TDigitalEngineHost& Host, std::unique_ptr<TEngineRadio> Radio, const QString& Program)
    : FHost(Host),
      FRadio(std::move(Radio)),
      FProgram(Program),
      FMessage(MessageBus::RegisterWindowMessage(QStringLiteral("MMTTY"))),
      FPorts(*FRadio)
{
}

TMMTTYEngine::~TMMTTYEngine()
{
  Close();
}

// Closes an earlier session first, so Open may be called again. The old target is cleared after
// that, because Close still needs it to send mmExit. The window exists before the program starts,
// ready for its announcement.
void TMMTTYEngine::Open()
{
  Close();
  FTarget = 0;
  FWindow = std::make_unique<TMMTTYWindow>(FMessage, *this);
  QString error;
  FHandle = MessageBus::AllocateHandle(FWindow.get(), &error);
  if (FHandle == 0) {
    FHost.EngineMessage(QStringLiteral("MMTTY: no message window: ") + error);
  }
  if (!QProcess::startDetached(FProgram, {QStringLiteral("-r")})) {
    // The radio keeps its ports: nobody else keys it.
    FPorts.Release();
    MSG(QStringLiteral("Unable to open MMTTY.exe"), QStringLiteral("Error!"), mbOK | mbIconError, false);
  }
  FHost.SetStatusText(1, QStringLiteral("RTTY"));
}

// The sender stops first, so no character follows mmExit. Without a window there is nothing more
// to undo, which makes a second Close, or the destructor after one, harmless.
void TMMTTYEngine::Close()
{
  StopSender();
  if (FWindow == nullptr) {
    return;
  }
  PostToMMTTY(mmExit, 0);
  FConnected = false;
  MessageBus::DeallocateHandle(FHandle);
  FHandle = 0;
  FWindow.reset();
  FPorts.Release();
}

void TMMTTYEngine::StopSender()
{
  if (FSender != nullptr) {
    FSender->Terminate();
    FSender->WaitFor();
    FSender.reset();
  }
}

void TMMTTYEngine::PostToMMTTY(qint64 Code, qint64 Value)
{
  const TWindowHandle target = FTarget.load();
  if (target == 0) {
    MessageBus::BroadcastMessage(FMessage, Code, Value, false);
  } else {
    MessageBus::PostMessage(target, FMessage, Code, Value);
  }
}

void TMMTTYEngine::MessageFromMMTTY(qint64 WParam, qint64 LParam)
{
  switch (WParam) {
    case mmAnnounce:
      // The target is set before the reply, so mmHandle goes to MMTTY's own window and not out as
      // a broadcast.
      FTarget = TWindowHandle(LParam);
      // From now on MMTTY keys the radio.
      FPorts.Take();
      PostToMMTTY(mmHandle, qint64(FHandle));
      break;
    case mmAskHandle:
      PostToMMTTY(mmHandle, qint64(FHandle));
      break;
    case mmConnected:
      // A connected report counts only once the announcement has supplied a target.
      FConnected = FTarget.load() != 0;
      break;
    case mmRxChar:
      FHost.AddReceived(QString(QChar(char16_t(LParam & 0xFFFF))));
      break;
    case mmTxState:
      TxStateReport(LParam);
      break;
    case mmBaud:
      // The rate comes in hundredths: 4545 shows as "45.45".
      FHost.SetStatusText(2, QString::number(double(LParam) / 100.0, 'f', 2));
      break;
    case mmValue7:
      FHost.SetStatusText(5, QString::number(LParam));
      break;
    case mmValue8:
      FHost.SetStatusText(3, QString::number(LParam));
      break;
    case mmFlags:
      ShowFlags(LParam);
      break;
    default:
      break;
  }
}

// Repeated transmit reports keep the one running sender. On 0 the sender is stopped before the
// host is told, and PTT is released only if the host still counts as transmitting.
void TMMTTYEngine::TxStateReport(qint64 Value)
{
  if (Value != 0) {
    FHost.SetStatusText(6, QStringLiteral("TX"));
    if (FSender == nullptr) {
      FSender = std::make_unique<TSendMMTTYThread>(*this);
      FSender->Start();
    }
    return;
  }
  StopSender();
  FHost.SetStatusText(6, QStringLiteral("RX"));
  if (FHost.TxOn()) {
    FHost.SetPTT(false);
    FHost.EngineReturnedToRX();
  }
}

void TMMTTYEngine::ShowFlags(qint64 Flags)
{
  FHost.SetStatusText(7, Flag(Flags, 0x04, "AFC"));
  FHost.SetStatusText(8, Flag(Flags, 0x08, "NET"));
  FHost.SetStatusText(9, Flag(Flags, 0x10, "ATC"));
}

// The radio is keyed and given its delay before MMTTY is switched, so the first characters are not
// lost.
void TMMTTYEngine::TX()
{
  FHost.SetPTT(true);
  FHost.WaitTXDelay();
  PostToMMTTY(mmSwitch, 2);
}

// Only posts the request; PTT is released later, when the report of 0 reaches TxStateReport.
void TMMTTYEngine::RX()
{
  PostToMMTTY(mmSwitch, 1);
}

void TMMTTYEngine::RX_Now()
{
  PostToMMTTY(mmSwitch, 0);
}

std::unique_ptr<TDigitalEngine> MakeMMTTYEngine(TDigitalEngineHost& Host)
{
  const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MMTTY/MMTTY.exe"));
  return std::make_unique<TMMTTYEngine>(Host, MakeActiveEngineRadio(), program);
}
