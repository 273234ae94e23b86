// The spot server as the main program meets it: ClusterRelay started with a
// temporary data folder, driven over the channel whose server end the test
// holds, connected to the cluster fake on a loopback port.

#include "Utils/IPCServerQZ.h"
#include "Utils/IniFile.h"
#include "Utils/ThreadHelper.h"
#include "spots/SpotFiles.h"
#include "tests/spots/SpotTestSupport.h"
#include "tests/spotserver/SpotServerTestSupport.h"
#include "tests/spotserver/WebClusterTestSupport.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 20000;

// Our own copy of the program in the test's program folder, so it finds the
// test's country files there and names its channel after that path.
QString ClusterRelayCopy()
{
  const QString copy = TestProgramFolder() + QStringLiteral("/ClusterRelay");
  if (!QFile::exists(copy)) {
    EXPECT_TRUE(QFile::copy(QStringLiteral(ZELQO_CLUSTER_RELAY), copy));
  }
  return copy;
}

QByteArray FileBytes(const QString& FileName)
{
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList DXCalls(const std::vector<TSpot>& Spots)
{
  QStringList calls;
  for (const TSpot& spot : Spots) {
    calls << spot.GetDXCall();
  }
  return calls;
}

// A live line of exactly Length characters.
QByteArray LiveLineOfLength(const QByteArray& Call, int Length)
{
  return ("DX de G4ABC:     14025.0  " + Call + "  cq").leftJustified(Length - 5, ' ') + "1758Z";
}

class ClusterRelayTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    Data = FFolder.path() + u'/';
    AppState = asRunning;
    // The log database of the band plan, named by the main settings.
    CreateBandPlanLog(Data, QStringLiteral("spots.qzd2"));
    TQZIniFile settings(Data + QStringLiteral("INI/zelqo.ini"));
    settings.WriteString(QStringLiteral("MainSetup"), QStringLiteral("DataBaseName"), QStringLiteral("spots.qzd2"));
    ASSERT_TRUE(settings.SaveAnyWay());
    const QString program = ClusterRelayCopy();
    FServer = std::make_unique<TIPCServerQZ>(IPCChannelName(program));
    FServer->SetOnReadEvent([this](TIPCCustomQZ*, const QString& Text) { Answers << Text; });
    FMutex = OpenSpotFileMutex(program);
    ASSERT_TRUE(FMutex);
    ASSERT_TRUE(FRelay.Start(program, {u'"' + Data + u'"'}, false));
    ASSERT_TRUE(WaitForCondition(WaitMs, [this] { return FServer->RemoteHandle() != 0; }));
  }

  void TearDown() override
  {
    FServer->CloseRemoteApp();
    EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return !FRelay.Running(); }));
    FRelay.Kill();
    FServer.reset();
    AppState = asCreated;
  }

  void Send(const QString& Command) { FServer->WriteString(Command); }

  // Waits until the text file of connection 1 holds Text.
  bool TelnetTextHolds(const QByteArray& Text)
  {
    return WaitForCondition(WaitMs, [&] { return FileBytes(TelnetTextFile(Data, 1)).contains(Text); });
  }

  // Waits for a record of DXCall in the file, then takes the file's records.
  std::vector<TSpot> TakeRecordsUpTo(const QString& FileName, const QString& DXCall)
  {
    const QByteArray call = DXCall.toLatin1();
    EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return FileBytes(FileName).contains(call); }));
    const TSpotFileLock lock(*FMutex, WaitInfinite);
    return ReadAndDeleteSpotFile(FileName);
  }

  QTemporaryDir FFolder;
  QString Data;
  std::unique_ptr<TIPCServerQZ> FServer;
  std::unique_ptr<TNamedMutex> FMutex;
  TChildProcess FRelay;
  QStringList Answers;
};

