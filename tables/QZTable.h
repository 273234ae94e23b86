#pragma once
// `TQZTable`, the system's own small in-memory table: typed fields, fixed-size
// record buffers, a cursor, a search on key fields, a sort, and the compact
// ".qzd" file form (QZTableFile.cpp). The contest window keeps its multiplier
// and score tables in it. No lock: one thread at a time. Misuse is reported
// through MSG and the call does nothing; bad files raise EQZTableError.

#include "tables/RecordCodec.h"
#include "tables/TableTypes.h"
#include "tables/VolgaField.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TQZTable;
class TQZFields;

class TQZField {
public:
  TQZField() = default;
  TQZField(const TQZField&) = delete;
  TQZField& operator=(const TQZField&) = delete;

  const QString& FieldName() const { return FFieldName; }
  int FieldNo() const { return FFieldNo; }
  TQZFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  int DataSize() const { return FDataSize; }
  int Offset() const { return FOffset; }
  bool Align() const { return FAlign; }

  // Values of the table's current record. Reading a number from a text that
  // is not one, or writing such a text into a numeric field, raises
  // EQZTableError (qeConvert) and keeps the value.
  QString AsString() const;
  void SetAsString(const QString& Text);
  std::int32_t AsInteger() const;
  void SetAsInteger(std::int32_t Value);
  std::uint32_t AsLongWord() const;
  void SetAsLongWord(std::uint32_t Value);
  std::int64_t AsLargeInt() const;
  void SetAsLargeInt(std::int64_t Value);
  double AsFloat() const;
  void SetAsFloat(double Value);
  double AsCurrency() const;
  void SetAsCurrency(double Value);
  double AsDateTime() const;
  void SetAsDateTime(double Value);
  bool AsBoolean() const;
  void SetAsBoolean(bool Value);
  QVariant AsVariant() const;
  void SetAsVariant(const QVariant& Value);

  // The value model shared with the engine (compare and key conversion).
  const TVolgaField& ValueField() const { return FValueField; }
  TSlotDesc Slot() const { return TSlotDesc{FDataType, FOffset, FDataSize, FSize}; }

private:
  friend class TQZFields;
  QByteArray ValueText() const;
  void MakeValueField();

  TQZTable* FQZTable = nullptr;
  TQZFields* FQZFields = nullptr;
  QString FFieldName;
  TQZFieldType FDataType = vftUnknown;
  std::int32_t FSize = 0;
  std::int32_t FDataSize = 0;
  std::int32_t FOffset = 0;
  std::int32_t FFieldNo = 0;
  bool FAlign = false;
  TVolgaField FValueField;
};

class TQZFields {
public:
  explicit TQZFields(TQZTable* Table) : FQZTable(Table) {}
  TQZFields(const TQZFields&) = delete;
  TQZFields& operator=(const TQZFields&) = delete;

  // Adds a field at the end of the record (closed table only). A vftString of
  // at most 35 characters is kept inline as a vftSmallStr; a vftSmallStr
  // above 35 becomes a vftString, so the file can always describe it.
  TQZField* AddField(const QString& FieldName, TQZFieldType FieldType, std::uint16_t Size);
  // Appends Field and takes it over.
  TQZField* Add(std::unique_ptr<TQZField> Field);
  // Takes Field out of the list and hands it back; none when it is not here.
  std::unique_ptr<TQZField> Remove(TQZField* Field);
  int IndexOf(const TQZField* Field) const;
  // Closes the table and frees every field; the records are not touched.
  void ClearFields();
  TQZField* FieldByName(const QString& FieldName) const;
  TQZField* FieldByNumber(int FieldNo) const;
  // Raises EQZTableError (qeIndex) for an index out of range.
  TQZField* Fields(int Index) const;
  int Count() const { return int(FList.size()); }
  void SetOnChange(std::function<void()> Handler) { FOnChange = std::move(Handler); }

private:
  void Changed();

  TQZTable* FQZTable;
  std::vector<std::unique_ptr<TQZField>> FList;
  std::function<void()> FOnChange;
};

enum TQZState { vtsInsert, vtsEdit, vtsBrowise, vtsNone };

// Frees a record buffer of a table and what its slots refer to, by the
// table's slots at that moment.
struct TQZRecordFree {
  const std::vector<TSlotDesc>* Slots = nullptr;
  void operator()(std::uint8_t* Buf) const;
};

