// The status word of a spotted call against a real log: the log's QSOs are
// counted into the country and per-call statistics the way the log store
// counts them, and each spot's call, band and mode must get exactly the bits
// of what the log holds.

#include "spots/SpotStatus.h"

#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/LogMaintenance.h"
#include "refdata/CallSignHelpers.h"
#include "tests/logstore/LogStoreFixture.h"
#include "tests/spots/SpotTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr double Day = 45000;

class SpotStatusTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    LoadTestCountryTables();
    ASSERT_TRUE(OpenLog1());
    // DL: worked on 20M CW (confirmed) and 40M SSB; K1ABC on 40M CW only.
    AddQSO("DL1ABC", "20M", "CW", "DL", true);
    AddQSO("DL2XYZ", "40M", "SSB", "DL", false);
    AddQSO("K1ABC", "40M", "CW", "K", false);
    ASSERT_EQ(OnRecalculateStatistic(*FModule, FCountry), 3);
    ASSERT_EQ(OnRecalculateStatistic(*FModule, FDupe), 3);
    SetSpotStatistics(&FCountry, &FDupe);
    FSettings->WriteString(QStringLiteral("ColorOfCountryStatus"), QStringLiteral("SelectedCallsList"),
                           QStringLiteral("VP8*;3Y0J"));
    SetSelectedCallsSettings(FSettings.get(), nullptr);
    LoadSelectedCallsList();
  }
  void TearDown() override
  {
    SetSpotStatistics(nullptr, nullptr);
    SetSelectedCallsSettings(nullptr, nullptr);
    LoadSelectedCallsList();
    TLogStoreTest::TearDown();
  }
  void AddQSO(const char* Call, const char* Band, const char* Mode, const char* Country, bool Confirmed)
  {
    ResetInsertParameters();
    SetValue(*FModule, "Call", Call);
    SetValue(*FModule, "DateQSO", Day);
    SetValue(*FModule, "BandADIF", Band);
    SetValue(*FModule, "Mode", Mode);
    SetValue(*FModule, "Country", Country);
    SetValue(*FModule, "QSLR", Confirmed);
    ASSERT_GT(FModule->ExecuteInsertLogCommand(), 0);
  }

  TStatistic FCountry{CountryStatisticID, CountryStatisticName};
  TStatistic FDupe{DupeQSOStatisticID, DupeQSOStatisticName};
};

struct TStatusCase {
  const char* Why;
  const char* Call;
  const char* Band;
  const char* Mode;
  quint32 Set;    // bits that must be set
  quint32 Unset;  // bits that must not be set
};

TEST_F(SpotStatusTest, StatusBitsFollowTheLog)
{
  const quint32 newCall = csNewCall | csNewCall2 | csNewCall3;
  const quint32 dupe = csDupeQSO | csDupeQSO2 | csDupeQSO3;
  const TStatusCase cases[] = {
      {"country never worked", "JA1XYZ", "20M", "CW", 0x2000 | 0x1000 | 0x800 | 0x100 | 0x1 | newCall, dupe},
      {"the same call, band and mode: a dupe", "DL1ABC", "20M", "CW", dupe | 0x1, newCall | 0x2000 | 0x800 | 0x40},
      {"country worked, not on this band", "DL3AAA", "15M", "CW", 0x800 | 0x40 | newCall, 0x2000 | 0x400 | dupe},
      {"country worked, not in this mode", "DL3AAA", "20M", "FT8", 0x400 | 0x200 | 0x20, 0x2000 | 0x800 | dupe},
      {"call in the log on another band", "K1ABC", "20M", "CW", 0x10000 | 0x4 | 0x2, 0x8 | 0x8000 | 0x4000},
      {"call in the log on this band, other mode", "K1ABC", "40M", "SSB", 0x10000 | 0x8000 | 0x2, 0x8 | 0x4 | 0x4000},
      {"a selected call by its mask", "VP8LP", "20M", "CW", csSelectedCall, 0},
      {"no country for the call", "Q1XYZ", "20M", "CW", csErrorCountry | newCall, 0x1},
  };
  for (const TStatusCase& c : cases) {
    const quint32 status = GetCountryStatusOfCall(c.Call, c.Band, c.Mode);
    EXPECT_EQ(status & c.Set, c.Set) << c.Why << ": " << std::hex << status;
    EXPECT_EQ(status & c.Unset, 0u) << c.Why << ": " << std::hex << status;
  }
}

TEST_F(SpotStatusTest, UnknownBandOrModeGivesOnlyTheErrorBit)
{
  EXPECT_EQ(GetCountryStatusOfCall("DL1ABC", "99M", "CW"), quint32(csErrorBandMode));
  EXPECT_EQ(GetCountryStatusOfCall("DL1ABC", "20M", "NOSUCHMODE"), quint32(csErrorBandMode));
  EXPECT_EQ(GetCountryStatusOfCall("DL1ABC", "", "CW"), quint32(csErrorBandMode));
}

TEST(SpotBeaconTest, SuffixOrBeaconCallNearABeaconFrequency)
{
  struct TCase {
    const char* Call;
    quint64 Freq;
    bool Beacon;
  } cases[] = {
      {"DL0ABC/B", 7000000, true},                                                        // the suffix alone decides
      {"DL0ABC/b", 7000000, false},                                                       // letter case as written
      {"4U1UN", 14100000, true},    {"4U1UN", 14101000, true},                            // 1 kHz away, bound included
      {"4U1UN", 14101001, false},   {"YV5B", 28199000, true},  {"YV5B", 7100000, false},  // not a beacon frequency
      {"DL1ABC", 14100000, false},                                                        // not a beacon call
  };
  for (const TCase& c : cases) {
    TSpot spot;
    spot.SetDXCall(QString::fromLatin1(c.Call));
    spot.Freq = c.Freq;
    EXPECT_EQ(IsBeaconSpot(spot), c.Beacon) << c.Call << " " << c.Freq;
  }
}

}  // namespace
