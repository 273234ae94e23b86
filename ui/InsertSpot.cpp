#include "ui/InsertSpot.h"

#include "Utils/ThreadHelper.h"
#include "refdata/CallSignHelpers.h"
#include "station/Trx.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// Log field indexes of the QSO entry.
constexpr int cInfoField = 13;
constexpr int cViaField = 14;
constexpr int cIOTAField = 20;

// The running insertion; empty when none runs.
QPointer<TIsertSpotThread> RunningInsertion;
TSpotInsertPeer* Peer = nullptr;

}  // namespace

void SetSpotInsertPeer(TSpotInsertPeer* Value)
{
  Peer = Value;
}

TIsertSpotThread::TIsertSpotThread(TSpotToInsert Spot, TSpotInsertPeer& Peer)
    : FSpot(std::move(Spot)), FPeer(Peer), FPollTimer(new QTimer(this))
{
  FPollTimer->setInterval(cSpotPollMs);
  FPollTimer->setTimerType(Qt::PreciseTimer);
  connect(FPollTimer, &QTimer::timeout, this, &TIsertSpotThread::PollFreq);
}

bool TIsertSpotThread::SkipTuning(const TTrxData* Radio) const
{
  return !FSpot.GoToFreq || Radio == nullptr || FPeer.ShiftHeld() || Radio->TxOn();
}

std::vector<TIsertSpotThread::TStep> TIsertSpotThread::Steps(const TTrxData& Radio) const
{
  switch (Radio.OnSpotClick) {
    case scFreq:
      return {stFreq};
    case scFreqMode:
      return {stFreq, stMode};
    case scModePauseFreq:
      return {stMode, stPause, stFreq};
    case scFreqPauseMode:
      return {stFreq, stPause, stMode};
    default:
      return {stMode, stFreq};
  }
}

void TIsertSpotThread::Start()
{
  TTrxData* radio = FPeer.ActiveRadio();
  if (!SkipTuning(radio)) {
    FSteps = Steps(*radio);
  }
  NextStep();
}

// Runs the steps in order; each radio step looks the active radio up again,
// so a radio closed meanwhile is never touched.
void TIsertSpotThread::NextStep()
{
  if (FNext >= FSteps.size()) {
    AfterTuning();
    return;
  }
  const TStep step = FSteps[FNext++];
  TTrxData* radio = FPeer.ActiveRadio();
  if (step == stPause) {
    QTimer::singleShot(cSpotModePauseMs, this, &TIsertSpotThread::NextStep);
  } else if (radio == nullptr) {
    NextStep();
  } else if (step == stFreq) {
    FreqStep(*radio);
  } else {
    ModeStep(*radio);
    NextStep();
  }
}

void TIsertSpotThread::FreqStep(TTrxData& Radio)
{
  FPeer.UnlockFreq();
  if (Radio.TrxFreqRx() == quint64(FSpot.FreqHz)) {
    NextStep();
    return;
  }
  FPeer.SetBeforeInsertSpotChangeFreq(true);
  Radio.SetTrxFreqRxFromSpot(quint64(FSpot.FreqHz));
  FPolling.start();
  FPollTimer->start();
}

// A radio that does not reach the spot in time is left where it is; the
// next step goes on as if it had.
void TIsertSpotThread::PollFreq()
{
  TTrxData* radio = FPeer.ActiveRadio();
  const bool reached = radio != nullptr && radio->TrxFreqRx() == quint64(FSpot.FreqHz);
  if (!reached && radio != nullptr && FPolling.elapsed() < cSpotTuneTimeoutMs) {
    return;
  }
  FPollTimer->stop();
  FPeer.SetBeforeInsertSpotChangeFreq(false);
  NextStep();
}

void TIsertSpotThread::ModeStep(TTrxData& Radio)
{
  if (Radio.ModeFrom() == mfBandMap) {
    return;
  }
  if (!FSpot.Mode.isEmpty()) {
    Radio.SetModeName(FSpot.Mode, quint64(FSpot.FreqHz));
    return;
  }
  QString name;
  quint32 mode = 0;
  GetModeDataFromFreq(name, mode, nullptr, double(FSpot.FreqHz) / 1000000.0);
  Radio.SetTrxMode(mode);
}

void TIsertSpotThread::AfterTuning()
{
  TTrxData* radio = FPeer.ActiveRadio();
  if (!FSteps.empty() && radio != nullptr && FPeer.ClearSplitAfterTuning()) {
    radio->SetSplitOn(false);
    radio->SetRitOn(false);
    radio->SetXitOn(false);
  }
  if (AppState == asRunning) {
    FillEntry();
  }
  if (RunningInsertion == this) {
    RunningInsertion.clear();
  }
  emit Finished();
  deleteLater();
}

void TIsertSpotThread::FillEntry()
{
  FPeer.SetQSOEntryCallData(FSpot.Call, quint64(FSpot.FreqHz));
  if (!FPeer.EntryTakesFields()) {
    return;
  }
  QString iota;
  if (ExtractIOTAReference(FSpot.Info, iota)) {
    FPeer.SetEntryField(cIOTAField, iota);
  }
  QString via;
  ExtractViaCall(FSpot.Info, via);
  FPeer.SetEntryField(cViaField, via);
  if (FPeer.InsertInfoFromSpot()) {
    FPeer.SetEntryField(cInfoField, FSpot.Info);
  }
}

bool InsertSpot(const QString& Call, const QString& Info, qint64 FreqHz, const QString& Mode, bool GoToFreq)
{
  if (AppState != asRunning || Peer == nullptr || RunningInsertion) {
    return false;
  }
  RunningInsertion = new TIsertSpotThread({Call, Info, FreqHz, Mode, GoToFreq}, *Peer);
  RunningInsertion->Start();
  return true;
}

bool SpotInsertionRunning()
{
  return !RunningInsertion.isNull();
}
