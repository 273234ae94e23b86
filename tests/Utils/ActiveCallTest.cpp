// The active call: the order in which each kind of change reaches the rest
// of the program, the suppression of a log record announced before, the
// entry call kept while no entry window is open, and the main caption.

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/ThreadHelper.h"
#include "tests/support/FakeActiveCallSources.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// Fixture over the one shared ActiveCall() object. That object outlives each test, so SetUp puts
// it into a known state and TearDown undoes everything, in particular whatever points back into
// the fixture.
class TActiveCallTest : public testing::Test {
protected:
  void SetUp() override
  {
    ActiveCall().Reset();
    // The fake sources belong to the fixture, so TearDown has to set them back to nullptr before
    // the fixture is destroyed.
    ActiveCall().SetSources(&FSources);
    FAppState = AppState.load();
    // The active call announces changes only in the running state; with asStarting the same calls
    // have no effect, as NothingHappensUntilTheProgramRuns shows.
    AppState = asRunning;
    MyData = TMyData();
    // The position shown for a call whose country is not in FCountries. It explains the "55 37" in
    // the expected map effects.
    MyData.HomeCoordinate = {55.0, 37.0};
    FSources.FEntryOpen = true;
    FSources.FEntryCall = QStringLiteral("DL1ABC");
    FSources.FGridRecord = {QStringLiteral("UA3AAA"), 5, QStringLiteral("20M"), 14020000, QStringLiteral("CW"), 56, 38};
    // The point holds longitude as x and latitude as y, while the map signal passes latitude
    // first. DL1ABC is therefore expected as "Maps DL1ABC 51 10".
    FSources.FCountries.insert(QStringLiteral("D"), QPointF(10, 51));
    // The frequency reported when the call comes from the entry, or when a call is set without a
    // frequency of its own.
    FSources.FRxFreq = 14025000;
    RecordEffects();
  }

  void TearDown() override
  {
    // The recording lambdas capture this fixture. Without dropping every connection here, a signal
    // in a later test would write into a destroyed object.
    ActiveCall().disconnect();
    ActiveCall().SetSources(nullptr);
    ActiveCall().Reset();
    AppState = FAppState;
    MyData = TMyData();
  }

  // Every signal of the active call writes its effect, so the list keeps
  // their order.
  void RecordEffects()
  {
    TActiveCall* call = &ActiveCall();
    using A = TActiveCall;
    Record(&A::RefreshEntryInfoAsked, "EntryInfo");
    Record(&A::ClearEntryInfoAsked, "ClearEntryInfo");
    Record(&A::RefreshGridInfoAsked, "GridInfo");
    Record(&A::ClearGridInfoAsked, "ClearGridInfo");
    Record(&A::StopWorkedConfirmedStatisticAsked, "StopStatistic");
    Record(&A::StopLookUpTimersAsked, "StopTimers");
    Record(&A::StartLookUpTimersAsked, "StartTimers");
    Record(&A::RunInternetLookUpAsked, "InternetLookUp");
    Record(&A::StartPrevQSOSearchAsked, "PrevQSO");
    Record(&A::ClearPartialCallWindowAsked, "ClearPartial");
    Record(&A::StopAutoCQAsked, "StopAutoCQ");
    Record(&A::FocusEntryAsked, "FocusEntry");
    QObject::connect(call, &A::ShowDXOnMapsAsked, call, [this](const QString& Call, double Lat, double Lon) {
      FEffects << QStringLiteral("Maps %1 %2 %3").arg(Call).arg(Lat).arg(Lon);
    });
    // The name is appended to a fixed prefix, so an empty name leaves "Statistic " with its
    // trailing space. The expected lists rely on that.
    QObject::connect(call, &A::StartWorkedConfirmedStatisticAsked, call,
                     [this](const QString& Name) { FEffects << "Statistic " + Name; });
    QObject::connect(call, &A::NotifyPluginsAsked, call,
                     [this](int Code) { FEffects << QStringLiteral("Plugins %1").arg(Code); });
    QObject::connect(call, &A::PausePartialCallSearchAsked, call,
                     [this](bool Paused) { FEffects << QStringLiteral("Pause %1").arg(Paused); });
    QObject::connect(call, &A::PutCallInDigitalAsked, call,
                     [this](const QString& Call) { FEffects << "Digital " + Call; });
    QObject::connect(call, &A::PutCallInQSLManagerAsked, call,
                     [this](const QString& Call) { FEffects << "QSLManager " + Call; });
    QObject::connect(call, &A::SendToDecoderAsked, call, [this](const QString& Field, const QString& Text) {
      FEffects << "Decoder " + Field + u' ' + Text;
    });
    QObject::connect(call, &A::TurnRotorToCallAsked, call, [this](const QString& Call, bool FromSpot) {
      FEffects << QStringLiteral("Rotor %1 %2").arg(Call).arg(FromSpot);
    });
  }

