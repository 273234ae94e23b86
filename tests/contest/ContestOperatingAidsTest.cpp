// The contest window's band-change rules on a fake clock with a recording
// message sink, and the multiplier grid's markers for a CQ WW CW contest
// over the real country file.

#include "tests/contest/ContestMainFixture.h"

#include "contest/ContestOperatingAids.h"
#include "tests/support/RecordingMessageSink.h"

#include <gmock/gmock.h>

namespace {

constexpr double Minute = 1.0 / 1440;
constexpr double Start = 46000.5;  // a day serial in 2025

// The bands of the contest are 10M ... 160M; the test walks between two.
class BandChangeRuleTest : public testing::Test {
protected:
  void SetUp() override
  {
    std::lock_guard<std::recursive_mutex> guard(ContestLock());
    ContestCfg().Clear();
    ContestCfg().Band = {{"20M", 1, 0}, {"40M", 2, 1}};
    ContestCfg().Mode = {{"CW", 0}};
    ResetBandChange("20M", "CW");
    TestMessages().Clear();
  }
  void TearDown() override { ContestCfg().Clear(); }
  // Changes band at Start + Minutes, the operator answering Answer when
  // asked; true when asked.
  bool ChangeAt(int Rule, double Minutes, int Answer = idOK)
  {
    TestMessages().Clear();
    TestMessages().QueueAnswers({Answer});
    const QString band = LastBand().BandName == "20M" ? "40M" : "20M";
    EXPECT_TRUE(NoteBandChange(band, Rule, Start + Minutes * Minute));
    return TestMessages().Count() > 0;
  }
};

TEST_F(BandChangeRuleTest, TenMinutesRuleAsksUntilTheTimeIsReset)
{
  EXPECT_FALSE(ChangeAt(bcrTenMinutes, 0));
  EXPECT_TRUE(ChangeAt(bcrTenMinutes, 5, idCancel));
  EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(), testing::EndsWith("10 min rule!\r\nChange band?"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption.toStdString(), "Warning!");
  // Cancel left the time at the first change.
  EXPECT_TRUE(ChangeAt(bcrTenMinutes, 8, idCancel));
  EXPECT_FALSE(ChangeAt(bcrTenMinutes, 11));
  EXPECT_DOUBLE_EQ(LastBand().TimeBandSet, Start + 11 * Minute);
  // OK restarts the ten minutes.
  EXPECT_TRUE(ChangeAt(bcrTenMinutes, 15, idOK));
  EXPECT_TRUE(ChangeAt(bcrTenMinutes, 24));
}

TEST_F(BandChangeRuleTest, TenChangesPerHourAsksAtTheTwelfthChange)
{
  for (int change = 1; change <= 11; ++change) {
    EXPECT_FALSE(ChangeAt(bcrTenChangesPerHour, change)) << change;
  }
  EXPECT_TRUE(ChangeAt(bcrTenChangesPerHour, 12, idCancel));
  EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(),
              testing::EndsWith("10 changes per hour rule!\r\nChange band?"));
  EXPECT_EQ(BandChangeCount(), 10);
  EXPECT_TRUE(ChangeAt(bcrTenChangesPerHour, 13, idOK));
  EXPECT_EQ(BandChangeCount(), 11);
  EXPECT_FALSE(ChangeAt(bcrTenChangesPerHour, 14));
  EXPECT_FALSE(ChangeAt(bcrTenChangesPerHour, 50));
  // A new hour starts counting again.
  EXPECT_FALSE(ChangeAt(bcrTenChangesPerHour, 62));
  EXPECT_EQ(BandChangeCount(), 0);
}

TEST_F(BandChangeRuleTest, BandOutsideTheContestChangesNothing)
{
  EXPECT_FALSE(ChangeAt(bcrTenMinutes, 0));
  const TLastBand before = LastBand();
  EXPECT_FALSE(NoteBandChange("6M", bcrTenMinutes, Start + Minute));
  EXPECT_EQ(LastBand().BandName, before.BandName);
  EXPECT_DOUBLE_EQ(LastBand().TimeBandSet, before.TimeBandSet);
  EXPECT_EQ(TestMessages().Count(), 0u);
  // No rule: never asked.
  EXPECT_FALSE(ChangeAt(bcrNoLimits, 1));
}

