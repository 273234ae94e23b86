// One command's exchange with a radio: the verdict on what came back, the
// decoding of real replies of the shipped IC-7300 and FT-991 files, replies
// read from a pty (too long, in pieces, never), and set commands built with
// their number written in, or not built at all when the number does not fit.

#include "station/ComPort.h"
#include "station/RigReply.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TestData.h"
#include "tests/support/TestEnvironment.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* Text)
{
  return QByteArray::fromHex(Text);
}

TRigCommands ShippedRig(const char* Name)
{
  return TRigCommands(TestProgramFolder() + QStringLiteral("/Rigs/") + QLatin1String(Name) + ".ini", true, false);
}

// A status command with a fixed reply of 11 bytes.
TRigCommand FixedReplyCommand()
{
  TRigCommand command;
  command.CommandArray = TQZByteArray(QByteArray("FA;"));
  command.Validate = ParseValidate("(FA........;)");
  command.ReplyLength = 11;
  command.ReplyEnd = ";";
  command.GetValues.push_back(ParseValue("2|8|vfText|1|0|pmFreqA"));
  return command;
}

// A status command whose reply ends with ";" at any length.
TRigCommand EndedReplyCommand()
{
  TRigCommand command;
  command.CommandArray = TQZByteArray(QByteArray("FA;"));
  command.ReplyEnd = ";";
  command.GetValues.push_back(ParseValue("2|11|vfText|1|0|pmFreqA"));
  return command;
}

// The FT-991's answer to "IF;": frequency, RIT offset and mode at their places.
QByteArray FT991Status(const TRigCommand& Command, const QByteArray& Freq, char Mode)
{
  QByteArray reply(Command.ReplyLength, '0');
  reply.replace(0, 2, "IF");
  reply.replace(5, 9, Freq);
  reply[21] = Mode;
  reply[reply.size() - 1] = ';';
  return reply;
}

}  // namespace

TEST(RigReplyTest, Verdicts)
{
  struct TVerdictCase {
    const char* Why;
    TRigCommand Command;
    QByteArray Reply;
    TReplyVerdict Verdict;
  };
  const TVerdictCase cases[] = {
      {"fixed length met", FixedReplyCommand(), "FA14074000;", rvDone},
      {"13 bytes for 11", FixedReplyCommand(), "FA1407400000;", rvBad},
      {"fixed length not reached", FixedReplyCommand(), "FA140", rvIncomplete},
      {"ended before its length", FixedReplyCommand(), "?;", rvBad},
      {"fails its validation", FixedReplyCommand(), "FB14074000;", rvBad},
      {"first piece of an ended reply", EndedReplyCommand(), "FA0001", rvIncomplete},
      {"second piece", EndedReplyCommand(), "FA00014074", rvIncomplete},
      {"its end came", EndedReplyCommand(), "FA00014074000;", rvDone},
      // The end counts only where it first occurs.
      {"an earlier end", EndedReplyCommand(), "?;FA0;", rvIncomplete},
      {"a zero byte first", EndedReplyCommand(), QByteArray("\0FA", 3), rvDone},
      {"nothing expected", TRigCommand(), "", rvDone},
  };
  for (const TVerdictCase& c : cases) {
    EXPECT_EQ(CheckReply(c.Command, TQZByteArray(c.Reply)), c.Verdict) << c.Why;
  }
}

TEST(RigReplyTest, DecodesRealReplies)
{
  const TRigCommands icom = ShippedRig("IC-7300");
  TRigData state;
  // STATUS1 with the radio's echo in front: the frequency in BCD.
  const TRigCommand& freq = icom.StatusCommands[0];
  const TQZByteArray freqReply(
      Hex("FEFE94E01C03FD"
          "FEFEE0941C03"
          "0040071400"
          "FD"));
  ASSERT_EQ(CheckReply(freq, freqReply), rvDone);
  EXPECT_TRUE(DecodeReply(freq, freqReply, state));
  EXPECT_EQ(state.Freq, 14074000u);
  EXPECT_FALSE(DecodeReply(freq, freqReply, state));
  // STATUS2: the mode as a flag.
  const TRigCommand& mode = icom.StatusCommands[1];
  const TQZByteArray modeReply(
      Hex("FEFE94E004FD"
          "FEFEE094"
          "04"
          "0101"
          "FD"));
  ASSERT_EQ(CheckReply(mode, modeReply), rvDone);
  EXPECT_TRUE(DecodeReply(mode, modeReply, state));
  EXPECT_EQ(state.Mode, ParamBit(pmSSB_U));

  // The FT-991 reports frequency and mode in one reply: both change at once.
  const TRigCommands yaesu = ShippedRig("FT-991");
  const TRigCommand& status = yaesu.StatusCommands[0];
  const TQZByteArray both(FT991Status(status, "007074000", '3'));
  ASSERT_EQ(CheckReply(status, both), rvDone);
  TRigData before = state;
  EXPECT_TRUE(DecodeReply(status, both, state));
  EXPECT_EQ(state.Freq, 7074000u);
  EXPECT_EQ(state.Mode, ParamBit(pmCW_U));
  EXPECT_EQ(state.Rit, ParamBit(pmRitOff));
  EXPECT_NE(state, before);
  // A garbled frequency below zero never reaches the state.
  before = state;
  EXPECT_FALSE(DecodeReply(status, TQZByteArray(FT991Status(status, "-07074000", '3')), state));
  EXPECT_EQ(state, before);
}

