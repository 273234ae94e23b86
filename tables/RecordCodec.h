#pragma once
// Record buffers of both table engines and their stored form. A buffer holds
// one slot per field, in field order and without gaps: the fixed kinds inline,
// vftSmallStr as a NUL-terminated text of Size + 1 bytes, vftString as a
// reference to a NUL-terminated heap text, the blob kinds as a reference and a
// 32-bit length. The buffer owns what its slots refer to. The stored form is a
// map of one byte per field followed by the non-empty values. Any thread, one
// buffer at a time.

#include "tables/ByteStream.h"
#include "tables/TableTypes.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <vector>

constexpr int KTextRefSize = int(sizeof(char*));
constexpr int KBlobRefSize = int(sizeof(std::uint8_t*) + sizeof(std::uint32_t));

// Where one field lives in a buffer and what the stored form allows of it.
struct TSlotDesc {
  TVolgaFieldType Type = vftUnknown;
  int Offset = 0;
  int DataSize = 0;
  int Size = 0;
};

template <typename T>
T ReadSlot(const std::uint8_t* Slot)
{
  T Value;
  std::memcpy(&Value, Slot, sizeof(T));
  return Value;
}
template <typename T>
void WriteSlot(std::uint8_t* Slot, T Value)
{
  std::memcpy(Slot, &Value, sizeof(T));
}

// A zero-filled buffer of Size bytes; free it with FreeRecordBuffer.
std::uint8_t* NewRecordBuffer(int Size);
// Frees what the slots refer to and sets those references to none.
void ClearRecordSlots(std::uint8_t* Buf, const std::vector<TSlotDesc>& Slots);
// ClearRecordSlots, then frees the buffer and sets Buf to none.
void FreeRecordBuffer(std::uint8_t*& Buf, const std::vector<TSlotDesc>& Slots);
// Deep copy of one slot of Source into the slot Dest of another buffer, whose
// reference is freed first. Texts of length 0 and blocks of length 0 become
// none.
void CopySlot(std::uint8_t* Dest, const std::uint8_t* Source, const TSlotDesc& Desc);
// CopySlot for every slot of a record.
void CopyRecordSlots(std::uint8_t* Dest, const std::uint8_t* Source, const std::vector<TSlotDesc>& Slots);

// The heap text of a vftString slot; none gives nullptr.
const char* SlotText(const std::uint8_t* Slot);
// Replaces the heap text; an empty text leaves none.
void SetSlotText(std::uint8_t* Slot, const char* Text, int Length);
const std::uint8_t* SlotBlobData(const std::uint8_t* Slot);
std::uint32_t SlotBlobLength(const std::uint8_t* Slot);
// Replaces the block; Length 0 leaves none.
void SetSlotBlob(std::uint8_t* Slot, const char* Data, std::uint32_t Length);
// Frees what one slot refers to and zero-fills the slot.
void ClearSlot(std::uint8_t* Slot, const TSlotDesc& Desc);

// The 8-bit text of a slot of the text kinds and memo kinds (bytes as stored).
QByteArray SlotBytes(const std::uint8_t* Slot, const TSlotDesc& Desc);

// The map byte of one field and the value bytes that follow it (a length word
// included). 0 and 0 for an empty value.
void StoredValueSize(const std::uint8_t* Rec, const TSlotDesc& Desc, int& MapByte, int& ValueBytes);
// Map bytes plus value bytes of one record.
int StoredRecordSize(const std::uint8_t* Rec, const std::vector<TSlotDesc>& Slots);
// Appends the map and the values of one record.
void WriteStoredRecord(TByteWriter& Out, const std::uint8_t* Rec, const std::vector<TSlotDesc>& Slots);

// Why reading a stored record stopped.
enum TRecordReadResult { rrOk, rrShort, rrWrongLength, rrTextTooLong, rrBlobTooLong };
struct TRecordReadError {
  int Field = -1;          // index of the field that failed
  std::int64_t Value = 0;  // the map byte or length word found
};
// Reads one stored record into the zero-filled Rec. A length word of a
// vftString above MaxTextLength, or of a blob above MaxBlobLength, or one that
// runs past the end of the image, stops the read. On failure Rec may hold
// values read so far; the caller frees it.
TRecordReadResult ReadStoredRecord(TByteReader& In, std::uint8_t* Rec, const std::vector<TSlotDesc>& Slots,
                                   std::uint32_t MaxTextLength, std::uint32_t MaxBlobLength, TRecordReadError& Error);
