// Speed of the log synchronisation: a log of 100,000 QSOs merged into another
// log of 100,000 QSOs, half of them the same QSOs (updated with a
// confirmation and a name) and half new ones (added and listed), with the
// progress text built as the wait window shows it, every 500 ms.

#include "bench/BenchTargets.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogSynchronize.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Size of each log, not of both together. The merge numbers follow from it: the active log holds
// QSOs 0 to 99,999 and the other log 50,000 to 149,999, so 50,000 numbers are in both.
constexpr int KQSOs = 100000;

QTemporaryDir& DataFolder()
{
  // Kept for the whole process, so the databases built in it stay available to every later call;
  // the folder is removed at exit.
  static QTemporaryDir folder;
  // The static's initialiser runs once, on the first call. The path comes from the running
  // executable, not the working directory: started from build/bench, it gives build/bin/.
  // cleanPath leaves no trailing slash, so one is added.
  static const bool folders = [] {
    const QString bench = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    SetBandModeFolders(QDir::cleanPath(bench + QStringLiteral("/../bin")) + QLatin1Char('/'), folder.path());
    return true;
  }();
  (void)folders;
  return folder;
}

QString FileOf(const char* Name)
{
  return DataFolder().path() + QStringLiteral("/Log/") + QLatin1String(Name);
}

// The index is looked up by name on every call, twelve times per QSO; the logs are filled before
// the clock runs.
void Set(TLogRecord& Values, const char* Field, const QVariant& Value)
{
  Values[size_t(GetFieldTagIndex(QLatin1String(Field)))] = Value;
}

// QSO I of a log; the other log's copy (Other) carries a confirmation and a
// name the first one lacks.
void FillQSO(TLogRecord& Values, int I, bool Other)
{
  static const QString Bands[] = {"80M", "40M", "20M", "15M"};
  static const QString Modes[] = {"CW", "SSB", "FT8"};
  Set(Values, "Call", QStringLiteral("DL%1X").arg(I));
  Set(Values, "DateQSO", 44000.0 + I / 500);
  Set(Values, "TimeQSO", (I % 1440) / 1440.0 + 7.0 / 86400);
  Set(Values, "Freq", 3.5 + I % 4 * 7);
  Set(Values, "BandADIF", Bands[I % 4]);
  Set(Values, "Mode", Modes[I % 3]);
  Set(Values, "RSTR", QStringLiteral("599"));
  Set(Values, "RSTS", QStringLiteral("599"));
  Set(Values, "Country", QStringLiteral("DL"));
  Set(Values, "QSLS", true);
  Set(Values, "LoTWR", Other);
  Set(Values, "Name", Other ? QStringLiteral("Hans") : QString(QLatin1String("")));
}

// A log database File with log Log of the QSOs First .. First + KQSOs - 1.
void BuildLog(const char* File, const QString& Log, int First, bool Other)
{
  QFile::remove(FileOf(File));
  TLogDataModule module(DataFolder().path(), nullptr, nullptr);
  OpenDefaultLog(module, FileOf(File), QString());
  module.CreateTable(Log);
  module.SetLogName(Log);
  TLogBulkInsert bulk(module);
  ResetInsertParameters();
  for (int i = First; i < First + KQSOs; ++i) {
    // The same record is reused for every row; FillQSO sets the same fields each time, so no value
    // of the previous QSO remains in them.
    FillQSO(module.InsertValues, i, Other);
    bulk.Insert();
  }
  bulk.Commit();
}

void BM_SynchronizeHundredThousandQSOs(benchmark::State& State)
{
  BuildLog("Other.qzd2", QStringLiteral("Other"), KQSOs / 2, true);
  BuildLog("Master.qzd2", QStringLiteral("Active"), 0, false);
  int added = 0, updated = 0, progressShown = 0;
  for (auto _ : State) {
    State.PauseTiming();
    // The merge changes the active log, so each iteration starts from a fresh copy of the master.
    // The old copy must go first, since QFile::copy does not overwrite.
    QFile::remove(FileOf("Active.qzd2"));
    QFile::copy(FileOf("Master.qzd2"), FileOf("Active.qzd2"));
    TLogDataModule module(DataFolder().path(), nullptr, nullptr);
    OpenDefaultLog(module, FileOf("Active.qzd2"), QStringLiteral("Active"));
    TSqlConnection other;
    other.Open(FileOf("Other.qzd2"), somExisting);
    QStringList lines;
    QElapsedTimer shown;
    shown.start();
    const TSynchronizeEvents events = {[&lines](const QString& Line) { lines << Line; }, nullptr,
                                       [&](int Added, int Updated) {
                                         if (shown.elapsed() >= 500) {
                                           const QString text = QStringLiteral("Add/Update QSO: ") +
                                                                QString::number(Added) + u'/' +
                                                                QString::number(Updated);
                                           // Keeps the compiler from dropping the text, whose cost
                                           // belongs to the measurement.
                                           benchmark::DoNotOptimize(text.size());
                                           ++progressShown;
                                           shown.restart();
                                         }
                                         return false;
                                       }};
    State.ResumeTiming();
    const TSynchronizeResult result = SynchronizeLog(module, other, QStringLiteral("Other"), events);
    added = result.Added;
    updated = result.Updated;
  }
  // Only the other log's QSOs count as items, 100,000 per iteration.
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.counters["added"] = added;
  State.counters["updated"] = updated;
  // Summed over all iterations, while added and updated are those of the last one.
  State.counters["progress_shown"] = progressShown;
  State.SetLabel("items/s = QSOs of the other log per second");
  TargetAtLeastPerSecond(State, BenchGoals::SynchronizePerSecond);
}
// The rate is taken by the wall clock, so time spent waiting for the disk counts too.
BENCHMARK(BM_SynchronizeHundredThousandQSOs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

ZELQO_BENCHMARK_MAIN()
