#pragma once
// `TTimersZelqo`, the main program's program-wide periodic jobs: the look-up
// of the active call in internet callbooks and in local lists, time
// synchronisation, the focus after a frequency change, the watch of the
// keyboard modifiers, stepping the transmit frequency with held Alt keys,
// fetching the solar index and the periodic log backup. Every handler runs on
// the main thread; most stop their own timer first and restart it at the
// end, so a slow handler never stacks up ticks. The backup copy some time
// after the last save is the log base's own activity timer (logstore).
// What the jobs reach in higher layers comes in through TimersHooks(); an
// empty hook is skipped. Main thread only.

#include "Utils/ThreadHelper.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class TQZIniFile;

// The callbook services of the internet look-up, as stored in the ordered
// list CallBook/InetQueue of the main settings.
extern const QString cInetServiceQRZCOM;
extern const QString cInetServiceQRZRU;
extern const QString cInetServiceHamQTH;
extern const QString cInetServiceEQSL;
extern const QString cInetServiceClublog;

struct TTimersHooks {
  // ---- Internet look-up
  // True when the window of that name ("QRZCOMForm", "ContestForm", ...) is
  // open.
  std::function<bool(const QString& FormName)> IsFormOpen;
  // The results shown by the five callbook windows are cleared.
  std::function<void()> ClearCallbookWindows;
  // A request thread of Service for Call, created suspended; null when the
  // service cannot ask (no login or password).
  std::function<std::unique_ptr<TThread>(const QString& Service, const QString& Call, bool ShowError)>
      CreateRequestThread;
  // The DX news, spot search and QSL-manager search windows get the call.
  std::function<void(const QString& Call)> HandCallToSearchWindows;
  // "Free queue internet search" in the start-up or wait window.
  std::function<void(const QString& Line)> AddWaitLine;

  // ---- Local look-up: previous QSOs, service users, club members.
  std::function<void(const QString& Call)> SearchInLocalBase;

  // ---- Focus, modifier keys, the transmit frequency
  std::function<void()> GrabFocus;
  // The modifier-key bits (0x10 left Alt, 0x20 right Alt, ...).
  std::function<int()> ModifierKeys;
  std::function<void(int ShiftState)> ShiftStateChanged;
  // The active radio's transmit frequency in Hz.
  std::function<quint64()> TxFreq;
  std::function<void(quint64 FreqHz)> SetTxFreq;

  // ---- Time, solar index, backup
  std::function<void(const QString& Server)> SynchronizeTime;
  std::function<void()> FetchSolarIndex;
  // The open log database file; empty when none is open.
  std::function<QString()> OpenLogFile;
};
TTimersHooks& TimersHooks();

// The transmit frequency after one step of TrxControlTimer: the left Alt key
// (0x10) lowers it by Step Hz, never below 0 Hz; else the right Alt key
// (0x20) raises it; else it stays.
quint64 SteppedTxFreq(quint64 FreqHz, int ModifierKeys, quint64 Step);

// Whether the internet look-up asks the service whose window is FormName:
// the window is open, or its AutoShowHideMenu_Checked view setting is set, or
// (no contest window, InsertDataSetting of CallBook in the main settings, and
// the active call belongs to the QSO entry or the contest window).
bool InetServiceWanted(const QString& FormName, const QString& InsertDataSetting);

// The copy the periodic backup makes of LogFile in Folder: Folder + its name
// without folder and extension + ".qzd2".
QString PeriodicBackupFileName(const QString& Folder, const QString& LogFile);

class TBackupCopyThread;

class TTimersZelqo {
public:
  TTimersZelqo();
  ~TTimersZelqo();
  TTimersZelqo(const TTimersZelqo&) = delete;
  TTimersZelqo& operator=(const TTimersZelqo&) = delete;

  void StartTimers();
  void StopTimers();
  void FreeSearchInetThreadsList();

  QTimer SearchInInternetBaseTimer;
  QTimer SearchInLocalBaseTimer;
  QTimer TimeSynchTimer;
  QTimer GrabFocusOnChangeFreqTimer;
  QTimer ShiftStateTimer;
  QTimer TrxControlTimer;
  QTimer GetSolarIndexTimer;
  QTimer BackupTimer;
  // The frequency step of TrxControlTimer in Hz.
  int TrxControlTag = 1000;

  void SearchInInternetBaseTimerTimer();
  void SearchInLocalBaseTimerTimer();
  void TimeSynchTimerTimer();
  void GrabFocusOnChangeFreqTimerTimer();
  void ShiftStateTimerTimer();
  void TrxControlTimerTimer();
  void GetSolarIndexTimerTimer();
  void BackupTimerTimer();

  TRunThreadsQueue* InetSearchQueue() const { return FInetSearchQueue.get(); }
  // Frees the look-up runner, which stops every look-up still running or
  // waiting, and makes a new one (a callbook window's own search).
  TRunThreadsQueue& RenewInetSearchQueue();
  // True while a periodic backup copy is being written.
  bool BackupRunning() const;

private:
  void FillInetSearchQueue(const QString& Call);

  std::unique_ptr<TRunThreadsQueue> FInetSearchQueue;
  std::unique_ptr<TBackupCopyThread> FBackupThread;
  int FLastShiftState = -1;
  // The log whose backup folder was found to be its own folder, reported
  // once.
  QString FSelfBackupReported;
};

// The program's timers object, created by the main program at start-up
// (null before and in tests that make their own).
TTimersZelqo* TimersZelqo();
void SetTimersZelqo(TTimersZelqo* Timers);
// Connects the active call's look-up signals to Timers.
void ConnectActiveCallToTimers(TTimersZelqo& Timers);
