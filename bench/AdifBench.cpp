// Speed of the ADIF reader and writer alone, without a database: writing
// 1,000,000 QSOs as an ADIF file, and reading that file back into log rows
// (each value converted to its column's type, as an import does). The peak
// resident memory of the process is shown beside each figure.

#include "logstore/ADIFReader.h"
#include "logstore/ADIFWriter.h"
#include "logstore/FieldTags.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int KQSOs = 1000000;

QTemporaryDir& BenchFolder()
{
  static QTemporaryDir folder;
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
  set("DateQSO", 45000.0 + Number / 500);
  set("TimeQSO", (Number % 1440) / 1440.0);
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
// hands rows over the same way.
const std::vector<TLogRecord>& SourceRows()
{
  static const std::vector<TLogRecord> rows = [] {
    std::vector<TLogRecord> made;
    for (int i = 0; i < 10007; ++i) {
      made.push_back(MakeQSO(i));
    }
    return made;
  }();
  return rows;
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
  const std::vector<TLogRecord>& rows = SourceRows();
  for (int i = 0; i < Count; ++i) {
    writer.AppendADIFRecord(rows[size_t(i) % rows.size()], adifExportFile, text);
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
  if (!QFile::exists(ADIFFile())) {
    WriteADIFFile(ADIFFile(), KQSOs);
  }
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
  if (!QFile::exists(ADIFFile())) {
    WriteADIFFile(ADIFFile(), KQSOs);
  }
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

}  // namespace

BENCHMARK_MAIN();
