#include "app/ContestRegistration.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "Utils/ThreadHelper.h"
#include "Utils/gui/FormRegistry.h"
#include "app/RadioHooks.h"
#include "app/SpotHooks.h"
#include "contest/ContestCfg.h"
#include "contest/gui/ContestIDForm.h"
#include "contest/gui/ContestMainForm.h"
#include "contest/gui/ContestMultForm.h"
#include "contest/gui/ContestScoreForm.h"
#include "contest/gui/ShowAwardForm.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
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
    SwitchToLog(*module, NativeStoredPath(dataBase, module->LogFolder()),
                MainIniFile()->ReadString(section, QStringLiteral("ActiveTableName"), {}));
  }
  WithSpotMachine([](TSpotMachine& Machine) { Machine.RequestToConnect(); });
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

// The open contest's score table and the active radio, for the score and
// worked-mults windows.
class TProgramResultsPeer : public TContestScorePeer, public TContestMultPeer {
public:
  TQZTable* ScoreTable() override
  {
    TContestMainForm* form = OpenContestForm();
    return form != nullptr && ContestOpened ? &form->Session().DataModule().StatisticTable() : nullptr;
  }
  QString ActiveBandMode() override
  {
    TContestQSO radio;
    return ActiveRadio(radio) ? radio.TxBand + QLatin1Char(' ') + radio.Mode : QString();
  }
  bool ActiveBandMode(QString& Band, QString& Mode) override
  {
    TContestQSO radio;
    if (!ActiveRadio(radio)) {
      return false;
    }
    Band = radio.TxBand;
    Mode = radio.Mode;
    return true;
  }
};

// A click on a score row tunes the radio to its band and mode through the
// contest window.
void TuneToScoreRow(const QString& Band, const QString& Mode)
{
  if (TContestMainForm* form = OpenContestForm()) {
    form->ChooseBandMode(Band, Mode);
  }
}

void RegisterResultWindows()
{
  static TProgramResultsPeer peer;
  RegisterFormClass(QStringLiteral("TContestScoreForm"), [](QWidget* Owner) -> QWidget* {
    auto* form = new TContestScoreForm(peer, Owner);
    QObject::connect(form, &TContestScoreForm::BandModeClicked, TuneToScoreRow);
    return form;
  });
  RegisterContestMultForm(peer);
}

// The program's open log and what lies around the contest window.
class TProgramContestPeer : public TContestLogPeer, public TContestWindowPeer {
public:
  // ---- TContestLogPeer
  TLogDataModule* Module() override { return ModuleOfMainForm(); }
  TQSOSave* Save() override
  {
    TMainForm* main = RunningMainForm();
    return main != nullptr ? main->QSOSave() : nullptr;
  }
  QString SearchLog() override { return LogsOf(QStringLiteral("PrevQSOLogs")).value(0); }
  QStringList RecalculateLogs() override { return LogsOf(QStringLiteral("CountryStatisticLogs")); }
  // A recalculation covers the country statistic's period.
  TDatePeriod RecalculatePeriod() override
  {
    const TStatistic* statistic = CountryStatistic();
    if (statistic == nullptr) {
      return TDatePeriod();
    }
    const TDatePeriod& period = statistic->DatePeriod;
    return TDatePeriod(period.UseFrom(), period.FromDate(), period.UseTo(), period.ToDate());
  }

  // ---- TContestWindowPeer
  bool ActiveRadio(TContestQSO& Radio) override { return ::ActiveRadio(Radio); }
  QString ModeGroup() override
  {
    TTrxData* active = Trx() != nullptr ? Trx()->Active() : nullptr;
    return active != nullptr ? active->TrxDXCCMode() : QStringLiteral("CW");
  }
  int CWSpeed() override
  {
    const TCWForm* cw = CWForm();
    return cw != nullptr ? cw->Speed() : 0;
  }
  bool SpeedKnobInUse() override { return ::SpeedKnobInUse(); }
  TContestMacroSinks& MacroSinks() override { return ContestMacroSinks(); }
  TQZIniFile* CWMacroFile() override
  {
    TMainForm* main = RunningMainForm();
    return main != nullptr ? main->MacroIniFile(QStringLiteral("CW")) : nullptr;
  }
  int InputValue(const QString& Caption, const QString& Info, double Value, double MinValue, double MaxValue,
                 double Increment, double& Result) override
  {
    return ::InputValue(Caption, Info, 0, Value, Value, MinValue, MaxValue, Increment, Result);
  }
  bool NewLogDatabase() override
  {
    if (TMainForm* form = RunningMainForm()) {
      NewDataBaseMenuClick(*form);
    }
    return true;
  }
  bool MainKeyDown(const QKeyEvent& Event) override { return FormKeyDown(OpenContestForm(), Event); }
  void InstallKeyFilter(QWidget* Editor, int Mode) override { TLatinKeyFilter::Install(Editor, Mode); }
};

