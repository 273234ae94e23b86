#include "Utils/CWMapBuffer.h"
#include "cwkeyer/CWLine.h"
#include "cwkeyer/CwKeyerCommands.h"
#include "station/CWPTTLines.h"
#include "tests/cwkeyer/CWTestSupport.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <QCoreApplication>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>

namespace {

using testing::HasSubstr;

// The server's commands with recorded lines and descriptors passed by number.
class CwKeyerCommandsTest : public testing::Test {
protected:
  CwKeyerCommandsTest()
  {
    QString error;
    FBuffer = TCWMapBuffer::Open(
        QStringLiteral("cwcommands.") + testing::UnitTest::GetInstance()->current_test_info()->name(), error);
  }

  std::unique_ptr<TCwKeyerCommands> MakeCommands(int CWOnLimitMs = TCwKeyerCommands::DefaultCWOnLimitMs)
  {
    return std::make_unique<TCwKeyerCommands>(
        FBuffer.get(),
        [this](quint32 Number) {
          ++FTaken;
          const auto it = FPassed.find(Number);
          return it == FPassed.end() ? -1 : it->second;
        },
        [this](const TCWPTTData& Data, int Fd, QString&) {
          FOpened.push_back(Data);
          if (Fd >= 0) {
            close(Fd);
          }
          FLines.push_back(std::make_shared<TRecordingCWLine>());
          return FLines.back();
        },
        CWOnLimitMs);
  }

  std::unique_ptr<TCWMapBuffer> FBuffer;
  std::map<quint32, int> FPassed;
  int FTaken = 0;
  std::vector<TCWPTTData> FOpened;
  std::vector<std::shared_ptr<TRecordingCWLine>> FLines;
};

TEST_F(CwKeyerCommandsTest, SetupCommandsFillTheRecordOfTheirRadio)
{
  struct TCase {
    const char* Command;
    int Radio;
    TCWPTTPortType Type;
    const char* PortName;
    int Pin;
    int OpenedLines;
  };
  const TCase cases[] = {
      {"SETUPLPT#1#LPT2#3", 1, cwpttLPTPort, "LPT2", 3, 1},
      {"SETUPLPT#0#LPT1#2", 2, cwpttLPTPort, "LPT1", 2, 1},
      {"SETUPLPT#3#LPT3#17", 2, cwpttLPTPort, "LPT3", 17, 1},
      {"SETUPLPT#1#LPT2", 1, cwpttNone, "", -1, 0},          // three parts: nothing
      {"SETUPLPT#1#LPT2#3#4", 1, cwpttNone, "", -1, 0},      // five parts: nothing
      {"SETUPLPT#1#LPT2#x", 1, cwpttLPTPort, "LPT2", 0, 1},  // not a number: 0
  };
  for (const TCase& c : cases) {
    FOpened.clear();
    const auto commands = MakeCommands();
    commands->Command(QString::fromUtf8(c.Command));
    const TCWPTTData& data = commands->PortData(c.Radio);
    EXPECT_EQ(data.PortType, c.Type) << c.Command;
    EXPECT_EQ(data.PortName, QString::fromUtf8(c.PortName)) << c.Command;
    EXPECT_EQ(data.ControlPin, c.Pin) << c.Command;
    EXPECT_EQ(data.NumberRadio, c.Radio) << c.Command;
    EXPECT_EQ(static_cast<int>(FOpened.size()), c.OpenedLines) << c.Command;
  }
  const auto commands = MakeCommands();
  commands->Command(QStringLiteral("SETUPLPT#1#LPT2#3"));
  EXPECT_EQ(commands->PortData(1).LPTBase, 0x278);
  EXPECT_EQ(ParallelPortDevice(commands->PortData(1).PortName), QStringLiteral("/dev/parport1"));
}

TEST_F(CwKeyerCommandsTest, APortThatCannotOpenIsReportedAndKeysNothing)
{
  // The real line opener: this machine has no /dev/parport1.
  TCwKeyerCommands commands(FBuffer.get(), {}, OpenCWLine);
  commands.Command(QStringLiteral("SETUPLPT#1#LPT2#3"));
  EXPECT_EQ(commands.PortData(1).PortType, cwpttNone);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("/dev/parport1"));
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Radio №1"));
  commands.Command(QStringLiteral("SETUPOMNIRIG#2#1#0"));
  EXPECT_EQ(commands.PortData(2).PortType, cwpttNone);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("OmniRig is not available"));
}

// A parallel port whose registers the test reads.
class TFakeParallelPort : public TParallelPortLines {
public:
  explicit TFakeParallelPort(quint8* Data) : FData(Data) {}
  bool ReadRegister(TLPTRegister Register, quint8& Value) override
  {
    Value = Register == lrData ? *FData : 0;
    return true;
  }
  bool WriteRegister(TLPTRegister Register, quint8 Value) override
  {
    if (Register == lrData) {
      *FData = Value;
    }
    return true;
  }

private:
  quint8* FData;
};

TEST_F(CwKeyerCommandsTest, AParallelPinIsKeyedThroughThePortRoutines)
{
  quint8 data = 0xFF;
  QString openedName;
  const TParallelPortOpener ppdev = ParallelPortOpener();
  ParallelPortOpener() = [&](const QString& PortName, QString&) {
    openedName = PortName;
    return std::make_unique<TFakeParallelPort>(&data);
  };
  {
    TCwKeyerCommands commands(FBuffer.get(), {}, OpenCWLine);
    commands.Command(QStringLiteral("SETUPLPT#1#LPT2#3"));
    EXPECT_EQ(openedName, QStringLiteral("LPT2"));
    EXPECT_EQ(data, 0xFD);  // pin 3 (data bit 1) released at once
    commands.Command(QStringLiteral("CW_ON1"));
    EXPECT_EQ(data, 0xFF);
    commands.Command(QStringLiteral("CLOSEPORT#1"));
    EXPECT_EQ(data, 0xFD);
    EXPECT_EQ(commands.PortData(1).PortType, cwpttNone);
  }
  ParallelPortOpener() = ppdev;
}

