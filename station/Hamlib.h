#pragma once
// `THamlib`, the CAT back end of a radio served by Hamlib's rigctld (CAT type
// 4), and `THamlibThread`, its reader. In local mode the back end starts its
// own rigctld child with the radio's serial settings (radio 1 on port 4532,
// radio 2 on 4534) and ends only that child; in network mode it reaches a
// rigctld elsewhere. The reader thread owns the socket: it connects (and
// reconnects after any socket error or time-out, waiting 0.5 s doubling to
// 10 s), polls frequency, mode, PTT and split (with the transmit frequency
// while split is on; a radio that cannot tell split is not asked again on
// that link), pairs each request with its whole reply, and sends the queued
// commands in the pauses. It stores readings in the back end's state, read
// by the main thread as a snapshot under a lock, and raises the radio's
// atomic `CATParamsChanged` flag; it never calls the main thread. The main
// thread creates, queues and destroys; destroying sends what is still queued
// and releases PTT before the link closes.

#include "Utils/ThreadHelper.h"
#include "station/ChildProgram.h"
#include "station/HamlibProtocol.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class TQZIniFile;
class THamlib;

// The link to rigctld as the reader thread last found it.
enum THamlibLink : quint8 { hlConnecting, hlUp, hlDown };

class THamlibThread : public TThread {
public:
  // Starts at once.
  explicit THamlibThread(THamlib& Owner);
  ~THamlibThread() override;

  // Asks the thread to send what is queued, release PTT and end, within
  // CloseFlushMs; wakes it.
  void Close();
  // Wakes a waiting thread (a command was queued).
  void Wake();

  static constexpr int FirstRetryMs = 500;
  static constexpr int MaxRetryMs = 10000;
  static constexpr int CloseFlushMs = 1000;

protected:
  void Execute() override;
  void TerminateRequested() override { Wake(); }

private:
  bool Connect();
  void Disconnect();
  bool PollStep();
  bool SendQueued();
  void ReleaseOnClose();
  bool SendCommand(const QByteArray& Line, THamlibRequest Request);
  bool Exchange(const QByteArray& Line, THamlibRequest Request, QList<QByteArray>& Lines);
  bool SendLine(const QByteArray& Line, qint64 Deadline);
  bool Stopping() const;
  qint64 Deadline(qint64 TimeoutMs) const;
  void WaitForWake(qint64 TimeoutMs);
  void Pause(qint64 TimeoutMs);

  THamlib& FHamlib;
  int FSocket = -1;
  int FWakeFd = -1;
  int FStatusStep = 0;
  bool FSplitReadable = true;  // the radio answers "s" with its split state
  bool FPttKeyed = false;      // the last PTT command sent was "T 1"
  std::atomic<bool> FClosing{false};
  std::atomic<qint64> FCloseDeadline{0};
  THamlibReplyReader FReader;
};

class THamlib {
public:
  // Reads the settings (section RIGSetup of CATSetupFile), starts rigctld in
  // local mode and the reader; CATParamsChanged is the radio's flag and must
  // outlive the back end.
  THamlib(TQZIniFile& CATSetupFile, int TrxNumber, std::atomic<bool>& CATParamsChanged);
  ~THamlib();
  THamlib(const THamlib&) = delete;
  THamlib& operator=(const THamlib&) = delete;

  // False when local mode could not start rigctld.
  bool Active() const { return FActive; }
  // Queues one rigctld command line, without its line end. "F ", "M ", "T "
  // and "b " commands are sent as they are; any other (typed) command in
  // rigctld's extended form, so the end of its reply is known.
  void AddCommandToHamlib(const QString& Command);
  void CWMacros(const QString& Macros);
  THamlibData HamlibData() const;
  THamlibLink Link() const { return FLink.load(); }
  int TrxNumber() const { return FTrxNumber; }

  // rigctld of local mode: Program (searched on PATH when it has no folder);
  // empty restores the default, the program folder's Hamlib/rigctld when it
  // exists, else "rigctld".
  static void SetRigctldProgram(const QString& Program);
  static QString RigctldProgram();

  bool UseNetwork = false;
  QString NetAddress;
  quint16 NetPort = 0;
  QString TranceiverName;
  int StatusCommandPollInterval = 500;
  int SetCommandPollInterval = 500;
  int Timeout = 5000;
  bool NoStatusCommands = false;
  bool CWviaHamlib = false;

private:
  friend class THamlibThread;
  struct TQueued {
    QByteArray Line;
    THamlibRequest Reply;
  };

  bool Init(TQZIniFile& CATSetupFile);
  bool StartLocalRigctld(TQZIniFile& CATSetupFile);
  // Reader side.
  bool TakeCommand(TQueued& Command);
  bool HasCommands() const;
  void ApplyReply(THamlibRequest Request, const QList<QByteArray>& Lines);
  void SetLink(THamlibLink Link);

  const int FTrxNumber;
  std::atomic<bool>& FCATParamsChanged;
  bool FActive = false;
  TChildProgram FRigctld;
  mutable std::mutex FLock;  // guards FData and FCommands
  THamlibData FData;
  std::deque<TQueued> FCommands;
  std::atomic<THamlibLink> FLink{hlConnecting};
  std::unique_ptr<THamlibThread> ReadThread;
};
