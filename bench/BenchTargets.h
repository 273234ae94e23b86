#pragma once
// The one way a benchmark states its target and a run reports against it.
// Inside its function a benchmark names its target with one Target... call;
// the target travels as a counter of the run ("target<=:time_ms",
// "target>=:items_per_second", "target<=:<counter>"), so the table shows it
// beside the figure. RunBenchmarks (or ZELQO_BENCHMARK_MAIN) prints, after
// the table, each checked figure beside its target and a last line that says
// whether every target was met. When ZELQO_BENCH_MISSED names a file, each
// missed target is appended to it as one line, for the summary at the end
// of `make bench`. Figures: time_ms is the wall time of one iteration;
// items_per_second the rate SetItemsProcessed gives; any other name is a
// counter the benchmark sets itself. Main thread; benchmarks only.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace BenchTargets {

inline const std::string AtMostPrefix = "target<=:";
inline const std::string AtLeastPrefix = "target>=:";
inline const std::string TimeMs = "time_ms";
inline const std::string ItemsPerSecond = "items_per_second";

inline void SetTarget(benchmark::State& State, const std::string& Prefix, const std::string& Figure, double Target)
{
  State.counters[Prefix + Figure] = benchmark::Counter(Target, benchmark::Counter::kAvgThreads);
}

}  // namespace BenchTargets

