#pragma once
// `TRig`, the system's own serial CAT engine (back end 1, "RovAD"): one radio
// on a serial port, driven by the rig description file its settings name.
// The main thread creates it (the port opened and the file loaded there, so
// errors show at once), starts it, queues set commands and frees it. The
// engine thread owns the port: it sends the init commands, then polls the
// status commands forever and sends the queued set commands, in the order
// they were queued, in the pauses. A reply that changes the radio's state
// is stored in a snapshot that the main thread reads under a lock, and the
// radio's atomic `CATParamsChanged` flag is raised; the engine never calls
// the main thread. A silent, slow or garbled radio costs only time on the
// engine thread, and closing cuts any wait short.

#include "station/ComPort.h"
#include "station/RigReply.h"

#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class TQZIniFile;

// The port and poll settings of the engine (section RIGSetup of the radio's
// CAT\Rig<n>.ini), with their defaults; the back-end setup dialog shows
// these same defaults.
struct TRigSettings {
  QString Radio = QStringLiteral("None");  // the rig description file, without ".ini"
  QString COMPort;
  TBaudRate BaudRate = br9600;
  TByteSize ByteSize = bs8;
  TParity Parity = ptNONE;
  TStopbits StopBits = sb1BITS;
  TDTRFlowControl DTRControl = dtrDisable;
  TRTSFlowControl RTSControl = rtsDisable;
  int Timeout = 4000;                   // ms for a reply
  int SetCommandPollInterval = 500;     // ms after each set command
  int StatusCommandPollInterval = 500;  // ms after each status command
  bool NoStatusCommands = false;        // no polling: init and set commands only
  bool CheckSetAnswer = true;           // set commands wait for their replies
};

// The settings as stored; a number that cannot be read shows the settings
// store's box and, like an ordinal out of range, gives the default.
TRigSettings ReadRigSettings(const TQZIniFile& CATSetupFile);

// The set commands waiting for the engine thread, oldest first. Any thread.
class TSafeSetCommandArray {
public:
  void Add(const TRigCommand& SetCommand, qint64 Value);
  int GetCount() const;
  // The oldest entry, removed; false when there is none.
  bool GetCommand(TRigCommand& SetCommand, qint64& Value);

private:
  struct TEntry {
    TRigCommand Command;
    qint64 Value = 0;
  };
  mutable std::mutex FLock;
  std::deque<TEntry> FEntries;
};

// Where the engines' trace goes (the CAT test window); unset, no trace text
// is made. Texts come from engine threads.
using TRigTrace = std::function<void(int TrxNumber, const QString& Text)>;
void SetRigTrace(TRigTrace Trace);

class TRig : public TThread {
public:
  // Reads the settings and opens the radio (Init); ShowErrors lets a port
  // that cannot be opened be reported. The thread waits for Start, which
  // only an active engine may be given. CATParamsChanged is the radio's flag
  // and must outlive the engine.
  TRig(const TQZIniFile& CATSetupFile, bool ShowErrors, int TrxNumber, std::atomic<bool>& CATParamsChanged);
  ~TRig() override;

  bool Active() const { return FActive; }
  bool Connected() const { return FCPort.Connected(); }
  // The serial port's name and descriptor (-1 while closed), for a CW or
  // PTT line on its control lines.
  QString PortName() const { return FCPort.PortName(); }
  int PortHandle() const { return FCPort.Handle(); }
  quint32 ReadableParams() const { return FRigCommands ? FRigCommands->ReadableParams : 0; }
  quint32 WriteableParams() const { return FRigCommands ? FRigCommands->WriteableParams : 0; }
  // The radio's state as the engine last read it.
  TRigData RigData() const;
  // Asks the thread to end after its current step.
  void CloseRadio() { Terminate(); }

  // ---- Set commands: each only queues; none waits for the radio. A call
  // whose command the rig file does not have does nothing.
  // pmFreq when the file has it, else VFO A or B by the current VFO.
  void SetFreq(quint64 Value);
  // pmFreqA (pmFreqB), else pmFreq.
  void SetFreqA(quint64 Value);
  void SetFreqB(quint64 Value);
  void SetPitch(qint32 Value);
  void SetRitOffset(qint32 Value);
  void SetRit0(bool Value);
  // Bit is the parameter bit of the command (a VFO, split, RIT, XIT,
  // transmit or mode bit); any other value does nothing.
  void SetVfo(quint32 Bit);
  void SetSplit(quint32 Bit);
  void SetRit(quint32 Bit);
  void SetXit(quint32 Bit);
  void SetTx(quint32 Bit);
  void SetMode(quint32 Bit);
  // Command as hex pairs after "$" (dots and blanks allowed between them)
  // or as its own bytes; a reply of ReplyLength bytes or up to ReplyEnd is
  // awaited when either is given.
  void CustomCommandToCOMPort(const QByteArray& Command, int ReplyLength, const QByteArray& ReplyEnd);
  bool IsSendQueueEmpty() const { return FSafeSetCommandArray.GetCount() == 0; }

  // The folder of the rig description files; empty restores the default,
  // Rigs/ in the program folder.
  static void SetRigsFolder(const QString& Folder);
  static QString RigsFolder();

protected:
  void Execute() override;
  void TerminateRequested() override;

private:
  bool Init(const TQZIniFile& CATSetupFile);
  bool OpenPort();
  bool LoadRigCommands();
  void ShowStartError(const QString& Reason) const;
  void SendInitCommands();
  void PollStatus(const TRigCommand& Command);
  void SendQueuedCommands();
  void SendSetCommand(const TRigCommand& Command, qint64 Value);
  bool SetCommandBytes(const TRigCommand& Command, qint64 Value, QByteArray& Bytes) const;
  TReplyVerdict Exchange(const QByteArray& Bytes, const TRigCommand& Command, TRigData* State);
  void WriteCommand(const QByteArray& Bytes);
  void WaitStatusPause();
  void Pause(int Milliseconds);
  // Queues the set command of Param with Value; false when the file has none.
  bool QueueSetCommand(TRigParam Param, qint64 Value);
  void QueueCommand(const TRigCommand& Command, qint64 Value);
  // Queues the command of Bit when it is one of First .. Last.
  void QueueBitCommand(quint32 Bit, TRigParam First, TRigParam Last);
  bool Tracing() const;
  void Trace(const QString& Text) const;
  void TraceBytes(const char* What, const QByteArray& Bytes) const;
  void TraceState(const TRigData& State) const;

  const int FTrxNumber;
  std::atomic<bool>& FCATParamsChanged;
  const bool FShowErrors;
  TRigSettings FSettings;
  bool FActive = false;
  bool FNoStatusCommands = false;
  std::unique_ptr<TRigCommands> FRigCommands;
  TComPort FCPort;
  TSafeSetCommandArray FSafeSetCommandArray;
  TEvent FQueued;  // a set command was queued, or the end was asked for
  TEvent FStop{true};
  // The engine thread's own view of the radio, and the snapshot it hands
  // to the main thread under FDataLock.
  TRigData FState;
  mutable std::mutex FDataLock;
  TRigData FData;
};
