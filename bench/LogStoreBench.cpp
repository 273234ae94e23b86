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
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <iterator>
#include <vector>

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

// A new database file, opened as the program opens one, with the bench
// log's empty table.
void CreateEmptyLog(TLogDataModule& Module, const QString& File)
{
  QFile::remove(File);
  OpenDefaultLog(Module, File, QString());
  Module.CreateTable(BenchLog);
  Module.SetLogName(BenchLog);
}

// Writes the log of KQSOs QSOs into a new database file, as an import's
// bulk load does.
void WriteBenchLog(benchmark::State* Timed)
{
  TLogDataModule module(DataFolder().path(), nullptr, nullptr);
  CreateEmptyLog(module, DatabaseFile());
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

QString PeerDatabaseFile()
{
  return DataFolder().path() + QStringLiteral("/Log/Peer.qzd2");
}

// Binds a log value as SQLite takes it: texts as the UTF-16 they are.
void BindLogValue(sqlite3_stmt* Statement, int Param, const QVariant& Value)
{
  switch (Value.typeId()) {
    case QMetaType::QString: {
      const QString& text = *static_cast<const QString*>(Value.constData());
      sqlite3_bind_text16(Statement, Param, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
      return;
    }
    case QMetaType::Double:
      sqlite3_bind_double(Statement, Param, Value.toDouble());
      return;
    default:
      sqlite3_bind_int(Statement, Param, Value.toInt());
  }
}

// SQLite's own bulk load of the same QSOs into the same new table, in the
// seconds it took: one thread, a plain loop of ten-row inserts of the
// fields the QSOs fill, in one transaction with the bulk load's page cache,
// the same indexes left out and built at the end. The ceiling of the
// program's load, which adds its value handling and the writing thread.
// -1 when a statement failed.
double SQLiteOwnBulkLoadSeconds()
{
  TLogDataModule module(DataFolder().path(), nullptr, nullptr);
  CreateEmptyLog(module, PeerDatabaseFile());
  const TFieldIndexes fields = Indexes();
  const int filled[] = {fields.Call,     fields.DateQSO, fields.TimeQSO,  fields.Freq,      fields.BandADIF,
                        fields.BandType, fields.Mode,    fields.RSTR,     fields.RSTS,      fields.Name,
                        fields.QTH,      fields.WWLoc,   fields.Country,  fields.Continent, fields.WAZ,
                        fields.ITU,      fields.QSLS,    fields.Operator, fields.MyLocator, fields.Info};
  constexpr int Rows = 10;
  QStringList names;
  for (const int field : filled) {
    names << GetFieldTagName(field);
  }
  const QString row =
      QLatin1Char('(') + QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
  const QByteArray sql =
      (QStringLiteral("INSERT OR FAIL INTO ") + BenchLog + QStringLiteral(" (") + names.join(QLatin1Char(',')) +
       QStringLiteral(") VALUES ") + QStringList(Rows, row).join(QLatin1Char(',')))
          .toUtf8();
  std::vector<TLogRecord> values(Rows);
  RowTexts();
  QElapsedTimer clock;
  clock.start();
  TSqlConnection& db = module.LogConnection;
  TSqlTransaction transaction(db);
  db.Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(SqlBulkLoadCacheKiB));
  DropBulkLoadIndexes(db, BenchLog);
  sqlite3_stmt* insert = nullptr;
  bool failed = sqlite3_prepare_v2(db.Handle(), sql.constData(), int(sql.size()), &insert, nullptr) != SQLITE_OK;
  for (int i = 0; !failed && i < KQSOs; ++i) {
    TLogRecord& qso = values[size_t(i % Rows)];
    FillQSO(qso, fields, i);
    const int first = (i % Rows) * int(std::size(filled));
    for (size_t k = 0; k < std::size(filled); ++k) {
      BindLogValue(insert, first + int(k) + 1, qso[size_t(filled[k])]);
    }
    if (i % Rows == Rows - 1) {
      failed = sqlite3_step(insert) != SQLITE_DONE;
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  if (failed) {
    return -1;
  }
  CreateLogIndexes(db, BenchLog);
  transaction.Commit();
  return double(clock.nsecsElapsed()) / 1e9;
}

void BM_BulkInsertMillionQSOs(benchmark::State& State)
{
  double peerSeconds = 0;
  for (auto _ : State) {
    State.PauseTiming();
    const double peer = SQLiteOwnBulkLoadSeconds();
    if (peer < 0) {
      State.SkipWithError("SQLite's own bulk load failed");
      return;
    }
    peerSeconds += peer;
    WriteBenchLog(&State);
    State.PauseTiming();
    QFile::remove(PeerDatabaseFile());
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.counters["sqlite_own_per_second"] = double(State.iterations()) * KQSOs / peerSeconds;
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