// The goals where operators wait, in one place; the benchmarks that measure
// them name them here. Rates are QSOs (or round trips) per second of wall
// time; benchmarks that give them run with UseRealTime().
namespace BenchGoals {

// Start-up with a 1,000,000-QSO log: the main window answers within this,
// and the program's resident memory afterwards stays below this.
inline constexpr double StartupAnswerMs = 500;
inline constexpr double StartupResidentMB = 150;
// ADIF import into an empty log, and of 100,000 QSOs into a log that holds
// 1,000,000; export of the whole log.
inline constexpr double ImportIntoEmptyLogPerSecond = 100000;
inline constexpr double ImportIntoMillionLogPerSecond = 60000;
// The cost of an imported QSO grows by at most this from 100,000 to
// 1,000,000 QSOs, and the 1,000,000-QSO import peaks below this.
inline constexpr double ImportGrowthPercent = 20;
inline constexpr double ImportMillionPeakMB = 500;
inline constexpr double ExportPerSecond = 200000;
// The export's rate as a share of SQLite's own read of the same rows in the
// same run: the writer costs little beside reading the log.
inline constexpr double ExportToSQLiteRead = 0.95;
// Opening a 1,000,000-QSO log as the program does, up to its first rows;
// opening its database alone (connection, schema, lock); the bulk insert of
// 1,000,000 QSOs into one.
inline constexpr double OpenMillionLogMs = 100;
inline constexpr double OpenLogDatabaseMs = 100;
inline constexpr double BulkInsertPerSecond = 200000;
// The ADIF writer alone.
inline constexpr double ADIFWritePerSecond = 300000;
// The ADIF reader alone: the bare walk, and with the values typed into log
// rows.
inline constexpr double ADIFReadBarePerSecond = 2e6;
inline constexpr double ADIFReadTypedPerSecond = 1e6;
// A batch correction of 1,000,000 QSOs, and the longest the windows may
// wait for the event loop while it runs.
inline constexpr double BatchCorrectionMillionMs = 10000;
inline constexpr double LongestStallMs = 100;
// The channel between two programs: round trips per second, and one text
// there and back.
inline constexpr double ChannelRoundTripsPerSecond = 50000;
inline constexpr double ChannelOneTextMs = 0.050;
// CW keying: the worst error of a key edge against its ideal time, on a
// quiet machine and with a busy program on every core.
inline constexpr double CWEdgeErrorQuietMs = 1.0;
inline constexpr double CWEdgeErrorBusyMs = 2.0;
// Country look-ups of real calls on one core.
inline constexpr double CountryLookupsPerSecond = 8e6;

// The active log of 1,000,000 QSOs: a filter by call through its index.
inline constexpr double FilterByCallMs = 10;
// The filter window: "Set filter" for a call pattern to the first screen,
// and "Only ONE QSO to Call" over the whole log.
inline constexpr double FilterCallPatternMs = 100;
inline constexpr double FilterOneQSOToCallMs = 1000;
// The log grid: opening the log to its first painted rows, and making the
// window to its first painted rows.
inline constexpr double GridOpenLogMs = 50;
inline constexpr double GridFirstRowsMs = 100;
// The longest slice of main-thread work a window may take: one frame.
inline constexpr double MainThreadStepMs = 16;
// The import window's counters change at most every 500 ms; seen at the
// loop's turns, up to one poll (40 ms) late, two changes are at least this
// far apart.
inline constexpr double ImportCounterGapMs = 450;
// The QSO entry: a typed character to the country labels; the local look-up
// over five searched logs from its timer to the result, and its main-thread
// share.
inline constexpr double EntryKeystrokeToCountryMs = 5;
inline constexpr double EntryLookupMs = 50;
inline constexpr double EntryLookupMainThreadMs = 5;
// The previous-QSO window: its search timer's tick to the rows shown, and
// the main-thread share of one keystroke.
inline constexpr double PrevQSOTickToRowsMs = 50;
inline constexpr double PrevQSOMainThreadMs = 5;
// The partial-call search: a typed fragment over MASTER.SCP and the log to
// the entries shown.
inline constexpr double PartialCallSearchMs = 200;
// The text editor control: lines appended per second, and a repaint of a
// full window of text.
inline constexpr double AppendLinesPerSecond = 200000;
inline constexpr double TextRepaintMs = 5;

// Spots: a band map's full redraw, the cluster window's table rebuilt, a
// burst of 10,000 spots through the intake, and spots a second from a
// cluster to the spot file.
inline constexpr double BandMapRedrawMs = 8;
inline constexpr double ClusterTableRebuildMs = 5;
inline constexpr double SpotIntakeBurstMs = 1000;
inline constexpr double ClusterSpotsPerSecond = 10000;
// UDP bursts into the log: datagrams the system may drop.
inline constexpr double IntakeKernelDrops = 0;
// Digital modes: a burst of 50 decodes listed, and one receive timer step
// of the terminal.
inline constexpr double DecodesBurstMs = 200;
inline constexpr double ReceiveTimerStepMs = 5;

// Contests and awards: 10,000 QSOs of rule calls through a plug-in (10 us a
// QSO), a call's dupe check and whole status on a worker, an award crosstab
// over 1,000,000 QSOs, the worked/confirmed frame of one entity, and the
// locator map's world view.
inline constexpr double RuleCallsTenThousandMs = 100;
inline constexpr double DupeCheckMs = 1;
inline constexpr double ContestStatusMs = 2;
inline constexpr double AwardCrosstabMs = 2000;
inline constexpr double WkdCfmEntityMs = 200;
inline constexpr double LocatorMapMs = 1000;

// Maps at 1920 x 1080: a repaint with 1,000 paths, and a rebuild of the land
// picture with the night shading.
inline constexpr double MapRepaintMs = 16;
inline constexpr double MapRebuildMs = 100;

// Radios: a frequency change to the windows (95th percentile), and two
// radios polled at the default interval, in percent of one core.
inline constexpr double FrequencyChangeP95Ms = 100;
inline constexpr double TwoRadiosCpuPercent = 1;

// The backup archive of a data folder with 1,000,000 QSOs, and the log
// synchronisation's rate in QSOs of the other log.
inline constexpr double ArchiveMillionMs = 10000;
inline constexpr double SynchronizePerSecond = 20000;

}  // namespace BenchGoals

// One iteration takes at most Ms milliseconds of wall time.
inline void TargetAtMostMs(benchmark::State& State, double Ms)
{
  BenchTargets::SetTarget(State, BenchTargets::AtMostPrefix, BenchTargets::TimeMs, Ms);
}

// At least PerSecond items per second (SetItemsProcessed).
inline void TargetAtLeastPerSecond(benchmark::State& State, double PerSecond)
{
  BenchTargets::SetTarget(State, BenchTargets::AtLeastPrefix, BenchTargets::ItemsPerSecond, PerSecond);
}

// The benchmark's own counter Counter is at most Max, or at least Min.
inline void TargetCounterAtMost(benchmark::State& State, const std::string& Counter, double Max)
{
  BenchTargets::SetTarget(State, BenchTargets::AtMostPrefix, Counter, Max);
}
inline void TargetCounterAtLeast(benchmark::State& State, const std::string& Counter, double Min)
{
  BenchTargets::SetTarget(State, BenchTargets::AtLeastPrefix, Counter, Min);
}