// The captured session of a real node, replayed: live lines ending in two
// BELs, SH/DX listing lines and CC11 lines, with the station's own call
// spotted and hidden by the filter.
TEST_F(ClusterRelayTest, ReplayedSessionGivesTheRightRecordsAndText)
{
  TClusterFakePeer cluster;
  WriteTelnetServers(Data, 1, {{QStringLiteral("127.0.0.1"), cluster.Port, true}});
  TQZIniFile filter(Data + QStringLiteral("INI/Contest/SpotServer/TelnetSpots.ini"));
  filter.WriteList(QStringLiteral("HideCalls"), QStringLiteral("Calls"), {QStringLiteral("VP8LP")});
  ASSERT_TRUE(filter.SaveAnyWay());
  Send(QStringLiteral("INIPATH=Contest"));
  Send(QStringLiteral("MYCALL=VP8LP"));
  Send(QStringLiteral("RELOAD_GENERAL_SETUP_FILE"));
  Send(QStringLiteral("SETUP_TELNET=1\n-1\n7\n-1"));
  Send(QStringLiteral("CONNECT_TELNET=1\nDL1XYZ"));
  ASSERT_FALSE(cluster.WaitFor(QStringLiteral("CONNECTED")).isNull());
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("LINE DL1XYZ-7")).isNull());

  // DO ECHO is refused and never reaches the text.
  cluster.Command("SEND \\xff\\xfd\\x01");
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("IAC fffc01")).isNull());
  cluster.Command("REPLAY " + TestDataFile("dxcluster/dxspider_session2_spots_shdx_cc11.txt").toLocal8Bit());
  // A live line needs 70 characters; a local skimmer's status query is
  // answered, not filed; a click in the skimmer is reported.
  cluster.Command("SEND " + LiveLineOfLength("K1SHRT", 69) + "\\r\\n" + LiveLineOfLength("K1LONG", 70) + "\\r\\n");
  cluster.Command("SEND DX de G4ABC:   455000.1  XX9XXX       status                        1758Z\\r\\n");
  cluster.Command("SEND To ALL de SKIMMER 1758Z: Clicked on \"K1ABC\" at 14025.3\\r\\n");
  cluster.Command("SEND DX de G4ABC:     14025.0  K1SYNC       cq                            1758Z\\r\\n");

  const std::vector<TSpot> spots = TakeRecordsUpTo(SpotsDataListFile(Data), QStringLiteral("K1SYNC"));
  EXPECT_EQ(DXCalls(spots), QStringList({"OH2BH/P", "ZS6/DL2ABC/MM", "OH2BH/P", "ZS6/DL2ABC/MM", "ZS6/DL2ABC/MM",
                                         "OH2BH/P", "K1LONG", "K1SYNC"}));
  ASSERT_FALSE(spots.empty());
  const TSpot& first = spots.front();
  EXPECT_EQ(first.GetSpotterCall(), QStringLiteral("G4ABC"));
  EXPECT_EQ(first.Freq, 3505500u);
  EXPECT_EQ(first.GetBandADIF(), QStringLiteral("80M"));
  EXPECT_EQ(first.GetMode(), QStringLiteral("CW"));
  EXPECT_EQ(first.GetCountry(), QStringLiteral("OH"));
  EXPECT_EQ(first.SpotSource, 1);
  EXPECT_TRUE(first.Skimmer);
  EXPECT_EQ(spots[4].GetInfo(), QStringLiteral("long comment to see how the"));

  const TSpotFileLock lock(*FMutex, WaitInfinite);
  const std::vector<TSpot> own = ReadAndDeleteSpotFile(MyCallSpotsDataListFile(Data));
  EXPECT_EQ(DXCalls(own), QStringList({"VP8LP", "VP8LP", "VP8LP"}));
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("LINE SKIMMER/STATUS XX9XXX 455000.1 ZELQO")).isNull());
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return Answers.contains("SKIMMER:1:K1ABC:14025300"); }));

  const QByteArray text = FileBytes(TelnetTextFile(Data, 1));
  const QByteArray server = "127.0.0.1:" + QByteArray::number(cluster.Port);
  EXPECT_TRUE(text.startsWith("Try connect to [" + server + "]\nConnected: [" + server + "]\n"));
  EXPECT_TRUE(text.contains("OH2BH/P                                     1758Z\a\a\r\n"));
  EXPECT_TRUE(text.contains("CC11^3505.5^OH2BH/P^"));
  EXPECT_FALSE(text.contains('\xff'));
}

TEST_F(ClusterRelayTest, CommandsReachTheClusterAndWrongOnesAreLogged)
{
  TClusterFakePeer cluster;
  WriteTelnetServers(Data, 2, {{QStringLiteral("127.0.0.1"), cluster.Port, true}});
  Send(QStringLiteral("SETUP_TELNET=2\n-1\n\n0"));
  Send(QStringLiteral("CONNECT_TELNET=2\nG4ABC"));
  ASSERT_FALSE(cluster.WaitFor(QStringLiteral("CONNECTED")).isNull());
  // An empty login suffix logs in with the call alone.
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("LINE G4ABC")).isNull());
  Send(QStringLiteral("TELNETCMD=2\nSH/DX 20"));
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("LINE SH/DX 20")).isNull());

  // Nobody sees a box of the hidden helper: each goes to its log, and a
  // connection outside 1..3 touches nothing.
  Send(QStringLiteral("CONNECT_TELNET=4\nK1ABC"));
  Send(QStringLiteral("SETUP_TELNET=0\n-1\n\n0"));
  Send(QStringLiteral("TELNETCMD=1\nSH/DX"));
  Send(QStringLiteral("DISCONNECT_TELNET=2\n3"));
  Send(QStringLiteral("DISCONNECT_TELNET=x"));
  const QString log = Data + QStringLiteral("Debug/ClusterRelay.log");
  const QList<QByteArray> expected{"Error! Wrong CONNECT_TELNET! (Values[0])", "Error! Wrong SETUP_TELNET! (Values[0])",
                                   "Error! Wrong TELNETCMD (Values[0])!", "Error! Wrong DISCONNECT_TELNET!\n",
                                   "Error! Wrong DISCONNECT_TELNET! (Values[0])"};
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return FileBytes(log).contains(expected.back()); }));
  for (const QByteArray& line : expected) {
    EXPECT_TRUE(FileBytes(log).contains(line)) << line.constData();
  }
  Send(QStringLiteral("DISCONNECT_TELNET=2"));
  EXPECT_FALSE(cluster.WaitFor(QStringLiteral("CLOSED")).isNull());
}

