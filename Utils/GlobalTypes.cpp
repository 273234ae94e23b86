#include "Utils/GlobalTypes.h"

#include "Utils/GlobalVariable.h"
#include "Utils/ProgramVersion.h"
#include "Utils/ThreadHelper.h"

namespace {

template <class THookFunction, class... TArgs>
void Run(const THookFunction& Hook, TArgs&&... Args)
{
  if (Hook) {
    Hook(std::forward<TArgs>(Args)...);
  }
}

template <class TValue, class THookFunction>
TValue Ask(const THookFunction& Hook)
{
  return Hook ? Hook() : TValue();
}

const QString StatisticNames[] = {QStringLiteral("Call"), QStringLiteral("StateOblast"), QStringLiteral("CountyRDA"),
                                  QStringLiteral("IOTA"), QStringLiteral("WWLocator"),   QStringLiteral("WFF")};

}  // namespace

TActiveCallHooks& ActiveCallHooks()
{
  static TActiveCallHooks hooks;
  return hooks;
}

QString WorkedConfirmedStatisticName(int Kind)
{
  return Kind >= 1 && Kind <= 6 ? StatisticNames[Kind - 1] : QString();
}

void StartWorkedConfirmedStatistic(int Kind)
{
  Run(ActiveCallHooks().StartWorkedConfirmedStatistic, WorkedConfirmedStatisticName(Kind));
}

TActiveCall& ActiveCall()
{
  static TActiveCall activeCall;
  return activeCall;
}

void TActiveCall::SetForm(QObject* Value, TActiveCallWindow Kind)
{
  FForm = Value;
  FFormKind = Value != nullptr ? Kind : acwNone;
}

bool TActiveCall::IsRecordWindow() const
{
  return FormKind() == acwGrid || FormKind() == acwManualEditor;
}

TActiveCallRecord TActiveCall::Record() const
{
  const TActiveCallHooks& hooks = ActiveCallHooks();
  return Ask<TActiveCallRecord>(FormKind() == acwGrid ? hooks.GridRecord : hooks.EditorRecord);
}

QString TActiveCall::Call() const
{
  return IsRecordWindow() ? Record().Call : GetQSOEntryCall();
}

QString TActiveCall::GetQSOEntryCall() const
{
  const TActiveCallHooks& hooks = ActiveCallHooks();
  QString call;
  if (hooks.ContestCall && hooks.ContestCall(call)) {
    return call;
  }
  if (hooks.EntryCall && hooks.EntryCall(call)) {
    return call;
  }
  return FQSOEntryCall;
}

QString TActiveCall::BandADIF() const
{
  return IsRecordWindow() ? Record().BandADIF : Ask<QString>(ActiveCallHooks().RadioBandADIF);
}

quint64 TActiveCall::Freq() const
{
  return IsRecordWindow() ? Record().Freq : Ask<quint64>(ActiveCallHooks().RadioRxFreq);
}

QString TActiveCall::Mode() const
{
  return IsRecordWindow() ? Record().Mode : Ask<QString>(ActiveCallHooks().RadioMode);
}

bool TActiveCall::IsQSOEntryForm() const
{
  return FormKind() == acwQSOEntry || FormKind() == acwContest;
}

bool TActiveCall::RecordChanged()
{
  const TActiveCallRecord record = Record();
  if (record.KeyField == FLastKeyField && record.Call == FLastCall) {
    return false;
  }
  FLastKeyField = record.KeyField;
  FLastCall = record.Call;
  return true;
}

void TActiveCall::SetAction(TActiveCallAction Action)
{
  if (!IsAppRunning(AppState)) {
    return;
  }
  FAction = Action;
  const bool callMoved = Action == atActivate || Action == atCall;
  if (callMoved && IsRecordWindow()) {
    if (!RecordChanged()) {
      return;
    }
  } else {
    FLastKeyField = -1;
  }
  const TActiveCallHooks& hooks = ActiveCallHooks();
  if (Action >= atState && Action <= atWFF) {
    if (FormKind() == acwQSOEntry) {
      if (Action == atLocator) {
        Run(hooks.RefreshEntryInfo);
      }
      StartWorkedConfirmedStatistic(Action);
    }
    return;
  }
  if (!callMoved) {
    return;
  }
  Run(hooks.StopLookUpTimers);
  const QString call = Call();
  if (call.isEmpty()) {
    AnnounceNoCall();
  } else {
    AnnounceCall(Action, call);
  }
}

void TActiveCall::ShowCallAtCountry(const QString& Call)
{
  const TActiveCallHooks& hooks = ActiveCallHooks();
  double lat = MyData.HomeCoordinate.Lat;
  double lon = MyData.HomeCoordinate.Lon;
  if (hooks.CountryPosition) {
    double countryLat = 0;
    double countryLon = 0;
    if (hooks.CountryPosition(Call, countryLat, countryLon)) {
      lat = countryLat;
      lon = countryLon;
    }
  }
  Run(hooks.ShowDXOnMaps, Call, lat, lon);
}

