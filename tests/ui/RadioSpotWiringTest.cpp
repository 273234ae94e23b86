// The radio, spot and decoder hooks as Zelqo3's registration sets them: a
// typed call follows the radio (rigctld) into a local spot, the radio-control
// keys step the transmit frequency, the spot machine's solar indices are shown
// and reach the next QSO and its clears and status reach the cluster window, a
// decoder link shows on the main window and the radios and switches to its
// view.

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ThreadHelper.h"
#include "Utils/TimersUnit.h"
#include "app/ActiveCallRegistration.h"
#include "app/ContestRegistration.h"
#include "app/DigitalRegistration.h"
#include "app/RadioHooks.h"
#include "app/SpotHooks.h"
#include "app/TimersRegistration.h"
#include "contest/ContestSession.h"
#include "contest/gui/ContestMainForm.h"
#include "controls/gui/EditQZ.h"
#include "digital/DigitalTerminal.h"
#include "digital/UseExtPrograms.h"
#include "logstore/LogMaintenance.h"
#include "refdata/MapOverlay.h"
#include "refdata/SolarIndex.h"
#include "refdata/gui/MasterDatForm.h"
#include "refdata/gui/PropagationForm.h"
#include "spots/ClusterParsing.h"
#include "spots/SpotMachine.h"
#include "spots/gui/ClusterForm.h"
#include "spots/gui/SpotMachineForm.h"
#include "station/CWModes.h"
#include "station/FreqWindow.h"
#include "station/Macros.h"
#include "station/Trx.h"
#include "station/gui/CWForm.h"
#include "tests/station/CWFakes.h"
#include "tests/support/PanoramaBackEnd.h"
#include "tests/ui/RigctldProgramRun.h"
#include "tests/ui/WiringRuns.h"
#include "ui/EntryRadio.h"
#include "ui/ExtProgChoice.h"
#include "ui/gui/ExtProgMenu.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr int RadioWaitMs = 5000;

}  // namespace

// In DecodesAndSolarWiringTest.cpp: the log store's headers and the spot windows'
// do not go into one unit.
void ExpectNewQSOHasSolarIndex(int SFI, int A, int K);

namespace {

// ---------------------------------------------------------------- radio

class RadioFollowWiring : public TActiveCallProgramRun {
protected:
  void TearDown() override
  {
    TActiveCallProgramRun::TearDown();
    MainFormCaption().disconnect();
  }
  // Zelqo3 on Hamlib, tuned to FreqHz.
  void StartOn(quint64 FreqHz)
  {
    Start();
    ASSERT_NE(QSOEntryForm(), nullptr);
    QSOEntryForm()->RadioMenuItem(QStringLiteral("Hamlib"))->trigger();
    TuneTo(FreqHz);
  }
  void TuneTo(quint64 FreqHz)
  {
    FRigctld.Rigctl({QStringLiteral("F"), QString::number(FreqHz)});
    ASSERT_TRUE(WaitForCondition(RadioWaitMs, [FreqHz] { return ActiveEntryRadio().RxFreqHz == FreqHz; }))
        << ActiveEntryRadio().RxFreqHz;
  }
  // The dummy rig cannot tell whether it transmits, so its reports always
  // carry an unknown transmit state, which holds the reactions back; this is
  // the report of a radio known to receive.
  static void ReportReceiving()
  {
    TTrxData* radio = Trx()->Active();
    emit radio->DataChanged(radio, tdcFreqRx);
  }
  QString RigFreq() { return FRigctld.Rigctl({QStringLiteral("f")}).value(0); }
};

// With the program's spot machine, whose store the local spots reach.
class RadioFollowSpotWiring : public RadioFollowWiring {
protected:
  void SetUp() override
  {
    RadioFollowWiring::SetUp();
    RegisterSpotMachine(FData, LogBase);
    FSteps.RealSpotServer = true;
    FProgramLinks.SpotMachine = &FSpotMachineLinks;
  }
  // The local spots of the spot machine's store, as "call frequency".
  static QStringList LocalSpots()
  {
    QStringList spots;
    const TSpotsCall& store = SpotMachineForm()->Machine().SpotsData;
    for (int i = 0; i < store.Count(); ++i) {
      const TSpot spot = store.GetSortFreqSpotsList(i);
      if (spot.SpotSource == ssLocalSpot) {
        spots << QStringLiteral("%1 %2").arg(spot.GetDXCall()).arg(spot.Freq);
      }
    }
    return spots;
  }
  // Waits as long as a local spot takes to reach the store.
  static QStringList LocalSpotsAfterWait()
  {
    SleepWithMessages(LocalSpotWaitMs);
    return LocalSpots();
  }
  static constexpr int LocalSpotWaitMs = 3000;

