// The serial CAT engine against the rig fake (tests/peers) over a socat pty
// pair, with the shipped IC-7300 file (CI-V: BCD, echo and FB) and FT-991
// file (text): init, the status cycle and set commands seen through the
// radio pair; the bytes of set commands as the FT-991, IC-7200 and FT-817
// files prescribe them; set commands leaving in call order; a frequency for
// the VFO in use on a radio without a command of its own; a silent radio;
// numbers that do not fit their field; a radio that cannot be opened; and
// the QSO entry's radio menu switching to the engine.

#include "station/MainFormRadio.h"
#include "station/Rig.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

namespace {

constexpr int WaitMs = 10000;
// The fake's radio as it starts.
constexpr quint64 FakeFreqA = 14025000;
constexpr quint64 FakeFreqB = 14030000;

class RigEngineTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    TRig::SetRigsFolder(TestProgramFolder() + QStringLiteral("/Rigs"));
    ASSERT_TRUE(Pair.Ready());
  }

  void TearDown() override
  {
    Radios.reset();
    SetRigTrace(nullptr);
    TRig::SetRigsFolder(QString());
    Fake.reset();
    RadioTest::TearDown();
  }

  void StartFake(const QString& Rig, bool Echo)
  {
    QStringList args = {Pair.EndB(), TRig::RigsFolder() + QLatin1Char('/') + Rig + QStringLiteral(".ini")};
    if (Echo) {
      args.append(QStringLiteral("echo"));
    }
    Fake = std::make_unique<TPeerProcess>(QStringLiteral(ZELQO_RIG_FAKE), args);
    ASSERT_FALSE(Fake->WaitForLine("READY", WaitMs).isNull());
  }

  // CAT/Rig1.ini for Rig on the engine's end of the pair, polled quickly.
  void WriteRigSettings(const QString& Rig, const QString& Port, int TimeoutMs = 500)
  {
    auto settings = BackEndFile(QStringLiteral("Rig"));
    settings->WriteString("RIGSetup", "Radio", Rig);
    settings->WriteString("RIGSetup", "COMPort", Port);
    settings->WriteInteger("RIGSetup", "BaudRate", br19200);
    settings->WriteInteger("RIGSetup", "Timeout", TimeoutMs);
    settings->WriteInteger("RIGSetup", "StatusCommandPollInterval", 10);
    settings->WriteInteger("RIGSetup", "SetCommandPollInterval", 0);
    settings->WriteString("CWPTTSetup", "PortType", "PTT via CAT");
  }

  // Radio 1 on the engine, the mode named from the radio.
  TTrxData& OpenRadio()
  {
    View->WriteInteger("CATSetup", "CATType", ctRovAD);
    View->WriteInteger("CATSetup", "ModeFrom", mfRadio);
    Radios = std::make_unique<TTrx>([](TTrxData*, quint32) {});
    TTrxData& radio = *Radios->GetData(1);
    radio.RestoreData();
    radio.OpenRadio();
    radio.OpenCwPtt();
    return radio;
  }

  // An engine of its own on the settings of CAT/Rig1.ini, started.
  std::unique_ptr<TRig> StartEngine()
  {
    auto engine = std::make_unique<TRig>(*BackEndFile(QStringLiteral("Rig")), true, 1, Changed);
    EXPECT_TRUE(engine->Active());
    engine->Start();
    return engine;
  }

  // The parameters of the fake's SET lines so far, in order.
  QStringList SetParams() const
  {
    QStringList params;
    for (const QString& line : Fake->Lines) {
      if (line.startsWith(QLatin1String("SET "))) {
        params.append(line.section(QLatin1Char(' '), 1, 1));
      }
    }
    return params;
  }

  qint64 Polls() { return Fake->Command("polls", "POLLS").section(QLatin1Char(' '), 1).toLongLong(); }

  TPtyPair Pair;
  std::unique_ptr<TPeerProcess> Fake;
  std::unique_ptr<TTrx> Radios;
  std::atomic<bool> Changed{false};
};

struct TRigFileCase {
  const char* Rig;
  bool Echo;
  int InitCommands;
  const char* SetFreqA;  // the bytes for 14074000 Hz, in hex
};

