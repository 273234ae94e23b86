// Speed of ADIF with 1,000,000 QSOs. The reader and the writer alone: writing
// the QSOs as an ADIF file, and reading that file back into log rows. Then the
// real roads: importing a file of 10,000, 100,000 and 1,000,000 QSOs into an
// empty log database through the import's record handler with the duplicate
// check on (one transaction), importing 100,000 more into the log that holds
// the million, and exporting the whole log to an ADIF file again. Targets:
// import at least 100,000 QSOs/s into an empty log, 60,000 into the full
// one; the cost of a QSO grows by at most 20 % from 100,000 to 1,000,000;
// the 1,000,000-QSO import peaks below 500 MB; export at least 200,000
// QSOs/s. The peak resident memory of each benchmark is shown beside it.

#include "bench/BenchTargets.h"
#include "logstore/ADIFExport.h"
#include "logstore/ADIFReader.h"
#include "logstore/ADIFWriter.h"
#include "logstore/FieldTags.h"
#include "logstore/ImportMerge.h"
#include "logstore/LogDataModule.h"
#include "platform/CodePage.h"
#include "refdata/CountryLoader.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

// 1,000,000 QSOs; ZELQO_BENCH_QSOS sets another number for profiling runs.
// ZELQO_BENCH_KEEP keeps the files (ADIF, log database) after the run, so
// the log an import made can be compared with that of another build.
const int KQSOs = [] {
  const int count = qEnvironmentVariableIntValue("ZELQO_BENCH_QSOS");
  return count > 0 ? count : 1000000;
}();

QTemporaryDir& BenchFolder()
{
  static QTemporaryDir folder;
  static const bool keep = [] {
    if (!qEnvironmentVariableIsSet("ZELQO_BENCH_KEEP")) {
      return false;
    }
    folder.setAutoRemove(false);
    std::fprintf(stderr, "Bench files kept in %s\n", qPrintable(folder.path()));
    return true;
  }();
  (void)keep;
  return folder;
}

// The file of Count QSOs numbered from First.
QString ADIFFileName(int Count, int First)
{
  return BenchFolder().path() + QStringLiteral("/Bench_%1_%2.adi").arg(First).arg(Count);
}

QString ADIFFile()
{
  return ADIFFileName(KQSOs, 0);
}

void InitTable()
{
  static const bool done = [] {
    InitFieldTags(BenchFolder().path());
    return true;
  }();
  (void)done;
}

// A QSO as a log row holds it, varied by its number.
TLogRecord MakeQSO(int Number)
{
  static const char* Bands[] = {"160M", "80M", "40M", "20M", "15M", "10M"};
  static const char* Modes[] = {"CW", "SSB", "FT8", "RTTY"};
  static const char* Countries[] = {"DL", "K", "JA", "G", "F", "UA"};
  TLogRecord row;
  const auto set = [&row](const char* Name, const QVariant& Value) {
    row[size_t(GetFieldTagIndex(QLatin1String(Name)))] = Value;
  };
  set("Call", QStringLiteral("DL%1ABC").arg(Number % 100000));
  set("Freq", 14.0 + (Number % 350) / 1000.0);
  set("BandADIF", QString::fromLatin1(Bands[Number % 6]));
  set("Mode", QString::fromLatin1(Modes[Number % 4]));
  set("RSTS", QStringLiteral("599"));
  set("RSTR", QStringLiteral("579"));
  set("Name", QStringLiteral("J\u00fcrgen"));
  set("QTH", QStringLiteral("Berlin"));
  set("WWLoc", QStringLiteral("JO62QM"));
  set("Country", QString::fromLatin1(Countries[Number % 6]));
  set("WAZ", 14);
  set("ITU", 28);
  set("QSLS", Number % 2 == 0);
  set("QSLR", false);
  set("Info", QStringLiteral("Nice QSO number %1").arg(Number));
  return row;
}

// The rows the writer walks, made before the clock runs: the log's query
// hands rows over the same way. Each written QSO gets a minute of its own, so
// the file holds 1,000,000 different QSOs and none is a duplicate of another.
std::vector<TLogRecord>& SourceRows()
{
  static std::vector<TLogRecord> rows = [] {
    std::vector<TLogRecord> made;
    for (int i = 0; i < 10007; ++i) {
      made.push_back(MakeQSO(i));
    }
    return made;
  }();
  return rows;
}

