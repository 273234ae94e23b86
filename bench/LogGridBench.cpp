// The log grid on a log of 1,000,000 QSOs: the time from opening the log
// (the view's rows counted, the grid following) to its first painted rows,
// the time from making the window to its first painted rows, and a scroll
// from the top to the bottom with every main-thread step timed. Walking all
// ~30,000 pages would take minutes, so the scroll visits the whole log at a
// fixed stride: at each sampled position the scroll bar jumps there (a drag
// of the thumb, nothing prefetched) and then pages down a few times the way
// the Page Down key does, with a short pause between steps as the key repeat
// leaves, during which queued work (pages handed back by the prefetch) runs
// and is timed as well. The log is built once per run with the bulk insert
// of an import. Runs under the offscreen platform unless another one is set.

#include "bench/BenchLog.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/FlagImages.h"
#include "ui/LogGridModel.h"
#include "ui/gui/GridForm.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace BenchLog;

// Positions sampled from top to bottom, page steps at each, and the pause
// after each step (a key repeat of about 30 per second leaves more).
constexpr int KSamples = 400;
constexpr int KPageStepsPerSample = 6;
constexpr int KPauseMs = 3;

// Shows the window and waits until it can be painted.
void ShowExposed(TGridForm* Form)
{
  Form->resize(1000, 700);
  Form->show();
  while (!Form->windowHandle() || !Form->windowHandle()->isExposed()) {
    QCoreApplication::processEvents();
  }
}

// The module with the million-QSO log active, built on first use.
TLogDataModule& BenchModule()
{
  static std::unique_ptr<TLogDataModule> module = [] {
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    auto result = std::make_unique<TLogDataModule>(DataFolder().path(), nullptr, nullptr);
    FillBenchLog(*result, QStringLiteral("Grid"));
    LoadFlagImages(ProgramFolder());
    return result;
  }();
  return *module;
}

