// The OmniRig back end served by the own serial CAT engine: two radios share
// one server whose rigs are rig fakes (tests/peers) on socat pty pairs with
// the shipped IC-7300 file; a change of rig 2 reaches radio 2 only; the
// server lives while a radio uses it; custom commands reach the line as
// bytes, and a bad hex pair sends nothing.

#include "platform/OmniRigX.h"
#include "station/OmniRig.h"
#include "station/OmniRigServer.h"
#include "station/RadioBackEnds.h"
#include "station/Rig.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

// An upper limit for waiting on the fakes, which run as processes of their own and answer at their
// own pace.
constexpr int WaitMs = 10000;
constexpr quint64 FakeFreq = 14025000;

class OmniRigTest : public RadioTest {
protected:
  // The rigs folder is set first, because both the engine and the path given to the fakes depend
  // on it. The radios are created last, when both settings files and both fakes are ready.
  void SetUp() override
  {
    RadioTest::SetUp();
    TRig::SetRigsFolder(TestProgramFolder() + QStringLiteral("/Rigs"));
    RegisterOmniRigEngine();
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(Pairs[i].Ready());
      // Each pair of ports is one serial line: the fake sits on end B, and the settings below give
      // end A to the program.
      Fakes[i] = std::make_unique<TPeerProcess>(
          QStringLiteral(ZELQO_RIG_FAKE),
          QStringList{Pairs[i].EndB(), TRig::RigsFolder() + QStringLiteral("/IC-7300.ini"), QStringLiteral("echo")});
      // Waiting for "READY" makes sure that the fake is listening before a radio sends its first
      // command.
      ASSERT_FALSE(Fakes[i]->WaitForLine("READY", WaitMs).isNull());
      // Index 0 writes OmniRig1.ini for radio 1, and index 1 writes OmniRig2.ini. The object ends
      // with each pass, before the radios are created.
      TQZIniFile settings(DataDir.path() + QStringLiteral("/INI/OmniRig") + QString::number(i + 1) +
                          QStringLiteral(".ini"));
      settings.WriteString("RIGSetup", "Radio", "IC-7300");
      settings.WriteString("RIGSetup", "COMPort", Pairs[i].EndA());
      settings.WriteInteger("RIGSetup", "BaudRate", br19200);
      settings.WriteInteger("RIGSetup", "Timeout", 500);
      settings.WriteInteger("RIGSetup", "StatusCommandPollInterval", 10);
      settings.WriteInteger("RIGSetup", "SetCommandPollInterval", 0);
      View->WriteInteger(RadioCATSection(i + 1), "CATType", ctOmniRig);
      View->WriteInteger(RadioCATSection(i + 1), "ModeFrom", mfRadio);
    }
    CreateTrx([](TTrxData*, quint32) {});
  }

  void TearDown() override
  {
    // The radios go first, since they may still be using the server. After that the factory and
    // the folder are set back for the tests that follow.
    FreeTrx();
    SetOmniRigXFactory(nullptr);
    TRig::SetRigsFolder(QString());
    RadioTest::TearDown();
  }

  // Declared before the fakes, so the processes end before their lines are taken away.
  TPtyPair Pairs[2];
  std::unique_ptr<TPeerProcess> Fakes[2];
};

}  // namespace

TEST_F(OmniRigTest, TwoRadiosShareOneServer)
{
  TTrxData& radio1 = *Trx()->GetData(1);
  TTrxData& radio2 = *Trx()->GetData(2);
  radio1.OpenRadio();
  radio2.OpenRadio();
  ASSERT_EQ(radio1.CATType, ctOmniRig);
  ASSERT_EQ(radio2.CATType, ctOmniRig);
  ASSERT_TRUE(OmniRigServerExists(false));
  EXPECT_FALSE(OmniRigServerExists(true));
  // Both radios must have read their fake's starting frequency. Otherwise a late first reading
  // could pass for the change made next.
  ASSERT_TRUE(
      WaitForCondition(WaitMs, [&] { return radio1.TrxFreqRx() == FakeFreq && radio2.TrxFreqRx() == FakeFreq; }));

  EXPECT_EQ(Fakes[1]->Command("freq 7074000", "OK"), QStringLiteral("OK"));
  ASSERT_TRUE(WaitForCondition(WaitMs, [&] { return radio2.TrxFreqRx() == 7074000; }));
  EXPECT_EQ(radio1.TrxFreqRx(), FakeFreq);
  // Radio 1 hears the shared server too, so its unchanged frequency is not enough. Its own row for
  // rig 2 must also stay untouched.
  EXPECT_EQ(OmniRigEngine(radio1.BackEnd())->RigParams[1][0], 0) << "radio 1 took rig 2's values";

  // The dollar sign, the space and the dot merely separate the pairs, so three bytes go out. The
  // fake does not know them as a command and reports them back in hex.
  radio1.SendCustomCommand("$FE FE.94", QByteArray());
  EXPECT_EQ(Fakes[0]->WaitForLine("UNKNOWN", WaitMs), QStringLiteral("UNKNOWN FEFE94"));
  TestMessages().Clear();
  // "FG" is no hex pair, so the whole command is refused and quoted in a message. The valid "FE"
  // before it is not sent either, which the last check of this test confirms.
  radio1.SendCustomCommand("$FE FG", QByteArray());
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("$FE FG"));

  radio1.CloseRadio();
  // Radio 2 still uses the server, so closing radio 1 must not end it. Changes keep arriving until
  // radio 2 closes as well.
  EXPECT_TRUE(OmniRigServerExists(false));
  EXPECT_EQ(Fakes[1]->Command("freq 3573000", "OK"), QStringLiteral("OK"));
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return radio2.TrxFreqRx() == 3573000; }));
  radio2.CloseRadio();
  EXPECT_FALSE(OmniRigServerExists(false));
  // Nothing else reached the first line after the three bytes.
  EXPECT_EQ(Fakes[0]->WaitForLine("UNKNOWN", 300), QString());
}

TEST_F(OmniRigTest, WithoutAServerTheRadioFallsBackToNoCAT)
{
  // Takes back the registration made in SetUp, so opening the radio finds no server to create.
  SetOmniRigXFactory(nullptr);
  TestMessages().Clear();
  TTrxData& radio = *Trx()->GetData(1);
  radio.OpenRadio();
  EXPECT_EQ(radio.CATType, ctNoRadio);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("OmniRig version 1.X is not installed!"));
  // An object that was never opened answers with fixed values, and an offset set on it is not
  // kept: 500 goes in and 0 comes back.
  TOmniRig unconnected(1, true);
  EXPECT_EQ(unconnected.Mode(), 1u);
  EXPECT_EQ(unconnected.Freq(), 0);
  unconnected.SetXitOffset(500);
  EXPECT_EQ(unconnected.XitOffset(), 0);
}
