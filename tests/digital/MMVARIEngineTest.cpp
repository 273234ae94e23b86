// The MMVARI engine on a fake control: mode pairs, speed lists, the keying
// port, the transmit offset, received characters, its settings file, and the
// system's control that is not there.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "digital/MMVARIEngine.h"
#include "digital/gui/SetupMMVARIForm.h"
#include "tests/digital/EngineFakes.h"
#include "tests/support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <map>

#include <QComboBox>
#include <QSpinBox>

// Checks the MMVARI engine's helper functions, then the engine itself on a fake control, and last
// its setup dialog. The fixture registers a factory that builds a new control, radio and engine at
// each opening, so a value found after reopening came from stored settings. Tests drive the engine
// through the terminal or its own methods, raise the control's events by hand, and read the
// results from the fake control, the radios and the recorded channel texts. Port settings have to
// be written before the engine or dialog that reads them is opened.
TEST(MMVARIModeToLogMode, NamesTheModeForTheLog)
{
  struct TCase {
    const char* Text;
    double Speed;
    const char* Mode;
    const char* SubMode;
  };
  // The numbers fit a speed raised by 0.1 and then rounded: 31.25 becomes 31.35 and gives 31, and
  // 10.767 becomes 10.867 and gives 11.
  const TCase cases[] = {
      {"BPSK", 31.25, "PSK", "PSK31"},      {"BPSK", 62.5, "PSK", "PSK63"},  // 62.6 rounds up
      {"bpsk", 125, "PSK", "PSK125"},       {"qpsk-U", 31.25, "PSK", "QPSK31"},
      {"FSK-W", 15.625, "PSK", "FSK16"},   // 15.725
      {"mfsk-U", 62.5, "MFSK", "MFSK64"},  // 60 and above is MFSK64
      {"mfsk-L", 15.625, "MFSK", "MFSK16"}, {"mfsk-U", 10.767, "MFSK", "MFSK11"},
      {"rtty-L", 45.45, "RTTY", ""},        {"GMSK", 250, "GMSK", ""},  // unknown texts stand as they are
      {"Bpsk", 31.25, "Bpsk", ""},                                      // the text is compared exactly
  };
  for (const TCase& c : cases) {
    QString mode, subMode;
    MMVARIModeToLogMode(QString::fromLatin1(c.Text), c.Speed, mode, subMode);
    EXPECT_EQ(mode, QLatin1String(c.Mode)) << c.Text << " " << c.Speed;
    EXPECT_EQ(subMode, QLatin1String(c.SubMode)) << c.Text << " " << c.Speed;
  }
}

TEST(MMVariPort, ChoosesWhoKeysTheRadio)
{
  struct TCase {
    const char* Port;
    int Line;
    bool Use;
    const char* PTTPort;
    bool Rts, Dtr;
  };
  const TCase cases[] = {
      {"PTT via log", 0, false, "NONE", false, false},        {"", 1, false, "NONE", false, false},
      {"/dev/ttyUSB0", 0, true, "/dev/ttyUSB0", true, false}, {"/dev/ttyUSB0", 1, true, "/dev/ttyUSB0", false, true},
      {"/dev/ttyUSB0", 2, true, "/dev/ttyUSB0", true, true},  // both lines key
  };
  for (const TCase& c : cases) {
    const TMMVariPort port = MMVariPortOf(QString::fromLatin1(c.Port), c.Line);
    EXPECT_EQ(port.UseMMVariPort, c.Use) << c.Port;
    EXPECT_EQ(port.PTTPort, QLatin1String(c.PTTPort)) << c.Port;
    EXPECT_EQ(port.Rts, c.Rts) << c.Port << " " << c.Line;
    EXPECT_EQ(port.Dtr, c.Dtr) << c.Port << " " << c.Line;
  }
}

// The sub-channel windows: the text each gets, none of them open.
class TRecordingChannels : public TMMVARIChannels {
public:
  // An entry appears in the map only when text arrives for that channel, so comparing the whole
  // map also shows which channels got nothing.
  void AddText(int Channel, const QString& Text) override { Texts[Channel] += Text; }
  void SetStatus(int, int, const QString&) override {}
  bool IsOpen(int) const override { return false; }
  void FreeAll() override {}

  std::map<int, QString> Texts;
};