TEST_F(CwKeyerCommandsTest, OnlyAPassedTerminalIsKeyed)
{
  TPtyPair pty;
  ASSERT_TRUE(pty.Ready());
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  close(pipeEnds[1]);
  FPassed[1] = open(QFile::encodeName(pty.EndA()).constData(), O_RDWR | O_NOCTTY);
  FPassed[2] = pipeEnds[0];
  const auto commands = MakeCommands();

  commands->Command(QStringLiteral("SETUPCOMPORT#1#1#1"));
  EXPECT_EQ(commands->PortData(1).PortType, cwpttCOMPort);
  EXPECT_EQ(commands->PortData(1).PortHandle, 1u);
  EXPECT_EQ(commands->PortData(1).ControlPin, 1);
  ASSERT_EQ(FLines.size(), 1u);
  EXPECT_EQ(FLines[0]->Edges().size(), 1u);  // keyed off at once
  EXPECT_EQ(TestMessages().Count(), 0u);

  struct TCase {
    const char* Command;
    const char* Reported;
  };
  const TCase refused[] = {
      {"SETUPCOMPORT#2#2#0", "not a serial port"},   // a pipe
      {"SETUPCOMPORT#2#7#0", "no port was passed"},  // a number never passed
  };
  for (const TCase& c : refused) {
    TestMessages().Clear();
    commands->Command(QString::fromUtf8(c.Command));
    EXPECT_EQ(commands->PortData(2).PortType, cwpttNone) << c.Command;
    EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr(c.Reported));
  }
  EXPECT_EQ(FLines.size(), 1u);

  // Three parts do nothing, not even look for the port.
  const int taken = FTaken;
  commands->Command(QStringLiteral("SETUPCOMPORT#1#1"));
  EXPECT_EQ(FTaken, taken);
  EXPECT_EQ(commands->PortData(1).PortType, cwpttCOMPort);

  // The main program closes the port it passed.
  commands->ClosePassedPort(1);
  EXPECT_EQ(commands->PortData(1).PortType, cwpttNone);
}

TEST_F(CwKeyerCommandsTest, KeyingCommandsReachTheirRadiosLine)
{
  const auto commands = MakeCommands();
  commands->Command(QStringLiteral("SETUPLPT#1#LPT1#2"));
  commands->Command(QStringLiteral("SETUPLPT#2#LPT2#2"));
  ASSERT_EQ(FLines.size(), 2u);
  const std::shared_ptr<TRecordingCWLine> radio1 = FLines[0];
  const std::shared_ptr<TRecordingCWLine> radio2 = FLines[1];

  commands->Command(QStringLiteral("CW_ON1"));
  EXPECT_TRUE(radio1->LastOn());
  EXPECT_FALSE(radio2->LastOn());
  commands->Command(QStringLiteral("STOPCW1"));  // no thread: keys off
  EXPECT_FALSE(radio1->LastOn());
  commands->Command(QStringLiteral("CW_ON2"));
  EXPECT_TRUE(radio2->LastOn());
  commands->Command(QStringLiteral("CW_OFF2"));
  EXPECT_FALSE(radio2->LastOn());
  for (const char* ignored : {"CW_ON3", "CW_ON1 ", "cw_on1", "STOPCW"}) {
    commands->Command(QString::fromUtf8(ignored));
    EXPECT_FALSE(radio1->LastOn()) << ignored;
  }
}

TEST_F(CwKeyerCommandsTest, ASecondStartWhileSendingIsIgnored)
{
  const auto commands = MakeCommands();
  commands->Command(QStringLiteral("SETUPLPT#1#LPT1#2"));
  FBuffer->Write("TTTT");
  commands->Command(QStringLiteral("STARTCW1#0100030001000300"));
  TCWSendThread* first = commands->SendThread(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->CWSpeed(), 100);
  commands->Command(QStringLiteral("STARTCW1#0200030001000300"));
  EXPECT_EQ(commands->SendThread(1), first);
  EXPECT_EQ(commands->SendThread(1)->CWSpeed(), 100);
  commands->Command(QStringLiteral("SETSPEED2#0200030001000300"));  // radio 2 sends nothing
  commands->Command(QStringLiteral("STOPCW1"));
  EXPECT_EQ(commands->SendThread(1), nullptr);
  EXPECT_FALSE(FLines[0]->LastOn());

  // Columns that are no numbers count 0; the speed is then held at its least.
  commands->Command(QStringLiteral("STARTCW2#ab12030001000300x"));
  ASSERT_NE(commands->SendThread(2), nullptr);
  EXPECT_EQ(commands->SendThread(2)->CWSpeed(), 0);
}

TEST_F(CwKeyerCommandsTest, CWOnIsReleasedAfterItsLimit)
{
  const auto commands = MakeCommands(100);
  commands->Command(QStringLiteral("SETUPLPT#1#LPT1#2"));
  commands->Command(QStringLiteral("CW_ON1"));
  ASSERT_TRUE(FLines[0]->LastOn());
  EXPECT_TRUE(WaitForCondition(2000, [&] {
    QCoreApplication::processEvents();
    return !FLines[0]->LastOn();
  }));
}

}  // namespace