void SetMinuteOfQSO(TLogRecord& Row, int Number)
{
  static const int date = GetFieldTagIndex(QStringLiteral("DateQSO"));
  static const int time = GetFieldTagIndex(QStringLiteral("TimeQSO"));
  Row[size_t(date)] = 44000.0 + Number / 1440;
  Row[size_t(time)] = (Number % 1440) / 1440.0;
}

TADIFWriterSettings BenchSettings()
{
  TADIFWriterSettings settings;
  settings.ADIFCodeOfMainPrefix = [](const QString& MainPref) { return qint32(MainPref.size() * 100 + 30); };
  settings.StateCountySeparator = [](const QString&) { return QStringLiteral(","); };
  return settings;
}

// Writes Count QSOs, numbered from First, to FileName in 4 MB blocks. The
// seconds the writer spent making the records, the file's writes left out.
double WriteADIFFile(const QString& FileName, int Count, int First = 0)
{
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot create the benchmark file");
  }
  QElapsedTimer clock;
  clock.start();
  qint64 writingNs = 0;
  const auto writeBlock = [&file, &clock, &writingNs](const QByteArray& Text) {
    const qint64 before = clock.nsecsElapsed();
    file.write(Text);
    writingNs += clock.nsecsElapsed() - before;
  };
  TADIFWriter writer(BenchSettings());
  QByteArray text;
  GetADIFHeader(text);
  text += "\r\n";
  std::vector<TLogRecord>& rows = SourceRows();
  for (int i = First; i < First + Count; ++i) {
    TLogRecord& row = rows[size_t(i) % rows.size()];
    SetMinuteOfQSO(row, i);
    writer.AppendADIFRecord(row, adifExportFile, text);
    text += "\r\n";
    if (text.size() > 4 * 1024 * 1024) {
      writeBlock(text);
      text.resize(0);
    }
  }
  writeBlock(text);
  return double(clock.nsecsElapsed() - writingNs) / 1e9;
}

// A read record typed as the import types it for its insert: numbers,
// Booleans, dates and times become the row's values; a text that is valid
// UTF-8 stays the slot's bytes, which the import binds to its insert as they
// are, and only any other text is decoded. A field the record leaves empty
// is emptied only when the record before set it.
struct TTypedRow {
  TLogRecord Values;
  std::array<QByteArrayView, FieldTagCount> Texts;
  std::array<bool, FieldTagCount> Set{};
  // The text was decoded into Values.
  std::array<bool, FieldTagCount> Decoded{};
};

template <typename T>
T NumberOf(const QByteArray& Value)
{
  T number{};
  std::from_chars(Value.constData(), Value.constData() + Value.size(), number);
  return number;
}

void SlotsToRow(const TADIFRecord& Record, TTypedRow& Row)
{
  for (int i = 1; i < FieldTagCount; ++i) {
    const QByteArray& value = Record[i];
    QVariant& typed = Row.Values[size_t(i)];
    QByteArrayView& text = Row.Texts[size_t(i)];
    if (value.isEmpty()) {
      if (Row.Set[size_t(i)]) {
        typed = QVariant();
        text = QByteArrayView();
        Row.Set[size_t(i)] = false;
        Row.Decoded[size_t(i)] = false;
      }
      continue;
    }
    Row.Set[size_t(i)] = true;
    switch (FieldTags[size_t(i)].DataType) {
      case ftInteger:
        typed.setValue(NumberOf<int>(value));
        break;
      case ftBoolean:
        typed.setValue(value == "Y");
        break;
      case ftFloat:
        typed.setValue(NumberOf<double>(value));
        break;
      case ftDate:
        typed.setValue(double(ADIFToDate(value)));
        break;
      case ftTime:
        typed.setValue(ADIFToTime(value));
        break;
      default: {
        const bool bytes = IsAscii8(value) || QByteArrayView(value).isValidUtf8();
        text = bytes ? QByteArrayView(value) : QByteArrayView();
        if (!bytes) {
          typed = DecodeText8(value);
        } else if (Row.Decoded[size_t(i)]) {
          typed = QVariant();
        }
        Row.Decoded[size_t(i)] = !bytes;
      }
    }
  }
}

void EnsureADIFFile()
{
  if (!QFile::exists(ADIFFile())) {
    WriteADIFFile(ADIFFile(), KQSOs);
  }
}

// A file of Count QSOs numbered from First, written once per run.
QString ADIFFileOf(int Count, int First)
{
  const QString name = ADIFFileName(Count, First);
  if (!QFile::exists(name)) {
    WriteADIFFile(name, Count, First);
  }
  return name;
}

