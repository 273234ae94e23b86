// The spot store's rules: which reports merge, which one wins, one spot per
// call and mode on a band, eviction of the oldest, the spot nearest to the
// radio, stepping up and down, and the copies the windows take.

#include "spots/SpotsCall.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "Utils/UTCTime.h"
#include "platform/DateTime.h"
#include "tests/spots/SpotTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double Minute = 1.0 / 1440;

struct TReport {
  const char* Call;
  quint64 Freq;
  int MinutesAgo;  // of DateTimeOfGet
  const char* Info = "";
  const char* Mode = "CW";
  const char* Band = "20M";
};

// Spot times relative to the real UTC clock, which the readers' lifetimes use.
TSpot MakeSpot(const TReport& Report)
{
  TSpot spot;
  spot.SetDXCall(QString::fromLatin1(Report.Call));
  spot.SetInfo(QString::fromLatin1(Report.Info));
  spot.SetMode(QString::fromLatin1(Report.Mode));
  spot.SetBandADIF(QString::fromLatin1(Report.Band));
  spot.Freq = Report.Freq;
  spot.DateTimeOfGet = DateTimeToSerial(NowUTC()) - Report.MinutesAgo * Minute;
  spot.DateTimeSpot = spot.DateTimeOfGet;
  return spot;
}

// "CALL@freq/info" of every record in store order, blank-separated.
QString StoreText(const TSpotsCall& Store)
{
  QStringList records;
  for (int index = 0; index < Store.Count(); ++index) {
    const TSpot spot = Store.GetSortFreqSpotsList(index);
    records << spot.GetDXCall() + u'@' + QString::number(spot.Freq) + u'/' + spot.GetInfo();
  }
  return records.join(u' ');
}

// A settings store with the defaults (delta 100 Hz, lifetimes 30 minutes),
// a local clock the test moves, and the shipped band plan for the band
// ranges of one spot per mode.
class SpotsCallTest : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    Folder = new QTemporaryDir;
    CreateBandPlanLog(Folder->path() + u'/', QStringLiteral("store.qzd2"));
  }

  static void TearDownTestSuite()
  {
    FreeBandModeTables();
    delete Folder;
    Folder = nullptr;
  }

  void SetOneSpotForMode(bool Value)
  {
    FIni.WriteBool(QStringLiteral("SpotData"), QStringLiteral("OneSpotForMode"), Value);
    FSettings.InitVariable();
  }

  TSpotsCall MakeStore(int MaxSpotsCount = 500)
  {
    return TSpotsCall(MaxSpotsCount, FSettings, [this] { return FLocalNow; });
  }

  // Stored as they are, without merging, so a test can set up any state.
  void AppendAll(TSpotsCall& Store, const std::vector<TReport>& Reports)
  {
    for (const TReport& report : Reports) {
      TSpot spot = MakeSpot(report);
      ASSERT_EQ(Store.Append(spot, true), arNew) << report.Call;
    }
  }

  static QTemporaryDir* Folder;
  TQZIniFile FIni{QString()};
  TGlobalThreadSaveVariable FSettings{FIni};
  double FLocalNow = 46000.5;
};

QTemporaryDir* SpotsCallTest::Folder = nullptr;