class RigFileTest : public RigEngineTest, public testing::WithParamInterface<TRigFileCase> {};

}  // namespace

TEST_P(RigFileTest, TheRadioIsFollowedAndSet)
{
  const TRigFileCase& rig = GetParam();
  StartFake(rig.Rig, rig.Echo);
  WriteRigSettings(rig.Rig, Pair.EndA());
  TTrxData& radio = OpenRadio();
  ASSERT_EQ(radio.CATType, ctRovAD);
  EXPECT_EQ(TestMessages().Count(), 0u) << qPrintable(TestMessages().AllText());
  EXPECT_TRUE(radio.Connected());
  for (int i = 0; i < rig.InitCommands; ++i) {
    EXPECT_FALSE(Fake->WaitForLine("INIT " + QString::number(i), WaitMs).isNull()) << i;
  }
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == FakeFreqA && radio.TrxModeName() == "CW"; }));

  radio.SetTrxFreqRx(14074000);
  EXPECT_EQ(Fake->WaitForLine("SET pmFreqA", WaitMs),
            QStringLiteral("SET pmFreqA 14074000 ") + QLatin1String(rig.SetFreqA));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 14074000; }));
  EXPECT_EQ(radio.TrxBandRx(), QStringLiteral("20M"));

  radio.SetModeName(QStringLiteral("USB"), 14074000);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxMode() == ParamBit(pmSSB_U); }));
  EXPECT_EQ(radio.TrxModeName(), QStringLiteral("SSB"));

  radio.SetTxOn(true);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TxOn(); }));
  radio.SetTxOn(false);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return !radio.TxOn(); }));

  // Split: receive on VFO A, transmit on VFO B.
  radio.SetSplitOn(true);
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.SplitOn() && radio.TrxFreqTx() == FakeFreqB; }));
  EXPECT_EQ(radio.TrxFreqRx(), 14074000u);
  // A split offset: VFO B at VFO A less 1000 Hz, then split A/B.
  radio.SetSplitFreq(-1000);
  EXPECT_EQ(Fake->WaitForLine("SET pmFreqB", WaitMs).section(QLatin1Char(' '), 1, 2),
            QStringLiteral("pmFreqB 14073000"));
  EXPECT_FALSE(Fake->WaitForLine("SET pmVfoAB", WaitMs).isNull());
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqTx() == 14073000; }));

  // The operator turns the knob.
  Fake->Command("freq 7074000", "OK");
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 7074000; }));
  EXPECT_EQ(radio.TrxBandRx(), QStringLiteral("40M"));

  // Raw commands go out as they are, as hex pairs after "$" or as text.
  radio.SendCustomCommand("$FE.FE.94.E0.03.FD", "");
  EXPECT_EQ(Fake->WaitForLine("UNKNOWN", WaitMs), QStringLiteral("UNKNOWN FEFE94E003FD"));
  radio.SendCustomCommand("ZZ;", "");
  EXPECT_EQ(Fake->WaitForLine("UNKNOWN", WaitMs), QStringLiteral("UNKNOWN 5A5A3B"));
  EXPECT_EQ(TestMessages().Count(), 0u) << qPrintable(TestMessages().AllText());

  radio.CloseRadio();
  EXPECT_FALSE(radio.Connected());
}

INSTANTIATE_TEST_SUITE_P(ShippedRigs, RigFileTest,
                         testing::Values(TRigFileCase{"IC-7300", true, 2, "FEFE94E025000040071400FD"},
                                         TRigFileCase{"FT-991", false, 1, "46413031343037343030303B"}),
                         [](const testing::TestParamInfo<TRigFileCase>& Info) {
                           return QString::fromLatin1(Info.param.Rig).remove('-').toStdString();
                         });

// The bytes each shipped file prescribes for a setting, as the radio on the
// other end of the line receives them: a text protocol, CI-V with its echo,
// and Yaesu's five-byte binary frames. The pitch's offset is the file's
// (IC-7200: 600 Hz is 128; FT-991: KP30), IC-7200's [pmSplitOn] header
// line ends in tabs, and FT-950 writes its RIT offset as U or D and digits.
struct TSetBytesCase {
  const char* Rig;
  bool Echo;
  struct TSet {
    std::function<void(TRig&)> Call;
    const char* Param;  // of the fake's SET line
    const char* Bytes;  // in hex
  };
  std::vector<TSet> Sets;
};

