// The CAT and PTT emulation over a socat pty pair, serving a radio without
// CAT: Hamlib's rigctl as a TS-870S reading and setting it, the dialect's
// commands one by one from the far end, a command in two parts, what an
// unruly program sends, radio 2, a port that cannot be opened, and the PTT
// watch through its modem-line seam.

#include "station/LogCat.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <sys/ioctl.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 10000;

class LogCatTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    ASSERT_TRUE(Pair.Ready());
    CreateTrx([](TTrxData*, quint32) {});
    for (int number = 1; number <= 2; ++number) {
      BackEndFile(QStringLiteral("NoRadio"), number)->WriteString("CWPTTSetup", "PortType", "PTT via CAT");
      View->WriteInteger(RadioCATSection(number), "ModeFrom", mfRadio);
      TTrxData& radio = *Trx()->GetData(number);
      radio.RestoreData();
      radio.OpenRadio();
      radio.OpenCwPtt();
      radio.SetTrxFreqRx(7074000);
      radio.SetTrxMode(ParamBit(pmSSB_U));
      radio.SetVfo(ParamBit(pmVfoAA));
    }
    View->WriteString("LogCATSetup", "COMPort", Pair.EndA());
    View->WriteBool("LogCATSetup", "UseLogCAT", true);
  }

  void TearDown() override
  {
    StopLogCatAndPtt();
    FarEnd.reset();
    FreeTrx();
    RadioTest::TearDown();
  }

  // The emulation started, and the other program's end of the line open.
  void StartEmulation()
  {
    StartLogCatAndPtt();
    ASSERT_NE(LogCatThread(), nullptr);
    FarEnd = std::make_unique<TComPort>();
    FarEnd->SetPortName(Pair.EndB());
    ASSERT_TRUE(FarEnd->Connect(false));
  }

  // Sends Text from the far end and collects what comes back until Length
  // bytes arrived, serving the emulation's hand-offs meanwhile.
  QByteArray Ask(const QByteArray& Text, qsizetype Length)
  {
    FarEnd->WriteString(Text);
    QByteArray received;
    WaitForCondition(WaitMs, [&] {
      const int count = FarEnd->WaitingData();
      if (count > 0) {
        QByteArray bytes(count, '\0');
        bytes.truncate(FarEnd->ReadBytes(bytes.data(), count));
        received += bytes;
      }
      return received.size() >= Length;
    });
    return received;
  }

  // rigctl as a TS-870S on the far end with Command; its output lines.
  QStringList Rigctl(const QStringList& Command)
  {
    int exitCode = -1;
    const QStringList lines = RunRigctl(QStringList{"-m", "2010", "-r", Pair.EndB()} + Command, WaitMs, &exitCode);
    EXPECT_EQ(exitCode, 0) << qPrintable(lines.join('\n'));
    return lines;
  }

  static TTrxData& Radio(int Number) { return *Trx()->GetData(Number); }

  TPtyPair Pair;
  std::unique_ptr<TComPort> FarEnd;
};

// A modem-line wait the test drives: each pushed status is one change.
class TScriptedLineWait : public TModemLineWait {
public:
  bool WaitForChange(int Lines, int& Status) override
  {
    std::unique_lock lock(FLock);
    FSignal.wait(lock, [this] { return FWoken || !FStatuses.empty(); });
    if (FWoken) {
      return false;
    }
    WatchedLines = Lines;
    Status = FStatuses.front();
    FStatuses.pop_front();
    return true;
  }
  void Wake() override
  {
    std::lock_guard lock(FLock);
    FWoken = true;
    FSignal.notify_all();
  }
  void Push(int Status)
  {
    std::lock_guard lock(FLock);
    FStatuses.push_back(Status);
    FSignal.notify_all();
  }
  std::atomic<int> WatchedLines{0};

private:
  std::mutex FLock;
  std::condition_variable FSignal;
  std::deque<int> FStatuses;
  bool FWoken = false;
};

}  // namespace

TEST_F(LogCatTest, RigctlReadsAndSetsTheRadioAsATS870S)
{
  StartEmulation();
  FarEnd.reset();  // rigctl takes the far end
  EXPECT_EQ(Rigctl({"f"}).value(0), QStringLiteral("7074000"));
  Rigctl({"F", "14074000"});
  EXPECT_EQ(Radio(1).TrxFreqTx(), 14074000u);
  Rigctl({"M", "CW", "0"});
  EXPECT_EQ(Radio(1).TrxMode(), ParamBit(pmCW_U));
  EXPECT_EQ(Rigctl({"m"}).value(0), QStringLiteral("CW"));
  Rigctl({"T", "1"});
  EXPECT_TRUE(Radio(1).TxOn());
  EXPECT_EQ(Rigctl({"t"}).value(0), QStringLiteral("1"));
  Rigctl({"T", "0"});
  EXPECT_FALSE(Radio(1).TxOn());
  EXPECT_FALSE(Radio(2).TxOn());
}