TEST_F(SpotsCallTest, AppendMergesReportsOfOneCallAndKeepsTheNewest)
{
  const struct {
    const char* Why;
    bool OneSpotForMode;
    std::vector<TReport> Stored;
    TReport New;
    TAppendResult Expected;
    const char* Store;
  } cases[] = {
      {"at or below the delta nothing is stored", false, {}, {"DL1AA", 50, 0}, arNotStored, ""},
      {"a new call goes in at its frequency",
       false,
       {{"ON4AA", 14030000, 5}},
       {"DL1AA", 14025000, 1, "new"},
       arNew,
       "DL1AA@14025000/new ON4AA@14030000/"},
      {"a newer report within the delta replaces the older",
       false,
       {{"DL1AA", 14025000, 10, "first"}},
       {"DL1AA", 14025080, 5, "second"},
       arKnown,
       "DL1AA@14025080/second"},
      {"an older report than the stored one is dropped",
       false,
       {{"DL1AA", 14025000, 2, "newer"}},
       {"DL1AA", 14025050, 5, "older"},
       arKnown,
       "DL1AA@14025000/newer"},
      {"beyond the delta the same call is another spot",
       false,
       {{"DL1AA", 14025000, 10, "a"}},
       {"DL1AA", 14025200, 5, "b"},
       arNew,
       "DL1AA@14025000/a DL1AA@14025200/b"},
      {"another call on the same frequency is another spot",
       false,
       {{"ON4AA", 14025000, 10}},
       {"DL1AA", 14025000, 5},
       arNew,
       "ON4AA@14025000/ DL1AA@14025000/"},
      {"three older reports in the window: the first takes the new one, the others go",
       false,
       {{"DL1AA", 14024950, 30, "a"}, {"DL1AA", 14025000, 20, "b"}, {"DL1AA", 14025050, 10, "c"}},
       {"DL1AA", 14025000, 1, "d"},
       arKnown,
       "DL1AA@14025000/d"},
      {"one spot per mode: CW and SSB of one call on one band both stay",
       true,
       {{"DL1AA", 14025000, 10, "cw"}},
       {"DL1AA", 14250000, 5, "ssb", "SSB"},
       arNew,
       "DL1AA@14025000/cw DL1AA@14250000/ssb"},
      {"one spot per mode: a second CW report far away on the band replaces the first",
       true,
       {{"DL1AA", 14025000, 10, "first"}},
       {"DL1AA", 14060000, 5, "second"},
       arKnown,
       "DL1AA@14060000/second"},
      {"one spot per mode: another band is another spot",
       true,
       {{"DL1AA", 14025000, 10, "20m"}},
       {"DL1AA", 7025000, 5, "40m", "CW", "40M"},
       arNew,
       "DL1AA@7025000/40m DL1AA@14025000/20m"},
  };
  for (const auto& test : cases) {
    SetOneSpotForMode(test.OneSpotForMode);
    TSpotsCall store = MakeStore();
    AppendAll(store, test.Stored);
    TSpot spot = MakeSpot(test.New);
    EXPECT_EQ(store.Append(spot, false), test.Expected) << test.Why;
    EXPECT_EQ(StoreText(store), QString::fromLatin1(test.Store)) << test.Why;
  }
}

// A merged report is announced again only once the programs' lifetime (30
// minutes) has passed since the stored one was; the caller's spot carries
// the announcement time either way.
TEST_F(SpotsCallTest, MergedReportIsAnnouncedAgainAfterTheLifetime)
{
  const struct {
    int MinutesLater;
    TAppendResult Expected;
  } cases[] = {{29, arKnown}, {31, arNew}};
  for (const auto& test : cases) {
    FLocalNow = 46000.5;
    TSpotsCall store = MakeStore();
    TSpot first = MakeSpot({"DL1AA", 14025000, 10});
    ASSERT_EQ(store.Append(first, false), arNew);
    EXPECT_EQ(first.InsertedInBase, 46000.5);

    FLocalNow += test.MinutesLater * Minute;
    TSpot second = MakeSpot({"DL1AA", 14025000, 5});
    EXPECT_EQ(store.Append(second, false), test.Expected) << test.MinutesLater;
    const double announced = test.Expected == arNew ? FLocalNow : 46000.5;
    EXPECT_EQ(second.InsertedInBase, announced);
    EXPECT_EQ(store.GetSortFreqSpotsList(0).InsertedInBase, announced);
  }
}

