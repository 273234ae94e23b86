// The decodes window's logic without a window: intake and filters, the
// automatic answer and call, the decode-period count.
#include "tests/digital/JTActiveCallsFixture.h"

#include <gmock/gmock.h>

#include <cmath>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Feeds decoded messages to TJTActiveCalls and checks which rows it lists and which station it
// picks to answer or call. The tests describe stations in FStations, make a link for one program
// and pass messages in through Decode. Rows that pass the filters collect in the table. EndDecode,
// called directly or brought about by StatusStep at the end of a decoding pass, then chooses among
// them with the help of the QSO entry's call and the auto call setup. Station data, filters and
// entry call must be in place before the step that reads them, and FNow is the clock that
// separates decode periods.
struct TIntakeCase {
  const char* Why;
  const char* Message;
  std::function<void(TJTCallsFilters&)> Filters;
  bool Listed;
};

}  // namespace

// K1ABC is the own call in these messages. Among the station statuses, 0x2000 counts as alarmed,
// 0x800 as coloured but not alarmed, 0x10000 as worked before, and 0x100 as not alarmed. Each case
// changes one filter or a filter with its exemption, so a wrong row count points to one rule.
TEST_F(TJTActiveCallsTest, IntakeAppliesTheFiltersInTheirGroups)
{
  // TNX gets an alarmed status on purpose. Its case runs with the default filters, so the row can
  // be missing only because the word is refused as a call.
  FStations[QStringLiteral("TNX")] = {0x2000};
  FStations[QStringLiteral("DL1XX")] = {0x10000, QStringLiteral("EU")};
  FStations[QStringLiteral("DL2AA")] = {0x2000, QStringLiteral("EU")};
  FStations[QStringLiteral("DL3BB")] = {0x800, QStringLiteral("EU")};
  FStations[QStringLiteral("W1AW")] = {0x100, QStringLiteral("NA")};
  FStations[QStringLiteral("W1LOT")] = {0x100, QStringLiteral("NA"), true};
  FStations[QStringLiteral("W1NEW")] = {0x2000, QStringLiteral("NA")};
  // DL1XX is worked, not alarmed, no LoTW user and sends no CQ, so every switch set here would
  // hide it. Its row therefore proves that a message to K1ABC skips the filters, while W1AW
  // calling DL1XX stays hidden.
  auto hideAll = [](TJTCallsFilters& F) {
    F.HideWorked = F.ShowOnlyAlarmed = F.ShowOnlyCQ = F.ShowLoTW = true;
    F.HideContinent.fill(true);
  };
  const std::vector<TIntakeCase> cases = {
      {"TNX is no station, even in a message to me", "K1ABC TNX 73", {}, false},
      {"a station calling me passes every filter", "K1ABC DL1XX -07", hideAll, true},
      {"the selected-call bypass is not for others", "DL1XX W1AW -07", hideAll, false},
      {"continent hidden", "CQ DL2AA JO62", [](TJTCallsFilters& F) { F.HideContinent[jctEU] = true; }, false},
      {"continent hidden, but not for alarmed calls", "CQ DL2AA JO62",
       [](TJTCallsFilters& F) { F.HideContinent[jctEU] = F.ContinentNotForAlarmed = true; }, true},
      {"the alarmed exception does not cover coloured calls", "CQ DL3BB JO62",
       [](TJTCallsFilters& F) { F.HideContinent[jctEU] = F.ContinentNotForAlarmed = true; }, false},
      {"continent hidden, but not for coloured calls", "CQ DL3BB JO62",
       [](TJTCallsFilters& F) { F.HideContinent[jctEU] = F.ContinentNotForColored = true; }, true},
      {"another continent is hidden", "CQ W1AW FN31", [](TJTCallsFilters& F) { F.HideContinent[jctEU] = true; }, true},
      {"not a LoTW user", "CQ W1AW FN31", [](TJTCallsFilters& F) { F.ShowLoTW = true; }, false},
      {"a LoTW user", "CQ W1LOT FN31", [](TJTCallsFilters& F) { F.ShowLoTW = true; }, true},
      {"not a user, but alarmed", "CQ W1NEW FN31", [](TJTCallsFilters& F) { F.ShowLoTW = F.UsersNotForAlarmed = true; },
       true},
      {"worked before", "CQ DL1XX JO62", [](TJTCallsFilters& F) { F.HideWorked = true; }, false},
      {"worked, but only band-worked is hidden", "CQ DL1XX JO62", [](TJTCallsFilters& F) { F.HideWorkedBand = true; },
       true},
      {"not a CQ", "DL1XX W1AW -10", [](TJTCallsFilters& F) { F.ShowOnlyCQ = true; }, false},
      {"73 counts as CQ", "DL1XX W1AW 73", [](TJTCallsFilters& F) { F.ShowOnlyCQ = true; }, true},
      {"only alarmed", "CQ W1AW FN31", [](TJTCallsFilters& F) { F.ShowOnlyAlarmed = true; }, false},
      {"only coloured", "CQ DL3BB JO62", [](TJTCallsFilters& F) { F.ShowOnlyColored = true; }, true},
  };
  MakeLink(epJTDX);
  for (const TIntakeCase& c : cases) {
    // Both the rows and the filters are reset, because the cases share one FCalls and the check
    // below counts rows from zero.
    FCalls->Clear();
    FCalls->Filters() = TJTCallsFilters();
    // A case written with {} holds an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (c.Filters) {
      c.Filters(FCalls->Filters());
    }
    Decode(QString::fromLatin1(c.Message));
    EXPECT_EQ(FCalls->Table().Count(), c.Listed ? 1 : 0) << c.Why;
  }
}

