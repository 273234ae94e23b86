// Speed of the log database layer: a bulk insert of 1,000,000 QSOs into a
// log-shaped table in one transaction through the SQLite wrapper, ten rows
// to a statement as the program's bulk loads write them, the time
// to open that database (connection, schema, ownership lock), and the open
// of a 1,000,000-QSO log of the program's own shape as the program opens it.

#include "bench/BenchLog.h"
#include "logstore/FieldTags.h"
#include "logstore/JetDatabase.h"
#include "logstore/LogBase.h"
#include "logstore/LogBulkWriter.h"
#include "platform/SqliteDatabase.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int KQSOs = BenchLog::KQSOs;
const QString ProgramLogName = QStringLiteral("Bench");

struct TLogColumn {
  const char* Name;
  const char* JetType;
};

const TLogColumn LogColumns[] = {
    {"Call", "VARCHAR (50)"},     {"DateQSO", "DATE"},      {"TimeQSO", "TIME"},      {"Band", "FLOAT"},
    {"BandADIF", "VARCHAR (10)"}, {"Mode", "VARCHAR (20)"}, {"Freq", "FLOAT"},        {"RSTs", "VARCHAR (10)"},
    {"RSTr", "VARCHAR (10)"},     {"Name", "VARCHAR (50)"}, {"QTH", "VARCHAR (100)"}, {"Country", "VARCHAR (50)"},
    {"Locator", "VARCHAR (10)"},  {"QSL_s", "YESNO"},       {"QSL_r", "YESNO"},       {"Comment", "MEMO"},
};

QTemporaryDir& BenchFolder()
{
  static QTemporaryDir folder;
  return folder;
}

QString LogFile()
{
  return BenchFolder().path() + QStringLiteral("/Bench.qzd2");
}

