// The log grid on a log of 1,000,000 QSOs: the time from making the window
// to its first painted rows, and a scroll from the top to the bottom with
// every main-thread step timed. Walking all ~30,000 pages would take minutes,
// so the scroll visits the whole log at a fixed stride: at each sampled
// position the scroll bar jumps there (a drag of the thumb, nothing
// prefetched) and then pages down a few times the way the Page Down key
// does, with a short pause between steps as the key repeat leaves, during
// which queued work (pages handed back by the prefetch) runs and is timed as
// well. The log is built once per run with the bulk insert of an import.
// Runs under the offscreen platform unless another one is set.

#include "logstore/LogDataModule.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/FlagImages.h"
#include "ui/LogGridModel.h"
#include "ui/gui/GridForm.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int KQSOs = 1000000;
// Positions sampled from top to bottom, page steps at each, and the pause
// after each step (a key repeat of about 30 per second leaves more).
constexpr int KSamples = 400;
constexpr int KPageStepsPerSample = 6;
constexpr int KPauseMs = 3;
const QString BenchLog = QStringLiteral("Grid");

// Shows the window and waits until it can be painted.
void ShowExposed(TGridForm* Form)
{
  Form->resize(1000, 700);
  Form->show();
  while (!Form->windowHandle() || !Form->windowHandle()->isExposed()) {
    QCoreApplication::processEvents();
  }
}

QString ProgramFolder()
{
  return QDir::cleanPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/../bin"));
}

QTemporaryDir& DataFolder()
{
  static QTemporaryDir folder;
  return folder;
}

void FillQSO(TLogRecord& Values, int I)
{
  static const QString Modes[] = {"CW", "SSB", "FT8", "RTTY"};
  const auto set = [&Values](const char* Field, const QVariant& Value) {
    Values[size_t(GetFieldTagIndex(QLatin1String(Field)))] = Value;
  };
  set("Call", QStringLiteral("DL%1ABC").arg(I % 100000));
  set("DateQSO", 40000.0 + I / 100);
  set("TimeQSO", (I % 1440) / 1440.0);
  set("Freq", 14.0 + (I % 50) / 1000.0);
  set("BandADIF", QStringLiteral("20M"));
  set("Mode", Modes[I % 4]);
  set("RSTR", QStringLiteral("599"));
  set("RSTS", QStringLiteral("579"));
  set("Name", QStringLiteral("Hans"));
  set("QTH", QStringLiteral("Berlin"));
  set("Country", QStringLiteral("Germany"));
  set("Continent", QStringLiteral("EU"));
  set("Prefix", QStringLiteral("DL"));
  set("FlagNumer", 1 + I % 500);
  set("QSLR", I % 3 == 0);
  set("QSLS", I % 2 == 0);
  set("PrintQueue", I % 7 == 0 ? QStringLiteral("Q") : QString());
  set("Info", QStringLiteral("tnx qso 73"));
}

// The module with the million-QSO log active, built on first use.
TLogDataModule& BenchModule()
{
  static std::unique_ptr<TLogDataModule> module = [] {
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    auto result = std::make_unique<TLogDataModule>(DataFolder().path(), nullptr, nullptr);
    OpenDefaultLog(*result, DataFolder().path() + QStringLiteral("/Log/Grid.qzd2"), QString());
    result->CreateTable(BenchLog);
    result->SetLogName(BenchLog);
    {
      TLogBulkInsert bulk(*result);
      ResetInsertParameters();
      for (int i = 0; i < KQSOs; ++i) {
        FillQSO(result->InsertValues, i);
        bulk.Insert();
      }
      bulk.Commit();
    }
    result->LogDataSetOpenAndSort(false);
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

// Lets the event loop run for Ms, timing each pass that had work to do
// (queued hand-overs from other threads, timers, deferred paints).
void Pause(int Ms, TSlices& Queued)
{
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  QElapsedTimer pause;
  pause.start();
  while (pause.elapsed() < Ms) {
    QElapsedTimer slice;
    const double cpu = ThreadCpuMs();
    slice.start();
    if (dispatcher->processEvents(QEventLoop::AllEvents)) {
      Queued.Add(double(slice.nsecsElapsed()) / 1e6, ThreadCpuMs() - cpu);
    }
  }
}

void BM_GridFirstRows(benchmark::State& State)
{
  TLogDataModule& module = BenchModule();
  int pages = 0;
  for (auto _ : State) {
    auto* form = new TGridForm(module, nullptr);
    ShowExposed(form);
    form->GridLog()->viewport()->repaint();
    State.PauseTiming();
    pages = form->Model()->PagesRead();
    delete form;
    State.ResumeTiming();
  }
  State.counters["rows"] = module.RecordCount();
  State.counters["pages_read"] = pages;
  State.SetLabel("make the window and paint its first rows; target < 100 ms");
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
  TSlices steps, jumps, pages, queued;
  for (auto _ : State) {
    for (int sample = 0; sample <= KSamples; ++sample) {
      const int target = int(qint64(bar->maximum()) * sample / KSamples);
      ScrollStep(
          grid, [&] { bar->setValue(target); }, jumps, queued);
      for (int i = 0; i < KPageStepsPerSample && bar->value() < bar->maximum(); ++i) {
        ScrollStep(
            grid, [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }, pages, queued);
      }
    }
  }
  for (const TSlices* part : {&jumps, &pages}) {
    steps.Add(*part);
  }
  State.counters["steps"] = steps.Count();
  State.counters["longest_step_ms"] = steps.Longest();
  State.counters["p99_step_ms"] = steps.Percentile(99);
  State.counters["median_step_ms"] = steps.Percentile(50);
  State.counters["longest_step_cpu_ms"] = steps.Longest(true);
  State.counters["p99_step_cpu_ms"] = steps.Percentile(99, true);
  State.counters["longest_jump_ms"] = jumps.Longest();
  State.counters["longest_page_ms"] = pages.Longest();
  State.counters["longest_queued_ms"] = queued.Longest();
  State.counters["pages_read_main"] = form->Model()->PagesRead();
  State.counters["pages_read_ahead"] = form->Model()->PagesReadAhead();
  State.SetLabel("jumps over the whole log and page steps at each; target: longest step < 16 ms");
  delete form;
}
BENCHMARK(BM_GridScrollTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
