#include "digital/FldigiEngine.h"

#include "Utils/MessageBox.h"
#include "Utils/RunUtils.h"
#include "digital/EngineRadio.h"
#include "digital/FldigiUnit.h"

#include <QFileInfo>

namespace {

constexpr int StartWaitMs = 10000;
constexpr int StepMs = 10;
constexpr int NotRunningSleepMs = 500;
// A program that is closing stops answering a moment before its process
// ends; a failed call waits this long for the end before it counts as an
// error.
constexpr int EndingGraceMs = 2000;

const QString ErrorCaption = QStringLiteral("Error!");

bool Transmits(const QString& Status)
{
  return Status == QLatin1String("tx") || Status == QLatin1String("tune");
}

}  // namespace

// ---- TGetFldigiThread

TGetFldigiThread::TGetFldigiThread(TFldigiEngine& Engine) : FEngine(Engine) {}

TGetFldigiThread::~TGetFldigiThread()
{
  TerminateAndWait();
}

void TGetFldigiThread::Execute()
{
  while (!Terminated()) {
    if (!IsFldigiRunning()) {
      FldigiGone();
      SleepPrecise(NotRunningSleepMs);
      continue;
    }
    FGoneHandled = false;
    if (!Round()) {
      if (WaitUntil(EndingGraceMs, [] { return !IsFldigiRunning(); })) {
        continue;
      }
      Failed();
      return;
    }
  }
}

bool TGetFldigiThread::Round()
{
  const QString status = FldigiMainGetTrxStatus();
  if (status.isEmpty()) {
    return false;
  }
  PassText(status);
  SleepPrecise(StepMs);
  if (!PassMode()) {
    return false;
  }
  SleepPrecise(StepMs);
  PassCarrier();
  SleepPrecise(StepMs);
  const bool answered = PassTrxStatus();
  SleepPrecise(StepMs);
  return answered;
}

// Sent text shows in the receive pane too.
void TGetFldigiThread::PassText(const QString& Status)
{
  const QString text = Status == QLatin1String("tx") ? FldigiTxGetData() : FldigiRxGetData();
  if (!text.isEmpty()) {
    FEngine.Host().AddReceived(text);
  }
}

bool TGetFldigiThread::PassMode()
{
  const QString name = FldigiModemGetName();
  if (name.isEmpty()) {
    return false;
  }
  if (name != FModemName) {
    FModemName = name;
    TThreadHelper::SynchronizeSafe(this, [this, &name] { FEngine.SetModemName(name); });
  }
  return true;
}

void TGetFldigiThread::PassCarrier()
{
  const int carrier = FldigiModemGetCarrier();
  if (carrier != CarrierFreq) {
    CarrierFreq = carrier;
    TThreadHelper::SynchronizeSafe(this, [this, carrier] { FEngine.SetCarrier(carrier); });
  }
}

bool TGetFldigiThread::PassTrxStatus()
{
  const int txCount = FEngine.TxCount();
  const QString status = FldigiMainGetTrxStatus();
  if (status.isEmpty()) {
    return false;
  }
  if (status != TrxStatus) {
    TrxStatus = status;
    TThreadHelper::SynchronizeSafe(this, [this, &status, txCount] { FEngine.TrxStatusChanged(status, txCount); });
  }
  return true;
}

void TGetFldigiThread::FldigiGone()
{
  if (FGoneHandled) {
    return;
  }
  FGoneHandled = true;
  TrxStatus.clear();
  TThreadHelper::SynchronizeSafe(this, [this] {
    if (FEngine.Host().TxOn()) {
      FEngine.RX_Now();
    }
  });
}

void TGetFldigiThread::Failed()
{
  TThreadHelper::SynchronizeSafe(this, [this] {
    if (FEngine.Host().TxOn()) {
      FEngine.RX_Now();
    }
    MSG(QStringLiteral("When working with fldigi error has occurred!\nWork stopped!"), ErrorCaption, mbOK | mbIconError,
        false);
  });
}

// ---- TSendFldigiThread

TSendFldigiThread::TSendFldigiThread(TDigitalEngineHost& Host) : FHost(Host) {}

TSendFldigiThread::~TSendFldigiThread()
{
  TerminateAndWait();
}

// The transmit pane goes to fldigi piece by piece (up to each "["), each
// piece ahead of the commands at its end, for as long as fldigi transmits.
void TSendFldigiThread::Execute()
{
  while (!Terminated() && IsFldigiRunning() && FldigiIsTransmitting()) {
    QString text;
    TThreadHelper::SynchronizeSafe(this, [this, &text] { text = FHost.GetTextToSend(); });
    if (!text.isEmpty()) {
      FldigiTextAddTx(text);
    }
    TThreadHelper::SynchronizeSafe(this, [this] { FHost.RunTxCommands(); });
    SleepPrecise(StepMs);
  }
}

