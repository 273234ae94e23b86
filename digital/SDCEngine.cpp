/*
 * Speaks the decoder's text protocol over a client that is rebuilt after each loss. Open only arms
 * a timer; its tick creates the client, and the client's end re-arms the timer, so timer and
 * client take turns. Received bytes go through the reader, which yields whole messages, and
 * Dispatch turns them into host calls, a stored mode or offset, or a reply. Sending is driven from
 * the other side: TX announces text, and each TX_EMPTY then draws one character from the host
 * until none is left.
 */
#include "digital/SDCEngine.h"

#include "Utils/SocketThreads.h"
#include "Utils/StringUtils.h"
#include "platform/CodePage.h"

#include <QTimer>

namespace {

constexpr int ReconnectIntervalMs = 500;
const QString LineBreak = QStringLiteral("\r\n");

// Only the first colon separates; later ones stay in the arguments. "AFC:1" gives AFC with one
// argument, and "NET:" gives one empty argument rather than none.
TSDCMessage ParseMessage(const QString& Text)
{
  TSDCMessage message;
  const qsizetype colon = Text.indexOf(QLatin1Char(':'));
  if (colon < 0) {
    message.Name = Text.toUpper();
    return message;
  }
  message.Name = Text.left(colon).toUpper();
  message.Args = Text.mid(colon + 1).split(QLatin1Char(','));
  return message;
}

}  // namespace

std::vector<TSDCMessage> TSDCMessageReader::Feed(const QByteArray& Bytes)
{
  FOverflowed = false;
  FPending += Bytes;
  std::vector<TSDCMessage> messages;
  qsizetype start = 0;
  for (qsizetype end = FPending.indexOf(';'); end >= 0; end = FPending.indexOf(';', start)) {
    const QByteArray text = FPending.mid(start, end - start);
    if (!text.isEmpty()) {
      messages.push_back(ParseMessage(DecodeText8(text)));
    }
    start = end + 1;
  }
  // Everything up to the last ";" goes at once: "AB;CD" gives one message and keeps "CD" for the
  // next call.
  FPending.remove(0, start);
  if (FPending.size() > MaxPending) {
    FPending.clear();
    FOverflowed = true;
  }
  return messages;
}

TSDCEngine::TSDCEngine(TDigitalEngineHost& Host, int Port) : FHost(Host), FPort(Port) {}

TSDCEngine::~TSDCEngine()
{
  Close();
}

void TSDCEngine::Open()
{
  Close();
  FModeName.clear();
  FSubModeName.clear();
  FCarrierOffset = 0;
  FConnectAttempts = 0;
  // A fresh reader drops half a message left from an earlier session.
  FReader = TSDCMessageReader();
  FReconnectTimer = std::make_unique<QTimer>();
  FReconnectTimer->setInterval(ReconnectIntervalMs);
  QObject::connect(FReconnectTimer.get(), &QTimer::timeout, [this] { ReconnectTick(); });
  FReconnectTimer->start();
}

void TSDCEngine::Close()
{
  // The timer goes first, so the ending client cannot re-arm it.
  FReconnectTimer.reset();
  FClient.reset();
}

bool TSDCEngine::Connected() const
{
  return FClient != nullptr && !FClient->Finished() && FClient->Connected();
}

void TSDCEngine::ReconnectTick()
{
  // Stopped for as long as this client lives; ClientEnded starts it again.
  FReconnectTimer->stop();
  if (FClient != nullptr && !FClient->Finished()) {
    return;
  }
  FClient = std::make_unique<TTCPClient>(QStringLiteral("127.0.0.1"), QString::number(FPort));
  FClient->OnRecvBufferSynch = [this](TThread*, const QByteArray& Buff, int Count) { SDCSocketData(Buff.left(Count)); };
  FClient->OnTerminateSynch = [this](TThread* Sender) { ClientEnded(Sender); };
  ++FConnectAttempts;
  FClient->Start();
}

void TSDCEngine::ClientEnded(TThread* Sender)
{
  // Close has already reset the timer when it destroys the client, and an end event from a
  // replaced client must not re-arm it either.
  if (FReconnectTimer != nullptr && Sender == FClient.get()) {
    FReconnectTimer->start();
  }
}

