/*
 * Joins the active call and the program timers to the windows that feed them and follow them. In
 * one direction the active call asks TProgramActiveCallSources for the calls, records and radio
 * data it needs; in the other its signals run the handlers here, which look their window up at
 * that moment and do nothing while it is closed. RegisterActiveCallAndTimers does the wiring: it
 * hands out the timers and the sources, then connects the signals, then lets the main form's
 * caption follow. It must run only once, as a second run would connect each handler again.
 */
#include "app/ActiveCallRegistration.h"
#include "app/CompanionHooks.h"
#include "app/ContestRegistration.h"
#include "app/TimersRegistration.h"

#include "Utils/FileUtils.h"
#include "Utils/GlobalTypes.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/FormState.h"
#include "contest/PluginHost.h"
#include "contest/gui/ContestMainForm.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "controls/gui/EditQZ.h"
#include "digital/UseExtPrograms.h"
#include "digital/gui/DigitalForm.h"
#include "logstore/FieldTags.h"
#include "logstore/LogDataModule.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"
#include "refdata/SolarIndex.h"
#include "refdata/TimeSync.h"
#include "refdata/gui/MasterDatForm.h"
#include "refdata/gui/TimeAndSolarWindows.h"
#include "refdata/gui/VirtualMapForm.h"
#include "station/Rotor.h"
#include "station/Trx.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "station/gui/CWForm.h"
#include "station/gui/VoiceForm.h"
#include "ui/LogGridModel.h"
#include "ui/QSOEntryLogic.h"
#include "ui/StartupReport.h"
#include "ui/gui/ExportMenuCommands.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/PrevQSOForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <cmath>

namespace {

bool CountryPositionOf(const QString& Call, double& Lat, double& Lon)
{
  TCountryData data;
  GetCountryDataForCall(Call, TodayDayNumber(), data);
  // An empty main prefix means that no country was found. Lat and Lon are written only on success,
  // so the caller's values survive a failure.
  if (data.MainPref.isEmpty()) {
    return false;
  }
  Lat = data.Lat;
  Lon = data.Lon;
  return true;
}

// A call taken by the entry ends the automatic CQ of the keyer that serves
// the active radio's mode group, when its window is open and calling.
void StopAutoCQ()
{
  const TTrxData* active = Trx() != nullptr ? Trx()->Active() : nullptr;
  // Without an active radio the CW keyer is the one to stop. A group other than CW and PHONE
  // belongs to the digital window's terminal.
  const QString group = active != nullptr ? active->TrxDXCCMode() : QStringLiteral("CW");
  if (group == QLatin1String("CW")) {
    if (TCWForm* cw = CWForm(); cw != nullptr && cw->AutoCQ()) {
      cw->SetAutoCQ(false);
    }
  } else if (group == QLatin1String("PHONE")) {
    if (TVoiceForm* voice = VoiceForm(); voice != nullptr && voice->AutoCQ()) {
      voice->SetAutoCQ(false);
    }
  } else if (TDigitalForm* digital = DigitalForm(); digital != nullptr && digital->Terminal().AutoCQ()) {
    digital->Terminal().SetAutoCQ(false);
  }
}

QVariant RecordValue(const TLogRecord& Record, const char* Field)
{
  // An unknown field name gives an invalid QVariant, which reads as an empty text or 0, so callers
  // need no check of their own.
  const int index = GetFieldTagIndex(QLatin1String(Field));
  return index < 0 ? QVariant() : Record[size_t(index)];
}

}  // namespace