  // Takes only signals without parameters. Those with arguments are connected one by one in
  // RecordEffects, because their values become part of the recorded text.
  void Record(void (TActiveCall::*Signal)(), const char* Name)
  {
    QObject::connect(&ActiveCall(), Signal, &ActiveCall(), [this, Name] { FEffects << QString::fromLatin1(Name); });
  }

  // Hands out the recorded effects and empties the list, so each check sees only what happened
  // since the previous one.
  QStringList Effects()
  {
    const QStringList effects = FEffects;
    FEffects.clear();
    return effects;
  }

  // Only serves as the identity of a window; the kind of window is passed separately to SetForm.
  QObject FWindow;
  TFakeActiveCallSources FSources;
  QStringList FEffects;
  TAppState FAppState = asCreated;
};

// Runs each pair of window kind and action from a fresh state and compares the whole effect list,
// so a missing, extra or reordered step fails. A full announcement stops the timers first and
// tells the plugins last. An empty call clears the windows and does not restart the timers.
TEST_F(TActiveCallTest, EachActionReachesTheProgramInItsOrder)
{
  struct TCase {
    TActiveCallWindow Window;
    TActiveCallAction Action;
    QString Call;
    QStringList Expected;
  } cases[] = {
      {acwQSOEntry, atCall, "DL1ABC", {"StopTimers", "EntryInfo", "Statistic Call", "StartTimers", "Plugins 1"}},
      {acwQSOEntry, atActivate, "DL1ABC", {"StopTimers", "EntryInfo", "Statistic ", "StartTimers", "Plugins 1"}},
      {acwQSOEntry, atState, "DL1ABC", {"Statistic StateOblast"}},
      {acwQSOEntry, atCounty, "DL1ABC", {"Statistic CountyRDA"}},
      {acwQSOEntry, atIOTA, "DL1ABC", {"Statistic IOTA"}},
      {acwQSOEntry, atLocator, "DL1ABC", {"EntryInfo", "Statistic WWLocator"}},
      {acwQSOEntry, atWFF, "DL1ABC", {"Statistic WFF"}},
      {acwGrid,
       atActivate,
       "",
       {"StopTimers", "GridInfo", "Maps UA3AAA 56 38", "Statistic ", "StartTimers", "Plugins 1"}},
      {acwGrid, atIOTA, "", {}},
      {acwOther, atCall, "DL1ABC", {"StopTimers", "Maps DL1ABC 51 10", "Statistic ", "StartTimers", "Plugins 1"}},
      // A call of no known country shows at the own position.
      {acwContest, atCall, "ZZ9ZZ", {"StopTimers", "Maps ZZ9ZZ 55 37", "Statistic ", "StartTimers", "Plugins 1"}},
      {acwQSOEntry,
       atCall,
       "",
       {"StopTimers", "ClearEntryInfo", "Maps  55 37", "PrevQSO", "StopStatistic", "InternetLookUp", "ClearPartial",
        "Plugins 1"}},
      {acwQSOEntry, static_cast<TActiveCallAction>(7), "DL1ABC", {}},
  };
  for (const TCase& test : cases) {
    // Drops the window and action of the previous case, so no case depends on its place in the
    // table.
    ActiveCall().Reset();
    // The entry call also feeds the acwOther and acwContest cases. The grid cases leave it empty
    // and still announce UA3AAA, because there the call and its position 56 38 come from the grid
    // record.
    FSources.FEntryCall = test.Call;
    ActiveCall().SetForm(&FWindow, test.Window);
    ActiveCall().SetAction(test.Action);
    EXPECT_EQ(Effects(), test.Expected) << int(test.Window) << " action " << int(test.Action);
    // The action is stored even when it causes no effect, including the value 7, which matches no
    // handled action.
    EXPECT_EQ(ActiveCall().Action(), test.Action);
  }
}

TEST_F(TActiveCallTest, NothingHappensUntilTheProgramRuns)
{
  AppState = asStarting;
  ActiveCall().SetForm(&FWindow, acwQSOEntry);
  ActiveCall().SetAction(atCall);
  EXPECT_TRUE(Effects().isEmpty());
}

TEST_F(TActiveCallTest, ScrollingOverOneRecordAnnouncesItOnce)
{
  ActiveCall().SetForm(&FWindow, acwGrid);
  // Each use repeats the activation and drains the effects, so the result tells whether this very
  // activation was announced.
  auto announced = [this] {
    ActiveCall().SetAction(atActivate);
    return Effects().contains(QStringLiteral("Plugins 1"));
  };
  EXPECT_TRUE(announced());
  EXPECT_FALSE(announced());  // the same record again
  EXPECT_EQ(ActiveCall().LastKeyField(), 5);
  FSources.FGridRecord.KeyField = 6;  // another QSO with the same call
  EXPECT_TRUE(announced());
  // Only the last record is remembered, not all those seen, so going back from 6 to 5 is announced
  // again.
  FSources.FGridRecord.KeyField = 5;
  EXPECT_TRUE(announced());
  // Any other kind of change forgets the record.
  ActiveCall().SetAction(atIOTA);
  // -1 means that no record is remembered. The action had no effect of its own in a grid, yet it
  // makes record 5 count as new.
  EXPECT_EQ(ActiveCall().LastKeyField(), -1);
  EXPECT_TRUE(announced());
}