// The fixture owns what must outlive an engine, namely the channel recorder and the port record.
// The engine owns the control and the radio, and each opening points FControl and FRadio at new
// ones.
class TMMVARITest : public TTerminalTest {
protected:
  void SetUp() override
  {
    TTerminalTest::SetUp();
    // The control's settings file of this test alone.
    SetDataFolder(FDir.path());
    FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), etMMVari);
    FPrevious = RegisterDigitalEngine(etMMVari, [this](TDigitalEngineHost& Host) -> std::unique_ptr<TDigitalEngine> {
      std::unique_ptr<TMMVARI> control;
      // This is read when the factory runs, so a test has to set FRealControl before it opens the
      // engine. FControl is not set on this path and must not be used.
      if (FRealControl) {
        control = std::make_unique<TMMVARI>();
      } else {
        auto fake = std::make_unique<TFakeMMVARI>();
        FControl = fake.get();
        control = std::move(fake);
      }
      auto radio = std::make_unique<TFakeEngineRadio>(*FRadios, &FPorts);
      FRadio = radio.get();
      return std::make_unique<TMMVARIEngine>(Host, std::move(control), std::move(radio), &FChannels);
    });
    TestMessages().Clear();
  }
  void TearDown() override
  {
    // Closing comes before the factory and the data folder are put back, so the engine ends under
    // the settings it was opened with and while FChannels and FPorts still exist.
    FTerminal->SetActiveDigital(false);
    RegisterDigitalEngine(etMMVari, FPrevious);
    SetDataFolder(QString());
    TTerminalTest::TearDown();
  }
  TMMVARIEngine& Engine() { return dynamic_cast<TMMVARIEngine&>(*FTerminal->Engine()); }
  TRecordingChannels FChannels;
  void UsePort(const char* Port, int Line)
  {
    FView->WriteString(QStringLiteral("MMVariSetup"), QStringLiteral("MMVariPort"), QLatin1String(Port));
    FView->WriteInteger(QStringLiteral("MMVariSetup"), QStringLiteral("MMVariPTTLine"), Line);
  }

  TDigitalEngineFactory FPrevious;
  bool FRealControl = false;
  TFakeMMVARI* FControl = nullptr;
  TFakeEngineRadio* FRadio = nullptr;
  // The ports as the engine left them, also after it is gone.
  TPortRecord FPorts;
};

TEST_F(TMMVARITest, AModeBringsItsSpeedsAndPublishesThePair)
{
  FTerminal->SetActiveDigital(true);
  Engine().SelectMode(5);  // rtty-L
  EXPECT_EQ(Engine().CurrentSpeeds(), (std::vector<double>{45.45, 75, 110}));
  EXPECT_DOUBLE_EQ(FControl->dblSpeed(0), 45.45);
  EXPECT_EQ(FFakeView.Status[1], "Mode : rtty-L");
  EXPECT_EQ(FFakeView.Status[2], "Speed : 45.45");

  // Emptied so that the last published pair can only come from the selections that follow.
  FRadios->Published.clear();
  Engine().SelectMode(3);  // BPSK selects its third speed
  EXPECT_DOUBLE_EQ(FControl->dblSpeed(0), 31.25);
  ASSERT_FALSE(FRadios->Published.empty());
  EXPECT_EQ(FRadios->Published.back().Mode, "PSK");
  EXPECT_EQ(FRadios->Published.back().SubMode, "PSK31");

  Engine().SelectMode(10);  // mfsk-U
  EXPECT_EQ(Engine().CurrentSpeeds().size(), 8u);
  // The index counts from zero, so 7 is the last of the eight speeds.
  Engine().SelectSpeed(7);
  EXPECT_EQ(FRadios->Published.back().SubMode, "MFSK64");
}

