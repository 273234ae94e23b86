// The terminal's core and transmit pane against a recording radio pair and
// engine: the rig-mode rules, activation, keys, macros and automatic CQ.

#include "tests/digital/TerminalFixture.h"
#include "tests/support/RecordingMessageSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

using testing::HasSubstr;

TEST(GetDigitModeTrx, FirstMatchingRuleWins)
{
  struct TCase {
    const char* Why;
    TDigitalSetup Setup;
    quint64 Freq;
    quint32 Expected;
  };
  const auto setup = [](bool NotChange, bool AsSSB, bool SSBFromBM, bool SSBAsUSB, bool DigFromBM, bool DigU) {
    TDigitalSetup value;
    value.NotChangeTrxMode = NotChange;
    value.DigitalModesAsSSB = AsSSB;
    value.SSBChangeFromBMinDig = SSBFromBM;
    value.SSBinDigAsUSB = SSBAsUSB;
    value.DigChangeFromBM = DigFromBM;
    value.DigAlwaysDIG_U = DigU;
    return value;
  };
  const TCase cases[] = {
      {"1: leave the mode, whatever follows", setup(true, true, true, true, true, true), 14000000, dmtLeaveMode},
      {"2: sideband by band, just below 10 MHz", setup(false, true, true, false, false, false), 9999999, dmtLSB},
      {"2: sideband by band, at 10 MHz", setup(false, true, true, false, false, false), 10000000, dmtUSB},
      {"3: SSB as USB", setup(false, true, false, true, false, false), 7000000, dmtUSB},
      {"4: SSB otherwise LSB", setup(false, true, false, false, false, false), 14000000, dmtLSB},
      {"5: DIG by band, just below 10 MHz", setup(false, false, true, true, true, false), 9999999, dmtDigL},
      {"5: DIG by band, at 10 MHz", setup(false, false, true, true, true, false), 10000000, dmtDigU},
      {"6: always DIG-U", setup(false, false, false, false, false, true), 3500000, dmtDigU},
      {"7: otherwise DIG-L", setup(false, false, false, false, false, false), 14000000, dmtDigL},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(GetDigitModeTrx(c.Setup, c.Freq), c.Expected) << c.Why;
  }
  EXPECT_EQ(GetDigitModeTrx(TDigitalSetup(), 7000000), dmtUSB) << "defaults";
}

TEST_F(TTerminalTest, ActivationKeepsTheDialAndPublishes)
{
  FView->WriteString(QStringLiteral("DigitalSetup"), QStringLiteral("BeforeOpen"), QStringLiteral("MD6;"));
  FView->WriteString(QStringLiteral("DigitalSetup"), QStringLiteral("AfterClose"), QStringLiteral("MD2;"));
  for (int catType : {0, 1}) {
    SCOPED_TRACE(catType);
    FView->WriteInteger(QStringLiteral("CATSetup"), QStringLiteral("CATType"), catType);
    FRadios->Commands.clear();
    FRadios->Published.clear();
    FTerminal->SetActiveDigital(true);
    EXPECT_EQ(FRadios->Rx, 14080000u) << "opening an engine must not move the dial";
    EXPECT_EQ(FTerminal->EngineType(), etFldigi);
    EXPECT_EQ(FRadios->Carrier, 1500u);
    ASSERT_EQ(FRadios->Published.size(), 2u);
    EXPECT_EQ(FRadios->Published[1].Radio, 2);
    EXPECT_EQ(FRadios->Published[1].Mode, "PSK");
    EXPECT_EQ(FRadios->Published[1].SubMode, "BPSK31");
    EXPECT_EQ(FRadios->Published[1].Code, dmtUSB);

    FRadios->Published.clear();
    FTerminal->SetActiveDigital(false);
    EXPECT_EQ(FRadios->Rx, 14080000u);
    EXPECT_EQ(FTerminal->EngineType(), etNill);
    EXPECT_EQ(FRadios->Carrier, 0u);
    ASSERT_EQ(FRadios->Published.size(), 2u);
    for (const TPublished& published : FRadios->Published) {
      EXPECT_TRUE(published.Mode.isEmpty() && published.SubMode.isEmpty());
      EXPECT_EQ(published.Code, dmtLeaveMode);
    }
    EXPECT_EQ(FRadios->Commands, catType > 0 ? QStringList({"MD6;", "MD2;"}) : QStringList())
        << "BeforeOpen and AfterClose only with a CAT back end";
  }
  EXPECT_EQ(FEngineCalls, QStringList({"Open", "Close", "Open", "Close"}));
}

