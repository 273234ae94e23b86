// Speed of the worked/confirmed crosstab over a log of 1,000,000 QSOs: a
// Country award of 340 references by bands, and the band/mode statistic
// (QSO counts per band and mode). The log holds the columns the crosstab
// reads.

#include "bench/BenchTargets.h"
#include "bench/CrosstabBenchLog.h"
#include "contest/AwardCrosstab.h"
#include "contest/BandModeStatistic.h"
#include "platform/SqliteDatabase.h"

namespace {

using namespace CrosstabBenchLog;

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
  MakeLog(log, Folder().path() + QStringLiteral("/Bench.qzd2"));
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
  TargetAtMostMs(State, BenchGoals::AwardCrosstabMs);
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
  TargetAtMostMs(State, BenchGoals::AwardCrosstabMs);
}
BENCHMARK(BM_BandModeStatistic)->Unit(benchmark::kMillisecond);

}  // namespace

ZELQO_BENCHMARK_MAIN()