void TSDCEngine::SDCSendCommand(const QString& Name, const QString& Args)
{
  if (FClient == nullptr) {
    return;
  }
  // A null Args sends "NAME;", while an empty but not null one sends "NAME:;".
  const QString text = Args.isNull() ? Name + QLatin1Char(';') : Name + QLatin1Char(':') + Args + QLatin1Char(';');
  FClient->SendStr(text, 0);
}

void TSDCEngine::TX()
{
  SDCSendCommand(QStringLiteral("SET_TXDELAY"), QString::number(FHost.TXDelay()));
  SDCSendCommand(QStringLiteral("TERMINAL"), QStringLiteral("1"));
}

void TSDCEngine::RX()
{
  SDCSendCommand(QStringLiteral("TX_STATUS"), QStringLiteral("0"));
}

void TSDCEngine::RX_Now()
{
  // Unlike RX, this also releases PTT through the host rather than leaving it to the server.
  SDCSendCommand(QStringLiteral("TX_STOP"));
  FHost.SetPTT(false);
}

void TSDCEngine::SDCSocketData(const QByteArray& Buffer)
{
  for (const TSDCMessage& message : FReader.Feed(Buffer)) {
    Dispatch(message);
  }
  if (FReader.Overflowed()) {
    FHost.EngineMessage(QStringLiteral("SDC: an unfinished message longer than %1 bytes was dropped.")
                            .arg(TSDCMessageReader::MaxPending));
  }
}

void TSDCEngine::AddReceivedCode(const QString& Code)
{
  if (Code == QLatin1String("13")) {
    FHost.AddReceived(LineBreak);
    return;
  }
  // The code is a byte of the server's 8-bit code page.
  const char byte = char(StrToIntLoose(Code) & 0xFF);
  FHost.AddReceived(DecodeText8(QByteArray(1, byte)));
}

void TSDCEngine::AnswerTxEmpty()
{
  const QChar next = FHost.GetNextTxChar();
  // A null character means nothing is left to send, so the terminal mode opened by TX is closed.
  if (next.isNull()) {
    SDCSendCommand(QStringLiteral("TERMINAL"), QStringLiteral("0"));
  } else {
    SDCSendCommand(QStringLiteral("DIGI_MSG"), QString(next));
  }
}

void TSDCEngine::Dispatch(const TSDCMessage& Message)
{
  const QString& name = Message.Name;
  const QString arg0 = Message.Arg0();
  if (name == QLatin1String("RX_CHAR") || name == QLatin1String("TX_CHAR")) {
    AddReceivedCode(arg0);
  } else if (name == QLatin1String("DX_TX")) {
    if (arg0 == QLatin1String("1")) {
      FHost.AddReceived(LineBreak);
    }
  } else if (name == QLatin1String("TX_EMPTY")) {
    AnswerTxEmpty();
  } else if (name == QLatin1String("DIGI_MODE")) {
    // "RTTY45" gives mode RTTY; everything else, an empty argument included, counts as PSK. The
    // full name stays as the submode.
    FModeName = arg0.startsWith(QLatin1String("RTTY")) ? QStringLiteral("RTTY") : QStringLiteral("PSK");
    FSubModeName = arg0;
    FHost.EngineModeChanged();
  } else if (name == QLatin1String("TX_STATUS")) {
    FHost.AddReceived(LineBreak);
    const bool receiving = arg0 == QLatin1String("0");
    FHost.SetStatusText(6, receiving ? QStringLiteral("RX") : QStringLiteral("TX"));
    if (receiving) {
      FHost.EngineReturnedToRX();
    }
  } else if (name == QLatin1String("AFC")) {
    FHost.SetStatusText(7, arg0 == QLatin1String("1") ? QStringLiteral("*AFC") : QStringLiteral("AFC"));
  } else if (name == QLatin1String("NET")) {
    FHost.SetStatusText(8, arg0 == QLatin1String("1") ? QStringLiteral("*NET") : QStringLiteral("NET"));
  } else if (name == QLatin1String("OFFSET")) {
    bool ok = false;
    const int offset = arg0.trimmed().toInt(&ok);
    // An unreadable number resets the offset to 0 instead of keeping the old one.
    FCarrierOffset = ok ? offset : 0;
  }
  // RX_SN and unknown names are ignored.
}
