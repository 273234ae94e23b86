// Speed of the active log over a log of 1,000,000 QSOs: the bulk load of an
// import into a new log (one transaction, secondary indexes built at the
// end), opening the database with that log active (its view read in date
// order), filters by call and by country through their indexes, and the sort
// by date and time both ways.

#include "bench/BenchLog.h"
#include "bench/BenchTargets.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogTables.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr int KQSOs = 1000000;
const QString BenchLog = QStringLiteral("Bench");

// The band plan is read from the build's program folder (bin/ beside
// bench/), as opening a log database at start-up reads it.
QTemporaryDir& DataFolder()
{
  static QTemporaryDir folder;
  static const bool folders = [] {
    const QString bench = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    SetBandModeFolders(QDir::cleanPath(bench + QStringLiteral("/../bin")) + QLatin1Char('/'), folder.path());
    return true;
  }();
  (void)folders;
  return folder;
}

QString DatabaseFile()
{
  return DataFolder().path() + QStringLiteral("/Log/Bench.qzd2");
}

struct TFieldIndexes {
  int Call, DateQSO, TimeQSO, Freq, BandADIF, BandType, Mode, RSTR, RSTS, Name, QTH, WWLoc, Country, Continent, WAZ,
      ITU, QSLS, Operator, MyLocator, Info;
};

TFieldIndexes Indexes()
{
  const auto at = [](const char* Name) { return GetFieldTagIndex(QLatin1String(Name)); };
  return {at("Call"), at("DateQSO"), at("TimeQSO"), at("Freq"),     at("BandADIF"),  at("BandType"), at("Mode"),
          at("RSTR"), at("RSTS"),    at("Name"),    at("QTH"),      at("WWLoc"),     at("Country"),  at("Continent"),
          at("WAZ"),  at("ITU"),     at("QSLS"),    at("Operator"), at("MyLocator"), at("Info")};
}

// The calls and countries of the rows, made once before any clock runs.
const BenchLog::TBulkTexts& RowTexts()
{
  static const BenchLog::TBulkTexts texts = BenchLog::MakeBulkTexts(QStringLiteral("C%1"));
  return texts;
}

// A QSO as an everyday log holds it: about twenty fields filled.
void FillQSO(TLogRecord& Values, const TFieldIndexes& F, int I)
{
  static const QString Bands[] = {"160M", "80M", "40M", "20M", "15M", "10M"};
  static const double BandValues[] = {1.8, 3.5, 7, 14, 21, 28};
  static const QString Modes[] = {"CW", "SSB", "FT8", "RTTY"};
  const BenchLog::TBulkTexts& texts = RowTexts();
  const auto set = [&Values](int Index, const QVariant& Value) { Values[size_t(Index)] = Value; };
  set(F.Call, texts.Calls[I % 100000]);
  set(F.DateQSO, 40000.0 + I / 100);
  set(F.TimeQSO, (I % 1440) / 1440.0);
  set(F.Freq, BandValues[I % 6] + (I % 50) / 1000.0);
  set(F.BandADIF, Bands[I % 6]);
  set(F.BandType, BandValues[I % 6]);
  set(F.Mode, Modes[I % 4]);
  set(F.RSTR, QStringLiteral("599"));
  set(F.RSTS, QStringLiteral("579"));
  set(F.Name, QStringLiteral("Hans"));
  set(F.QTH, QStringLiteral("Berlin"));
  set(F.WWLoc, QStringLiteral("JO62QM"));
  set(F.Country, texts.Countries[I % 340]);
  set(F.Continent, QStringLiteral("EU"));
  set(F.WAZ, 14);
  set(F.ITU, 28);
  set(F.QSLS, I % 2 == 0);
  set(F.Operator, QStringLiteral("DL0XX"));
  set(F.MyLocator, QStringLiteral("JO40AA"));
  set(F.Info, QStringLiteral("tnx qso"));
}

