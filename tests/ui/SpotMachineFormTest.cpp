// The spot machine window and its place in Zelqo3: the set-up commands its
// "Save" sends, its controls shown whole, the favourite spots kept across
// runs and a damaged favourites file moved aside with a message; and the
// whole program starting ClusterRelay beside itself, offering "Spot machine
// setup" and ending ClusterRelay when it closes.

#include "Utils/NeighbourServices.h"
#include "Utils/RunUtils.h"
#include "app/SpotHooks.h"
#include "logstore/LogMaintenance.h"
#include "spots/FavoriteSpots.h"
#include "spots/gui/SpotMachineForm.h"
#include "tests/spots/SpotIntakeTest.h"
#include "tests/spotserver/SpotServerTestSupport.h"
#include "tests/ui/MainFormFixture.h"
#include "tests/ui/WiringRuns.h"
#include "ui/EntryRadio.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class SpotMachineFormTest : public TSpotMachineTest {
protected:
  std::unique_ptr<TSpotMachineForm> NewForm()
  {
    auto machine =
        std::make_unique<TSpotMachine>(Data, Data + QStringLiteral("ClusterRelay"), *FSettings, *FMainIni, FQuestions);
    QObject::connect(machine.get(), &TSpotMachine::SpotServerCommand, machine.get(),
                     [this](const QString& Command) { FCommands << Command; });
    return std::make_unique<TSpotMachineForm>(std::move(machine));
  }

  QStringList FCommands;
};

TEST_F(SpotMachineFormTest, SaveSendsTheSetupOfEverySource)
{
  const std::unique_ptr<TSpotMachineForm> form = NewForm();
  form->show();
  form->findChild<QCheckBox*>(QStringLiteral("Telnet2_UseCheckBox"))->setChecked(true);
  form->findChild<QCheckBox*>(QStringLiteral("Telnet2_AutoLoginCheckBox"))->setChecked(false);
  form->findChild<QComboBox*>(QStringLiteral("Telnet2_LoginSuffixComboBox"))->setCurrentText(QStringLiteral("3"));
  form->findChild<QComboBox*>(QStringLiteral("WWWCluster_ShowSpotsComboBox"))->setCurrentIndex(gstAlarmed);
  form->SaveButtonClick();
  EXPECT_EQ(FCommands, QStringList({"INIPATH=", "SETUP_TELNET=1\n-1\n\n0", "SETUP_TELNET=2\n0\n3\n0",
                                    "SETUP_TELNET=3\n-1\n\n0", "SETUP_WWWCLUSTER=0\n0\n1"}));
  EXPECT_EQ(SpotSources[4].Settings()->FGetSpotType, gstAlarmed);
  const std::unique_ptr<TQZIniFile> file = form->Machine().CreateMachineSetupFile();
  EXPECT_TRUE(file->ReadBool(QStringLiteral("SpotMachineForm"), QStringLiteral("Telnet2_Use"), false));
  EXPECT_EQ(file->ReadString(QStringLiteral("SpotMachineForm"), QStringLiteral("Telnet2_LoginSuffix"), QString()),
            QStringLiteral("3"));
}

TEST_F(SpotMachineFormTest, EveryControlShowsWhole)
{
  const std::unique_ptr<TSpotMachineForm> form = NewForm();
  form->show();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Spot Machine"));
  EXPECT_GE(form->width(), 650);
  EXPECT_GE(form->height(), 415);
  for (const QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
    if (button->isVisibleTo(form.get())) {
      EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->objectName().toStdString();
    }
  }
  // The window opens the setup dialogs of the sources itself.
  EXPECT_TRUE(form->findChild<QAbstractButton*>(QStringLiteral("Telnet_EditAddressButton"))->isEnabled());
  EXPECT_TRUE(form->findChild<QAbstractButton*>(QStringLiteral("SaveButton"))->isEnabled());
}

