#include "tables/Sapphire.h"

#include <cstring>

TSapphire::TSapphire()
{
  HashInit();
}

TSapphire::~TSapphire()
{
  // Leave neither the permutation nor the key text behind in memory.
  volatile std::uint8_t* Cards = FCards;
  for (int I = 0; I < 256; ++I) {
    Cards[I] = 0;
  }
  FKey.fill(QChar(0));
}

void TSapphire::HashInit()
{
  FRotor = 1;
  FRatchet = 3;
  FAvalanche = 5;
  FLastPlain = 7;
  FLastCipher = 11;
  for (int I = 0; I < 256; ++I) {
    FCards[I] = std::uint8_t(255 - I);
  }
}

// A key-driven index in 0..Limit: the growing mask, the running sum of key
// bytes and cards, and after 11 retries the modulo fallback.
std::uint8_t TSapphire::KeyRand(int Limit, const QByteArray& Key, std::uint8_t& RSum, int& KeyPos)
{
  if (Limit == 0) {
    return 0;
  }
  unsigned Mask = 1;
  while (Mask < unsigned(Limit)) {
    Mask = (Mask << 1) + 1;
  }
  int Retries = 0;
  unsigned Value = 0;
  do {
    RSum = std::uint8_t(FCards[RSum] + std::uint8_t(Key[KeyPos++]));
    if (KeyPos >= Key.size()) {
      KeyPos = 0;
      RSum = std::uint8_t(RSum + std::uint8_t(Key.size()));
    }
    Value = Mask & RSum;
    if (++Retries > 11) {
      Value %= unsigned(Limit);
    }
  } while (Value > unsigned(Limit));
  return std::uint8_t(Value);
}

void TSapphire::SetKey(const QString& Key)
{
  FKey = Key;
  if (Key.isEmpty()) {
    HashInit();
    return;
  }
  QByteArray Bytes(Key.size(), 0);
  for (int I = 0; I < Key.size(); ++I) {
    Bytes[I] = char(Key[I].unicode() & 0xFF);
  }
  for (int I = 0; I < 256; ++I) {
    FCards[I] = std::uint8_t(I);
  }
  std::uint8_t RSum = 0;
  int KeyPos = 0;
  for (int I = 255; I >= 1; --I) {
    const std::uint8_t Swap = KeyRand(I, Bytes, RSum, KeyPos);
    std::swap(FCards[I], FCards[Swap]);
  }
  FRotor = FCards[1];
  FRatchet = FCards[3];
  FAvalanche = FCards[5];
  FLastPlain = FCards[7];
  FLastCipher = FCards[RSum];
  Bytes.fill(0);
}

void TSapphire::Shuffle()
{
  FRatchet = std::uint8_t(FRatchet + FCards[FRotor++]);
  const std::uint8_t Temp = FCards[FLastCipher];
  FCards[FLastCipher] = FCards[FRatchet];
  FCards[FRatchet] = FCards[FLastPlain];
  FCards[FLastPlain] = FCards[FRotor];
  FCards[FRotor] = Temp;
  FAvalanche = std::uint8_t(FAvalanche + FCards[Temp]);
}

std::uint8_t TSapphire::Mix() const
{
  return FCards[std::uint8_t(FCards[FRatchet] + FCards[FRotor])] ^
         FCards[FCards[std::uint8_t(FCards[FLastPlain] + FCards[FLastCipher] + FCards[FAvalanche])]];
}

void TSapphire::EncryptBuf(void* Buffer, qsizetype Size)
{
  auto* Bytes = static_cast<std::uint8_t*>(Buffer);
  for (qsizetype I = 0; I < Size; ++I) {
    Shuffle();
    const std::uint8_t Plain = Bytes[I];
    FLastCipher = Plain ^ Mix();
    FLastPlain = Plain;
    Bytes[I] = FLastCipher;
  }
}

void TSapphire::DecryptBuf(void* Buffer, qsizetype Size)
{
  auto* Bytes = static_cast<std::uint8_t*>(Buffer);
  for (qsizetype I = 0; I < Size; ++I) {
    Shuffle();
    const std::uint8_t Cipher = Bytes[I];
    FLastPlain = Cipher ^ Mix();
    FLastCipher = Cipher;
    Bytes[I] = FLastPlain;
  }
}

std::uint16_t Crc16Modbus(const void* Data, qsizetype Size)
{
  const auto* Bytes = static_cast<const std::uint8_t*>(Data);
  std::uint16_t Crc = 0xFFFF;
  for (qsizetype I = 0; I < Size; ++I) {
    Crc ^= Bytes[I];
    for (int Bit = 0; Bit < 8; ++Bit) {
      Crc = (Crc & 1) ? std::uint16_t((Crc >> 1) ^ 0xA001) : std::uint16_t(Crc >> 1);
    }
  }
  return Crc;
}

QByteArray MakeCheckBlock(TSapphire& Cipher, const QString& Password, const QByteArray& GuidText)
{
  QByteArray Block = GuidText.left(KCheckTextSize).leftJustified(KCheckTextSize, '\0');
  const std::uint16_t Crc = Crc16Modbus(Block.constData(), KCheckTextSize);
  Block.append(char(Crc & 0xFF));
  Block.append(char(Crc >> 8));
  Cipher.SetKey(Password);
  Cipher.EncryptBuf(Block.data(), KCheckTextSize);
  return Block;
}

bool TryCheckBlock(TSapphire& Cipher, const QString& Password, const QByteArray& Block, QByteArray& Plain)
{
  if (Block.size() != KCheckBlockSize) {
    return false;
  }
  QByteArray Copy = Block;
  Cipher.SetKey(Password);
  Cipher.DecryptBuf(Copy.data(), KCheckTextSize);
  if (Crc16Modbus(Copy.constData(), KCheckBlockSize) != 0 || Copy[0] != '{' || Copy[KCheckTextSize - 1] != '}') {
    return false;
  }
  Plain = Copy;
  return true;
}