TEST_F(TActiveCallTest, AClosedWindowNoLongerHoldsTheCall)
{
  {
    // Lives only in this block. Its destruction alone, with no call to the active call, has to
    // release the window.
    QObject grid;
    ActiveCall().SetForm(&grid, acwGrid);
    EXPECT_EQ(ActiveCall().Call(), QStringLiteral("UA3AAA"));
    EXPECT_EQ(ActiveCall().Freq(), 14020000u);
  }
  // With the window gone, the call and frequency come from the entry and the receiver again, no
  // longer from the grid record.
  EXPECT_EQ(ActiveCall().FormKind(), acwNone);
  EXPECT_EQ(ActiveCall().Call(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(ActiveCall().Freq(), 14025000u);
}

TEST_F(TActiveCallTest, WithoutAnEntryWindowTheEntryCallIsKeptAndHandedOn)
{
  FSources.FEntryOpen = false;
  ActiveCall().SetQSOEntryCall(QStringLiteral("K1ABC"));
  EXPECT_EQ(ActiveCall().Call(), QStringLiteral("K1ABC"));
  // SetQSOEntryCall gets no frequency, so the receiver's 14025000 is kept with the call.
  EXPECT_EQ(ActiveCall().QSOEntryCallFreq(), 14025000u);
  // "Pause 1" and "Pause 0" enclose the steps that hand the call on, so the partial call search
  // rests meanwhile. The usual announcement follows, with the home position because K1ABC has no
  // known country, and then the rotor and the plugins.
  EXPECT_EQ(Effects(), QStringList({"Pause 1", "StopAutoCQ", "Digital K1ABC", "QSLManager K1ABC", "Pause 0",
                                    "Decoder Call K1ABC", "StopTimers", "Maps K1ABC 55 37", "Statistic ", "StartTimers",
                                    "Plugins 1", "Rotor K1ABC 0", "Plugins 2"}));

  ActiveCall().SetQSOEntryCallData(QStringLiteral("DL2XYZ"), 7012000, false, true);
  EXPECT_TRUE(ActiveCall().QSOEntryCallFromSpot());
  EXPECT_EQ(ActiveCall().QSOEntryCallFreq(), 7012000u);
  // The final 1 is the from-spot flag. For a spot the rotor request is the last effect, with no
  // "Plugins 2" after it.
  EXPECT_TRUE(Effects().endsWith(QStringLiteral("Rotor DL2XYZ 1")));
}

TEST_F(TActiveCallTest, AnOpenEntryTakesTheCallItself)
{
  ActiveCall().SetQSOEntryCall(QStringLiteral("K1ABC"));
  EXPECT_EQ(FSources.FPutCalls, QStringList({"K1ABC"}));
  // The call is kept here only while no entry window is open; otherwise it goes to the sources and
  // the kept call stays empty.
  EXPECT_TRUE(ActiveCall().QSOEntryCall().isEmpty());
  EXPECT_EQ(Effects(), QStringList({"Plugins 2"}));

  // A pick that asks for the entry's focus asks before the call goes in.
  ActiveCall().SetQSOEntryCallData(QStringLiteral("DL2XYZ"), 7012000, true, false);
  // The fake keeps adding to this list, unlike Effects(), so the call put in before is still
  // there.
  EXPECT_EQ(FSources.FPutCalls, QStringList({"K1ABC", "DL2XYZ"}));
  EXPECT_EQ(Effects(), QStringList({"FocusEntry", "Plugins 2"}));
}

TEST(MainFormCaptionTest, ShowsBuildViewProfileAndCall)
{
  // An empty view or profile drops out together with its brackets, leaving no double space.
  EXPECT_EQ(MainFormCaptionText(1234, "2024-05-01", "", "Portable", "DL1ABC"),
            QStringLiteral("Zelqo3 (build 1234 at 2024-05-01) <Portable> DL1ABC"));
  EXPECT_EQ(MainFormCaptionText(1234, "2024-05-01", "Views/Contest", "", "DL1ABC"),
            QStringLiteral("Zelqo3 (build 1234 at 2024-05-01) [Views/Contest] DL1ABC"));

  TMainFormCaption caption;
  QString shown;
  QObject::connect(&caption, &TMainFormCaption::CaptionChanged, [&shown](const QString& Text) { shown = Text; });
  caption.SetProfile(QStringLiteral("Portable"));
  // The caption object uses the real build number and date, so only the fixed parts around them
  // are compared.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Zelqo3 (build "))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral(" <Portable>"))) << shown.toStdString();
}

}  // namespace
