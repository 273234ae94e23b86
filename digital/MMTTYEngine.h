#pragma once
// The MMTTY engine of the digital-mode terminal: starts the outside RTTY
// program MMTTY (the program folder's MMTTY/MMTTY.exe, remote mode "-r") and
// talks to it through the registered window message "MMTTY" on the message
// bus: the engine's own bus window receives MMTTY's reports, and posts go to
// MMTTY's window once it announced itself (0x8000), before that as a
// broadcast. MMTTY keys the radio itself, so the radio's CW/PTT ports are
// closed from its announcement until the engine closes, and stay open when
// MMTTY never comes. `TSendMMTTYThread` posts the transmit pane's characters
// while MMTTY transmits; it reads the pane only through main-thread
// hand-offs. Everything else runs on the main thread.

#include "Utils/ThreadHelper.h"
#include "digital/DigitalEngine.h"
#include "digital/EngineRadio.h"
#include "platform/MessageBus.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QObject;
class TMMTTYEngine;

// Codes MMTTY posts.
inline constexpr qint64 mmAnnounce = 0x8000;
inline constexpr qint64 mmAskHandle = 0x8001;
inline constexpr qint64 mmConnected = 0x8002;
inline constexpr qint64 mmRxChar = 0x8003;
inline constexpr qint64 mmTxState = 0x8004;
inline constexpr qint64 mmBaud = 0x8006;
inline constexpr qint64 mmValue7 = 0x8007;
inline constexpr qint64 mmValue8 = 0x8008;
inline constexpr qint64 mmFlags = 0x8009;
// Codes the engine posts.
inline constexpr qint64 mmHandle = 0;
inline constexpr qint64 mmExit = 2;
inline constexpr qint64 mmSwitch = 3;
inline constexpr qint64 mmChar = 4;

// Posts the transmit pane's characters to MMTTY while the radio transmits.
class TSendMMTTYThread : public TThread {
public:
  explicit TSendMMTTYThread(TMMTTYEngine& Engine) : FEngine(Engine) {}

protected:
  void Execute() override;

private:
  TMMTTYEngine& FEngine;
};

class TMMTTYEngine : public TDigitalEngine {
public:
  // Program is the MMTTY executable that Open starts.
  TMMTTYEngine(TDigitalEngineHost& Host, std::unique_ptr<TEngineRadio> Radio, const QString& Program);
  ~TMMTTYEngine() override;

  TEngineType Type() const override { return etMMTTY; }
  void Open() override;
  void Close() override;
  void TX() override;
  void RX() override;
  void RX_Now() override;
  void TX_Tone() override {}
  QString ModeName() const override { return QStringLiteral("RTTY"); }
  QString SubModeName() const override { return QString(); }
  int Carrier() const override { return 0; }
  bool UsesMixers() const override { return true; }

  // One "MMTTY" message (main thread).
  void MessageFromMMTTY(qint64 WParam, qint64 LParam);
  // Posts the message to MMTTY's window, or to every window before MMTTY
  // announced itself. Any thread.
  void PostToMMTTY(qint64 Code, qint64 Value);
  // 0 while posts are broadcast.
  TWindowHandle Target() const { return FTarget.load(); }
  bool Connected() const { return FConnected; }
  // The engine's own bus window; 0 while closed.
  TWindowHandle Handle() const { return FHandle; }
  bool PortsClosed() const { return FPorts.Taken(); }

private:
  friend class TSendMMTTYThread;
  void StopSender();
  void TxStateReport(qint64 Value);
  void ShowFlags(qint64 Flags);

  TDigitalEngineHost& FHost;
  std::unique_ptr<TEngineRadio> FRadio;
  const QString FProgram;
  const unsigned FMessage;
  std::unique_ptr<QObject> FWindow;
  TWindowHandle FHandle = 0;
  std::atomic<TWindowHandle> FTarget{0};
  bool FConnected = false;
  TCwPttLease FPorts;
  std::unique_ptr<TSendMMTTYThread> FSender;
};

// The factory the program registers for etMMTTY.
std::unique_ptr<TDigitalEngine> MakeMMTTYEngine(TDigitalEngineHost& Host);
