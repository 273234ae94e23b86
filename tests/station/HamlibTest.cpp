// The Hamlib back end against a real rigctld (the dummy rig, started by the
// test on a free loopback port): a radio followed and set through TTrxData,
// a rigctld that goes away and comes back, PTT released when the radio
// closes, and local mode starting and ending only its own rigctld.

#include "station/Hamlib.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

constexpr int WaitMs = 10000;

class HamlibTest : public RadioTest {
protected:
  void TearDown() override
  {
    Pair.reset();
    THamlib::SetRigctldProgram(QString());
    RadioTest::TearDown();
  }

  // Radio 1 on Peer in network mode, PTT via CAT, the mode from the radio.
  TTrxData& OpenNetworkRadio(const TRigctldPeer& Peer)
  {
    View->WriteInteger("CATSetup", "CATType", ctHamlib);
    View->WriteInteger("CATSetup", "ModeFrom", mfRadio);
    auto backEnd = BackEndFile("Hamlib");
    backEnd->WriteBool("RIGSetup", "NetworkRadio", true);
    backEnd->WriteString("RIGSetup", "NetAddress", "127.0.0.1");
    backEnd->WriteInteger("RIGSetup", "NetPort", Peer.Port);
    backEnd->WriteInteger("RIGSetup", "StatusCommandPollInterval", 20);
    backEnd->WriteInteger("RIGSetup", "SetCommandPollInterval", 0);
    backEnd->WriteString("CWPTTSetup", "PortType", "PTT via CAT");
    backEnd.reset();
    Pair = std::make_unique<TTrx>([this](TTrxData*, quint32 Mask) {
      Masks.push_back(Mask);
      OnMainThread = OnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    TTrxData& radio = *Pair->GetData(1);
    radio.RestoreData();
    radio.OpenRadio();
    radio.OpenCwPtt();
    return radio;
  }

  // Radio 1 on Peer with its link up and transmitting; null (a failure of
  // the test) when it does not get there.
  TTrxData* OpenTransmittingRadio(const TRigctldPeer& Peer)
  {
    TTrxData& radio = OpenNetworkRadio(Peer);
    if (!WaitForCondition(WaitMs, [&] { return radio.CATLink() == clkUp; })) {
      ADD_FAILURE() << "the link to rigctld did not come up";
      return nullptr;
    }
    radio.SetTxOn(true);
    if (!WaitForCondition(WaitMs, [&] { return radio.TxOn(); })) {
      ADD_FAILURE() << "the radio did not transmit";
      return nullptr;
    }
    return &radio;
  }

  // The masks reported since the last call, ORed.
  quint32 TakeMasks()
  {
    quint32 all = 0;
    for (quint32 mask : Masks) {
      all |= mask;
    }
    Masks.clear();
    return all;
  }

  std::unique_ptr<TTrx> Pair;
  std::vector<quint32> Masks;
  bool OnMainThread = true;
};

}  // namespace

TEST_F(HamlibTest, NetworkRadioIsFollowedAndSet)
{
  TRigctldPeer peer({"-P", "RIG"});
  ASSERT_TRUE(peer.Listening());
  TTrxData& radio = OpenNetworkRadio(peer);
  ASSERT_EQ(radio.CATType, ctHamlib);
  EXPECT_EQ(TestMessages().Count(), 0u);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.CATLink() == clkUp && radio.TrxFreqRx() == 145000000; }));
  TakeMasks();

  radio.SetTrxFreqRx(14074000);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 14074000; }));
  EXPECT_EQ(TakeMasks() & (tdcFreqRx | tdcFreqTx | tdcBandRx | tdcBandTx),
            tdcFreqRx | tdcFreqTx | tdcBandRx | tdcBandTx);
  EXPECT_EQ(radio.TrxBandRx(), QStringLiteral("20M"));

  radio.SetModeName(QStringLiteral("USB"), 14074000);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxMode() == ParamBit(pmSSB_U); }));
  EXPECT_EQ(radio.TrxModeName(), QStringLiteral("SSB"));
  EXPECT_TRUE(TakeMasks() & tdcMode);
  radio.SetModeName(QStringLiteral("CWR"), 14074000);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxMode() == ParamBit(pmCW_L); }));
  EXPECT_EQ(peer.Rigctl({"m"}).value(0), QStringLiteral("CWR"));
  radio.SetModeName(QStringLiteral("CW"), 14074000);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxMode() == ParamBit(pmCW_U); }));
  EXPECT_EQ(radio.TrxModeName(), QStringLiteral("CW"));
  TakeMasks();

  radio.SetTxOn(true);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TxOn(); }));
  EXPECT_EQ(TakeMasks(), tdcTxOn);
  radio.SetTxOn(false);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !radio.TxOn(); }));
  EXPECT_EQ(TakeMasks(), tdcTxOn);
  EXPECT_TRUE(OnMainThread);

  // The operator turns the knob.
  peer.Rigctl({"F", "7074000"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 7074000; }));
  EXPECT_EQ(radio.TrxBandRx(), QStringLiteral("40M"));
}