// Own-call spots: only an exact repeat on the same frequency is dropped.
TEST_F(SpotsCallTest, AppendAnywayDropsOnlyExactRepeats)
{
  TSpotsCall store = MakeStore(100);
  TSpot spot = MakeSpot({"DL1AA", 14025000, 10, "first"});
  EXPECT_EQ(store.Append(spot, true), arNew);
  TSpot repeat = spot;
  EXPECT_EQ(store.Append(repeat, true), arKnown);
  TSpot newer = MakeSpot({"DL1AA", 14025000, 5, "second"});
  EXPECT_EQ(store.Append(newer, true), arNew);
  EXPECT_EQ(StoreText(store), QStringLiteral("DL1AA@14025000/first DL1AA@14025000/second"));
}

TEST_F(SpotsCallTest, FullStoreReplacesTheOldestReport)
{
  TSpotsCall store = MakeStore(500);
  QString oldest;
  for (int number = 0; number < 500; ++number) {
    // Ages 1..500 minutes in an order unlike the frequencies'.
    const int minutesAgo = 1 + (number * 7) % 500;
    TSpot spot = MakeSpot({"K1AA", 7000000 + quint64(number) * 1000, minutesAgo});
    spot.SetDXCall(QStringLiteral("K%1").arg(number));
    ASSERT_EQ(store.Append(spot, false), arNew);
    if (minutesAgo == 500) {
      oldest = spot.GetDXCall();
    }
  }
  TSpot newcomer = MakeSpot({"DL1AA", 14025000, 0});
  EXPECT_EQ(store.Append(newcomer, false), arNew);
  EXPECT_EQ(store.Count(), 500);
  for (int index = 0; index < store.Count(); ++index) {
    EXPECT_NE(store.GetSortFreqSpotsList(index).GetDXCall(), oldest);
  }
  EXPECT_EQ(store.GetSortFreqSpotsList(499).GetDXCall(), QStringLiteral("DL1AA"));
}

// Readers against a store with one spot too old for the 30-minute lifetimes.
class SpotsCallReaderTest : public SpotsCallTest {
protected:
  void SetUp() override
  {
    AppendAll(FStore, {{"LOW", 14024800, 5}, {"HIGH", 14025200, 5}, {"OLD", 14030000, 60}, {"FAR", 14040000, 5}});
  }

  TSpotsCall FStore = MakeStore();
};

TEST_F(SpotsCallReaderTest, FindsTheNearestSpotStrictlyWithinTheTuning)
{
  const struct {
    quint64 Freq;
    quint32 TuneValue;
    const char* Expected;
  } cases[] = {
      {14025000, 300, "LOW"},                        // equal distances: the lower one
      {14025000, 200, ""},                           // exactly the tuning away: never
      {14025150, 300, "HIGH"}, {14030000, 500, ""},  // the spot there is too old
      {14040050, 100, "FAR"},  {100, 300, ""},       // a tuning as wide as the frequency finds nothing
  };
  for (const auto& test : cases) {
    EXPECT_EQ(FStore.FindSpotsFromFreq(test.Freq, test.TuneValue, 30 * Minute, false).GetDXCall(),
              QString::fromLatin1(test.Expected))
        << test.Freq << " " << test.TuneValue;
  }
}

TEST_F(SpotsCallReaderTest, StepsUpAndDownPastTheRadioAndOldSpots)
{
  const struct {
    bool Up;
    quint64 Freq;
    const char* Expected;
  } cases[] = {
      {true, 14024800, "HIGH"},  // a spot on the radio's frequency is not the next one
      {true, 14025200, "FAR"},   // OLD is past the band map's lifetime
      {true, 14040000, ""},      {true, 0, ""},         {false, 14025200, "LOW"},
      {false, 14040000, "HIGH"}, {false, 14024800, ""}, {false, 14024801, "LOW"},
  };
  for (const auto& test : cases) {
    const TSpot spot = test.Up ? FStore.GetUpSpot(test.Freq, false) : FStore.GetDownSpot(test.Freq, false);
    EXPECT_EQ(spot.GetDXCall(), QString::fromLatin1(test.Expected)) << (test.Up ? "up " : "down ") << test.Freq;
  }
}