class RigSetBytesTest : public RigEngineTest, public testing::WithParamInterface<TSetBytesCase> {};

TEST_P(RigSetBytesTest, TheRadioGetsTheBytesOfItsFile)
{
  const TSetBytesCase& rig = GetParam();
  StartFake(rig.Rig, rig.Echo);
  WriteRigSettings(rig.Rig, Pair.EndA());
  auto engine = StartEngine();
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return engine->RigData().Freq == FakeFreqA; }));
  for (const TSetBytesCase::TSet& set : rig.Sets) {
    set.Call(*engine);
    const QString line = Fake->WaitForLine(QStringLiteral("SET ") + QLatin1String(set.Param) + u' ', WaitMs);
    EXPECT_EQ(line.section(u' ', 3), QLatin1String(set.Bytes)) << set.Param << " " << qPrintable(line);
  }
  EXPECT_EQ(TestMessages().Count(), 0u) << qPrintable(TestMessages().AllText());
}

INSTANTIATE_TEST_SUITE_P(
    ShippedRigs, RigSetBytesTest,
    testing::Values(TSetBytesCase{"FT-991",
                                  false,
                                  {{[](TRig& R) { R.SetPitch(600); }, "pmPitch", "4B5033303B"},
                                   {[](TRig& R) { R.SetFreqA(14074000); }, "pmFreqA", "46413031343037343030303B"},
                                   {[](TRig& R) { R.SetSplit(ParamBit(pmSplitOn)); }, "pmSplitOn", "4654333B"}}},
                    TSetBytesCase{"IC-7200",
                                  true,
                                  {{[](TRig& R) { R.SetPitch(600); }, "pmPitch", "FEFE76E014090128FD"},
                                   {[](TRig& R) { R.SetSplit(ParamBit(pmSplitOn)); }, "pmSplitOn", "FEFE76E00F01FD"},
                                   {[](TRig& R) { R.SetFreq(14074000); }, "pmFreq", "FEFE76E0050040071400FD"}}},
                    TSetBytesCase{"FT-817",
                                  false,
                                  {{[](TRig& R) { R.SetFreq(14074000); }, "pmFreq", "0140740001"},
                                   {[](TRig& R) { R.SetMode(ParamBit(pmCW_U)); }, "pmCW_U", "0200000007"},
                                   {[](TRig& R) { R.SetSplit(ParamBit(pmSplitOn)); }, "pmSplitOn", "0000000002"}}},
                    TSetBytesCase{"FT-950",
                                  false,
                                  {{[](TRig& R) { R.SetRitOffset(-1200); }, "pmRitOffset", "52433B5244313230303B"},
                                   {[](TRig& R) { R.SetRitOffset(50); }, "pmRitOffset", "52433B5255303035303B"}}}),
    [](const testing::TestParamInfo<TSetBytesCase>& Info) {
      return QString::fromLatin1(Info.param.Rig).remove('-').toStdString();
    });

TEST_F(RigEngineTest, QueuedSetCommandsLeaveInCallOrder)
{
  StartFake("FT-991", false);
  WriteRigSettings("FT-991", Pair.EndA());
  auto engine = StartEngine();
  engine->SetMode(ParamBit(pmSSB_U));
  engine->SetMode(ParamBit(pmCW_U));
  engine->SetFreqA(7030000);
  engine->SetRit(ParamBit(pmRitOn));
  engine->SetVfo(ParamBit(pmVfoEqual));
  engine->SetMode(ParamBit(pmAM));
  // Bits of another group, and commands the file lacks, queue nothing.
  engine->SetMode(ParamBit(pmTx));
  engine->SetVfo(ParamBit(pmVfoBB));
  ASSERT_FALSE(Fake->WaitForLine("SET pmAM", WaitMs).isNull());
  EXPECT_EQ(SetParams(), (QStringList{"pmSSB_U", "pmCW_U", "pmFreqA", "pmRitOn", "pmVfoEqual", "pmAM"}));
  EXPECT_TRUE(engine->IsSendQueueEmpty());
}

