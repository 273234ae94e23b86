// Start-up of the program over a data folder whose log holds 1,000,000 QSOs
// and no stored statistics (the first start, or one after a crash): the
// time (manual) until the main window answers and keeps answering, the
// later of its first answer and its longest stall until the start-up is
// over (statistics ready), and the resident memory then. Targets
// (BenchGoals): it answers within 0.5 s and stays below 150 MB.

#include "app/LogStoreHooks.h"
#include "app/StationDataWiring.h"
#include "app/WindowRegistration.h"
#include "bench/BenchLog.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/FieldTags.h"
#include "platform/SqliteDatabase.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/MainForm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace BenchLog;

const QString LogBase = QStringLiteral("Station");
constexpr int KTickMs = 10;
constexpr qint64 KSettleMs = 1000;
const QString LogName = QStringLiteral("Main");

// The resident memory of this process in MB.
double ResidentMB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return 0;
}

QString DatabaseFile()
{
  return DataFolder().path() + QStringLiteral("/Log/") + LogBase + QStringLiteral(".qzd2");
}

// The log database of the data folder: the log Main of KQSOs QSOs, without
// the rows of stored statistics.
void WriteStartupLog()
{
  InitFieldTags(DataFolder().path());
  TLogDataModule module(DataFolder().path(), nullptr, nullptr);
  FillBenchLog(module, LogBase);
  module.LogConnection.Execute(QStringLiteral("ALTER TABLE ") + LogBase + QStringLiteral(" RENAME TO ") + LogName);
}

bool StatisticsPending()
{
  return ProgramStatisticPending(CountryStatisticName) || ProgramStatisticPending(DupeQSOStatisticName);
}

void BM_StartupWithMillionQSOLog(benchmark::State& State)
{
  // The windows register once the application exists: the translation of
  // modal dialogs filters its events.
  static const bool windowsRegistered = [] {
    RegisterProgramWindows();
    return true;
  }();
  (void)windowsRegistered;
  if (!QFile::exists(DatabaseFile())) {
    WriteStartupLog();
    // What writing the log took goes back to the system, so the figure is
    // the program's own.
    malloc_trim(0);
  }
  const QStringList arguments{QStringLiteral("Zelqo3"), QStringLiteral("-D=") + DataFolder().path(), LogName,
                              QStringLiteral("-Base=") + LogBase + QStringLiteral(".qzd2")};
  double answerMs = 0;
  double firstAnswerMs = 0;
  double longestStallMs = 0;
  double statisticsMs = 0;
  double residentMB = 0;
  for (auto _ : State) {
    QElapsedTimer clock;
    clock.start();
    // Ticks from the first pass of the event loop after the window is made:
    // the longest gap between two tells whether the window stays answering
    // while the rest of the start-up (the statistics) goes on.
    qint64 lastTickNs = -1;
    QTimer ticks;
    ticks.setInterval(KTickMs);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      if (lastTickNs < 0) {
        firstAnswerMs = double(now) / 1e6;
      } else {
        longestStallMs = std::max(longestStallMs, double(now - lastTickNs) / 1e6);
      }
      lastTickNs = now;
    });
    ticks.start();
    auto form = std::make_unique<TMainForm>(arguments, ProgramFolder());
    // The start-up is over when the statistics are ready and the event loop
    // has passed a few more times.
    QElapsedTimer settle;
    settle.start();
    while (lastTickNs < 0 || StatisticsPending() || settle.elapsed() < KSettleMs) {
      if (StatisticsPending()) {
        settle.restart();
      }
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ticks.stop();
    statisticsMs = double(clock.nsecsElapsed()) / 1e6 - double(KSettleMs);
    residentMB = ResidentMB();
    answerMs = std::max(firstAnswerMs, longestStallMs);
    State.SetIterationTime(answerMs / 1e3);
    State.PauseTiming();
    form->close();
    form->FormDestroy();
    form.reset();
    // The next start finds no stored statistics again.
    TSqlConnection log;
    if (log.Open(DatabaseFile(), somExisting)) {
      log.Execute(QStringLiteral("DELETE FROM ") + LogName +
                  QStringLiteral(" WHERE Call IN ('CountryStatistic', 'DupeQSO')"));
    }
    State.ResumeTiming();
  }
  State.counters["first_answer_ms"] = firstAnswerMs;
  State.counters["longest_stall_ms"] = longestStallMs;
  State.counters["statistics_ready_ms"] = statisticsMs;
  State.counters["resident_MB"] = residentMB;
  State.SetLabel("1,000,000 QSOs, statistics recalculated");
  TargetAtMostMs(State, BenchGoals::StartupAnswerMs);
  TargetCounterAtMost(State, "resident_MB", BenchGoals::StartupResidentMB);
}
BENCHMARK(BM_StartupWithMillionQSOLog)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
  RegisterStationDataServices();
  RegisterLogStoreHooks();
  RegisterProgramStatistics(ModuleOfMainForm);
  return BenchLog::RunBenchmarks(argc, argv);
}
