#pragma once
// `TFlrig`, the CAT back end of a radio served by flrig's XML-RPC server on
// the local host (CAT type 5), and `TFlrigThread`, its poller. The back end
// can start flrig as its own child (and end only that child on request);
// the poller keeps one connection, reads VFO, VFO A, VFO B, mode and PTT in
// turn and sends the queued commands after each call. A lost connection is
// reopened with a growing pause and reported once in the messages window;
// closing sends what is still queued.
// Readings are stored under a lock and announced through the radio's
// atomic `CATParamsChanged` flag; the poller never calls the main thread.

#include "Utils/ThreadHelper.h"
#include "station/ChildProgram.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class TQZIniFile;
class TFlrig;

struct TFlrigData {
  quint64 Freq = 14000000, FreqA = 14000000, FreqB = 14000000;
  QString Mode;
  quint32 ModeInt = 0x1;
  quint32 Tx = 0x1;
};

class TFlrigThread : public TThread {
public:
  // Starts at once.
  explicit TFlrigThread(TFlrig& Owner);
  ~TFlrigThread() override;

  static constexpr int CallPauseMs = 50;
  static constexpr int FirstRetryMs = 100;
  static constexpr int MaxRetryMs = 5000;
  static constexpr int ConnectTimeoutMs = 1000;

protected:
  void Execute() override;

private:
  bool Connect();
  void Disconnect();
  bool PollRound();
  // One call on the kept connection: the reply's value as UTF-8; false when
  // the connection failed.
  bool Call(const QString& Method, const QString& Params, QByteArray& Value);
  bool Exchange(const QByteArray& Request, QByteArray& Value);
  bool SendQueued();
  void FlushQueued();
  void PauseMs(int Milliseconds);

  TFlrig& FFlrig;
  int FSocket = -1;
};

class TFlrig {
public:
  // Reads the settings (section with the empty name of CATSetupFile), starts
  // flrig when asked and the poller when active. CATParamsChanged is the
  // radio's flag and must outlive the back end. Main thread.
  TFlrig(TQZIniFile& CATSetupFile, int TrxNumber, std::atomic<bool>& CATParamsChanged);
  ~TFlrig();
  TFlrig(const TFlrig&) = delete;
  TFlrig& operator=(const TFlrig&) = delete;

  bool Active() const { return FActive; }
  int TrxNumber() const { return FTrxNumber; }
  quint16 Port() const { return FPort; }
  // The process this back end started; 0 when none.
  pid_t PID() const { return FPID; }

  // Queues "Command=Value"; at most MaxQueued wait, and a full queue drops
  // its oldest command that is not a PTT command.
  void AddCommandToFlrig(const QString& Command, const QString& Value);
  // Takes the oldest line split at its first "="; false when the queue is
  // empty (both empty then, as for a line without "=").
  bool GetCommandToFlrig(QString& Command, QString& Value);
  TFlrigData FlrigData() const;
  // True while the poller has a working connection.
  bool LinkUp() const { return FLinkUp.load(); }

  QString IntToMode(quint32 ModeInt) const;
  static quint32 ModeToInt(const QString& Mode);

  static constexpr int MaxQueued = 10;
  static constexpr int StartWaitMs = 10000;
  static constexpr int CloseWaitMs = 5000;

  QString TranceiverName;

private:
  friend class TFlrigThread;

  bool StartFlrig(const QString& Path);
  // Poller side.
  void StoreFrequency(quint64 TFlrigData::*Field, const QByteArray& Value);
  void StoreMode(const QByteArray& Value);
  void StorePtt(const QByteArray& Value);
  void SetLinkUp(bool Up);

  const int FTrxNumber;
  std::atomic<bool>& FCATParamsChanged;
  bool FActive = false;
  pid_t FPID = 0;
  quint16 FPort = 12345;
  QString FDigMode, FDigModeR;
  bool FCloseFlrig = false;
  TChildProgram FProgram;
  mutable std::mutex FLock;  // guards FData and FCommands
  TFlrigData FData;
  std::deque<QString> FCommands;
  std::atomic<bool> FLinkUp{false};
  bool FLinkReported = false;  // poller only: the lost link was told
  std::unique_ptr<TFlrigThread> ReadThread;
};

// The process whose executable is Path (resolved); 0 when none runs.
pid_t FindRunningProgram(const QString& Path);
