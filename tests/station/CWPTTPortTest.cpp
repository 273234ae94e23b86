// The CW and PTT lines of a radio: set-up from the back-end file, the pin
// table of a parallel port on a fake register pair, a socat pty as the
// serial line (a pty refuses modem-line calls, which must not be fatal), a
// missing parallel port and a line the keying server cannot take.

#include "platform/OmniRigX.h"
#include "station/CWPTTLines.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace {

// Two registers in memory.
class TFakeParallelPort : public TParallelPortLines {
public:
  // The registers belong to the test and are held by reference, so it can preset them and read
  // them whatever becomes of the port object. A register not touched before reads as 0.
  explicit TFakeParallelPort(std::map<TLPTRegister, quint8>& Registers) : FRegisters(Registers) {}
  bool ReadRegister(TLPTRegister Register, quint8& Value) override
  {
    Value = FRegisters[Register];
    return true;
  }
  bool WriteRegister(TLPTRegister Register, quint8 Value) override
  {
    FRegisters[Register] = Value;
    return true;
  }

private:
  std::map<TLPTRegister, quint8>& FRegisters;
};

// The fixture is the program's end of the lines: it hands every line over
// as HandOver and records closes and the ports' state.
class CWPTTPortTest : public RadioTest, public TCWLineHost {
protected:
  // The returned number is what the program then uses for the CW line. A test sets HandOver to
  // InvalidPortHandle to play a server that refuses it.
  quint32 HandPort(int Fd, bool) override
  {
    HandedFds.push_back(Fd);
    return HandOver;
  }
  void ClosePort(quint32 Number) override { Commands << QStringLiteral("close %1").arg(Number); }
  void PortsOpenChanged(int NumberRadio, bool Opened) override
  {
    PortStates << QStringLiteral("%1 %2").arg(NumberRadio).arg(Opened ? "open" : "closed");
  }
  void SetUp() override
  {
    RadioTest::SetUp();
    // The opener is global, so the fake must be in place before a port is opened, and TearDown
    // puts OpenPPDevPort back for later tests.
    ParallelPortOpener() = [this](const QString& Name, QString&) {
      OpenedParallel << Name;
      return std::make_unique<TFakeParallelPort>(Registers);
    };
    Pair = std::make_unique<TTrx>([](TTrxData*, quint32) {});
    Pair->SetCWLineHost(this);
    for (int number = 1; number <= 2; ++number) {
      QObject::connect(Pair->GetData(number), &TTrxData::CWServerCommand,
                       [this](const QString& Command) { Commands << Command; });
    }
    View->WriteUInt64("CATSetup", "SavedFreq", 14025000);
  }
  void TearDown() override
  {
    // The radios go first, while the fixture they report to and the fake opener are still in
    // place.
    Pair.reset();
    ParallelPortOpener() = OpenPPDevPort;
    RadioTest::TearDown();
  }
  TTrxData& OpenPorts(const std::map<QString, std::map<QString, QString>>& Sections, bool OnePort)
  {
    // OnePort decides which sections count: with true the tests fill CWPTTSetup for both lines,
    // with false PTTSetup and CWSetup separately.
    View->WriteBool("CATSetup", "OnePortCWPTT", OnePort);
    auto file = BackEndFile("NoRadio");
    for (const auto& [section, keys] : Sections) {
      for (const auto& [key, value] : keys) {
        file->WriteString(section, key, value);
      }
    }
    // The file is let go before RestoreData, so the radio reads finished settings. The ports are
    // opened last, after the radio itself.
    file.reset();
    TTrxData& radio = *Pair->GetData(1);
    radio.RestoreData();
    radio.OpenRadio();
    radio.OpenCwPtt();
    return radio;
  }

  std::unique_ptr<TTrx> Pair;
  QStringList Commands;
  QStringList PortStates;
  std::vector<int> HandedFds;
  quint32 HandOver = 7;
  QStringList OpenedParallel;
  std::map<TLPTRegister, quint8> Registers;
};

TEST_F(CWPTTPortTest, OneSerialPortServesBothLines)
{
  TPtyPair pty;
  ASSERT_TRUE(pty.Ready());
  TTrxData& radio =
      OpenPorts({{"CWPTTSetup", {{"PortType", "COM"}, {"Port", pty.EndA()}, {"PTT", "RTS"}, {"CW", "RTS"}}}}, true);
  EXPECT_EQ(TestMessages().Count(), 0u) << TestMessages().AllText().toStdString();
  ASSERT_TRUE(radio.PTTPortOpened());
  EXPECT_TRUE(radio.PTTData().Opened);
  EXPECT_EQ(radio.PTTData().ControlPin, 0);
  ASSERT_EQ(HandedFds.size(), 1u);
  // The two lines know the port by different numbers: PTT keeps the file descriptor, CW the 7 that
  // HandPort returned. The command below carries radio 1, that 7 and pin 0 for RTS.
  EXPECT_EQ(quint32(HandedFds[0]), radio.PTTData().PortHandle);
  EXPECT_EQ(radio.CWData().PortHandle, 7u);
  EXPECT_TRUE(Commands.contains("SETUPCOMPORT#1#7#0"));
  // A pty has no RTS: keying is refused quietly and the line stays.
  radio.SetTxOn(true);
  radio.SetTxOn(false);
  EXPECT_EQ(radio.PTTPortType(), cwpttCOMPort);
  radio.CloseCwPtt();
  EXPECT_TRUE(Commands.contains("close 7"));
  EXPECT_FALSE(radio.PTTPortOpened());
  // Two lines share the port, yet it is announced once as open and once as closed.
  EXPECT_EQ(PortStates, (QStringList{"1 open", "1 closed"}));
}

