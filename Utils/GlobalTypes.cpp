/*
 * Tracks which window holds the active call and turns a change of it into an ordered run of
 * signals. SetAction drops repeats of the same log record, then passes on to AnnounceCall or
 * AnnounceNoCall, which do the emitting. Call, band, frequency and mode are asked of the sources
 * at each question: from the log record for the grid and the manual editor, otherwise from the
 * entry fields and the radio. The caption part is separate and rebuilds its text from the current
 * state each time it is asked.
 */
#include "Utils/GlobalTypes.h"

#include "Utils/GlobalVariable.h"
#include "Utils/ProgramVersion.h"
#include "Utils/ThreadHelper.h"

namespace {

// The order is tied to TActiveCallAction, because SetAction passes the action itself as the kind:
// atLocator is 5 and picks index 4, "WWLocator".
const QString StatisticNames[] = {QStringLiteral("Call"), QStringLiteral("StateOblast"), QStringLiteral("CountyRDA"),
                                  QStringLiteral("IOTA"), QStringLiteral("WWLocator"),   QStringLiteral("WFF")};

}  // namespace

QString WorkedConfirmedStatisticName(int Kind)
{
  return Kind >= 1 && Kind <= 6 ? StatisticNames[Kind - 1] : QString();
}

TActiveCall& ActiveCall()
{
  static TActiveCall activeCall;
  return activeCall;
}

// The sources stay set, so the object can be used again at once.
void TActiveCall::Reset()
{
  FForm = nullptr;
  FFormKind = acwNone;
  FAction = atActivate;
  FQSOEntryCall.clear();
  FQSOEntryCallFreq = 0;
  FQSOEntryCallFromSpot = false;
  FLastKeyField = -1;
  FLastCall.clear();
}

void TActiveCall::StartWorkedConfirmedStatistic(int Kind)
{
  emit StartWorkedConfirmedStatisticAsked(WorkedConfirmedStatisticName(Kind));
}

// Form and kind change together. When the window is destroyed later, the QPointer turns null but
// FFormKind keeps its old value, so code must ask FormKind() and not the field.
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
  if (FSources == nullptr) {
    return {};
  }
  return FormKind() == acwGrid ? FSources->GridRecord() : FSources->EditorRecord();
}

QString TActiveCall::Call() const
{
  return IsRecordWindow() ? Record().Call : GetQSOEntryCall();
}

// The contest window is asked before the entry window. An open window with an empty call field
// still decides the answer; FQSOEntryCall counts only when neither window is open.
QString TActiveCall::GetQSOEntryCall() const
{
  QString call;
  if (FSources != nullptr && (FSources->ContestCall(call) || FSources->EntryCall(call))) {
    return call;
  }
  return FQSOEntryCall;
}

QString TActiveCall::BandADIF() const
{
  return IsRecordWindow() ? Record().BandADIF : RadioBandADIF();
}

QString TActiveCall::RadioBandADIF() const
{
  return FSources != nullptr ? FSources->RadioBandADIF() : QString();
}

quint64 TActiveCall::Freq() const
{
  if (IsRecordWindow()) {
    return Record().Freq;
  }
  return FSources != nullptr ? FSources->RadioRxFreq() : 0;
}

QString TActiveCall::Mode() const
{
  if (IsRecordWindow()) {
    return Record().Mode;
  }
  return FSources != nullptr ? FSources->RadioMode() : QString();
}

bool TActiveCall::IsQSOEntryForm() const
{
  return FormKind() == acwQSOEntry || FormKind() == acwContest;
}

// Compares key and call, so an edited call in the same record also counts as a change. An empty
// default record right after Reset equals the stored pair and is not announced.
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
  // Before start-up is complete or during shutdown even FAction stays as it was.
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
    // Forgets the announced key, so coming back to the same record counts as a change: after
    // record 17, then the entry window, 17 differs from -1 and is announced again.
    FLastKeyField = -1;
  }
  // The field actions 2 to 6 concern the QSO entry alone and restart one statistic; in other
  // windows they end here without a signal.
  if (Action >= atState && Action <= atWFF) {
    if (FormKind() == acwQSOEntry) {
      if (Action == atLocator) {
        emit RefreshEntryInfoAsked();
      }
      StartWorkedConfirmedStatistic(Action);
    }
    return;
  }
  if (!callMoved) {
    return;
  }
  // Stopped before either branch: AnnounceCall starts the timers again, while AnnounceNoCall
  // leaves them off and asks for the look-ups directly.
  emit StopLookUpTimersAsked();
  const QString call = Call();
  if (call.isEmpty()) {
    AnnounceNoCall();
  } else {
    AnnounceCall(Action, call);
  }
}

