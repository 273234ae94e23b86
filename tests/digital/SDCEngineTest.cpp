// The SDC engine: its message reader, and the terminal talking to a fake SDC
// server on a loopback port.

#include "digital/SDCEngine.h"
#include "tests/digital/TerminalFixture.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

TEST(SDCMessageReader, KeepsASplitMessageUntilItsEnd)
{
  TSDCMessageReader reader;
  // The first message is complete at its semicolon; the fragment "rx_ch" stays pending and is
  // joined to the next piece.
  EXPECT_TRUE(reader.Feed("RX_CHAR:72;rx_ch").size() == 1);
  const std::vector<TSDCMessage> rest = reader.Feed("ar:105,7;TX_STATUS;");
  ASSERT_EQ(rest.size(), 2u);
  // The name arrived as "rx_char" in two halves and comes out in upper case; the arguments are
  // split at the comma.
  EXPECT_EQ(rest[0].Name, "RX_CHAR");
  EXPECT_EQ(rest[0].Args, QStringList({"105", "7"}));
  EXPECT_EQ(rest[1].Name, "TX_STATUS");
  EXPECT_TRUE(rest[1].Args.isEmpty());
  EXPECT_FALSE(reader.Overflowed());

  // One byte over the limit with no semicolon in it, so no message can be formed and the pending
  // text is discarded.
  EXPECT_TRUE(reader.Feed(QByteArray(TSDCMessageReader::MaxPending + 1, 'x')).empty());
  EXPECT_TRUE(reader.Overflowed()) << "an endless message is dropped";
  const std::vector<TSDCMessage> after = reader.Feed("NET:1;");
  ASSERT_EQ(after.size(), 1u);
  // Had the discarded bytes been kept, the name would begin with them.
  EXPECT_EQ(after[0].Name, "NET");
}

class TSDCTest : public TTerminalTest {
protected:
  void SetUp() override
  {
    TTerminalTest::SetUp();
    // Replaces the fldigi choice of the base fixture. The terminal already exists, but it reads
    // the engine setting only when activated.
    FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), etSDC);
  }
  // Must be called before SetActiveDigital, which opens the engine on this port.
  void UsePort(quint16 Port) { FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("SDCPort"), Port); }
  // Null while no engine is open or when it is of another type, so the tests assert it before use.
  TSDCEngine* Engine() { return dynamic_cast<TSDCEngine*>(FTerminal->Engine()); }
};

TEST_F(TSDCTest, TalksToTheServer)
{
  TPeerProcess server(QStringLiteral(ZELQO_SDC_FAKE), {});
  const QString port = server.WaitForLine(QStringLiteral("PORT "));
  ASSERT_FALSE(port.isNull());
  // The first five characters are "PORT "; the rest is the number the server chose.
  UsePort(quint16(port.mid(5).toUInt()));
  FTerminal->SetActiveDigital(true);
  ASSERT_NE(Engine(), nullptr);
  ASSERT_FALSE(server.WaitForLine(QStringLiteral("CONNECTED")).isNull());
  // The server's line shows only that it accepted; the engine learns of the connection through its
  // own event loop, so both ends are awaited.
  ASSERT_TRUE(WaitForCondition(5000, [&] { return Engine()->Connected(); }));

  // The numbers are character codes: 72 is H, 105 is i, 233 is é, and 13 is shown as a carriage
  // return with a line feed.
  server.Command("SEND RX_CHAR:72;RX_CHAR:105;RX_CHAR:13;RX_CHAR:233;", QStringLiteral("OK"));
  EXPECT_TRUE(WaitForCondition(5000, [&] { return FFakeView.Received == QStringLiteral("Hi\r\n\u00e9"); }))
      << FFakeView.Received.toStdString();

  FRadios->Published.clear();
  server.Command("SEND digi_mode:RTTY 45;", QStringLiteral("OK"));
  ASSERT_TRUE(WaitForCondition(5000, [&] { return FRadios->Published.size() == 2; }));
  EXPECT_EQ(FRadios->Published[0].Mode, "RTTY");
  // The whole text becomes the submode, and its first word, RTTY, the mode.
  EXPECT_EQ(FRadios->Published[0].SubMode, "RTTY 45");

  server.Command("SEND TX_EMPTY;", QStringLiteral("OK"));
  EXPECT_EQ(server.WaitForLine(QStringLiteral("MSG "), 5000), "MSG TERMINAL:0") << "nothing to send";

  FFakeView.Received.clear();
  server.Command("SEND RX_CH", QStringLiteral("OK"));
  server.Command("SEND AR:65;TX_STATUS:1;", QStringLiteral("OK"));
  // Code 65 gives the A; the line break after it comes with the change to transmit that
  // TX_STATUS:1 reports.
  EXPECT_TRUE(WaitForCondition(5000, [&] { return FFakeView.Received == QStringLiteral("A\r\n"); }))
      << "a message split over two writes arrives whole";
  EXPECT_EQ(FFakeView.Status[6], "TX");

  // The [TX] command starts transmission, so the delay and TERMINAL:1 go out first. The text waits
  // for the server's TX_EMPTY: the first fetches K, the second finds nothing left and gets
  // TERMINAL:0.
  FTerminal->AddTextToTxWindow(QStringLiteral("[TX]K"), false);
  EXPECT_EQ(server.WaitForLine(QStringLiteral("MSG "), 5000), "MSG SET_TXDELAY:200");
  EXPECT_EQ(server.WaitForLine(QStringLiteral("MSG "), 5000), "MSG TERMINAL:1");
  server.Command("SEND TX_EMPTY;", QStringLiteral("OK"));
  EXPECT_EQ(server.WaitForLine(QStringLiteral("MSG "), 5000), "MSG DIGI_MSG:K");
  server.Command("SEND TX_EMPTY;", QStringLiteral("OK"));
  EXPECT_EQ(server.WaitForLine(QStringLiteral("MSG "), 5000), "MSG TERMINAL:0");
  FTerminal->RX_Now();
  EXPECT_EQ(server.WaitForLine(QStringLiteral("MSG "), 5000), "MSG TX_STOP");
  FTerminal->SetActiveDigital(false);
  EXPECT_FALSE(server.WaitForLine(QStringLiteral("CLOSED"), 5000).isNull());
}

TEST_F(TSDCTest, RetriesQuietlyWithNothingListening)
{
  UsePort(FreeTcpPort());
  // Cleared first, so that the final count covers this connection alone.
  TestMessages().Clear();
  FTerminal->SetActiveDigital(true);
  ASSERT_NE(Engine(), nullptr);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(WaitForCondition(5000, [&] { return Engine()->ConnectAttempts() >= 4; }));
  const qint64 elapsed = clock.elapsed();
  // Four attempts have three pauses between them, 3 * 500 = 1500 ms; 100 ms are allowed for timer
  // tolerance.
  EXPECT_GE(elapsed, 1400) << "about one attempt every 500 ms";
  EXPECT_EQ(TestMessages().Count(), 0u) << "no box";
  FTerminal->SetActiveDigital(false);
}
