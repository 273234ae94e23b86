#include "spotserver/SpotFilters.h"

#include "Utils/IniFile.h"
#include "tests/spots/SpotTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class SpotFiltersTest : public testing::Test {
protected:
  static void SetUpTestSuite() { LoadTestCountryTables(); }

  // A filter settings file of Folder with the given lists.
  static void WriteFilterFile(const QString& FileName, const std::function<void(TQZIniFile&)>& Fill)
  {
    TQZIniFile settings(FileName);
    Fill(settings);
    ASSERT_TRUE(settings.SaveAnyWay());
  }
};

// A spot of K1ABC (NA, country K) on 20M CW spotted by G4ABC (EU, country G)
// against one filter per row.
TEST_F(SpotFiltersTest, RulesDecideInTheirOrder)
{
  using L = TSpotFilterLists;
  const struct {
    const char* Why;
    std::function<void(L&)> Set;
    bool Keep;
  } cases[] = {
      {"empty lists pass everything", [](L&) {}, true},
      {"band not allowed", [](L& f) { f.Bands = {"40M"}; }, false},
      {"band allowed",
       [](L& f) {
         f.Bands = {"40M", "20M"};
       },
       true},
      {"mode not allowed", [](L& f) { f.Modes = {"SSB"}; }, false},
      {"excepted country beats the band",
       [](L& f) {
         f.Bands = {"40M"};
         f.ExceptedCountry = {"K"};
       },
       true},
      {"excepted call beats the mode",
       [](L& f) {
         f.Modes = {"SSB"};
         f.ExceptedCalls = {"K1ABC"};
       },
       true},
      {"spotter continent EU allowed", [](L& f) { f.SpotterContinents = cbEU; }, true},
      {"spotter continent AS only", [](L& f) { f.SpotterContinents = cbAS; }, false},
      {"DX continent NA allowed", [](L& f) { f.DXContinents = cbNA | cbSA; }, true},
      {"DX continent EU only", [](L& f) { f.DXContinents = cbEU; }, false},
      {"the allowed spotter list wins over hide", [](L& f) { f.AllowedSpotter = f.HideSpotter = {"G4ABC"}; }, true},
      {"spotter not allowed", [](L& f) { f.AllowedSpotter = {"DL1XYZ"}; }, false},
      {"spotter hidden", [](L& f) { f.HideSpotter = {"G4ABC"}; }, false},
      {"country not allowed", [](L& f) { f.AllowedCountry = {"DL"}; }, false},
      {"country hidden", [](L& f) { f.HideCountry = {"K"}; }, false},
      {"call allowed",
       [](L& f) {
         f.AllowedCalls = {"K1ABC"};
         f.HideCalls = {"K1ABC"};
       },
       true},
      {"call hidden", [](L& f) { f.HideCalls = {"K1ABC"}; }, false},
  };
  for (const auto& c : cases) {
    TSpotSourceFilter filter(1);
    auto lists = std::make_shared<L>();
    c.Set(*lists);
    filter.SetLists(lists);
    EXPECT_EQ(FilterSpot(filter, "K1ABC", "G4ABC", "20M", "CW", "K"), c.Keep) << c.Why;
    EXPECT_EQ(filter.ActiveSpotters.IndexOf("G4ABC"), 0) << c.Why;
  }
}

TEST_F(SpotFiltersTest, ActiveSpottersKeepTheNewestHundred)
{
  TSpotSourceFilter filter(2);
  for (int i = 0; i <= TSpotSourceFilter::MaxActiveSpotters; ++i) {
    FilterSpot(filter, "K1ABC", QStringLiteral("G%1ABC").arg(i), "20M", "CW", "K");
  }
  FilterSpot(filter, "K1ABC", "G100ABC", "20M", "CW", "K");
  EXPECT_EQ(filter.ActiveSpotters.Count(), TSpotSourceFilter::MaxActiveSpotters);
  EXPECT_EQ(filter.ActiveSpotters.IndexOf("G0ABC"), -1);
  EXPECT_EQ(filter.ActiveSpotters.IndexOf("G1ABC"), 0);
  EXPECT_EQ(filter.ActiveSpotters.Tag(), 1);
}

