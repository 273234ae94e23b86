#include "ui/ProgramStatistics.h"

#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/ProgramSettings.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogMaintenance.h"
#include "platform/SqliteDatabase.h"
#include "spots/SpotStatus.h"
#include "ui/StatisticCalculator.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace {

std::unique_ptr<TStatistic> Country;
std::unique_ptr<TStatistic> Dupe;

// The recalculations that run on the calculator: the names of the statistics
// waiting for their result, and the generation a result must carry to count.
// A new generation (another log, a save, a free) drops what is on the way.
std::unique_ptr<QObject> CalculationReceiver;
std::unique_ptr<TStatisticCalculator> Calculator;
quint64 CalculationGeneration = 0;
QStringList PendingCalculations;
// The module whose log the calculation on the way reads.
QPointer<TLogDataModule> CalculationModule;

void NewCalculationGeneration()
{
  ++CalculationGeneration;
  PendingCalculations.clear();
  if (Calculator) {
    Calculator->SetGeneration(CalculationGeneration);
  }
}

void ShowCalculationErrors(const QStringList& Errors)
{
  for (const QString& error : Errors) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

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

// A result joins the statistic it stands for, with what was added to that
// one since the calculation started.
void TakeCalculation(TStatisticResult& Result)
{
  if (Result.Generation != CalculationGeneration) {
    return;
  }
  bool taken = false;
  for (TStatisticJob& job : Result.Jobs) {
    for (TStatistic* statistic : {Country.get(), Dupe.get()}) {
      if (statistic != nullptr && statistic->ID == job.Statistic->ID &&
          PendingCalculations.removeAll(statistic->IDStr) > 0) {
        statistic->TakeFrom(*job.Statistic);
        taken = true;
      }
    }
  }
  if (taken && CalculationModule) {
    AfterRecalculateStatistic(*CalculationModule);
    ShowCalculationErrors(Result.Errors);
  }
}

void DropStoredStatistic(TLogDataModule& Module, const TStatistic& Statistic)
{
  try {
    TakeStoredStatistic(Module, Statistic.IDStr);
  } catch (const TSqlError& e) {
    WriteProgramLog(TextWithCause(QStringLiteral("Drop statistic ") + Statistic.IDStr, e));
  }
}

TStatisticCalculator& StatisticCalculator()
{
  if (!Calculator) {
    CalculationReceiver = std::make_unique<QObject>();
    Calculator = std::make_unique<TStatisticCalculator>(CalculationReceiver.get(), TakeCalculation);
    Calculator->SetGeneration(CalculationGeneration);
  }
  return *Calculator;
}

// Starts loading each statistic from its stored row, or recalculating it,
// on the calculator; until the result comes it counts only the QSOs saved
// from now on. The calculator takes the rows from the log itself: a large
// log's stored statistic is tens of megabytes, too much to read and delete
// here. Without a stored row a statistic is recalculated, where that may run
// now.
void StartCalculation(TLogDataModule& Module)
{
  const bool recalculate = StatisticRecalculationAllowed(Module);
  TStatisticRequest request;
  request.Generation = CalculationGeneration;
  request.DatabaseFile = Module.LogConnection.FileName();
  request.Options = StatisticRecalculationOptions(Module);
  request.StoredLog = Module.LogName();
  request.KeepStored = Module.LogBase.ReadOnly();
  for (TStatistic* statistic : {Country.get(), Dupe.get()}) {
    if (statistic == nullptr) {
      continue;
    }
    auto counted = std::make_shared<TStatistic>(statistic->ID, statistic->IDStr);
    counted->DatePeriod = statistic->DatePeriod;
    statistic->Clear();
    request.Jobs.push_back({counted, recalculate ? StatisticLogs(Module, *statistic) : QStringList(), QByteArray()});
    PendingCalculations << statistic->IDStr;
  }
  if (!request.Jobs.empty()) {
    CalculationModule = &Module;
    StatisticCalculator().Request(std::move(request));
  }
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
  NewCalculationGeneration();
  Calculator.reset();
  CalculationReceiver.reset();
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
    if (PendingCalculations.contains(statistic->IDStr)) {
      // Not complete yet: no row is stored, and one the calculator has not
      // taken yet goes too, so the next open recalculates.
      statistic->Clear();
      DropStoredStatistic(Module, *statistic);
      continue;
    }
    try {
      SaveStatisticForLog(Module, *statistic);
    } catch (const TSqlError& e) {
      MSG(TextWithCause(QStringLiteral("Error save statistic ") + statistic->IDStr, e), QStringLiteral("Error!"),
          mbOK | mbIconError);
    }
  }
  NewCalculationGeneration();
}

void RecalculateProgramStatistics(TLogDataModule& Module, const QStringList& Names)
{
  const std::vector<TStatistic*> statistics = Named(Names);
  if (statistics.empty()) {
    return;
  }
  BeforeRecalculateStatistic(Module);
  for (TStatistic* statistic : statistics) {
    PendingCalculations.removeAll(statistic->IDStr);
    OnRecalculateStatistic(Module, *statistic);
  }
  AfterRecalculateStatistic(Module);
}

void LoadOrRecalculateProgramStatistics(TLogDataModule& Module)
{
  NewCalculationGeneration();
  StartCalculation(Module);
}

bool ProgramStatisticPending(const QString& Name)
{
  return PendingCalculations.contains(Name);
}
