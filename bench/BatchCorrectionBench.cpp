// "Round time to sec" (hot key 16) over the 1,000,000-QSO bench log, every
// QSO's time given 17 seconds first so each one is rewritten. The progress
// is taken the way the wait window takes it: the event loop runs whenever
// 20 ms have passed since its last pass, and the longest gap between two
// passes tells how responsive the windows stay. One transaction for the
// whole log. Runs under the offscreen platform unless another one is set.

#include "bench/BenchLog.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/BatchCorrections.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace BenchLog;

constexpr qint64 KEventLoopEveryMs = 20;

TLogDataModule& BenchModule()
{
  static std::unique_ptr<TLogDataModule> module = [] {
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    auto result = std::make_unique<TLogDataModule>(DataFolder().path(), nullptr, nullptr);
    FillBenchLog(*result, QStringLiteral("Batch"));
    return result;
  }();
  return *module;
}

void AddSecondsToEveryTime(TLogDataModule& Module)
{
  Module.LogConnection.Prepare(QStringLiteral("UPDATE Batch SET TimeQSO = TimeQSO + 17 / 86400.0")).Execute();
}

void BM_RoundTimeToSec(benchmark::State& State)
{
  TLogDataModule& module = BenchModule();
  qint64 longestGap = 0;
  int passes = 0;
  TBatchResult result;
  for (auto _ : State) {
    State.PauseTiming();
    AddSecondsToEveryTime(module);
    State.ResumeTiming();
    QElapsedTimer sinceLoop;
    sinceLoop.start();
    result = RoundTimeToMinute(module, [&](int, int) {
      if (sinceLoop.elapsed() >= KEventLoopEveryMs) {
        longestGap = std::max(longestGap, sinceLoop.elapsed());
        QCoreApplication::processEvents();
        ++passes;
        sinceLoop.restart();
      }
      return true;
    });
    longestGap = std::max(longestGap, sinceLoop.elapsed());
  }
  State.counters["qsos_changed"] = result.Changed;
  State.counters["event_loop_passes"] = passes;
  State.counters["longest_gap_ms"] = double(longestGap);
  State.SetLabel("one transaction over 1,000,000 QSOs, event loop every 20 ms");
  TargetAtMostMs(State, BenchGoals::BatchCorrectionMillionMs);
  TargetCounterAtMost(State, "longest_gap_ms", BenchGoals::LongestStallMs);
}
BENCHMARK(BM_RoundTimeToSec)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv);
}