TEST_F(TJTActiveCallsTest, ListedRowCarriesTheDecodeAndItsLookups)
{
  FStations[QStringLiteral("W1LOT")] = {0x100, QStringLiteral("NA"), true};
  MakeLink(epWSJT);
  Decode(QStringLiteral("CQ W1LOT FN31"), -5);
  ASSERT_EQ(FCalls->Table().Count(), 1);
  const TJTCallRow& row = FCalls->Table().Row(0);
  EXPECT_EQ(row.Grid, "FN31");
  EXPECT_EQ(row.CountryStatus, 0x100u);
  EXPECT_TRUE(row.IsCQ);
  EXPECT_TRUE(row.LoTWUser);
  EXPECT_EQ(row.Country, "W1");
  EXPECT_EQ(row.ModeStr, "FT8");
  EXPECT_EQ(row.TxMode, "~");
  EXPECT_EQ(row.DB, -5);
  // Berlin to FN31 (Connecticut).
  EXPECT_NEAR(row.Distance, 6200, 150);
  // Without a mode on the link the status is not evaluated: nothing listed.
  FLink->SetMode(QString());
  // The two refusals have different codes. The link still has no mode in the second call, yet an
  // empty call gives 0x10000000, so the check for the call comes before the check for the mode.
  EXPECT_EQ(FCalls->DecodeStatus(*FLink, QStringLiteral("W1LOT")), 0x20000000u);
  EXPECT_EQ(FCalls->DecodeStatus(*FLink, QString()), 0x10000000u);
}

// A report is copied to RSTR only if its sender is the station in the QSO entry. The leading R is
// dropped, so R-07 is stored as -07, and a later report replaces the earlier one.
TEST_F(TJTActiveCallsTest, ReportToMeGoesIntoTheEntrysReceivedReport)
{
  FStations[QStringLiteral("DL1XX")] = {0x100};
  MakeLink(epWSJT);
  Decode(QStringLiteral("K1ABC DL1XX R-07"));
  EXPECT_FALSE(FEntry.contains(QStringLiteral("RSTR"))) << "another station than the entry's";
  ActiveCall().SetQSOEntryCall(QStringLiteral("DL1XX"));
  Decode(QStringLiteral("K1ABC DL1XX R-07"));
  EXPECT_EQ(FEntry.value(QStringLiteral("RSTR")), "-07");
  Decode(QStringLiteral("K1ABC DL1XX +12"));
  EXPECT_EQ(FEntry.value(QStringLiteral("RSTR")), "+12");
  // These look close to a report but must give an empty string: RR73 and a grid have no sign, R-7
  // has one digit and R+123 has three. A report is a sign with exactly two digits, with or without
  // R before it.
  for (const char* text : {"K1ABC DL1XX RR73", "K1ABC DL1XX JO62", "K1ABC DL1XX R-7", "K1ABC DL1XX R+123"}) {
    EXPECT_EQ(JTReportToMe(QString::fromLatin1(text)), QString()) << text;
  }
}

