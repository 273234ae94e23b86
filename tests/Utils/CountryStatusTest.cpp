// Country-status priorities, the winning status, the drawing styles and the
// alarm sounds, against settings in a real store and a fake sound player.

#include "Utils/CountryStatus.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "tests/Utils/FakeContestQuestions.h"
#include "tests/support/RecordingMessageSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The section with priorities, fonts, colours and highlighting; alarms for spots are in the
// section below.
const QString Style = QStringLiteral("ColorOfCountryStatus");
const QString SpotMachine = QStringLiteral("SpotMachine");

// Masks passed to the status functions are built by or-ing these bits, one for each status a spot
// has.
quint32 Bit(TAlarmStatusIdent Ident)
{
  return AlarmStatusInfo(Ident).StatusBit;
}

QString Name(TAlarmStatusIdent Ident)
{
  return AlarmStatusInfo(Ident).SettingsName;
}

// Counts how often the cluster window is asked to redisplay.
class TCountingSpotServices : public TSpotServices {
public:
  // The interface method is const, which is why the counter is mutable.
  void RefreshClusterTables() const override { ++FRefreshed; }

  mutable int FRefreshed = 0;
};

// Fixture that makes its own settings the program's main settings. The helpers below only write
// keys; the status tables change when a test calls ReadCountryStatusPriorities afterwards.
class TCountryStatusTest : public testing::Test {
protected:
  void SetUp() override
  {
    ClearNeighbourServices();
    SetMainIniFile(&FIni);
    // Publishes a fresh table, so statuses read by an earlier test do not carry over.
    CreateCountryStatusFonts();
  }
  void TearDown() override
  {
    FreeCountryStatusFonts();
    // The player is held program-wide, so it has to be removed here or the next test would play
    // into this one's.
    SetAlarmSoundPlayer(nullptr);
    SetMainIniFile(nullptr);
    ClearNeighbourServices();
  }
  // Makes the status eligible to win in GetTopCountryStatus. It does not turn on a sound or a
  // highlight.
  void SetAlarmed(TAlarmStatusIdent Ident)
  {
    FIni.WriteBool(SpotMachine, QStringLiteral("AlarmedSpot") + Name(Ident) + QStringLiteral("Status"), true);
  }
  // Highlighting has a flag and a colour under separate keys; GetCountryStatusFont considers only
  // statuses whose flag is set.
  void SetHighlighted(TAlarmStatusIdent Ident, TColor Color)
  {
    FIni.WriteBool(Style, QStringLiteral("UseHighlight") + Name(Ident) + QStringLiteral("Status"), true);
    FIni.WriteColor(Style, Name(Ident) + QStringLiteral("StatusColor"), Color);
  }
  // Writes all that a spot alarm needs: the status may win, its sound is switched on, and the file
  // is named.
  void SetSound(TAlarmStatusIdent Ident, const QString& File)
  {
    SetAlarmed(Ident);
    FIni.WriteBool(SpotMachine, QStringLiteral("Alarm") + Name(Ident), true);
    FIni.WriteString(SpotMachine, QStringLiteral("AlarmSound") + Name(Ident), File);
  }

  TQZIniFile FIni{QString()};
};