// A radio that sets its frequency only through VFO A or VFO B: the one in
// use, as the radio last reported it, gets the frequency.
TEST_F(RigEngineTest, AFrequencyGoesToTheVfoInUse)
{
  const QString folder = DataDir.path() + QStringLiteral("/Rigs");
  QDir().mkpath(folder);
  QFile file(folder + QStringLiteral("/Two VFOs.ini"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[pmFreqA]\nCommand=(FA000000000;)\nValue=2|9|vfText|1|0\n"
      "[pmFreqB]\nCommand=(FB000000000;)\nValue=2|9|vfText|1|0\n"
      "[pmVfoBB]\nCommand=(FR1;FT1;)\n"
      "[STATUS1]\nCommand=(FR;)\nReplyEnd=(;)\nValidate=(FR.;)\n"
      "Flag1=(..0.)|pmVfoAA\nFlag2=(..1.)|pmVfoBB\n");
  file.close();
  TRig::SetRigsFolder(folder);
  StartFake("Two VFOs", false);
  WriteRigSettings("Two VFOs", Pair.EndA());
  auto engine = StartEngine();
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return engine->RigData().Vfo == ParamBit(pmVfoAA); }));
  engine->SetFreq(7030000);
  EXPECT_EQ(Fake->WaitForLine("SET", WaitMs).section(QLatin1Char(' '), 1, 2), QStringLiteral("pmFreqA 7030000"));
  engine->SetVfo(ParamBit(pmVfoBB));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return engine->RigData().Vfo == ParamBit(pmVfoBB); }));
  engine->SetFreq(7040000);
  EXPECT_EQ(Fake->WaitForLine("SET pmFreq", WaitMs).section(QLatin1Char(' '), 1, 2), QStringLiteral("pmFreqB 7040000"));
}

TEST_F(RigEngineTest, ASilentRadioKeepsTheLastStateAndIsFollowedAgain)
{
  StartFake("IC-7300", true);
  WriteRigSettings("IC-7300", Pair.EndA(), 200);
  TTrxData& radio = OpenRadio();
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == FakeFreqA; }));
  Fake->Command("silent 1", "OK");
  Fake->Command("freq 7074000", "OK");
  // A whole status cycle goes by unanswered: every command only times out.
  const qint64 polls = Polls();
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return Polls() >= polls + 10; }));
  EXPECT_EQ(radio.TrxFreqRx(), FakeFreqA);
  EXPECT_EQ(TestMessages().Count(), 0u);
  // A set command meanwhile is sent, and its missing reply costs only time.
  radio.SetModeName(QStringLiteral("AM"), FakeFreqA);
  EXPECT_FALSE(Fake->WaitForLine("SET pmAM", WaitMs).isNull());
  Fake->Command("silent 0", "OK");
  ASSERT_TRUE(
      WaitForCondition(WaitMs, [&] { return radio.TrxFreqRx() == 7074000 && radio.TrxMode() == ParamBit(pmAM); }));
}

TEST_F(RigEngineTest, SetValuesAreSentWholeOrNotAtAll)
{
  StartFake("FT-991", false);
  WriteRigSettings("FT-991", Pair.EndA());
  std::mutex lock;
  QStringList traces;
  SetRigTrace([&](int TrxNumber, const QString& Text) {
    std::lock_guard guard(lock);
    traces.append(QString::number(TrxNumber) + QLatin1Char(' ') + Text);
  });
  auto engine = StartEngine();
  // Ten digits for a nine-digit field, a sign for a text field: cut, they
  // would tune the radio elsewhere.
  engine->SetFreqA(1000000000);
  engine->SetRitOffset(-150);
  engine->SetFreqA(7030000);
  ASSERT_FALSE(Fake->WaitForLine("SET pmFreqA", WaitMs).isNull());
  EXPECT_EQ(SetParams(), QStringList{"pmFreqA"});
  EXPECT_THAT(Fake->Lines.filter("SET pmFreqA").join('\n').toStdString(), testing::HasSubstr("7030000"));
  std::lock_guard guard(lock);
  const std::string all = traces.join('\n').toStdString();
  EXPECT_THAT(all, testing::HasSubstr("***Not sent***: Set PMFREQA = 1000000000"));
  EXPECT_THAT(all, testing::HasSubstr("***Not sent***: Set PMRITOFFSET = -150"));
  EXPECT_THAT(all, testing::HasSubstr("Set PMFREQA = 7030000"));
  EXPECT_THAT(all, testing::HasSubstr("***Write***"));
  EXPECT_THAT(all, testing::StartsWith("1 "));
}