// What an FT8 operator's radio reports through rigctld: the data mode of
// the band plan's FT8 segment, so a radio whose mode follows the band plan
// is left in it; and split with its transmit frequency, which the radio
// pair shows.
TEST_F(HamlibTest, DataModesAndSplitAreFollowed)
{
  TRigctldPeer peer;
  ASSERT_TRUE(peer.Listening());
  TTrxData& radio = OpenNetworkRadio(peer);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.CATLink() == clkUp; }));
  peer.Rigctl({"F", "14074000"});
  peer.Rigctl({"M", "PKTUSB", "3000"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxMode() == ParamBit(pmDIG_U); })) << radio.TrxMode();
  EXPECT_EQ(radio.TrxFreqRx(), 14074000u);
  peer.Rigctl({"M", "PKTLSB", "3000"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxMode() == ParamBit(pmDIG_L); }));
  EXPECT_FALSE(radio.SplitOn());

  peer.Rigctl({"S", "1", "VFOB"});
  peer.Rigctl({"I", "14080000"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.SplitOn() && radio.TrxFreqTx() == 14080000; }))
      << radio.SplitOn() << " " << radio.TrxFreqTx();
  EXPECT_EQ(radio.TrxFreqRx(), 14074000u);
  peer.Rigctl({"S", "0", "VFOA"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !radio.SplitOn() && radio.TrxFreqTx() == 14074000; }));

  // The mode from the band plan: on the FT8 segment that is DIG_U, which
  // PKTUSB is, so the radio is not switched to another mode.
  radio.SetModeFrom(mfBandMap);
  peer.Rigctl({"M", "PKTUSB", "3000"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxMode() == ParamBit(pmDIG_U); }));
  EXPECT_EQ(radio.TrxModeName(), QStringLiteral("FT8"));
  peer.Rigctl({"F", "14074100"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 14074100; }));
  EXPECT_EQ(peer.Rigctl({"m"}).value(0), QStringLiteral("PKTUSB"));
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(HamlibTest, ALostRigctldIsShownAndFollowedAgain)
{
  TRigctldPeer peer;
  ASSERT_TRUE(peer.Listening());
  std::vector<TCATLink> links;
  TTrxData& radio = OpenNetworkRadio(peer);
  QObject::connect(&radio, &TTrxData::CATLinkChanged, [&] { links.push_back(radio.CATLink()); });
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.CATLink() == clkUp; }));

  peer.Kill();
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.CATLink() == clkDown; }));
  // Commands given while it is away wait for it.
  radio.SetTrxFreqRx(3573000);
  ASSERT_TRUE(peer.Restart());
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.CATLink() == clkUp && radio.TrxFreqRx() == 3573000; }));
  peer.Rigctl({"F", "7074000"});
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 7074000; }));
  EXPECT_THAT(links, testing::IsSupersetOf({clkDown, clkUp}));
  EXPECT_EQ(links.back(), clkUp);
}