TEST_F(TCountryStatusTest, PriorityOrderFollowsTheStoredGroupsOrFallsBackToTheDefault)
{
  TStatusPriority defaults{};
  EXPECT_TRUE(ParseStatusPriority(DefaultStatusPriorityText(), defaults));
  // The order has 20 places. Places 0 to 2 and the last one are fixed, and the five text groups
  // fill 3 to 18: three dupes, the selected call, not confirmed, eight band/mode statuses and
  // three new-call statuses.
  const TStatusPriority expected = {cfsiErrorCountry,   cfsiErrorBandMode, cfsiNewCountry,   cfsiDupeQSO,
                                    cfsiDupeQSO2,       cfsiDupeQSO3,      cfsiSelectedCall, cfsiNotCfm,
                                    cfsiNewBandMode,    cfsiNewBand,       cfsiNewMode,      cfsiNewModeOnThisBand,
                                    cfsiNotCfmBandMode, cfsiNotCfmBand,    cfsiNotCfmMode,   cfsiNotCfmModeOnThisBand,
                                    cfsiNewCall,        cfsiNewCall2,      cfsiNewCall3,     cfsiNotNeed};
  EXPECT_EQ(defaults, expected);

  struct TCase {
    const char* Text;
    bool Valid;
  };
  // A valid text names each of the five groups exactly once, in any order and with exact letter
  // case. One trailing "#" is accepted.
  const TCase cases[] = {
      {"New call#Dupes#Selected call#Country not cfm#Country new/not cfm Band/Mode", true},
      {"New call#Dupes#Selected call#Country not cfm#Country new/not cfm Band/Mode#", true},
      {"Dupes#Selected call#Country not cfm#New call", false},                                // four groups
      {"Dupes#Dupes#Selected call#Country not cfm#New call", false},                          // one twice
      {"Dupes#Selected call#Country not cfm#Country new/not cfm Band/Mode#new call", false},  // letter case
      {"", false},
  };
  for (const TCase& c : cases) {
    TStatusPriority order{};
    EXPECT_EQ(ParseStatusPriority(QString::fromUtf8(c.Text), order), c.Valid) << c.Text;
    if (!c.Valid) {
      // A refused text still fills the order, with the default one, so a caller that ignores the
      // result gets a usable order.
      EXPECT_EQ(order, expected) << c.Text;
    }
  }
  TStatusPriority newCallFirst{};
  ParseStatusPriority(QString::fromUtf8(cases[0].Text), newCallFirst);
  // Place 3 is the first one open to the groups, so the group named first in the text starts
  // there.
  EXPECT_EQ(newCallFirst[3], cfsiNewCall);
  EXPECT_EQ(newCallFirst[19], cfsiNotNeed);
}

TEST_F(TCountryStatusTest, TopStatusTakesTheFirstAlarmedStatusInPriorityOrder)
{
  SetAlarmed(cfsiNewCall);
  SetAlarmed(cfsiNewCountry);
  // Dupes and the country error are marked as alarmed too, so the cases below show that they are
  // left out by their kind and not for want of the setting.
  for (TAlarmStatusIdent dupe : {cfsiDupeQSO, cfsiDupeQSO2, cfsiDupeQSO3, cfsiErrorCountry}) {
    SetAlarmed(dupe);
  }
  ReadCountryStatusPriorities(FIni);

  struct TCase {
    quint32 Mask;
    TAlarmStatusIdent Expected;
  };
  const TCase cases[] = {
      {Bit(cfsiNewCall) | Bit(cfsiNewCountry), cfsiNewCountry},
      {Bit(cfsiNewCall), cfsiNewCall},
      {Bit(cfsiDupeQSO) | Bit(cfsiDupeQSO2) | Bit(cfsiDupeQSO3), cfsiNotNeed},  // dupes never win
      {Bit(cfsiErrorCountry), cfsiNotNeed},                                     // nor the errors
      {Bit(cfsiNotCfm), cfsiNotNeed},                                           // not alarmed
      {0, cfsiNotNeed},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(GetTopCountryStatus(c.Mask), c.Expected) << std::hex << c.Mask;
  }

  // With "New call" before the band/mode group, a new call beats a new band.
  SetAlarmed(cfsiNewBand);
  FIni.WriteString(Style, QStringLiteral("Priority"),
                   QStringLiteral("New call#Dupes#Selected call#Country not cfm#Country new/not cfm Band/Mode"));
  ReadCountryStatusPriorities(FIni);
  // The stored order puts the new-call group at place 3, ahead of the band/mode group.
  EXPECT_EQ(GetTopCountryStatus(Bit(cfsiNewCall) | Bit(cfsiNewBand)), cfsiNewCall);
  FIni.WriteString(Style, QStringLiteral("Priority"), QStringLiteral("Dupes#New call"));
  ReadCountryStatusPriorities(FIni);
  // The stored text names only two groups, so the default order applies. There new band stands at
  // place 9 and new call at 16, and the band wins.
  EXPECT_EQ(GetTopCountryStatus(Bit(cfsiNewCall) | Bit(cfsiNewBand)), cfsiNewBand);
}