// The main thread's processor time in milliseconds: unlike the wall clock
// it leaves out the time other programs on a busy machine take.
double ThreadCpuMs()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Main-thread time slices in milliseconds, by the wall clock and by the
// thread's processor time.
class TSlices {
public:
  template <typename F>
  void Time(F&& Step)
  {
    QElapsedTimer timer;
    const double cpu = ThreadCpuMs();
    timer.start();
    Step();
    Add(double(timer.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpu);
  }
  void Add(double WallMs, double CpuMs)
  {
    FWall.push_back(WallMs);
    FCpu.push_back(CpuMs);
  }
  void Add(const TSlices& Other)
  {
    FWall.insert(FWall.end(), Other.FWall.begin(), Other.FWall.end());
    FCpu.insert(FCpu.end(), Other.FCpu.begin(), Other.FCpu.end());
  }
  int Count() const { return int(FWall.size()); }
  double Longest(bool Cpu = false) const { return Percentile(100, Cpu); }
  double Percentile(double P, bool Cpu = false) const
  {
    std::vector<double> sorted = Cpu ? FCpu : FWall;
    if (sorted.empty()) {
      return 0;
    }
    const size_t at = std::min(sorted.size() - 1, size_t(P / 100.0 * double(sorted.size())));
    std::nth_element(sorted.begin(), sorted.begin() + long(at), sorted.end());
    return sorted[at];
  }

private:
  std::vector<double> FWall;
  std::vector<double> FCpu;
};

// One pass of the event loop, timed when it had work to do (queued
// hand-overs from other threads, timers, deferred paints).
void ServeEvents(TSlices& Queued)
{
  QElapsedTimer slice;
  const double cpu = ThreadCpuMs();
  slice.start();
  if (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) {
    Queued.Add(double(slice.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpu);
  }
}

// Lets the event loop run for Ms.
void Pause(int Ms, TSlices& Queued)
{
  QElapsedTimer pause;
  pause.start();
  while (pause.elapsed() < Ms) {
    ServeEvents(Queued);
  }
}

// Whether the rows the grid shows are read (not painted empty).
bool ShownRowsReady(QTableView* Grid)
{
  const int first = Grid->rowAt(0);
  const int last = Grid->rowAt(Grid->viewport()->height() - 1);
  auto* model = static_cast<TLogGridModel*>(Grid->model());
  return first < 0 || model->RowsReady(first, last < 0 ? model->rowCount() - 1 : last);
}

// Serves the event loop until the shown rows are read and painted (at most a
// second); every pass with work is a main-thread slice. The wait in ms.
double WaitForShownRows(QTableView* Grid, TSlices& Queued)
{
  QElapsedTimer wait;
  wait.start();
  while (!ShownRowsReady(Grid) && wait.elapsed() < 1000) {
    ServeEvents(Queued);
  }
  // The arrival asked for a repaint; it is part of the wait.
  Queued.Time([Grid] { Grid->viewport()->repaint(); });
  return double(wait.nsecsElapsed()) / 1e6;
}

// Lets the view's keys that are still read in the background arrive, so
// that every open starts alike.
void WaitForAllKeys(const TLogRows& Rows)
{
  while (!Rows.AllKeysRead()) {
    QThread::msleep(1);
  }
}

// The morning's open with the window shown: the log is opened again and the
// grid follows, until its first real rows are painted (a first paint of
// empty rows while their page is read does not count as shown).
void BM_GridOpenLog(benchmark::State& State)
{
  TLogDataModule& module = BenchModule();
  auto* form = new TGridForm(module, nullptr);
  ShowExposed(form);
  TSlices slices, allKeys;
  for (auto _ : State) {
    QElapsedTimer opened;
    opened.start();
    module.LogDataSetOpenAndSort(false);
    form->GridLog()->viewport()->repaint();
    WaitForShownRows(form->GridLog(), slices);
    State.PauseTiming();
    WaitForAllKeys(module.Rows);
    allKeys.Add(double(opened.nsecsElapsed()) / 1e6, 0);
    State.ResumeTiming();
  }
  State.counters["rows"] = module.RecordCount();
  State.counters["longest_slice_ms"] = slices.Longest();
  // Until a look-up of any key (a find, a bookmark) answers without waiting.
  State.counters["all_keys_ms"] = allKeys.Percentile(50);
  State.SetLabel("open the log and paint the grid's first rows");
  TargetAtMostMs(State, BenchGoals::GridOpenLogMs);
  delete form;
}
BENCHMARK(BM_GridOpenLog)->Unit(benchmark::kMillisecond);

// Until the first real rows of a new window are painted.
void BM_GridFirstRows(benchmark::State& State)
{
  TLogDataModule& module = BenchModule();
  int pages = 0;
  TSlices slices;
  for (auto _ : State) {
    auto* form = new TGridForm(module, nullptr);
    ShowExposed(form);
    form->GridLog()->viewport()->repaint();
    WaitForShownRows(form->GridLog(), slices);
    State.PauseTiming();
    pages = form->Model()->PagesRead() + form->Model()->PagesReadAhead();
    delete form;
    State.ResumeTiming();
  }
  State.counters["rows"] = module.RecordCount();
  State.counters["pages_read"] = pages;
  State.counters["longest_slice_ms"] = slices.Longest();
  State.SetLabel("make the window and paint its first rows");
  TargetAtMostMs(State, BenchGoals::GridFirstRowsMs);
}
BENCHMARK(BM_GridFirstRows)->Unit(benchmark::kMillisecond);

// One step: the scroll bar moved, the rows painted.
void ScrollStep(QTableView* Grid, const std::function<void()>& Move, TSlices& Steps, TSlices& Queued)
{
  Steps.Time([&] {
    Move();
    Grid->viewport()->repaint();
  });
  Pause(KPauseMs, Queued);
}

void BM_GridScrollTopToBottom(benchmark::State& State)
{
  TLogDataModule& module = BenchModule();
  auto* form = new TGridForm(module, nullptr);
  ShowExposed(form);
  QTableView* grid = form->GridLog();
  QScrollBar* bar = grid->verticalScrollBar();
  TSlices steps, jumps, pages, queued, emptyWaits;
  for (auto _ : State) {
    for (int sample = 0; sample <= KSamples; ++sample) {
      const int target = int(qint64(bar->maximum()) * sample / KSamples);
      ScrollStep(
          grid, [&] { bar->setValue(target); }, jumps, queued);
      // How long the jump's rows show empty; a drag that stops waits that
      // long for its rows.
      const double wait = WaitForShownRows(grid, queued);
      emptyWaits.Add(wait, wait);
      for (int i = 0; i < KPageStepsPerSample && bar->value() < bar->maximum(); ++i) {
        ScrollStep(
            grid, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }, pages, queued);
      }
    }
  }
  // Every main-thread slice counts: the steps and the queued work between
  // them (pages handed over, the repaints of rows that came).
  for (const TSlices* part : {&jumps, &pages, &queued}) {
    steps.Add(*part);
  }
  State.counters["steps"] = steps.Count();
  State.counters["longest_step_ms"] = steps.Longest();
  State.counters["p99_step_ms"] = steps.Percentile(99);
  State.counters["median_step_ms"] = steps.Percentile(50);
  State.counters["median_step_cpu_ms"] = steps.Percentile(50, true);
  State.counters["median_page_cpu_ms"] = pages.Percentile(50, true);
  State.counters["longest_step_cpu_ms"] = steps.Longest(true);
  State.counters["p99_step_cpu_ms"] = steps.Percentile(99, true);
  State.counters["longest_jump_ms"] = jumps.Longest();
  State.counters["longest_page_ms"] = pages.Longest();
  State.counters["longest_queued_ms"] = queued.Longest();
  State.counters["pages_read_main"] = form->Model()->PagesRead();
  State.counters["pages_read_ahead"] = form->Model()->PagesReadAhead();
  State.counters["pages_awaited"] = form->Model()->PagesAwaited();
  State.counters["longest_empty_ms"] = emptyWaits.Longest();
  State.counters["median_empty_ms"] = emptyWaits.Percentile(50);
  State.SetLabel("jumps over the whole log and page steps at each: every main-thread slice");
  TargetCounterAtMost(State, "longest_step_ms", BenchGoals::MainThreadStepMs);
  delete form;
}
BENCHMARK(BM_GridScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv);
}
