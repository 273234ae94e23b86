#include "station/CATValueFormat.h"

#include <array>

namespace {

// The magnitude of Value without overflow at the lowest 64-bit number.
quint64 Magnitude(qint64 Value)
{
  return Value < 0 ? quint64(0) - quint64(Value) : quint64(Value);
}

// True when Value has at most Count digits in Base.
bool FitsDigits(quint64 Value, quint64 Base, int Count)
{
  for (int i = 0; i < Count && Value != 0; ++i) {
    Value /= Base;
  }
  return Value == 0;
}

// Value as an unsigned number over Arr, lowest byte first or last.
void WriteBinary(quint64 Value, TQZByteArray& Arr, bool LowFirst)
{
  const int n = Arr.Length();
  for (int i = 0; i < n && i < 8; ++i) {
    Arr.SetByte(LowFirst ? i : n - 1 - i, quint8(Value >> (8 * i)));
  }
}

// Value as packed BCD, two digits a byte, lowest digits first or last.
void WriteBcd(quint64 Value, TQZByteArray& Arr, bool LowFirst)
{
  const int n = Arr.Length();
  for (int i = 0; i < n; ++i) {
    const quint8 low = Value % 10;
    Value /= 10;
    const quint8 high = Value % 10;
    Value /= 10;
    Arr.SetByte(LowFirst ? i : n - 1 - i, quint8(high << 4 | low));
  }
}

// The sign form of the binary formats: every byte b becomes 256 - b, and a
// zero byte 255.
void NegateBinaryBytes(TQZByteArray& Arr)
{
  for (int i = 0; i < Arr.Length(); ++i) {
    const quint8 b = Arr.GetByte(i);
    Arr.SetByte(i, b == 0 ? 0xFF : quint8(256 - b));
  }
}

// The bytes of Arr as one unsigned number, lowest byte first or last; each
// byte is a digit of 256, or for BCD two decimal digits (its nibbles, taken
// as they are even above 9).
quint64 ReadNumber(const TQZByteArray& Arr, bool LowFirst, bool Bcd)
{
  quint64 value = 0;
  const int n = Arr.Length();
  for (int i = 0; i < n; ++i) {
    const quint8 b = Arr.GetByte(LowFirst ? n - 1 - i : i);
    value = Bcd ? (value * 10 + (b >> 4)) * 10 + (b & 0x0F) : value << 8 | b;
  }
  return value;
}

qint64 Signed(quint64 Value, bool Negative)
{
  return Negative ? qint64(quint64(0) - Value) : qint64(Value);
}

qint64 UnformatText(const TQZByteArray& Arr)
{
  quint64 value = 0;
  bool negative = false;
  for (int i = 0; i < Arr.Length(); ++i) {
    const char c = char(Arr.GetByte(i));
    if (c == '-') {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + quint64(c - '0');
    } else if (c != '+') {
      value = 0;
    }
  }
  return Signed(value, negative);
}

// A negative binary number: each byte 0xFF reads as 0, any other non-zero
// byte b as 256 - b.
qint64 UnformatNegativeBinary(TQZByteArray Arr, bool LowFirst)
{
  for (int i = 0; i < Arr.Length(); ++i) {
    const quint8 b = Arr.GetByte(i);
    Arr.SetByte(i, b == 0xFF || b == 0 ? 0 : quint8(256 - b));
  }
  return Signed(ReadNumber(Arr, LowFirst, false), true);
}

}  // namespace

TValueFormat StrToValueFormat(const QString& Name)
{
  static const std::array<const char*, 9> Names = {"vfText",  "vfBinL",  "vfBinB",  "vfBcdLU", "vfBcdLS",
                                                   "vfBcdBU", "vfBcdBS", "vfYaesu", "vfTextUD"};
  for (size_t i = 0; i < Names.size(); ++i) {
    if (Name == QLatin1String(Names[i])) {
      return TValueFormat(i);
    }
  }
  return vfNone;
}

void FormatValue(qint64 Value, TQZByteArray& Arr, TValueFormat Format)
{
  Arr.Fill('\0');
  const quint64 m = Magnitude(Value);
  const bool negative = Value < 0;
  const int n = Arr.Length();
  switch (Format) {
    case vfText: {
      const QByteArray digits = QByteArray::number(m).rightJustified(n, '0');
      Arr.CopyFrom(negative ? '-' + digits : digits);
      break;
    }
    case vfBinL:
    case vfBinB:
      WriteBinary(m, Arr, Format == vfBinL);
      if (negative) {
        NegateBinaryBytes(Arr);
      }
      break;
    case vfBcdLU:
    case vfBcdBU:
      if (!negative) {
        WriteBcd(m, Arr, Format == vfBcdLU);
      }
      break;
    case vfBcdLS:
    case vfBcdBS:
      WriteBcd(m, Arr, Format == vfBcdLS);
      if (negative && n > 0) {
        Arr.SetByte(Format == vfBcdLS ? n - 1 : 0, 0xFF);
      }
      break;
    case vfYaesu:
      WriteBinary(m, Arr, false);
      if (negative && n > 0) {
        Arr.SetByte(0, 0x80);
      }
      break;
    case vfTextUD:
      if (n > 0) {
        Arr.CopyFrom((negative ? 'D' : 'U') + QByteArray::number(m).rightJustified(n - 1, '0').right(n - 1));
      }
      break;
    case vfNone:
      break;
  }
}

qint64 UnformatValue(const TQZByteArray& Arr, TValueFormat Format)
{
  const int n = Arr.Length();
  const quint8 first = Arr.GetByte(0);
  const quint8 last = Arr.GetByte(n - 1);
  switch (Format) {
    case vfText:
      return UnformatText(Arr);
    case vfBinL:
      return last == 0xFF ? UnformatNegativeBinary(Arr, true) : qint64(ReadNumber(Arr, true, false));
    case vfBinB:
      return first == 0xFF ? UnformatNegativeBinary(Arr, false) : qint64(ReadNumber(Arr, false, false));
    case vfBcdLU:
    case vfBcdBU:
      return qint64(ReadNumber(Arr, Format == vfBcdLU, true));
    // The signed forms: a sign byte is skipped and negates the rest.
    case vfBcdLS:
      return last == 0xFF ? Signed(ReadNumber(Arr.Mid(0, n - 1), true, true), true)
                          : qint64(ReadNumber(Arr, true, true));
    case vfBcdBS:
      return first == 0xFF ? Signed(ReadNumber(Arr.Mid(1, n), false, true), true)
                           : qint64(ReadNumber(Arr, false, true));
    case vfYaesu:
      return first == 0x80 ? Signed(ReadNumber(Arr.Mid(1, n), false, false), true)
                           : qint64(ReadNumber(Arr, false, false));
    // The direction letter stands where vfText reads a sign.
    case vfTextUD:
      return n > 0 && first == 'D' ? -UnformatText(Arr.Mid(1, n)) : UnformatText(Arr.Mid(1, n));
    case vfNone:
      break;
  }
  return 0;
}

bool ValueFitsField(qint64 Value, int Length, TValueFormat Format)
{
  if (Format == vfNone) {
    return true;
  }
  TQZByteArray field;
  field.SetByteArrayLength(Length);
  FormatValue(Value, field, Format);
  // A text grows beyond its field rather than lose digits or its sign.
  if (field.Length() != Length) {
    return false;
  }
  // The sign form of the binary formats never reads back: its magnitude
  // must fit.
  if (Value < 0 && (Format == vfBinL || Format == vfBinB)) {
    return FitsDigits(Magnitude(Value), 256, Length);
  }
  return UnformatValue(field, Format) == Value;
}
