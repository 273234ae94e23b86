#include "spotserver/Telnet.h"

#include "Utils/MessageBox.h"
#include "Utils/SocketThreads.h"
#include "Utils/ThreadHelper.h"
#include "spots/ClusterParsing.h"
#include "spots/ClusterSourceSetup.h"
#include "spots/SpotFiles.h"
#include "spotserver/SpotSink.h"

#include <QMetaObject>

#include <cmath>

namespace {

const QString LiveSpotStart = QStringLiteral("DX de");
const QString SkimmerLineStart = QStringLiteral("To ALL de SKIMMER");
const QString ClickMarker = QStringLiteral("Clicked on \"");
// Hz of a kHz text; false when it is no number or no spot frequency.
bool KHzTextToHz(const QString& Text, quint64& Hz)
{
  bool ok = false;
  const double kHz = Text.trimmed().toDouble(&ok);
  if (!ok || !(kHz > 0) || kHz > double(MaxSpotFreqHz) / 1000.0) {
    return false;
  }
  Hz = quint64(std::llround(kHz * 1000.0));
  return true;
}

}  // namespace

bool IsSpotLine(const QString& Line)
{
  if (Line.size() < 8) {
    return false;
  }
  const QChar first = Line[0];
  return first == u' ' || (first >= u'0' && first <= u'9') || Line.startsWith(LiveSpotStart);
}

TTelnet::TTelnet(int ConnectType, TSpotSink& Sink) : FConnectType(ConnectType), FSink(Sink)
{
  FReconnectTimer.setSingleShot(true);
  connect(&FReconnectTimer, &QTimer::timeout, this, &TTelnet::StartConnect);
  FAttemptTimer.setSingleShot(true);
  connect(&FAttemptTimer, &QTimer::timeout, this, &TTelnet::OnAttemptTimeout);
}

TTelnet::~TTelnet()
{
  Disconnect();
}

void TTelnet::Connect()
{
  FReconnectDelayMs = FirstReconnectDelayMs;
  StartConnect();
}

void TTelnet::StartConnect()
{
  if (FTelnetState != tsClosed) {
    Status(QStringLiteral("Telnet%1 allready try Connected!").arg(FConnectType));
    return;
  }
  Disconnect();
  InitScript();
  StartAttempt();
}

void TTelnet::Disconnect()
{
  FTelnetState = tsDisconnect;
  FReconnectTimer.stop();
  FAttemptTimer.stop();
  ReleaseSocket();
  FTelnetState = tsClosed;
}

// A script table that cannot be read is kept for the operator to mend; the
// connection works on without scripts.
void TTelnet::InitScript()
{
  const QString file = TelnetScriptsTableFile(FSink.DataFolder(), FConnectType);
  if (ReadTelnetScripts(file, FScripts) == trrUnreadable) {
    FScripts.clear();
    MSG(QStringLiteral("Error read script for Telnet%1").arg(FConnectType), QStringLiteral("Spot server error!"));
  }
}

bool TTelnet::SendCommand(const QString& Text)
{
  if (!FSock || FTelnetState != tsConnected) {
    return false;
  }
  FSock->SendStr(Text + QStringLiteral("\r\n"), 0);
  return true;
}

void TTelnet::StartAttempt()
{
  switch (ReadTelnetServers(TelnetServersTableFile(FSink.DataFolder(), FConnectType), FServers)) {
    case trrMissing:
      Status(QStringLiteral("Telnet: Can not find Telnet servers list!"));
      return;
    case trrUnreadable:
      Status(QStringLiteral("Telnet: Error load Telnet servers list!"));
      return;
    case trrOk:
      break;
  }
  FTried = 0;
  if (FFirstServer >= FServers.size()) {
    FFirstServer = 0;
  }
  TryNextServer();
}

// One round tries every server once, beginning with the one that worked last.
void TTelnet::TryNextServer()
{
  if (FTried >= FServers.size()) {
    Status(QStringLiteral("Can not find working server!"));
    const int delay = FReconnectDelayMs;
    ScheduleReconnect();
    Status(QStringLiteral("Try reconnect telnet %1 after %2 sec!").arg(FConnectType).arg(delay / 1000));
    return;
  }
  FCurrentServer = (FFirstServer + FTried++) % FServers.size();
  StartSocket(FServers[FCurrentServer]);
}

void TTelnet::ScheduleReconnect()
{
  FReconnectTimer.start(FReconnectDelayMs);
  FReconnectDelayMs = std::min(FReconnectDelayMs * 2, MaxReconnectDelayMs);
}

// The socket goes first: its thread may still use the session.
void TTelnet::ReleaseSocket()
{
  FSockAttempt = 0;
  std::unique_ptr<TTCPClient> socket = std::move(FSock);
  socket.reset();
  FSession.reset();
}

