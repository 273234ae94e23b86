#pragma once
// Little-endian reading and writing of the table engines' binary images.
// The reader never reads past its end: every read reports whether the bytes
// were there, so the file readers turn a short image into their own error.
// Plain values; one thread at a time.

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstring>

class TByteReader {
public:
  TByteReader(const char* Data, qsizetype Size) : FData(Data), FSize(Size) {}
  explicit TByteReader(const QByteArray& Bytes) : FData(Bytes.constData()), FSize(Bytes.size()) {}

  qsizetype Pos() const { return FPos; }
  qsizetype Size() const { return FSize; }
  qsizetype Remaining() const { return FSize - FPos; }
  const char* Current() const { return FData + FPos; }
  void Seek(qsizetype Pos) { FPos = Pos < 0 ? 0 : (Pos > FSize ? FSize : Pos); }

  bool Read(void* Dest, qsizetype Count)
  {
    if (Count < 0 || Count > Remaining()) {
      return false;
    }
    if (Count > 0) {
      std::memcpy(Dest, FData + FPos, size_t(Count));
    }
    FPos += Count;
    return true;
  }
  bool Skip(qsizetype Count)
  {
    if (Count < 0 || Count > Remaining()) {
      return false;
    }
    FPos += Count;
    return true;
  }
  template <typename T>
  bool ReadLE(T& Value)
  {
    T Raw;
    if (!Read(&Raw, sizeof(T))) {
      return false;
    }
    Value = qFromLittleEndian(Raw);
    return true;
  }

private:
  const char* FData;
  qsizetype FSize;
  qsizetype FPos = 0;
};

// Appends little-endian values to a byte array.
class TByteWriter {
public:
  explicit TByteWriter(QByteArray& Out) : FOut(Out) {}
  void Write(const void* Data, qsizetype Count) { FOut.append(static_cast<const char*>(Data), Count); }
  void WriteByte(std::uint8_t Value) { FOut.append(char(Value)); }
  template <typename T>
  void WriteLE(T Value)
  {
    const T Raw = qToLittleEndian(Value);
    Write(&Raw, sizeof(T));
  }
  // Overwrites a 32-bit value written earlier at Pos.
  void PatchInt32(qsizetype Pos, std::int32_t Value)
  {
    const std::int32_t Raw = qToLittleEndian(Value);
    std::memcpy(FOut.data() + Pos, &Raw, sizeof(Raw));
  }
  qsizetype Pos() const { return FOut.size(); }

private:
  QByteArray& FOut;
};