// ---- TFldigiEngine

TFldigiEngine::TFldigiEngine(TDigitalEngineHost& Host, const QString& ExePath) : FHost(Host), FExePath(ExePath) {}

TFldigiEngine::~TFldigiEngine()
{
  Close();
}

// A running fldigi is adopted; otherwise fldigi starts from ExePath in its
// own folder. Either way the engine goes on only once fldigi answers.
bool TFldigiEngine::StartFldigi()
{
  if (!IsFldigiRunning() && !FldigiAnswers()) {
    const QString problem = FldigiStartProblem(FExePath);
    if (!problem.isEmpty()) {
      MSG(problem, ErrorCaption, mbOK | mbIconError);
      return false;
    }
    if (RunProgram(FExePath, {QStringLiteral("--wo")}, false, QFileInfo(FExePath).absolutePath()) == 0) {
      return false;
    }
  }
  if (!WaitUntil(StartWaitMs, [] { return IsFldigiRunning() && !FldigiVersion().isEmpty(); })) {
    MSG(QStringLiteral("While waiting for the start of Fldigi expired"), ErrorCaption, mbOK | mbIconError);
    return false;
  }
  return true;
}

void TFldigiEngine::Open()
{
  FreeThreadAndNil(FPoll);
  if (!StartFldigi()) {
    return;
  }
  FldigiRigTakeControl();
  FldigiMainSetReverse(false);
  FldigiModeToLogMode(FldigiModemGetName(), FModeName, FSubModeName);
  FCarrier = FldigiModemGetCarrier();
  FHost.EngineModeChanged();
  FPoll = std::make_unique<TGetFldigiThread>(*this);
  FPoll->CarrierFreq = FCarrier;
  FPoll->Start();
}

void TFldigiEngine::Close()
{
  FreeThreadAndNil(FSender);
  const bool wasOpen = FPoll != nullptr;
  FreeThreadAndNil(FPoll);
  if (wasOpen && IsFldigiRunning()) {
    FldigiRigReleaseControl();
    FldigiTerminate();
  }
}

void TFldigiEngine::StartSender()
{
  FreeThreadAndNil(FSender);
  FSender = std::make_unique<TSendFldigiThread>(FHost);
  FSender->Start();
}

void TFldigiEngine::TX()
{
  KeyAndStart(FldigiMainTx);
  StartSender();
}

// fldigi sends what it holds, then returns to receive at its "^R" mark; the
// radio stays keyed until then.
void TFldigiEngine::RX()
{
  FldigiTextAddTx(QStringLiteral("^R"));
  while (FldigiMainGetTrxStatus() == QLatin1String("tx")) {
    SleepWithMessages(StepMs);
  }
  FHost.EngineReturnedToRX();
}

void TFldigiEngine::RX_Now()
{
  FldigiTextClearTx();
  FldigiMainAbort();
  FHost.SetPTT(false);
}

void TFldigiEngine::TX_Tone()
{
  KeyAndStart(FldigiMainTune);
}

void TFldigiEngine::RadioModeChanged()
{
  const QString sideband = MakeActiveEngineRadio()->LSB() ? QStringLiteral("LSB") : QStringLiteral("USB");
  FldigiRigSetMode(sideband);
  FldigiMainSetWfSideband(sideband);
}

// A status read before fldigi was told to transmit is stale: it is not
// taken as a return to receive.
void TFldigiEngine::KeyAndStart(const std::function<void()>& Start)
{
  FStartingTx = true;
  FHost.SetPTT(true);
  FHost.WaitTXDelay();
  Start();
  ++FTxCount;
  FStartingTx = false;
}

void TFldigiEngine::SetModemName(const QString& Name)
{
  QString mode;
  QString subMode;
  FldigiModeToLogMode(Name, mode, subMode);
  if (mode != FModeName || subMode != FSubModeName) {
    FModeName = mode;
    FSubModeName = subMode;
    FHost.EngineModeChanged();
  }
}

void TFldigiEngine::SetCarrier(int Hz)
{
  FCarrier = Hz;
  FHost.SetCarrierFreq(Hz);
}

// A transmission started in fldigi keys the radio and sends the pane; a
// return to receive unkeys it at once.
void TFldigiEngine::TrxStatusChanged(const QString& Status, int TxCountAtRead)
{
  const bool keyed = FHost.TxOn();
  if (Transmits(Status) && !keyed) {
    TX();
  } else if (Status == QLatin1String("rx") && keyed && !FStartingTx && TxCountAtRead == TxCount()) {
    RX_Now();
  }
}