void TTelnet::StartSocket(const TTelnetServer& Server)
{
  Host = Server.Host;
  Port = Server.Port;
  const int attempt = ++FLastAttempt;
  auto socket = std::make_unique<TTCPClient>(Host, Port);
  TTCPClient* raw = socket.get();
  const QString textFile = TelnetTextFile(FSink.DataFolder(), FConnectType);
  FSession = std::make_unique<TTelnetSession>(
      FScripts,
      TTelnetSession::TActions{[raw](const QByteArray& Bytes) { raw->SendBytes(Bytes, 0); },
                               [this, textFile](const QByteArray& Bytes) { FSink.AppendToSpotFile(textFile, Bytes); },
                               [this, raw](const QString& Line) { return HandleLine(Line, *raw); }});
  TTelnetSession* session = FSession.get();
  const QString host = Host;
  socket->RecvTimeout = ReceiveTimeoutMs;
  socket->OnAfterConnect = [this, raw, attempt](int) {
    TThreadHelper::SynchronizeSafe(raw, [this, attempt] { OnConnectSynch(attempt); });
  };
  socket->OnRecvBuffer = [session](TThread*, const QByteArray& Buff, int Count) {
    session->HandleBlock(Buff.left(Count));
  };
  socket->OnError = [this, host](TThread*, int ErrorId, const QString& ErrorMsg) {
    Status(QStringLiteral("Error code: %1").arg(ErrorId));
    Status(ErrorMsg);
    Status(QStringLiteral("Error connect to ") + host);
  };
  socket->OnRecvTimeout = [this, host](TThread* Sender) {
    Status(QStringLiteral("Timeout get gata from server [") + host + u']');
    Sender->Terminate();
  };
  socket->OnTerminate = [this, host, attempt](TThread*) {
    Status(QStringLiteral("Disconnected from server [") + host + u']');
    QMetaObject::invokeMethod(
        this, [this, attempt] { OnSocketEnded(attempt); }, Qt::QueuedConnection);
  };
  Status(QStringLiteral("Try connect to [") + Host + u':' + Port + u']');
  FSock = std::move(socket);
  FSockAttempt = attempt;
  FSock->Start();
  FAttemptTimer.start(ConnectTimeoutMs);
}

void TTelnet::OnConnectSynch(int Attempt)
{
  if (Attempt != FSockAttempt || FTelnetState == tsDisconnect) {
    return;
  }
  FAttemptTimer.stop();
  FTelnetState = tsConnected;
  FFirstServer = FCurrentServer;
  FConnectedSince.start();
  Status(QStringLiteral("Connected: [") + Host + u':' + Port + u']');
  Login();
}

void TTelnet::Login()
{
  if (!AutoLogin || ConnectCall.isEmpty()) {
    return;
  }
  const QString login = LoginSuffix.isEmpty() ? ConnectCall : ConnectCall + u'-' + LoginSuffix;
  FSock->SendStr(login + QStringLiteral("\r\n"), 0);
}

// A server that dropped the connection is tried again first, after a pause
// that grows while connections keep failing and starts over once one held
// for the longest pause; a server that never answered passes the turn on.
void TTelnet::OnSocketEnded(int Attempt)
{
  if (Attempt != FSockAttempt) {
    return;
  }
  const bool wasConnected = FTelnetState == tsConnected;
  ReleaseSocket();
  if (!wasConnected) {
    FAttemptTimer.stop();
    TryNextServer();
    return;
  }
  FTelnetState = tsClosed;
  if (FConnectedSince.elapsed() >= MaxReconnectDelayMs) {
    FReconnectDelayMs = FirstReconnectDelayMs;
  }
  ScheduleReconnect();
  Status(QStringLiteral("Try reconnect telnet %1").arg(FConnectType));
}

void TTelnet::OnAttemptTimeout()
{
  if (FTelnetState == tsConnected || !FSock) {
    return;
  }
  Status(QStringLiteral("Timeout connect to :") + Host + u':' + Port);
  ReleaseSocket();
  TryNextServer();
}

bool TTelnet::HandleLine(const QString& Line, TTCPClient& Socket)
{
  if (IsSpotLine(Line)) {
    return ProcessSpotLine(Line, Socket);
  }
  CheckForSkimmer(Line);
  return false;
}

// The status query of a local skimmer is answered only on a connection marked
// as a skimmer: on a cluster any user could post it.
bool TTelnet::ProcessSpotLine(const QString& Line, TTCPClient& Socket)
{
  if (Line.size() < MinSpotLineLength) {
    return false;
  }
  TSpot spot;
  const bool live = Line.startsWith(LiveSpotStart);
  const TCompleteSpot completion = FSink.SpotCompletion();
  const bool parsed =
      live ? ParseDXSpotLine(Line, spot, completion) : Line.endsWith(u'>') && ParseShowDXLine(Line, spot, completion);
  if (!parsed) {
    return false;
  }
  if (live && IsSkimmerStatusQuery(spot)) {
    if (Skimmer()) {
      Socket.SendStr(QStringLiteral("SKIMMER/STATUS %1 %2 ZELQO\r\n")
                         .arg(spot.GetDXCall(), QString::number(double(spot.Freq) / 1000.0, 'f', 1)),
                     0);
    }
    return true;
  }
  spot.SpotSource = quint8(FConnectType);
  spot.Skimmer = Skimmer();
  FSink.WriteSpotToFiles(spot);
  return true;
}

// The window under the mouse cannot be asked for here, so a click report
// takes the prefix of any window class other than the two panels, "1:".
void TTelnet::CheckForSkimmer(const QString& Line)
{
  if (!Line.startsWith(SkimmerLineStart)) {
    return;
  }
  const qsizetype marker = Line.indexOf(ClickMarker);
  const qsizetype callStart = marker + ClickMarker.size();
  const qsizetype callEnd = marker < 0 ? -1 : Line.indexOf(u'"', callStart);
  if (callEnd <= callStart) {
    return;
  }
  const QString call = Line.mid(callStart, callEnd - callStart);
  const qsizetype at = Line.indexOf(QStringLiteral("at "), callEnd + 1);
  QString report = QStringLiteral("SKIMMER:") + call;
  if (at >= 0) {
    quint64 hz = 0;
    if (!KHzTextToHz(Line.mid(at + 3), hz)) {
      return;
    }
    report = QStringLiteral("SKIMMER:1:%1:%2").arg(call).arg(hz);
  }
  QMetaObject::invokeMethod(
      this,
      [this, report] {
        if (OnReport) {
          OnReport(report);
        }
      },
      Qt::QueuedConnection);
}

void TTelnet::Status(const QString& Text) const
{
  FSink.WriteTelnetStatus(FConnectType, Text);
}
