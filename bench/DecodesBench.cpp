// A burst of 50 decodes at the end of a period through the decodes window's
// intake, each with its country status against the million-QSO bench log
// (its per-call and country statistics), country, distance and filters, then
// the period's end with the auto call. Targets: no intake step over 16 ms on
// the main thread, the whole burst listed under 200 ms.

#include "bench/BenchStatusLog.h"
#include "digital/AutoCall.h"
#include "digital/JTActiveCalls.h"
#include "tests/digital/DigitalPeerFake.h"

#include <QElapsedTimer>

#include <algorithm>

using namespace BenchLog;

namespace {

constexpr int KDecodesPerBurst = 50;

// Half the calls are in the log; CQs with a locator and answers.
TWSJTData_Decode BurstDecode(int Burst, int I)
{
  TWSJTData_Decode decode;
  decode.New = true;
  decode.Time = quint32(Burst * 15000);
  decode.snr = -20 + I % 30;
  decode.Delta_time = 0.1 * (I % 5);
  decode.Delta_frequency = quint32(200 + I * 50);
  decode.Mode = QStringLiteral("~");
  const QString call = I % 2 == 0 ? QStringLiteral("DL%1ABC").arg(I * 997 % 100000)
                                  : QStringLiteral("K%1XY%2").arg(I % 10).arg(Burst * KDecodesPerBurst + I);
  decode.Message = I % 3 == 0 ? QStringLiteral("G4ABC %1 -12").arg(call) : QStringLiteral("CQ %1 FN42").arg(call);
  return decode;
}

void BM_DecodesBurst(benchmark::State& State)
{
  PrepareStatusLog(QStringLiteral("Decodes"));
  TFakeDigitalPeer peer;
  TDigitalLinks links(peer);
  TWSJT_ExtProg link(epWSJT, links);
  link.Start();
  link.SetMode(QStringLiteral("FT8"));
  link.SetFreq(14074000);
  SetActiveExtProg(&link);
  TProgramJTActiveCallsLookups lookups;
  TJTActiveCalls calls(lookups);
  calls.Filters().UseAutoCall = true;
  calls.Table().SetSortOrder(QStringLiteral("DB DESC, Call DESC"));
  LoadAutoCallSetup(nullptr);
  double longestStepMs = 0;
  int burst = 0;
  for (auto _ : State) {
    calls.Clear();
    for (int i = 0; i < KDecodesPerBurst; ++i) {
      const TWSJTData_Decode decode = BurstDecode(burst, i);
      QElapsedTimer step;
      step.start();
      JTDecodeIntake(decode, AnalyseWSJTDecode(decode.Message, QStringLiteral("K1ABC"), QString()));
      longestStepMs = std::max(longestStepMs, double(step.nsecsElapsed()) / 1e6);
    }
    QElapsedTimer end;
    end.start();
    calls.EndDecode();
    longestStepMs = std::max(longestStepMs, double(end.nsecsElapsed()) / 1e6);
    ++burst;
  }
  SetActiveExtProg(nullptr);
  State.counters["decodes"] = KDecodesPerBurst;
  State.counters["listed"] = calls.Table().Count();
  // Calls the log holds: the status really asked the statistics.
  int worked = 0;
  for (int i = 0; i < calls.Table().Count(); ++i) {
    worked += (calls.Table().Row(i).CountryStatus & jtsWorked) != 0 ? 1 : 0;
  }
  State.counters["worked_before"] = worked;
  State.counters["longest_step_ms"] = longestStepMs;
  State.SetLabel("50 decodes with status against the million-QSO log");
  TargetAtMostMs(State, BenchGoals::DecodesBurstMs);
  TargetCounterAtMost(State, "longest_step_ms", BenchGoals::MainThreadStepMs);
}
BENCHMARK(BM_DecodesBurst)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv);
}