// Writes the log of KQSOs QSOs into a new database file, as an import's
// bulk load does.
void WriteBenchLog(benchmark::State* Timed)
{
  QFile::remove(DatabaseFile());
  TLogDataModule module(DataFolder().path(), nullptr, nullptr);
  OpenDefaultLog(module, DatabaseFile(), QString());
  module.CreateTable(BenchLog);
  module.SetLogName(BenchLog);
  const TFieldIndexes fields = Indexes();
  RowTexts();
  if (Timed != nullptr) {
    Timed->ResumeTiming();
  }
  TLogBulkInsert bulk(module);
  ResetInsertParameters();
  for (int i = 0; i < KQSOs; ++i) {
    FillQSO(module.InsertValues, fields, i);
    bulk.Insert();
  }
  bulk.Commit();
}

// The bench log is written when no benchmark before this one wrote it, so
// every benchmark reads the full log also when run alone.
void EnsureBenchLog()
{
  if (!QFileInfo::exists(DatabaseFile())) {
    WriteBenchLog(nullptr);
  }
}

// The bench log, opened.
std::unique_ptr<TLogDataModule> OpenBenchLog()
{
  EnsureBenchLog();
  auto module = std::make_unique<TLogDataModule>(DataFolder().path(), nullptr, nullptr);
  OpenDefaultLog(*module, DatabaseFile(), BenchLog);
  return module;
}

void BM_BulkInsertMillionQSOs(benchmark::State& State)
{
  for (auto _ : State) {
    State.PauseTiming();
    WriteBenchLog(&State);
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.SetLabel("items/s = QSOs/s, indexes built at commit");
  TargetAtLeastPerSecond(State, BenchGoals::BulkInsertPerSecond);
}
BENCHMARK(BM_BulkInsertMillionQSOs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_OpenMillionQSOLog(benchmark::State& State)
{
  // Writing the log is not opening it: it is made before the clock runs.
  EnsureBenchLog();
  for (auto _ : State) {
    benchmark::DoNotOptimize(OpenBenchLog()->RecordCount());
  }
  State.SetLabel("open the database, make the log active, read its view");
  TargetAtMostMs(State, BenchGoals::OpenMillionLogMs);
}
BENCHMARK(BM_OpenMillionQSOLog)->Unit(benchmark::kMillisecond);

void Filter(benchmark::State& State, const char* Condition, const char* Param, const QString& Value)
{
  std::unique_ptr<TLogDataModule> module = OpenBenchLog();
  module->Filter.MainFilter.FilterStr = QLatin1String(Condition);
  module->Filter.MainFilter.Params = {TFilterParamData(QLatin1String(Param), ftString, Value)};
  for (auto _ : State) {
    module->LogDataSetOpenAndSort(false);
    benchmark::DoNotOptimize(module->RecordCount());
  }
  State.counters["rows"] = module->RecordCount();
  if (module->RecordCount() == 0) {
    State.SkipWithError("the filter found no QSO");
  }
}

void BM_FilterByCall(benchmark::State& State)
{
  Filter(State, "(Call=:Call)", "Call", QStringLiteral("dl4711abc"));
  State.SetLabel("indexed");
  TargetAtMostMs(State, BenchGoals::FilterByCallMs);
}
BENCHMARK(BM_FilterByCall)->Unit(benchmark::kMillisecond);

void BM_FilterByCountry(benchmark::State& State)
{
  Filter(State, "(Country=:Country)", "Country", QStringLiteral("C42"));
  State.SetLabel("indexed");
}
BENCHMARK(BM_FilterByCountry)->Unit(benchmark::kMillisecond);

void BM_SortByDateAndTime(benchmark::State& State)
{
  std::unique_ptr<TLogDataModule> module = OpenBenchLog();
  const bool ascending = State.range(0) != 0;
  for (auto _ : State) {
    module->Sort.Clear();
    module->Sort.ASC = ascending;
    module->LogDataSetOpenAndSort(false);
    benchmark::DoNotOptimize(module->RecNo());
  }
  State.SetLabel(ascending ? "the whole log, ascending" : "the whole log, descending");
}
BENCHMARK(BM_SortByDateAndTime)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

ZELQO_BENCHMARK_MAIN()
