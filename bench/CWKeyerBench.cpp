// The CW send thread keying a recording line: 200 characters as one text at
// 100, 200 (40 WPM, a 30 ms dot) and 300 characters per minute (3/1/3),
// with the highest priority code the main program sends (real-time
// scheduling where the system allows it); and at 200 again with a busy
// thread on every core. Targets: every edge within 1 ms of its ideal time,
// counted from the first key-down, within 2 ms with every core busy; the
// 99th percentile is shown beside it.

#include "Utils/CWMapBuffer.h"
#include "bench/BenchTargets.h"
#include "cwkeyer/CWSendThread.h"
#include "cwkeyer/MorseTable.h"
#include "tests/cwkeyer/CWTestSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// "PARIS " and digits, 200 characters.
QByteArray BenchText()
{
  QByteArray text;
  while (text.size() < 200) {
    text += "PARIS CQ DE 73 ";
  }
  return text.left(200);
}

// The ideal edge times (ms from the first key-down) of Elements sent as one
// text: element gaps inside, a letter gap after the last element and for
// each blank.
std::vector<double> IdealEdges(const QByteArray& Elements, const TCWTiming& Timing)
{
  std::vector<double> edges;
  double at = 0;
  for (int i = 0; i < Elements.size(); ++i) {
    const bool more = i + 1 < Elements.size();
    if (Elements[i] == ' ') {
      at += Timing.LetterGap;
      continue;
    }
    edges.push_back(at);
    at += Elements[i] == '-' ? Timing.Dash : Timing.Dot;
    edges.push_back(at);
    at += more ? Timing.ElementGap : Timing.LetterGap;
  }
  return edges;
}

// A thread spinning on every core while it lives, at normal priority.
class TBusyCores {
public:
  TBusyCores()
  {
    for (unsigned i = 0; i < std::max(1U, std::thread::hardware_concurrency()); ++i) {
      FThreads.emplace_back([this] {
        while (!FStop) {
        }
      });
    }
  }
  ~TBusyCores()
  {
    FStop = true;
    for (std::thread& thread : FThreads) {
      thread.join();
    }
  }

private:
  std::atomic<bool> FStop{false};
  std::vector<std::thread> FThreads;
};

void BM_CWEdgeTiming(benchmark::State& State)
{
  const int speed = static_cast<int>(State.range(0));
  const bool busy = State.range(1) != 0;
  std::optional<TBusyCores> load;
  if (busy) {
    load.emplace();
  }
  QString error;
  const auto buffer = TCWMapBuffer::Open(QStringLiteral("cwbench.%1").arg(getpid()), error);
  const QByteArray text = BenchText();
  const std::vector<double> ideal = IdealEdges(CWTextToElements(text), CWTiming(speed, 0, 3, 1, 3));
  std::vector<double> errors;
  for (auto _ : State) {
    const auto line = std::make_shared<TRecordingCWLine>();
    buffer->Write(text);
    TCWSendThread thread(line, buffer.get(), speed, 3, 1, 3);
    thread.SetPriorityCode(3);
    thread.Start();
    while (line->Edges().size() < ideal.size()) {
      std::this_thread::sleep_for(50ms);
    }
    const std::vector<TCWEdge> edges = line->Edges();
    for (size_t i = 0; i < ideal.size(); ++i) {
      const double at = std::chrono::duration<double, std::milli>(edges[i].Time - edges[0].Time).count();
      errors.push_back(std::abs(at - ideal[i]));
    }
  }
  std::sort(errors.begin(), errors.end());
  State.counters["max_edge_error_ms"] = errors.empty() ? 0 : errors.back();
  State.counters["p99_edge_error_ms"] = errors.empty() ? 0 : errors[errors.size() * 99 / 100];
  TargetCounterAtMost(State, "max_edge_error_ms", busy ? 2.0 : 1.0);
}
BENCHMARK(BM_CWEdgeTiming)
    ->ArgNames({"cpm", "busy_cores"})
    ->Args({100, 0})
    ->Args({200, 0})
    ->Args({300, 0})
    ->Args({200, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
