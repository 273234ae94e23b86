// The TCI back end: command texts and their pacing on an injected clock,
// and a real WebSocket server (python3-websockets, started by the test on a
// free port) whose notifications reach the radio's change mask, which
// receives our commands as texts, outside text made harmless, and which is
// reconnected after it went away.

#include "station/RadioBackEnds.h"
#include "station/TCI.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RigctldPeer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr int WaitMs = 10000;
const QString Python = QStringLiteral("/usr/bin/python3");
const QString ServerScript = QStringLiteral(ZELQO_SOURCE_DIR "/tests/station/peers/tci_server.py");

std::unique_ptr<TPeerProcess> StartServer(quint16 Port)
{
  auto server = std::make_unique<TPeerProcess>(Python, QStringList{ServerScript, QString::number(Port)});
  return server->WaitForLine(QStringLiteral("LISTENING"), WaitMs).isNull() ? nullptr : std::move(server);
}

class TCITest : public RadioTest {
protected:
  void TearDown() override
  {
    Pair.reset();
    RadioTest::TearDown();
  }

  TTrxData& OpenRadio(quint16 Port, bool DebugMode = false)
  {
    View->WriteInteger("CATSetup", "CATType", ctTCI);
    View->WriteInteger("CATSetup", "ModeFrom", mfRadio);
    auto file = BackEndFile("TCI");
    file->WriteString("", "Address", "127.0.0.1");
    file->WriteInteger("", "Port", Port);
    file->WriteBool("", "DebugMode", DebugMode);
    file.reset();
    Pair = std::make_unique<TTrx>([this](TTrxData*, quint32 Mask) { Mask_ |= Mask; });
    TTrxData& radio = *Pair->GetData(1);
    radio.RestoreData();
    radio.OpenRadio();
    return radio;
  }

  std::unique_ptr<TTrx> Pair;
  quint32 Mask_ = 0;
};

}  // namespace

TEST(TCICommandTest, TextsAreFramedForTheReceiver)
{
  const struct {
    const char* Command;
    const char* Args;
    const char* Text;
  } cases[] = {
      {"VFO", "0,14074000", "VFO:0,0,14074000;"},
      {"CW_MACROS_STOP", "", "CW_MACROS_STOP;"},
      {"START;", "", "START;"},
      {"cw_macros", "CQ TEST DL1ABC", "cw_macros:0,cq test dl1abc;"},
      {"cw_macros", "TEST;trx:0,true;", "cw_macros:0,testtrx:0,true;"},
      {"MODULATION", "US\rB\x01", "MODULATION:0,USB;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TCICommandText(QLatin1String(c.Command), QLatin1String(c.Args), QStringLiteral("0")),
              QLatin1String(c.Text))
        << c.Command;
  }
  EXPECT_EQ(TTCI::ModeToInt("WFM"), 0x1u);
  EXPECT_EQ(TTCI::ModeToInt("NFM"), ParamBit(pmFM));
  EXPECT_EQ(TTCI::IntToMode(ParamBit(pmDIG_L)), QStringLiteral("DIGL"));
  TTCIData data;
  data.MajorVersion = 1;
  data.MinorVersion = 5;
  EXPECT_TRUE(data.IsNewer(1, 4));
  data.MinorVersion = 4;
  EXPECT_FALSE(data.IsNewer(1, 4));
}

TEST(TCICommandTest, CommandsAfterAFrequencyChangeAreSpaced)
{
  // Each row: the command and its time (ms after t = 1000); the delay it is
  // queued with.
  const struct {
    std::vector<std::pair<const char*, qint64>> Commands;
    std::vector<quint32> Delays;
  } cases[] = {
      {{{"VFO", 0}, {"VFO", 100}}, {0, 150}},
      {{{"VFO", 0}, {"TRX", 10}, {"TUNE", 20}}, {0, 240, 0}},
      {{{"DDS", 0}, {"IF", 250}, {"MODULATION", 600}}, {0, 0, 0}},
      {{{"TRX", 0}, {"TRX", 5}}, {0, 0}},
      {{{"MODULATION", 0}, {"SPOT", 249}}, {0, 1}},
  };
  for (const auto& c : cases) {
    qint64 last = 0;
    std::vector<quint32> delays;
    for (const auto& [command, time] : c.Commands) {
      delays.push_back(TCIPacingDelay(QLatin1String(command), 1000 + time, last));
    }
    EXPECT_EQ(delays, c.Delays) << c.Commands.front().first << " then " << c.Commands.back().first;
  }
}

