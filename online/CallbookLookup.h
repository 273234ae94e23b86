#pragma once
// What every online callbook look-up shares: the per-service state (last
// request time and session key under one mutex, a replaceable clock), the
// wait for the service's request interval, the look-up thread base with its
// break flag and hand-offs to the main thread, and the copy of a result into
// the QSO entry. A look-up reaches its window and the QSO entry through the
// interfaces it is built with; threads call them only inside their
// main-thread hand-offs.

#include "Utils/ThreadHelper.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// The log fields a callbook result may fill (QSO entry field indices).
enum TCallbookField : int {
  cbfName = 11,
  cbfQTH = 12,
  cbfVia = 14,
  cbfWWLoc = 16,
  cbfIOTA = 20,
  cbfEMail = 21,
  cbfState = 67,
  cbfCounty = 68,
};

// What a look-up found for one call, for the QSO entry and the log.
struct TCallbookValues {
  QString Name, QTH, Via, State, County, WWLoc, EMail, IOTA;
};

// The values in copy order (name, IOTA, QSL route, e-mail, then the location
// values when Location is set), empty ones left out, with their fields.
std::vector<std::pair<int, QString>> CallbookCopyList(const TCallbookValues& Values, bool Location);

// A session key obtained at Obtained is still good at Now: at most
// MaxAgeDays old and obtained on the same UTC day.
bool SessionKeyFresh(const QDateTime& Obtained, const QDateTime& Now, double MaxAgeDays);

// A service's program-wide state, shared by its thread and its blocking
// look-up function. Any thread.
class TCallbookService {
public:
  // IntervalKey: the CallBook key of the main settings with the least ms
  // between two requests ("QRZCOMSearchInterval").
  explicit TCallbookService(QString IntervalKey);

  // Waits until the service's interval since the last request has passed,
  // then marks now as the last request. False, without marking, when Broken
  // (may be empty) said so during the wait.
  bool WaitSearchInterval(const std::function<bool()>& Broken);

  // The session key when it was obtained at most MaxAgeDays ago on the same
  // UTC day as now; empty otherwise.
  QString FreshSessionKey(double MaxAgeDays);
  // Holds Key (empty: none) as obtained now.
  void SetSessionKey(const QString& Key);
  // Drops Key if it is still the held one (the server refused it).
  void DropSessionKey(const QString& Key);

  // Forgets key and last request (tests; a new account).
  void Reset();

private:
  QString FIntervalKey;
  std::mutex FLock;
  qint64 FLastRequestMs = 0;
  QString FSessionKey;
  QDateTime FSessionTime;
};

// The QSO entry, the manual editor and the contest window as the copies see
// them; the program implements it. Main thread only.
class TCallbookEntry {
public:
  virtual ~TCallbookEntry() = default;
  // False when there is no QSO entry window; else its call line and whether
  // that call is portable or mobile.
  virtual bool EntryCall(QString& Call, bool& Portable) = 0;
  // SetTextForEditForLogField of the QSO entry (cut to the field's size).
  virtual void SetEntryField(int Field, const QString& Value, bool OnlyIfEmpty) = 0;
  // The fields the QSO entry shows (index and tag name), for the memo
  // windows' copy menu.
  virtual QList<QPair<int, QString>> VisibleEntryFields() = 0;
  virtual bool ContestOpen() = 0;
  // The manual editor's call, false when it is not open.
  virtual bool EditorCall(QString& Call) = 0;
  // Writes a log field of the editor's record when its field is empty.
  virtual void SetEditorFieldIfEmpty(const QString& FieldName, const QString& Value) = 0;
};

// No QSO entry, no editor, no contest window.
class TNoCallbookEntry : public TCallbookEntry {
public:
  bool EntryCall(QString&, bool&) override { return false; }
  void SetEntryField(int, const QString&, bool) override {}
  QList<QPair<int, QString>> VisibleEntryFields() override { return {}; }
  bool ContestOpen() override { return false; }
  bool EditorCall(QString&) override { return false; }
  void SetEditorFieldIfEmpty(const QString&, const QString&) override {}
};

