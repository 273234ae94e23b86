// The digital-mode terminal's receive side: 2,000 received lines full of
// calls arrive in bursts and go through the 100 ms receive timer into the
// receive pane, with every call marked against the country tables and the
// pane trimmed to its 100 lines. Each iteration is one timer step with the
// lines of one 100 ms burst; every step must stay under 5 ms of main-thread
// time (max_step_ms) so the window never stalls. Runs under the offscreen
// platform.

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "bench/BenchLog.h"
#include "digital/gui/DigitalForm.h"
#include "refdata/CountryLoader.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "tests/station/CWFakes.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

using namespace BenchLog;

constexpr int TotalLines = 2000;
constexpr int TimerSteps = 100;
constexpr int LinesPerStep = TotalLines / TimerSteps;

struct TBenchTerminal {
  std::unique_ptr<TQZIniFile> View;
  std::unique_ptr<TDigitalForm> Form;
};

TBenchTerminal& BenchTerminal()
{
  static TBenchTerminal terminal = [] {
    TBenchTerminal result;
    SetBandModeFolders(BenchLog::ProgramFolder() + QLatin1Char('/'), BenchLog::DataFolder().path());
    QStringList problems;
    LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0, problems);
    MyData.SetCallsign(QStringLiteral("UA3AAA"));
    QDir().mkpath(BenchLog::DataFolder().path() + QStringLiteral("/INI"));
    result.View = std::make_unique<TQZIniFile>(BenchLog::DataFolder().path() + QStringLiteral("/INI/view.ini"));
    // The SDC engine on a port nobody listens on: quiet, as without a server.
    result.View->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), etSDC);
    result.View->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("SDCPort"), 9);
    SetViewIniFile(result.View.get());
    // Nothing the bench types runs a macro.
    static TFakeMacroContext macros;
    result.Form = std::make_unique<TDigitalForm>(macros);
    result.Form->resize(900, 500);
    result.Form->show();
    QCoreApplication::processEvents();
    return result;
  }();
  return terminal;
}

// The main thread's own CPU time: the slowest step is judged by the work it
// does, not by the moments a busy machine preempts it.
qint64 ThreadCpuNs()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// One 100 ms burst: lines of decoded text, each with several calls.
QString Burst(int Step)
{
  QString text;
  for (int i = 0; i < LinesPerStep; ++i) {
    const int n = Step * LinesPerStep + i;
    text += QStringLiteral("CQ DL%1ABC DE UA3AAA K%2XYZ JA%3QRP 599 TU F%4AB/P PSE K\r\n")
                .arg(n % 10)
                .arg((n / 10) % 10)
                .arg((n / 100) % 10)
                .arg(n % 7);
  }
  return text;
}

void BM_ReceiveTimerStep(benchmark::State& State)
{
  TDigitalForm& form = *BenchTerminal().Form;
  TDigitalTerminal& terminal = form.Terminal();
  int step = 0;
  qint64 slowestNs = 0;
  for (auto _ : State) {
    State.PauseTiming();
    terminal.ReceivedStr().Add(Burst(step++ % TimerSteps));
    State.ResumeTiming();
    const qint64 before = ThreadCpuNs();
    terminal.RXTimerTimer();
    slowestNs = std::max(slowestNs, ThreadCpuNs() - before);
  }
  State.counters["max_step_ms"] = double(slowestNs) / 1e6;
  State.SetLabel("one receive timer step with 20 lines of calls");
  TargetCounterAtMost(State, "max_step_ms", BenchGoals::ReceiveTimerStepMs);
}
BENCHMARK(BM_ReceiveTimerStep)->Unit(benchmark::kMillisecond)->Iterations(TimerSteps);

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv, [] {
    BenchTerminal().Form.reset();
    SetViewIniFile(nullptr);
  });
}
