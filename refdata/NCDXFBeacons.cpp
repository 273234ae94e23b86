#include "refdata/NCDXFBeacons.h"

#include <algorithm>

bool IsNCDXFBeaconCall(const QString& Call)
{
  return std::any_of(NCDXFBeacons.begin(), NCDXFBeacons.end(),
                     [&Call](const TNCDXFBeacon& Beacon) { return Call == QLatin1String(Beacon.Call); });
}

bool IsNearNCDXFBeaconFreq(quint64 FreqHz, quint64 ToleranceHz)
{
  return std::any_of(NCDXFBeaconFreqs.begin(), NCDXFBeaconFreqs.end(),
                     [=](quint64 Beacon) { return FreqHz + ToleranceHz >= Beacon && FreqHz <= Beacon + ToleranceHz; });
}