TEST_F(SpotsCallReaderTest, RangeIndexesAndCopiesAgree)
{
  const struct {
    quint64 Down;
    quint64 Up;
    int IndexDown;
    int IndexUp;
    const char* Copied;
  } cases[] = {
      {14024800, 14030000, 0, 2, "LOW HIGH"},  // edges included, OLD filtered from the copy
      {14024801, 14025199, -1, -1, ""},
      {14000000, 14100000, 0, 3, "LOW HIGH FAR"},
      {14040000, 14030000, -1, -1, ""},  // an upside-down range
  };
  for (const auto& test : cases) {
    int indexUp = 0;
    int indexDown = 0;
    FStore.GetFreqIndex(test.Up, test.Down, indexUp, indexDown);
    EXPECT_EQ(indexDown, test.IndexDown) << test.Down;
    EXPECT_EQ(indexUp, test.IndexUp) << test.Down;
    QStringList calls;
    for (const TSpot& spot : FStore.CopyFreqRange(test.Up, test.Down, 30 * Minute, false)) {
      calls << spot.GetDXCall();
    }
    EXPECT_EQ(calls.join(u' '), QString::fromLatin1(test.Copied)) << test.Down;
  }
  EXPECT_THROW(FStore.GetSortFreqSpotsList(4), std::out_of_range);
  EXPECT_THROW(FStore.CheckFilter(-1, 30 * Minute, false), std::out_of_range);
}

TEST_F(SpotsCallTest, TableRowsPassEveryFilter)
{
  TSpotsCall store = MakeStore();
  std::vector<TReport> reports = {{"DL1AA", 14025000, 5, "", "CW", "20M"},
                                  {"DL2BB", 7010000, 5, "", "SSB", "40M"},
                                  {"ON4CC", 14200000, 5, "", "SSB", "20M"},
                                  {"NOBAND", 14100000, 5, "", "", ""},
                                  {"DL3OLD", 14010000, 60, "", "CW", "20M"}};
  AppendAll(store, reports);
  const struct {
    const char* BandFilter;
    const char* ModeFilter;
    const char* CallMask;
    const char* Expected;
  } cases[] = {
      {"", "", "", "DL2BB DL1AA NOBAND ON4CC"},  // DL3OLD is past the lifetime
      {"#20M#", "", "", "DL1AA ON4CC"},          // a spot without a band never passes a band filter
      {"#40M##20M#", "#SSB#", "", "DL2BB ON4CC"},
      {"", "", "DL*", "DL2BB DL1AA"},
  };
  for (const auto& test : cases) {
    std::vector<TSpotTableRow> table(3);
    store.SpotsToTable(table, 30 * Minute, QString::fromLatin1(test.BandFilter), QString::fromLatin1(test.ModeFilter),
                       false, QString::fromLatin1(test.CallMask), 0);
    QStringList calls;
    for (const TSpotTableRow& row : table) {
      calls << row.Spot.GetDXCall();
    }
    EXPECT_EQ(calls.join(u' '), QString::fromLatin1(test.Expected)) << test.BandFilter << test.CallMask;
  }
}

TEST_F(SpotsCallTest, DeletesByCallAndFrequencyAndByBand)
{
  TSpotsCall store = MakeStore();
  AppendAll(store, {{"DL1AA", 14025000, 5}, {"ON4CC", 14025000, 4}, {"DL2BB", 7010000, 5, "", "CW", "40M"}});
  store.DeleteSpot(QStringLiteral("ON4CC"), 14025001);  // another frequency: kept
  store.DeleteSpot(QStringLiteral("ON4CC"), 14025000);
  EXPECT_EQ(StoreText(store), QStringLiteral("DL2BB@7010000/ DL1AA@14025000/"));
  store.DeleteBandSpots(QStringLiteral("40M"));
  EXPECT_EQ(StoreText(store), QStringLiteral("DL1AA@14025000/"));
}

}  // namespace
