#pragma once
// `TTelnet`, one of the spot server's three telnet cluster connections: it
// tries the servers of its table in turn, logs in, runs the login scripts,
// copies what it receives into Temp/Telnet<n>Str.tmp with its own status
// lines, turns spot lines into records for the spot sink, answers a local
// skimmer's status query and reports skimmer clicks to the main program. A
// server that refuses or does not answer passes the turn to the next one;
// after a failed round or a lost connection it tries again after a pause that
// starts at 1 s and doubles up to 60 s.
//
// Threads: the object, its timers and every state change live on the main
// thread; one socket thread per connection receives, parses and files spots
// (TTelnetSession, the sink). Late events of a socket that was already let go
// are recognised by its attempt number and dropped.

#include "spotserver/TelnetSession.h"
#include "spotserver/TelnetTables.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TSpotSink;
class TTCPClient;

enum TTelnetState { tsClosed, tsConnect, tsConnected, tsDisconnect };

// A line that goes to ProcessSpotLine rather than to CheckForSkimmer: at
// least 8 characters beginning with "DX de", a blank or a digit.
bool IsSpotLine(const QString& Line);

class TTelnet : public QObject {
public:
  static constexpr int MinSpotLineLength = 70;
  static constexpr int ConnectTimeoutMs = 30000;
  static constexpr quint32 ReceiveTimeoutMs = 300000;
  static constexpr int FirstReconnectDelayMs = 1000;
  static constexpr int MaxReconnectDelayMs = 60000;

  // ConnectType is the connection number 1..3.
  TTelnet(int ConnectType, TSpotSink& Sink);
  ~TTelnet() override;

  // Starts a connect attempt (CONNECT_TELNET); while connected it only
  // writes a status line.
  void Connect();
  // Ends the attempt and the connection; no reconnect stays armed.
  void Disconnect();
  // Reads the login scripts anew.
  void InitScript();
  // Sends Text + CR LF to the cluster; false without an open connection.
  bool SendCommand(const QString& Text);

  TTelnetState TelnetState() const { return FTelnetState; }
  int ConnectType() const { return FConnectType; }

  // Set by SETUP_TELNET and CONNECT_TELNET on the main thread.
  QString ConnectCall;
  bool AutoLogin = false;
  QString LoginSuffix;
  void SetSkimmer(bool Value) { FSkimmer = Value; }
  bool Skimmer() const { return FSkimmer; }

  // Receives each report for the main program ("SKIMMER:..."), main thread.
  std::function<void(const QString& Report)> OnReport;

private:
  void StartConnect();
  void StartAttempt();
  void TryNextServer();
  void ScheduleReconnect();
  void ReleaseSocket();
  void StartSocket(const TTelnetServer& Server);
  void OnConnectSynch(int Attempt);
  void OnSocketEnded(int Attempt);
  void OnAttemptTimeout();
  void Login();
  // Socket thread.
  bool HandleLine(const QString& Line, TTCPClient& Socket);
  bool ProcessSpotLine(const QString& Line, TTCPClient& Socket);
  void CheckForSkimmer(const QString& Line);
  void Status(const QString& Text) const;

  const int FConnectType;
  TSpotSink& FSink;
  TTelnetState FTelnetState = tsClosed;
  std::unique_ptr<TTCPClient> FSock;
  std::unique_ptr<TTelnetSession> FSession;  // FSock's, used on its thread
  int FSockAttempt = 0;                      // 0 while there is no socket
  int FLastAttempt = 0;
  QTimer FReconnectTimer;
  QTimer FAttemptTimer;
  std::vector<TScript> FScripts;
  std::vector<TTelnetServer> FServers;
  size_t FFirstServer = 0;  // where the next round of the table begins
  size_t FTried = 0;
  size_t FCurrentServer = 0;
  int FReconnectDelayMs = FirstReconnectDelayMs;
  QElapsedTimer FConnectedSince;
  std::atomic<bool> FSkimmer{false};
  QString Host;
  QString Port;
};
