#pragma once
// The SDC engine of the digital-mode terminal: an outside decoder program on
// this computer, reached over one TCP connection to 127.0.0.1 in a text
// protocol without line ends ("NAME;" or "NAME:ARG,ARG;", 8-bit text). The
// server owns the sound card and keys the radio; the engine hands it the
// transmit pane one character per request and passes on what it reports.
// The socket runs on a TTCPClient thread whose received data and end reach
// the main thread as synchronised events; a 500 ms timer on the main thread
// reconnects quietly for as long as the engine is open.

#include "digital/DigitalEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTimer;
class TTCPClient;
class TThread;

inline constexpr int DefaultSDCPort = 40100;

struct TSDCMessage {
  QString Name;  // upper case
  QStringList Args;
  QString Arg0() const { return Args.isEmpty() ? QString() : Args.first(); }
};

// Cuts the byte stream into messages. A message split across two reads is
// kept until its ";" arrives; an unfinished message longer than MaxPending
// bytes is dropped (Overflowed then says so once).
class TSDCMessageReader {
public:
  static constexpr int MaxPending = 4096;
  std::vector<TSDCMessage> Feed(const QByteArray& Bytes);
  bool Overflowed() const { return FOverflowed; }

private:
  QByteArray FPending;
  bool FOverflowed = false;
};

class TSDCEngine : public TDigitalEngine {
public:
  TSDCEngine(TDigitalEngineHost& Host, int Port);
  ~TSDCEngine() override;

  TEngineType Type() const override { return etSDC; }
  void Open() override;
  void Close() override;
  void TX() override;
  void RX() override;
  void RX_Now() override;
  void TX_Tone() override {}
  QString ModeName() const override { return FModeName; }
  QString SubModeName() const override { return FSubModeName; }
  int Carrier() const override { return FCarrierOffset; }
  bool UsesMixers() const override { return false; }

  // Handles the bytes of one reception (main thread).
  void SDCSocketData(const QByteArray& Buffer);
  // Queues "Name:Args;" (or "Name;" without Args); dropped without a client.
  void SDCSendCommand(const QString& Name, const QString& Args = QString());
  // How many connections were tried since Open (for the quiet retry).
  int ConnectAttempts() const { return FConnectAttempts; }
  bool Connected() const;

private:
  void ReconnectTick();
  void ClientEnded(TThread* Sender);
  void Dispatch(const TSDCMessage& Message);
  void AddReceivedCode(const QString& Code);
  void AnswerTxEmpty();

  TDigitalEngineHost& FHost;
  const int FPort;
  std::unique_ptr<QTimer> FReconnectTimer;
  std::unique_ptr<TTCPClient> FClient;
  TSDCMessageReader FReader;
  QString FModeName;
  QString FSubModeName;
  int FCarrierOffset = 0;
  int FConnectAttempts = 0;
};