TEST_F(TTerminalTest, EscapeWhileTransmittingStopsAtOnce)
{
  FTerminal->SetActiveDigital(true);
  FTerminal->SetAutoCQ(true);
  FTerminal->AddTextToTxWindow(QStringLiteral("[TX]CQ CQ [RX:CS]"), false);
  FTerminal->GetNextTxChar();
  int key = Qt::Key_Escape;
  EXPECT_TRUE(FTerminal->FormKeyDown(key, Qt::NoModifier, [](int) {}));
  EXPECT_TRUE(FFakeView.Tx.Text().isEmpty());
  EXPECT_EQ(FEngineCalls.last(), "RX_Now");
  EXPECT_FALSE(FTerminal->AutoCQ());
  EXPECT_EQ(FTerminal->MacrosAfterRX(), 0);
}

TEST_F(TTerminalTest, FunctionKeysGoToTheContestWindowWhenOpen)
{
  int clicked = 0;
  const auto click = [&](int Number) { clicked = Number; };
  EXPECT_EQ(FTerminalLinks.Connected, FTerminal.get()) << "the terminal is connected once it is made";
  int key = Qt::Key_F5;
  FTerminal->FormKeyDown(key, Qt::NoModifier, click);
  EXPECT_EQ(clicked, 5) << "no contest window: macro button 5";
  EXPECT_TRUE(FTerminalLinks.ContestKeys.isEmpty());

  FTerminalLinks.ContestOpen = true;
  clicked = 0;
  FTerminal->FormKeyDown(key, Qt::NoModifier, click);
  EXPECT_EQ(FTerminalLinks.ContestKeys, QList<int>{Qt::Key_F5});
  EXPECT_EQ(clicked, 0);
  // A key the terminal does not use goes to the main window.
  key = Qt::Key_A;
  EXPECT_FALSE(FTerminal->FormKeyDown(key, Qt::NoModifier, click));
  EXPECT_EQ(FTerminalLinks.MainKeys, QList<int>{Qt::Key_A});
}