TEST_F(SpotFiltersTest, SourcesOutsideOneToFourPass)
{
  TSpotFilters filters;
  QTemporaryDir folder;
  WriteFilterFile(folder.filePath("TelnetSpots.ini"), [](TQZIniFile& f) { f.WriteList("Bands", "Band", {"40M"}); });
  filters.ReloadSpotFilters(folder.path() + u'/');
  EXPECT_FALSE(filters.FilterSpotBySource("K1ABC", "G4ABC", "20M", 1, "K", "CW"));
  EXPECT_TRUE(filters.FilterSpotBySource("K1ABC", "G4ABC", "20M", 2, "K", "CW"));
  EXPECT_TRUE(filters.FilterSpotBySource("K1ABC", "G4ABC", "20M", 5, "K", "CW"));
  EXPECT_TRUE(filters.FilterSpotBySource("K1ABC", "G4ABC", "20M", 0, "K", "CW"));
}

TEST_F(SpotFiltersTest, SettingsFileGivesEveryListAndTheContinentBits)
{
  QTemporaryDir folder;
  const QString file = folder.filePath("Telnet2Spots.ini");
  WriteFilterFile(file, [](TQZIniFile& f) {
    f.WriteList("Bands", "Band", {"20M", "40M"});
    f.WriteList("Modes", "Mode", {"CW"});
    // Bits beyond OC are ignored; a negative mask is no limit.
    f.WriteInteger("Continents", "Spotter", cbEU | cbOC | 64);
    f.WriteInteger("Continents", "DX", -1);
    f.WriteList("AllowedSpotter", "Spotter", {"G4ABC"});
    f.WriteList("HideSpotter", "Spotter", {"DL1XYZ"});
    f.WriteList("AllowedCountry", "Country", {"K"});
    f.WriteList("HideCountry", "Country", {"JA"});
    f.WriteList("AllowedCalls", "Calls", {"K1ABC"});
    f.WriteList("HideCalls", "Calls", {"K2ABC"});
    f.WriteList("ExceptedCountry", "Country", {"VP8"});
    f.WriteList("ExceptedCalls", "Calls", {"VP8LP"});
  });
  const std::shared_ptr<const TSpotFilterLists> lists = ReadSpotFilterLists(TQZIniFile(file));
  EXPECT_EQ(lists->Bands, QStringList({"20M", "40M"}));
  EXPECT_EQ(lists->Modes, QStringList({"CW"}));
  EXPECT_EQ(lists->SpotterContinents, cbEU | cbOC);
  EXPECT_EQ(lists->DXContinents, 0);
  EXPECT_EQ(lists->AllowedSpotter, QStringList({"G4ABC"}));
  EXPECT_EQ(lists->HideSpotter, QStringList({"DL1XYZ"}));
  EXPECT_EQ(lists->AllowedCountry, QStringList({"K"}));
  EXPECT_EQ(lists->HideCountry, QStringList({"JA"}));
  EXPECT_EQ(lists->AllowedCalls, QStringList({"K1ABC"}));
  EXPECT_EQ(lists->HideCalls, QStringList({"K2ABC"}));
  EXPECT_EQ(lists->ExceptedCountry, QStringList({"VP8"}));
  EXPECT_EQ(lists->ExceptedCalls, QStringList({"VP8LP"}));
}

// Filter A allows 20M CW only, filter B 40M SSB only: a 40M CW spot fails
// both and passes only a filter with B's bands and A's modes, which a reload
// that is seen half-done would show.
TEST_F(SpotFiltersTest, AReloadIsSeenWholeOrNotAtAll)
{
  QTemporaryDir a, b;
  WriteFilterFile(a.filePath("TelnetSpots.ini"), [](TQZIniFile& f) {
    f.WriteList("Bands", "Band", {"20M"});
    f.WriteList("Modes", "Mode", {"CW"});
  });
  WriteFilterFile(b.filePath("TelnetSpots.ini"), [](TQZIniFile& f) {
    f.WriteList("Bands", "Band", {"40M"});
    f.WriteList("Modes", "Mode", {"SSB"});
  });
  TSpotFilters filters;
  filters.ReloadSpotFilters(a.path() + u'/');
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0};
  std::thread tester([&] {
    while (!done) {
      mixed += filters.FilterSpotBySource("K1ABC", "G4ABC", "40M", 1, "K", "CW") ? 1 : 0;
    }
  });
  for (int i = 0; i < 300; ++i) {
    filters.ReloadSpotFilters((i % 2 ? a : b).path() + u'/');
  }
  done = true;
  tester.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
