#include "station/RigReply.h"

#include "station/ComPort.h"

#include <QElapsedTimer>

#include <cmath>
#include <limits>

namespace {

// How often a reply wait looks at its stop request.
constexpr qint64 StopSliceMs = 50;
// Bytes taken from the port per read step.
constexpr int ReadStep = 1024;

bool InGroup(quint32 Bit, TRigParam First, TRigParam Last)
{
  return Bit >= ParamBit(First) && Bit <= ParamBit(Last);
}

// Value rounded half to even, when it is a 64-bit integer.
bool RoundToInt64(double Value, qint64& Rounded)
{
  const double rounded = std::nearbyint(Value);
  // 2^63 is the first double beyond the range.
  if (!std::isfinite(rounded) || rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) {
    return false;
  }
  Rounded = qint64(rounded);
  return true;
}

template <class T>
bool StoreChanged(T& Field, T Value)
{
  if (Field == Value) {
    return false;
  }
  Field = Value;
  return true;
}

// Stores a decoded number in its field; false when nothing changed or the
// field cannot hold it (a frequency below zero, an offset beyond 32 bits).
bool StoreValue(TRigData& State, quint32 Param, qint64 Value)
{
  const bool frequency = Param == ParamBit(pmFreq) || Param == ParamBit(pmFreqA) || Param == ParamBit(pmFreqB);
  if (frequency && Value < 0) {
    return false;
  }
  const bool fits32 = Value >= std::numeric_limits<qint32>::min() && Value <= std::numeric_limits<qint32>::max();
  switch (Param) {
    case ParamBit(pmFreq):
      return StoreChanged(State.Freq, quint64(Value));
    case ParamBit(pmFreqA):
      return StoreChanged(State.FreqA, quint64(Value));
    case ParamBit(pmFreqB):
      return StoreChanged(State.FreqB, quint64(Value));
    case ParamBit(pmPitch):
      return fits32 && StoreChanged(State.Pitch, qint32(Value));
    case ParamBit(pmRitOffset):
      return fits32 && StoreChanged(State.RitOffset, qint32(Value));
    default:
      return false;
  }
}

// The number of a value field of a reply, scaled; false when the field lies
// outside the reply or the number leaves 64 bits.
bool ReadValue(const TValue& Value, const TQZByteArray& Data, qint64& Number)
{
  if (Value.StartPos < 0 || Value.Length < 0 || Value.StartPos + Value.Length > Data.Length()) {
    return false;
  }
  const qint64 raw = UnformatValue(Data.Mid(Value.StartPos, Value.Length), Value.Format);
  return RoundToInt64(double(raw) * Value.Multiply + Value.Add, Number);
}

bool DecodeValues(const TRigCommand& Command, const TQZByteArray& Data, TRigData& State)
{
  bool changed = false;
  for (const TValue& value : Command.GetValues) {
    qint64 number = 0;
    if (ReadValue(value, Data, number)) {
      changed |= StoreValue(State, value.ParamID, number);
    }
  }
  return changed;
}

bool DecodeFlags(const TRigCommand& Command, const TQZByteArray& Data, TRigData& State)
{
  bool changed = false;
  for (const TFlag& flag : Command.Flags) {
    quint32* field = StateWordOf(State, flag.ParamID);
    if (field != nullptr && flag.Validate.Passes(Data)) {
      changed |= StoreChanged(*field, flag.ParamID);
    }
  }
  return changed;
}

// The end counts as seen when its first occurrence in the reply (as text up
// to a zero byte) begins at the text's last character, or the text is empty.
bool ReplyEndSeen(const TQZByteArray& Data, const QByteArray& End)
{
  const QByteArray text = Data.AsAnsiStr();
  return text.isEmpty() || text.indexOf(End) == text.size() - 1;
}

}  // namespace

quint32* StateWordOf(TRigData& State, quint32 Bit)
{
  if (InGroup(Bit, pmXitOn, pmXitOff)) {
    return &State.Xit;
  }
  if (InGroup(Bit, pmRx, pmTx)) {
    return &State.Tx;
  }
  if (InGroup(Bit, pmCW_U, pmFM)) {
    return &State.Mode;
  }
  if (InGroup(Bit, pmRitOn, pmRitOff)) {
    return &State.Rit;
  }
  if (InGroup(Bit, pmSplitOn, pmSplitOff)) {
    return &State.Split;
  }
  if (InGroup(Bit, pmVfoAA, pmVfoSwap)) {
    return &State.Vfo;
  }
  return nullptr;
}

bool ExpectsReply(const TRigCommand& Command)
{
  return Command.ReplyLength > 0 || !Command.ReplyEnd.isEmpty();
}

TReplyVerdict CheckReply(const TRigCommand& Command, const TQZByteArray& Data)
{
  const int length = Command.ReplyLength;
  const bool hasEnd = !Command.ReplyEnd.isEmpty();
  if (length > 0) {
    if (Data.Length() < length) {
      return hasEnd && ReplyEndSeen(Data, Command.ReplyEnd) ? rvBad : rvIncomplete;
    }
    return Data.Length() == length && Command.Validate.Passes(Data) ? rvDone : rvBad;
  }
  return !hasEnd || ReplyEndSeen(Data, Command.ReplyEnd) ? rvDone : rvIncomplete;
}

bool DecodeReply(const TRigCommand& Command, const TQZByteArray& Data, TRigData& State)
{
  const bool values = DecodeValues(Command, Data, State);
  const bool flags = DecodeFlags(Command, Data, State);
  return values || flags;
}

TReplyVerdict ReadReply(TComPort& Port, const TRigCommand& Command, int TimeoutMs, TRigData* State, TQZByteArray& Data,
                        const std::function<bool()>& Stop)
{
  Data.Clear();
  if (!ExpectsReply(Command)) {
    return rvDone;
  }
  QElapsedTimer timer;
  timer.start();
  while (Port.Connected() && !Stop()) {
    const qint64 remaining = TimeoutMs - timer.elapsed();
    if (remaining <= 0) {
      break;
    }
    if (!Port.CanRead(quint32(qMin(remaining, StopSliceMs)))) {
      continue;
    }
    char buffer[ReadStep];
    const quint32 count = Port.ReadBytes(buffer, qMin(Port.WaitingData(), ReadStep));
    if (count == 0) {
      continue;
    }
    Data.Append(QByteArrayView(buffer, count));
    const TReplyVerdict verdict = CheckReply(Command, Data);
    if (verdict == rvDone && State != nullptr) {
      return DecodeReply(Command, Data, *State) ? rvChanged : rvDone;
    }
    if (verdict != rvIncomplete) {
      return verdict;
    }
  }
  return rvTimeout;
}

bool ScaleSetValue(qint64 Value, const TValue& Field, qint64& Scaled)
{
  return RoundToInt64(double(Value) * Field.Multiply + Field.Add, Scaled);
}

bool BuildSetCommand(const TRigCommand& Command, qint64 Value, QByteArray& Bytes)
{
  Bytes = Command.CommandArray.ByteArray();
  const TValue& field = Command.SetValue;
  if (!field.InUse) {
    return true;
  }
  if (!ValueFitsField(Value, field.Length, field.Format)) {
    Bytes.clear();
    return false;
  }
  TQZByteArray formatted;
  formatted.SetByteArrayLength(field.Length);
  FormatValue(Value, formatted, field.Format);
  // Positions past the end of the command are not written.
  for (int i = 0; i < field.Length && field.StartPos + i < Bytes.size(); ++i) {
    if (field.StartPos + i >= 0) {
      Bytes[field.StartPos + i] = char(formatted.GetByte(i));
    }
  }
  return true;
}
