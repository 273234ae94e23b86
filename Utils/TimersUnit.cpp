/*
 * Drives the periodic and delayed work of the program from a set of timers: call look-ups, time
 * synchronisation, key and frequency polling, the solar index and the log backup. The constructor
 * sets the intervals and connects the handlers; StartTimers applies the settings and starts the
 * recurring timers, and StopTimers saves the frequency control state and ends timers and threads.
 * The handlers ask FQuestions and ActiveCall for the current state and mostly answer with signals,
 * leaving the work to the listeners. Internet requests and the backup copy run on threads owned
 * here, so replacing or stopping them waits for their end.
 */
#include "Utils/TimersUnit.h"

#include "Utils/FileUtils.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "platform/SqliteFiles.h"

#include <QDir>
#include <QFileInfo>

const QString cInetServiceQRZCOM = QStringLiteral("QRZ.com");
const QString cInetServiceQRZRU = QStringLiteral("QRZ.ru");
const QString cInetServiceHamQTH = QStringLiteral("HamQTH");
const QString cInetServiceEQSL = QStringLiteral("eQSL");
const QString cInetServiceClublog = QStringLiteral("Clublog");

namespace {

const QString MainFormSection = QStringLiteral("MainForm");
const QString BackupSection = QStringLiteral("BackupSetup");
const QString CallBookSection = QStringLiteral("CallBook");
constexpr int MinuteMs = 60000;
constexpr int LeftAlt = 0x10;
constexpr int RightAlt = 0x20;

// Not owned; the destructor of the registered object sets it back to null.
TTimersZelqo* GTimers = nullptr;

bool ReadMainBool(const QString& Section, const QString& Ident, bool Default)
{
  const TQZIniFile* ini = MainIniFile();
  return ini != nullptr ? ini->ReadBool(Section, Ident, Default) : Default;
}

int ReadMainInteger(const QString& Section, const QString& Ident, int Default)
{
  const TQZIniFile* ini = MainIniFile();
  return ini != nullptr ? ini->ReadInteger(Section, Ident, Default) : Default;
}

// A callbook service of the internet look-up: its identifier, its window
// and the main setting that inserts its data into the entry.
struct TInetService {
  const QString& Id;
  const char* FormName;
  const char* InsertData;
};

// Clublog is not in the table: it has no insert setting here and is requested apart from the
// configured order.
const TInetService InetServices[] = {
    {cInetServiceQRZCOM, "QRZCOMForm", "InsertDataFromQRZCOM"},
    {cInetServiceQRZRU, "QRZRUForm", "InsertDataFromQRZRU"},
    {cInetServiceHamQTH, "HamQTHForm", "InsertDataFromHamQTH"},
    {cInetServiceEQSL, "eQSLSearchForm", "InsertDataFromeQSLSearch"},
};

// Case is ignored, so "hamqth" in a setting finds HamQTH, and the caller goes on with the Id from
// the table. An unknown name gives null.
const TInetService* FindInetService(const QString& Id)
{
  for (const TInetService& service : InetServices) {
    if (service.Id.compare(Id, Qt::CaseInsensitive) == 0) {
      return &service;
    }
  }
  return nullptr;
}

// Restarts a stopped timer with its interval.
void Restart(QTimer& Timer)
{
  Timer.start();
}

}  // namespace

// The periodic copy of the open log, on a thread of its own so the main
// thread never waits for the disk; the online backup reads a consistent
// state of the file while the program keeps writing to it.
class TBackupCopyThread : public TThread {
public:
  TBackupCopyThread(const QString& SourceFile, const QString& DestFile) : FSourceFile(SourceFile), FDestFile(DestFile)
  {
  }
  ~TBackupCopyThread() override { TerminateAndWait(); }

  bool Succeeded() const { return FSucceeded; }
  QString DestFile() const { return FDestFile; }

protected:
  void Execute() override { FSucceeded = BackupDatabaseFileToFile(FSourceFile, FDestFile); }

private:
  const QString FSourceFile;
  const QString FDestFile;
  // Needs no lock: Execute writes it on the worker, and the end handler reads it on the main
  // thread only after Execute has returned.
  bool FSucceeded = false;
};

