// A burst of spots through the intake: 10,000 records of the spot file get
// their status against the million-QSO bench log (its per-call and country
// statistics), are routed and stored, and the spot windows' refreshes run on
// the main thread. Targets: the pass is done under 1 s, and no main-thread
// step (a refresh copying a store into its table, a hand-off of the intake)
// takes over 16 ms.

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "bench/BenchStatusLog.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogMaintenance.h"
#include "platform/DateTime.h"
#include "refdata/CountryLoader.h"
#include "spots/ReadSpotThread.h"
#include "spots/SpotFiles.h"
#include "spots/SpotMachine.h"
#include "spots/SpotStatus.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace BenchLog;

namespace {

constexpr int KSpotsPerBurst = 10000;
const char* const Modes[] = {"CW", "SSB", "FT8", "RTTY"};

// Half the calls are in the log, half are not; all on 20 m and 40 m.
QByteArray BurstRecords(int Burst)
{
  const double now = DateTimeToSerial(QDateTime::currentDateTimeUtc());
  QByteArray bytes;
  bytes.reserve(KSpotsPerBurst * SpotRecordSize);
  for (int i = 0; i < KSpotsPerBurst; ++i) {
    TSpot spot;
    spot.SetDXCall(i % 2 == 0 ? QStringLiteral("DL%1ABC").arg(i * 7 % 100000)
                              : QStringLiteral("K%1XY%2").arg(i % 10).arg(Burst * KSpotsPerBurst + i));
    spot.SetSpotterCall(QStringLiteral("G4ABC"));
    spot.SetInfo(QStringLiteral("cq"));
    const bool twenty = i % 3 != 0;
    spot.SetBandADIF(twenty ? QStringLiteral("20M") : QStringLiteral("40M"));
    spot.SetMode(QLatin1String(Modes[i % 4]));
    spot.Freq = (twenty ? 14000000u : 7000000u) + quint64(i % 300) * 1000u;
    spot.DateTimeSpot = now;
    spot.DateTimeOfGet = now + i * 1e-9;
    spot.SpotSource = quint8(1 + i % 4);
    bytes += SpotToRecordBytes(spot);
  }
  return bytes;
}

// The longest time the main thread's event loop went without a turn.
class TMainThreadGaps {
public:
  TMainThreadGaps()
  {
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(1);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      FLongestMs = std::max(FLongestMs, double(FSince.nsecsElapsed()) / 1e6);
      FSince.restart();
    });
    FSince.start();
    FTimer.start();
  }
  double LongestMs() const { return FLongestMs; }

private:
  QTimer FTimer;
  QElapsedTimer FSince;
  double FLongestMs = 0;
};

// The program's answers outside a contest, with no radio and no services.
class TOutsideContestQuestions final : public TSpotMachineQuestions {
public:
  bool ContestRunning() const override { return false; }
  bool ContestWindowOpen() const override { return false; }
  quint32 ContestStatus(const QString&, const QString&, const QString&) const override { return 0; }
  quint32 CountryStatus(const QString& Call, const QString& BandADIF, const QString& Mode) const override
  {
    return GetCountryStatusOfCall(Call, BandADIF, Mode);
  }
  bool Transmitting() const override { return false; }
  void IsUserOf(const QString&, bool&, bool&, bool&) const override {}
};

void RunUntil(const std::function<bool()>& Done)
{
  while (!Done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
}

void BM_SpotIntakeBurst(benchmark::State& State)
{
  PrepareStatusLog(QStringLiteral("Spots"));
  const QString data = BenchLog::DataFolder().path() + QStringLiteral("/");
  QDir().mkpath(data + QStringLiteral("Temp"));
  SetDataFolder(data);
  TQZIniFile ini{QString()};
  TGlobalThreadSaveVariable settings(ini);
  settings.InitVariable();
  std::vector<TSpotTableRow> rows;
  TOutsideContestQuestions questions;
  const auto machine =
      std::make_unique<TSpotMachine>(data, data + QStringLiteral("ClusterRelay"), settings, ini, questions);
  QObject::connect(machine.get(), &TSpotMachine::GeneralSpotsChanged, machine.get(),
                   [&](bool) { machine->SpotsData.SpotsToTable(rows, 1.0, {}, {}, false, {}, 0); });
  QObject::connect(machine.get(), &TSpotMachine::AlarmSpotsChanged, machine.get(),
                   [&](bool) { machine->AlarmSpotsData.SpotsToTable(rows, 1.0, {}, {}, false, {}, 0); });
  AppState = asRunning;
  TReadSpotThread intake(*machine);
  double longestPassMs = 0;
  double longestStepMs = 0;
  int burst = 0;
  for (auto _ : State) {
    State.PauseTiming();
    intake.PauseGetSpots();
    {
      const TSpotFileLock lock(*machine->SpotFileMutex(), WaitInfinite);
      AppendToSpotFileLocked(SpotsDataListFile(data), BurstRecords(burst++));
    }
    TMainThreadGaps gaps;
    State.ResumeTiming();
    QElapsedTimer pass;
    pass.start();
    std::atomic<bool> done{false};
    std::thread worker([&] {
      intake.IntakePass();
      done = true;
    });
    RunUntil([&] { return done.load(); });
    worker.join();
    longestPassMs = std::max(longestPassMs, double(pass.nsecsElapsed()) / 1e6);
    State.PauseTiming();
    // The refreshes the burst asked for, on the main thread.
    intake.ResumeGetSpots();
    RunUntil([&] {
      return std::none_of(machine->SpotEvents.begin(), machine->SpotEvents.end(),
                          [](TEvent& Event) { return Event.WaitFor(0); });
    });
    longestStepMs = std::max(longestStepMs, gaps.LongestMs());
    State.ResumeTiming();
  }
  intake.Terminate();
  intake.WaitFor();
  AppState = asCreated;
  State.counters["spots"] = KSpotsPerBurst;
  State.counters["general_spots"] = machine->SpotsData.Count();
  State.counters["longest_pass_ms"] = longestPassMs;
  State.counters["longest_step_ms"] = longestStepMs;
  State.SetLabel("10,000 spots with status against the million-QSO log");
  TargetAtMostMs(State, BenchGoals::SpotIntakeBurstMs);
  TargetCounterAtMost(State, "longest_step_ms", BenchGoals::MainThreadStepMs);
}
BENCHMARK(BM_SpotIntakeBurst)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv);
}