TEST_F(HamlibTest, ClosingTheRadioReleasesPTT)
{
  TRigctldPeer peer({"-P", "RIG"});
  ASSERT_TRUE(peer.Listening());
  TTrxData* radio = OpenTransmittingRadio(peer);
  ASSERT_NE(radio, nullptr);
  ASSERT_EQ(peer.Rigctl({"t"}), QStringList{"1"});
  // Closed while sending (the view closed, the program ends).
  radio->CloseRadio();
  EXPECT_EQ(peer.Rigctl({"t"}), QStringList{"0"});
}

// The CW window's text for a Hamlib radio: sent as Morse by rigctld, then
// "[RX]" ends the transmission, in that order.
TEST_F(HamlibTest, CWTextIsSentThenTheRadioReceives)
{
  TRigctldPeer peer({"-P", "RIG"});
  ASSERT_TRUE(peer.Listening());
  TTrxData* radio = OpenTransmittingRadio(peer);
  ASSERT_NE(radio, nullptr);
  ASSERT_EQ(radio->BackEnd().Type(), ctHamlib);
  EXPECT_EQ(radio->BackEnd().SendMorse(QStringLiteral("CQ TEST[RX]")), 11);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !radio->TxOn(); }));
  EXPECT_EQ(peer.Rigctl({"t"}), QStringList{"0"});
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
}

TEST_F(HamlibTest, LocalModeStartsAndEndsOnlyItsOwnRigctld)
{
  // A stand-in for rigctld that writes its process id and arguments, then waits.
  const QString script = DataDir.path() + QStringLiteral("/rigctld");
  const QString record = DataDir.path() + QStringLiteral("/arguments");
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho $$ \"$@\" > '" + record.toUtf8() + "'\nexec sleep 60\n");
  }
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  THamlib::SetRigctldProgram(script);
  TRigctldPeer other;  // somebody else's rigctld
  ASSERT_TRUE(other.Listening());

  auto settings = BackEndFile("Hamlib", 2);
  settings->WriteString("RIGSetup", "Radio", "1035");
  settings->WriteString("RIGSetup", "COMPort", "/dev/ttyUSB0");
  settings->WriteInteger("RIGSetup", "BaudRate", 12);
  settings->WriteInteger("RIGSetup", "Parity", 2);
  settings->WriteString("RIGSetup", "DTRControl", "Enable");
  settings->WriteString("RIGSetup", "RTSControl", "Handshake");
  std::atomic<bool> changed{false};
  auto hamlib = std::make_unique<THamlib>(*settings, 2, changed);
  ASSERT_TRUE(hamlib->Active());
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return QFile(record).size() > 0; }));
  QFile file(record);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList words = QString::fromUtf8(file.readAll()).trimmed().split(' ');
  const pid_t pid = words.takeFirst().toInt();
  EXPECT_EQ(words,
            (QStringList{"-m", "1035", "-r", "/dev/ttyUSB0", "-T", "127.0.0.1", "-t", "4534", "-s", "115200", "-C",
                         "data_bits=8,serial_parity=Even,stop_bits=1,rts_state=OFF,dtr_state=ON,"
                         "serial_handshake=Hardware"}));
  EXPECT_EQ(kill(pid, 0), 0);
  hamlib.reset();
  EXPECT_NE(kill(pid, 0), 0);
  EXPECT_TRUE(other.Listening());

  // A rigctld that cannot be started: the back end is not active.
  THamlib::SetRigctldProgram(DataDir.path() + QStringLiteral("/missing"));
  EXPECT_FALSE(THamlib(*settings, 1, changed).Active());
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Unable to run rigctld.exe"));
}
