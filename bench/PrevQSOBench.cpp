// The previous-QSO window on a log of 1,000,000 QSOs: the time from the
// search timer's tick (100 ms after the last keystroke) to the frame showing
// the earlier QSOs of the call, and the main thread's share of one
// keystroke: starting the search, starting its thread, and showing the rows
// it hands back. The query itself runs on the frame's own thread. The log is
// built once per run with the bulk insert of an import. Runs under the
// offscreen platform unless another one is set.

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/ThreadHelper.h"
#include "bench/BenchLog.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/gui/PrevQSOForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace BenchLog;

struct TBenchPrevQSO {
  std::unique_ptr<TQZIniFile> View;
  std::unique_ptr<TLogDataModule> Module;
  std::unique_ptr<TPrevQSOForm> Form;
  QString Call;
};

TBenchPrevQSO& BenchPrevQSO()
{
  static TBenchPrevQSO bench = [] {
    TBenchPrevQSO result;
    AppState = asRunning;
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    QDir().mkpath(DataFolder().path() + QStringLiteral("/INI"));
    result.View = std::make_unique<TQZIniFile>(DataFolder().path() + QStringLiteral("/INI/view.ini"));
    result.Module = std::make_unique<TLogDataModule>(DataFolder().path(), nullptr, result.View.get());
    FillBenchLog(*result.Module, QStringLiteral("Prev"));
    result.Form = std::make_unique<TPrevQSOForm>(*result.Module, result.View.get());
    result.Form->show();
    QCoreApplication::processEvents();
    return result;
  }();
  return bench;
}

// The call of QSO I of the bench log: each is in the log ten times.
QString BenchCall(int I)
{
  return QStringLiteral("DL%1ABC").arg(I % 100000);
}

bool Shown(const TPrevQSOFrame& Frame, const QString& Call)
{
  return Frame.Model.IsOpen() && Frame.Model.Result().Call == Call;
}

void BM_PrevQSOTimerTickToRowsShown(benchmark::State& State)
{
  TBenchPrevQSO& bench = BenchPrevQSO();
  TPrevQSOFrame& frame = *bench.Form->PrevQSOFrame.at(0);
  double worstMs = 0;
  int calls = 0;
  for (auto _ : State) {
    bench.Call = BenchCall(calls++ * 7919);
    ActiveCall().SetQSOEntryCall(bench.Call);
    bench.Form->StartPrevQSOSearch();
    QElapsedTimer shown;
    shown.start();
    frame.Search.SearchTimerTimer();
    while (!Shown(frame, bench.Call)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    worstMs = std::max(worstMs, shown.nsecsElapsed() / 1e6);
    if (frame.Model.rowCount() != 10) {
      State.SkipWithError("the frame did not list the call's ten QSOs");
      break;
    }
  }
  State.counters["worst_ms"] = worstMs;
  State.SetLabel("search timer tick to the earlier QSOs shown, 1M-QSO log");
  TargetAtMostMs(State, BenchGoals::PrevQSOTickToRowsMs);
}
BENCHMARK(BM_PrevQSOTimerTickToRowsShown)->Unit(benchmark::kMillisecond);

// What one keystroke costs the main thread; the query's own time on the
// frame's thread is paused out.
void BM_PrevQSOMainThreadShare(benchmark::State& State)
{
  TBenchPrevQSO& bench = BenchPrevQSO();
  TPrevQSOFrame& frame = *bench.Form->PrevQSOFrame.at(0);
  int calls = 0;
  for (auto _ : State) {
    bench.Call = BenchCall(calls++ * 7919);
    ActiveCall().SetQSOEntryCall(bench.Call);
    bench.Form->StartPrevQSOSearch();
    frame.Search.SearchTimerTimer();
    State.PauseTiming();
    while (frame.Search.Running()) {
      QThread::usleep(50);
    }
    State.ResumeTiming();
    QCoreApplication::processEvents();
    if (!Shown(frame, bench.Call)) {
      State.SkipWithError("the result was not shown");
      break;
    }
  }
  State.SetLabel("start the search and show its rows on the main thread");
  TargetAtMostMs(State, BenchGoals::PrevQSOMainThreadMs);
}
BENCHMARK(BM_PrevQSOMainThreadShare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv, [] { BenchPrevQSO().Form.reset(); });
}