// The peak resident memory is measured from here on (Linux resets the
// process's high-water mark when asked).
void ResetPeakMemory()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemoryMB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return 0;
}

void ShowPeakMemory(benchmark::State& State)
{
  State.counters["peak_MB"] = PeakMemoryMB();
}

// The writer alone: its rate leaves out the kernel's copy of the file into
// the page cache, whose cost on a virtual machine swings with the host (a
// first write of 256 MB into fresh guest memory takes seconds of system
// time, the same write again a tenth of one). The rate with the file's
// writes in is shown beside it; the exports time the whole path.
void BM_ADIFWrite1M(benchmark::State& State)
{
  InitTable();
  SourceRows();
  ResetPeakMemory();
  QElapsedTimer wall;
  wall.start();
  for (auto _ : State) {
    State.SetIterationTime(WriteADIFFile(ADIFFile(), KQSOs));
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.counters["with_file_per_second"] = double(State.iterations()) * KQSOs / (double(wall.nsecsElapsed()) / 1e9);
  TargetAtLeastPerSecond(State, BenchGoals::ADIFWritePerSecond);
  ShowPeakMemory(State);
}
BENCHMARK(BM_ADIFWrite1M)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_ADIFRead1M(benchmark::State& State)
{
  InitTable();
  EnsureADIFFile();
  ResetPeakMemory();
  TTypedRow row;
  qint64 records = 0;
  for (auto _ : State) {
    TADIFReadResult result;
    ImportADIFFile(
        ADIFFile(),
        [&row](TADIFRecord& Record, int, const char*, int) {
          SlotsToRow(Record, row);
          return true;
        },
        TADIFErrorLog(), &result);
    records = result.Records;
  }
  if (records != KQSOs) {
    State.SkipWithError("the file did not read back whole");
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  TargetAtLeastPerSecond(State, BenchGoals::ADIFReadTypedPerSecond);
  ShowPeakMemory(State);
}
BENCHMARK(BM_ADIFRead1M)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The walk alone: the handler only counts, the slots stay 8-bit text.
void BM_ADIFParseOnly1M(benchmark::State& State)
{
  InitTable();
  EnsureADIFFile();
  ResetPeakMemory();
  qint64 records = 0;
  for (auto _ : State) {
    TADIFReadResult result;
    ImportADIFFile(
        ADIFFile(), [](TADIFRecord&, int, const char*, int) { return true; }, TADIFErrorLog(), &result);
    records = result.Records;
  }
  if (records != KQSOs) {
    State.SkipWithError("the file did not read back whole");
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  TargetAtLeastPerSecond(State, BenchGoals::ADIFReadBarePerSecond);
  ShowPeakMemory(State);
}
BENCHMARK(BM_ADIFParseOnly1M)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ---- The real roads: into a log database and out of it ----------------------

const QString BenchLog = QStringLiteral("Bench");

// The data folder of the log: the band plan is read from the build's program
// folder (bin/ beside bench/), the country data from the system's country
// file, as the program reads them at start-up.
QString LogDataFolder()
{
  static const QString folder = [] {
    const QString path = BenchFolder().path() + QStringLiteral("/Data");
    QDir().mkpath(path + QStringLiteral("/Log"));
    const QString bench = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    SetBandModeFolders(QDir::cleanPath(bench + QStringLiteral("/../bin")) + QLatin1Char('/'), path);
    if (!LoadCountryTables(QStringLiteral("/usr/share/hamradio-files/cty.dat"), 0)) {
      throw std::runtime_error("cannot read the country file");
    }
    return path;
  }();
  return folder;
}

QString LogDatabaseFile()
{
  return LogDataFolder() + QStringLiteral("/Log/Bench.qzd2");
}

// The log database with the bench log active; Fresh starts from an empty log.
std::unique_ptr<TLogDataModule> OpenBenchLog(bool Fresh)
{
  if (Fresh) {
    QFile::remove(LogDatabaseFile());
  }
  auto module = std::make_unique<TLogDataModule>(LogDataFolder(), nullptr, nullptr);
  if (!OpenDefaultLog(*module, LogDatabaseFile(), QString())) {
    throw std::runtime_error("cannot open the log database");
  }
  if (Fresh) {
    module->CreateTable(BenchLog);
  }
  if (!module->SetLogName(BenchLog)) {
    throw std::runtime_error("cannot make the bench log active");
  }
  return module;
}

// The import window's road with "Check dupes" on: every record of File
// through the record handler, one transaction for the whole file. The
// counters of the import; the commit's milliseconds in CommitMs.
TImportCounters ImportIntoLog(TLogDataModule& Module, const QString& File, double& CommitMs)
{
  TImportOptions options;
  options.HasImportWindow = true;
  options.CheckForDoubleQSO = true;
  TImportMerge merge(Module, options);
  ImportADIFFile(File, [&merge](TADIFRecord& Record, int Percent, const char* Text, int Length) {
    return merge.AddImportedQSOToLog(Record, Percent, Text, Length);
  });
  QElapsedTimer commit;
  commit.start();
  merge.Commit();
  CommitMs = double(commit.elapsed());
  return merge.Counters;
}

void ShowImport(benchmark::State& State, const TImportCounters& Counters, int Count, double CommitMs)
{
  if (Counters.AddRecords != Count || Counters.BadRecords != 0) {
    State.SkipWithError("the import did not take every QSO");
  }
  State.SetItemsProcessed(State.iterations() * Count);
  State.counters["dupes"] = double(Counters.DupeRecords);
  // The commit alone: the indexes built and the file synced.
  State.counters["commit_ms"] = CommitMs;
  ShowPeakMemory(State);
}

// Microseconds per QSO of each size imported into an empty log, for the
// growth from 100,000 to 1,000,000.
std::map<int, double>& MicrosecondsPerQSO()
{
  static std::map<int, double> figures;
  return figures;
}

// A file of range(0) QSOs into an empty log.
void BM_ADIFImportIntoEmptyLog(benchmark::State& State)
{
  InitTable();
  const int count = int(State.range(0));
  const QString file = ADIFFileOf(count, 0);
  TImportCounters counters;
  double commitMs = 0;
  ResetPeakMemory();
  QElapsedTimer clock;
  double elapsedMs = 0;
  for (auto _ : State) {
    State.PauseTiming();
    std::unique_ptr<TLogDataModule> module = OpenBenchLog(true);
    State.ResumeTiming();
    clock.start();
    counters = ImportIntoLog(*module, file, commitMs);
    elapsedMs += double(clock.nsecsElapsed()) / 1e6;
  }
  ShowImport(State, counters, count, commitMs);
  TargetAtLeastPerSecond(State, BenchGoals::ImportIntoEmptyLogPerSecond);
  const double perQSO = elapsedMs * 1000.0 / double(State.iterations()) / count;
  State.counters["us_per_QSO"] = perQSO;
  MicrosecondsPerQSO()[count] = perQSO;
  const auto base = MicrosecondsPerQSO().find(100000);
  if (count == KQSOs && base != MicrosecondsPerQSO().end()) {
    State.counters["growth_percent"] = (perQSO / base->second - 1.0) * 100.0;
    TargetCounterAtMost(State, "growth_percent", BenchGoals::ImportGrowthPercent);
  }
  if (count == KQSOs) {
    TargetCounterAtMost(State, "peak_MB", BenchGoals::ImportMillionPeakMB);
  }
}
BENCHMARK(BM_ADIFImportIntoEmptyLog)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(KQSOs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// 100,000 new QSOs into the log the million-QSO import left, copied first
// so that the export below reads that log as it was: the duplicate check
// looks up a million logged QSOs and every index is kept up to date.
void BM_ADIFImportIntoFullLog(benchmark::State& State)
{
  InitTable();
  constexpr int Count = 100000;
  if (!QFile::exists(LogDatabaseFile())) {
    State.SkipWithError("the import into an empty log makes the log");
    return;
  }
  const QString file = ADIFFileOf(Count, KQSOs);
  const QString full = LogDatabaseFile() + QStringLiteral(".full");
  TImportCounters counters;
  double commitMs = 0;
  ResetPeakMemory();
  for (auto _ : State) {
    State.PauseTiming();
    QFile::remove(full);
    QFile::copy(LogDatabaseFile(), full);
    auto module = std::make_unique<TLogDataModule>(LogDataFolder(), nullptr, nullptr);
    if (!OpenDefaultLog(*module, full, BenchLog)) {
      State.SkipWithError("cannot open the copy of the log");
      return;
    }
    State.ResumeTiming();
    counters = ImportIntoLog(*module, file, commitMs);
  }
  ShowImport(State, counters, Count, commitMs);
  TargetAtLeastPerSecond(State, BenchGoals::ImportIntoMillionLogPerSecond);
  QFile::remove(full);
}
BENCHMARK(BM_ADIFImportIntoFullLog)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The log the million-QSO import made; run alone, the export makes it first,
// off the clock.
void EnsureBenchLog()
{
  if (QFile::exists(LogDatabaseFile())) {
    return;
  }
  std::unique_ptr<TLogDataModule> module = OpenBenchLog(true);
  double commitMs = 0;
  ImportIntoLog(*module, ADIFFileOf(KQSOs, 0), commitMs);
}

// The records of an ADIF file: its "<EOR>" marks.
qint64 CountADIFRecords(const QString& FileName)
{
  QFile file(FileName);
  qint64 records = 0;
  if (!file.open(QIODevice::ReadOnly)) {
    return records;
  }
  QByteArray carry;
  while (!file.atEnd()) {
    const QByteArray block = carry + file.read(4 * 1024 * 1024);
    for (qsizetype at = 0; (at = block.indexOf("<EOR>", at)) >= 0; at += 5) {
      ++records;
    }
    carry = block.right(4);
  }
  return records;
}

// SQLite's own read of the rows the export walks: the same statement (the
// writer's columns and the kept ADIF text over the log view's order) on the
// same connection, a plain sqlite3_step loop that reads each column as
// text. The rows read; -1 when the statement needs values bound or fails.
qint64 ReadExportRowsAsText(TLogDataModule& Module, const TExportQuery& Query)
{
  const TADIFWriter writer;
  const QByteArray sql =
      (QStringLiteral("SELECT ") + writer.SelectedColumns() + u',' + QLatin1String(ADIFExtraColumn) + Query.From)
          .toUtf8();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(Module.LogConnection.Handle(), sql.constData(), int(sql.size()), &statement, nullptr) !=
          SQLITE_OK ||
      sqlite3_bind_parameter_count(statement) != 0) {
    sqlite3_finalize(statement);
    return -1;
  }
  const int columns = sqlite3_column_count(statement);
  qint64 rows = 0;
  std::size_t bytes = 0;
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    for (int column = 0; column < columns; ++column) {
      benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
      bytes += std::size_t(sqlite3_column_bytes(statement, column));
    }
    ++rows;
  }
  sqlite3_finalize(statement);
  benchmark::DoNotOptimize(bytes);
  return result == SQLITE_DONE ? rows : -1;
}

// The whole log exported as the program exports the log view: its query in
// the view's order, the writer, the file; and, in the same run, SQLite's own
// read of the same rows, so the export's rate is also given as a share of
// the bare read's (export_to_sqlite_read), which no machine speed changes.
void BM_ADIFExportFromLog1M(benchmark::State& State)
{
  InitTable();
  EnsureBenchLog();
  std::unique_ptr<TLogDataModule> module = OpenBenchLog(false);
  const QString fileName = BenchFolder().path() + QStringLiteral("/Export.adi");
  const TExportQuery query = LogViewQuery(*module, QString());
  // Both walks find the log's pages in the cache.
  if (ReadExportRowsAsText(*module, query) != KQSOs) {
    State.SkipWithError("SQLite's read of the export's rows failed");
    return;
  }
  ResetPeakMemory();
  bool exported = false;
  double exportSeconds = 0;
  double readSeconds = 0;
  // SQLite's read is timed right before and right after the export and the
  // two averaged, so that a change of the machine's load during the run
  // weighs on both sides of the share alike.
  const auto timedRead = [&module, &query] {
    QElapsedTimer clock;
    clock.start();
    benchmark::DoNotOptimize(ReadExportRowsAsText(*module, query));
    return double(clock.nsecsElapsed()) / 1e9;
  };
  for (auto _ : State) {
    State.PauseTiming();
    const double readBefore = timedRead();
    State.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    exported = ExportLogViewToADIF(*module, fileName, QString(), false, adifExportFile);
    exportSeconds += double(clock.nsecsElapsed()) / 1e9;
    State.PauseTiming();
    readSeconds += (readBefore + timedRead()) / 2;
    State.ResumeTiming();
  }
  if (!exported || CountADIFRecords(fileName) != KQSOs) {
    State.SkipWithError("the export did not write every QSO");
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.counters["sqlite_read_per_second"] = double(State.iterations()) * KQSOs / readSeconds;
  State.counters["export_to_sqlite_read"] = readSeconds / exportSeconds;
  TargetAtLeastPerSecond(State, BenchGoals::ExportPerSecond);
  TargetCounterAtLeast(State, "export_to_sqlite_read", BenchGoals::ExportToSQLiteRead);
  ShowPeakMemory(State);
}
BENCHMARK(BM_ADIFExportFromLog1M)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

ZELQO_BENCHMARK_MAIN()