// Any station on the air could send what makes the distance fail: the row
// is listed with 0 km and a line goes to the messages window, never a box.
TEST_F(TJTActiveCallsTest, FailedDistanceIsZeroAndOneMessageLineNotABox)
{
  FStations[QStringLiteral("DL2AA")] = {0x2000};
  // A NaN latitude for the home station makes the distance calculation fail for every decode that
  // follows.
  MyData.HomeCoordinate = {std::nan(""), 13.4};
  MakeLink(epWSJT);
  TestMessages().Clear();
  Decode(QStringLiteral("CQ DL2AA JO62"));
  // The same message twice gives two rows, since the list keeps repeats. Both calculations fail,
  // yet only one line may reach FMessages.
  Decode(QStringLiteral("CQ DL2AA JO62"));
  ASSERT_EQ(FCalls->Table().Count(), 2);
  EXPECT_EQ(FCalls->Table().Row(0).Distance, 0);
  EXPECT_EQ(TestMessages().Count(), 0u);
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_THAT(FMessages[0].toStdString(), HasSubstr("Error calculate distance!"));
}

// ---- EndDecode

namespace {

// Status is stored in FStations under the call found in Message, so two rows with the same call
// would share the status of the later one.
struct TRowSpec {
  const char* Message;
  quint32 Status;
};

// One decode period and the choice expected from it. Alarms is a list of masks separated by
// semicolons, and an empty LastAutoCall skips the extra period that is played first to set it.
struct TEndDecodeCase {
  const char* Why;
  std::vector<TRowSpec> Rows;
  const char* SortOrder;
  const char* EntryCall;
  const char* LastAutoCall;
  const char* Alarms;
  const char* Expected;  // the call replied to, "" for none
};

}  // namespace

// A row qualifies through a wanted status bit or an alarm mask, and it must be a CQ of the plain
// form. Among qualifying rows 0x2000 outranks 0x800. A call in the QSO entry narrows the choice to
// that station, even if a better one is heard, and the station called last is taken only when no
// other is left.
TEST_F(TJTActiveCallsTest, EndDecodeChoosesOneStationToCall)
{
  const std::vector<TEndDecodeCase> cases = {
      {"new country beats new band", {{"CQ W1BND FN31", 0x800}, {"CQ ZZ9CTY JO62", 0x2000}}, "", "", "", "", "ZZ9CTY"},
      {"in either sort order",
       {{"CQ W1BND FN31", 0x800}, {"CQ ZZ9CTY JO62", 0x2000}},
       "Call DESC, Call DESC",
       "",
       "",
       "",
       "ZZ9CTY"},
      {"sorted the other way",
       {{"CQ W1BND FN31", 0x800}, {"CQ ZZ9CTY JO62", 0x2000}},
       "Call ASC, Call ASC",
       "",
       "",
       "",
       "ZZ9CTY"},
      {"a four-word CQ is never called", {{"CQ DX ZZ9CTY JO62", 0x2000}}, "", "", "", "", ""},
      {"no wanted bit", {{"CQ W1XYZ FN31", 0x100}}, "", "", "", "", ""},
      {"alarm list mask, no wanted bit", {{"CQ W1XY FN31", 0x100}}, "", "", "", "K9AA;W1??", "W1XY"},
      {"the entry's call only", {{"CQ ZZ9CTY JO62", 0x2000}, {"CQ W1BND FN31", 0x800}}, "", "W1BND", "", "", "W1BND"},
      {"the entry holds a station not heard", {{"CQ ZZ9CTY JO62", 0x2000}}, "", "K2ZZ", "", "", ""},
      {"the last call only when nothing else qualifies",
       {{"CQ ZZ9CTY JO62", 0x2000}, {"CQ W1BND FN31", 0x800}},
       "",
       "",
       "ZZ9CTY",
       "",
       "W1BND"},
      {"the last call when alone", {{"CQ ZZ9CTY JO62", 0x2000}}, "", "", "ZZ9CTY", "", "ZZ9CTY"},
      {"not a CQ", {{"K2AA ZZ9CTY JO62", 0x2000}}, "", "", "", "", ""},
  };
  FStations.clear();
  MakeLink(epWSJT);
  FCalls->Filters().UseAutoCall = true;
  for (const TEndDecodeCase& c : cases) {
    for (const TRowSpec& r : c.Rows) {
      // The call is taken out of the message by the program's own parser, so the status is filed
      // under the name which that parser finds.
      const QString call = AnalyseWSJTDecode(QString::fromLatin1(r.Message), QString(), QString()).DxCall;
      FStations[call] = {r.Status};
    }
    FSettings->WriteString(AutoCallSection, AutoCallCallsKey, QString::fromLatin1(c.Alarms));
    // Without this switch 0x800 is not a wanted bit, because the default mask is just 0x2000, and
    // the cases that expect W1BND would call nobody.
    FSettings->WriteBool(AutoCallSection, QStringLiteral("NewBand"), true);
    // The setup is loaded after both writes, as it is read from FSettings at this point.
    LoadAutoCallSetup(FSettings.get());
    ActiveCall().SetQSOEntryCall(QString::fromLatin1(c.EntryCall));
    // A new object for each case drops the last auto call and the waiting flag of the case before.
    // Its filters are new too, so UseAutoCall has to be set again.
    FCalls = std::make_unique<TJTActiveCalls>(FLookups);
    FCalls->Filters().UseAutoCall = true;
    // The choice must follow the status and not the row order, so the same two stations are sorted
    // by Call in both directions with the same result expected.
    FCalls->Table().SetSortOrder(QString::fromLatin1(c.SortOrder));
    if (*c.LastAutoCall != 0) {
      // The previous period called that station.
      Decode(QStringLiteral("CQ ") + QString::fromLatin1(c.LastAutoCall));
      FCalls->EndDecode();
      ASSERT_EQ(FCalls->LastAutoCall(), QString::fromLatin1(c.LastAutoCall)) << c.Why;
      FCalls->Clear();
      // Clear and this reset must leave LastAutoCall alone, since the second period depends on it.
      // The flag is lowered so that the check below sees only what the second EndDecode decided.
      FCalls->SetDoAutoCall(false);
    }
    for (const TRowSpec& r : c.Rows) {
      Decode(QString::fromLatin1(r.Message));
    }
    FCalls->EndDecode();
    const QString expected = QString::fromLatin1(c.Expected);
    EXPECT_EQ(FCalls->DoAutoCall(), !expected.isEmpty()) << c.Why;
    if (!expected.isEmpty()) {
      EXPECT_EQ(FCalls->LastAutoCall(), expected) << c.Why;
    }
  }
}