TEST_F(TTerminalTest, TransmitPaneMacros)
{
  FTerminal->SetActiveDigital(true);
  struct TCase {
    const char* Why;
    QString Before;  // pane text, all of it sent
    QString Macro;
    QString Pane;
    bool Transmits;
    int RxCleared;
  };
  const TCase cases[] = {
      {"[NAME] and [RSTS] with empty edits", {}, "[NAME] UR [RSTS]", "OM UR 599", false, 0},
      {"Clear False appends behind the sent part", "ABC", "DEF", "ABCDEF", false, 0},
      {"TXCLEAR clears the receive pane and transmits", {}, "[TXCLEAR]HELLO", "HELLO", true, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    FTerminal->SetTxPosition(0);
    FFakeView.Tx.FText = c.Before;
    FTerminal->SetTxPosition(int(c.Before.size()));
    FFakeView.Tx.FCaret = 0;
    FFakeView.RxCleared = 0;
    FEngineCalls.clear();
    FTerminal->AddTextToTxWindow(c.Macro, false);
    EXPECT_EQ(FFakeView.Tx.Text(), c.Pane);
    EXPECT_EQ(FEngineCalls.contains("TX"), c.Transmits);
    EXPECT_EQ(FFakeView.RxCleared, c.RxCleared);
    EXPECT_EQ(FTerminal->GetTxPosition(), int(c.Before.size()));
  }
}

TEST_F(TTerminalTest, TransmitThenReceiveClearsAndSavesOnce)
{
  FTerminal->SetActiveDigital(true);
  FTerminal->AddTextToTxWindow(QStringLiteral("[TX]CQ [RX:CS]"), false);
  EXPECT_EQ(FEngineCalls.last(), "TX");
  QString sent;
  for (QChar c = FTerminal->GetNextTxChar(); !c.isNull(); c = FTerminal->GetNextTxChar()) {
    sent += c;
  }
  EXPECT_EQ(sent, "CQ ");
  EXPECT_EQ(FEngineCalls.last(), "RX");
  FTerminal->EngineReturnedToRX();
  EXPECT_TRUE(FFakeView.Tx.Text().isEmpty());
  EXPECT_EQ(FSaves, 1);
}

TEST_F(TTerminalTest, BracketThatOpensNoCommandIsSentAsText)
{
  FFakeView.Tx.FText = QStringLiteral("[FOO] [RX");
  QString sent;
  for (QChar c = FTerminal->GetNextTxChar(); !c.isNull(); c = FTerminal->GetNextTxChar()) {
    sent += c;
  }
  EXPECT_EQ(sent, "[FOO] [RX");
}

TEST_F(TTerminalTest, SaveReachedWhileSendingStoresOnce)
{
  FTerminal->SetActiveDigital(true);
  FTerminal->AddTextToTxWindow(QStringLiteral("TU[SAVE] 73"), false);
  QString sent;
  for (QChar c = FTerminal->GetNextTxChar(); !c.isNull(); c = FTerminal->GetNextTxChar()) {
    sent += c;
  }
  EXPECT_EQ(sent, "TU 73");
  EXPECT_EQ(FSaves, 1);
}

TEST_F(TTerminalTest, UnreadableFileIsNamedAndNothingInserted)
{
  QFile readable(FDir.path() + "/text.txt");
  ASSERT_TRUE(readable.open(QIODevice::WriteOnly));
  readable.write("line 1\nline 2\n");
  readable.close();
  FTerminal->AddTextToTxWindow(QStringLiteral("A [FILE: %1] B").arg(readable.fileName()), false);
  EXPECT_EQ(FFakeView.Tx.Text(), "A line 1\r\nline 2 B");

  TestMessages().Clear();
  FTerminal->SetTxPosition(0);
  const QString missing = FDir.path() + "/missing.txt";
  FTerminal->AddTextToTxWindow(QStringLiteral("X [FILE:%1]").arg(missing), false);
  EXPECT_TRUE(FFakeView.Tx.Text().isEmpty());
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr(missing.toStdString()));
}

TEST_F(TTerminalTest, AutomaticCQCountsDownThenCalls)
{
  FMacros->WriteString(QStringLiteral("DigitalMacros"), QStringLiteral("AutoCQ"), QStringLiteral("[TX]CQ DE ME[RX]"));
  FTerminal->SetActiveDigital(true);
  FTerminal->SetAutoCQ(true);
  EXPECT_FALSE(FTerminal->AutoCQTimerActive()) << "the countdown starts with the next return to receive";
  FTerminal->AfterRXActions();
  EXPECT_TRUE(FTerminal->AutoCQTimerActive());
  FEngineCalls.clear();
  for (int shown = 9; shown >= 1; --shown) {
    FTerminal->AutoCQTimerTimer();
    EXPECT_TRUE(FFakeView.Captions.last().endsWith(QStringLiteral(" kHz (AutoCQ %1)").arg(shown)))
        << FFakeView.Captions.last().toStdString();
  }
  EXPECT_TRUE(FEngineCalls.isEmpty());
  FTerminal->AutoCQTimerTimer();
  EXPECT_EQ(FEngineCalls, QStringList({"TX"}));
  EXPECT_EQ(FFakeView.Tx.Text(), "CQ DE ME[RX]");
  EXPECT_EQ(FFakeView.Captions.last(), "ZovirirED / Rx freq: 14080.0 kHz (AutoCQ)");
  EXPECT_TRUE(FTerminal->AutoCQ());
}