// Left Alt steps down and stops at 0 instead of wrapping round the unsigned value: with Step 1000,
// 14000000 gives 13999000 and 500 gives 0. Right Alt steps up. With both held, left wins; with
// neither, the frequency comes back unchanged.
quint64 SteppedTxFreq(quint64 FreqHz, int ModifierKeys, quint64 Step)
{
  if ((ModifierKeys & LeftAlt) != 0) {
    return FreqHz > Step ? FreqHz - Step : 0;
  }
  if ((ModifierKeys & RightAlt) != 0) {
    return FreqHz + Step;
  }
  return FreqHz;
}

bool TTimersZelqo::IsFormOpen(const QString& FormName) const
{
  return FQuestions != nullptr && FQuestions->IsFormOpen(FormName);
}

bool TTimersZelqo::ClublogWanted() const
{
  const TQZIniFile* view = ViewIniFile();
  return IsFormOpen(QStringLiteral("ClublogForm")) ||
         (view != nullptr &&
          view->ReadBool(QStringLiteral("ClublogForm"), QStringLiteral("AutoShowHideMenu_Checked"), false));
}

// One of three reasons is enough: the service's window is open, its saved auto-show option is set,
// or its data is to be inserted into the entry. The last counts only while the contest window is
// closed and the active call belongs to a QSO entry form.
bool TTimersZelqo::InetServiceWanted(const QString& FormName, const QString& InsertDataSetting) const
{
  if (IsFormOpen(FormName)) {
    return true;
  }
  const TQZIniFile* view = ViewIniFile();
  if (view != nullptr && view->ReadBool(FormName, QStringLiteral("AutoShowHideMenu_Checked"), false)) {
    return true;
  }
  return !IsFormOpen(QStringLiteral("ContestForm")) && ReadMainBool(CallBookSection, InsertDataSetting, false) &&
         ActiveCall().IsQSOEntryForm();
}

// Only the last suffix is replaced, so club.main.db becomes club.main.qzd2. The name carries no
// time, so each backup of a log in the same folder has the same target.
QString PeriodicBackupFileName(const QString& Folder, const QString& LogFile)
{
  return QDir(Folder).filePath(QFileInfo(LogFile).completeBaseName() + QStringLiteral(".qzd2"));
}

TTimersZelqo* TimersZelqo()
{
  return GTimers;
}

void SetTimersZelqo(TTimersZelqo* Timers)
{
  GTimers = Timers;
}

// The lambdas hold a reference to Timers, but the connections live as long as the active call, so
// Timers must still exist whenever these signals are sent.
void ConnectActiveCallToTimers(TTimersZelqo& Timers)
{
  TActiveCall& call = ActiveCall();
  QObject::connect(&call, &TActiveCall::StopLookUpTimersAsked, &call, [&Timers] {
    Timers.SearchInLocalBaseTimer.stop();
    Timers.SearchInInternetBaseTimer.stop();
  });
  QObject::connect(&call, &TActiveCall::StartLookUpTimersAsked, &call, [&Timers] {
    // Starting a running timer begins its interval again, so a burst of requests leads to one
    // look-up, 100 ms (local) and 3000 ms (internet) after the last request.
    Timers.SearchInLocalBaseTimer.start();
    Timers.SearchInInternetBaseTimer.start();
  });
  QObject::connect(&call, &TActiveCall::RunInternetLookUpAsked, &call,
                   [&Timers] { Timers.SearchInInternetBaseTimerTimer(); });
}