// The grid's current QSO; its position from its locator, else its country.
TActiveCallRecord GridRecordOfMainForm()
{
  TGridForm* grid = GridForm();
  // A missing grid and a row without a record end the same way, in an empty result.
  const TLogRecord* record = grid ? grid->Model()->RecordOfRow(grid->GridLog()->currentIndex().row()) : nullptr;
  if (record == nullptr) {
    return {};
  }
  TActiveCallRecord values;
  values.Call = RecordValue(*record, "Call").toString();
  values.KeyField = static_cast<qint32>(grid->CurrentKey());
  values.BandADIF = RecordValue(*record, "BandADIF_Rx").toString();
  // Values below 0 are raised to 0 before the cast, since a negative number would wrap to a huge
  // one in quint64. A field without a number gives 0.
  values.Freq = static_cast<quint64>(std::llround(std::max(RecordValue(*record, "Freq_Rx").toDouble(), 0.0)));
  values.Mode = RecordValue(*record, "Mode").toString();
  const QString locator = RecordValue(*record, "Locator").toString();
  // The locator must pass both the check and the conversion; if either fails, the country's
  // position is tried.
  if (!(IsValidLocator(locator) && LocatorToLatLon(locator, values.Lat, values.Lon, true))) {
    // The result is not checked: a call without a known country leaves the position as it stands.
    CountryPositionOf(values.Call, values.Lat, values.Lon);
  }
  return values;
}

// Call is left untouched when the window is closed, so the return value tells a closed window from
// an empty field.
bool EntryCallField(QString& Call)
{
  TQSOEntryForm* entry = QSOEntryForm();
  if (entry == nullptr) {
    return false;
  }
  Call = entry->CallEdit->Text();
  return true;
}

bool ContestCallField(QString& Call)
{
  const TContestMainForm* form = OpenContestForm();
  if (form == nullptr) {
    return false;
  }
  Call = form->CallContestEdit->text();
  return true;
}

bool PutCallInEntry(const QString& Call)
{
  TQSOEntryForm* entry = QSOEntryForm();
  if (entry == nullptr) {
    return false;
  }
  // Set ahead of the text, so that it already holds if the new text makes the field report a
  // change.
  entry->SetAutoInsertData(true);
  entry->CallEdit->SetText(Call);
  // The caret goes behind the last character, so further typing continues the call.
  entry->CallEdit->SetCaretX(static_cast<int>(Call.length()));
  return true;
}

namespace {

void FocusEntry()
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    // The window is activated as well, because setFocus alone brings the keyboard to the field
    // only if its window is the active one.
    entry->activateWindow();
    entry->CallEdit->setFocus();
  }
}

// The editor's QSO, from its fields.
TActiveCallRecord EditorRecordValues()
{
  // Only call, band and mode are filled; the other members keep their defaults, and without an
  // editor window all of them do.
  TActiveCallRecord record;
  if (TQSOManuallyEntryForm* form = QSOManuallyEntryForm()) {
    record.Call = form->Editor.FieldText(QStringLiteral("Call"));
    record.BandADIF = form->Editor.FieldText(QStringLiteral("BandADIF_Rx"));
    record.Mode = form->Editor.FieldText(QStringLiteral("Mode"));
  }
  return record;
}

// The partial-call window of the QSO entry while it is open.
TMasterDatForm* PartialCallWindow()
{
  TMainForm* form = RunningMainForm();
  // The cast gives null for an empty form variable as well as for a window of another type, so
  // callers need only one check.
  return form != nullptr ? dynamic_cast<TMasterDatForm*>(form->FormVariable(QStringLiteral("MasterDat")).data())
                         : nullptr;
}

// Holds the partial-call window's log search while the entry call is handed
// round, and lets a search that was due run afterwards.
void PausePartialCallSearch(bool Paused)
{
  TMasterDatForm* window = PartialCallWindow();
  if (window == nullptr) {
    return;
  }
  static const char* const PausedProperty = "SearchPaused";
  // Only a timer that was running is stopped and marked, and only a marked one is started again,
  // so the resuming call never begins a search that was not due. The mark is a property of the
  // window and goes away with it, so a window opened in between starts without one.
  if (Paused && window->SearchInLogsTimer.isActive()) {
    window->SearchInLogsTimer.stop();
    window->setProperty(PausedProperty, true);
  } else if (!Paused && window->property(PausedProperty).toBool()) {
    window->setProperty(PausedProperty, false);
    window->SearchInLogsTimer.start();
  }
}

