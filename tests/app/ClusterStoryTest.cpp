// A local DX cluster node (the cluster fake on a loopback port) set as the
// program's first telnet cluster: the real ClusterRelay started by Zelqo3
// logs in with the own call, a spot it sends reaches the cluster window and
// the band map, and a WWV line becomes the solar index the program shows
// and writes into the next QSO.

#include "Utils/IniFile.h"
#include "spots/SpotMachine.h"
#include "tests/app/ZelqoProgram.h"
#include "tests/spotserver/SpotServerTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A live cluster line of the length ClusterRelay takes, with the fake's
// escapes.
QByteArray LiveLine(const QByteArray& Call, const QByteArray& KHz)
{
  return ("DX de G4ABC:     " + KHz + "  " + Call + "  cq").leftJustified(65, ' ') + "1758Z\\r\\n";
}

class AppCluster : public testing::Test {
protected:
  // The program started with the cluster fake as telnet cluster 1, logged
  // in there with the own call.
  void StartLoggedIn()
  {
    WriteTelnetServers(FProgram.DataFolder() + u'/', 1, {{QStringLiteral("127.0.0.1"), FCluster.Port, true}});
    TQZIniFile machine(FProgram.DataFolder() + QStringLiteral("/INI/SpotServer/SpotMachine.ini"));
    machine.WriteBool(SpotMachineSection, TelnetSettingKey(1, "Use"), true);
    ASSERT_TRUE(machine.SaveAnyWay());
    ASSERT_TRUE(FProgram.Start());
    ASSERT_FALSE(FCluster.WaitFor(QStringLiteral("CONNECTED")).isNull()) << "ClusterRelay never connected";
    ASSERT_FALSE(FCluster.WaitFor(QStringLiteral("LINE ") + TZelqoProgram::OwnCall).isNull())
        << "no login with the own call; the node heard:\n"
        << FCluster.Reports().join(u'\n').toStdString();
  }

  TClusterFakePeer FCluster;
  TZelqoProgram FProgram;
};

}  // namespace

TEST_F(AppCluster, ASpotReachesTheClusterWindowAndTheBandMap)
{
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn());
  ASSERT_TRUE(FProgram.Command(QStringLiteral("menu ClusterMenu")));
  ASSERT_TRUE(FProgram.Command(QStringLiteral("wait ClusterForm 60000")));
  ASSERT_TRUE(FProgram.Command(QStringLiteral("menu BandmapMenu")));
  ASSERT_TRUE(FProgram.Command(QStringLiteral("wait BandMapForm 60000")));

  FCluster.Command("SEND " + LiveLine("VP8LP", "14025.0"));
  EXPECT_TRUE(FProgram.WaitForTextContaining(QStringLiteral("ClusterForm/ClusterGrid"), QStringLiteral("VP8LP")));
  // The spot's row: its frequency and band.
  const QStringList rows = FProgram.Ask(QStringLiteral("text ClusterForm/ClusterGrid")).split(u'\n');
  const QString row = rows.filter(QRegularExpression(QStringLiteral("^VP8LP\t"))).value(0);
  EXPECT_TRUE(row.contains(QStringLiteral("\t14.0250\t"))) << row.toStdString();
  EXPECT_TRUE(row.contains(QStringLiteral("\t20M\t"))) << row.toStdString() << FProgram.ProgramLogs().toStdString();
  // The band map draws its spots into its own picture, which Qt alone cannot
  // read: that the window is up and the program still answers is what is
  // checked of it here.
  EXPECT_TRUE(FProgram.Command(QStringLiteral("exists BandMapForm")));
  EXPECT_TRUE(FProgram.Stop());
}

TEST_F(AppCluster, AWWVLineIsTheSolarIndexShownAndSavedWithTheNextQSO)
{
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn());
  ASSERT_TRUE(FProgram.Command(QStringLiteral("menu PropagationMenu")));
  ASSERT_TRUE(FProgram.Command(QStringLiteral("wait PropagationForm 60000")));

  FCluster.Command("SEND WWV de W0MU <18>:   SFI=150, A=5, K=2, No Storms -> No Storms\\r\\n");
  EXPECT_TRUE(FProgram.WaitForTextContaining(QStringLiteral("PropagationForm/SunIndexLabel"),
                                             QStringLiteral("SFI=150 A=5 K=2")));

  ASSERT_TRUE(FProgram.TypeCall(QStringLiteral("K1ABC")));
  EXPECT_TRUE(FProgram.SaveQSO(QStringLiteral("K1ABC")));
  ASSERT_TRUE(FProgram.Stop());

  const QVariantMap qso = FProgram.ReadQSO(QStringLiteral("K1ABC"));
  ASSERT_FALSE(qso.isEmpty()) << "no QSO with K1ABC in the log";
  EXPECT_EQ(qso.value(QStringLiteral("SFIindex")).toInt(), 150);
  EXPECT_EQ(qso.value(QStringLiteral("Aindex")).toInt(), 5);
  EXPECT_EQ(qso.value(QStringLiteral("Kindex")).toInt(), 2);
}
