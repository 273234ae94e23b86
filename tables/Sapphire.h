#pragma once
// `TSapphire`, the published Sapphire II stream cipher that protected engine
// tables use, and the 40-byte check block that proves a table password. This
// keeps old protected files readable and writable; it is an obfuscation with
// a 16-bit check, not a means of keeping data secret. One instance belongs to
// one thread at a time; each keying replaces the whole state.

#include <QByteArray>
#include <QString>

#include <cstdint>

class TSapphire {
public:
  // Keyed with the empty key (the cipher's hash-initial state).
  TSapphire();
  ~TSapphire();
  TSapphire(const TSapphire&) = delete;
  TSapphire& operator=(const TSapphire&) = delete;

  // The key bytes are the low bytes of the text's UTF-16 code units.
  void SetKey(const QString& Key);
  void EncryptBuf(void* Buffer, qsizetype Size);
  void DecryptBuf(void* Buffer, qsizetype Size);

private:
  std::uint8_t KeyRand(int Limit, const QByteArray& Key, std::uint8_t& RSum, int& KeyPos);
  void HashInit();
  void Shuffle();
  std::uint8_t Mix() const;

  std::uint8_t FCards[256];
  std::uint8_t FRotor = 0;
  std::uint8_t FRatchet = 0;
  std::uint8_t FAvalanche = 0;
  std::uint8_t FLastPlain = 0;
  std::uint8_t FLastCipher = 0;
  QString FKey;
};

// CRC-16/MODBUS (reflected 0x8005, start 0xFFFF).
std::uint16_t Crc16Modbus(const void* Data, qsizetype Size);

constexpr int KCheckBlockSize = 40;
constexpr int KCheckTextSize = 38;

// The check block of a protected table: the GUID text (38 characters)
// enciphered with Password, then the CRC of the plain text, low byte first.
QByteArray MakeCheckBlock(TSapphire& Cipher, const QString& Password, const QByteArray& GuidText);
// Deciphers a copy of Block with Password; true, with the plain block in
// Plain, when its CRC checks and the text starts with "{" and ends with "}".
bool TryCheckBlock(TSapphire& Cipher, const QString& Password, const QByteArray& Block, QByteArray& Plain);