TProgramContestPeer& ProgramContestPeer()
{
  static TProgramContestPeer peer;
  return peer;
}

void TuneToBand(const QString& Band)
{
  TTrxData* active = Trx() != nullptr ? Trx()->Active() : nullptr;
  quint64 freq = 0;
  QString mode;
  GetLastFreqAndMode(Band, freq, mode, true);
  if (active != nullptr && freq != 0) {
    active->SetTrxFreqTx(freq);
  }
}

void SetRadioMode(const QString& Mode)
{
  if (TTrxData* active = Trx() != nullptr ? Trx()->Active() : nullptr) {
    active->SetModeName(Mode, active->TrxFreqTx());
  }
}

// Opening and closing a contest reach the spot server and the spot machine.
void ConnectContestSession(TContestSession& Session)
{
  QObject::connect(&Session, &TContestSession::SpotServerCommand, SendCommandToSpotServer);
  QObject::connect(&Session, &TContestSession::Opened,
                   [] { WithSpotMachine([](TSpotMachine& Machine) { Machine.RequestToConnect(); }); });
  QObject::connect(&Session, &TContestSession::Closing, [] {
    WithSpotMachine([](TSpotMachine& Machine) {
      Machine.CloseConnect();
      Machine.ClearSpots();
      Machine.ClearAlarmSpots();
    });
  });
}

// What follows the contest window.
void ConnectContestWindow(TContestMainForm& Form)
{
  ConnectContestSession(Form.Session());
  QObject::connect(&Form, &TContestMainForm::BandChosen, TuneToBand);
  QObject::connect(&Form, &TContestMainForm::ModeChosen, SetRadioMode);
  QObject::connect(&Form, &TContestMainForm::ResultsChanged, RefreshResultWindows);
  QObject::connect(&Form, &TContestMainForm::CWSpeedChosen, [](int Speed) {
    if (TCWForm* cw = CWForm()) {
      cw->SpeedEdit->setValue(Speed);
    }
  });
  QObject::connect(&Form, &TContestMainForm::GrabFocusChanged, SetGrabFocusOnChangeFreq);
  QObject::connect(&Form, &TContestMainForm::MainHotKeyChosen, [](int IdHotKey) { MainHotKey(hsOther, IdHotKey); });
  QObject::connect(
      &Form, &TContestMainForm::CallLoggedForSpot,
      [](const QString& Call, const QString& Mode, quint64 FreqHz) { InsertLocalSpot(Call, Mode, FreqHz); });
  QObject::connect(&Form, &TContestMainForm::Closed, ContestWindowClosed);
}

// The main form opens the window as its owner.
QWidget* NewContestWindow(QWidget* Owner)
{
  auto* main = dynamic_cast<TMainForm*>(Owner);
  const QString programFolder = main != nullptr ? main->ProgramFolder() : QString();
  auto* form = new TContestMainForm(ProgramContestPeer(), ProgramContestPeer(), programFolder, Owner);
  ConnectContestWindow(*form);
  // The contest window takes the QSO entry's place.
  if (main != nullptr) {
    if (QWidget* entry = main->FormVariable(QStringLiteral("QSOEntry"))) {
      entry->close();
    }
  }
  return form;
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

// The contest and the statistic windows, as the lower layers ask about
// them.
class TProgramContestQuestions : public TContestQuestions {
public:
  bool ContestRunning() const override { return ContestWindowOpen(); }
  // The lists that reading the logs refreshes besides the previous-QSO logs.
  std::vector<QStringList*> StatisticFrameLogs() const override
  {
    std::vector<QStringList*> lists;
    if (TWorkedConfirmedForm* form = WorkedConfirmedForm()) {
      for (TWkdCfmFrame* frame : form->Frames()) {
        lists.push_back(frame->SelectedLogs());
      }
    }
    return lists;
  }
  QStringList* AwardLogs() const override
  {
    auto* award = OpenWindow<TShowAwardForm>("ShowAward");
    return award != nullptr ? award->SelectedLogs() : nullptr;
  }
};

void RegisterContestWindow()
{
  static const TProgramContestQuestions questions;
  SetContestQuestions(&questions);
  RegisterFormClass(QStringLiteral("TContestMainForm"), NewContestWindow);
  // Spot modes follow the contest's modes while one is open.
  SetSpotContestModesHook(ContestModeList);
  RegisterResultWindows();
}