TEST_F(TJTActiveCallsTest, AutoAnswerTakesOnlyANonCQRowWithMyCall)
{
  FStations[QStringLiteral("DL1XX")] = {0x100};
  // DL2AA has a wanted status and DL1XX does not. Choosing DL1XX later shows that an answer needs
  // no wanted bit and goes before an auto call.
  FStations[QStringLiteral("DL2AA")] = {0x2000};
  MakeLink(epJTDX);
  FCalls->Filters().UseAutoAnswer = FCalls->Filters().UseAutoCall = true;
  Decode(QStringLiteral("K1ABC DL1XX 73"));
  FCalls->EndDecode();
  EXPECT_FALSE(FCalls->DoAutoAnswer()) << "a 73 to me is no call";
  Decode(QStringLiteral("K1ABC DL1XX -07"));
  Decode(QStringLiteral("CQ DL2AA JO62"));
  FCalls->EndDecode();
  EXPECT_TRUE(FCalls->DoAutoAnswer());
  EXPECT_FALSE(FCalls->DoAutoCall()) << "no auto call after an auto answer";
  // An automatic answer is remembered in the same place as an automatic call.
  EXPECT_EQ(FCalls->LastAutoCall(), "DL1XX");
  // Transmitting reports the answer and ends the wait.
  QString panel;
  QObject::connect(FCalls.get(), &TJTActiveCalls::StatusChanged, FCalls.get(),
                   [&](const QString& Text, bool) { panel = Text; });
  FCalls->StatusStep(DecodingStatus(false, true, QStringLiteral("DL1XX")));
  EXPECT_EQ(panel, "Auto answer DL1XX");
  EXPECT_FALSE(FCalls->DoAutoAnswer());
  // Another station in the QSO entry: no answer to DL1XX.
  FCalls->SetDoAutoCall(false);
  // With K2ZZ in the entry neither heard station may be chosen, so the call to DL2AA is held back
  // as well as the answer.
  ActiveCall().SetQSOEntryCall(QStringLiteral("K2ZZ"));
  FCalls->EndDecode();
  EXPECT_FALSE(FCalls->DoAutoAnswer());
  EXPECT_FALSE(FCalls->DoAutoCall());
}

