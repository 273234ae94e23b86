#pragma once
// The fldigi engine of the digital-mode terminal: fldigi (started with
// "--wo", its waterfall-only layout, or adopted when it runs) decodes and
// encodes; the engine takes rig control, polls fldigi's received and sent
// text, modem, carrier and transmit state on `TGetFldigiThread`, feeds it
// the transmit pane on `TSendFldigiThread` while fldigi transmits, and
// switches it between transmit and receive. Both threads make their XML-RPC
// calls themselves and reach the terminal only through synchronise calls,
// except the receive buffer, which is thread-safe. The radio never stays
// keyed when fldigi ends or stops answering: the poll thread unkeys it.
// fldigi's window is left where the desktop puts it (placing another
// program's window is not done here); [Fldigi] WindowRect is kept as stored.

#include "Utils/ThreadHelper.h"
#include "digital/DigitalEngine.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TFldigiEngine;

class TGetFldigiThread : public TThread {
public:
  explicit TGetFldigiThread(TFldigiEngine& Engine);
  ~TGetFldigiThread() override;

  // Poll thread only.
  int CarrierFreq = 0;
  QString TrxStatus;

protected:
  void Execute() override;

private:
  // One round; false when fldigi runs but did not answer.
  bool Round();
  void PassText(const QString& Status);
  bool PassMode();
  void PassCarrier();
  bool PassTrxStatus();
  // fldigi is gone: a radio still keyed is unkeyed once.
  void FldigiGone();
  // fldigi runs but failed: reported once, the radio unkeyed, polling ends.
  void Failed();

  TFldigiEngine& FEngine;
  QString FModemName;
  bool FGoneHandled = false;
};

class TSendFldigiThread : public TThread {
public:
  explicit TSendFldigiThread(TDigitalEngineHost& Host);
  ~TSendFldigiThread() override;

protected:
  void Execute() override;

private:
  TDigitalEngineHost& FHost;
};

class TFldigiEngine : public TDigitalEngine {
public:
  // ExePath: [Fldigi] ExePath of the main settings.
  TFldigiEngine(TDigitalEngineHost& Host, const QString& ExePath);
  ~TFldigiEngine() override;

  TEngineType Type() const override { return etFldigi; }
  // `OpenFldigi` and `CloseFldigi`.
  void Open() override;
  void Close() override;
  void TX() override;
  void RX() override;
  void RX_Now() override;
  void TX_Tone() override;
  // fldigi's rig mode and waterfall sideband follow the radio: "LSB" on
  // a lower sideband, else "USB".
  void RadioModeChanged() override;
  QString ModeName() const override { return FModeName; }
  QString SubModeName() const override { return FSubModeName; }
  int Carrier() const override { return FCarrier; }
  bool UsesMixers() const override { return false; }

  TDigitalEngineHost& Host() { return FHost; }
  // Main-thread steps of the poll thread.
  void SetModemName(const QString& Name);
  void SetCarrier(int Hz);
  // Status: fldigi's answer, read while TxCount was TxCountAtRead.
  void TrxStatusChanged(const QString& Status, int TxCountAtRead);
  // How many transmissions the engine has started (any thread).
  int TxCount() const { return FTxCount.load(); }

private:
  bool StartFldigi();
  // PTT on, the TX delay, then Start (fldigi's transmit or tune).
  void KeyAndStart(const std::function<void()>& Start);
  void StartSender();

  TDigitalEngineHost& FHost;
  const QString FExePath;
  QString FModeName;
  QString FSubModeName;
  int FCarrier = 0;
  std::atomic<int> FTxCount{0};
  bool FStartingTx = false;
  std::unique_ptr<TGetFldigiThread> FPoll;
  std::unique_ptr<TSendFldigiThread> FSender;
};
