// The CW send thread keying a recording line: 120 characters as one text at
// 100, 200 (40 WPM, a 30 ms dot) and 300 characters per minute (3/1/3),
// with the highest priority code the main program sends (real-time
// scheduling where the system allows it); and at 200 with every core busy
// with another program (bench/BusyCores.h), and at normal priority quiet and
// busy. Each edge is the time the keying thread keyed the line, against its
// ideal time counted from the first key-down. Targets (BenchGoals): the
// worst edge error on a quiet machine and with every core busy; the 99th
// percentile is shown beside it, and the system's own ceiling in the same
// run: the latest a bare thread of the same scheduling wakes from sleeps to
// the same edge times (wakeup_late_ms), which no keyer that sleeps between
// edges can beat by more than its spin.

#include "Utils/CWMapBuffer.h"
#include "bench/BenchTargets.h"
#include "bench/BusyCores.h"
#include "cwkeyer/CWSendThread.h"
#include "cwkeyer/MorseTable.h"
#include "tests/cwkeyer/CWTestSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// "PARIS " and digits, 120 characters.
QByteArray BenchText()
{
  constexpr int Length = 120;
  QByteArray text;
  while (text.size() < Length) {
    text += "PARIS CQ DE 73 ";
  }
  return text.left(Length);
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

// The worst lateness (ms) of a thread with the keying thread's scheduling
// that sleeps to each of the ideal edge times in turn.
double WorstWakeupLateness(const std::vector<double>& Ideal, int PriorityCode)
{
  double worst = 0;
  std::thread sleeper([&Ideal, PriorityCode, &worst] {
    ApplyKeyingPriority(PriorityCode);
    const auto start = std::chrono::steady_clock::now() + 10ms;
    for (const double edge : Ideal) {
      const auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double, std::milli>(edge));
      std::this_thread::sleep_until(due);
      worst =
          std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - due).count());
    }
  });
  sleeper.join();
  return worst;
}

void BM_CWEdgeTiming(benchmark::State& State)
{
  const int speed = static_cast<int>(State.range(0));
  const bool busy = State.range(1) != 0;
  const int priorityCode = static_cast<int>(State.range(2));
  std::optional<TBusyCores> load;
  if (busy) {
    load.emplace();
  }
  QString error;
  const auto buffer = TCWMapBuffer::Open(QStringLiteral("cwbench.%1").arg(getpid()), error);
  const QByteArray text = BenchText();
  const std::vector<double> ideal = IdealEdges(CWTextToElements(text), CWTiming(speed, 0, 3, 1, 3));
  std::vector<double> errors;
  double wakeupLate = 0;
  for (auto _ : State) {
    const auto line = std::make_shared<TRecordingCWLine>();
    buffer->Write(text);
    {
      TCWSendThread thread(line, buffer.get(), speed, 3, 1, 3);
      thread.SetPriorityCode(priorityCode);
      thread.Start();
      // The count needs no lock: a poller that held the line's lock could
      // hold up the keying thread and be measured as its lateness.
      while (line->EdgeCount() < ideal.size()) {
        std::this_thread::sleep_for(50ms);
      }
    }
    const std::vector<TCWEdge> edges = line->Edges();
    for (size_t i = 0; i < ideal.size(); ++i) {
      const double at = std::chrono::duration<double, std::milli>(edges[i].Time - edges[0].Time).count();
      errors.push_back(std::abs(at - ideal[i]));
    }
    State.PauseTiming();
    wakeupLate = std::max(wakeupLate, WorstWakeupLateness(ideal, priorityCode));
    State.ResumeTiming();
  }
  std::sort(errors.begin(), errors.end());
  State.counters["max_edge_error_ms"] = errors.empty() ? 0 : errors.back();
  State.counters["p99_edge_error_ms"] = errors.empty() ? 0 : errors[errors.size() * 99 / 100];
  State.counters["wakeup_late_ms"] = wakeupLate;
  TargetCounterAtMost(State, "max_edge_error_ms",
                      busy ? BenchGoals::CWEdgeErrorBusyMs : BenchGoals::CWEdgeErrorQuietMs);
}
BENCHMARK(BM_CWEdgeTiming)
    ->ArgNames({"cpm", "busy_cores", "priority"})
    ->Args({100, 0, 3})
    ->Args({200, 0, 3})
    ->Args({300, 0, 3})
    ->Args({200, 1, 3})
    ->Args({200, 0, 0})
    ->Args({200, 1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