  TProgramSpotMachineLinks FSpotMachineLinks;
};

TEST_F(RadioFollowSpotWiring, ATypedCallBecomesALocalSpotOnceTheRadioMovesOnButASpotsCallDoesNot)
{
  StartOn(14025000);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(SpotMachineForm(), nullptr);
  TQSOEntryForm* entry = QSOEntryForm();
  entry->SetChecked(QStringLiteral("AutoInsertCallToSpotMenu"), true);
  entry->CallEdit->setFocus();
  QTest::keyClicks(entry->CallEdit, QStringLiteral("DL1ABC"));
  EXPECT_EQ(ActiveCall().GetQSOEntryCall(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(ActiveCall().QSOEntryCallFreq(), 14025000u);

  // Within the tune tolerance (300 Hz) the call stays where it is.
  TuneTo(14025200);
  ReportReceiving();
  EXPECT_TRUE(LocalSpotsAfterWait().isEmpty()) << LocalSpots().join(u',').toStdString();
  // Further away it is left behind as a spot where it was typed.
  TuneTo(14026000);
  ReportReceiving();
  EXPECT_TRUE(WaitForCondition(LocalSpotWaitMs, [] { return !LocalSpots().isEmpty(); }));
  EXPECT_EQ(LocalSpots(), QStringList{QStringLiteral("DL1ABC 14025000")});

  // A call taken from a spot is never spotted again.
  ActiveCall().SetQSOEntryCallData(QStringLiteral("VP8LP"), 14026000, false, true);
  EXPECT_EQ(entry->CallEdit->Text(), QStringLiteral("VP8LP"));
  TuneTo(14030000);
  ReportReceiving();
  EXPECT_EQ(LocalSpotsAfterWait().size(), 1) << LocalSpots().join(u',').toStdString();
}

// Without a contest window, the entry's own item clears a call the radio
// moved away from.
TEST_F(RadioFollowWiring, TheEntrysAutoClearItemClearsTheCallWhenTheRadioMovesOn)
{
  StartOn(14025000);
  ASSERT_FALSE(HasFatalFailure());
  TQSOEntryForm* entry = QSOEntryForm();
  entry->SetChecked(QStringLiteral("AutoClearCallFieldMenu"), true);
  entry->CallEdit->setFocus();
  QTest::keyClicks(entry->CallEdit, QStringLiteral("DL1ABC"));
  TuneTo(14025200);
  ReportReceiving();
  EXPECT_EQ(entry->CallEdit->Text(), QStringLiteral("DL1ABC"));
  TuneTo(14026000);
  ReportReceiving();
  EXPECT_TRUE(entry->CallEdit->Text().isEmpty());
}

TEST_F(RadioFollowWiring, TheRadioControlKeysStepTheTransmitFrequency)
{
  StartOn(7010000);
  ASSERT_FALSE(HasFatalFailure());
  // The program's answers, with the modifier keys the test holds.
  struct THeldKeys : TProgramTimersQuestions {
    int ModifierKeys() const override { return Keys; }
    int Keys = 0;
  } questions;
  TTimersZelqo timers;
  ConnectProgramTimers(timers);
  timers.SetQuestions(&questions);
  timers.TrxControlTag = 500;
  // The right Alt key raises the frequency by the step, the left one lowers it.
  int& keys = questions.Keys;
  keys = 0x20;
  timers.TrxControlTimerTimer();
  EXPECT_TRUE(WaitForCondition(RadioWaitMs, [this] { return RigFreq() == QStringLiteral("7010500"); }))
      << RigFreq().toStdString();
  keys = 0x10;
  const quint64 before = questions.TxFreq();
  timers.TrxControlTimerTimer();
  EXPECT_TRUE(WaitForCondition(RadioWaitMs, [this, before] { return RigFreq() == QString::number(before - 500); }))
      << RigFreq().toStdString();
}

// While the contest window is open its call field is the entry call: put
// there, taken at the radio's frequency when typed, and cleared once the
// radio moves on; the window's "Auto insert call to spot" is offered.
class ContestFollowWiring : public RadioFollowWiring {
protected:
  void SetUp() override
  {
    RadioFollowWiring::SetUp();
    RegisterContestWindow();
  }
  void TearDown() override
  {
    RadioFollowWiring::TearDown();
    ForgetContestWindow();
  }
};

TEST_F(ContestFollowWiring, TheContestCallIsTheEntryCallAndIsClearedWhenTheRadioMovesOn)
{
  StartOn(14025000);
  ASSERT_FALSE(HasFatalFailure());
  FForm->WindowMenuClick(QStringLiteral("ContestMainMenu"));
  TContestMainForm* contest = OpenContestForm();
  ASSERT_NE(contest, nullptr);
  EXPECT_TRUE(contest->AutoInsertCallToSpotMenu->isEnabled());

  ActiveCall().SetQSOEntryCall(QStringLiteral("DL1ABC"));
  EXPECT_EQ(contest->CallContestEdit->text(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(contest->CallContestEdit->selectedText(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(ActiveCall().GetQSOEntryCall(), QStringLiteral("DL1ABC"));

  // The operator's call.
  contest->CallContestEdit->setText(QStringLiteral("K1ABC"));
  EXPECT_EQ(ActiveCall().QSOEntryCallFreq(), 14025000u);
  EXPECT_FALSE(ActiveCall().QSOEntryCallFromSpot());
  contest->AutoClearCallFieldMenu->setChecked(true);
  TuneTo(14025200);
  ReportReceiving();
  EXPECT_EQ(contest->CallContestEdit->text(), QStringLiteral("K1ABC"));
  TuneTo(14026000);
  ReportReceiving();
  EXPECT_TRUE(contest->CallContestEdit->text().isEmpty());
  EXPECT_TRUE(ActiveCall().GetQSOEntryCall().isEmpty());
}

// ---------------------------------------------------------------- active call

// The active call's reach into the grid, the partial-call window, the
// radio's band and the start-up window, as Zelqo3 registers it.
class ActiveCallWiring : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    RegisterActiveCallAndTimers();
    Start();
  }
  void TearDown() override
  {
    TProgramRun::TearDown();
    ActiveCall().disconnect();
    ActiveCall().SetSources(nullptr);
    ForgetProgramTimers();
    SetTimersZelqo(nullptr);
    MainFormCaption().disconnect();
  }
};

TEST_F(ActiveCallWiring, TheEmptyCallClearsTheGridInfoAndThePartialCallsThatPauseWhileTheCallIsHandedOn)
{
  TActiveCall& call = ActiveCall();
  // The entry radio's band (14 MHz until a radio tells otherwise).
  EXPECT_EQ(call.RadioBandADIF(), QStringLiteral("20M"));

  auto* info = FForm->findChild<QLabel*>(QStringLiteral("InfoPanel"));
  ASSERT_NE(info, nullptr);
  info->setText(QStringLiteral("Prefix: VP8"));
  emit call.ClearGridInfoAsked();
  EXPECT_TRUE(info->text().isEmpty());
  emit call.RefreshGridInfoAsked();

  FForm->WindowMenuClick(QStringLiteral("MasterDatMenu"));
  auto* partial = dynamic_cast<TMasterDatForm*>(FForm->FormVariable(QStringLiteral("MasterDat")).data());
  ASSERT_NE(partial, nullptr);
  partial->SetEntries({QStringLiteral("DL1ABC"), QStringLiteral("DL1ABD")});
  emit call.ClearPartialCallWindowAsked();
  EXPECT_TRUE(partial->CallsArray.empty());

  // A search that was due runs once the call has been handed on; none is
  // started when none was due.
  partial->SearchInLogsTimer.start();
  emit call.PausePartialCallSearchAsked(true);
  EXPECT_FALSE(partial->SearchInLogsTimer.isActive());
  emit call.PausePartialCallSearchAsked(false);
  EXPECT_TRUE(partial->SearchInLogsTimer.isActive());
  partial->SearchInLogsTimer.stop();
  emit call.PausePartialCallSearchAsked(true);
  emit call.PausePartialCallSearchAsked(false);
  EXPECT_FALSE(partial->SearchInLogsTimer.isActive());

  // A call taken ends the CW window's automatic CQ (no radio: the CW group).
  TFakeCWFormPeer peer;
  TCWForm cw(peer);
  cw.SetAutoCQ(true);
  emit call.StopAutoCQAsked();
  EXPECT_FALSE(cw.AutoCQ());

  ASSERT_NE(TimersZelqo(), nullptr);
  emit TimersZelqo()->WaitLine(QStringLiteral("Free queue internet search"));
  EXPECT_TRUE(FSequence.contains(QStringLiteral("STEP Free queue internet search")));
}

// ---------------------------------------------------------------- spots

class SpotMachineWiring : public TSpotWiringRun {
protected:
  void SetUp() override
  {
    TSpotWiringRun::SetUp();
    ResetSolarIndex();
    Start();
    ASSERT_NE(SpotMachineForm(), nullptr);
  }
  void TearDown() override
  {
    FCluster.reset();
    TSpotWiringRun::TearDown();
    ResetSolarIndex();
  }
  TSpotMachine& Machine() { return SpotMachineForm()->Machine(); }

  std::unique_ptr<TClusterForm> FCluster;
};

TEST_F(SpotMachineWiring, AWWVAnnouncementIsShownAndGoesIntoTheNextQSO)
{
  // None known yet: a new QSO holds 0s.
  ExpectNewQSOHasSolarIndex(0, 0, 0);
  TPropagationForm window(nullptr);
  emit Machine().SolarIndexesReceived(152, 8, 2.5, QStringLiteral("WWV de W1AW"));
  EXPECT_EQ(window.SunIndexLabel->text(), QStringLiteral("SFI=152 A=8 K=2.5"));
  EXPECT_EQ(SolarIndex().FUpdatedBy, QStringLiteral("WWV de W1AW"));
  // K is written rounded, a half to the even number.
  ExpectNewQSOHasSolarIndex(152, 8, 2);

  // A line with an index missing changes nothing.
  emit Machine().SolarIndexesReceived(160, -1, 3, QStringLiteral("WCY"));
  EXPECT_EQ(SolarIndex().FSFI, 152);
}

// A panorama that records the spots it is sent.
class TSpotRecordingBackEnd final : public TPanoramaBackEnd {
public:
  explicit TSpotRecordingBackEnd(QStringList& Spots) : FSpots(Spots) {}
  TDXSpotColours DXSpotColours() const override { return {0x00FF00, 0x0000FF, 0, 0}; }
  void SendDXSpot(const QString& Call, const QString& Mode, quint64 FreqHz, quint32 Colour,
                  const QString& Text) override
  {
    FSpots
        << QStringLiteral("%1 %2 %3 %4 %5").arg(Call, Mode).arg(FreqHz).arg(Colour, 6, 16, QLatin1Char('0')).arg(Text);
  }

private:
  QStringList& FSpots;
};

// A new spot reaches a radio whose panorama shows spots through the back-end
// interface, in that back end's colour for the spot's status.
TEST_F(SpotMachineWiring, ANewSpotReachesAPanoramaThroughTheBackEnd)
{
  // The main form's radio pair.
  ASSERT_NE(Trx(), nullptr);
  QStringList spots;
  Trx()->GetData(1)->OpenRadio(std::make_unique<TSpotRecordingBackEnd>(spots));
  TSpot spot;
  spot.SetDXCall(QStringLiteral("DL1ABC"));
  spot.SetMode(QStringLiteral("CW"));
  spot.SetInfo(QStringLiteral("TEST"));
  spot.Freq = 14025000;
  spot.CountryStatus = 0x2000;  // a new country
  emit Machine().NewGeneralSpot(spot);
  EXPECT_TRUE(WaitForCondition(5000, [&spots] { return !spots.isEmpty(); }));
  EXPECT_EQ(spots, QStringList{"DL1ABC CW 14025000 00ff00 TEST"});
}

TEST_F(SpotMachineWiring, StationsThatSpottedTheOwnCallReachTheMaps)
{
  const int before = ShowCallToCallOnMaps().WhoSpotMy.Count();
  emit Machine().OwnCallSpotted(QStringLiteral("G4ABC"));
  ASSERT_EQ(ShowCallToCallOnMaps().WhoSpotMy.Count(), before + 1);
  EXPECT_EQ(ShowCallToCallOnMaps().WhoSpotMy.GetValue(before).CallData.Call, QStringLiteral("G4ABC"));
  ShowCallToCallOnMaps().ClearWhoSpotMy();
}

TEST_F(SpotMachineWiring, TheClusterWindowFollowsClearsStatusAndConnections)
{
  TClusterFormContext context;
  context.Machine = &Machine();
  context.MainIni = FForm->MainIni();
  FCluster = std::make_unique<TClusterForm>(context);
  FCluster->show();
  FCluster->TelnetMemos[0]->SetText(QStringLiteral("DX de G4ABC: 14025.0 VP8LP"));
  FCluster->AnnounceMemo->SetText(QStringLiteral("To ALL de W1AW: test"));

  Machine().StatusBarWrite(QStringLiteral("12 spots"));
  EXPECT_EQ(FCluster->SpotsStatusPanel->text(), QStringLiteral("12 spots"));

  Machine().ClearSpots();
  EXPECT_TRUE(FCluster->TelnetMemos[0]->Text().isEmpty());
  EXPECT_TRUE(FCluster->AnnounceMemo->Text().isEmpty());
  EXPECT_EQ(FCluster->ClusterTable->rowCount(), 0);
  Machine().ClearAlarmSpots();
  EXPECT_EQ(FCluster->AlarmsTable->rowCount(), 0);

  // A connection's change renews the caption of the page shown.
  FCluster->PageControl->setCurrentIndex(0);
  FCluster->SetCaption(QStringLiteral("stale"));
  emit Machine().ConnectionsChanged();
  EXPECT_TRUE(FCluster->Caption().startsWith(FCluster->PageControl->tabText(0))) << FCluster->Caption().toStdString();
}

// ---------------------------------------------------------------- decoder link

class LinkStateWiring : public TDecoderLinkRun {
protected:
  void SetUp() override
  {
    TDecoderLinkRun::SetUp();
    WriteMainSetting(FData, "WSJT", "ViewName", "FT8");
    QDir().mkpath(FData + QStringLiteral("/INI/Views/GeneralViews/FT8"));
    StartWithLinks();
  }
  QAction* Item(const char* Name) const { return FForm->findChild<QAction*>(QLatin1String(Name)); }
};

TEST_F(LinkStateWiring, ALinkInUseShowsOnTheMainWindowTellsTheRadiosAndOpensItsView)
{
  const TProgramRadioQuestions radios;
  EXPECT_FALSE(radios.UseExternalProgram());
  EXPECT_FALSE(radios.ExtProgIsDigital());
  Item("UseWSJT2Menu")->trigger();
  ASSERT_NE(ActiveExtProg(), nullptr);
  EXPECT_TRUE(Item("StartStopUseExtProgMenu")->isChecked());
  EXPECT_EQ(Item("StartStopUseExtProgMenu")->text(),
            QStringLiteral("External program used. Stop use External program"));
  const auto* button = FForm->findChild<QToolButton*>(QStringLiteral("UseExtProgsButton"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isChecked());
  EXPECT_EQ(button->toolTip(), Item("UseWSJTMenu")->text().remove(u'&'));
  EXPECT_TRUE(radios.UseExternalProgram());
  EXPECT_TRUE(radios.ExtProgIsDigital());

  // The link's own view is applied once it runs, and the link goes on.
  EXPECT_TRUE(WaitForCondition(10000, [] { return CurrentView.FName == QStringLiteral("FT8"); }))
      << CurrentView.FName.toStdString();
  EXPECT_NE(ActiveExtProg(), nullptr);

  Item("StartStopUseExtProgMenu")->trigger();
  EXPECT_EQ(ActiveExtProg(), nullptr);
  EXPECT_EQ(Item("StartStopUseExtProgMenu")->text(), QStringLiteral("Use External program"));
  EXPECT_FALSE(radios.UseExternalProgram());
  EXPECT_FALSE(radios.ExtProgIsDigital());
}

}  // namespace