TEST_F(TJTActiveCallsTest, AutoCallSetupMaskAndAlarmMasks)
{
  FSettings->WriteBool(AutoCallSection, QStringLiteral("NotCfmModeOnThisBand"), true);
  // The switch adds its bit to the default: 0x2000 with 0x10 gives 0x2010. With no settings object
  // the default stands alone.
  EXPECT_EQ(ReadAutoCallMask(FSettings.get()), 0x2010u);
  EXPECT_EQ(ReadAutoCallMask(nullptr), 0x2000u);
  struct {
    const char* Call;
    const char* Mask;
    bool Matches;
  } const cases[] = {
      {"W1AW", "W1??", true},
      {"W1AWX", "W1??", false},
      {"r1ant", "R1*", true},
      {"UA1ANT", "R1*", false},
      {"K1ABC", "K[0-9]ABC", true},
      {"KXABC", "K[0-9]ABC", false},
      {"K1ABC", "K[!2-9]ABC", true},
      // An unmatched "[" is an ordinary character.
      {"K[1", "K[1", true},
      {"K1", "K[1", false},
      {"K[1AB", "K[1*", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CallMatchesMask(QString::fromLatin1(c.Call), QString::fromLatin1(c.Mask)), c.Matches)
        << c.Call << " " << c.Mask;
  }
}

// ---- Decode periods

TEST_F(TJTActiveCallsTest, PeriodEndsCountPerProgram)
{
  struct {
    qint8 Kind;
    int Passes;           // decoding passes per period
    // WSJT-X needs three passes within one period, so three passes in each of two periods give 2
    // calls. Two passes give 0, which shows that the count does not carry over, as 2 + 2 would
    // have reached 3. JTDX ends a period with every pass, hence 2 x 2 = 4 whatever the count is
    // set to.
    int ExpectedReplies;  // auto calls after two periods
  } const cases[] = {{epWSJT, 3, 2}, {epWSJT, 2, 0}, {epJTDX, 2, 4}};
  FStations[QStringLiteral("ZZ9CTY")] = {0x2000};
  for (const auto& c : cases) {
    MakeLink(c.Kind);
    FCalls->SetCountDecodes(3);
    FCalls->Filters().UseAutoCall = true;
    int replies = 0;
    QObject::connect(FCalls.get(), &TJTActiveCalls::StatusChanged, FCalls.get(),
                     [&](const QString& Text, bool) { replies += Text == QLatin1String("Wait Auto Call"); });
    for (int period = 0; period < 2; ++period) {
      for (int pass = 0; pass < c.Passes; ++pass) {
        FCalls->StatusStep(DecodingStatus(true));
        Decode(QStringLiteral("CQ ZZ9CTY JO62"));
        FCalls->StatusStep(DecodingStatus(false));
        FNow += 1000;
      }
      // Together with the last step of the inner loop this leaves 13000 ms between periods,
      // against 1000 ms between passes.
      FNow += 12000;
    }
    EXPECT_EQ(replies, c.ExpectedReplies) << int(c.Kind) << " passes " << c.Passes;
  }
}

TEST_F(TJTActiveCallsTest, MSHVKeepsItsListUntilAPauseOverTenSeconds)
{
  FStations[QStringLiteral("DL2AA")] = {0x100};
  FStations[QStringLiteral("DL3BB")] = {0x100};
  MakeLink(epMSHV);
  // The clock stands still inside a period, so the pause seen by the next one is exactly what is
  // added to FNow between the two calls.
  auto period = [this](const char* Message) {
    FCalls->StatusStep(DecodingStatus(true));
    Decode(QString::fromLatin1(Message));
    FCalls->StatusStep(DecodingStatus(false));
  };
  period("CQ DL2AA JO62");
  FNow += 10000;
  period("CQ DL3BB JO62");
  EXPECT_THAT(ListedCalls(), ElementsAre("DL2AA", "DL3BB"));
  // Ten seconds exactly still kept the list above. One millisecond more starts a new one.
  FNow += 10001;
  period("CQ DL3BB JO62");
  EXPECT_THAT(ListedCalls(), ElementsAre("DL3BB"));
  // JTDX starts each period afresh.
  MakeLink(epJTDX);
  period("CQ DL2AA JO62");
  // No time has passed since the last period, so for JTDX the start of decoding alone empties the
  // list.
  period("CQ DL3BB JO62");
  EXPECT_THAT(ListedCalls(), ElementsAre("DL3BB"));
}
