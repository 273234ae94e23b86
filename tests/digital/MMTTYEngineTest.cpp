// The MMTTY engine with MMTTY played by a peer process on the message bus:
// status reports, transmitting the pane, the radio's ports around MMTTY's
// announcement, and the exit request before and after it.

#include "digital/MMTTYEngine.h"
#include "tests/digital/EngineFakes.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RecordingMessageSink.h"

#include <gtest/gtest.h>

// Runs the MMTTY engine inside the terminal, with a separate process playing MMTTY. SetUp
// registers a factory, and SetActiveDigital(true) uses it to build the engine on a fake radio. The
// peer posts messages to the engine and prints what it receives as GOT lines, which the tests wait
// for. The engine has no target until the peer announces itself, and from then until closing the
// radio's ports are released to MMTTY.
class TMMTTYTest : public TTerminalTest {
protected:
  void SetUp() override
  {
    TTerminalTest::SetUp();
    FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), etMMTTY);
    // No MMTTY program here: every start fails.
    FPrevious = RegisterDigitalEngine(etMMTTY, [this](TDigitalEngineHost& Host) -> std::unique_ptr<TDigitalEngine> {
      auto radio = std::make_unique<TFakeEngineRadio>(*FRadios, &FPorts);
      FRadio = radio.get();
      return std::make_unique<TMMTTYEngine>(Host, std::move(radio), FDir.path() + "/MMTTY/MMTTY.exe");
    });
    TestMessages().Clear();
  }
  void TearDown() override
  {
    // The engine is closed first because it uses FPorts, and members of this class are destroyed
    // before those of the base class that holds the terminal.
    FTerminal->SetActiveDigital(false);
    RegisterDigitalEngine(etMMTTY, FPrevious);
    TTerminalTest::TearDown();
  }
  // Needs an active engine, and throws std::bad_cast if it is of another type.
  TMMTTYEngine& Engine() { return dynamic_cast<TMMTTYEngine&>(*FTerminal->Engine()); }
  // Messages arrive from another process at an unknown moment, so the panel is polled for up to
  // five seconds.
  bool StatusIs(int Panel, const QString& Text)
  {
    return WaitForCondition(5000, [&] { return FFakeView.Status[Panel] == Text; });
  }

  // The peer ends its window itself, so no socket stays behind.
  static void Quit(TPeerProcess& Peer)
  {
    Peer.Send("QUIT");
    EXPECT_TRUE(Peer.WaitForExit(5000));
  }

  TDigitalEngineFactory FPrevious;
  // The engine owns this radio, so the pointer is good only while the engine lives. After closing,
  // the tests read FPorts.
  TFakeEngineRadio* FRadio = nullptr;
  // The ports as the engine left them, also after it is gone.
  TPortRecord FPorts;
};

