#pragma once
// `TTimersZelqo`, the main program's program-wide periodic jobs: the look-up
// of the active call in internet callbooks and in local lists, time
// synchronisation, the focus after a frequency change, the watch of the
// keyboard modifiers, stepping the transmit frequency with held Alt keys,
// fetching the solar index and the periodic log backup. Every handler runs on
// the main thread; most stop their own timer first and restart it at the
// end, so a slow handler never stacks up ticks. The backup copy some time
// after the last save is the log base's own activity timer (logstore).
// What the jobs ask of higher layers they ask through the TTimersQuestions
// handed in once; what they want done they emit as signals, which the main
// program connects. Main thread only.

#include "Utils/ThreadHelper.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class TQZIniFile;

// The callbook services of the internet look-up, as stored in the ordered
// list CallBook/InetQueue of the main settings.
extern const QString cInetServiceQRZCOM;
extern const QString cInetServiceQRZRU;
extern const QString cInetServiceHamQTH;
extern const QString cInetServiceEQSL;
extern const QString cInetServiceClublog;

// What the timers ask of the program. Without it no window is open, no
// look-up thread is made, no modifier key is held, no log is open and the
// transmit frequency is not stepped.
class TTimersQuestions {
public:
  virtual ~TTimersQuestions() = default;
  // True when the window of that name ("QRZCOMForm", "ContestForm", ...) is
  // open.
  virtual bool IsFormOpen(const QString& FormName) const = 0;
  // A request thread of Service for Call, created suspended; null when the
  // service cannot ask (no login or password).
  virtual std::unique_ptr<TThread> CreateRequestThread(const QString& Service, const QString& Call, bool ShowError) = 0;
  // The modifier-key bits (0x10 left Alt, 0x20 right Alt, ...).
  virtual int ModifierKeys() const = 0;
  // The active radio's transmit frequency in Hz.
  virtual quint64 TxFreq() const = 0;
  // The open log database file; empty when none is open.
  virtual QString OpenLogFile() const = 0;
};

// The transmit frequency after one step of TrxControlTimer: the left Alt key
// (0x10) lowers it by Step Hz, never below 0 Hz; else the right Alt key
// (0x20) raises it; else it stays.
quint64 SteppedTxFreq(quint64 FreqHz, int ModifierKeys, quint64 Step);

// The copy the periodic backup makes of LogFile in Folder: Folder + its name
// without folder and extension + ".qzd2".
QString PeriodicBackupFileName(const QString& Folder, const QString& LogFile);

class TBackupCopyThread;

class TTimersZelqo : public QObject {
  Q_OBJECT

public:
  TTimersZelqo();
  ~TTimersZelqo() override;
  TTimersZelqo(const TTimersZelqo&) = delete;
  TTimersZelqo& operator=(const TTimersZelqo&) = delete;

  // Questions must outlive its use; null takes it back.
  void SetQuestions(TTimersQuestions* Questions) { FQuestions = Questions; }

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

signals:
  // ---- Internet look-up
  // The call is too short or the program not running: the results shown by
  // the callbook windows are cleared.
  void LookUpCleared();
  // The look-up of Call started: the DX news, spot search and QSL-manager
  // search windows follow it.
  void InternetLookUpStarted(const QString& Call);
  // A line for the start-up or wait window ("Free queue internet search").
  void WaitLine(const QString& Line);
  // ---- Local look-up: previous QSOs, service users, club members.
  void LocalLookUpDue(const QString& Call);
  // ---- Focus, modifier keys, the transmit frequency
  void FocusDue();
  void ShiftStateChanged(int ShiftState);
  // The held Alt keys stepped the active radio's transmit frequency.
  void TxFreqStepped(quint64 FreqHz);
  // ---- Time, solar index
  void TimeSyncDue(const QString& Server);
  void SolarIndexDue();

private:
  bool IsFormOpen(const QString& FormName) const;
  // Whether the internet look-up asks the service whose window is FormName:
  // the window is open, or its AutoShowHideMenu_Checked view setting is set, or
  // (no contest window, InsertDataSetting of CallBook in the main settings, and
  // the active call belongs to the QSO entry or the contest window).
  bool InetServiceWanted(const QString& FormName, const QString& InsertDataSetting) const;
  bool ClublogWanted() const;
  void FillInetSearchQueue(const QString& Call);

  TTimersQuestions* FQuestions = nullptr;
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