TEST_F(CWPTTPortTest, LineTheServerCannotTakeIsNotAnnounced)
{
  TPtyPair pty;
  ASSERT_TRUE(pty.Ready());
  HandOver = InvalidPortHandle;
  TTrxData& radio = OpenPorts(
      {{"PTTSetup", {{"PortType", "None"}}}, {"CWSetup", {{"PortType", "COM"}, {"Port", pty.EndA()}, {"CW", "DTR"}}}},
      false);
  // The port was opened and offered once. After the refusal the CW line counts as closed and no
  // set-up command goes out.
  EXPECT_EQ(HandedFds.size(), 1u);
  EXPECT_FALSE(radio.CWPortOpened());
  EXPECT_TRUE(Commands.filter("SETUPCOMPORT").isEmpty());
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("can not be handed"));
}

TEST_F(CWPTTPortTest, SerialPortThatCannotOpenKeysNothing)
{
  TTrxData& radio =
      OpenPorts({{"CWPTTSetup", {{"PortType", "COM"}, {"Port", "/nonexistent/ttyX"}, {"PTT", "DTR"}}}}, true);
  EXPECT_EQ(radio.PTTPortType(), cwpttNone);
  EXPECT_TRUE(HandedFds.empty());
  EXPECT_TRUE(Commands.filter("SETUPCOMPORT").isEmpty());
  // One failed open gives one message, although the port was meant for both lines.
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith(
      QString::fromUtf8("Error open port for PTT: /nonexistent/ttyX\r\nRadio №1")));
}

TEST_F(CWPTTPortTest, EmptySerialPortNameOpensNothing)
{
  TTrxData& radio = OpenPorts({{"CWPTTSetup", {{"PortType", "COM"}, {"PTT", "RTS"}}}}, true);
  EXPECT_EQ(radio.PTTPortType(), cwpttNone);
  EXPECT_EQ(TestMessages().Count(), 0u);
  // The setting's name says the opposite of what it does; the message
  // comes when it is on.
  View->WriteBool("CATSetup", "HideCOMPortErrors", true);
  // Opening again is enough for the changed setting to count; RestoreData is not needed in
  // between.
  radio.OpenCwPtt();
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("COM port name for PTT not selected!"));
  EXPECT_TRUE(HandedFds.empty());
}

TEST_F(CWPTTPortTest, ParallelPortWithoutAKnownBaseKeysNothing)
{
  TTrxData& radio = OpenPorts({{"CWPTTSetup", {{"PortType", "LPT"}, {"Port", "LPT4"}, {"PTT", "0"}}}}, true);
  // LPT4 counts as opened even though its base is 0, so it is the missing base that keeps SetTxOn
  // from writing to the data register.
  EXPECT_TRUE(radio.PTTData().Opened);
  EXPECT_EQ(radio.PTTData().LPTBase, 0);
  radio.SetTxOn(true);
  EXPECT_EQ(Registers[lrData], 0x00);
}

TEST_F(CWPTTPortTest, SeparateParallelLines)
{
  TTrxData& radio = OpenPorts({{"PTTSetup", {{"PortType", "LPT"}, {"Port", "LPT1"}, {"PTT", "3"}}},
                               {"CWSetup", {{"PortType", "LPT (Vrel or Tamsk int.)"}, {"Port", "LPT1"}}}},
                              false);
  // Setting 3 means data bit 3. The data bits lie on pins 2 to 9, so it becomes pin 5, and keying
  // sets 1 shl 3, which is 0x08.
  EXPECT_EQ(radio.PTTData().ControlPin, 5);
  EXPECT_EQ(radio.PTTData().LPTBase, 888);
  EXPECT_EQ(OpenedParallel, QStringList{"LPT1"});  // the CW line belongs to the server
  // CWSetup names no pin here; the 17 comes with the port type.
  EXPECT_TRUE(Commands.contains("SETUPLPT#1#LPT1#17"));
  radio.SetTxOn(true);
  EXPECT_EQ(Registers[lrData], 0x08);
  radio.SetTxOn(false);
  EXPECT_EQ(Registers[lrData], 0x00);
  radio.CloseCwPtt();
  EXPECT_TRUE(Commands.contains("CLOSEPORT#1"));
}