// Automatic copy of a result for InputCall into the QSO entry: only when the
// entry's call equals InputCall; empty lines only unless CallBook/ReplaceInfo
// is set; location values only with ItHomeCall and a call not portable. Main
// thread.
void CopyIntoQSOEntry(TCallbookEntry& Entry, const QString& InputCall, bool ItHomeCall, const TCallbookValues& Values);
// "Insert in log" of a window whose call box holds Call, step by step: the
// manual editor, when it shows Call, gets each value whose field is empty
// (location values and e-mail only with ItHomeCall); false when the editor
// does not show Call. The QSO entry, when it shows Call, gets each value
// (replacing), location values only with ItHomeCall and a call that is not
// portable. Main thread.
bool InsertIntoManualEditor(TCallbookEntry& Entry, const QString& Call, bool ItHomeCall, const TCallbookValues& Values);
void InsertIntoQSOEntry(TCallbookEntry& Entry, const QString& Call, bool ItHomeCall, const TCallbookValues& Values);

// True when the main settings' InsertDataFrom... key of CallBook is set and no
// contest window is open.
bool CallbookInsertWanted(TCallbookEntry& Entry, const QString& InsertDataKey);
// The main settings' MainSetup/ShowErrorInternet.
bool ShowInternetErrors();

// The call a look-up sends: with FindOnlyHome, the home call of Call's
// country data for today (ItHomeCall only when that is Call itself);
// otherwise Call without its removable suffixes (ItHomeCall true).
QString CallbookSearchCall(const QString& Call, bool FindOnlyHome, bool& ItHomeCall);
// Whether the window of FormSection (view settings) looks up home calls only.
bool CallbookFindOnlyHome(const QString& FormSection);

// The steps of a blocking look-up before its requests: Values emptied; false
// for a call of fewer than 3 characters; otherwise the wait for Service's
// interval, and SearchCall: Call itself, or its home call when the window of
// FormSection looks up home calls only (ItHomeCall: the home call is Call).
// Main thread.
bool BeginBlockingLookup(TCallbookService& Service, const QString& FormSection, const QString& Call,
                         TCallbookValues& Values, QString& SearchCall, bool& ItHomeCall);

// A call as part of a file name: letters and digits upper case, every other
// character "_".
QString FileSafeCall(const QString& Call);

// The window of a look-up as its thread sees it; the window layer
// implements one per service, tests fake it. Main thread only.
class TCallbookLookupWindow {
public:
  virtual ~TCallbookLookupWindow() = default;
  // Hands a look-up message to the window (Force: clear it with Text).
  virtual void ShowLookupResult(bool Force, const QString& Text) = 0;
};

// The look-up thread base. Created suspended; the runner starts and frees it.
// Freeing sets BreakSearch, which ends the interval and HTTP waits early.
// Window and Entry outlive the thread.
class TCallbookLookupThread : public TThread {
public:
  TCallbookLookupThread(TCallbookService& Service, TCallbookLookupWindow& Window, TCallbookEntry& Entry,
                        const QString& Call, bool FindOnlyHome, bool ShowError);
  ~TCallbookLookupThread() override;

  const QString InputCall;
  QString SearchCall;
  bool ItHomeCall = true;
  const bool ShowError;
  std::atomic<bool> BreakSearch{false};

protected:
  TCallbookService& FService;
  TCallbookLookupWindow& FWindow;
  TCallbookEntry& FEntry;
  // True when the thread must stop: terminated or BreakSearch.
  bool Broken() const;
  // Runs Proc on the main thread unless the program closes or the thread
  // was terminated.
  void HandOff(const std::function<void()>& Proc);
  // The steps before the requests: a call of fewer than 3 characters or a
  // broken-off interval wait clears the window (false); otherwise the window
  // shows "Begin search " and the call (true).
  bool BeginSearch();
  // Hands a look-up message (empty: clear) to the window.
  void ShowMessage(const QString& Text);
  // After the requests: true, with the window cleared, when the thread must
  // stop.
  bool ClearWhenBroken();
  // Hands the result to its window (ShowResult) and Values into the QSO
  // entry when the main settings' CallBook InsertDataKey asks for it.
  template <typename TShowResult>
  void HandOffResult(const TShowResult& ShowResult, const QString& InsertDataKey, const TCallbookValues& Values)
  {
    HandOff([this, &ShowResult, &InsertDataKey, &Values] {
      ShowResult();
      if (CallbookInsertWanted(FEntry, InsertDataKey)) {
        CopyIntoQSOEntry(FEntry, InputCall, ItHomeCall, Values);
      }
    });
  }
  void TerminateRequested() override;
};