TTimersZelqo::TTimersZelqo()
{
  // Only intervals are set here; no timer runs yet. StartTimers replaces the values of
  // TimeSynchTimer and BackupTimer by the settings before starting them. 10800000 ms is three
  // hours.
  const std::pair<QTimer*, int> intervals[] = {
      {&SearchInInternetBaseTimer, 3000}, {&SearchInLocalBaseTimer, 100}, {&TimeSynchTimer, 1000},
      {&GrabFocusOnChangeFreqTimer, 100}, {&ShiftStateTimer, 100},        {&TrxControlTimer, 300},
      {&GetSolarIndexTimer, 10800000},    {&BackupTimer, 1000},
  };
  for (const auto& [timer, interval] : intervals) {
    timer->setInterval(interval);
  }
  QObject::connect(&SearchInInternetBaseTimer, &QTimer::timeout, [this] { SearchInInternetBaseTimerTimer(); });
  QObject::connect(&SearchInLocalBaseTimer, &QTimer::timeout, [this] { SearchInLocalBaseTimerTimer(); });
  QObject::connect(&TimeSynchTimer, &QTimer::timeout, [this] { TimeSynchTimerTimer(); });
  QObject::connect(&GrabFocusOnChangeFreqTimer, &QTimer::timeout, [this] { GrabFocusOnChangeFreqTimerTimer(); });
  QObject::connect(&ShiftStateTimer, &QTimer::timeout, [this] { ShiftStateTimerTimer(); });
  QObject::connect(&TrxControlTimer, &QTimer::timeout, [this] { TrxControlTimerTimer(); });
  QObject::connect(&GetSolarIndexTimer, &QTimer::timeout, [this] { GetSolarIndexTimerTimer(); });
  QObject::connect(&BackupTimer, &QTimer::timeout, [this] { BackupTimerTimer(); });
}

TTimersZelqo::~TTimersZelqo()
{
  if (GTimers == this) {
    GTimers = nullptr;
  }
}

void TTimersZelqo::StartTimers()
{
  const bool synch = ReadMainBool(QStringLiteral("Time"), QStringLiteral("Synch"), false);
  // The setting is in minutes: the default 15 gives 900000 ms.
  TimeSynchTimer.setInterval(ReadMainInteger(QStringLiteral("Time"), QStringLiteral("Interval"), 15) * MinuteMs);
  if (synch) {
    TimeSynchTimer.start();
    // Called directly so the first synchronisation does not wait a whole interval; the handler
    // starts the timer again itself.
    TimeSynchTimerTimer();
  }
  ShiftStateTimer.start();
  const TQZIniFile* view = ViewIniFile();
  TrxControlTag = view ? view->ReadInteger(MainFormSection, QStringLiteral("TrxControlTimer_Tag"), 1000) : 1000;
  if (view != nullptr && view->ReadBool(MainFormSection, QStringLiteral("TrxControlTimer_Enabled"), false)) {
    TrxControlTimer.start();
  }
  GetSolarIndexTimer.start();
  BackupTimer.setInterval(ReadMainInteger(BackupSection, QStringLiteral("BackupInterval"), 10) * MinuteMs);
  if (ReadMainBool(BackupSection, QStringLiteral("UseBackupInterval"), false)) {
    BackupTimer.start();
  }
}

void TTimersZelqo::StopTimers()
{
  SearchInInternetBaseTimer.stop();
  SearchInLocalBaseTimer.stop();
  FreeSearchInetThreadsList();
  TimeSynchTimer.stop();
  GrabFocusOnChangeFreqTimer.stop();
  ShiftStateTimer.stop();
  if (TQZIniFile* view = ViewIniFile()) {
    // Read before the timer is stopped below; after that the saved value would be false each time
    // and StartTimers would not resume it.
    view->WriteBool(MainFormSection, QStringLiteral("TrxControlTimer_Enabled"), TrxControlTimer.isActive());
    view->WriteInteger(MainFormSection, QStringLiteral("TrxControlTimer_Tag"), TrxControlTag);
  }
  TrxControlTimer.stop();
  GetSolarIndexTimer.stop();
  BackupTimer.stop();
  // A backup copy under way is finished, never cut off.
  FBackupThread.reset();
}

void TTimersZelqo::FreeSearchInetThreadsList()
{
  SearchInInternetBaseTimer.stop();
  if (!FInetSearchQueue) {
    return;
  }
  // Sent before the reset, which blocks until the request threads have ended, so listeners hear of
  // the wait beforehand.
  emit WaitLine(QStringLiteral("Free queue internet search"));
  FInetSearchQueue.reset();
}