TEST_F(TCountryStatusTest, ReadingTheSettingsFillsEachStatusAndRefreshesTheClusterWindow)
{
  TCountingSpotServices spots;
  SetSpotServices(&spots);
  FIni.WriteString(Style, QStringLiteral("NewBandStatusFont"), QStringLiteral("Tahoma,10,B,0,clRed,1"));
  FIni.WriteBool(Style, QStringLiteral("UseNewBandStatusTransparent"), true);
  FIni.WriteBool(QStringLiteral("ActiveCallsWindow"), QStringLiteral("AlarmNewBand"), true);
  FIni.WriteString(SpotMachine, QStringLiteral("AlarmSoundNewBand"), QStringLiteral("band.wav"));
  SetHighlighted(cfsiNewCall, clLime);
  ReadCountryStatusPriorities(FIni);

  // One read of all settings asks for one redisplay, not one for each status.
  EXPECT_EQ(spots.FRefreshed, 1);
  // Holding this pointer keeps the table alive, so the reference taken from it below stays valid.
  const auto styles = CountryStatusStyles();
  const TAlarmStatus& band = styles->AlarmStatuses[cfsiNewBand];
  EXPECT_EQ(band.Font.Name, QStringLiteral("Tahoma"));
  EXPECT_EQ(band.Font.Size, 10);
  EXPECT_TRUE(band.TransparentFont);
  // The two sound switches share the key AlarmNewBand but sit in different sections. Only the one
  // under ActiveCallsWindow was written, so the spot switch stays off.
  EXPECT_TRUE(band.AlarmSoundForJT);
  EXPECT_FALSE(band.AlarmSoundForSpot);
  EXPECT_EQ(band.SoundFile, QStringLiteral("band.wav"));
  EXPECT_EQ(band.Color, TColor(0xFF0000));  // the default colour
  // A missing font key keeps the font as it was.
  EXPECT_EQ(styles->AlarmStatuses[cfsiNotCfm].Font, DefaultCountryStatusFont());
  EXPECT_TRUE(IsCountryStatusHighlighted(Bit(cfsiNewCall)));
  EXPECT_FALSE(IsCountryStatusHighlighted(Bit(cfsiNewBand)));
}

TEST_F(TCountryStatusTest, StatusFontTakesTheEarlierHighlightedStatusOrTheDefault)
{
  SetHighlighted(cfsiNewCall, clLime);
  SetHighlighted(cfsiNotCfm, clFuchsia);
  FIni.WriteBool(Style, QStringLiteral("UseNotCfmStatusTransparent"), true);
  ReadCountryStatusPriorities(FIni);

  TFontQZ defaultFont;
  defaultFont.Name = QStringLiteral("Default");
  TFontQZ font;
  TColor color = 0;
  bool transparent = false;
  // NotCfm comes before the new-call group in the default order.
  GetCountryStatusFont(Bit(cfsiNewCall) | Bit(cfsiNotCfm), font, color, defaultFont, clWhite, transparent);
  EXPECT_EQ(color, clFuchsia);
  EXPECT_TRUE(transparent);
  GetCountryStatusFont(Bit(cfsiNewCall), font, color, defaultFont, clWhite, transparent);
  EXPECT_EQ(color, clLime);
  // Transparency belongs to the winning status. The flag was true from the call before, so false
  // shows that it is written each time.
  EXPECT_FALSE(transparent);
  GetCountryStatusFont(Bit(cfsiNewBand), font, color, defaultFont, clWhite, transparent);
  // New band is not highlighted, so the caller's font and colour come back, together with
  // transparent set to true.
  EXPECT_EQ(font, defaultFont);
  EXPECT_EQ(color, clWhite);
  EXPECT_TRUE(transparent);

  // The shared font stays valid after newer tables are published.
  std::shared_ptr<const TFontQZ> shared;
  // This overload hands out shared ownership of the font instead of copying it.
  GetCountryStatusFont(Bit(cfsiNewCall), shared, color, nullptr, clWhite, transparent);
  CreateCountryStatusFonts();
  ASSERT_TRUE(shared);
  // No font key was written for this status, so it still has the default font's name.
  EXPECT_EQ(shared->Name, QStringLiteral("MS Sans Serif"));
}

