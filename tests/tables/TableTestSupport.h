#pragma once
// Helpers of the table tests: byte strings written out by hand, so expected
// images never come from the code under test, and a fixed number locale.

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <cstring>
#include <initializer_list>

// Builds an expected image piece by piece, little-endian.
class TBytes {
public:
  TBytes& U8(std::initializer_list<int> Values)
  {
    for (int V : Values) {
      FBytes.append(char(V));
    }
    return *this;
  }
  TBytes& I16(int Value) { return U8({Value & 0xFF, (Value >> 8) & 0xFF}); }
  TBytes& I32(std::int64_t Value)
  {
    for (int I = 0; I < 4; ++I) {
      FBytes.append(char((Value >> (8 * I)) & 0xFF));
    }
    return *this;
  }
  TBytes& I64(std::int64_t Value)
  {
    for (int I = 0; I < 8; ++I) {
      FBytes.append(char((Value >> (8 * I)) & 0xFF));
    }
    return *this;
  }
  TBytes& F64(double Value)
  {
    std::int64_t Raw = 0;
    static_assert(sizeof(Raw) == sizeof(Value));
    std::memcpy(&Raw, &Value, sizeof(Raw));
    return I64(Raw);
  }
  TBytes& Text(const char* Value)
  {
    FBytes.append(Value);
    return *this;
  }
  TBytes& Raw(const QByteArray& Value)
  {
    FBytes.append(Value);
    return *this;
  }
  QByteArray Get() const { return FBytes; }
  int Size() const { return int(FBytes.size()); }

private:
  QByteArray FBytes;
};

// Number texts in these tests use "." as decimal separator.
class TCLocaleGuard {
public:
  TCLocaleGuard() : FOld(QLocale()) { QLocale::setDefault(QLocale::c()); }
  ~TCLocaleGuard() { QLocale::setDefault(FOld); }

private:
  QLocale FOld;
};