TRunThreadsQueue& TTimersZelqo::RenewInetSearchQueue()
{
  FInetSearchQueue.reset();  // waits for the threads of the previous call
  FInetSearchQueue = std::make_unique<TRunThreadsQueue>();
  return *FInetSearchQueue;
}

void TTimersZelqo::SearchInInternetBaseTimerTimer()
{
  SearchInInternetBaseTimer.stop();
  const QString call = ActiveCall().Call();
  // With fewer than three characters, or while the program is not in asRunning, earlier requests
  // are ended and the listeners are told to clear their results.
  if (!IsAppRunning(AppState) || call.length() < 3) {
    FreeSearchInetThreadsList();
    emit LookUpCleared();
    return;
  }
  FillInetSearchQueue(call);
  emit InternetLookUpStarted(call);
}

void TTimersZelqo::FillInetSearchQueue(const QString& Call)
{
  QStringList wanted;
  for (const TInetService& service : InetServices) {
    if (InetServiceWanted(QString::fromLatin1(service.FormName), QString::fromLatin1(service.InsertData))) {
      wanted.append(service.Id);
    }
  }
  const bool clublog = ClublogWanted();
  // With nothing wanted the previous queue is left as it is; it is replaced only when there is
  // something to ask.
  if (wanted.isEmpty() && !clublog) {
    return;
  }
  FInetSearchQueue.reset();  // waits for the threads of the previous call
  FInetSearchQueue = std::make_unique<TRunThreadsQueue>();
  if (FQuestions == nullptr) {
    return;
  }
  const QStringList defaultOrder = {cInetServiceQRZCOM, cInetServiceQRZRU, cInetServiceHamQTH, cInetServiceEQSL};
  QStringList order;
  if (const TQZIniFile* ini = MainIniFile()) {
    ini->ReadClearList(CallBookSection, QStringLiteral("InetQueue"), order, &defaultOrder, true);
  } else {
    order = defaultOrder;
  }
  const bool toQueue = ReadMainBool(CallBookSection, QStringLiteral("UseInetQueue"), false);
  const bool showError = ReadMainBool(QStringLiteral("MainSetup"), QStringLiteral("ShowErrorInternet"), false);
  for (const QString& id : order) {
    // The configured order decides, and a wanted service missing from it gets no request. Names
    // that are unknown or not wanted are passed over.
    const TInetService* service = FindInetService(id);
    if (service == nullptr || !wanted.contains(service->Id)) {
      continue;
    }
    // Taken out once handled, so a name listed twice in the setting leads to one request.
    wanted.removeAll(service->Id);
    if (std::unique_ptr<TThread> thread = FQuestions->CreateRequestThread(service->Id, Call, showError)) {
      FInetSearchQueue->Add(std::move(thread), toQueue);
    }
  }
  if (clublog) {
    if (std::unique_ptr<TThread> thread = FQuestions->CreateRequestThread(cInetServiceClublog, Call, showError)) {
      // Not queued whatever the setting says, so it runs beside the others and does not hold them
      // up.
      FInetSearchQueue->Add(std::move(thread), false);
    }
  }
}

void TTimersZelqo::SearchInLocalBaseTimerTimer()
{
  // Returns without stopping the timer, so the look-up is tried again every 100 ms until the
  // program is running.
  if (!IsAppRunning(AppState)) {
    return;
  }
  SearchInLocalBaseTimer.stop();
  emit LocalLookUpDue(ActiveCall().Call());
}

void TTimersZelqo::TimeSynchTimerTimer()
{
  // Stopped while the listeners work, so a slow one is not called again meanwhile; the next
  // interval counts from the end of this call.
  TimeSynchTimer.stop();
  const TQZIniFile* ini = MainIniFile();
  const QString server =
      ini ? ini->ReadString(QStringLiteral("Time"), QStringLiteral("URLServer"), QString()) : QString();
  emit TimeSyncDue(server);
  Restart(TimeSynchTimer);
}

void TTimersZelqo::GrabFocusOnChangeFreqTimerTimer()
{
  GrabFocusOnChangeFreqTimer.stop();
  // Outside asRunning the request is dropped, not put off, as the timer is already stopped.
  if (IsAppRunning(AppState)) {
    emit FocusDue();
  }
}