// A refusing server passes the turn to the next one at once; a dropped
// connection is made again after 1 s, the next after 2 s, and while every
// server refuses the pause goes on doubling.
TEST_F(ClusterRelayTest, DroppedConnectionIsMadeAgainWithBackOff)
{
  auto cluster = std::make_unique<TClusterFakePeer>();
  const quint16 refusing = FreeTcpPort();
  const quint16 port = cluster->Port;
  WriteTelnetServers(Data, 1,
                     {{QStringLiteral("127.0.0.1"), refusing, true},
                      {QStringLiteral("127.0.0.9"), refusing, false},
                      {QStringLiteral("127.0.0.1"), port, true}});
  Send(QStringLiteral("CONNECT_TELNET=1\nDL1XYZ"));
  ASSERT_FALSE(cluster->WaitFor(QStringLiteral("CONNECTED")).isNull());
  cluster->Command("DROP");
  ASSERT_FALSE(cluster->WaitFor(QStringLiteral("CONNECTED")).isNull());
  cluster.reset();
  ASSERT_TRUE(TelnetTextHolds("Try reconnect telnet 1 after 8 sec!\n"));

  const QString refused = QStringLiteral("127.0.0.1:%1").arg(refusing);
  const QString served = QStringLiteral("127.0.0.1:%1").arg(port);
  QStringList lines;
  for (const QString& line : QString::fromLatin1(FileBytes(TelnetTextFile(Data, 1))).split(u'\n')) {
    if (line.startsWith("Try") || line.startsWith("Connected") || line.startsWith("Can not") ||
        line.startsWith("Disconnected")) {
      lines << line;
    }
  }
  // The server that worked last is tried first in each new round.
  const QStringList expected{"Try connect to [" + refused + "]",     "Disconnected from server [127.0.0.1]",
                             "Try connect to [" + served + "]",      "Connected: [" + served + "]",
                             "Disconnected from server [127.0.0.1]", "Try reconnect telnet 1",
                             "Try connect to [" + served + "]",      "Connected: [" + served + "]",
                             "Disconnected from server [127.0.0.1]", "Try reconnect telnet 1",
                             "Try connect to [" + served + "]",      "Disconnected from server [127.0.0.1]",
                             "Try connect to [" + refused + "]",     "Disconnected from server [127.0.0.1]",
                             "Can not find working server!",         "Try reconnect telnet 1 after 4 sec!",
                             "Try connect to [" + served + "]",      "Disconnected from server [127.0.0.1]",
                             "Try connect to [" + refused + "]",     "Disconnected from server [127.0.0.1]",
                             "Can not find working server!",         "Try reconnect telnet 1 after 8 sec!"};
  EXPECT_EQ(lines, expected);
}

// CONNECT_WWW reaches the web poller, whose answers come back over the
// channel and whose spots reach the spot file as source 4.
TEST_F(ClusterRelayTest, WebClusterPageIsReadOnConnect)
{
  TWebClusterServer web;
  ASSERT_TRUE(web.Listening);
  web.Page(QStringLiteral("spots.html"), {WebSpotLine("DL1ABC", "14025.5", "OH2BH", "cq", "1200")});
  TQZIniFile cluster(Data + QStringLiteral("DATA/WWWClusterSetup/Canned.ini"));
  cluster.WriteString(QString(), QStringLiteral("Address"), web.Address(QStringLiteral("spots.html")));
  ASSERT_TRUE(cluster.SaveAnyWay());
  TQZIniFile settings(Data + QStringLiteral("INI/zelqo.ini"));
  settings.WriteString(QStringLiteral("WWWClusterSetup"), QStringLiteral("ClusterName"), QStringLiteral("Canned"));
  ASSERT_TRUE(settings.SaveAnyWay());
  Send(QStringLiteral("RELOAD_GENERAL_SETUP_FILE"));
  Send(QStringLiteral("SETUP_WWWCLUSTER=-1\n-1\n5"));
  Send(QStringLiteral("CONNECT_WWW"));

  const std::vector<TSpot> spots = TakeRecordsUpTo(SpotsDataListFile(Data), QStringLiteral("OH2BH"));
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_EQ(spots[0].SpotSource, ssWWWCluster);
  EXPECT_EQ(spots[0].Freq, 14025500u);
  ASSERT_TRUE(WaitForCondition(WaitMs, [this] { return Answers.contains("WWWSpotCount:End get spots [Canned]"); }));
  EXPECT_EQ(Answers, QStringList({"WWWSpotCount:Begin get spots [Canned]", "WWWSpotCount:Parse spot 1 [Canned]",
                                  "WWWSpotCount:End get spots [Canned]"}));
}

}  // namespace