void TActiveCall::AnnounceCall(TActiveCallAction Action, const QString& Call)
{
  const TActiveCallHooks& hooks = ActiveCallHooks();
  switch (FormKind()) {
    case acwQSOEntry:
      Run(hooks.RefreshEntryInfo);
      // The entry's information labels show the call on the maps themselves.
      StartWorkedConfirmedStatistic(Action == atCall ? 1 : 0);
      break;
    case acwGrid: {
      Run(hooks.RefreshGridInfo);
      const TActiveCallRecord record = Record();
      Run(hooks.ShowDXOnMaps, Call, record.Lat, record.Lon);
      StartWorkedConfirmedStatistic(0);
      break;
    }
    default:
      ShowCallAtCountry(Call);
      StartWorkedConfirmedStatistic(0);
      break;
  }
  Run(hooks.StartLookUpTimers);
  Run(hooks.NotifyPlugins, 1);
}

void TActiveCall::AnnounceNoCall()
{
  const TActiveCallHooks& hooks = ActiveCallHooks();
  if (FormKind() == acwQSOEntry) {
    Run(hooks.ClearEntryInfo);
  } else if (FormKind() == acwGrid) {
    Run(hooks.ClearGridInfo);
  }
  Run(hooks.ShowDXOnMaps, QString(), MyData.HomeCoordinate.Lat, MyData.HomeCoordinate.Lon);
  Run(hooks.StartPrevQSOSearch);
  Run(hooks.StopWorkedConfirmedStatistic);
  Run(hooks.RunInternetLookUp);
  Run(hooks.ClearPartialCallWindow);
  Run(hooks.NotifyPlugins, 1);
}

void TActiveCall::SetQSOEntryCall(const QString& Value)
{
  const TActiveCallHooks& hooks = ActiveCallHooks();
  if (hooks.PutCallInContest && hooks.PutCallInContest(Value)) {
    FQSOEntryCall.clear();
  } else if (hooks.PutCallInEntry && hooks.PutCallInEntry(Value)) {
    FQSOEntryCall.clear();
  } else {
    FQSOEntryCall = Value;
    Run(hooks.PausePartialCallSearch, true);
    Run(hooks.StopAutoCQ);
    Run(hooks.PutCallInDigital, Value);
    Run(hooks.PutCallInQSLManager, Value);
    Run(hooks.PausePartialCallSearch, false);
    Run(hooks.SendToDecoder, QStringLiteral("Call"), Value);
    FQSOEntryCallFreq = Ask<quint64>(hooks.RadioRxFreq);
    FQSOEntryCallFromSpot = false;
    SetForm(nullptr, acwNone);
    SetAction(atCall);
    if (!Value.isEmpty()) {
      Run(hooks.TurnRotorToCall, Value, false);
    }
  }
  Run(hooks.NotifyPlugins, 2);
}

void TActiveCall::SetQSOEntryCallData(const QString& Call, quint64 Freq, bool SetFocus, bool FromSpot)
{
  const TActiveCallHooks& hooks = ActiveCallHooks();
  if (SetFocus) {
    Run(hooks.FocusEntry);
  }
  SetQSOEntryCall(Call);
  FQSOEntryCallFromSpot = FromSpot;
  FQSOEntryCallFreq = Freq;
  if (!Call.isEmpty() && FromSpot) {
    Run(hooks.TurnRotorToCall, Call, true);
  }
}

void TActiveCall::SetQSOEntryCallTyped(quint64 Freq)
{
  FQSOEntryCallFreq = Freq;
  FQSOEntryCallFromSpot = false;
}

// ---- Caption

QString MainFormCaptionText(int Build, const QString& BuildDate, const QString& ViewLocation, const QString& Profile,
                            const QString& Callsign)
{
  QString caption = QStringLiteral("Zelqo3 (build %1 at %2)").arg(Build).arg(BuildDate);
  if (!ViewLocation.isEmpty()) {
    caption += QStringLiteral(" [") + ViewLocation + u']';
  }
  if (!Profile.isEmpty()) {
    caption += QStringLiteral(" <") + Profile + u'>';
  }
  return caption + u' ' + Callsign;
}

TMainFormCaption& MainFormCaption()
{
  static TMainFormCaption caption;
  return caption;
}

QString TMainFormCaption::GetViewFile() const
{
  return CurrentView.Fzelqo_view_location;
}

void TMainFormCaption::SetCaption()
{
  const TProgramVersion& version = ProgramVersion();
  Run(OnSetCaption,
      MainFormCaptionText(version.Build, version.BuildDate, GetViewFile(), FProfile, MyData.GetCallsign()));
}

void TMainFormCaption::SetProfile(const QString& Value)
{
  FProfile = Value;
  SetCaption();
}