// The entry call reaches the digital window while no entry window is open.
void PutCallInDigital(const QString& Call)
{
  TDigitalForm* form = DigitalForm();
  // A call that is already in the field stops here, so the terminal's change handler does not run
  // again for the same value.
  if (form == nullptr || form->Field(dfCall) == Call) {
    return;
  }
  form->SetField(dfCall, Call);
  form->Terminal().Panel2Control2Change();
}

// Typed calls and spot picks both arrive here; the active call tells which
// of the rotor's two switches applies.
void TurnRotorToCall(const QString& Call)
{
  int heading = 0;
  // The rotor is asked first, so no heading is worked out without one. The heading counts only if
  // EntryBeamHeading returns true; otherwise the rotor is left alone.
  if (ActiveConnectedRotor() != nullptr && EntryBeamHeading(Call.toUpper(), heading)) {
    AutoRotate(ActiveCall().GetQSOEntryCall(), heading, ActiveCall().QSOEntryCallFromSpot());
  }
}

// What the active call reads of the program's windows and the entry's radio.
class TProgramActiveCallSources final : public TActiveCallSources {
public:
  TActiveCallRecord GridRecord() const override { return GridRecordOfMainForm(); }
  TActiveCallRecord EditorRecord() const override { return EditorRecordValues(); }
  bool ContestCall(QString& Call) const override { return ContestCallField(Call); }
  bool EntryCall(QString& Call) const override { return EntryCallField(Call); }
  quint64 RadioRxFreq() const override { return ActiveEntryRadio().RxFreqHz; }
  QString RadioBandADIF() const override
  {
    // The radio gives Hz and the band lookup gets MHz: 14074000 becomes 14.074.
    return GetBandADIFFromFreq(double(ActiveEntryRadio().RxFreqHz) / 1000000.0);
  }
  QString RadioMode() const override { return ActiveEntryRadio().Mode; }
  bool CountryPosition(const QString& Call, double& Lat, double& Lon) const override
  {
    return CountryPositionOf(Call, Lat, Lon);
  }
  bool PutCallInContest(const QString& Call) override
  {
    TContestMainForm* form = OpenContestForm();
    if (form == nullptr) {
      return false;
    }
    form->CallContestEdit->setText(Call);
    // With the whole call selected, the next typed character replaces it.
    form->CallContestEdit->selectAll();
    return true;
  }
  // The leading :: picks the free function; without it the method would call itself without end.
  bool PutCallInEntry(const QString& Call) override { return ::PutCallInEntry(Call); }
};

// Runs Member on the window while it is open.
template <class TWindow>
auto OnOpenWindow(TWindow* (*Window)(), void (TWindow::*Member)())
{
  // The lambda keeps the function that finds the window, not the window itself. It asks again at
  // each signal, so a connection made once at start-up also serves a window that is opened later
  // or closed and reopened.
  return [Window, Member] {
    if (TWindow* window = Window()) {
      (window->*Member)();
    }
  };
}

void StartWorkedConfirmedStatistic(const QString& Name)
{
  if (TWorkedConfirmedForm* form = WorkedConfirmedForm()) {
    form->StartStatistic(Name);
  }
}

void StopWorkedConfirmedStatistics()
{
  if (TWorkedConfirmedForm* form = WorkedConfirmedForm()) {
    form->StopStatistic(QString());
  }
}

void ClearPartialCallWindow()
{
  if (TMasterDatForm* window = PartialCallWindow()) {
    window->SetEntries({});
  }
}

