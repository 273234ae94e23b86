// The road of a spot through the real programs: ClusterRelay started by the
// main program's spot-server link, connected by the spot machine's commands
// to the cluster fake on a loopback port, its spot file taken in by the
// intake into the stores, and the spot XML caught on loopback; stopping the
// link ends ClusterRelay, and starting it again replaces the running copy.

#include "ui/SpotServerLink.h"

#include "Utils/GlobalTypes.h"
#include "tests/ui/ClusterRelayFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A live cluster line of the length ClusterRelay takes.
QByteArray LiveLine(const QByteArray& Call, const QByteArray& KHz)
{
  return ("DX de G4ABC:     " + KHz + "  " + Call + "  cq").leftJustified(65, ' ') + "1758Z\\r\\n";
}

class SpotServerLinkTest : public TClusterRelayMachineTest {};

TEST_F(SpotServerLinkTest, ClusterSpotReachesTheStoresAndTheXML)
{
  TClusterFakePeer cluster;
  ASSERT_NO_FATAL_FAILURE(StartRelayWithCluster(cluster.Port, 1));
  StartIntake();
  ASSERT_FALSE(cluster.WaitFor(QStringLiteral("CONNECTED")).isNull());
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("LINE DL1XYZ")).isNull());

  cluster.Command("SEND " + LiveLine("VP8LP", "14025.0") + LiveLine("K1ABC", "7012.5"));
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return FMachine->SpotsData.Count() == 2; }));
  EXPECT_EQ(Calls(FMachine->SpotsData), QStringList({"K1ABC", "VP8LP"}));
  // No log statistics: every country is new, which raises the alarm.
  EXPECT_EQ(Calls(FMachine->AlarmSpotsData), QStringList({"K1ABC", "VP8LP"}));
  const TSpot spot = FMachine->SpotsData.GetSortFreqSpotsList(1);
  EXPECT_EQ(spot.GetBandADIF(), QStringLiteral("20M"));
  EXPECT_NE(spot.CountryStatus & 0x2000, 0u);
  const QByteArray first = FXML.Receive();
  const QByteArray second = FXML.Receive();
  EXPECT_TRUE(first.contains("<dxcall>VP8LP</dxcall>")) << first.constData();
  EXPECT_TRUE(first.contains("<frequency>14025.00</frequency>")) << first.constData();
  EXPECT_TRUE(second.contains("<dxcall>K1ABC</dxcall>")) << second.constData();
  EXPECT_TRUE(WaitForCondition(
      IntakeWaitMs, [this] { return FMachine->TelnetTexts[0].Text().contains(QStringLiteral("DX de G4ABC")); }));

  // Starting again replaces the running copy; stopping ends it.
  const quint32 first_pid = FindProcessByExeName(FLink->SpotServerPath(), true);
  ASSERT_NE(first_pid, 0u);
  FMachine->CloseConnect();
  FLink->LoadSpotServer(Data);
  const quint32 second_pid = FindProcessByExeName(FLink->SpotServerPath(), true);
  EXPECT_NE(second_pid, 0u);
  EXPECT_NE(second_pid, first_pid);
  ASSERT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return FLink->Channel()->RemoteHandle() != 0; }));
  FLink->DeinitSpotServer();
  EXPECT_TRUE(WaitForCondition(IntakeWaitMs, [this] { return !RelayRunning(); }));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(SpotServerLinkTest, SkimmerAnswersByFieldCount)
{
  QStringList calls;
  TSpotServerLink& link = *FLink;
  QObject::connect(&link, &TSpotServerLink::SkimmerSpotReceived, &link,
                   [&](const QString& Call, quint64 Freq) { calls << "set " + Call + ' ' + QString::number(Freq); });
  QObject::connect(&link, &TSpotServerLink::SkimmerSpotInsertAsked, &link,
                   [&](const QString& Call, quint64) { calls << "insert " + Call; });
  QObject::connect(&link, &TSpotServerLink::SkimmerMenuAsked, &link,
                   [&](const QString& Call, quint64, const QPoint& At) {
                     calls << QStringLiteral("menu %1 %2,%3").arg(Call).arg(At.x()).arg(At.y());
                   });
  QObject::connect(&link, &TSpotServerLink::WWWSpotCountReceived, &link,
                   [&](const QString& Text) { calls << "www [" + Text + ']'; });
  QSignalSpy inserts(&link, &TSpotServerLink::SkimmerSpotInsertAsked);
  const struct {
    const char* Answer;
    bool EntryEmpty;
    QStringList Expected;
  } cases[] = {
      {"SKIMMER:1:K1ABC:14025300", false, {"set K1ABC 14025300", "insert K1ABC"}},
      {"SKIMMER:2:K1ABC:14025300", false, {"set K1ABC 14025300"}},
      {"SKIMMER:2:K1ABC:14025300", true, {"set K1ABC 14025300", "insert K1ABC"}},
      {"SKIMMER:3:K1ABC:14025300", true, {"set K1ABC 14025300"}},
      {"SKIMMER:10:20:K1ABC:7012500", false, {"set K1ABC 7012500", "menu K1ABC 10,20"}},
      {"SKIMMER:K1ABC:14025300", true, {}},
      {"SKIMMER:1:2:3:K1ABC:14025300", true, {}},
      {"WWWSpotCount:", false, {"www []"}},
      {"WWWSpotCount:12 spots", false, {"www [12 spots]"}},
      {"HELLO", false, {}},
  };
  for (const auto& c : cases) {
    calls.clear();
    inserts.clear();
    // The QSO entry holds a call or none.
    ActiveCall().SetQSOEntryCall(c.EntryEmpty ? QString() : QStringLiteral("DL1XYZ"));
    FLink->ClusterRelayReadEvent(QString::fromLatin1(c.Answer));
    EXPECT_EQ(calls, c.Expected) << c.Answer;
    if (!inserts.isEmpty()) {
      EXPECT_EQ(inserts.first().at(1).toULongLong(), QString::fromLatin1(c.Answer).section(u':', -1).toULongLong());
    }
  }
  ActiveCall().SetQSOEntryCall(QString());
}

}  // namespace