void TTimersZelqo::ShiftStateTimerTimer()
{
  ShiftStateTimer.stop();
  const int state = FQuestions != nullptr ? FQuestions->ModifierKeys() : 0;
  // Polled every 100 ms but reported only on a change. Without FQuestions the state counts as 0,
  // so keys held before are reported as released.
  if (state != FLastShiftState) {
    FLastShiftState = state;
    emit ShiftStateChanged(state);
  }
  Restart(ShiftStateTimer);
}

void TTimersZelqo::TrxControlTimerTimer()
{
  TrxControlTimer.stop();
  if (FQuestions != nullptr) {
    const quint64 freq = FQuestions->TxFreq();
    // While a key is held, each tick steps once from the frequency just read, about every 300 ms.
    // A negative TrxControlTag becomes a step of 0, which leaves the frequency unchanged and sends
    // nothing.
    const quint64 stepped =
        SteppedTxFreq(freq, FQuestions->ModifierKeys(), static_cast<quint64>(qMax(TrxControlTag, 0)));
    if (stepped != freq) {
      emit TxFreqStepped(stepped);
    }
  }
  Restart(TrxControlTimer);
}

void TTimersZelqo::GetSolarIndexTimerTimer()
{
  emit SolarIndexDue();
}

bool TTimersZelqo::BackupRunning() const
{
  // A finished thread not yet freed does not count. A copy whose failure message is still open
  // does, because Finished turns true only after the end handler.
  return FBackupThread && !FBackupThread->Finished();
}

void TTimersZelqo::BackupTimerTimer()
{
  const QString logFile = FQuestions != nullptr ? FQuestions->OpenLogFile() : QString();
  // FreeThreadIfFinished also frees the thread of the last copy, so FBackupThread is empty
  // whenever the code goes on.
  if (logFile.isEmpty() || !FreeThreadIfFinished(FBackupThread)) {
    return;  // no log, or the previous copy is still being written
  }
  const TQZIniFile* ini = MainIniFile();
  QString folder = ini ? ini->ReadString(BackupSection, QStringLiteral("DirDatabaseBackup"), QString()) : QString();
  if (folder.isEmpty()) {
    folder = DataFolder();
  }
  if (ForceFolder(folder) == 2) {
    MSG(QStringLiteral("Can not create directory:\r\n") + folder, QStringLiteral("Backup log base error!"),
        mbOK | mbIconError);
    return;
  }
  const QString dest = PeriodicBackupFileName(folder, logFile);
  // With the log's own folder as backup folder the copy would be the open
  // log itself: refused, and said once per log.
  const QString logPath = QFileInfo(logFile).canonicalFilePath();
  // Canonical paths also see through links. They are empty for a file that does not exist, so a
  // first backup passes, and the isEmpty test keeps two empty paths from counting as equal. A log
  // /logs/a.qzd2 with backup folder /logs is refused.
  if (!logPath.isEmpty() && QFileInfo(dest).canonicalFilePath() == logPath) {
    if (FSelfBackupReported != logFile) {
      FSelfBackupReported = logFile;
      MSG(QStringLiteral("The backup folder is the folder of the open log; the backup would overwrite the log "
                         "itself:\r\n") +
              dest + QStringLiteral("\r\nChoose another backup folder."),
          QStringLiteral("Backup log base error!"), mbOK | mbIconError);
    }
    return;
  }
  FBackupThread = std::make_unique<TBackupCopyThread>(logFile, dest);
  // Set before Start, so even a very short copy finds its handler. The cast holds because the
  // derived destructor waits for the thread, so the object is still whole when the handler runs.
  FBackupThread->SetOnTerminate([](TThread* Sender) {
    auto* thread = static_cast<TBackupCopyThread*>(Sender);
    if (!thread->Succeeded()) {
      MSG(QStringLiteral("Cannot copy Database to file: ") + thread->DestFile(), QStringLiteral("Error copy Database!"),
          mbOK | mbIconError);
    }
  });
  FBackupThread->Start();
}
