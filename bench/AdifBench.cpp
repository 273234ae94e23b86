// Speed of ADIF with 1,000,000 QSOs. The reader and the writer alone: writing
// the QSOs as an ADIF file, and reading that file back into log rows. Then the
// real roads: importing the file into an empty log database through the
// import's record handler with the duplicate check on (one transaction), and
// exporting the whole log to an ADIF file again. The peak resident memory of
// the process is shown beside each figure.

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

#include <benchmark/benchmark.h>

#include <cstdio>

#include <sys/resource.h>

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

QString ADIFFile()
{
  return BenchFolder().path() + QStringLiteral("/Bench.adi");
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

// Writes Count QSOs to FileName in 4 MB blocks.
void WriteADIFFile(const QString& FileName, int Count)
{
  QFile file(FileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot create the benchmark file");
  }
  TADIFWriter writer(BenchSettings());
  QByteArray text;
  GetADIFHeader(text);
  text += "\r\n";
  std::vector<TLogRecord>& rows = SourceRows();
  for (int i = 0; i < Count; ++i) {
    TLogRecord& row = rows[size_t(i) % rows.size()];
    SetMinuteOfQSO(row, i);
    writer.AppendADIFRecord(row, adifExportFile, text);
    text += "\r\n";
    if (text.size() > 4 * 1024 * 1024) {
      file.write(text);
      text.resize(0);
    }
  }
  file.write(text);
}

// The slots of one read record as a log row of typed values.
void SlotsToRow(TLogRecord& Row)
{
  for (int i = 1; i < FieldTagCount; ++i) {
    const TFieldTag& tag = FieldTags[size_t(i)];
    if (tag.ADIFValue.isEmpty()) {
      if (!Row[size_t(i)].isNull()) {
        Row[size_t(i)] = QVariant();
      }
      continue;
    }
    switch (tag.DataType) {
      case ftInteger:
        Row[size_t(i)] = tag.ADIFValue.toInt();
        break;
      case ftBoolean:
        Row[size_t(i)] = tag.ADIFValue == "Y";
        break;
      case ftFloat:
        Row[size_t(i)] = tag.ADIFValue.toDouble();
        break;
      case ftDate:
        Row[size_t(i)] = double(ADIFToDate(tag.ADIFValue));
        break;
      case ftTime:
        Row[size_t(i)] = ADIFToTime(tag.ADIFValue);
        break;
      default:
        Row[size_t(i)] = DecodeText8(tag.ADIFValue);
    }
  }
}

void EnsureADIFFile()
{
  if (!QFile::exists(ADIFFile())) {
    WriteADIFFile(ADIFFile(), KQSOs);
  }
}

void ShowPeakMemory(benchmark::State& State)
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  State.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_ADIFWrite1M(benchmark::State& State)
{
  InitTable();
  SourceRows();
  for (auto _ : State) {
    WriteADIFFile(ADIFFile(), KQSOs);
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.counters["target_QSOs_per_s"] = 300000;
  ShowPeakMemory(State);
}
BENCHMARK(BM_ADIFWrite1M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ADIFRead1M(benchmark::State& State)
{
  InitTable();
  EnsureADIFFile();
  TLogRecord row;
  qint64 records = 0;
  for (auto _ : State) {
    TADIFReadResult result;
    ImportADIFFile(
        ADIFFile(),
        [&row](int, const char*, int) {
          SlotsToRow(row);
          return true;
        },
        TADIFErrorLog(), &result);
    records = result.Records;
  }
  if (records != KQSOs) {
    State.SkipWithError("the file did not read back whole");
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.counters["target_QSOs_per_s"] = 100000;
  ShowPeakMemory(State);
}
BENCHMARK(BM_ADIFRead1M)->Unit(benchmark::kMillisecond)->Iterations(1);

// The walk alone: the handler only counts, the slots stay 8-bit text.
void BM_ADIFParseOnly1M(benchmark::State& State)
{
  InitTable();
  EnsureADIFFile();
  qint64 records = 0;
  for (auto _ : State) {
    TADIFReadResult result;
    ImportADIFFile(
        ADIFFile(), [](int, const char*, int) { return true; }, TADIFErrorLog(), &result);
    records = result.Records;
  }
  if (records != KQSOs) {
    State.SkipWithError("the file did not read back whole");
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  ShowPeakMemory(State);
}
BENCHMARK(BM_ADIFParseOnly1M)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// The import window's road with "Check dupes" on: every record through the
// record handler, one transaction for the whole file.
void BM_ADIFImportIntoLog1M(benchmark::State& State)
{
  InitTable();
  EnsureADIFFile();
  TImportCounters counters;
  double commitMs = 0;
  for (auto _ : State) {
    State.PauseTiming();
    std::unique_ptr<TLogDataModule> module = OpenBenchLog(true);
    State.ResumeTiming();
    TImportOptions options;
    options.HasImportWindow = true;
    options.CheckForDoubleQSO = true;
    TImportMerge merge(*module, options);
    ImportADIFFile(ADIFFile(), [&merge](int Percent, const char* Text, int Length) {
      return merge.AddImportedQSOToLog(Percent, Text, Length);
    });
    QElapsedTimer commit;
    commit.start();
    merge.Commit();
    commitMs = double(commit.elapsed());
    counters = merge.Counters;
  }
  if (counters.AddRecords != KQSOs || counters.BadRecords != 0) {
    State.SkipWithError("the import did not take every QSO");
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.counters["target_QSOs_per_s"] = 100000;
  State.counters["dupes"] = double(counters.DupeRecords);
  // The commit alone: the indexes built and the file synced.
  State.counters["commit_ms"] = commitMs;
  ShowPeakMemory(State);
}
BENCHMARK(BM_ADIFImportIntoLog1M)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The whole log in the order of its view, walked by one query as the export
// of the log view walks it (the select text and the current sort), written as
// an ADIF file in 4 MB blocks.
void BM_ADIFExportFromLog1M(benchmark::State& State)
{
  InitTable();
  if (!QFile::exists(LogDatabaseFile())) {
    State.SkipWithError("the import benchmark makes the log");
    return;
  }
  std::unique_ptr<TLogDataModule> module = OpenBenchLog(false);
  qint64 written = 0;
  for (auto _ : State) {
    written = 0;
    QFile file(BenchFolder().path() + QStringLiteral("/Export.adi"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      State.SkipWithError("cannot create the export file");
      return;
    }
    TSqlStatement rows =
        module->LogConnection.Prepare(module->SelectString + module->Sort.GetSortString(module->Filter));
    TADIFWriter writer;
    QByteArray text;
    GetADIFHeader(text);
    text += "\r\n";
    while (rows.Step()) {
      if (writer.AppendADIFRecord(rows, adifExportFile, text)) {
        text += "\r\n";
        ++written;
      }
      if (text.size() > 4 * 1024 * 1024) {
        file.write(text);
        text.resize(0);
      }
    }
    file.write(text);
  }
  if (written != KQSOs) {
    State.SkipWithError("the export did not write every QSO");
  }
  State.SetItemsProcessed(State.iterations() * KQSOs);
  State.counters["target_QSOs_per_s"] = 300000;
  ShowPeakMemory(State);
}
BENCHMARK(BM_ADIFExportFromLog1M)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
