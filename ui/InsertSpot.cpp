#include "ui/InsertSpot.h"

#include "Utils/ThreadHelper.h"
#include "refdata/CallSignHelpers.h"
#include "station/Trx.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/MainFormHooks.h"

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

bool Checked(const std::function<bool()>& Option)
{
  return Option && Option();
}

}  // namespace

TSpotInsertHooks& SpotInsertHooks()
{
  static TSpotInsertHooks hooks;
  return hooks;
}

TIsertSpotThread::TIsertSpotThread(TSpotToInsert Spot, const TSpotInsertHooks& Hooks)
    : FSpot(std::move(Spot)), FHooks(Hooks), FPollTimer(new QTimer(this))
{
  FPollTimer->setInterval(cSpotPollMs);
  FPollTimer->setTimerType(Qt::PreciseTimer);
  connect(FPollTimer, &QTimer::timeout, this, &TIsertSpotThread::PollFreq);
}

bool TIsertSpotThread::SkipTuning(const TTrxData* Radio) const
{
  return !FSpot.GoToFreq || Radio == nullptr || Checked(FHooks.ShiftHeld) || Radio->TxOn();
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
  TTrxData* radio = FHooks.ActiveRadio ? FHooks.ActiveRadio() : nullptr;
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
  TTrxData* radio = FHooks.ActiveRadio ? FHooks.ActiveRadio() : nullptr;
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
  CallHook(FHooks.UnlockFreq);
  if (Radio.TrxFreqRx() == quint64(FSpot.FreqHz)) {
    NextStep();
    return;
  }
  CallHook(FHooks.SetBeforeInsertSpotChangeFreq, true);
  Radio.SetTrxFreqRxFromSpot(quint64(FSpot.FreqHz));
  FPolling.start();
  FPollTimer->start();
}

// A radio that does not reach the spot in time is left where it is; the
// next step goes on as if it had.
void TIsertSpotThread::PollFreq()
{
  TTrxData* radio = FHooks.ActiveRadio ? FHooks.ActiveRadio() : nullptr;
  const bool reached = radio != nullptr && radio->TrxFreqRx() == quint64(FSpot.FreqHz);
  if (!reached && radio != nullptr && FPolling.elapsed() < cSpotTuneTimeoutMs) {
    return;
  }
  FPollTimer->stop();
  CallHook(FHooks.SetBeforeInsertSpotChangeFreq, false);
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
  TTrxData* radio = FHooks.ActiveRadio ? FHooks.ActiveRadio() : nullptr;
  if (!FSteps.empty() && radio != nullptr && Checked(FHooks.ClearSplitAfterTuning)) {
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
  CallHook(FHooks.SetQSOEntryCallData, FSpot.Call, quint64(FSpot.FreqHz));
  if (!Checked(FHooks.EntryTakesFields) || !FHooks.SetEntryField) {
    return;
  }
  QString iota;
  if (ExtractIOTAReference(FSpot.Info, iota)) {
    FHooks.SetEntryField(cIOTAField, iota);
  }
  QString via;
  ExtractViaCall(FSpot.Info, via);
  FHooks.SetEntryField(cViaField, via);
  if (Checked(FHooks.InsertInfoFromSpot)) {
    FHooks.SetEntryField(cInfoField, FSpot.Info);
  }
}

bool InsertSpot(const QString& Call, const QString& Info, qint64 FreqHz, const QString& Mode, bool GoToFreq)
{
  if (AppState != asRunning || RunningInsertion) {
    return false;
  }
  RunningInsertion = new TIsertSpotThread({Call, Info, FreqHz, Mode, GoToFreq}, SpotInsertHooks());
  RunningInsertion->Start();
  return true;
}

bool SpotInsertionRunning()
{
  return !RunningInsertion.isNull();
}
