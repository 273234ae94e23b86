#include "digital/WSJTMessages.h"

#include "platform/CodePage.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr quint32 NullArrayLength = 0xFFFFFFFF;
// Julian day number of 30 December 1899, day 0 of the date values.
constexpr qint64 JulianDayOfSerialZero = 2415019;
// The date values of 1 January 0001 and 31 December 9999.
constexpr qint64 FirstSerialDay = -693593;
constexpr qint64 LastSerialDay = 2958465;
constexpr double MsPerDay = 86400000.0;
// The kinds of QDateTime time (UTC, local, offset, zone) that carry more
// after their kind byte.
constexpr quint8 TimeKindOffsetFromUTC = 2;
constexpr quint8 TimeKindTimeZone = 3;

template <typename T>
int ReadBigEndian(const QByteArray& Buff, int Pos, T& Value)
{
  if (Pos < 0 || Pos + int(sizeof(T)) > Buff.size()) {
    return -1;
  }
  Value = qFromBigEndian<T>(Buff.constData() + Pos);
  return Pos + int(sizeof(T));
}

template <typename T>
void WriteBigEndian(QByteArray& Buff, T Value)
{
  char bytes[sizeof(T)];
  qToBigEndian<T>(Value, bytes);
  Buff.append(bytes, int(sizeof(T)));
}

// Reads a record's fields in order. A field is read only while the previous
// one ended before the end of the datagram; FieldsRead counts those read.
class TFieldCursor {
public:
  TFieldCursor(const QByteArray& Buff, int& FieldsRead) : FBuff(Buff), FFieldsRead(FieldsRead) {}

  template <typename T>
  TFieldCursor& operator()(int (*Reader)(const QByteArray&, int, T&), T& Value)
  {
    if (!HasMore()) {
      FPos = -1;
      return *this;
    }
    FPos = Reader(FBuff, FPos, Value);
    if (FPos >= 0) {
      ++FFieldsRead;
    }
    return *this;
  }
  bool HasMore() const { return FPos >= 0 && FPos < FBuff.size(); }
  bool Ok() const { return FPos >= 0; }

private:
  const QByteArray& FBuff;
  int& FFieldsRead;
  int FPos = WSJTHeaderSize;
};

QByteArray Header(TWSJTMessageType Type, const QString& Id)
{
  QByteArray buff;
  WriteQUInt32(buff, WSJTMagic);
  WriteQUInt32(buff, WSJTSchema);
  WriteQUInt32(buff, Type);
  WriteQByteArray(buff, Id);
  return buff;
}

}  // namespace

int ReadQUInt8(const QByteArray& Buff, int Pos, quint8& Value)
{
  return ReadBigEndian(Buff, Pos, Value);
}

int ReadBool(const QByteArray& Buff, int Pos, bool& Value)
{
  quint8 byte = 0;
  Pos = ReadQUInt8(Buff, Pos, byte);
  Value = byte != 0;
  return Pos;
}

int ReadQUInt32(const QByteArray& Buff, int Pos, quint32& Value)
{
  return ReadBigEndian(Buff, Pos, Value);
}

int ReadQInt32(const QByteArray& Buff, int Pos, qint32& Value)
{
  return ReadBigEndian(Buff, Pos, Value);
}

int ReadQUInt64(const QByteArray& Buff, int Pos, quint64& Value)
{
  return ReadBigEndian(Buff, Pos, Value);
}

int ReadQInt64(const QByteArray& Buff, int Pos, qint64& Value)
{
  return ReadBigEndian(Buff, Pos, Value);
}

int ReadDouble(const QByteArray& Buff, int Pos, double& Value)
{
  quint64 bits = 0;
  Pos = ReadQUInt64(Buff, Pos, bits);
  std::memcpy(&Value, &bits, sizeof(Value));
  return Pos;
}

int ReadQByteArray(const QByteArray& Buff, int Pos, QString& Value)
{
  quint32 length = 0;
  Pos = ReadQUInt32(Buff, Pos, length);
  Value.clear();
  if (Pos < 0 || length == NullArrayLength || length == 0) {
    return Pos;
  }
  if (length > quint32(Buff.size() - Pos)) {
    return -1;
  }
  Value = DecodeText8(Buff.mid(Pos, int(length)));
  return Pos + int(length);
}

int ReadQDateTime(const QByteArray& Buff, int Pos, double& Value)
{
  qint64 julianDay = 0;
  quint32 ms = 0;
  quint8 timeKind = 0;
  Pos = ReadQUInt8(Buff, ReadQUInt32(Buff, ReadQInt64(Buff, Pos, julianDay), ms), timeKind);
  if (Pos < 0 || timeKind == TimeKindTimeZone) {
    return -1;
  }
  if (timeKind == TimeKindOffsetFromUTC) {
    qint32 offset = 0;
    Pos = ReadQInt32(Buff, Pos, offset);
    if (Pos < 0) {
      return -1;
    }
  }
  // Checked before the difference, which a crafted day near the ends of the
  // 64-bit range would make overflow.
  if (julianDay < FirstSerialDay + JulianDayOfSerialZero || julianDay > LastSerialDay + JulianDayOfSerialZero) {
    throw EWSJTDateError("The Julian day " + std::to_string(julianDay) + " is not a date that can be stored");
  }
  const qint64 day = julianDay - JulianDayOfSerialZero;
  Value = double(day) + double(ms) / MsPerDay;
  return Pos;
}