class MultGridTest : public TContestLogTest {
protected:
  // The grid row of a band, one marker per mode (CQ WW CW has one mode).
  QString RowOf(const TMultGridCells& Cells, const char* Band)
  {
    const std::vector<TBandContest>& bands = ContestCfg().Band;
    for (size_t b = 0; b < bands.size(); ++b) {
      if (bands[b].BandName == QLatin1String(Band)) {
        return Cells[b].front();
      }
    }
    return QStringLiteral("?");
  }
  QStringList StatusMults(const QString& Call)
  {
    QStringList mults;
    int points = 0;
    QString received;
    FContest->GetCountryStatusContest(Call, "20M", "CW", mults, points, received);
    return mults;
  }
};

TEST_F(MultGridTest, MarkersFollowTheWorkedTablesPerBand)
{
  LogCall("DL1ABC", "20M");  // zone 14 and DL worked on 20 m
  LogCall("OK1XYZ", "40M");  // zone 15 and OK worked on 40 m
  struct TCase {
    const char* Call;
    const char* On20;
    const char* On40;
    const char* On80;
  } cases[] = {
      {"DL2XX", "", "*", "*"},  // both kinds new on 40 m and 80 m
      {"OK2XX", "*", "", "*"},
      {"F5XX", "+", "*", "*"},  // zone 14 worked on 20 m only
  };
  for (const TCase& c : cases) {
    const TMultGridCells cells = MultGridCells(StatusMults(c.Call));
    EXPECT_EQ(RowOf(cells, "20M"), c.On20) << c.Call;
    EXPECT_EQ(RowOf(cells, "40M"), c.On40) << c.Call;
    EXPECT_EQ(RowOf(cells, "80M"), c.On80) << c.Call;
  }
  // Without multiplier information every cell stays "-".
  for (const auto& row : MultGridCells({})) {
    EXPECT_THAT(row, testing::Each(MultCellUnknown));
  }
}

TEST(MultGridLayoutTest, BandTextWidthsAndRowHeights)
{
  EXPECT_EQ(MultGridBandText("160M"), "160");
  EXPECT_EQ(MultGridBandText("2,5m"), "2,5");
  EXPECT_EQ(MultGridBandText("SAT"), "");
  EXPECT_EQ(MultGridColumnWidth(19), 30);
  EXPECT_EQ(MultGridColumnWidth(25), 35);
  EXPECT_EQ(MultGridFixedRowHeight(4), 24);
  EXPECT_EQ(MultGridFixedRowHeight(5), 0);
}

}  // namespace

namespace {

// Notes what each end is given; the voice and digital ends answer
// WindowsOpen.
class TRecordingMacroSinks : public TContestMacroSinks {
public:
  void SendCW(const QString& Text) override { Sent << "CW " + Text; }
  bool PlayVoice(const QString& Text) override
  {
    Sent << "VOICE " + Text;
    return WindowsOpen;
  }
  bool SendDigital(const QString& Text) override
  {
    Sent << "DIGITAL " + Text;
    return WindowsOpen;
  }

  QStringList Sent;
  bool WindowsOpen = true;
};

TEST(ContestMacroTest, SectionsAndSinksFollowTheModeGroup)
{
  EXPECT_EQ(ContestMacroSection("CW", false), "CWMacros");
  EXPECT_EQ(ContestMacroSection("CW", true), "CWMacrosCQ");
  EXPECT_EQ(ContestMacroSection("PHONE", false), "PHONEMacros");
  EXPECT_EQ(ContestMacroSection("DIGITAL", true), "DIGITALMacrosCQ");

  TRecordingMacroSinks sinks;
  QStringList& sent = sinks.Sent;
  bool& windowsOpen = sinks.WindowsOpen;
  TestMessages().Clear();
  for (const char* group : {"CW", "PHONE", "DIGITAL"}) {
    SendContestMacro(group, "F3 text", sinks);
  }
  EXPECT_EQ(sent, QStringList({"CW F3 text", "VOICE F3 text", "DIGITAL F3 text"}));
  EXPECT_EQ(TestMessages().Count(), 0u);
  windowsOpen = false;
  SendContestMacro("PHONE", "x", sinks);
  SendContestMacro("DIGITAL", "x", sinks);
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("For play file open Voice window!"));
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("For send open Digital window!"));
}

}  // namespace