TEST_F(SpotMachineFormTest, FavouritesKeptAndADamagedFileMovedAside)
{
  {
    const std::unique_ptr<TSpotMachineForm> form = NewForm();
    TVolgaTable& table = form->FavoriteSpotsTable();
    table.Append();
    table.FieldByName(QStringLiteral("Call"))->SetAsString(QStringLiteral("VP8LP"));
    table.FieldByName(QStringLiteral("Freq"))->SetValue(qint64(14025000));
    table.Post();
  }
  {
    const std::unique_ptr<TSpotMachineForm> form = NewForm();
    ASSERT_EQ(form->FavoriteSpotsTable().RecordCount(), 1);
    EXPECT_EQ(form->FavoriteSpotsTable().FieldByName(QStringLiteral("Call"))->AsString(), QStringLiteral("VP8LP"));
  }
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  QFile damaged(FavoriteSpotsFile(Data));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write("not a table at all");
  damaged.close();
  {
    const std::unique_ptr<TSpotMachineForm> form = NewForm();
    EXPECT_TRUE(form->FavoriteSpotsTable().Active());
    EXPECT_EQ(form->FavoriteSpotsTable().RecordCount(), 0);
  }
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("FavoriteSpots.qz.bad")));
  QFile aside(FavoriteSpotsFile(Data) + QStringLiteral(".bad"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), QByteArray("not a table at all"));
}

// Zelqo3 with the spot wiring: ClusterRelay beside it from start-up, the
// setup item enabled, ClusterRelay ended at close.
class SpotWiring : public TSpotWiringRun {};

TEST_F(SpotWiring, ClusterRelayLivesAsLongAsTheProgram)
{
  EXPECT_FALSE(IsProgramRunning(FRelay, true));
  Start();
  EXPECT_TRUE(IsProgramRunning(FRelay, true));
  ASSERT_NE(SpotMachineForm(), nullptr);
  EXPECT_FALSE(SpotMachineForm()->isVisible());
  const QAction* item = FForm->findChild<QAction*>(QStringLiteral("SpotMachineSetupMenu"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_EQ(item->text(), QStringLiteral("Spot machine setup"));
  Stop();
  EXPECT_EQ(SpotMachineForm(), nullptr);
  EXPECT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return !IsProgramRunning(FRelay, true); }));
}

TEST_F(SpotWiring, AClusterConnectedAtTheEndConnectsAgainAtTheNextStart)
{
  TClusterFakePeer cluster;
  // The program's timers run while the fake is watched.
  const auto seen = [&cluster](const char* Report) {
    return WaitForCondition(IntakeWaitMs,
                            [&cluster, Report] { return !cluster.WaitFor(QLatin1String(Report), 10).isNull(); });
  };
  WriteTelnetServers(FData + u'/', 1, {{QStringLiteral("127.0.0.1"), cluster.Port, true}});
  WriteMainSetting(FData, QStringLiteral("MainSetup"), QStringLiteral("Call"), QStringLiteral("DL1XYZ"));
  Start();
  ASSERT_NE(SpotMachineForm(), nullptr);
  // Connected by the operator (the cluster window's Alt+C), no tick set.
  SpotMachineForm()->Machine().Connect(1);
  ASSERT_TRUE(seen("CONNECTED"));
  Stop();
  ASSERT_TRUE(seen("CLOSED"));
  Start();
  ASSERT_TRUE(seen("CONNECTED"));

  // Disconnected at the end, it stays so.
  SpotMachineForm()->Machine().Disconnect(1);
  ASSERT_TRUE(seen("CLOSED"));
  Stop();
  Start();
  EXPECT_FALSE(
      WaitForCondition(2000, [&cluster] { return !cluster.WaitFor(QStringLiteral("CONNECTED"), 10).isNull(); }));
}

TEST_F(SpotMachineFormTest, TheSkimmerMenusChoicesAreTold)
{
  const std::unique_ptr<TSpotMachineForm> form = NewForm();
  form->Machine().SkimmerCall = QStringLiteral("DL1ABC");
  form->Machine().SkimmerFreq = 14025000;
  const QSignalSpy spots(form.get(), &TSpotMachineForm::SkimmerSpotChosen);
  const QSignalSpy texts(form.get(), &TSpotMachineForm::SkimmerTextChosen);
  form->findChild<QAction*>(QStringLiteral("Call"))->trigger();
  form->findChild<QAction*>(QStringLiteral("QTHMenu"))->trigger();
  ASSERT_EQ(spots.count(), 1);
  EXPECT_EQ(spots[0][0].toString(), QStringLiteral("DL1ABC"));
  EXPECT_EQ(spots[0][1].value<quint64>(), 14025000u);
  ASSERT_EQ(texts.count(), 1);
  EXPECT_EQ(texts[0], (QVariantList{QStringLiteral("QTH"), QStringLiteral("DL1ABC")}));
}

}  // namespace
