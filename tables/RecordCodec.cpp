#include "tables/RecordCodec.h"

#include <cstdlib>

std::uint8_t* NewRecordBuffer(int Size)
{
  return new std::uint8_t[size_t(Size > 0 ? Size : 1)]();
}

const char* SlotText(const std::uint8_t* Slot)
{
  return ReadSlot<const char*>(Slot);
}

void SetSlotText(std::uint8_t* Slot, const char* Text, int Length)
{
  delete[] ReadSlot<char*>(Slot);
  char* Copy = nullptr;
  if (Length > 0) {
    Copy = new char[size_t(Length) + 1];
    std::memcpy(Copy, Text, size_t(Length));
    Copy[Length] = 0;
  }
  WriteSlot<char*>(Slot, Copy);
}

const std::uint8_t* SlotBlobData(const std::uint8_t* Slot)
{
  return ReadSlot<const std::uint8_t*>(Slot);
}

std::uint32_t SlotBlobLength(const std::uint8_t* Slot)
{
  return SlotBlobData(Slot) ? ReadSlot<std::uint32_t>(Slot + sizeof(std::uint8_t*)) : 0;
}

void SetSlotBlob(std::uint8_t* Slot, const char* Data, std::uint32_t Length)
{
  delete[] ReadSlot<std::uint8_t*>(Slot);
  std::uint8_t* Copy = nullptr;
  if (Length > 0) {
    Copy = new std::uint8_t[Length];
    std::memcpy(Copy, Data, Length);
  }
  WriteSlot<std::uint8_t*>(Slot, Copy);
  WriteSlot<std::uint32_t>(Slot + sizeof(std::uint8_t*), Copy ? Length : 0);
}

void ClearSlot(std::uint8_t* Slot, const TSlotDesc& Desc)
{
  if (Desc.Type == vftString) {
    SetSlotText(Slot, nullptr, 0);
  } else if (IsBlobType(Desc.Type)) {
    SetSlotBlob(Slot, nullptr, 0);
  }
  std::memset(Slot, 0, size_t(Desc.DataSize));
}

void ClearRecordSlots(std::uint8_t* Buf, const std::vector<TSlotDesc>& Slots)
{
  if (!Buf) {
    return;
  }
  for (const TSlotDesc& Desc : Slots) {
    if (Desc.Type == vftString || IsBlobType(Desc.Type)) {
      ClearSlot(Buf + Desc.Offset, Desc);
    }
  }
}

void FreeRecordBuffer(std::uint8_t*& Buf, const std::vector<TSlotDesc>& Slots)
{
  ClearRecordSlots(Buf, Slots);
  delete[] Buf;
  Buf = nullptr;
}

void CopySlot(std::uint8_t* Dest, const std::uint8_t* Source, const TSlotDesc& Desc)
{
  if (Desc.Type == vftString) {
    const char* Text = SlotText(Source);
    SetSlotText(Dest, Text, Text ? int(std::strlen(Text)) : 0);
  } else if (IsBlobType(Desc.Type)) {
    SetSlotBlob(Dest, reinterpret_cast<const char*>(SlotBlobData(Source)), SlotBlobLength(Source));
  } else {
    std::memcpy(Dest, Source, size_t(Desc.DataSize));
  }
}

void CopyRecordSlots(std::uint8_t* Dest, const std::uint8_t* Source, const std::vector<TSlotDesc>& Slots)
{
  for (const TSlotDesc& Desc : Slots) {
    CopySlot(Dest + Desc.Offset, Source + Desc.Offset, Desc);
  }
}

QByteArray SlotBytes(const std::uint8_t* Slot, const TSlotDesc& Desc)
{
  if (Desc.Type == vftSmallStr) {
    const char* Text = reinterpret_cast<const char*>(Slot);
    return QByteArray(Text, int(strnlen(Text, size_t(Desc.DataSize))));
  }
  if (Desc.Type == vftString) {
    const char* Text = SlotText(Slot);
    return Text ? QByteArray(Text) : QByteArray();
  }
  if (IsBlobType(Desc.Type)) {
    return QByteArray(reinterpret_cast<const char*>(SlotBlobData(Slot)), qsizetype(SlotBlobLength(Slot)));
  }
  return QByteArray();
}

static bool IsZeroSlot(const std::uint8_t* Slot, int Size)
{
  for (int I = 0; I < Size; ++I) {
    if (Slot[I] != 0) {
      return false;
    }
  }
  return true;
}