// The console table, then the figures against their targets.
class TTargetReporter : public benchmark::ConsoleReporter {
public:
  explicit TTargetReporter(std::string Program)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None), FProgram(std::move(Program))
  {
  }

  void ReportRuns(const std::vector<Run>& Runs) override
  {
    ConsoleReporter::ReportRuns(Runs);
    // With repetitions only the median speaks for the runs.
    bool hasMedian = false;
    for (const Run& run : Runs) {
      hasMedian = hasMedian || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median");
    }
    for (const Run& run : Runs) {
      const bool checked = hasMedian ? run.aggregate_name == "median" : run.run_type == Run::RT_Iteration;
      if (checked) {
        Check(run);
      }
    }
  }

  void Finalize() override
  {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    if (!FLines.empty()) {
      out << "\nFigures against their targets:\n";
    }
    for (const std::string& line : FLines) {
      out << "  " << line << '\n';
    }
    out << FProgram << ": ";
    if (FChecked == 0) {
      out << "no targets\n";
    } else if (FMissed.empty()) {
      out << "all " << FChecked << " targets met\n";
    } else {
      out << "MISSED " << FMissed.size() << " of " << FChecked << " targets\n";
    }
    out.flush();
    AppendMissedToSummary();
  }

private:
  // Four digits, values from 10,000 up with k, M or G, as the table writes
  // rates.
  static std::string Number(double Value)
  {
    struct TScale {
      double From;
      double Unit;
      const char* Suffix;
    };
    static const TScale Scales[] = {{1e9, 1e9, "G"}, {1e6, 1e6, "M"}, {1e4, 1e3, "k"}};
    const char* suffix = "";
    for (const TScale& scale : Scales) {
      if (std::abs(Value) >= scale.From) {
        Value /= scale.Unit;
        suffix = scale.Suffix;
        break;
      }
    }
    std::ostringstream text;
    text.precision(4);
    text << Value << suffix;
    return text.str();
  }

  static bool Figure(const Run& R, const std::string& Name, double& Value)
  {
    if (Name == BenchTargets::TimeMs) {
      Value = R.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(R.time_unit);
      return true;
    }
    const auto counter = R.counters.find(Name);
    if (counter == R.counters.end()) {
      return false;
    }
    Value = counter->second.value;
    return true;
  }

  void Check(const Run& R)
  {
    const std::string name = R.benchmark_name();
    if (R.error_occurred) {
      ++FChecked;
      Record(name + ": not measured: " + R.error_message, false);
      return;
    }
    for (const auto& [counterName, counter] : R.counters) {
      const bool atMost = counterName.rfind(BenchTargets::AtMostPrefix, 0) == 0;
      const bool atLeast = counterName.rfind(BenchTargets::AtLeastPrefix, 0) == 0;
      if (!atMost && !atLeast) {
        continue;
      }
      ++FChecked;
      const std::string& prefix = atMost ? BenchTargets::AtMostPrefix : BenchTargets::AtLeastPrefix;
      const std::string figure = counterName.substr(prefix.size());
      const std::string target = (atMost ? " <= " : " >= ") + Number(counter.value);
      double value = 0;
      if (!Figure(R, figure, value)) {
        Record(name + ": " + figure + " not reported, target" + target, false);
        continue;
      }
      const bool met = atMost ? value <= counter.value : value >= counter.value;
      Record(name + ": " + figure + " " + Number(value) + ", target" + target, met);
    }
  }

  void Record(const std::string& Line, bool Met)
  {
    FLines.push_back(Line + (Met ? "  met" : "  MISSED"));
    if (!Met) {
      FMissed.push_back(Line);
    }
  }

  void AppendMissedToSummary() const
  {
    const char* file = std::getenv("ZELQO_BENCH_MISSED");
    if (file == nullptr || *file == 0) {
      return;
    }
    std::ofstream summary(file, std::ios::app);
    for (const std::string& missed : FMissed) {
      summary << FProgram << ": " << missed << '\n';
    }
  }

  std::string FProgram;
  int FChecked = 0;
  std::vector<std::string> FLines;
  std::vector<std::string> FMissed;
};

// Runs the benchmarks the command line selects with the target report.
inline int RunBenchmarks(int& Argc, char** Argv)
{
  benchmark::Initialize(&Argc, Argv);
  const std::string path = Argc > 0 ? Argv[0] : "benchmark";
  TTargetReporter reporter(path.substr(path.find_last_of('/') + 1));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// The main of a benchmark program that needs no set-up of its own.
#define ZELQO_BENCHMARK_MAIN()        \
  int main(int argc, char** argv)     \
  {                                   \
    return RunBenchmarks(argc, argv); \
  }
