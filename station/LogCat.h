#pragma once
// The CAT and PTT emulation for other programs. `TLogCatThread` answers on a
// serial port as a Kenwood-style radio (LogCatCommands.h) that mirrors one
// of the two radios and passes the other program's commands on to it;
// `TLogPttThread` keys that radio while the other program raises its PTT
// line (seen here as CTS or DSR). The main form starts and stops both on the
// main thread (StartLogCatAndPtt, StopLogCatAndPtt); each thread blocks in
// its port wait until its Close call wakes it. The radio pair is touched on
// the main thread only: the threads read and command the served radio
// through the guarded hand-off, which is skipped while the program is not
// running. What the other program sends can never hang or grow the
// logbook: a command still waiting for its ";" is kept to 256 bytes.

#include "station/ComPort.h"
#include "station/LogCatCommands.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The other program's PTT line: its RTS arrives here as CTS, its DTR as DSR.
enum TPTTControl : quint8 { pttRTS, pttDTR };

// The wait for a change of a port's modem lines, a seam of its own because
// pseudo-terminals have no modem lines to wait on.
class TModemLineWait {
public:
  virtual ~TModemLineWait() = default;
  // Blocks until one of Lines (TIOCM_CTS, TIOCM_DSR) changes, giving true
  // and the lines now up in Status, or until Wake, giving false.
  virtual bool WaitForChange(int Lines, int& Status) = 0;
  // Ends the current wait and every later one; any thread.
  virtual void Wake() = 0;
};

// The wait on the modem lines of the tty Fd, which the caller keeps open.
std::unique_ptr<TModemLineWait> MakeTtyModemLineWait(int Fd);

// A manual-reset event that a thread's port wait polls beside its port.
class TPortWakeEvent {
public:
  TPortWakeEvent();
  ~TPortWakeEvent();
  TPortWakeEvent(const TPortWakeEvent&) = delete;
  TPortWakeEvent& operator=(const TPortWakeEvent&) = delete;
  void SetEvent();
  int Fd() const { return FFd; }

private:
  int FFd;
};

class TLogCatThread : public TThread {
public:
  // Opens the port of the view's LogCATSetup and starts serving RadioNumber
  // (2 radio 2, else radio 1); a port that cannot be opened is reported and
  // the thread ends at once.
  explicit TLogCatThread(int RadioNumber);
  ~TLogCatThread() override;
  void CloseLogCat();
  // Runs the set command in FGetCommand on the served radio and leaves its
  // answer there. Main thread, through the hand-off.
  void DoSetCommand();

protected:
  void Execute() override;
  void TerminateRequested() override;

private:
  bool ReadWaiting();
  void HandleBuffer();
  void HandleCommand();
  void RunSetCommand();
  void ReadRadioState();
  void Answer(const QByteArray& Text);

  const int FRadioNumber;
  std::unique_ptr<TComPort> FPort;
  QByteArray FGetCommand;
  QByteArray FBuffer;  // received bytes kept until a command's ";"
  TLogCatRadioState FState;
  TPortWakeEvent ReadOL;
};

class TLogPttThread : public TThread {
public:
  // Opens the port of the view's LogPTTSetup and watches its line for
  // RadioNumber; Wait replaces the wait on the port's modem lines.
  explicit TLogPttThread(int RadioNumber, std::unique_ptr<TModemLineWait> Wait = nullptr);
  ~TLogPttThread() override;
  void CloseLogPTT();

protected:
  void Execute() override;
  void TerminateRequested() override;

private:
  const int FRadioNumber;
  std::unique_ptr<TComPort> FPort;
  TPTTControl Control = pttRTS;
  std::unique_ptr<TModemLineWait> ReadOL;
};

// Stops both threads, then starts those the view's settings ask for; the
// served radio tells the start-up window of each (StartupLine).
void StartLogCatAndPtt();
// Closes and frees each running thread, waiting for its end.
void StopLogCatAndPtt();
// The running threads, null when none.
TLogCatThread* LogCatThread();
TLogPttThread* LogPttThread();
