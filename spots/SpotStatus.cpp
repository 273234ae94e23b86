#include "spots/SpotStatus.h"

#include "contest/statistic/CalculatedStatisticUnit.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "refdata/NCDXFBeacons.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<TStatistic*> CountryStatistic{nullptr};
std::atomic<TStatistic*> DupeQSOStatistic{nullptr};
// Serialises the per-call statistic queries of every thread.
std::mutex CallStatusLock;

constexpr quint64 BeaconToleranceHz = 1000;

// The key the country statistic counts the call's entity under; empty when
// no entity is known.
QString CountryKeyOfCall(const QString& Call)
{
  TCountryData data;
  GetCountryDataForCall(Call.toUpper(), TodayDayNumber(), data);
  if (data.MainPref.isEmpty()) {
    return QString();
  }
  return StatisticP150C() ? data.P150C : data.MainPref;
}

int StatusOf(const std::atomic<TStatistic*>& Statistic, const QString& Key, const QString& BandADIF,
             const QString& Mode)
{
  const TStatistic* statistic = Statistic.load();
  return statistic != nullptr ? statistic->GetStatus(Key, BandADIF, Mode) : stAllStatisticBits;
}

}  // namespace

void SetSpotStatistics(TStatistic* Country, TStatistic* DupeQSO)
{
  CountryStatistic = Country;
  DupeQSOStatistic = DupeQSO;
}

quint32 GetCountryStatusOfCall(const QString& Call, const QString& BandADIF, const QString& Mode)
{
  if (!IsBandADIF(BandADIF) || !IsKnownMode(Mode, false, false)) {
    return csErrorBandMode;
  }
  const QString key = CountryKeyOfCall(Call);
  quint32 flags = key.isEmpty() ? quint32(csErrorCountry) : quint32(StatusOf(CountryStatistic, key, BandADIF, Mode));
  flags = AddCallStatusBits(Call, BandADIF, Mode, flags);
  if (IsCallInSelectedList(Call)) {
    flags |= csSelectedCall;
  }
  return flags;
}

quint32 AddCallStatusBits(const QString& Call, const QString& BandADIF, const QString& Mode, quint32 Flags)
{
  int status = 0;
  {
    const std::lock_guard lock(CallStatusLock);
    status = StatusOf(DupeQSOStatistic, Call, BandADIF, Mode);
  }
  if ((status & stNewModeOnThisBand) == 0) {
    Flags |= csDupeQSO | csDupeQSO2 | csDupeQSO3;
  } else if ((status & stNewBand) == 0) {
    Flags |= csDupeQSO2 | csDupeQSO3;
  } else if ((status & stNewCountry) == 0) {
    Flags |= csDupeQSO3;
  }
  if ((Flags & csDupeQSO3) == 0) {
    Flags |= csNewCall;
  }
  if ((Flags & csDupeQSO2) == 0) {
    Flags |= csNewCall2;
  }
  if ((Flags & csDupeQSO) == 0) {
    Flags |= csNewCall3;
  }
  return Flags;
}

bool IsBeaconSpot(const TSpot& Spot)
{
  const QString call = Spot.GetDXCall();
  if (call.endsWith(QStringLiteral("/B"))) {
    return true;
  }
  return IsNCDXFBeaconCall(call) && IsNearNCDXFBeaconFreq(Spot.Freq, BeaconToleranceHz);
}
