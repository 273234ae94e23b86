#include "app/ActiveCallRegistration.h"
#include "app/CompanionHooks.h"

#include "Utils/FileUtils.h"
#include "Utils/GlobalTypes.h"
#include "Utils/ProgramSettings.h"
#include "Utils/TimersUnit.h"
#include "Utils/gui/FormState.h"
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
#include "ui/gui/GridForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/QSOEntryForm.h"

#include <QApplication>
#include <QTableView>

#include <cmath>

namespace {

bool IsTopLevelFormOpen(const QString& FormName)
{
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == FormName && widget->isVisible()) {
      return true;
    }
  }
  return false;
}

bool CountryPositionOf(const QString& Call, double& Lat, double& Lon)
{
  TCountryData data;
  GetCountryDataForCall(Call, TodayDayNumber(), data);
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
  const int index = GetFieldTagIndex(QLatin1String(Field));
  return index < 0 ? QVariant() : Record[size_t(index)];
}

// The grid's current QSO; its position from its locator, else its country.
TActiveCallRecord GridRecordValues()
{
  TGridForm* grid = GridForm();
  const TLogRecord* record = grid ? grid->Model()->RecordOfRow(grid->GridLog()->currentIndex().row()) : nullptr;
  if (record == nullptr) {
    return {};
  }
  TActiveCallRecord values;
  values.Call = RecordValue(*record, "Call").toString();
  values.KeyField = static_cast<qint32>(grid->CurrentKey());
  values.BandADIF = RecordValue(*record, "BandADIF_Rx").toString();
  values.Freq = static_cast<quint64>(std::llround(std::max(RecordValue(*record, "Freq_Rx").toDouble(), 0.0)));
  values.Mode = RecordValue(*record, "Mode").toString();
  const QString locator = RecordValue(*record, "Locator").toString();
  if (!(IsValidLocator(locator) && LocatorToLatLon(locator, values.Lat, values.Lon, true))) {
    CountryPositionOf(values.Call, values.Lat, values.Lon);
  }
  return values;
}

void FocusEntry()
{
  if (TQSOEntryForm* entry = QSOEntryForm()) {
    entry->activateWindow();
    entry->CallEdit->setFocus();
  }
}

void ConnectEntry()
{
  TActiveCallHooks& hooks = ActiveCallHooks();
  hooks.EntryCall = [](QString& Call) {
    TQSOEntryForm* entry = QSOEntryForm();
    if (entry == nullptr) {
      return false;
    }
    Call = entry->CallEdit->Text();
    return true;
  };
  hooks.PutCallInEntry = [](const QString& Call) {
    TQSOEntryForm* entry = QSOEntryForm();
    if (entry == nullptr) {
      return false;
    }
    entry->SetAutoInsertData(true);
    entry->CallEdit->SetText(Call);
    entry->CallEdit->SetCaretX(static_cast<int>(Call.length()));
    return true;
  };
  hooks.RefreshEntryInfo = [] {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->InfoLabelsCaption();
    }
  };
  hooks.ClearEntryInfo = [] {
    if (TQSOEntryForm* entry = QSOEntryForm()) {
      entry->ClearInfoLabes();
    }
  };
  hooks.StopAutoCQ = StopAutoCQ;
  hooks.RadioRxFreq = [] { return ActiveEntryRadio().RxFreqHz; };
  hooks.RadioMode = [] { return ActiveEntryRadio().Mode; };
  hooks.SendToDecoder = SendFieldToExtProg;
  // Typed calls and spot picks both arrive here; the active call tells
  // which of the rotor's two switches applies.
  hooks.TurnRotorToCall = [](const QString& Call, bool) {
    int heading = 0;
    if (ActiveConnectedRotor() != nullptr && EntryBeamHeading(Call.toUpper(), heading)) {
      AutoRotate(ActiveCall().GetQSOEntryCall(), heading, ActiveCall().QSOEntryCallFromSpot());
    }
  };
  hooks.FocusEntry = FocusEntry;
}

// The partial-call window of the QSO entry while it is open.
TMasterDatForm* PartialCallWindow()
{
  TMainForm* form = RunningMainForm();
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
  if (Paused && window->SearchInLogsTimer.isActive()) {
    window->SearchInLogsTimer.stop();
    window->setProperty(PausedProperty, true);
  } else if (!Paused && window->property(PausedProperty).toBool()) {
    window->setProperty(PausedProperty, false);
    window->SearchInLogsTimer.start();
  }
}

void ConnectGridAndMaps()
{
  TActiveCallHooks& hooks = ActiveCallHooks();
  hooks.GridRecord = GridRecordValues;
  hooks.RefreshGridInfo = [] {
    if (TGridForm* grid = GridForm()) {
      grid->SetInfoPanel();
    }
  };
  hooks.ClearGridInfo = [] {
    if (TGridForm* grid = GridForm()) {
      grid->ClearInfoPanel();
    }
  };
  hooks.RadioBandADIF = [] { return GetBandADIFFromFreq(double(ActiveEntryRadio().RxFreqHz) / 1000000.0); };
  hooks.ClearPartialCallWindow = [] {
    if (TMasterDatForm* window = PartialCallWindow()) {
      window->SetEntries({});
    }
  };
  hooks.PausePartialCallSearch = PausePartialCallSearch;
  hooks.CountryPosition = CountryPositionOf;
  hooks.ShowDXOnMaps = ShowDXOnMaps;
}

// The open log database file of the main form, empty when none.
QString OpenLogFileOfMainForm()
{
  auto* mainForm = qobject_cast<TMainForm*>(ApplicationMainForm());
  TLogDataModule* module = mainForm ? mainForm->LogDataModule() : nullptr;
  return module != nullptr && module->LogBase.Active() ? module->LogBase.FileName() : QString();
}

void ConnectTimers(TTimersZelqo& Timers)
{
  ConnectActiveCallToTimers(Timers);
  TTimersHooks& hooks = TimersHooks();
  hooks.IsFormOpen = IsTopLevelFormOpen;
  hooks.GrabFocus = FocusEntry;
  hooks.SynchronizeTime = SynchronizeTimeWithServer;
  hooks.FetchSolarIndex = FetchSolarIndex;
  hooks.OpenLogFile = OpenLogFileOfMainForm;
  hooks.AddWaitLine = AddStartupMessage;
}

}  // namespace

void RegisterActiveCallAndTimers()
{
  static TTimersZelqo timers;
  SetTimersZelqo(&timers);
  ConnectTimers(timers);
  ConnectEntry();
  ConnectGridAndMaps();
  MainFormCaption().OnSetCaption = [](const QString& Caption) {
    // Through the caption bar, which repaints with it.
    if (auto* mainForm = qobject_cast<TCaptionPanelForm*>(ApplicationMainForm())) {
      mainForm->SetCaption(Caption);
    }
  };
  RegisterTimeAndSolarWindows(ProgramFolderPath(), ViewIniFile);
}
