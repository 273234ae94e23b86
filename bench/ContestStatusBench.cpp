// The contest status of a call as the spot machine and the partial-call
// search ask for it, on a worker thread, against a contest log of 10,000
// QSOs with the CQ WW (CW) plug-in: the dupe check alone (the worker's own
// connection to the log and the query) and the whole status (dupe check,
// plug-in and multiplier tables).

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/UTCTime.h"
#include "bench/BenchTargets.h"
#include "contest/ContestMain.h"
#include "contest/PluginHost.h"
#include "logstore/LogDataModule.h"
#include "platform/DateTime.h"
#include "refdata/CountryLoader.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <thread>

namespace {

constexpr int cQSOCount = 10000;
const QString LogName = QStringLiteral("Contest");

// Call number I of 2,000 German calls ("DL0AA", "DL1AA", ...).
QString BenchCall(int I)
{
  const int n = I % 2000;
  return QStringLiteral("DL%1%2%3").arg(n % 10).arg(QChar('A' + n / 10 % 26)).arg(QChar('A' + n / 260));
}

class TNoView : public TContestView {
public:
  void SetContestCaption(const QString&) override {}
  void FillModeBox(const QStringList&) override {}
  void FillBandBox(const QStringList&) override {}
  void SetExchangeLabels(const QString&, const QString&, const QString&) override {}
};

// The bench's own log, as the program's open log.
class TBenchLog : public TContestLogPeer {
public:
  explicit TBenchLog(std::unique_ptr<TLogDataModule>& Module) : FModule(Module) {}
  TLogDataModule* Module() override { return FModule.get(); }
  TQSOSave* Save() override { return nullptr; }
  QString SearchLog() override { return QString(); }
  QStringList RecalculateLogs() override { return {}; }
  TDatePeriod RecalculatePeriod() override { return TDatePeriod(); }

private:
  std::unique_ptr<TLogDataModule>& FModule;
};

// A data folder with the contest log (2,000 calls, five QSOs each on the
// six bands in turn) and the configuration "bench" of a German station.
struct TContestBench {
  QTemporaryDir Data;
  TNoView View;
  std::unique_ptr<TLogDataModule> Module;
  TBenchLog Log{Module};
  std::unique_ptr<TContestSession> Session;
  std::unique_ptr<TContestMain> Contest;
  QString Error;

  TContestBench()
  {
    if (!LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0)) {
      Error = QStringLiteral("install hamradio-files (make deps)");
      return;
    }
    SetBandModeFolders(QStringLiteral(ZELQO_PROGRAM_DIR "/"), Data.path());
    SetDataFolder(Data.path());
    InitHostFunctions();
    FillLog();
    QDir().mkpath(Data.filePath(QStringLiteral("Contests/bench")));
    {
      TQZIniFile ini(Data.filePath(QStringLiteral("Contests/bench/Contest.ini")));
      ini.WriteString(QStringLiteral("ContestSetup"), QStringLiteral("ContestDLL"), QStringLiteral("contest_ww_cw"));
      ini.WriteString(QStringLiteral("StationSetup"), QStringLiteral("Country"), QStringLiteral("DL"));
      ini.WriteString(QStringLiteral("StationSetup"), QStringLiteral("Continent"), QStringLiteral("EU"));
      ini.WriteString(QStringLiteral("StationSetup"), QStringLiteral("WAZ"), QStringLiteral("14"));
      ini.SaveAnyWay();
    }
    Session = std::make_unique<TContestSession>(View, Log, QStringLiteral(ZELQO_PROGRAM_DIR));
    if (!Session->SetContestCfgName(QStringLiteral("bench")) || !Session->OpenContest(false)) {
      Error = QStringLiteral("the CQ WW (CW) plug-in does not open");
      return;
    }
    Contest = std::make_unique<TContestMain>(*Session);
    Contest->RefreshLogLocation();
  }

  void FillLog()
  {
    static const QString Bands[] = {"10M", "15M", "20M", "40M", "80M", "160M"};
    Module = std::make_unique<TLogDataModule>(Data.path(), nullptr, nullptr);
    OpenDefaultLog(*Module, Data.filePath(QStringLiteral("Log/Contest.qzd2")), QString());
    Module->CreateTable(LogName);
    Module->SetLogName(LogName);
    TLogBulkInsert bulk(*Module);
    ResetInsertParameters();
    const auto set = [this](const char* Field, const QVariant& Value) {
      Module->InsertValues[size_t(GetFieldTagIndex(QLatin1String(Field)))] = Value;
    };
    for (int i = 0; i < cQSOCount; ++i) {
      set("Call", BenchCall(i));
      set("DateQSO", 46000.0 + i / 5000);
      set("TimeQSO", (i % 1440) / 1440.0);
      set("BandADIF", Bands[i % 6]);
      set("Mode", QStringLiteral("CW"));
      set("ContestNrReceive", QStringLiteral("14"));
      bulk.Insert();
    }
    bulk.Commit();
  }
};

TContestBench& Bench()
{
  static TContestBench bench;
  return bench;
}

// Runs the measured loop on a thread of its own, as the spot machine does.
template <typename F>
void OnWorker(benchmark::State& State, F Step)
{
  std::thread worker([&] {
    int i = 0;
    for (auto _ : State) {
      Step(BenchCall(i++));
    }
  });
  worker.join();
}

void BM_DupeCheckOnWorker(benchmark::State& State)
{
  TContestBench& bench = Bench();
  if (!bench.Error.isEmpty()) {
    State.SkipWithError(bench.Error.toStdString().c_str());
    return;
  }
  const QString file = bench.Module->LogConnection.FileName();
  const double now = TruncToMinute(DateTimeToSerial(NowUTC()));
  OnWorker(State, [&](const QString& Call) {
    TSqlConnection own;
    own.Open(file, somExisting);
    benchmark::DoNotOptimize(CheckDupe(own, LogName, Call, QStringLiteral("20M"), QStringLiteral("CW"), 0, now));
  });
  TargetAtMostMs(State, BenchGoals::DupeCheckMs);
}
BENCHMARK(BM_DupeCheckOnWorker)->Unit(benchmark::kMillisecond);

void BM_WholeStatusOnWorker(benchmark::State& State)
{
  TContestBench& bench = Bench();
  if (!bench.Error.isEmpty()) {
    State.SkipWithError(bench.Error.toStdString().c_str());
    return;
  }
  quint32 dupes = 0;
  OnWorker(State, [&](const QString& Call) {
    QStringList mults;
    int points = 0;
    QString received;
    dupes += bench.Contest->GetCountryStatusContest(Call, QStringLiteral("20M"), QStringLiteral("CW"), mults, points,
                                                    received) == ccsDupe;
  });
  State.counters["dupes"] = dupes;
  TargetAtMostMs(State, BenchGoals::ContestStatusMs);
}
BENCHMARK(BM_WholeStatusOnWorker)->Unit(benchmark::kMillisecond);

}  // namespace

// With an application the benchmark's thread is the main thread and the
// measured threads are workers, as in the program.
int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}