class TQZTable {
public:
  TQZTable();
  ~TQZTable();
  TQZTable(const TQZTable&) = delete;
  TQZTable& operator=(const TQZTable&) = delete;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TQZState State() const { return FState; }
  int RecSize() const { return FRecSize; }
  TQZFields& Fields() { return *FFields; }
  int RecordCount() const { return int(FData.size()); }
  int RecNo() const { return FCurrentRec + 1; }
  bool Bof() const;
  bool Eof() const;
  bool Sorted() const { return FSorted; }
  QString SortFields() const { return FSortFields.join(QLatin1Char(';')); }
  void SetSortFields(const QString& Text);
  TQZSortOptions SortOptions() const { return FSortOptions; }
  void SetSortOptions(TQZSortOptions Value);

  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int Distance);
  bool GotoRec(int Index);

  void Insert();
  void Edit();
  void Post(TQZSortOptions SortOption = {});
  void Cancel();
  void Delete();
  void EmptyTable();
  void ClearBuf(std::uint8_t* RecBuf) const;
  void ClearData(std::uint8_t*& RecBuf) const;

  TQZField* FieldByName(const QString& FieldName) const { return FFields->FieldByName(FieldName); }
  TQZField* FieldByNumber(int FieldNo) const { return FFields->FieldByNumber(FieldNo); }

  // KeyFields is a ";"-separated list; KeyValues a list of typed values
  // (texts, integers, Booleans, floating values, 64-bit integers).
  bool Find(const QString& KeyFields, const QVariantList& KeyValues, bool FromFirstRec);
  // The values as one text, separated by tab characters.
  bool FindTab(const QString& KeyFields, const QString& KeyValues, bool FromFirstRec);
  bool FindAtBegin(const QString& KeyFields, const QVariantList& KeyValues, QStringList& FindValues, bool FromFirstRec);
  void Sort(const QString& FieldNames, bool IgnoreCase);
  void MoveInsertedToOrder();

  // The ".qzd" image. LoadFromStream raises EQZTableError on a bad image.
  int SaveToStream(QIODevice& AStream) const;
  QByteArray SaveToBytes() const;
  // Writes the image whole (temporary file, then rename); false when the file
  // could not be written (the error box has been shown).
  bool SaveToFile(const QString& Fname, TQZSaveOptions Options = {}, const QString& FieldNames = QString(),
                  bool IgnoreCase = false);
  bool LoadFromStream(QIODevice& Stream);
  // Reads an image from the start of Bytes; Consumed gets its length.
  bool LoadFromBytes(const QByteArray& Bytes, qsizetype* Consumed = nullptr);
  bool LoadFromFile(const QString& FileName);

  // The record buffer under the cursor (the pending one while inserting);
  // none when there is no current record.
  std::uint8_t* CurrentRecord() const;
  // The buffer a value is read from: none also while the table holds no
  // posted records.
  const std::uint8_t* ReadableRecord() const;
  const std::vector<TSlotDesc>& Slots() const { return FSlots; }

private:
  using TRecord = std::unique_ptr<std::uint8_t[], TQZRecordFree>;

  // The key of the last search: its fields and their values.
  struct TKeyBuffer {
    std::uint8_t* Data = nullptr;
    TKeyIndex Kind = kiIndex;
    std::vector<TQZField*> KeyFI;
    QStringList Fields;
    bool Exclusive = false;
    std::int32_t FieldCount = 0;
  };

  friend class TQZFields;
  TRecord NewRecord() const;
  void SetCurrent(int Index);
  void FieldsChanged();
  void InitKeyBuffer(const QString& KeyFields);
  void SetKeyValues(const QVariantList& KeyValues);
  bool CanSearch() const;
  int CompareWithKey(const std::uint8_t* Rec, bool Partial) const;
  bool UsesBinarySearch() const;
  int SearchKey(int Start, bool Partial) const;
  bool FindKey(bool FromFirstRec);
  std::vector<TQZField*> SortFieldList(const QStringList& Names) const;
  int CompareRecords(const std::uint8_t* A, const std::uint8_t* B, const std::vector<TQZField*>& Fields,
                     bool IgnoreCase) const;
  void ReadDescription(const QByteArray& Description);
  void FreeKeyBuffer();

  // Declared first, so it outlives the records that free themselves by it.
  std::vector<TSlotDesc> FSlots;
  bool FActive = false;
  TQZState FState = vtsNone;
  TRecord FNewRec;
  std::vector<TRecord> FData;
  std::int32_t FRecSize = 0;
  std::int32_t FCurrentRec = -1;
  std::unique_ptr<TQZFields> FFields;
  bool FSorted = false;
  bool FIgnoreCase = false;
  QStringList FSortFields;
  TQZSortOptions FSortOptions;
  std::unique_ptr<TKeyBuffer> FKeyBuffer;
  bool FBOF = true;
  bool FEOF = true;
};
