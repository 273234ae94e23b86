#pragma once
// The status word of a spotted call (`CountryStatus`): whether its band and
// mode are known, whether its country is new, worked or confirmed on the
// band and mode, whether the call itself is in the log, and whether it is a
// selected call; and the beacon test of the intake. The worked/confirmed
// facts come from the two log statistics the log store keeps (per country
// and per call), which the owner registers before the intake starts. Any
// thread: the per-call queries of all threads are serialised by one lock,
// which is taken inside a store's lock and never around a store call.

#include "spots/Spot.h"

#include <QString>

class TStatistic;

// Status bits the statistics never set.
enum : quint32 {
  csErrorCountry = 0x10000000,
  csErrorBandMode = 0x20000000,
  csDupeQSO = 0x4000,
  csDupeQSO2 = 0x8000,
  csDupeQSO3 = 0x10000,
  csNewCall = 0x8,
  csNewCall2 = 0x4,
  csNewCall3 = 0x2,
  csSelectedCall = 0x20000,
};

// The multiplier bits of a status in contest operation: one or two
// multipliers.
enum : quint32 {
  csContestOneMult = 0x10,
  csContestTwoMults = 0x20,
};

// The country statistic and the per-call (dupe) statistic of the open log;
// null for none (every country and call then counts as never worked). The
// objects must outlive the intake; set on the main thread while no intake
// runs.
void SetSpotStatistics(TStatistic* CountryStatistic, TStatistic* DupeQSOStatistic);

// The status of Call on BandADIF and Mode in general operation.
quint32 GetCountryStatusOfCall(const QString& Call, const QString& BandADIF, const QString& Mode);
// Flags with the call's own worked bits added (0x4000/0x8000/0x10000 for
// worked on band and mode / band / at all, 0x8/0x4/0x2 for not).
quint32 AddCallStatusBits(const QString& Call, const QString& BandADIF, const QString& Mode, quint32 Flags);

// A beacon: the DX call ends in "/B" (as written), or it is an NCDXF/IARU
// beacon within 1 kHz of a beacon frequency.
bool IsBeaconSpot(const TSpot& Spot);
