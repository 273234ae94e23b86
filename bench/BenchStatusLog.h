#pragma once
// The million-QSO bench log with the country tables and its two statistics
// registered for the country-status rule, as the spot and decode intakes
// use them. Prepared once per program. Main thread; benchmarks only.

#include "bench/BenchLog.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogMaintenance.h"
#include "refdata/CountryLoader.h"
#include "spots/SpotStatus.h"
#include "station/bandplan/BandModeFunctionUnit.h"

namespace BenchLog {

// Name: the log's name (and its database's) on the first call.
inline void PrepareStatusLog(const QString& Name)
{
  static const bool prepared = [&Name] {
    SetBandModeFolders(ProgramFolder() + QLatin1Char('/'), DataFolder().path());
    static TLogDataModule module(DataFolder().path(), nullptr, nullptr);
    FillBenchLog(module, Name);
    LoadCountryTables(ProgramFolder() + QStringLiteral("/CountryData/cty.dat"), 0);
    static TStatistic country(CountryStatisticID, CountryStatisticName);
    static TStatistic dupe(DupeQSOStatisticID, DupeQSOStatisticName);
    OnRecalculateStatistic(module, country);
    OnRecalculateStatistic(module, dupe);
    SetSpotStatistics(&country, &dupe);
    return true;
  }();
  (void)prepared;
}

}  // namespace BenchLog
