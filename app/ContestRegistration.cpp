#include "app/ContestRegistration.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/ThreadHelper.h"
#include "app/RadioHooks.h"
#include "app/SpotHooks.h"
#include "contest/ContestCfg.h"
#include "contest/gui/ContestIDForm.h"
#include "contest/gui/ContestMainForm.h"
#include "contest/gui/ContestMultForm.h"
#include "contest/gui/ContestScoreForm.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "platform/StoredPath.h"
#include "spots/ClusterParsing.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/Macros.h"
#include "station/Trx.h"
#include "station/WinKey2.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "station/gui/CWForm.h"
#include "ui/HotKeyCommands.h"
#include "ui/MainFormHooks.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/LatinKeyFilter.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MainHotKeys.h"
#include "ui/gui/MainMenuCommands.h"
#include "ui/gui/ValueInputForm.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

TContestMainForm* OpenContestForm()
{
  TMainForm* main = RunningMainForm();
  return main != nullptr ? dynamic_cast<TContestMainForm*>(main->FormVariable(QStringLiteral("ContestMain")).data())
                         : nullptr;
}

namespace {

QStringList LogsOf(const QString& Section)
{
  QStringList logs;
  ReadLogsList(Section, logs);
  return logs;
}

bool ActiveRadio(TContestQSO& Radio)
{
  TTrx* trx = Trx();
  TTrxData* active = trx != nullptr ? trx->Active() : nullptr;
  if (active == nullptr) {
    return false;
  }
  Radio.TxBand = active->TrxBandTx();
  Radio.RxBand = active->TrxBandRx();
  Radio.TxFreqHz = double(active->TrxFreqTx());
  Radio.RxFreqHz = double(active->TrxFreqRx());
  Radio.Mode = active->TrxModeName();
  return true;
}

// The active radio keys through a WinKeyer whose speed knob sets the speed.
bool SpeedKnobInUse()
{
  TTrxData* active = Trx() != nullptr ? Trx()->Active() : nullptr;
  const TWinKey2* keyer = active != nullptr ? active->WinKey() : nullptr;
  return active != nullptr && active->CWPortType() == cwpttWinKey2 && keyer != nullptr && keyer->AnalogSpeedControl;
}

void WithSpotMachine(const std::function<void(TSpotMachine& Machine)>& Action)
{
  if (TSpotMachineForm* form = SpotMachineForm()) {
    Action(form->Machine());
  }
}

// Opens DataBase when it is not the open one and makes Log the open log,
// with the program busy meanwhile.
void SwitchToLog(const QString& DataBase, const QString& Log)
{
  TLogDataModule* module = ModuleOfMainForm();
  if (module == nullptr || DataBase.isEmpty()) {
    return;
  }
  const TAppState previous = AppState.load();
  SetAppState(AppState, asBusy);
  if (DataBase != module->LogBase.FileName()) {
    module->LogBase.Open(DataBase);
  }
  if (module->LogBase.Active() && Log != module->LogName()) {
    module->SetLogName(Log);
  }
  SetAppState(AppState, previous);
}

// The QSO entry comes back in the contest window's place once that window
// is gone, unless the program is busy with a view or closing.
void ReopenQSOEntry()
{
  TMainForm* main = RunningMainForm();
  if (main == nullptr || AppState.load() != asRunning) {
    return;
  }
  // After the contest window's destruction, which runs this.
  QTimer::singleShot(0, main, [main] {
    const QWidget* entry = main->FormVariable(QStringLiteral("QSOEntry"));
    if (AppState.load() == asRunning && OpenContestForm() == nullptr && (entry == nullptr || entry->isHidden())) {
      main->WindowMenuClick(QStringLiteral("QSOEntryMenu"));
    }
  });
}

// The contest window is gone while the program goes on: the log of the main
// settings comes back, the spot machine reconnects and the QSO entry opens
// again.
void ContestWindowClosed()
{
  TLogDataModule* module = ModuleOfMainForm();
  if (module == nullptr || MainIniFile() == nullptr || AppState.load() == asClosing) {
    return;
  }
  ReopenQSOEntry();
  const QString section = QStringLiteral("MainSetup");
  const QString dataBase = MainIniFile()->ReadString(section, QStringLiteral("DataBaseName"), {});
  if (!dataBase.isEmpty()) {
    SwitchToLog(NativeStoredPath(dataBase, module->LogFolder()),
                MainIniFile()->ReadString(section, QStringLiteral("ActiveTableName"), {}));
  }
  WithSpotMachine([](TSpotMachine& Machine) { Machine.RequestToConnect(); });
}

// Where opening and closing a contest reach the log, the spot server and
// the spot machine.
void RegisterContestHooks()
{
  TContestHooks& hooks = ContestHooks();
  hooks.SendToSpotServer = [](const QString& Command) {
    CallServiceProc(MainFormServices().SendCommandToSpotServer, Command);
  };
  hooks.OpenDataBaseName = [] {
    TLogDataModule* module = ModuleOfMainForm();
    return module != nullptr ? module->LogBase.FileName() : QString();
  };
  hooks.OpenLogName = [] { return CallService(LogStoreServices().OpenLogName, QString()); };
  hooks.SwitchToLog = SwitchToLog;
  hooks.ReconnectSpots = [] { WithSpotMachine([](TSpotMachine& Machine) { Machine.RequestToConnect(); }); };
  hooks.CloseSpots = [] {
    WithSpotMachine([](TSpotMachine& Machine) {
      Machine.CloseConnect();
      Machine.ClearSpots();
      Machine.ClearAlarmSpots();
    });
  };
  // Spot modes follow the contest's modes while one is open.
  SetSpotContestModesHook(ContestModeList);
}

template <typename TForm>
TForm* OpenWindow(const char* Name)
{
  TMainForm* main = RunningMainForm();
  return main != nullptr ? dynamic_cast<TForm*>(main->FormVariable(QLatin1String(Name)).data()) : nullptr;
}

// The score and worked-mults windows, when open, follow the contest.
void RefreshResultWindows(bool Rebuild)
{
  if (auto* score = OpenWindow<TContestScoreForm>("ContestScore")) {
    score->UpdateScoreTable();
  }
  if (auto* mults = OpenWindow<TContestMultForm>("ContestMult")) {
    Rebuild ? mults->CreateFrames() : mults->BandModeChangeProc();
  }
}

void RegisterResultWindows()
{
  RegisterContestScoreForm([] {
    TContestScoreLinks links;
    links.ScoreTable = []() -> TQZTable* {
      TContestMainForm* form = OpenContestForm();
      return form != nullptr && ContestOpened ? &form->Session().DataModule().StatisticTable() : nullptr;
    };
    links.ActiveBandMode = [] {
      TContestQSO radio;
      return ActiveRadio(radio) ? radio.TxBand + QLatin1Char(' ') + radio.Mode : QString();
    };
    links.TuneTo = [](const QString& Band, const QString& Mode) {
      TContestMainForm* form = OpenContestForm();
      return form != nullptr && form->ChooseBandMode(Band, Mode);
    };
    return links;
  });
  RegisterContestMultForm([] {
    TContestMultLinks links;
    links.ActiveBandMode = [](QString& Band, QString& Mode) {
      TContestQSO radio;
      if (!ActiveRadio(radio)) {
        return false;
      }
      Band = radio.TxBand;
      Mode = radio.Mode;
      return true;
    };
    return links;
  });
}

TContestFormLinks FormLinks()
{
  TContestFormLinks links;
  links.Log.Module = [] { return ModuleOfMainForm(); };
  links.Log.Save = []() -> TQSOSave* {
    TMainForm* main = RunningMainForm();
    return main != nullptr ? main->QSOSave() : nullptr;
  };
  links.Log.SearchLog = [] { return LogsOf(QStringLiteral("PrevQSOLogs")).value(0); };
  links.Log.RecalculateLogs = [] { return LogsOf(QStringLiteral("CountryStatisticLogs")); };
  // A recalculation covers the country statistic's period.
  links.Log.RecalculatePeriod = [] {
    const TStatistic* statistic = CountryStatistic();
    if (statistic == nullptr) {
      return TDatePeriod();
    }
    const TDatePeriod& period = statistic->DatePeriod;
    return TDatePeriod(period.UseFrom(), period.FromDate(), period.UseTo(), period.ToDate());
  };
  links.ActiveRadio = ActiveRadio;
  links.TuneToBand = [](const QString& Band) {
    TTrxData* active = Trx() != nullptr ? Trx()->Active() : nullptr;
    quint64 freq = 0;
    QString mode;
    GetLastFreqAndMode(Band, freq, mode, true);
    if (active != nullptr && freq != 0) {
      active->SetTrxFreqTx(freq);
    }
  };
  links.SetRadioMode = [](const QString& Mode) {
    if (TTrxData* active = Trx() != nullptr ? Trx()->Active() : nullptr) {
      active->SetModeName(Mode, active->TrxFreqTx());
    }
  };
  links.InstallKeyFilter = [](QWidget* Editor, int Mode) { TLatinKeyFilter::Install(Editor, Mode); };
  links.MainKeyDown = [](const QKeyEvent& Event) { return FormKeyDown(OpenContestForm(), Event); };
  links.NewLogDatabase = [] {
    if (TMainForm* form = RunningMainForm()) {
      NewDataBaseMenuClick(*form);
    }
    return true;
  };
  links.WindowClosed = ContestWindowClosed;
  links.ResultsChanged = RefreshResultWindows;
  links.ModeGroup = [] {
    TTrxData* active = Trx() != nullptr ? Trx()->Active() : nullptr;
    return active != nullptr ? active->TrxDXCCMode() : QStringLiteral("CW");
  };
  links.MacroSinks = ContestMacroSinks();
  links.InfoSources = [] {
    TContestInfoSources sources;
    if (TDataBaseModule* module = DataBaseModule()) {
      sources.IsUserOf = [module](const QString& Call, bool& LoTW, bool& EQSL, bool& Hamlog) {
        module->IsUserOf(Call, LoTW, EQSL, Hamlog);
      };
    }
    sources.MyLat = MyData.HomeCoordinate.Lat;
    sources.MyLon = MyData.HomeCoordinate.Lon;
    sources.MyPositionKnown = MyData.HomeCoordinateKnown();
    sources.LocalOffsetHours = QDateTime::currentDateTime().offsetFromUtc() / 3600;
    return sources;
  };
  links.CWSpeed = [] {
    const TCWForm* cw = CWForm();
    return cw != nullptr ? cw->Speed() : 0;
  };
  links.SetCWSpeed = [](int Speed) {
    if (TCWForm* cw = CWForm()) {
      cw->SpeedEdit->setValue(Speed);
    }
  };
  links.SpeedKnobInUse = SpeedKnobInUse;
  links.InputValue = [](const QString& Caption, const QString& Info, double Value, double MinValue, double MaxValue,
                        double Increment, double& Result) {
    return InputValue(Caption, Info, 0, Value, Value, MinValue, MaxValue, Increment, Result);
  };
  links.SetGrabFocus = SetGrabFocusOnChangeFreq;
  links.MainHotKey = [](int IdHotKey) { MainHotKey(hsOther, IdHotKey); };
  links.InsertLocalSpot = [](const QString& Call, const QString& Mode, quint64 FreqHz) {
    InsertLocalSpot(Call, Mode, FreqHz);
  };
  links.CWMacroFile = []() -> TQZIniFile* {
    TMainForm* main = RunningMainForm();
    return main != nullptr ? main->MacroIniFile(QStringLiteral("CW")) : nullptr;
  };
  if (TMainForm* main = RunningMainForm()) {
    links.ProgramFolder = main->ProgramFolder();
    // The contest window takes the QSO entry's place.
    if (QWidget* entry = main->FormVariable(QStringLiteral("QSOEntry"))) {
      entry->close();
    }
  }
  return links;
}

}  // namespace