TEST_F(RigEngineTest, ARadioThatCannotBeOpenedIsReported)
{
  struct TOpenCase {
    const char* Why;
    QString Rig;
    QString Port;
    bool ShowPortErrors;
    QStringList Messages;
  };
  const QString startError = QStringLiteral("Error start Radio \u2116 1:\n\r");
  const QString fallBack = QStringLiteral("Radio1: Can not open RovAD!");
  const TOpenCase cases[] = {
      {"no rig chosen", "None", Pair.EndA(), false, {startError + "Tranceiver not selected!", fallBack}},
      {"a missing port, shown",
       "IC-7300",
       "/dev/zelqo-no-such-port",
       true,
       {"CAT: Error open com port: /dev/zelqo-no-such-port", startError + "Error open COM-port!", fallBack}},
      {"a missing port, not shown", "IC-7300", "/dev/zelqo-no-such-port", false, {fallBack}},
      {"no port name",
       "IC-7300",
       "",
       true,
       {"CAT: Error open com port: <Empty port name>", startError + "Error open COM-port!", fallBack}},
      {"no such rig file", "IC-9999", Pair.EndA(), false, {startError + "Error initial rig data file!", fallBack}},
      {"a rig name leaving its folder",
       "../Rigs/IC-7300",
       Pair.EndA(),
       false,
       {startError + "Error initial rig data file!", fallBack}},
  };
  for (const TOpenCase& c : cases) {
    TestMessages().Clear();
    WriteRigSettings(c.Rig, c.Port);
    View->WriteBool("CATSetup", "HideCOMPortErrors", c.ShowPortErrors);
    TTrxData& radio = OpenRadio();
    EXPECT_EQ(radio.CATType, ctNoRadio) << c.Why;
    EXPECT_FALSE(radio.Connected()) << c.Why;
    const std::vector<TRecordedMessage> messages = TestMessages().Messages();
    ASSERT_EQ(messages.size(), size_t(c.Messages.size())) << c.Why << qPrintable(TestMessages().AllText());
    for (size_t i = 0; i < messages.size(); ++i) {
      EXPECT_TRUE(messages[i].Text.endsWith(c.Messages[int(i)])) << c.Why << qPrintable(messages[i].Text);
    }
  }
}

// What the operator does: the rig fake on one end of a pair, the other end
// and IC-7300 in CAT/Rig1.ini, and "RovAD" picked in the QSO entry's menu.
// The radio without CAT that opened first asked for the band plan's mode;
// that request must not reach the engine and undo the fake's mode.
TEST_F(RigEngineTest, TheRadioMenuSwitchesToTheEngine)
{
  StartFake("IC-7300", true);
  WriteRigSettings("IC-7300", Pair.EndA());
  View->WriteInteger("CATSetup", "ModeFrom", mfRadio);
  TMainFormRadio main;
  QSignalSpy entryReports(&main, &TMainFormRadio::ActiveRadioReported);
  main.CreateTrx();
  main.RestoreTrx(true);
  main.SelectRadioBackEnd(QStringLiteral("RovAD"));
  TTrxData* radio = Trx()->Active();
  ASSERT_EQ(radio->CATType, ctRovAD);
  main.StartTrxTimers();
  Fake->Command("freq 3573000", "OK");
  Fake->Command("mode pmSSB_L", "OK");
  EXPECT_TRUE(WaitForCondition(
      WaitMs, [&] { return radio->TrxFreqRx() == 3573000 && radio->TrxModeName() == QStringLiteral("SSB"); }))
      << radio->TrxFreqRx() << " " << qPrintable(radio->TrxModeName()) << " " << radio->TrxMode();
  EXPECT_GT(entryReports.count(), 0);
  main.StopTrx(true);
  main.FreeTrx();
}
