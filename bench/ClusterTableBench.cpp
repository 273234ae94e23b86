// Rebuilding the cluster window's general table from a full store: 500 spots
// copied out under the store's lock, filtered to one band and sorted by
// frequency with receiving time breaking ties. Target: under 5 ms, so a busy
// cluster never costs the main thread a frame.

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "bench/BenchTargets.h"
#include "platform/DateTime.h"
#include "spots/ClusterTables.h"

#include <QTemporaryDir>

namespace {

const char* const Bands[] = {"20M", "40M", "15M", "10M"};

void FillStore(TSpotsCall& Store)
{
  const double now = DateTimeToSerial(QDateTime::currentDateTimeUtc());
  for (int i = 0; i < Store.MaxSpotsCount(); ++i) {
    TSpot spot;
    spot.SetDXCall(QStringLiteral("K%1ABC").arg(i));
    spot.SetSpotterCall(QStringLiteral("G4ABC"));
    spot.SetInfo(QStringLiteral("cq test"));
    spot.SetBandADIF(QLatin1String(Bands[i % 4]));
    spot.SetMode(QStringLiteral("CW"));
    spot.Freq = 7000000 + quint64(i) * 10000;
    spot.DateTimeSpot = spot.DateTimeOfGet = now - i / 86400.0;
    Store.Append(spot, true);
  }
}

void BM_RebuildGeneralTable(benchmark::State& State)
{
  TargetAtMostMs(State, BenchGoals::ClusterTableRebuildMs);
  QTemporaryDir folder;
  TQZIniFile ini(folder.filePath(QStringLiteral("main.ini")));
  TGlobalThreadSaveVariable settings(ini);
  TSpotsCall store(500, settings);
  FillStore(store);
  TSpotTableQuery query;
  query.TimeLifeSpot = 1;
  query.BandFilter = BandFilterForButton(QStringLiteral("20M"));
  for (auto _ : State) {
    const std::vector<TSpotTableRow> rows = BuildSpotTable(store, query, QStringLiteral("Freq"), false);
    benchmark::DoNotOptimize(rows.data());
  }
  State.counters["store"] = store.Count();
}
BENCHMARK(BM_RebuildGeneralTable)->Unit(benchmark::kMillisecond);

}  // namespace

ZELQO_BENCHMARK_MAIN()