// The way back depends on NET. If it was on, sending turns it off and the end of sending turns it
// on again, leaving the carrier alone. If it was off, the offset is taken from the carrier
// instead.
TEST_F(TMMVARITest, TheTransmitOffsetHoldsOnlyWhileSending)
{
  FTerminal->SetActiveDigital(true);
  Engine().SetTxOffset(50);
  FControl->SetbNET(true);
  FControl->SetwTxCarrier(1500);
  FTerminal->TX();
  EXPECT_FALSE(FControl->bNET());
  EXPECT_EQ(FControl->wTxCarrier(), 1550);
  EXPECT_TRUE(FRadios->Ptt) << "the radio keys: PTT via log";
  EXPECT_TRUE(FControl->bTX());

  FControl->OnTxState(0);
  EXPECT_TRUE(FControl->bNET()) << "NET back after";
  EXPECT_FALSE(FRadios->Ptt);
  EXPECT_EQ(FFakeView.Status[6], "RX");
  FTerminal->RX_Now();
  EXPECT_TRUE(FControl->bNET()) << "undone once only";

  // Without NET the carrier itself goes back.
  FControl->SetbNET(false);
  FTerminal->TX();
  // The first transmission left the carrier at 1550 because only NET was restored, so the offset
  // of 50 now gives 1600.
  EXPECT_EQ(FControl->wTxCarrier(), 1600);
  FTerminal->RX_Now();
  EXPECT_EQ(FControl->wTxCarrier(), 1550);
  // A second return to receive must not take the offset off again, which would give 1500.
  FTerminal->RX_Now();
  EXPECT_EQ(FControl->wTxCarrier(), 1550);
}

TEST_F(TMMVARITest, ThePortDecidesWhoKeys)
{
  UsePort("PTT via log", 0);
  FTerminal->SetActiveDigital(true);
  EXPECT_EQ(FControl->strPTTPort(), "NONE");
  EXPECT_FALSE(Engine().UseMMVariPort());
  EXPECT_EQ(FRadio->Closes, 0);
  // The port is read when the engine opens, so it is closed before the setting changes.
  FTerminal->SetActiveDigital(false);

  UsePort("/dev/ttyUSB0", 2);
  FTerminal->SetActiveDigital(true);
  EXPECT_EQ(FControl->strPTTPort(), "/dev/ttyUSB0");
  EXPECT_TRUE(FControl->bPTTLines(0));
  EXPECT_TRUE(FControl->bPTTLines(1));
  EXPECT_FALSE(FRadio->PortsOpen) << "the control keys the radio";
  FTerminal->TX();
  // The control is told to transmit and the radio's own PTT stays off, so just one of them keys.
  EXPECT_EQ(FControl->TXCalls, std::vector<int>{1});
  EXPECT_FALSE(FRadios->Ptt);
  FTerminal->SetActiveDigital(false);
  EXPECT_TRUE(FPorts.PortsOpen) << "closing gives the ports back";
}

TEST_F(TMMVARITest, TakesSingleCharactersOnly)
{
  FTerminal->SetActiveDigital(true);
  FControl->OnRxChar(0, QStringLiteral("H"), 72);
  FControl->OnRxChar(0, QStringLiteral("x"), 0);    // code 0
  FControl->OnRxChar(0, QStringLiteral("ab"), 97);  // two characters
  FControl->OnRxChar(2, QStringLiteral("i"), 105);
  // Channel 0 goes to the terminal's received text and channel 2 to the recorder. Channel 5 is
  // dropped, as are a character with code 0 and a text of two characters.
  FControl->OnRxChar(5, QStringLiteral("z"), 122);  // no such channel
  EXPECT_EQ(FTerminal->ReceivedStr().GetStrAndClear(), "H");
  EXPECT_EQ(FChannels.Texts, (std::map<int, QString>{{2, "i"}}));

  FControl->OnGetTxChar();
  EXPECT_TRUE(FControl->Sent.isEmpty()) << "an empty pane sends nothing";
}

