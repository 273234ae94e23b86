#include "ui/ProgramStatistics.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/ProgramSettings.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogMaintenance.h"
#include "platform/SqliteDatabase.h"
#include "spots/SpotStatus.h"
#include "ui/LogGridCommands.h"
#include "ui/MainFormHooks.h"

#include <memory>

namespace {

std::unique_ptr<TStatistic> Country;
std::unique_ptr<TStatistic> Dupe;

std::vector<TStatistic*> Named(const QStringList& Names)
{
  std::vector<TStatistic*> result;
  for (TStatistic* statistic : {Country.get(), Dupe.get()}) {
    if (statistic != nullptr && Names.contains(statistic->IDStr)) {
      result.push_back(statistic);
    }
  }
  return result;
}

}  // namespace

TStatistic* CountryStatistic()
{
  return Country.get();
}

TStatistic* DupeQSOStatistic()
{
  return Dupe.get();
}

void AddToCountryStatistic(const QString& Key, const QString& Band, double Date, bool Confirmed, const QString& Mode)
{
  if (Country) {
    Country->Add(Key, Band, Date, Confirmed, Mode);
  }
}

void AddToDupeQSOStatistic(const QString& Key, const QString& Band, double Date, bool Confirmed, const QString& Mode)
{
  if (Dupe) {
    Dupe->Add(Key, Band, Date, Confirmed, Mode);
  }
}

void CreateProgramStatistics()
{
  Country = std::make_unique<TStatistic>(CountryStatisticID, CountryStatisticName);
  if (const TQZIniFile* settings = MainIniFile()) {
    ReadStatisticFlags(*settings);
  }
  Dupe = std::make_unique<TStatistic>(DupeQSOStatisticID, DupeQSOStatisticName);
  SetSpotStatistics(Country.get(), Dupe.get());
}

void FreeProgramStatistics()
{
  SetSpotStatistics(nullptr, nullptr);
  Country.reset();
  Dupe.reset();
}

void SaveProgramStatistics(TLogDataModule& Module)
{
  for (TStatistic* statistic : {Country.get(), Dupe.get()}) {
    if (statistic == nullptr) {
      continue;
    }
    try {
      SaveStatisticForLog(Module, *statistic);
    } catch (const TSqlError& e) {
      MSG(TextWithCause(QStringLiteral("Error save statistic ") + statistic->IDStr, e), QStringLiteral("Error!"),
          mbOK | mbIconError);
    }
  }
}

void RecalculateProgramStatistics(TLogDataModule& Module, const QStringList& Names)
{
  const std::vector<TStatistic*> statistics = Named(Names);
  if (statistics.empty()) {
    return;
  }
  BeforeRecalculateStatistic();
  for (TStatistic* statistic : statistics) {
    OnRecalculateStatistic(Module, *statistic);
  }
  AfterRecalculateStatistic();
}

void LoadOrRecalculateProgramStatistics(TLogDataModule& Module)
{
  QStringList recalculate;
  for (TStatistic* statistic : {Country.get(), Dupe.get()}) {
    if (statistic == nullptr) {
      continue;
    }
    bool loaded = false;
    try {
      loaded = LoadStatisticFromLog(Module, *statistic);
    } catch (const TSqlError& e) {
      WriteProgramLog(TextWithCause(QStringLiteral("Load statistic ") + statistic->IDStr, e));
    }
    if (!loaded || statistic->IsEmpty()) {
      recalculate << statistic->IDStr;
    }
  }
  RecalculateProgramStatistics(Module, recalculate);
}

void RegisterProgramStatistics(std::function<TLogDataModule*()> Module)
{
  TMainFormHooks& hooks = MainFormHooks();
  hooks.CreateStatistics = CreateProgramStatistics;
  hooks.FreeStatistics = FreeProgramStatistics;
  hooks.SaveStatisticForLog = [Module] {
    if (TLogDataModule* module = Module()) {
      SaveProgramStatistics(*module);
    }
  };
  hooks.LoadOrRecalcStatistics = [Module] {
    if (TLogDataModule* module = Module()) {
      LoadOrRecalculateProgramStatistics(*module);
    }
  };
  LogGridHooks().RecalculateStatistic = [Module](const QString& Name) {
    if (TLogDataModule* module = Module()) {
      RecalculateProgramStatistics(*module, {Name});
    }
  };
}