TEST_F(TCITest, ServerNotificationsAndCommandsTravelBothWays)
{
  const quint16 port = FreeTcpPort();
  auto server = StartServer(port);
  ASSERT_TRUE(server);
  TTrxData& radio = OpenRadio(port, true);
  // The link comes up after the radio opened, told on the main thread.
  std::vector<std::pair<int, bool>> ticks;
  QObject::connect(&radio, &TTrxData::LinkUpChanged, [&](bool Up) { ticks.emplace_back(radio.NumberRadio(), Up); });
  ASSERT_EQ(radio.CATType, ctTCI);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] {
    return radio.TrxFreqRx() == 14074000 && radio.TrxMode() == ParamBit(pmSSB_U) && radio.TxOn() && radio.SplitOn();
  }));
  EXPECT_EQ(Mask_ & (tdcFreqRx | tdcMode | tdcTxOn | tdcSplitOn), tdcFreqRx | tdcMode | tdcTxOn | tdcSplitOn);
  EXPECT_EQ(radio.Vfo(), ParamBit(pmVfoAB));
  EXPECT_TRUE(TCIEngine(radio.BackEnd())->TCIData().IsNewer(1, 4));
  EXPECT_EQ(TCIEngine(radio.BackEnd())->TCIData().Vfo2, 14080000u);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !ticks.empty(); }));
  EXPECT_EQ(ticks.front(), std::make_pair(1, true));

  TTCI& tci = *TCIEngine(radio.BackEnd());
  tci.AddCommandToTCI("VFO", "0,14074000");
  EXPECT_EQ(server->WaitForLine("GOT ", WaitMs), QStringLiteral("GOT VFO:0,0,14074000;"));
  tci.CWMacros("CQ TEST");
  EXPECT_EQ(server->WaitForLine("GOT ", WaitMs), QStringLiteral("GOT cw_macros:0,cq test;"));
  tci.SendSpot("DL1,ABC", "CW", 14025000, 0xFF0000, "hello;trx:0,true;");
  EXPECT_EQ(server->WaitForLine("GOT ", WaitMs),
            QStringLiteral("GOT SPOT:DL1 ABC,CW,14025000,16711680,hellotrx:0,true;"));
  // Align after a 1.5 server: IF 0,0, then the DDS.
  tci.Align(7074000);
  EXPECT_EQ(server->WaitForLine("GOT ", WaitMs), QStringLiteral("GOT IF:0,0,0;"));
  EXPECT_EQ(server->WaitForLine("GOT ", WaitMs), QStringLiteral("GOT DDS:0,7074000;"));
  QFile debug(DataDir.path() + QStringLiteral("/Debug/TCI_Debug.txt"));
  ASSERT_TRUE(debug.open(QIODevice::ReadOnly));
  EXPECT_TRUE(debug.readAll().startsWith("VFO:0,0,14074000;\r\ncw_macros:0,cq test;\r\n"));
}

TEST_F(TCITest, ARestartedServerIsReconnected)
{
  const quint16 port = FreeTcpPort();
  auto server = StartServer(port);
  ASSERT_TRUE(server);
  TTrxData& radio = OpenRadio(port);
  ASSERT_TRUE(
      WaitForCondition(WaitMs, [&] { return TCIEngine(radio.BackEnd())->Active() && radio.TrxFreqRx() == 14074000; }));
  server.reset();
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !TCIEngine(radio.BackEnd())->Active(); }));
  // Dropped, not queued, while the link is down.
  TCIEngine(radio.BackEnd())->AddCommandToTCI("VFO", "0,3573000");
  server = StartServer(port);
  ASSERT_TRUE(server);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return TCIEngine(radio.BackEnd())->Active(); }));
  server->Send("SEND vfo:0,0,7074000;");
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 7074000; }));
  TCIEngine(radio.BackEnd())->AddCommandToTCI("trx", "false");
  EXPECT_EQ(server->WaitForLine("GOT ", WaitMs), QStringLiteral("GOT trx:0,false;"));
}

// Tune, a split offset and a spot click use the server's own verbs: TUNE
// from protocol 1.8 on, the transmit channel's IF offset, and a centred
// panorama when the settings ask for it.
TEST_F(TCITest, TuneSplitAndSpotClickUseTheServersVerbs)
{
  const quint16 port = FreeTcpPort();
  auto server = StartServer(port);
  ASSERT_TRUE(server);
  TTrxData& radio = OpenRadio(port);
  ASSERT_TRUE(
      WaitForCondition(WaitMs, [&] { return TCIEngine(radio.BackEnd())->Active() && radio.TrxFreqRx() == 14074000; }));
  server->Send("SEND protocol:ExpertSDR3,1.8;");
  server->Send("SEND dds:0,14000000;");
  server->Send("SEND if:0,0,74000;");
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] {
    const TTCIData data = TCIEngine(radio.BackEnd())->TCIData();
    return data.IsNewer(1, 7) && data.DDS == 14000000 && data.IF_A == 74000;
  }));
  // The next command the server got that starts with Prefix.
  const auto next = [&](const QString& Prefix) {
    for (int i = 0; i < 5; ++i) {
      const QString line = server->WaitForLine("GOT ", WaitMs);
      if (line.isNull() || line.startsWith(QStringLiteral("GOT ") + Prefix)) {
        return line;
      }
    }
    return QString();
  };
  radio.SetTune(true);
  EXPECT_EQ(next("TUNE"), QStringLiteral("GOT TUNE:0,true;"));
  radio.SetTune(false);
  EXPECT_EQ(next("TUNE"), QStringLiteral("GOT TUNE:0,false;"));
  radio.SetSplitFreq(1500);
  EXPECT_EQ(next("IF"), QStringLiteral("GOT IF:0,1,14075500;"));
  TCIEngine(radio.BackEnd())->SetCenterPanorama = true;
  radio.SetTrxFreqRxFromSpot(7010000);
  EXPECT_EQ(next("IF"), QStringLiteral("GOT IF:0,0,0;"));
  EXPECT_EQ(next("DDS"), QStringLiteral("GOT DDS:0,7010000;"));
  // An ordinary change moves the receiver only.
  radio.SetTrxFreqRx(7020000);
  EXPECT_EQ(next("VFO"), QStringLiteral("GOT VFO:0,0,7020000;"));
}