void CreateLogTable(TSqlConnection& Db)
{
  QStringList columns{SqlColumnDefinition(QStringLiteral("KeyField"), QStringLiteral("COUNTER"))};
  for (const TLogColumn& column : LogColumns) {
    columns << SqlColumnDefinition(QString::fromLatin1(column.Name), QString::fromLatin1(column.JetType));
  }
  Db.Execute(QStringLiteral("CREATE TABLE \"Log\" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(")"));
}

void CreateLogIndexes(TSqlConnection& Db)
{
  Db.Execute(
      QStringLiteral("CREATE INDEX \"Log_Call\" ON \"Log\" (\"Call\"); "
                     "CREATE INDEX \"Log_Country\" ON \"Log\" (\"Country\")"));
}

// The calls and countries of the rows, made once before any clock runs.
const BenchLog::TBulkTexts& RowTexts()
{
  static const BenchLog::TBulkTexts texts = BenchLog::MakeBulkTexts(QStringLiteral("Country %1"));
  return texts;
}

void InsertQSOs(TSqlConnection& Db, int Count)
{
  static const QString Bands[] = {"160M", "80M", "40M", "20M", "15M", "10M"};
  static const QString Modes[] = {"CW", "SSB", "FT8", "RTTY"};
  static const QString Reports[] = {QStringLiteral("599"), QStringLiteral("579")};
  static const QString Name = QStringLiteral("Hans");
  static const QString QTH = QStringLiteral("Berlin");
  static const QString Locator = QStringLiteral("JO62QM");
  const BenchLog::TBulkTexts& texts = RowTexts();
  // The page cache of the program's bulk loads.
  Db.Execute(QStringLiteral("PRAGMA cache_size = -%1").arg(SqlBulkLoadCacheKiB));
  TSqlTransaction transaction(Db);
  // Ten rows to a statement, as the program's bulk loads write them
  // (TLogBulkWriter, BatchInsertLogSQL): a statement's run costs far more
  // than a row, and OR FAIL spares the statement a journal of its own.
  constexpr int Rows = TLogBulkWriter::StatementRows;
  constexpr int Params = 16;
  static_assert(KQSOs % Rows == 0);
  QStringList values;
  for (int row = 0; row < Rows; ++row) {
    values << QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  }
  TSqlStatement insert = Db.Prepare(
      QStringLiteral(
          "INSERT OR FAIL INTO \"Log\" (Call, DateQSO, TimeQSO, Band, BandADIF, Mode, Freq, RSTs, RSTr, Name, QTH, "
          "Country, Locator, QSL_s, QSL_r, Comment) VALUES ") +
      values.join(QLatin1Char(',')));
  for (int i = 0; i < Count; ++i) {
    const int first = (i % Rows) * Params;
    insert.Bind(first + 1, texts.Calls[i % texts.Calls.size()]);
    insert.Bind(first + 2, 45000.0 + i / 500);
    insert.Bind(first + 3, (i % 1440) / 1440.0);
    insert.Bind(first + 4, 14.0);
    insert.Bind(first + 5, Bands[i % 6]);
    insert.Bind(first + 6, Modes[i % 4]);
    insert.Bind(first + 7, 14.0 + (i % 350) / 1000.0);
    insert.Bind(first + 8, Reports[0]);
    insert.Bind(first + 9, Reports[1]);
    insert.Bind(first + 10, Name);
    insert.Bind(first + 11, QTH);
    insert.Bind(first + 12, texts.Countries[i % texts.Countries.size()]);
    insert.Bind(first + 13, Locator);
    insert.Bind(first + 14, i % 2 == 0);
    insert.Bind(first + 15, false);
    insert.Bind(first + 16, QString());
    if (i % Rows == Rows - 1) {
      insert.Execute();
      insert.Reset();
    }
  }
  transaction.Commit();
}

// IndexesFirst: into a log whose Call and Country indexes exist (every row
// updates them); otherwise the indexes are built after the rows, as a bulk
// load into a new log can do.
void BulkInsert(benchmark::State& State, bool IndexesFirst)
{
  for (auto _ : State) {
    State.PauseTiming();
    RowTexts();
    QFile::remove(LogFile());
    TSqlConnection db;
    db.Open(LogFile(), somCreate);
    CreateLogTable(db);
    if (IndexesFirst) {
      CreateLogIndexes(db);
    }
    State.ResumeTiming();
    InsertQSOs(db, KQSOs);
    if (!IndexesFirst) {
      CreateLogIndexes(db);
    }
  }
  // Rates are of wall time: the writes to the file count, not only the CPU.
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.SetLabel("items/s = QSOs/s");
  TargetAtLeastPerSecond(State, BenchGoals::BulkInsertPerSecond);
}

void BM_BulkInsertMillionQSOsIndexed(benchmark::State& State)
{
  BulkInsert(State, true);
}
BENCHMARK(BM_BulkInsertMillionQSOsIndexed)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_BulkInsertMillionQSOsIndexAfter(benchmark::State& State)
{
  BulkInsert(State, false);
}
BENCHMARK(BM_BulkInsertMillionQSOsIndexAfter)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The log the bulk inserts leave, written before the clock runs when an
// open benchmark runs alone: opening a missing file measures nothing.
void EnsureLog()
{
  if (QFile::exists(LogFile())) {
    return;
  }
  TSqlConnection db;
  db.Open(LogFile(), somCreate);
  CreateLogTable(db);
  InsertQSOs(db, KQSOs);
  CreateLogIndexes(db);
}

// A log of the program's own shape (its log table, indexes and kept ADIF
// text), written once by the bulk insert of an import, closed again.
QString ProgramLogFile()
{
  static const QString file = [] {
    InitFieldTags(BenchLog::DataFolder().path());
    SetBandModeFolders(BenchLog::ProgramFolder() + u'/', BenchLog::DataFolder().path());
    TLogDataModule module(BenchLog::DataFolder().path(), nullptr, nullptr);
    BenchLog::FillBenchLog(module, ProgramLogName);
    return module.LogConnection.FileName();
  }();
  return file;
}

// The log opened as the program opens it at start-up: the database with its
// lock, the log made active, its view opened in its sort (count and keys)
// and the cursor on the row it shows first (the newest).
void BM_OpenMillionQSOLog(benchmark::State& State)
{
  const QString file = ProgramLogFile();
  int rows = 0;
  for (auto _ : State) {
    auto module = std::make_unique<TLogDataModule>(BenchLog::DataFolder().path(), nullptr, nullptr);
    if (!OpenDefaultLog(*module, file, ProgramLogName)) {
      State.SkipWithError("cannot open the log");
      return;
    }
    module->LogDataSetOpenAndSort(false);
    rows = module->RecordCount();
    benchmark::DoNotOptimize(module->RecNo());
    // Closing it is not part of the open.
    State.PauseTiming();
    module.reset();
    State.ResumeTiming();
  }
  if (rows != BenchLog::KQSOs) {
    State.SkipWithError("the log's view did not count every QSO");
    return;
  }
  State.SetLabel("the log data module's open: database, log, view, first row");
  TargetAtMostMs(State, BenchGoals::OpenMillionLogMs);
}
BENCHMARK(BM_OpenMillionQSOLog)->Unit(benchmark::kMillisecond);

void BM_OpenMillionQSOLogBase(benchmark::State& State)
{
  EnsureLog();
  for (auto _ : State) {
    TSqlConnection db;
    TLogBase base(db, BenchFolder().path());
    base.Open(QStringLiteral("Bench.qzd2"));
    benchmark::DoNotOptimize(base.Active());
  }
  State.SetLabel("open the log database with its lock");
  TargetAtMostMs(State, BenchGoals::OpenLogDatabaseMs);
}
BENCHMARK(BM_OpenMillionQSOLogBase)->Unit(benchmark::kMillisecond);

}  // namespace

ZELQO_BENCHMARK_MAIN()