// While a contest runs, the status number selects a fixed font and the highlight settings are not
// consulted. The caller's colour is left alone and the text is always transparent.
TEST_F(TCountryStatusTest, ContestOperationUsesTheContestFonts)
{
  TFakeContestQuestions contest;
  contest.FRunning = true;
  SetContestQuestions(&contest);
  struct TCase {
    quint32 Status;
    TColor Color;
    TFontQZ::TFontStyles Style;
  };
  // Adding 0x4000 to status 1 turns plain blue into bold silver. Status 3 has a look of its own
  // and is not treated as 1 and 2 combined.
  const TCase cases[] = {
      {0x4000 | 1, clSilver, TFontQZ::fsBold},
      {1, clBlue, {}},
      {2, clBlue, TFontQZ::fsBold},
      {16, clRed, TFontQZ::fsBold},
      {32, clBlue, TFontQZ::fsBold},
      {3, clSilver, TFontQZ::fsItalic},
  };
  for (const TCase& c : cases) {
    TFontQZ font;
    // A colour that no case expects, so any write to it would show.
    TColor color = clAqua;
    bool transparent = false;
    GetCountryStatusFont(c.Status, font, color, TFontQZ(), clWhite, transparent);
    EXPECT_EQ(font.Color, c.Color) << c.Status;
    EXPECT_EQ(font.Style, c.Style) << c.Status;
    EXPECT_TRUE(transparent);
    EXPECT_EQ(color, clAqua);  // left as it was
  }
}

TEST_F(TCountryStatusTest, ReadersSeeWholeTablesWhileTheyAreReplaced)
{
  // Two tables that disagree on every answer: a reader must see one or the
  // other, never a mix of a half-written table.
  auto tableA = std::make_shared<TCountryStatusStyles>(*CountryStatusStyles());
  auto tableB = std::make_shared<TCountryStatusStyles>(*CountryStatusStyles());
  // In table A new call is alarmed and highlighted, in table B only new country is alarmed. With
  // both bits in the mask, A answers new call and B answers new country.
  tableA->AlarmStatuses[cfsiNewCall].AlarmedSpot = true;
  tableA->AlarmStatuses[cfsiNewCall].UseHighlight = true;
  tableB->AlarmStatuses[cfsiNewCountry].AlarmedSpot = true;
  const quint32 mask = Bit(cfsiNewCall) | Bit(cfsiNewCountry);
  // Published before the readers start, so they can only meet A or B and never the starting table,
  // which would count as mixed.
  PublishCountryStatusStyles(tableA);

  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        // Both fields are read through one pointer, so they must come from the same table.
        const auto styles = CountryStatusStyles();
        const bool isA = styles->AlarmStatuses[cfsiNewCall].AlarmedSpot;
        const bool consistent =
            isA ? styles->AlarmStatuses[cfsiNewCall].UseHighlight : styles->AlarmStatuses[cfsiNewCountry].AlarmedSpot;
        // Fetches the current table itself, which may already be a newer one than styles. Either
        // winner is therefore accepted, and only a third answer counts as mixed.
        const TAlarmStatusIdent top = GetTopCountryStatus(mask);
        if (!consistent || (top != cfsiNewCall && top != cfsiNewCountry)) {
          ++mixed;
        }
      }
    });
  }
  // Even rounds publish a copy of B, odd ones a copy of A. A new object each time means old tables
  // are released while readers may still hold them.
  for (int i = 0; i < 2000; ++i) {
    PublishCountryStatusStyles(std::make_shared<TCountryStatusStyles>(i % 2 ? *tableA : *tableB));
  }
  stop = true;
  // The threads use local variables by reference, so all must end before the function returns.
  for (std::thread& reader : readers) {
    reader.join();
  }
  EXPECT_EQ(mixed, 0);
}

