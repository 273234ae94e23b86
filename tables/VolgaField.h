#pragma once
// The field model of the SQL-capable engine: the field descriptor, and the
// shared operations on stored values that the cursor, the table stream, the
// filter and the dataset use (compare, store from text or from a typed item,
// display text). Values are slots inside record buffers (tables/RecordCodec.h).
// Stateless apart from the process-wide sort lock; any thread.

#include "tables/RecordCodec.h"
#include "tables/TableTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <mutex>
#include <vector>

struct TVolgaField {
  QString Name;
  QString Origin;
  std::uint16_t DataSize = 0;
  std::uint16_t Size = 0;
  std::int32_t Offset = 0;
  QString KeyValue;
  TVolgaFieldType DataType = vftUnknown;
  std::uint8_t Align = 0;
  QString DefValue;
  QString Description;

  TSlotDesc Slot() const { return TSlotDesc{DataType, Offset, DataSize, Size}; }
};

using TVolgaFieldList = std::vector<const TVolgaField*>;

// Bytes one field of the kind takes in a record buffer (Size for the texts).
std::uint16_t VolgaStorageSize(TVolgaFieldType Type, int Size);

// Compares two stored values (slots) of one field: negative, 0 or positive.
int CompareFieldValues(const std::uint8_t* A, const std::uint8_t* B, const TVolgaField& Field, bool IgnoreCase);
// Compares two record buffers over the first Count fields (all when Count is
// negative), with regard to case; the first field that differs decides.
int CompareRecordsByFields(const std::uint8_t* RecA, const std::uint8_t* RecB, const TVolgaFieldList& Fields,
                           int Count);

// Stores an 8-bit text as the value of the slot Dest; a text that does not
// read as the field's kind leaves the empty value.
void SetFieldFromText(std::uint8_t* Dest, const QByteArray& Text, const TVolgaField& Field);
// Stores a typed item: texts through SetFieldFromText, numbers converted to
// the field's kind, Booleans as true or false, a floating item as a day serial
// for the date and time kinds. An invalid item leaves the empty value.
void SetFieldFromItem(std::uint8_t* Dest, const QVariant& Item, const TVolgaField& Field);
// Display text of a stored value (slot).
QString GetSlotText(const std::uint8_t* Slot, const TVolgaField& Field, bool YearFirst);

// The index of a kind's name ("Unknown", "SmallInt", ... "Graphic"); 0 when
// not found.
int VolgaTypeFromName(const QString& Name);

// Held for the whole of every sort of the engine's records and views.
std::mutex& VolgaSortLock();