TEST_F(CWPTTPortTest, OmniRigLines)
{
  // The checks below hold just where OmniRig is absent, so this is made sure of first.
  ASSERT_FALSE(OmniRigXInstalled());
  TTrxData& radio = OpenPorts(
      {{"PTTSetup", {{"PortType", "OmniRig"}, {"PTT", "RTS"}}}, {"CWSetup", {{"PortType", "OmniRig2"}, {"CW", "DTR"}}}},
      false);
  EXPECT_EQ(radio.PTTPortType(), cwpttNone);
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("OmniRig not installed!"));
  // The server takes the CW line and reaches OmniRig itself.
  EXPECT_TRUE(Commands.contains("SETUPOMNIRIG#1#2#1"));
}

TEST_F(CWPTTPortTest, MissingParallelPortSaysSo)
{
  ParallelPortOpener() = OpenPPDevPort;  // the real ppdev: no ninth port here
  TTrxData& radio = OpenPorts({{"CWPTTSetup", {{"PortType", "LPT"}, {"Port", "LPT9"}, {"PTT", "0"}}}}, true);
  EXPECT_EQ(radio.PTTPortType(), cwpttNone);
  EXPECT_FALSE(radio.PTTPortOpened());
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("LPT9 (/dev/parport8)"));
  radio.SetTxOn(true);  // keys nothing, says nothing more
  EXPECT_EQ(TestMessages().Count(), 1u);
  // The device number is one less than the port number, and the case of the name does not matter:
  // lpt3 gives parport2. A name that is no parallel port gives an empty path.
  EXPECT_EQ(ParallelPortDevice("lpt3"), "/dev/parport2");
  EXPECT_EQ(ParallelPortDevice("COM1"), "");
}

TEST(CWPTTPinTest, PinsOnAFakePort)
{
  std::map<TLPTRegister, quint8> registers;
  ParallelPortOpener() = [&](const QString&, QString&) { return std::make_unique<TFakeParallelPort>(registers); };
  TCWPTTData data;
  data.PortType = cwpttLPTPort;
  data.PortName = "LPT2";
  data.ControlPin = 2;
  OpenCWPTTPort(data);
  ASSERT_NE(data.PortHandle, InvalidPortHandle);
  // Pins 1, 14 and 17 are inverted in the control register, so switching them on clears their bit:
  // 0x0F becomes 0x07 for pin 17. Pin 16 and the data pins set it. The other bits must stay, as
  // 0xFF to 0xFE shows for pin 2.
  struct TCase {
    int Pin;
    bool On;
    TLPTRegister Register;
    quint8 Before, After;
  } const cases[] = {
      {1, true, lrControl, 0x01, 0x00},  {1, false, lrControl, 0x00, 0x01}, {14, true, lrControl, 0x02, 0x00},
      {16, true, lrControl, 0x00, 0x04}, {17, true, lrControl, 0x0F, 0x07}, {9, true, lrData, 0x00, 0x80},
      {2, false, lrData, 0xFF, 0xFE},
  };
  for (const TCase& c : cases) {
    registers[c.Register] = c.Before;
    EXPECT_TRUE(SetLPTPin(data, c.Pin, c.On)) << c.Pin;
    EXPECT_EQ(registers[c.Register], c.After) << c.Pin;
  }
  // Pin 15 is an input of the port, so it cannot be set.
  EXPECT_FALSE(SetLPTPin(data, 15, true));
  EXPECT_EQ(CloseCWPTTPort(data), 0);
  // A second close finds nothing open and answers -1.
  EXPECT_EQ(CloseCWPTTPort(data), -1);
  // No fixture restores the opener here, and the fake refers to the local registers, so it must be
  // replaced before they go.
  ParallelPortOpener() = OpenPPDevPort;
}

TEST(CWPTTTypeTest, DerivedTypes)
{
  TQZIniFile file{QString()};
  file.WriteString("CWPTTSetup", "PortType", "RadioPort");
  file.WriteString("CWSetup", "PortType", "None");
  TCWPTTData ptt, cw;
  ptt.IsPTT = true;
  ptt.Section = "CWPTTSetup";
  cw.Section = "CWSetup";
  // RadioPort leaves the choice to the back end: the same file gives no port, OmniRig 2 or the
  // radio's own port.
  EXPECT_EQ(ReadCWPTTPortType(file, ptt, cbeOther), cwpttNone);  // flrig and the like
  EXPECT_EQ(ReadCWPTTPortType(file, ptt, cbeOmniRig2), cwpttOmniRig_v2);
  EXPECT_EQ(ReadCWPTTPortType(file, ptt, cbeOwnEngine), cwpttRadioPort);
  // With TCI the CW line becomes TCI even though its section says None. The last check reads the
  // same section for PTT and gets none, so this holds for CW alone.
  EXPECT_EQ(ReadCWPTTPortType(file, cw, cbeTCI), cwpttTCI);
  ptt.Section = "CWSetup";
  EXPECT_EQ(ReadCWPTTPortType(file, ptt, cbeTCI), cwpttNone);
}

}  // namespace