void StoredValueSize(const std::uint8_t* Rec, const TSlotDesc& Desc, int& MapByte, int& ValueBytes)
{
  const std::uint8_t* Slot = Rec + Desc.Offset;
  MapByte = 0;
  ValueBytes = 0;
  switch (Desc.Type) {
    case vftUnknown:
      return;
    case vftDouble:
    case vftCurrency:
    case vftDateTime:
      // -0.0 is zero too, and takes no value bytes.
      if (ReadSlot<double>(Slot) != 0.0) {
        MapByte = ValueBytes = 8;
      }
      return;
    case vftSmallStr:
      MapByte = ValueBytes = int(strnlen(reinterpret_cast<const char*>(Slot), size_t(Desc.DataSize)));
      return;
    case vftString: {
      const char* Text = SlotText(Slot);
      const size_t Length = Text ? std::strlen(Text) : 0;
      if (Length > 0) {
        MapByte = 4;
        ValueBytes = 4 + int(Length);
      }
      return;
    }
    default:
      break;
  }
  if (IsBlobType(Desc.Type)) {
    const std::uint32_t Length = SlotBlobLength(Slot);
    if (Length > 0) {
      MapByte = 4;
      ValueBytes = 4 + int(Length);
    }
    return;
  }
  const int Width = FixedTypeSize(Desc.Type);
  if (!IsZeroSlot(Slot, Width)) {
    MapByte = ValueBytes = Width;
  }
}

int StoredRecordSize(const std::uint8_t* Rec, const std::vector<TSlotDesc>& Slots)
{
  int Total = int(Slots.size());
  for (const TSlotDesc& Desc : Slots) {
    int MapByte = 0;
    int ValueBytes = 0;
    StoredValueSize(Rec, Desc, MapByte, ValueBytes);
    Total += ValueBytes;
  }
  return Total;
}

void WriteStoredRecord(TByteWriter& Out, const std::uint8_t* Rec, const std::vector<TSlotDesc>& Slots)
{
  std::vector<int> Maps(Slots.size());
  for (size_t I = 0; I < Slots.size(); ++I) {
    int ValueBytes = 0;
    StoredValueSize(Rec, Slots[I], Maps[I], ValueBytes);
    Out.WriteByte(std::uint8_t(Maps[I]));
  }
  for (size_t I = 0; I < Slots.size(); ++I) {
    const TSlotDesc& Desc = Slots[I];
    const std::uint8_t* Slot = Rec + Desc.Offset;
    if (Maps[I] == 0) {
      continue;
    }
    if (Desc.Type == vftString || IsBlobType(Desc.Type)) {
      const QByteArray Bytes = SlotBytes(Slot, Desc);
      Out.WriteLE<std::int32_t>(std::int32_t(Bytes.size()));
      Out.Write(Bytes.constData(), Bytes.size());
    } else {
      Out.Write(Slot, Maps[I]);
    }
  }
}

// Largest map byte a field of an inline kind may carry. A vftSmallStr keeps
// room for its terminating NUL, so its text may not fill the whole slot.
static int MaxInlineBytes(const TSlotDesc& Desc)
{
  if (Desc.Type == vftSmallStr) {
    return Desc.Size < Desc.DataSize ? Desc.Size : Desc.DataSize - 1;
  }
  return Desc.DataSize;
}

static TRecordReadResult ReadLengthValue(TByteReader& In, std::uint8_t* Slot, const TSlotDesc& Desc,
                                         std::uint32_t MaxLength, TRecordReadError& Error)
{
  std::int32_t Length = 0;
  if (!In.ReadLE(Length)) {
    return rrShort;
  }
  if (Length < 0 || std::uint32_t(Length) > MaxLength) {
    Error.Value = Length;
    return Desc.Type == vftString ? rrTextTooLong : rrBlobTooLong;
  }
  // Checked before anything is allocated, so a forged length can't ask for
  // more memory than the image holds.
  if (Length > In.Remaining()) {
    return rrShort;
  }
  if (Desc.Type == vftString) {
    SetSlotText(Slot, In.Current(), Length);
  } else {
    SetSlotBlob(Slot, In.Current(), std::uint32_t(Length));
  }
  In.Skip(Length);
  return rrOk;
}

TRecordReadResult ReadStoredRecord(TByteReader& In, std::uint8_t* Rec, const std::vector<TSlotDesc>& Slots,
                                   std::uint32_t MaxTextLength, std::uint32_t MaxBlobLength, TRecordReadError& Error)
{
  std::vector<std::uint8_t> Maps(Slots.size());
  if (!In.Read(Maps.data(), qsizetype(Maps.size()))) {
    return rrShort;
  }
  for (size_t I = 0; I < Slots.size(); ++I) {
    const TSlotDesc& Desc = Slots[I];
    const int MapByte = Maps[I];
    if (MapByte == 0) {
      continue;
    }
    Error.Field = int(I);
    Error.Value = MapByte;
    std::uint8_t* Slot = Rec + Desc.Offset;
    if (Desc.Type == vftString || IsBlobType(Desc.Type)) {
      if (MapByte != 4) {
        return rrWrongLength;
      }
      const std::uint32_t Max = Desc.Type == vftString ? MaxTextLength : MaxBlobLength;
      const TRecordReadResult Result = ReadLengthValue(In, Slot, Desc, Max, Error);
      if (Result != rrOk) {
        return Result;
      }
      continue;
    }
    if (MapByte > MaxInlineBytes(Desc)) {
      return rrWrongLength;
    }
    if (!In.Read(Slot, MapByte)) {
      return rrShort;
    }
  }
  Error = TRecordReadError();
  return rrOk;
}