TEST(RigReplyTest, SetCommandsCarryTheirNumberWholeOrNotAtAll)
{
  const TRigCommands icom = ShippedRig("IC-7300");
  const TRigCommands yaesu = ShippedRig("FT-991");
  struct TBuildCase {
    const char* Why;
    const TRigCommand& Command;
    qint64 Value;
    QByteArray Bytes;  // empty: not sent
  };
  const TBuildCase cases[] = {
      {"BCD frequency", icom.SetCommands[pmFreqA], 14074000,
       Hex("FEFE94E0250000400714"
           "00FD")},
      {"BCD beyond 32 bits", icom.SetCommands[pmFreqA], 3000000000,
       Hex("FEFE94E0250000000000"
           "30FD")},
      {"a command without a number", icom.SetCommands[pmSplitOn], 0, Hex("FEFE94E00F01FD")},
      {"text frequency", yaesu.SetCommands[pmFreqA], 7074000, "FA007074000;"},
      {"ten digits in nine", yaesu.SetCommands[pmFreqA], 1000000000, QByteArray()},
      {"a negative text", yaesu.SetCommands[pmRitOffset], -150, QByteArray()},
      {"a negative number in unsigned BCD", icom.SetCommands[pmPitch], -2, QByteArray()},
  };
  for (const TBuildCase& c : cases) {
    QByteArray bytes = "old";
    EXPECT_EQ(BuildSetCommand(c.Command, c.Value, bytes), !c.Bytes.isEmpty()) << c.Why;
    EXPECT_EQ(bytes.toHex(), c.Bytes.toHex()) << c.Why;
  }
  const struct {
    const char* Value;
    qint64 Number;
    qint64 Scaled;
  } scales[] = {
      // The IC-7300's pitch: 300 Hz is 0, 600 Hz 128, 900 Hz 255.
      {"6|2|vfBcdBU|0.425|-127.5", 300, 0},
      {"6|2|vfBcdBU|0.425|-127.5", 600, 128},
      {"6|2|vfBcdBU|0.425|-127.5", 900, 255},
      // The FT-991's: 600 Hz is KP30.
      {"2|2|vfText|0.1|-30", 600, 30},
      {"0|1|vfText|0.5|0", 5, 2},  // half to even
  };
  for (const auto& c : scales) {
    qint64 scaled = 0;
    ASSERT_TRUE(ScaleSetValue(c.Number, ParseValue(c.Value), scaled)) << c.Value;
    EXPECT_EQ(scaled, c.Scaled) << c.Value << " " << c.Number;
  }
  qint64 scaled = 0;
  EXPECT_FALSE(ScaleSetValue(9000000000000000000, ParseValue("0|1|vfText|10|0"), scaled));
}

// Replies read from the port: the radio is the test's end of a pty pair.
class RigReplyReadTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Pair.Ready());
    for (auto* port : {&Engine, &Radio}) {
      port->SetReadWriteTimeouts(1000, 1000);
    }
    Engine.SetPortName(Pair.EndA());
    Radio.SetPortName(Pair.EndB());
    ASSERT_TRUE(Engine.Connect(false));
    ASSERT_TRUE(Radio.Connect(false));
  }

  TReplyVerdict Read(const TRigCommand& Command, int TimeoutMs, TQZByteArray& Data)
  {
    return ReadReply(Engine, Command, TimeoutMs, &State, Data, [] { return false; });
  }

  TPtyPair Pair;
  TComPort Engine;
  TComPort Radio;
  TRigData State;
};

TEST_F(RigReplyReadTest, ATooLongReplyIsDropped)
{
  Radio.WriteString("FA1407400000;");
  TQZByteArray data;
  EXPECT_EQ(Read(FixedReplyCommand(), 2000, data), rvBad);
  EXPECT_EQ(State, TRigData());
}

TEST_F(RigReplyReadTest, AReplyInThreePiecesIsWaitedFor)
{
  std::thread radio([this] {
    for (const char* piece : {"FA0001", "4074", "000;"}) {
      Radio.WriteString(piece);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  TQZByteArray data;
  const TReplyVerdict verdict = Read(EndedReplyCommand(), 5000, data);
  radio.join();
  EXPECT_EQ(verdict, rvChanged);
  EXPECT_EQ(data.ByteArray(), QByteArray("FA00014074000;"));
  EXPECT_EQ(State.FreqA, 14074000u);
}

// The AR8600's file ends its set commands' replies with the hex pair 0D:
// the radio's carriage return completes them, long before the time-out.
TEST_F(RigReplyReadTest, AReplyEndGivenInHexEndsTheReply)
{
  const TRigCommands rig(TestDataFile(QStringLiteral("rigs/AR8600.ini")), true, false);
  const TRigCommand& mode = rig.SetCommands[pmCW_U];
  ASSERT_EQ(mode.ReplyEnd, QByteArray("\r"));
  TQZByteArray data;
  Radio.WriteString("\r");
  EXPECT_EQ(ReadReply(Engine, mode, 60000, nullptr, data, [] { return false; }), rvDone);
  const TRigCommand& freq = rig.SetCommands[pmFreq];
  Radio.WriteString("\r");
  EXPECT_EQ(ReadReply(Engine, freq, 60000, nullptr, data, [] { return false; }), rvDone);
}

TEST_F(RigReplyReadTest, ASilentRadioOnlyTimesOut)
{
  TQZByteArray data;
  EXPECT_EQ(Read(FixedReplyCommand(), 300, data), rvTimeout);
  EXPECT_TRUE(data.IsEmpty());
  EXPECT_EQ(State, TRigData());
  // An end request cuts the wait short.
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
  });
  EXPECT_EQ(ReadReply(Engine, FixedReplyCommand(), 60000, &State, data, [&] { return stop.load(); }), rvTimeout);
  stopper.join();
}
