// A radio on a serial line, for the serial CAT engine's tests and for trying
// the engine by hand: it serves one end of a socat pty pair and answers the
// commands of a rig description file with the replies the file describes,
// filled from its own radio state. Set commands change that state.
//   zelqo_rig_fake <device> <rig file> [echo]
// echo: each command comes back before its reply, as on an Icom CI-V bus.
// Standard input, one command a line, each answered "OK" or "ERROR <why>":
//   freq <Hz>      the current VFO's frequency (the knob turned)
//   mode <param>   the mode, as a parameter name (pmSSB_U)
//   tx <0|1>       transmitting or not
//   silent <0|1>   answer nothing (the radio switched off)
//   polls          answered "POLLS <n>": the status polls received so far
// Standard output: "READY" once it listens, then one line for each command
// received other than a status poll: "INIT <n> <hex>", "SET <param> <value>
// <hex>" or "UNKNOWN <hex>". It ends when its input closes or its parent goes.

#include "station/ComPort.h"
#include "station/RigReply.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <poll.h>
#include <unistd.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

// The bytes of one command arrive within this gap of each other.
constexpr int CommandGapMs = 20;
constexpr int PollMs = 50;

void Say(const QByteArray& Line)
{
  std::fwrite(Line.constData(), 1, size_t(Line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

enum TKind : quint8 { kInit, kStatus, kSet };

// A command the fake knows; the value field of a set command matches any byte.
struct TPattern {
  TKind Kind;
  int Index;  // in the init or status list, or the TRigParam of a set command
  const TRigCommand* Command;
};

class TRigFake {
public:
  TRigFake(TComPort& Port, const TRigCommands& Rig, bool Echo) : FPort(Port), FRig(Rig), FEcho(Echo)
  {
    AddPatterns();
    FState.FreqA = FState.Freq = 14025000;
    FState.FreqB = 14030000;
    FState.Pitch = 600;
    FState.Vfo = ParamBit(pmVfoAA);
    FState.Mode = ParamBit(pmCW_U);
  }

  void ServeBytes(QByteArray Bytes)
  {
    while (!Bytes.isEmpty()) {
      const std::vector<const TPattern*> matches = LongestMatches(Bytes);
      if (matches.empty()) {
        const QByteArray unknown = Bytes.left(NextKnownCommand(Bytes));
        Say("UNKNOWN " + unknown.toHex().toUpper());
        Bytes.remove(0, unknown.size());
        continue;
      }
      const QByteArray received = Bytes.left(matches.front()->Command->CommandArray.Length());
      Bytes.remove(0, received.size());
      Answer(matches, received);
    }
  }

  QByteArray Obey(const QByteArray& Line)
  {
    const QList<QByteArray> words = Line.trimmed().split(' ');
    const QByteArray argument = words.value(1);
    bool number = false;
    const qint64 value = argument.toLongLong(&number);
    if (words[0] == "freq" && number) {
      SetCurrentFreq(value);
    } else if (words[0] == "mode" && StrToParam(QString::fromLatin1(argument)) >= pmCW_U) {
      FState.Mode = ParamBit(StrToParam(QString::fromLatin1(argument)));
    } else if (words[0] == "tx" && number) {
      FState.Tx = value != 0 ? ParamBit(pmTx) : ParamBit(pmRx);
    } else if (words[0] == "silent" && number) {
      FSilent = value != 0;
    } else if (words[0] == "polls") {
      return "POLLS " + QByteArray::number(FPolls);
    } else {
      return "ERROR unknown command: " + Line;
    }
    return "OK";
  }

private:
  void AddPatterns()
  {
    for (size_t i = 0; i < FRig.InitCommands.size(); ++i) {
      FPatterns.push_back({kInit, int(i), &FRig.InitCommands[i]});
    }
    for (size_t i = 0; i < FRig.StatusCommands.size(); ++i) {
      FPatterns.push_back({kStatus, int(i), &FRig.StatusCommands[i]});
    }
    for (int param = 0; param < RigParamCount; ++param) {
      if (FRig.SetCommands[param].InUse) {
        FPatterns.push_back({kSet, param, &FRig.SetCommands[param]});
      }
    }
    // Text protocols fill the free places of a reply with digits.
    FFiller = '0';
    for (const TRigCommand& command : FRig.StatusCommands) {
      for (char c : command.CommandArray.ByteArray()) {
        if (c < 0x20 || c > 0x7E) {
          FFiller = '\0';
        }
      }
    }
  }

  static bool Matches(const TRigCommand& Command, const QByteArray& Bytes)
  {
    const QByteArray& expected = Command.CommandArray.ByteArray();
    if (Bytes.size() < expected.size()) {
      return false;
    }
    const TValue& field = Command.SetValue;
    for (int i = 0; i < expected.size(); ++i) {
      const bool inField = field.InUse && i >= field.StartPos && i < field.StartPos + field.Length;
      if (!inField && Bytes[i] != expected[i]) {
        return false;
      }
    }
    return true;
  }

  // The longest known commands at the start of Bytes: several when a file
  // gives two parameters the same command (split on and VFO A/B).
  std::vector<const TPattern*> LongestMatches(const QByteArray& Bytes) const
  {
    std::vector<const TPattern*> matches;
    for (const TPattern& pattern : FPatterns) {
      if (!Matches(*pattern.Command, Bytes)) {
        continue;
      }
      const int length = pattern.Command->CommandArray.Length();
      if (!matches.empty() && length > matches.front()->Command->CommandArray.Length()) {
        matches.clear();
      }
      if (matches.empty() || length == matches.front()->Command->CommandArray.Length()) {
        matches.push_back(&pattern);
      }
    }
    return matches;
  }

  // Where the next known command begins after the start; the end when none.
  int NextKnownCommand(const QByteArray& Bytes) const
  {
    for (int i = 1; i < Bytes.size(); ++i) {
      if (!LongestMatches(Bytes.mid(i)).empty()) {
        return i;
      }
    }
    return int(Bytes.size());
  }

  void Answer(const std::vector<const TPattern*>& Matches, const QByteArray& Received)
  {
    for (const TPattern* pattern : Matches) {
      const QByteArray hex = Received.toHex().toUpper();
      if (pattern->Kind == kInit) {
        Say("INIT " + QByteArray::number(pattern->Index) + ' ' + hex);
      } else if (pattern->Kind == kSet) {
        const TRigParam param = TRigParam(pattern->Index);
        const qint64 value = ApplySet(param, *pattern->Command, Received);
        Say("SET " + ParamToStr(param).toLatin1() + ' ' + QByteArray::number(value) + ' ' + hex);
      }
    }
    const TRigCommand& command = *Matches.front()->Command;
    QByteArray reply = ReplyFrame(command, Received);
    if (Matches.front()->Kind == kStatus) {
      FillStatus(command, reply);
      ++FPolls;
    }
    if (!FSilent && !reply.isEmpty()) {
      FPort.WriteString(reply);
    }
  }

  // The reply the file's validation describes: its fixed bytes, the filler
  // in its free places and, with echo, the command in front.
  QByteArray ReplyFrame(const TRigCommand& Command, const QByteArray& Received) const
  {
    const TValidate& validate = Command.Validate;
    const int length = qMax(Command.ReplyLength, validate.Bits.Length());
    QByteArray reply(length, FFiller);
    for (int i = 0; i < validate.Bits.Length(); ++i) {
      if (validate.Mask.GetByte(i) != 0) {
        reply[i] = char(validate.Bits.GetByte(i));
      }
    }
    if (FEcho && length >= Received.size()) {
      reply.replace(0, Received.size(), Received);
    }
    return reply;
  }

  void FillStatus(const TRigCommand& Command, QByteArray& Reply) const
  {
    for (const TValue& value : Command.GetValues) {
      qint64 number = 0;
      if (value.Multiply != 0 && ValueOf(value.ParamID, number)) {
        TQZByteArray field;
        field.SetByteArrayLength(value.Length);
        FormatValue(qint64(std::nearbyint((double(number) - value.Add) / value.Multiply)), field, value.Format);
        for (int i = 0; i < value.Length && value.StartPos + i < Reply.size(); ++i) {
          Reply[value.StartPos + i] = char(field.GetByte(i));
        }
      }
    }
    // The first flag of each group that shows the state sets its bits.
    TRigData state = FState;
    std::set<quint32*> shown;
    for (const TFlag& flag : Command.Flags) {
      quint32* word = StateWordOf(state, flag.ParamID);
      if (word == nullptr || *word != flag.ParamID || !shown.insert(word).second) {
        continue;
      }
      for (int i = 0; i < flag.Validate.Bits.Length() && i < Reply.size(); ++i) {
        const quint8 mask = flag.Validate.Mask.GetByte(i);
        Reply[i] = char((quint8(Reply[i]) & ~mask) | flag.Validate.Bits.GetByte(i));
      }
    }
  }

  bool ValueOf(quint32 Param, qint64& Number) const
  {
    switch (Param) {
      case ParamBit(pmFreq):
        Number = qint64(FState.Freq);
        return true;
      case ParamBit(pmFreqA):
        Number = qint64(FState.FreqA);
        return true;
      case ParamBit(pmFreqB):
        Number = qint64(FState.FreqB);
        return true;
      case ParamBit(pmPitch):
        Number = FState.Pitch;
        return true;
      case ParamBit(pmRitOffset):
        Number = FState.RitOffset;
        return true;
      default:
        return false;
    }
  }

  bool OnVfoB() const
  {
    return FState.Vfo == ParamBit(pmVfoB) || FState.Vfo == ParamBit(pmVfoBB) || FState.Vfo == ParamBit(pmVfoBA);
  }

  void SetCurrentFreq(qint64 Value)
  {
    (OnVfoB() ? FState.FreqB : FState.FreqA) = quint64(Value);
    FState.Freq = quint64(Value);
  }

  // The new state a set command gives; the value it carried.
  qint64 ApplySet(TRigParam Param, const TRigCommand& Command, const QByteArray& Received)
  {
    const TValue& field = Command.SetValue;
    qint64 value = 0;
    if (field.InUse && field.Multiply != 0) {
      const TQZByteArray bytes(Received.mid(field.StartPos, field.Length));
      value = qint64(std::nearbyint((double(UnformatValue(bytes, field.Format)) - field.Add) / field.Multiply));
    }
    switch (Param) {
      case pmFreq:
        SetCurrentFreq(value);
        break;
      case pmFreqA:
        FState.FreqA = quint64(value);
        FState.Freq = OnVfoB() ? FState.FreqB : FState.FreqA;
        break;
      case pmFreqB:
        FState.FreqB = quint64(value);
        FState.Freq = OnVfoB() ? FState.FreqB : FState.FreqA;
        break;
      case pmPitch:
        FState.Pitch = qint32(value);
        break;
      case pmRitOffset:
        FState.RitOffset = qint32(value);
        break;
      default:
        if (quint32* word = StateWordOf(FState, ParamBit(Param))) {
          *word = ParamBit(Param);
        }
        break;
    }
    return value;
  }

  TComPort& FPort;
  const TRigCommands& FRig;
  const bool FEcho;
  std::vector<TPattern> FPatterns;
  char FFiller = '0';
  TRigData FState;
  bool FSilent = false;
  qint64 FPolls = 0;
};

// The bytes of one command: what waits now and what follows within the gap.
QByteArray ReadCommandBytes(TComPort& Port)
{
  QByteArray bytes;
  QElapsedTimer quiet;
  quiet.start();
  while (quiet.elapsed() < CommandGapMs) {
    const int waiting = Port.WaitingData();
    if (waiting > 0) {
      QByteArray chunk(waiting, '\0');
      chunk.truncate(Port.ReadBytes(chunk.data(), waiting));
      bytes += chunk;
      quiet.restart();
    } else {
      Port.CanRead(CommandGapMs);
    }
  }
  return bytes;
}

int Serve(TComPort& Port, TRigFake& Fake)
{
  const pid_t parent = getppid();
  QByteArray input;
  std::array<pollfd, 2> entries = {pollfd{Port.Handle(), POLLIN, 0}, pollfd{STDIN_FILENO, POLLIN, 0}};
  while (getppid() == parent) {
    if (poll(entries.data(), entries.size(), PollMs) <= 0) {
      continue;
    }
    if (entries[0].revents & POLLIN) {
      Fake.ServeBytes(ReadCommandBytes(Port));
    }
    if (entries[1].revents != 0) {
      char chunk[256];
      const ssize_t count = read(STDIN_FILENO, chunk, sizeof(chunk));
      if (count <= 0) {
        return 0;
      }
      input.append(chunk, count);
      for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
        Say(Fake.Obey(input.left(end)));
        input.remove(0, end + 1);
      }
    }
  }
  return 9;
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: zelqo_rig_fake <device> <rig file> [echo]\n");
    return 2;
  }
  const TRigCommands rig(args[2], true, false);
  if (rig.StatusCommands.empty()) {
    std::fprintf(stderr, "%s has no status commands\n", qPrintable(args[2]));
    return 2;
  }
  TComPort port;
  port.SetPortName(args[1]);
  port.SetReadWriteTimeouts(1000, 1000);
  if (!port.Connect(false)) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(args[1]));
    return 2;
  }
  TRigFake fake(port, rig, args.value(3) == QLatin1String("echo"));
  Say("READY");
  return Serve(port, fake);
}
