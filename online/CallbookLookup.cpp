/*
 * Carries a callbook look-up from the typed call to the filled-in QSO entry, leaving the requests
 * themselves to the classes and functions built on it. A look-up picks its search call, waits its
 * turn in TCallbookService, and hands results to the main thread, where the copy functions check
 * that the entry still shows the same call. The service is shared between threads, so its request
 * time and session key are touched only under FLock. A thread's stop flag is polled during the
 * wait and can be checked again after the requests.
 */
#include "online/CallbookLookup.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/UTCTime.h"
#include "online/CallbookSettings.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"

#include <chrono>

namespace {

const QString cCallBookSection = QStringLiteral("CallBook");

bool ReadMainFlag(const QString& Section, const QString& Key)
{
  const TQZIniFile* ini = MainIniFile();
  return ini != nullptr && ini->ReadBool(Section, Key, false);
}

// A steady clock, so that setting the computer's time neither stretches nor cuts short an
// interval.
qint64 SteadyMs()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::vector<std::pair<int, QString>> CallbookCopyList(const TCallbookValues& Values, bool Location)
{
  std::vector<std::pair<int, QString>> all = {
      {cbfName, Values.Name}, {cbfIOTA, Values.IOTA}, {cbfVia, Values.Via}, {cbfEMail, Values.EMail}};
  if (Location) {
    all.insert(all.end(),
               {{cbfQTH, Values.QTH}, {cbfState, Values.State}, {cbfCounty, Values.County}, {cbfWWLoc, Values.WWLoc}});
  }
  std::vector<std::pair<int, QString>> copies;
  for (auto& item : all) {
    if (!item.second.isEmpty()) {
      copies.push_back(std::move(item));
    }
  }
  return copies;
}

// ---------------------------------------------------------------- service

TCallbookService::TCallbookService(QString IntervalKey) : FIntervalKey(std::move(IntervalKey)) {}

bool TCallbookService::WaitSearchInterval(const std::function<bool()>& Broken)
{
  // Read once before the loop; without settings or the key the interval is 0 and the first pass
  // succeeds.
  const TQZIniFile* ini = MainIniFile();
  const qint64 interval = ini != nullptr ? ini->ReadInteger(cCallBookSection, FIntervalKey, 0) : 0;
  for (;;) {
    {
      // Test and mark share one lock, so two look-ups cannot both take the same slot. The lock is
      // released before sleeping. With an interval of 1000 and a last request at 5000, a caller at
      // 5400 waits until 6000 or just after. FLastRequestMs 0 means no request yet.
      std::lock_guard<std::mutex> guard(FLock);
      const qint64 now = SteadyMs();
      if (FLastRequestMs == 0 || now - FLastRequestMs >= interval) {
        FLastRequestMs = now;
        return true;
      }
    }
    // Asked only when the slot is not free, so a caller that need not wait gets true even if
    // already broken off.
    if (Broken && Broken()) {
      return false;
    }
    // Short sleeps, so that a break is noticed within about 50 ms.
    SleepPrecise(50);
  }
}

bool SessionKeyFresh(const QDateTime& Obtained, const QDateTime& Now, double MaxAgeDays)
{
  // 86400000 ms make a day. Both tests are needed: with MaxAgeDays 0.5, a key obtained at 23:50 is
  // only 20 minutes old at 00:10, yet no longer fresh because the date changed.
  const double ageDays = Obtained.msecsTo(Now) / 86400000.0;
  return Obtained.isValid() && ageDays <= MaxAgeDays && Obtained.date() == Now.date();
}

QString TCallbookService::FreshSessionKey(double MaxAgeDays)
{
  std::lock_guard<std::mutex> guard(FLock);
  return !FSessionKey.isEmpty() && SessionKeyFresh(FSessionTime, NowUTC(), MaxAgeDays) ? FSessionKey : QString();
}

void TCallbookService::SetSessionKey(const QString& Key)
{
  std::lock_guard<std::mutex> guard(FLock);
  FSessionKey = Key;
  FSessionTime = NowUTC();
}

void TCallbookService::DropSessionKey(const QString& Key)
{
  std::lock_guard<std::mutex> guard(FLock);
  // Another look-up may have stored a newer key since the caller took its own; that one must
  // survive.
  if (FSessionKey == Key) {
    FSessionKey.clear();
  }
}

void TCallbookService::Reset()
{
  std::lock_guard<std::mutex> guard(FLock);
  FLastRequestMs = 0;
  FSessionKey.clear();
  FSessionTime = QDateTime();
}

// ---------------------------------------------------------------- copies

bool CallbookInsertWanted(TCallbookEntry& Entry, const QString& InsertDataKey)
{
  return !Entry.ContestOpen() && ReadMainFlag(cCallBookSection, InsertDataKey);
}

bool ShowInternetErrors()
{
  return ReadMainFlag(QStringLiteral("MainSetup"), QStringLiteral("ShowErrorInternet"));
}

namespace {

// The QSO entry's call when it equals Call; false otherwise.
bool EntryShowsCall(TCallbookEntry& Entry, const QString& Call, bool& Portable)
{
  QString entryCall;
  Portable = false;
  return Entry.EntryCall(entryCall, Portable) && entryCall == Call;
}

// The call is compared at copy time because the operator may have typed another one while the
// look-up ran; the result is then dropped. Location values need both a home call and an entry that
// is not portable, as a station away from home is not at its callbook address.
void CopyToEntry(TCallbookEntry& Entry, const QString& Call, bool ItHomeCall, const TCallbookValues& Values,
                 bool OnlyIfEmpty)
{
  bool portable = false;
  if (!EntryShowsCall(Entry, Call, portable)) {
    return;
  }
  for (const auto& [field, value] : CallbookCopyList(Values, ItHomeCall && !portable)) {
    Entry.SetEntryField(field, value, OnlyIfEmpty);
  }
}

}  // namespace

void CopyIntoQSOEntry(TCallbookEntry& Entry, const QString& InputCall, bool ItHomeCall, const TCallbookValues& Values)
{
  const bool replace = ReadMainFlag(cCallBookSection, QStringLiteral("ReplaceInfo"));
  CopyToEntry(Entry, InputCall, ItHomeCall, Values, !replace);
}

bool InsertIntoManualEditor(TCallbookEntry& Entry, const QString& Call, bool ItHomeCall, const TCallbookValues& Values)
{
  QString editorCall;
  // An empty Call is refused first, as it would otherwise match an editor whose call is empty.
  if (Call.isEmpty() || !Entry.EditorCall(editorCall) || editorCall != Call) {
    return false;
  }
  // Value refers into Values, so the table is good only within this call.
  struct TEditorField {
    const char* Name;
    const QString& Value;
    bool Location;
  };
  // Differs from CallbookCopyList: e-mail counts as a location value here, and IOTA is not copied.
  const TEditorField fields[] = {
      {"Name", Values.Name, false},  {"Via", Values.Via, false},      {"QTH", Values.QTH, true},
      {"State", Values.State, true}, {"County", Values.County, true}, {"WWLoc", Values.WWLoc, true},
      {"EMail", Values.EMail, true},
  };
  for (const TEditorField& field : fields) {
    if (!field.Value.isEmpty() && (ItHomeCall || !field.Location)) {
      Entry.SetEditorFieldIfEmpty(QLatin1String(field.Name), field.Value);
    }
  }
  return true;
}

void InsertIntoQSOEntry(TCallbookEntry& Entry, const QString& Call, bool ItHomeCall, const TCallbookValues& Values)
{
  if (!Call.isEmpty()) {
    CopyToEntry(Entry, Call, ItHomeCall, Values, false);
  }
}

// ---------------------------------------------------------------- calls

QString CallbookSearchCall(const QString& Call, bool FindOnlyHome, bool& ItHomeCall)
{
  ItHomeCall = true;
  if (FindOnlyHome) {
    TCountryData data;
    GetCountryDataForCall(Call, TodayDayNumber(), data);
    // Set before the fallback below: when the country data give no home call, Call itself is
    // searched but ItHomeCall is false, so location values are not copied. If they give "ABC" for
    // "F/ABC", "ABC" is searched, also with false.
    ItHomeCall = data.HomeCall == Call;
    return data.HomeCall.isEmpty() ? Call : data.HomeCall;
  }
  QString call = Call;
  RemoveCallSuffixes(call);
  return call;
}

bool CallbookFindOnlyHome(const QString& FormSection)
{
  return CallbookViewFlag(FormSection, QStringLiteral("FindOnlyHomeCallMenu_Checked"));
}

bool BeginBlockingLookup(TCallbookService& Service, const QString& FormSection, const QString& Call,
                         TCallbookValues& Values, QString& SearchCall, bool& ItHomeCall)
{
  // Emptied before the length test, so that a refused call leaves no values of an earlier look-up.
  Values = TCallbookValues();
  if (Call.length() < 3) {
    return false;
  }
  // With no Broken function the wait cannot be cut short and always ends in true, so the result
  // needs no check. The calling thread blocks meanwhile.
  Service.WaitSearchInterval({});
  SearchCall = Call;
  ItHomeCall = true;
  // Without the flag Call is sent as typed; the thread's constructor, in contrast, has suffixes
  // removed in that case.
  if (CallbookFindOnlyHome(FormSection)) {
    SearchCall = CallbookSearchCall(Call, true, ItHomeCall);
  }
  return true;
}

QString FileSafeCall(const QString& Call)
{
  QString safe = Call.toUpper();
  for (QChar& c : safe) {
    // Replaces path separators too, so the result stays a single name: "f/ab1c" becomes "F_AB1C".
    // Letters outside A to Z also turn into "_".
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) {
      c = u'_';
    }
  }
  return safe;
}