QString ContestValue(const QString& Name)
{
  TContestMainForm* form = OpenContestForm();
  if (form == nullptr) {
    return QString();
  }
  if (Name == QLatin1String("MYCALL")) {
    TQZIniFile* setup = form->Session().ContestSetupFile();
    return setup != nullptr ? setup->ReadString(QStringLiteral("StationSetup"), QStringLiteral("Call"), {}) : QString();
  }
  if (Name == QLatin1String("CALL")) {
    return form->CallContestEdit->text();
  }
  const std::pair<const char*, QString> formatted[] = {
      {"NRSEND", form->GetSendNrStr()},           {"NRRCV", form->RcvN1ContestEdit->text()},
      {"NRRCV2", form->RcvN2ContestEdit->text()}, {"RSTR", form->RSTRContestEdit->text()},
      {"RSTS", form->RSTSContestEdit->text()},    {"NUMBERQSO", QString::number(form->Contest().QSONumber())},
  };
  for (const auto& [name, text] : formatted) {
    if (Name == QLatin1String(name)) {
      return form->SetNumberFormat(text);
    }
  }
  return QString();
}

namespace {

// While the contest window is open its call field is the entry call.
void ConnectActiveCall()
{
  TActiveCallHooks& hooks = ActiveCallHooks();
  hooks.ContestCall = [](QString& Call) {
    const TContestMainForm* form = OpenContestForm();
    if (form == nullptr) {
      return false;
    }
    Call = form->CallContestEdit->text();
    return true;
  };
  hooks.PutCallInContest = [](const QString& Call) {
    TContestMainForm* form = OpenContestForm();
    if (form == nullptr) {
      return false;
    }
    form->CallContestEdit->setText(Call);
    form->CallContestEdit->selectAll();
    return true;
  };
}

}  // namespace

