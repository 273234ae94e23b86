// Speed of the worked/confirmed crosstab over a log of 1,000,000 QSOs: a
// Country award of 340 references by bands, and the band/mode statistic
// (QSO counts per band and mode). The log holds the columns the crosstab
// reads.

#include "bench/BenchTargets.h"
#include "contest/AwardCrosstab.h"
#include "contest/BandModeStatistic.h"
#include "platform/SqliteDatabase.h"

#include <QTemporaryDir>

namespace {

constexpr int KQSOs = 1000000;
constexpr int KCountries = 340;
const QStringList Bands = {"160M", "80M", "40M", "30M", "20M", "17M", "15M", "12M", "10M", "6M"};
const QStringList Modes = {"CW", "SSB", "FT8", "RTTY", "FT4", "PSK31"};

QString CountryOf(qint64 I)
{
  return QStringLiteral("C%1").arg(I % KCountries);
}

QTemporaryDir& Folder()
{
  static QTemporaryDir folder;
  return folder;
}

QString AwardsFile()
{
  return Folder().path() + QStringLiteral("/AwardsBase.mdb");
}

void MakeAwards()
{
  TSqlConnection awards;
  awards.Open(AwardsFile(), somCreate);
  awards.Execute(
      QStringLiteral("CREATE TABLE AwardsList (AwardName TEXT, FirstField TEXT, SecondField TEXT, "
                     "ThridField TEXT, FirstFieldVisible INTEGER, SecondFieldVisible INTEGER);"
                     "INSERT INTO AwardsList VALUES ('Country','Country','','',1,1);"
                     "CREATE TABLE Country (FirstCriteria TEXT, SecondCriteria TEXT, ThridCriteria TEXT);"));
  TSqlTransaction transaction(awards);
  TSqlStatement insert = awards.Prepare(QStringLiteral("INSERT INTO Country (FirstCriteria) VALUES (?)"));
  for (int i = 0; i < KCountries; ++i) {
    insert.Bind(1, CountryOf(i));
    insert.Execute();
    insert.Reset();
  }
  transaction.Commit();
}

// The log and the award database, made once.
TSqlConnection& Log()
{
  static TSqlConnection log;
  if (log.IsOpen()) {
    return log;
  }
  log.Open(Folder().path() + QStringLiteral("/Bench.qzd2"), somCreate);
  // Only the columns the crosstab reads: a full log row of every field makes
  // the file of a million QSOs several gigabytes before the query runs.
  QStringList columns = {"Call TEXT",     "DateQSO REAL", "Freq REAL",     "BandADIF TEXT",
                         "Mode TEXT",     "Country TEXT", "Operator TEXT", "PropagationMode TEXT",
                         "Continent TEXT"};
  for (const char* column : QSLSentColumns) {
    columns << QLatin1String(column) + QStringLiteral(" INTEGER DEFAULT 0");
  }
  for (const char* column : QSLReceivedColumns) {
    columns << QLatin1String(column) + QStringLiteral(" INTEGER DEFAULT 0");
  }
  log.Execute(QStringLiteral("CREATE TABLE Bench (") + columns.join(QLatin1Char(',')) + QLatin1Char(')'));
  TSqlTransaction transaction(log);
  TSqlStatement insert =
      log.Prepare(QStringLiteral("INSERT INTO Bench (Call, DateQSO, BandADIF, Mode, Country, QSLS, QSLR, LoTWR, eQSLS) "
                                 "VALUES (?,?,?,?,?,?,?,?,?)"));
  for (int i = 0; i < KQSOs; ++i) {
    insert.Bind(1, QStringLiteral("DL%1ABC").arg(i % 100000));
    insert.Bind(2, 40000.0 + i / 100);
    insert.Bind(3, Bands[i % Bands.size()]);
    insert.Bind(4, Modes[(i / 7) % Modes.size()]);
    insert.Bind(5, CountryOf(qint64(i) * 7919));  // int would overflow
    insert.Bind(6, i % 2 == 0);
    insert.Bind(7, i % 3 == 0);
    insert.Bind(8, i % 5 == 0);
    insert.Bind(9, i % 11 == 0);
    insert.Execute();
    insert.Reset();
  }
  transaction.Commit();
  MakeAwards();
  return log;
}

void BM_CountryAwardByBands(benchmark::State& State)
{
  TSqlConnection& log = Log();
  TAwardFilter filter;
  filter.Logs = {QStringLiteral("Bench")};
  filter.Bands = Bands;
  filter.Modes = Modes;
  filter.Methods.Received[0] = filter.Methods.Sent[0] = true;
  for (auto _ : State) {
    TAttachedAwards awards(log, AwardsFile());
    const TCrosstab table = OpenAwardCrosstab(log, ReadAwardDefinition(log, QStringLiteral("Country")), filter, true);
    if (table.Keys.size() != KCountries) {
      State.SkipWithError("wrong number of rows");
    }
  }
  State.SetLabel("340 references, 1,000,000 QSOs");
  TargetAtMostMs(State, 2000);
}
BENCHMARK(BM_CountryAwardByBands)->Unit(benchmark::kMillisecond);

void BM_BandModeStatistic(benchmark::State& State)
{
  TSqlConnection& log = Log();
  TLogCountsChoice choice;
  choice.Logs = {QStringLiteral("Bench")};
  choice.Bands = Bands;
  choice.Modes = Modes;
  choice.Confirmed.Received[0] = true;  // paper, the default QSL status choice
  for (auto _ : State) {
    const TBandModeStatistic statistic = BandModeStatistic(log, choice);
    if (statistic.Rows.size() != Bands.size()) {
      State.SkipWithError("wrong number of rows");
    }
  }
  State.SetLabel("bands by modes, 1,000,000 QSOs");
  TargetAtMostMs(State, 2000);
}
BENCHMARK(BM_BandModeStatistic)->Unit(benchmark::kMillisecond);

}  // namespace

ZELQO_BENCHMARK_MAIN()