TEST_F(TMMTTYTest, WorksWithMMTTYOnceItAnnouncedItself)
{
  FTerminal->SetActiveDigital(true);
  ASSERT_EQ(TestMessages().Count(), 1u) << TestMessages().AllText().toStdString();
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith("Unable to open MMTTY.exe"));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, "Error!");
  EXPECT_EQ(FFakeView.Status[1], "RTTY");
  EXPECT_TRUE(FRadio->PortsOpen) << "a failed start keeps the radio's ports";
  EXPECT_EQ(FRadio->Closes, 0);

  TPeerProcess mmtty(QStringLiteral(ZELQO_MMTTY_FAKE), {});
  ASSERT_FALSE(mmtty.WaitForLine(QStringLiteral("READY")).isNull());
  mmtty.Command("ANNOUNCE", QStringLiteral("OK"));
  const QString reply = mmtty.WaitForLine(QStringLiteral("GOT 0 "));
  ASSERT_FALSE(reply.isNull());
  // The prefix "GOT 0 " is six characters long. The number after it is the engine's handle, sent
  // in answer to the announcement.
  EXPECT_EQ(reply.mid(6).toULongLong(), Engine().Handle());
  EXPECT_NE(Engine().Target(), 0u);
  EXPECT_FALSE(FRadio->PortsOpen) << "MMTTY keys the radio from now on";

  // The value is in hundredths, so 7500 is shown as 75.00.
  mmtty.Command("POST 8006 7500", QStringLiteral("OK"));
  EXPECT_TRUE(StatusIs(2, "75.00"));
  mmtty.Command("POST 8009 20", QStringLiteral("OK"));  // 0x14
  EXPECT_TRUE(StatusIs(9, "*ATC"));
  EXPECT_EQ(FFakeView.Status[7], "*AFC");
  EXPECT_EQ(FFakeView.Status[8], "NET");
  // 233 is 0xE9, which must arrive as the single character U+00E9.
  mmtty.Command("POST 8003 233", QStringLiteral("OK"));
  EXPECT_TRUE(WaitForCondition(5000, [&] { return FTerminal->ReceivedStr().GetStrAndClear() == "\u00e9"; }));

  // Receiving while the radio's PTT is off runs no after-receive actions.
  FFakeView.Tx.FText = QStringLiteral("[RXSAVE]");
  FTerminal->RunTxCommands();
  ASSERT_FALSE(mmtty.WaitForLine(QStringLiteral("GOT 3 1")).isNull());
  mmtty.Command("POST 8004 0", QStringLiteral("OK"));
  EXPECT_TRUE(StatusIs(6, "RX"));
  EXPECT_EQ(FTerminal->MacrosAfterRX(), 2);
  EXPECT_EQ(FSaves, 0);

  // The pane goes out once MMTTY transmits; the embedded [RX] returns.
  FFakeView.Tx.Clear();
  FFakeView.Tx.FText = QStringLiteral("CQ CQ[RX]");
  FTerminal->TX();
  ASSERT_FALSE(mmtty.WaitForLine(QStringLiteral("GOT 3 2")).isNull());
  // Earlier lines are dropped before MMTTY reports transmitting, so the list below starts with the
  // first character sent.
  mmtty.Lines.clear();
  mmtty.Command("POST 8004 1", QStringLiteral("OK"));
  ASSERT_FALSE(mmtty.WaitForLine(QStringLiteral("GOT 3 1")).isNull());
  QStringList sent;
  for (const QString& line : mmtty.Lines) {
    if (line.startsWith(QLatin1String("GOT "))) {
      sent << line.mid(4);
    }
  }
  // 67, 81 and 32 are the codes of C, Q and the space. The [RX] is not sent as text but becomes
  // the closing 3 1.
  EXPECT_EQ(sent, QStringList({"4 67", "4 81", "4 32", "4 67", "4 81", "3 1"}));
  mmtty.Command("POST 8004 0", QStringLiteral("OK"));
  EXPECT_TRUE(WaitForCondition(5000, [&] { return !FRadios->Ptt; }));
  EXPECT_EQ(FSaves, 1) << "the after-receive actions ran now";

  FTerminal->SetActiveDigital(false);
  EXPECT_FALSE(mmtty.WaitForLine(QStringLiteral("GOT 2 0")).isNull());
  EXPECT_TRUE(FPorts.PortsOpen) << "closing gives the ports back";
  EXPECT_EQ(FPorts.Opens, 1);
  Quit(mmtty);
}

// The peer is running but has not announced itself, so the engine has no target and its exit
// request must still reach the peer. The ports were not handed over, so they are neither closed
// nor reopened.
TEST_F(TMMTTYTest, ClosingBeforeTheAnnouncementAsksEveryMMTTYToExit)
{
  TPeerProcess mmtty(QStringLiteral(ZELQO_MMTTY_FAKE), {});
  ASSERT_FALSE(mmtty.WaitForLine(QStringLiteral("READY")).isNull());
  FTerminal->SetActiveDigital(true);
  FTerminal->SetActiveDigital(false);
  EXPECT_FALSE(mmtty.WaitForLine(QStringLiteral("GOT 2 0")).isNull());
  EXPECT_EQ(FPorts.Closes, 0);
  EXPECT_EQ(FPorts.Opens, 0);
  Quit(mmtty);
}