TEST_F(TMMVARITest, KeepsItsSettingsAcrossOpenings)
{
  FTerminal->SetActiveDigital(true);
  Engine().SelectMode(5);
  FControl->SetdblSpeed(0, 75);
  FControl->SetbAFC(0, false);
  FControl->SetwRxCarrier(0, 1234);
  FControl->SetwTxCarrier(1300);
  FControl->SetbNET(false);
  FControl->SetbATC(true);
  FControl->SetwSQLevel(0, 7);
  Engine().SetTxOffset(-30);
  Engine().SetViewIndex(1);
  FTerminal->SetActiveDigital(false);

  // The setup dialog's squelch and clock are in force after its OK.
  TSetupMMVARIForm dialog(TMMVARI{});
  // The engine stored a squelch of 7 when it closed. The dialog is stored after that, so its 9
  // replaces the 7 and is what the next opening finds.
  dialog.ATCLevelEdit->setValue(9);
  dialog.ClockCombo->setCurrentText(QStringLiteral("12000"));
  ASSERT_TRUE(dialog.Store());

  FTerminal->SetActiveDigital(true);
  // FControl is a new fake since the reopening, so these values were read back from the settings
  // and not left over.
  EXPECT_EQ(FControl->wMode(0), 5);
  EXPECT_DOUBLE_EQ(FControl->dblSpeed(0), 75);
  EXPECT_FALSE(FControl->bAFC(0));
  EXPECT_EQ(FControl->wRxCarrier(0), 1234);
  EXPECT_EQ(FControl->wTxCarrier(), 1300);
  EXPECT_FALSE(FControl->bNET());
  EXPECT_TRUE(FControl->bATC());
  EXPECT_EQ(FControl->wSQLevel(0), 9);
  EXPECT_DOUBLE_EQ(FControl->dblSampleFreq(), 12000);
  EXPECT_EQ(Engine().TxOffset(), -30);
  EXPECT_EQ(Engine().ViewIndex(), 1);
  EXPECT_EQ(FRadios->Carrier, 1234u) << "the radio's carrier is the control's";
}

TEST_F(TMMVARITest, FiltersAroundTheReceiveCentre)
{
  FTerminal->SetActiveDigital(true);
  FControl->SetwRxCarrier(0, 1000);
  Engine().SetBPFButton(2);
  EXPECT_TRUE(FControl->bCustomFilter());
  Engine().SetBPFButton(0);
  EXPECT_FALSE(FControl->bCustomFilter());
  EXPECT_TRUE(Engine().CreateMMVARIFilter());

  // Align: the signal at the carrier moves to 1500 Hz.
  FRadios->Rx = 14070000;
  FRadios->Carrier = 1000;
  FRadio->Lsb = false;
  // In upper sideband the signal is at 14070000 + 1000 = 14071000 Hz. To hear it at 1500 Hz the
  // radio goes to 14071000 - 1500 = 14069500, and the receive carrier moves to 1500 with it.
  Engine().Align(1500);
  EXPECT_EQ(FRadios->Rx, 14069500u);
  EXPECT_EQ(FControl->wRxCarrier(0), 1500);
  Engine().SetRxCarrierText(QStringLiteral("12x"));
  EXPECT_EQ(FControl->wRxCarrier(0), 1500) << "not a number keeps the carrier";
}

// The port chosen here would normally be handed to the control. As there is none, the radio keeps
// its ports, transmitting keys nothing, and the later attempt to send adds no second message.
TEST_F(TMMVARITest, WithoutTheControlItSaysSoOnceAndNeverKeys)
{
  FRealControl = true;
  UsePort("/dev/ttyUSB0", 0);
  FTerminal->SetActiveDigital(true);
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().AllText().contains("not available on this system"));
  EXPECT_TRUE(FRadio->PortsOpen) << "no control keys that port";
  EXPECT_EQ(FRadio->Closes, 0);
  FTerminal->TX();
  EXPECT_FALSE(FRadios->Ptt);
  EXPECT_EQ(TestMessages().Count(), 1u);
}

TEST_F(TMMVARITest, TheSetupDialogOffersPTTLinesOnlyForARealPort)
{
  FSettings->WriteBool(QStringLiteral("AutoCOMList"), QStringLiteral("AutoCOM"), false);
  UsePort("/dev/ttyS1", 1);
  // The braces matter: with TMMVARI() in their place this line would declare a function and not a
  // dialog.
  TSetupMMVARIForm dialog(TMMVARI{});
  EXPECT_EQ(dialog.PortCombo->currentText(), "/dev/ttyS1");
  EXPECT_TRUE(dialog.PTTLineCombo->isEnabled());
  EXPECT_EQ(dialog.PTTLineCombo->currentText(), "DTR");
  dialog.PortCombo->setCurrentIndex(2);  // EXTFSK
  EXPECT_FALSE(dialog.PTTLineCombo->isEnabled());
  // Leaving a real port clears the chosen line as well as disabling the box, so the DTR shown
  // before does not stay visible.
  EXPECT_EQ(dialog.PTTLineCombo->currentIndex(), -1);
  ASSERT_TRUE(dialog.Store());
  EXPECT_EQ(FView->ReadString(QStringLiteral("MMVariSetup"), QStringLiteral("MMVariPort"), QString()), "EXTFSK");
}
