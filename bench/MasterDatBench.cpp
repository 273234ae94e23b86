// The partial-call search as the operator meets it: a 3-character fragment
// typed into the QSO entry is looked up in the whole MASTER.SCP list and the
// million-QSO log. Measured from the keystroke to the entries
// reaching the window (wall time, the window's 100 ms search timer included),
// and the longest main-thread step on the way (the timer ticks, the
// hand-over of the entries).

#include "bench/BenchLog.h"
#include "logstore/LogDataModule.h"
#include "platform/SqliteDatabase.h"
#include "refdata/MasterDat.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace BenchLog;

namespace {

const QString cMasterScp = QStringLiteral("/usr/share/hamradio-files/MASTER.SCP");

// The million-QSO log, built on first use.
TLogDataModule& BenchModule()
{
  static std::unique_ptr<TLogDataModule> module = [] {
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    auto result = std::make_unique<TLogDataModule>(DataFolder().path(), nullptr, nullptr);
    FillBenchLog(*result, QStringLiteral("MasterDat"));
    return result;
  }();
  return *module;
}

// The list (all of MASTER.SCP) and the log, built on first use.
TMasterDatSources BenchSources()
{
  static const TMasterDatSources sources = [] {
    const QString master = DataFolder().path() + QStringLiteral("/MasterDat.mdb");
    TSqlConnection connection;
    if (!QFile::copy(ProgramFolder() + QStringLiteral("/DATA/MasterDat.mdb"), master) ||
        !connection.Open(master, somExisting)) {
      qFatal("DATA/MasterDat.mdb of the build is missing");
    }
    ImportMasterDatFile(connection, cMasterScp, nullptr, nullptr);
    TLogDataModule& module = BenchModule();
    return TMasterDatSources{master, module.LogConnection.FileName(), module.LogName()};
  }();
  return sources;
}

// Logs one more QSO, as the operator does between calls.
void LogOneQSO(int Number)
{
  TLogDataModule& module = BenchModule();
  FillQSO(module.InsertValues, KQSOs + Number);
  module.ExecuteInsertLogCommand();
}

double ElapsedMs(const QElapsedTimer& Timer)
{
  return double(Timer.nsecsElapsed()) / 1e6;
}

void BM_PartialCallSearch(benchmark::State& State)
{
  const TMasterDatSources sources = BenchSources();
  // A fragment of many log calls, one of list calls only, one of none.
  const QStringList fragments = {QStringLiteral("L12"), QStringLiteral("K1A"), QStringLiteral("QQ9")};
  int next = 0;
  QString entryCall;
  bool delivered = false;
  double longestStepMs = 0;
  TMasterDatSearcher searcher([&entryCall] { return entryCall; }, [&sources] { return sources; },
                              [&delivered, &longestStepMs](const QStringList&) {
                                QElapsedTimer step;
                                step.start();
                                delivered = true;
                                longestStepMs = std::max(longestStepMs, ElapsedMs(step));
                              });
  // The window's search timer: enabled by the keystroke, it ticks every
  // 100 ms until a search has started.
  QTimer searchTimer;
  searchTimer.setInterval(100);
  QObject::connect(&searchTimer, &QTimer::timeout, [&] {
    QElapsedTimer step;
    step.start();
    if (!searcher.Tick()) {
      searchTimer.stop();
    }
    longestStepMs = std::max(longestStepMs, ElapsedMs(step));
  });
  for (auto _ : State) {
    // The operator types after the last search has ended.
    while (searcher.Searching()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // Every third call follows a logged QSO: the search then reads the row
    // added since the last one.
    if (next % 3 == 2) {
      LogOneQSO(next);
    }
    entryCall = fragments[next++ % fragments.size()];
    delivered = false;
    QElapsedTimer keystroke;
    keystroke.start();
    searchTimer.start();
    // The main thread idles in its event loop while the search runs.
    while (!delivered) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    State.SetIterationTime(ElapsedMs(keystroke) / 1000.0);
  }
  State.counters["longest_step_ms"] = longestStepMs;
  State.SetLabel("3-character fragment over MASTER.SCP and the 1,000,000-QSO log, keystroke to entries shown");
  TargetAtMostMs(State, BenchGoals::PartialCallSearchMs);
  TargetCounterAtMost(State, "longest_step_ms", BenchGoals::MainThreadStepMs);
}
BENCHMARK(BM_PartialCallSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv)
{
  return BenchLog::RunBenchmarks(argc, argv);
}