// What follows the active call, in the order it tells.
void ConnectActiveCall(TActiveCall& Call)
{
  using A = TActiveCall;
  // These two short forms fix the window, so that each connection below names only the method to
  // run.
  const auto entry = [](void (TQSOEntryForm::*Member)()) { return OnOpenWindow(QSOEntryForm, Member); };
  const auto grid = [](void (TGridForm::*Member)()) { return OnOpenWindow(GridForm, Member); };
  // Call is both the sender and the context object here, so the connections end with it.
  QObject::connect(&Call, &A::RefreshEntryInfoAsked, &Call, entry(&TQSOEntryForm::InfoLabelsCaption));
  QObject::connect(&Call, &A::ClearEntryInfoAsked, &Call, entry(&TQSOEntryForm::ClearInfoLabes));
  QObject::connect(&Call, &A::RefreshGridInfoAsked, &Call, grid(&TGridForm::SetInfoPanel));
  QObject::connect(&Call, &A::ClearGridInfoAsked, &Call, grid(&TGridForm::ClearInfoPanel));
  QObject::connect(&Call, &A::ShowDXOnMapsAsked, &Call, ShowDXOnMaps);
  QObject::connect(&Call, &A::StartWorkedConfirmedStatisticAsked, &Call, StartWorkedConfirmedStatistic);
  QObject::connect(&Call, &A::StopWorkedConfirmedStatisticAsked, &Call, StopWorkedConfirmedStatistics);
  QObject::connect(&Call, &A::StartPrevQSOSearchAsked, &Call,
                   OnOpenWindow(PrevQSOForm, &TPrevQSOForm::StartPrevQSOSearch));
  QObject::connect(&Call, &A::ClearPartialCallWindowAsked, &Call, ClearPartialCallWindow);
  QObject::connect(&Call, &A::NotifyPluginsAsked, &Call, NotifyPlugins);
  // This signal carries the pause and the resume alike, told apart by its bool.
  QObject::connect(&Call, &A::PausePartialCallSearchAsked, &Call, PausePartialCallSearch);
  QObject::connect(&Call, &A::StopAutoCQAsked, &Call, StopAutoCQ);
  QObject::connect(&Call, &A::PutCallInDigitalAsked, &Call, PutCallInDigital);
  QObject::connect(&Call, &A::PutCallInQSLManagerAsked, &Call, PutCallInManagerForm);
  QObject::connect(&Call, &A::SendToDecoderAsked, &Call, SendFieldToExtProg);
  QObject::connect(&Call, &A::TurnRotorToCallAsked, &Call, TurnRotorToCall);
  QObject::connect(&Call, &A::FocusEntryAsked, &Call, FocusEntry);
}

void ConnectTimers(TTimersZelqo& Timers)
{
  ConnectActiveCallToTimers(Timers);
  ConnectProgramTimers(Timers);
  // The timer shares its handler with FocusEntryAsked, so both bring the keyboard to the entry in
  // the same way.
  QObject::connect(&Timers, &TTimersZelqo::FocusDue, FocusEntry);
}

}  // namespace

void RegisterActiveCallAndTimers()
{
  // Static, as are the sources below, because their addresses are handed out and must stay valid
  // after this function returns.
  static TTimersZelqo timers;
  SetTimersZelqo(&timers);
  static TProgramActiveCallSources sources;
  ActiveCall().SetSources(&sources);
  ConnectActiveCall(ActiveCall());
  ConnectTimers(timers);
  // Through the caption bar, which repaints with it.
  QObject::connect(&MainFormCaption(), &TMainFormCaption::CaptionChanged, [](const QString& Caption) {
    // The main form is looked up at each change, so this may be connected before the form exists;
    // until then a changed caption is not passed on.
    if (auto* mainForm = qobject_cast<TCaptionPanelForm*>(ApplicationMainForm())) {
      mainForm->SetCaption(Caption);
    }
  });
  // ViewIniFile is passed as a function and not called here, so the settings can be fetched when a
  // window needs them.
  RegisterTimeAndSolarWindows(ProgramFolderPath(), ViewIniFile);
}
