#include "spots/Spot.h"

#include "Utils/CountryStatus.h"
#include "platform/CodePage.h"

#include <QtEndian>

#include <cstring>

namespace {

template <size_t Size>
void SetText(char (&Field)[Size], const QString& Value)
{
  std::memset(Field, 0, Size);
  const QByteArray bytes = EncodeText8Cut(Value, int(Size) - 1);
  std::memcpy(Field, bytes.constData(), size_t(bytes.size()));
}

// Blanks and control characters (codes up to 32) at both ends go.
QString TrimmedText(const QString& Text)
{
  qsizetype first = 0;
  qsizetype last = Text.size();
  while (first < last && Text[first].unicode() <= u' ') {
    ++first;
  }
  while (last > first && Text[last - 1].unicode() <= u' ') {
    --last;
  }
  return first == 0 && last == Text.size() ? Text : Text.mid(first, last - first);
}

template <size_t Size>
QString GetText(const char (&Field)[Size])
{
  const void* zero = std::memchr(Field, 0, Size);
  const qsizetype length = zero ? static_cast<const char*>(zero) - Field : qsizetype(Size);
  return TrimmedText(DecodeText8(QByteArray::fromRawData(Field, length)));
}

// Writes and reads the fields in record order at a moving position.
class TRecordWriter {
public:
  explicit TRecordWriter(char* Record) : FPos(Record) {}
  template <size_t Size>
  void Text(const char (&Field)[Size])
  {
    std::memcpy(FPos, Field, Size);
    FPos += Size;
  }
  void Double(double Value)
  {
    quint64 bits = 0;
    std::memcpy(&bits, &Value, sizeof(bits));
    UInt64(bits);
  }
  void UInt64(quint64 Value)
  {
    qToLittleEndian(Value, FPos);
    FPos += sizeof(Value);
  }
  void UInt32(quint32 Value)
  {
    qToLittleEndian(Value, FPos);
    FPos += sizeof(Value);
  }
  void Byte(quint8 Value) { *FPos++ = char(Value); }

private:
  char* FPos;
};

class TRecordReader {
public:
  explicit TRecordReader(const char* Record) : FPos(Record) {}
  template <size_t Size>
  void Text(char (&Field)[Size])
  {
    std::memcpy(Field, FPos, Size);
    FPos += Size;
  }
  double Double()
  {
    const quint64 bits = UInt64();
    double value = 0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }
  quint64 UInt64()
  {
    const quint64 value = qFromLittleEndian<quint64>(FPos);
    FPos += sizeof(value);
    return value;
  }
  quint32 UInt32()
  {
    const quint32 value = qFromLittleEndian<quint32>(FPos);
    FPos += sizeof(value);
    return value;
  }
  quint8 Byte() { return quint8(*FPos++); }

private:
  const char* FPos;
};

}  // namespace

// clang-format off
QString TSpot::GetDXCall() const { return GetText(arDXCall); }
void TSpot::SetDXCall(const QString& Value) { SetText(arDXCall, Value); }
QString TSpot::GetCountry() const { return GetText(arCountry); }
void TSpot::SetCountry(const QString& Value) { SetText(arCountry, Value); }
QString TSpot::GetInfo() const { return GetText(arInfo); }
void TSpot::SetInfo(const QString& Value) { SetText(arInfo, Value); }
QString TSpot::GetSpotterCall() const { return GetText(arSpotterCall); }
void TSpot::SetSpotterCall(const QString& Value) { SetText(arSpotterCall, Value); }
QString TSpot::GetBandADIF() const { return GetText(arBandADIF); }
void TSpot::SetBandADIF(const QString& Value) { SetText(arBandADIF, Value); }
QString TSpot::GetMode() const { return GetText(arMode); }
void TSpot::SetMode(const QString& Value) { SetText(arMode, Value); }
QString TSpot::GetIOTA() const { return GetText(arIOTA); }
void TSpot::SetIOTA(const QString& Value) { SetText(arIOTA, Value); }
// clang-format on

void TSpot::ClearData()
{
  std::memset(arDXCall, 0, sizeof(arDXCall));
  std::memset(arCountry, 0, sizeof(arCountry));
  std::memset(arInfo, 0, sizeof(arInfo));
  std::memset(arSpotterCall, 0, sizeof(arSpotterCall));
  std::memset(arBandADIF, 0, sizeof(arBandADIF));
  std::memset(arMode, 0, sizeof(arMode));
  std::memset(arIOTA, 0, sizeof(arIOTA));
  DateTimeSpot = 0;
  DateTimeOfGet = 0;
  Freq = 0;
  BandName = 0;
  LoTWUser = false;
  eQSLUser = false;
  HamlogUser = false;
  SpotSource = ssLocalSpot;
  CountryStatus = AlarmStatusInfo(cfsiErrorCountry).StatusBit;
  InsertedInBase = 0;
  Skimmer = false;
}

bool TSpot::IsEqual(const TSpot& Spot) const
{
  return Freq == Spot.Freq && DateTimeSpot == Spot.DateTimeSpot && GetDXCall() == Spot.GetDXCall() &&
         GetInfo() == Spot.GetInfo() && GetSpotterCall() == Spot.GetSpotterCall();
}

void SpotToRecord(const TSpot& Spot, char* Record)
{
  TRecordWriter out(Record);
  out.Text(Spot.arDXCall);
  out.Text(Spot.arCountry);
  out.Text(Spot.arInfo);
  out.Text(Spot.arSpotterCall);
  out.Text(Spot.arBandADIF);
  out.Text(Spot.arMode);
  out.Text(Spot.arIOTA);
  out.Double(Spot.DateTimeSpot);
  out.Double(Spot.DateTimeOfGet);
  out.UInt64(Spot.Freq);
  out.Double(Spot.BandName);
  out.Byte(Spot.LoTWUser ? 1 : 0);
  out.Byte(Spot.eQSLUser ? 1 : 0);
  out.Byte(Spot.HamlogUser ? 1 : 0);
  out.Byte(Spot.SpotSource);
  out.UInt32(Spot.CountryStatus);
  out.Double(Spot.InsertedInBase);
  out.Byte(Spot.Skimmer ? 1 : 0);
}

QByteArray SpotToRecordBytes(const TSpot& Spot)
{
  QByteArray record(SpotRecordSize, Qt::Uninitialized);
  SpotToRecord(Spot, record.data());
  return record;
}

void SpotFromRecord(const char* Record, TSpot& Spot)
{
  TRecordReader in(Record);
  in.Text(Spot.arDXCall);
  in.Text(Spot.arCountry);
  in.Text(Spot.arInfo);
  in.Text(Spot.arSpotterCall);
  in.Text(Spot.arBandADIF);
  in.Text(Spot.arMode);
  in.Text(Spot.arIOTA);
  Spot.DateTimeSpot = in.Double();
  Spot.DateTimeOfGet = in.Double();
  Spot.Freq = in.UInt64();
  Spot.BandName = in.Double();
  Spot.LoTWUser = in.Byte() != 0;
  Spot.eQSLUser = in.Byte() != 0;
  Spot.HamlogUser = in.Byte() != 0;
  Spot.SpotSource = in.Byte();
  Spot.CountryStatus = in.UInt32();
  Spot.InsertedInBase = in.Double();
  Spot.Skimmer = in.Byte() != 0;
}

QString TelnetNumberToStr(int Number)
{
  return QString::number(Number);
}

QString GetTelnetKeySuffix(int Number)
{
  return Number == 1 ? QString() : TelnetNumberToStr(Number);
}
