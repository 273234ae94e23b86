// The terminal on a real fldigi (waterfall-only layout, private Xvfb): the
// pane's text goes out through fldigi and shows in the receive pane, the
// radio stays keyed until fldigi is back on receive, a transmission started
// in fldigi keys the radio, and fldigi vanishing unkeys it.
#include "Utils/RunUtils.h"
#include "digital/FldigiEngine.h"
#include "digital/FldigiUnit.h"
#include "tests/digital/FldigiPeer.h"
#include "tests/digital/TerminalFixture.h"

namespace {

constexpr int WaitMs = 10000;
// PSK31 sends a few characters a second.
constexpr int SendMs = 30000;

class FldigiEngineTest : public TTerminalTest {
protected:
  void SetUp() override
  {
    TTerminalTest::SetUp();
    ASSERT_TRUE(FPeer.Start(true));
    RegisterDigitalEngine(
        etFldigi, [this](TDigitalEngineHost& Host) { return std::make_unique<TFldigiEngine>(Host, FPeer.Exe); });
    FRunning = FindProcessByExeName(FPeer.Exe, true);
    FTerminal->SetActiveDigital(true);
  }
  void TearDown() override
  {
    FTerminal->SetActiveDigital(false);
    TTerminalTest::TearDown();
  }

  TFldigiPeer FPeer;
  quint32 FRunning = 0;
};

TEST_F(FldigiEngineTest, ThePaneGoesOutAndTheRadioStaysKeyedUntilFldigiReceives)
{
  EXPECT_EQ(FindProcessByExeName(FPeer.Exe, true), FRunning) << "the running fldigi is adopted";
  ASSERT_NE(FTerminal->Engine(), nullptr);
  EXPECT_EQ(FTerminal->Engine()->ModeName(), "PSK");
  EXPECT_EQ(FTerminal->Engine()->SubModeName(), "PSK31");
  EXPECT_EQ(FRadios->Carrier, quint32(FldigiModemGetCarrier()));

  FFakeView.Tx.FText = QStringLiteral("CQ TEST");
  FTerminal->TX();
  EXPECT_TRUE(FRadios->Ptt);
  EXPECT_TRUE(WaitForCondition(WaitMs, [] { return FldigiIsTransmitting(); }));
  EXPECT_TRUE(WaitForCondition(SendMs, [this] { return FFakeView.Received.contains("CQ"); }))
      << FFakeView.Received.toStdString();
  // Receive after the queued text: the radio is unkeyed only once fldigi
  // has sent it all and reports "rx".
  EXPECT_TRUE(FRadios->Ptt);
  FTerminal->RX();
  EXPECT_EQ(FldigiMainGetTrxStatus(), "rx");
  EXPECT_FALSE(FRadios->Ptt);
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return FFakeView.Received.contains("CQ TEST"); }))
      << FFakeView.Received.toStdString();
}

TEST_F(FldigiEngineTest, FldigiKeysTheRadioAndItsEndUnkeysIt)
{
  ASSERT_FALSE(FRadios->Ptt);
  FldigiMainTx();
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return FRadios->Ptt; }));
  FPeer.Kill();
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return !FRadios->Ptt; }));
}

TEST_F(FldigiEngineTest, FldigiBackOnReceiveUnkeysTheRadio)
{
  FldigiMainTx();
  ASSERT_TRUE(WaitForCondition(WaitMs, [this] { return FRadios->Ptt; }));
  FldigiMainAbort();
  EXPECT_TRUE(WaitForCondition(WaitMs, [this] { return !FRadios->Ptt; }));
}

// A radio mode change sets fldigi's waterfall sideband: "USB" for a radio
// that is not on a lower sideband (here: no radio at all).
TEST_F(FldigiEngineTest, TheWaterfallSidebandFollowsTheRadio)
{
  // fldigi answers one connection at a time: a call it did not take while
  // it served the engine's poll is made again.
  const auto sideband = [] { return FldigiReplyText(FldigiCall(QStringLiteral("main.get_wf_sideband"))); };
  ASSERT_TRUE(WaitForCondition(WaitMs, [&sideband] {
    FldigiMainSetWfSideband(QStringLiteral("LSB"));
    return sideband() == QLatin1String("LSB");
  }));
  FTerminal->ModeChangeProc();
  EXPECT_TRUE(WaitForCondition(WaitMs, [&sideband] { return sideband() == QLatin1String("USB"); }));
}

}  // namespace
