// "Set filter" of the filter window on a log of 1,000,000 QSOs: from the
// filter built of the window's state (checked under the authorizer, set,
// the log reopened) to the rows of the first screen read, for a call
// pattern, and for "Only ONE QSO to Call" over the whole log. The log is
// built once per run with the bulk insert of an import.

#include "bench/BenchLog.h"
#include "logstore/LogMainFilter.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/FindFilter.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace BenchLog;

// Rows a log grid shows at once.
constexpr int ScreenRows = 40;

TLogDataModule& BenchModule()
{
  static std::unique_ptr<TLogDataModule> module = [] {
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    auto result = std::make_unique<TLogDataModule>(DataFolder().path(), nullptr, nullptr);
    FillBenchLog(*result, QStringLiteral("Filter"));
    return result;
  }();
  return *module;
}

// Sets the filter of State and reads the screen the cursor stands on (the
// view's end), as the grid shows it first.
void SetFilterAndShow(benchmark::State& State, const TFindFilterState& Find)
{
  TLogDataModule& module = BenchModule();
  for (auto _ : State) {
    const TFindFilterResult result = BuildFindFilter(Find, module.LogName(), QString());
    if (!SetLogMainFilter(module, result.Filter)) {
      State.SkipWithError("the filter was refused");
      return;
    }
    benchmark::DoNotOptimize(module.Rows.FetchRows(std::max(0, module.RecordCount() - ScreenRows), ScreenRows));
    State.PauseTiming();
    ClearLogMainFilter(module);
    State.ResumeTiming();
  }
  SetLogMainFilter(module, BuildFindFilter(Find, module.LogName(), QString()).Filter);
  State.counters["rows"] = module.RecordCount();
  ClearLogMainFilter(module);
}

void BM_SetFilterCallPattern(benchmark::State& State)
{
  TFindFilterState find;
  find.Call = QStringLiteral("DL1*");
  SetFilterAndShow(State, find);
  State.SetLabel("\"DL1*\": filter set, log reopened, first screen read");
  TargetAtMostMs(State, BenchGoals::FilterCallPatternMs);
}
BENCHMARK(BM_SetFilterCallPattern)->Unit(benchmark::kMillisecond);

void BM_SetFilterOneQSOToCall(benchmark::State& State)
{
  TFindFilterState find;
  find.DupesIndex = 1;
  SetFilterAndShow(State, find);
  State.SetLabel("\"Only ONE QSO to Call\" over the whole log");
  TargetAtMostMs(State, BenchGoals::FilterOneQSOToCallMs);
}
BENCHMARK(BM_SetFilterOneQSOToCall)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv);
}