void WriteQUInt32(QByteArray& Buff, quint32 Value)
{
  WriteBigEndian(Buff, Value);
}

void WriteQInt32(QByteArray& Buff, qint32 Value)
{
  WriteBigEndian(Buff, Value);
}

void WriteDouble(QByteArray& Buff, double Value)
{
  quint64 bits = 0;
  std::memcpy(&bits, &Value, sizeof(Value));
  WriteBigEndian(Buff, bits);
}

void WriteBool(QByteArray& Buff, bool Value)
{
  Buff.append(Value ? '\1' : '\0');
}

void WriteQByteArray(QByteArray& Buff, const QString& Value)
{
  if (Value.isEmpty()) {
    WriteQUInt32(Buff, NullArrayLength);
    return;
  }
  const QByteArray bytes = EncodeText8(Value);
  WriteQUInt32(Buff, quint32(bytes.size()));
  Buff.append(bytes);
}

bool ReadWSJTMessageType(const QByteArray& Buff, quint32& Type)
{
  return Buff.size() >= WSJTHeaderSize && ReadQUInt32(Buff, 8, Type) >= 0;
}

TWSJTData_Status ReadWSJTStatus(const QByteArray& Buff)
{
  TWSJTData_Status s;
  TFieldCursor next(Buff, s.FieldsRead);
  next(ReadQByteArray, s.Id)(ReadQUInt64, s.Dial_Frequency)(ReadQByteArray, s.Mode)(ReadQByteArray, s.DX_call);
  next(ReadQByteArray, s.Report)(ReadQByteArray, s.Tx_Mode)(ReadBool, s.Tx_Enabled)(ReadBool, s.Transmitting);
  next(ReadBool, s.Decoding)(ReadQInt32, s.Rx_DF)(ReadQInt32, s.Tx_DF)(ReadQByteArray, s.DE_call);
  next(ReadQByteArray, s.DE_grid)(ReadQByteArray, s.DX_grid)(ReadBool, s.Tx_Watchdog)(ReadQByteArray, s.Sub_mode);
  next(ReadBool, s.Fast_mode)(ReadBool, s.Tx_first);
  s.Complete = next.Ok();
  return s;
}

TWSJTData_Decode ReadWSJTDecode(const QByteArray& Buff)
{
  TWSJTData_Decode d;
  TFieldCursor next(Buff, d.FieldsRead);
  next(ReadQByteArray, d.Id)(ReadBool, d.New)(ReadQUInt32, d.Time)(ReadQInt32, d.snr)(ReadDouble, d.Delta_time);
  next(ReadQUInt32, d.Delta_frequency)(ReadQByteArray, d.Mode)(ReadQByteArray, d.Message);
  next(ReadBool, d.Low_confidence)(ReadBool, d.Off_air);
  d.Complete = next.Ok();
  return d;
}

TWSJTData_QSOLogged ReadWSJTQSOLogged(const QByteArray& Buff)
{
  TWSJTData_QSOLogged l;
  TFieldCursor next(Buff, l.FieldsRead);
  next(ReadQByteArray, l.Id)(ReadQDateTime, l.Date_Time_Off)(ReadQByteArray, l.DX_call)(ReadQByteArray, l.DX_grid);
  next(ReadQUInt64, l.Dial_frequency)(ReadQByteArray, l.Mode)(ReadQByteArray, l.Report_send);
  next(ReadQByteArray, l.Report_received)(ReadQByteArray, l.Tx_power)(ReadQByteArray, l.Comments);
  next(ReadQByteArray, l.Name)(ReadQDateTime, l.Date_Time_On);
  // The fields after Date_Time_On came with later program versions: the
  // message is whole once anything follows it.
  l.Complete = next.HasMore();
  if (l.Complete) {
    next(ReadQByteArray, l.Operator_call)(ReadQByteArray, l.My_call)(ReadQByteArray, l.My_grid);
    next(ReadQByteArray, l.Exchange_sent)(ReadQByteArray, l.Exchange_received);
    next(ReadQByteArray, l.ADIF_Propagation_mode);
  }
  return l;
}

QByteArray WSJTHeartbeatAnswer(const QString& Id)
{
  QByteArray buff = Header(wmtHeartbeat, Id);
  WriteQUInt32(buff, WSJTSchema);
  return buff;
}

QByteArray WSJTReply(const QString& Id, const TWSJTData_Decode& Decode)
{
  QByteArray buff = Header(wmtReply, Id);
  WriteQUInt32(buff, Decode.Time);
  WriteQInt32(buff, Decode.snr);
  WriteDouble(buff, Decode.Delta_time);
  WriteQUInt32(buff, Decode.Delta_frequency);
  WriteQByteArray(buff, Decode.Mode);
  WriteQByteArray(buff, Decode.Message);
  WriteBool(buff, Decode.Low_confidence);
  return buff;
}

QByteArray WSJTHaltTx(const QString& Id)
{
  QByteArray buff = Header(wmtHaltTx, Id);
  WriteBool(buff, false);
  return buff;
}