quint32 ContestStatusOfCall(const QString& Call, const QString& Band, const QString& Mode)
{
  // The lock keeps the window from going while its logic runs here.
  std::lock_guard<std::recursive_mutex> guard(ContestLock());
  TContestMain* contest = RunningContest();
  if (contest == nullptr || !ContestOpened) {
    return ccsErrorBandMode;
  }
  QStringList mults;
  int points = 0;
  QString received;
  return contest->GetCountryStatusContest(Call, Band, Mode, mults, points, received);
}

void ContestWindowBandChange()
{
  if (TContestMainForm* form = OpenContestForm()) {
    form->BandChangeProc();
  }
}

void ContestWindowModeChange()
{
  if (TContestMainForm* form = OpenContestForm()) {
    form->ModeChangeProc();
  }
}

bool ContestWindowOpen()
{
  return ContestOpened && RunningContest() != nullptr;
}

void RecalculateOpenContest()
{
  if (TContestMainForm* form = OpenContestForm()) {
    form->RecalculateContest();
  }
}

void RegisterContestWindow()
{
  RegisterContestMainForm(FormLinks);
  ContestServices().ContestRunning = ContestWindowOpen;
  RegisterContestHooks();
  ConnectActiveCall();
  RegisterContestKeyingLinks();
  RegisterResultWindows();
}