TEST_F(LogCatTest, CommandsOfTheDialect)
{
  StartEmulation();
  struct TRow {
    const char* Send;
    const char* Answer;
  };
  // In order: each row starts from the state the rows above left.
  const TRow rows[] = {
      {"ID;", "ID015;"},
      {"XY;", "?;"},
      {"AI0;ID;", "ID015;"},  // AI answers nothing
      {"FA;MD;", "FA00007074000;MD2;"},
      {"FB00014074000;IF;", "IF0001407400000000+200000000020000000;"},
      {"FA00003573000;FB;", "FB00003573000;"},
      {"MD3;MD;", "MD3;"},
      {"MD8;MD;", "MD3;"},  // 8 is no mode
      {"TX1;IF;", "IF0000357300000000+200000000130000000;"},
      {"RX;IF;", "IF0000357300000000+200000000030000000;"},
      {"TX;IF;", "IF0000357300000000+200000000130000000;"},
      {"RX;FT1;FT;", "FT1;"},
      {"IF;", "IF0000357300000000+200000000030010000;"},  // split A/B while receiving
      {"FT0;FT;FR;", "FT0;FR0;"},
      {"FR1;FW;", "FW0005;"},  // FR with a value answers nothing
      {"IS;", "IS 3000;"},
      {"PS;", "PS;"},
      {"PS1;", "?;"},
      {"IDX;", "?;"},
      // Values that are not numbers are refused and change nothing.
      {"FA7074abc;FA;", "?;FA00003573000;"},
      {"FA-7074000;FA;", "?;FA00003573000;"},
      {"FA99999999999999999999999;FA;", "?;FA00003573000;"},
      {"MDx;MD;", "?;MD3;"},
      {"MD;", "MD3;"},
      {"FTx;FT;", "?;FT0;"},
  };
  for (const TRow& row : rows) {
    const QByteArray expected(row.Answer);
    EXPECT_EQ(Ask(row.Send, expected.size()), expected) << row.Send;
  }
  EXPECT_EQ(Radio(2).TrxFreqTx(), 7074000u);  // radio 1 is served
}

TEST_F(LogCatTest, CommandInTwoPartsIsAnsweredOnceComplete)
{
  StartEmulation();
  FarEnd->WriteString("F");
  // Give the emulation time to read the first part on its own.
  WaitForCondition(200, [] { return false; });
  EXPECT_EQ(Ask("A;ID;", 19), QByteArray("FA00007074000;ID015;"));
}

TEST_F(LogCatTest, EndlessCommandIsDroppedAndRefused)
{
  StartEmulation();
  EXPECT_EQ(Ask(QByteArray(300, 'F'), 2), QByteArray("?;"));
  EXPECT_EQ(Ask("ID;", 6), QByteArray("ID015;"));
}

TEST_F(LogCatTest, OperateRadio2ServesRadio2)
{
  View->WriteInteger("LogCATSetup", "OperateRadio", 2);
  Radio(2).SetTrxFreqRx(10136000);
  StartEmulation();
  EXPECT_EQ(Ask("FA;", 14), QByteArray("FA00010136000;"));
  EXPECT_EQ(Ask("FB00014074000;FB;", 14), QByteArray("FB00014074000;"));
  EXPECT_EQ(Radio(2).TrxFreqTx(), 14074000u);
  EXPECT_EQ(Radio(1).TrxFreqTx(), 7074000u);
}

TEST_F(LogCatTest, PortThatCannotBeOpenedIsReported)
{
  const QString missing = DataDir.path() + QStringLiteral("/ttyNone");
  View->WriteString("LogCATSetup", "COMPort", missing);
  View->WriteString("LogPTTSetup", "COMPort", missing);
  View->WriteBool("LogPTTSetup", "UseLogPTT", true);
  QStringList startup;
  QObject::connect(&Radio(1), &TTrxData::StartupLine, [&](const QString& Line) { startup.append(Line); });
  StartLogCatAndPtt();
  ASSERT_EQ(TestMessages().Count(), 2u);
  EXPECT_THAT(TestMessages().Messages()[0].Text.toStdString(),
              testing::EndsWith("LogCAT Error: Can not open COM port: " + missing.toStdString()));
  EXPECT_THAT(TestMessages().Messages()[1].Text.toStdString(),
              testing::EndsWith("LogPTT Error: Can not open COM port: " + missing.toStdString()));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error!"));
  EXPECT_EQ(startup, (QStringList{"Init Log Cat done!", "Init Log PTT done!"}));
  EXPECT_TRUE(WaitForCondition(WaitMs, [] { return LogCatThread()->Finished() && LogPttThread()->Finished(); }));
  StopLogCatAndPtt();
  EXPECT_EQ(LogCatThread(), nullptr);
}

TEST_F(LogCatTest, DsrKeysTheServedRadio)
{
  View->WriteString("LogPTTSetup", "COMPort", Pair.EndA());
  View->WriteInteger("LogPTTSetup", "Control", pttDTR);
  auto wait = std::make_unique<TScriptedLineWait>();
  TScriptedLineWait& lines = *wait;
  TLogPttThread watch(2, std::move(wait));
  lines.Push(TIOCM_DSR);
  EXPECT_TRUE(WaitForCondition(WaitMs, [] { return Radio(2).TxOn(); }));
  EXPECT_EQ(lines.WatchedLines.load(), TIOCM_DSR);
  lines.Push(0);
  EXPECT_TRUE(WaitForCondition(WaitMs, [] { return !Radio(2).TxOn(); }));
  EXPECT_FALSE(Radio(1).TxOn());
  watch.CloseLogPTT();
}