// ---------------------------------------------------------------- thread

TCallbookLookupThread::TCallbookLookupThread(TCallbookService& Service, TCallbookLookupWindow& Window,
                                             TCallbookEntry& Entry, const QString& Call, bool FindOnlyHome,
                                             bool ShowError_)
    : InputCall(Call), ShowError(ShowError_), FService(Service), FWindow(Window), FEntry(Entry)
{
  // Assigned in the body, not the initialiser list: the call also writes ItHomeCall, whose own
  // initialiser runs after SearchCall's and would set it back to true.
  SearchCall = CallbookSearchCall(Call, FindOnlyHome, ItHomeCall);
}

TCallbookLookupThread::~TCallbookLookupThread()
{
  // Set before waiting, so that a loop polling Broken ends early and does not hold up the
  // destructor.
  BreakSearch = true;
  TerminateAndWait();
}

bool TCallbookLookupThread::Broken() const
{
  return Terminated() || BreakSearch.load();
}

void TCallbookLookupThread::HandOff(const std::function<void()>& Proc)
{
  // HandOffResult passes a lambda that refers to its caller's variables, so Proc must be finished
  // or dropped when this returns.
  TThreadHelper::SynchronizeSafe(this, Proc);
}

void TCallbookLookupThread::TerminateRequested()
{
  BreakSearch = true;
}

bool TCallbookLookupThread::BeginSearch()
{
  // The length is tested first, so a call that is too short neither waits nor uses up the
  // service's request slot.
  if (SearchCall.length() < 3 || !FService.WaitSearchInterval([this] { return Broken(); })) {
    ShowMessage(QString());
    return false;
  }
  HandOff([this] { FWindow.ShowLookupResult(true, QStringLiteral("Begin search ") + SearchCall); });
  return true;
}

bool TCallbookLookupThread::ClearWhenBroken()
{
  if (!Broken()) {
    return false;
  }
  ShowMessage(QString());
  return true;
}

void TCallbookLookupThread::ShowMessage(const QString& Text)
{
  HandOff([this, Text] { FWindow.ShowLookupResult(false, Text); });
}