// Records what it is asked to play and stays "playing" until the test clears the flag, which lets
// a test decide when a sound ends. It accepts device numbers below 2.
class TFakeAlarmPlayer : public TAlarmSoundPlayer {
public:
  bool IsPlaying() const override { return Playing; }
  bool SetDeviceID(int DeviceID) override
  {
    Device = DeviceID;
    return DeviceID < 2;
  }
  void PlayAsync(const QString& FileName) override
  {
    Playing = true;
    Played.push_back(FileName);
  }
  std::atomic<bool> Playing{false};
  int Device = -1;
  std::vector<QString> Played;
};

TEST_F(TCountryStatusTest, ASecondAlarmWhileOnePlaysIsDropped)
{
  auto player = std::make_shared<TFakeAlarmPlayer>();
  SetAlarmSoundPlayer(player);
  SetSound(cfsiNewCountry, QStringLiteral("country.wav"));
  SetSound(cfsiNewCall, QStringLiteral("call.wav"));
  FIni.WriteInteger(SpotMachine, QStringLiteral("DeviceID"), 1);
  ReadCountryStatusPriorities(FIni);

  // The second argument selects the kind of alarm, and kind 0 uses the sound switch that SetSound
  // turned on.
  PlayCountryStatusAlarm(Bit(cfsiNewCountry), 0);
  PlayCountryStatusAlarm(Bit(cfsiNewCall), 0);  // the first still plays
  EXPECT_EQ(player->Played, std::vector<QString>{QStringLiteral("country.wav")});
  EXPECT_EQ(player->Device, 1);

  player->Playing = false;
  PlayCountryStatusAlarm(Bit(cfsiNewCall), 0);
  PlayCountryStatusAlarm(Bit(cfsiNewCall), 2);  // no such kind
  ASSERT_EQ(player->Played.size(), 2u);
  EXPECT_EQ(player->Played[1], QStringLiteral("call.wav"));

  // Kind 1 has its own switch, which is off here.
  player->Playing = false;
  // The playing flag is cleared first, so the silence can only come from the switch and not from a
  // sound still running.
  PlayCountryStatusAlarm(Bit(cfsiNewCall), 1);
  EXPECT_EQ(player->Played.size(), 2u);
  // A dropped or switched-off alarm is silent and is not reported as an error.
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(TCountryStatusTest, AnAlarmOnAMissingDeviceIsReported)
{
  auto player = std::make_shared<TFakeAlarmPlayer>();
  SetAlarmSoundPlayer(player);
  SetSound(cfsiNewCountry, QStringLiteral("country.wav"));
  FIni.WriteInteger(SpotMachine, QStringLiteral("DeviceID"), 5);
  ReadCountryStatusPriorities(FIni);
  PlayCountryStatusAlarm(Bit(cfsiNewCountry), 0);
  // The fake refuses device 5, and the alarm stops there: one message and no attempt to play.
  EXPECT_TRUE(player->Played.empty());
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(), testing::HasSubstr("Can not set DeviceID!"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("PlayerForCall error!"));
}

}  // namespace