// The country position goes into its own two variables first, so a failed query can't disturb the
// home position that is then shown.
void TActiveCall::ShowCallAtCountry(const QString& Call)
{
  double lat = MyData.HomeCoordinate.Lat;
  double lon = MyData.HomeCoordinate.Lon;
  double countryLat = 0;
  double countryLon = 0;
  if (FSources != nullptr && FSources->CountryPosition(Call, countryLat, countryLon)) {
    lat = countryLat;
    lon = countryLon;
  }
  emit ShowDXOnMapsAsked(Call, lat, lon);
}

// Action matters for the QSO entry alone: atCall gives kind 1 and restarts just "Call", atActivate
// gives kind 0 and so all statistics. Contest, editor, other and no window share the default
// branch.
void TActiveCall::AnnounceCall(TActiveCallAction Action, const QString& Call)
{
  switch (FormKind()) {
    case acwQSOEntry:
      emit RefreshEntryInfoAsked();
      // The entry's information labels show the call on the maps themselves.
      StartWorkedConfirmedStatistic(Action == atCall ? 1 : 0);
      break;
    case acwGrid: {
      emit RefreshGridInfoAsked();
      const TActiveCallRecord record = Record();
      emit ShowDXOnMapsAsked(Call, record.Lat, record.Lon);
      StartWorkedConfirmedStatistic(0);
      break;
    }
    default:
      ShowCallAtCountry(Call);
      StartWorkedConfirmedStatistic(0);
      break;
  }
  emit StartLookUpTimersAsked();
  emit NotifyPluginsAsked(1);
}

void TActiveCall::AnnounceNoCall()
{
  if (FormKind() == acwQSOEntry) {
    emit ClearEntryInfoAsked();
  } else if (FormKind() == acwGrid) {
    emit ClearGridInfoAsked();
  }
  emit ShowDXOnMapsAsked(QString(), MyData.HomeCoordinate.Lat, MyData.HomeCoordinate.Lon);
  emit StartPrevQSOSearchAsked();
  emit StopWorkedConfirmedStatisticAsked();
  emit RunInternetLookUpAsked();
  emit ClearPartialCallWindowAsked();
  emit NotifyPluginsAsked(1);
}

// When an open window takes the call, its field is the source from then on, so the own copy is
// emptied and SetAction is not called here.
void TActiveCall::SetQSOEntryCall(const QString& Value)
{
  if (FSources != nullptr && (FSources->PutCallInContest(Value) || FSources->PutCallInEntry(Value))) {
    FQSOEntryCall.clear();
  } else {
    FQSOEntryCall = Value;
    emit PausePartialCallSearchAsked(true);
    emit StopAutoCQAsked();
    emit PutCallInDigitalAsked(Value);
    emit PutCallInQSLManagerAsked(Value);
    emit PausePartialCallSearchAsked(false);
    emit SendToDecoderAsked(QStringLiteral("Call"), Value);
    FQSOEntryCallFreq = FSources != nullptr ? FSources->RadioRxFreq() : 0;
    FQSOEntryCallFromSpot = false;
    // Both the stored call and the cleared form must be in place before SetAction: with a grid
    // still set, Call() would return the grid record's call instead of Value.
    SetForm(nullptr, acwNone);
    SetAction(atCall);
    if (!Value.isEmpty()) {
      emit TurnRotorToCallAsked(Value, false);
    }
  }
  emit NotifyPluginsAsked(2);
}

void TActiveCall::SetQSOEntryCallData(const QString& Call, quint64 Freq, bool SetFocus, bool FromSpot)
{
  if (SetFocus) {
    emit FocusEntryAsked();
  }
  // Must run before the two assignments below, because without an open window it sets the
  // frequency to the radio's and the spot flag to false.
  SetQSOEntryCall(Call);
  FQSOEntryCallFromSpot = FromSpot;
  FQSOEntryCallFreq = Freq;
  if (!Call.isEmpty() && FromSpot) {
    emit TurnRotorToCallAsked(Call, true);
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

// Nothing here watches the call sign or the view, so code that changes either has to call this to
// refresh the caption.
void TMainFormCaption::SetCaption()
{
  const TProgramVersion& version = ProgramVersion();
  emit CaptionChanged(
      MainFormCaptionText(version.Build, version.BuildDate, GetViewFile(), FProfile, MyData.GetCallsign()));
}

void TMainFormCaption::SetProfile(const QString& Value)
{
  FProfile = Value;
  SetCaption();
}
