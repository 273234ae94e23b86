#include "tables/QZTable.h"

#include "Utils/MessageBox.h"
#include "platform/CodePage.h"
#include "tables/TableErrors.h"
#include "tables/ValueText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
const QString KErrorCaption = QStringLiteral("Error!");
const QString KNotActive = QStringLiteral("QZTable: Can not work with not Active table");

void ShowError(const QString& Text)
{
  MSG(Text, KErrorCaption, mbOK | mbIconError);
}

[[noreturn]] void RaiseConvert(const QString& Format, const QString& Text)
{
  throw EQZTableError(EQZTableError::qeConvert, Format.arg(Text));
}

std::int64_t IntOrRaise(const QString& Text, std::int64_t Min, std::int64_t Max)
{
  std::int64_t Value = 0;
  if (!ParseIntText(Text, Value) || Value < Min || Value > Max) {
    RaiseConvert(QStringLiteral("'%1' is not a valid integer value"), Text);
  }
  return Value;
}

double FloatOrRaise(const QString& Text)
{
  double Value = 0;
  if (!ParseFloatText(Text, Value)) {
    RaiseConvert(QStringLiteral("'%1' is not a valid floating point value"), Text);
  }
  return Value;
}

// "True" or "False" in any letter case, or a number where non-zero is true.
bool BoolOrRaise(const QString& Text)
{
  if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  if (Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    return false;
  }
  double Value = 0;
  if (!ParseFloatText(Text, Value)) {
    RaiseConvert(QStringLiteral("'%1' is not a valid boolean value"), Text);
  }
  return Value != 0;
}

std::uint16_t SlotWidth(TQZFieldType Type, int Size)
{
  if (Type == vftSmallStr || Type == vftUnknown) {
    return std::uint16_t(Size + 1);
  }
  return VolgaStorageSize(Type, Size);
}
}  // namespace

// ---- TQZField ----------------------------------------------------------------

// A field's kind, size and place never change once it is added, so its
// value model is made once.
void TQZField::MakeValueField()
{
  FValueField = TVolgaField();
  FValueField.Name = FFieldName;
  FValueField.DataType = FDataType;
  FValueField.Size = std::uint16_t(FSize);
  FValueField.DataSize = std::uint16_t(FDataSize);
  FValueField.Offset = FOffset;
}

QByteArray TQZField::ValueText() const
{
  const std::uint8_t* Rec = FQZTable->ReadableRecord();
  static const std::uint8_t KZero[16] = {};
  const std::uint8_t* Slot = Rec ? Rec + FOffset : nullptr;
  switch (FDataType) {
    case vftSmallInt:
      return QByteArray::number(Slot ? ReadSlot<std::int16_t>(Slot) : 0);
    case vftInteger:
    case vftAutoInc:
    case vftDate:
    case vftTime:
      return QByteArray::number(Slot ? ReadSlot<std::int32_t>(Slot) : 0);
    case vftLargeInt:
      return QByteArray::number(qlonglong(Slot ? ReadSlot<std::int64_t>(Slot) : 0));
    case vftBoolean:
      return Slot && ReadSlot<std::int16_t>(Slot) != 0 ? "True" : "False";
    case vftDouble:
    case vftCurrency:
    case vftDateTime:
      return EncodeText8(FloatText(ReadSlot<double>(Slot ? Slot : KZero)));
    case vftSmallStr:
    case vftString:
      return Slot ? SlotBytes(Slot, this->Slot()).left(FSize) : QByteArray();
    case vftBlob:
    case vftMemo:
    case vftFmtMemo:
    case vftGraphic:
      return Slot ? SlotBytes(Slot, this->Slot()) : QByteArray();
    default:
      return QByteArray();
  }
}

QString TQZField::AsString() const
{
  if (!FQZTable || !FQZTable->Active()) {
    ShowError(KNotActive);
    return QString();
  }
  return DecodeText8(ValueText());
}

void TQZField::SetAsString(const QString& Text)
{
  if (!FQZTable || !FQZTable->Active()) {
    ShowError(QStringLiteral("Can not make this operation on not Active QZTable!"));
    return;
  }
  std::uint8_t* Rec = FQZTable->CurrentRecord();
  if ((FQZTable->State() != vtsInsert && FQZTable->State() != vtsEdit) || !Rec) {
    ShowError(QStringLiteral("DataBase not in Edit or Insert mode!"));
    return;
  }
  std::uint8_t* Slot = Rec + FOffset;
  // Every parse runs before the slot is touched, so a bad text keeps the value.
  switch (FDataType) {
    case vftSmallInt:
      WriteSlot<std::int16_t>(Slot, std::int16_t(IntOrRaise(Text, INT32_MIN, INT32_MAX)));
      return;
    case vftInteger:
    case vftAutoInc:
    case vftDate:
    case vftTime:
      WriteSlot<std::int32_t>(Slot, std::int32_t(IntOrRaise(Text, INT32_MIN, INT32_MAX)));
      return;
    case vftLargeInt:
      WriteSlot<std::int64_t>(Slot, IntOrRaise(Text, INT64_MIN, INT64_MAX));
      return;
    case vftBoolean:
      WriteSlot<std::int16_t>(Slot, BoolOrRaise(Text) ? -1 : 0);
      return;
    case vftDouble:
    case vftCurrency:
    case vftDateTime:
      WriteSlot<double>(Slot, FloatOrRaise(Text));
      return;
    case vftSmallStr: {
      const QByteArray Bytes = EncodeText8Cut(Text, FSize);
      std::memset(Slot, 0, size_t(FDataSize));
      std::memcpy(Slot, Bytes.constData(), size_t(Bytes.size()));
      return;
    }
    case vftString: {
      const QByteArray Bytes = EncodeText8Cut(Text, FSize);
      SetSlotText(Slot, Bytes.constData(), int(Bytes.size()));
      return;
    }
    case vftBlob:
    case vftMemo:
    case vftFmtMemo:
    case vftGraphic: {
      const QByteArray Bytes = EncodeText8Cut(Text, 1 << 30);
      SetSlotBlob(Slot, Bytes.constData(), std::uint32_t(Bytes.size()));
      return;
    }
    default:
      std::memset(Slot, 0, size_t(FDataSize));
      return;
  }
}

std::int32_t TQZField::AsInteger() const
{
  return std::int32_t(IntOrRaise(AsString(), INT32_MIN, INT32_MAX));
}
void TQZField::SetAsInteger(std::int32_t Value)
{
  SetAsString(QString::number(Value));
}
std::uint32_t TQZField::AsLongWord() const
{
  return std::uint32_t(IntOrRaise(AsString(), INT32_MIN, UINT32_MAX));
}
void TQZField::SetAsLongWord(std::uint32_t Value)
{
  SetAsString(QString::number(Value));
}
std::int64_t TQZField::AsLargeInt() const
{
  return IntOrRaise(AsString(), INT64_MIN, INT64_MAX);
}
void TQZField::SetAsLargeInt(std::int64_t Value)
{
  SetAsString(QString::number(Value));
}
double TQZField::AsFloat() const
{
  return FloatOrRaise(AsString());
}
void TQZField::SetAsFloat(double Value)
{
  SetAsString(FloatText(Value));
}
double TQZField::AsCurrency() const
{
  return std::round(AsFloat() * 10000.0) / 10000.0;
}
void TQZField::SetAsCurrency(double Value)
{
  SetAsFloat(Value);
}
double TQZField::AsDateTime() const
{
  return AsFloat();
}
void TQZField::SetAsDateTime(double Value)
{
  SetAsFloat(Value);
}

bool TQZField::AsBoolean() const
{
  const QString Text = AsString();
  return !Text.isEmpty() && QStringLiteral("TtYy").contains(Text[0]);
}

void TQZField::SetAsBoolean(bool Value)
{
  SetAsString(Value ? QStringLiteral("-1") : QStringLiteral("0"));
}
QVariant TQZField::AsVariant() const
{
  return AsString();
}
void TQZField::SetAsVariant(const QVariant&) {}

// ---- TQZFields ---------------------------------------------------------------

void TQZFields::Changed()
{
  FQZTable->FieldsChanged();
  if (FOnChange) {
    FOnChange();
  }
}

TQZField* TQZFields::AddField(const QString& FieldName, TQZFieldType FieldType, std::uint16_t Size)
{
  if (FQZTable->Active()) {
    ShowError(QStringLiteral("Can not add field when QZTable is active!"));
    return nullptr;
  }
  if (FieldType == vftString && Size <= 35) {
    FieldType = vftSmallStr;
  } else if (FieldType == vftSmallStr && Size > 35) {
    FieldType = vftString;
  }
  const bool HasSize =
      FieldType == vftSmallStr || FieldType == vftString || FieldType == vftUnknown || IsBlobType(FieldType);
  auto Field = std::make_unique<TQZField>();
  Field->FFieldName = FieldName;
  Field->FDataType = FieldType;
  Field->FSize = HasSize ? Size : 0;
  Field->FDataSize = SlotWidth(FieldType, Field->FSize);
  Field->FOffset = FQZTable->FRecSize;
  Field->FFieldNo = Count();
  Field->FAlign = IsAlignedType(FieldType);
  return Add(std::move(Field));
}

TQZField* TQZFields::Add(std::unique_ptr<TQZField> Field)
{
  Field->MakeValueField();
  Field->FQZFields = this;
  Field->FQZTable = FQZTable;
  TQZField* Added = FList.emplace_back(std::move(Field)).get();
  Changed();
  return Added;
}

std::unique_ptr<TQZField> TQZFields::Remove(TQZField* Field)
{
  const int Index = IndexOf(Field);
  if (Index < 0) {
    return nullptr;
  }
  std::unique_ptr<TQZField> Removed = std::move(FList[size_t(Index)]);
  FList.erase(FList.begin() + Index);
  Removed->FQZFields = nullptr;
  Changed();
  return Removed;
}

int TQZFields::IndexOf(const TQZField* Field) const
{
  const auto It = std::find_if(FList.begin(), FList.end(), [Field](const auto& Own) { return Own.get() == Field; });
  return It == FList.end() ? -1 : int(It - FList.begin());
}

void TQZFields::ClearFields()
{
  FQZTable->SetActive(false);
  if (!FList.empty()) {
    FList.clear();
    Changed();
  }
  FQZTable->FRecSize = 0;
}

TQZField* TQZFields::FieldByName(const QString& FieldName) const
{
  for (const auto& Field : FList) {
    if (Field->FFieldName.compare(FieldName, Qt::CaseInsensitive) == 0) {
      return Field.get();
    }
  }
  return nullptr;
}

TQZField* TQZFields::FieldByNumber(int FieldNo) const
{
  for (const auto& Field : FList) {
    if (Field->FFieldNo == FieldNo) {
      return Field.get();
    }
  }
  return nullptr;
}

TQZField* TQZFields::Fields(int Index) const
{
  if (Index < 0 || Index >= Count()) {
    throw EQZTableError(EQZTableError::qeIndex, QStringLiteral("Argument out of range"));
  }
  return FList[size_t(Index)].get();
}

// ---- TQZTable: state, cursor and changes -----------------------------------

TQZTable::TQZTable() : FFields(std::make_unique<TQZFields>(this)) {}

TQZTable::~TQZTable()
{
  SetActive(false);
  EmptyTable();
  FFields.reset();
}

void TQZRecordFree::operator()(std::uint8_t* Buf) const
{
  FreeRecordBuffer(Buf, *Slots);
}

TQZTable::TRecord TQZTable::NewRecord() const
{
  return TRecord(NewRecordBuffer(FRecSize), TQZRecordFree{&FSlots});
}

void TQZTable::FieldsChanged()
{
  FSlots.clear();
  int Size = 0;
  for (int I = 0; I < FFields->Count(); ++I) {
    const TQZField* Field = FFields->Fields(I);
    FSlots.push_back(Field->Slot());
    Size = std::max(Size, Field->Offset() + Field->DataSize());
  }
  FRecSize = Size;
}

void TQZTable::FreeKeyBuffer()
{
  if (FKeyBuffer) {
    FreeRecordBuffer(FKeyBuffer->Data, FSlots);
    FKeyBuffer.reset();
  }
}

void TQZTable::SetActive(bool Value)
{
  if (Value == FActive) {
    return;
  }
  if (Value) {
    FKeyBuffer = std::make_unique<TKeyBuffer>();
    FKeyBuffer->Data = NewRecordBuffer(FRecSize);
    FActive = true;
    FState = vtsBrowise;
    First();
    return;
  }
  FBOF = FEOF = true;
  FNewRec.reset();
  FState = vtsNone;
  FreeKeyBuffer();
  FActive = false;
}

bool TQZTable::Bof() const
{
  if (!FActive) {
    ShowError(QStringLiteral("Can not read Bof on close Table!"));
    return true;
  }
  return FBOF;
}

bool TQZTable::Eof() const
{
  if (!FActive) {
    ShowError(QStringLiteral("Can not read Eof on close Table!"));
    return true;
  }
  return FEOF;
}

void TQZTable::SetCurrent(int Index)
{
  const int Count = RecordCount();
  if (Count == 0) {
    FCurrentRec = -1;
    FBOF = FEOF = true;
  } else if (Index < 0) {
    FCurrentRec = 0;
    FBOF = true;
    FEOF = false;
  } else if (Index >= Count) {
    FCurrentRec = Count - 1;
    FBOF = false;
    FEOF = true;
  } else {
    FCurrentRec = Index;
    FBOF = FEOF = false;
  }
}

void TQZTable::First()
{
  SetCurrent(0);
}
void TQZTable::Last()
{
  SetCurrent(RecordCount() - 1);
}

int TQZTable::MoveBy(int Distance)
{
  if (RecordCount() == 0 || Distance == 0 || (Distance > 0 && FEOF) || (Distance < 0 && FBOF)) {
    return 0;
  }
  const int Step = Distance > 0 ? 1 : -1;
  int Moved = 0;
  while (Moved != Distance) {
    SetCurrent(FCurrentRec + Step);
    if ((Step > 0 && FEOF) || (Step < 0 && FBOF)) {
      break;
    }
    Moved += Step;
  }
  return Moved;
}

bool TQZTable::GotoRec(int Index)
{
  if (RecordCount() == 0 || Index < 0 || Index >= RecordCount()) {
    return false;
  }
  SetCurrent(Index);
  return true;
}

std::uint8_t* TQZTable::CurrentRecord() const
{
  if (FState == vtsInsert) {
    return FNewRec.get();
  }
  return FCurrentRec >= 0 && FCurrentRec < RecordCount() ? FData[size_t(FCurrentRec)].get() : nullptr;
}

const std::uint8_t* TQZTable::ReadableRecord() const
{
  return FData.empty() ? nullptr : CurrentRecord();
}

void TQZTable::Insert()
{
  FNewRec = NewRecord();
  FState = vtsInsert;
}

void TQZTable::Edit()
{
  FState = RecordCount() > 0 ? vtsEdit : vtsBrowise;
}

void TQZTable::Post(TQZSortOptions SortOption)
{
  if (FState == vtsInsert && FNewRec) {
    FData.push_back(std::move(FNewRec));
    SetCurrent(RecordCount() - 1);
    if (FSorted && SortOption.testFlag(vsoInsertInOrder)) {
      MoveInsertedToOrder();
    } else {
      FSorted = false;
    }
  }
  FState = vtsBrowise;
}

void TQZTable::Cancel()
{
  if (FState == vtsInsert) {
    FNewRec.reset();
  }
  FState = vtsBrowise;
}

void TQZTable::Delete()
{
  if (FCurrentRec < 0 || FCurrentRec >= RecordCount()) {
    return;
  }
  FData.erase(FData.begin() + FCurrentRec);
  if (FCurrentRec >= RecordCount()) {
    FCurrentRec = RecordCount() - 1;
  }
}

void TQZTable::EmptyTable()
{
  FData.clear();
  FCurrentRec = -1;
}

void TQZTable::ClearBuf(std::uint8_t* RecBuf) const
{
  ClearRecordSlots(RecBuf, FSlots);
}
void TQZTable::ClearData(std::uint8_t*& RecBuf) const
{
  FreeRecordBuffer(RecBuf, FSlots);
}

// ---- Key and searches ------------------------------------------------------

void TQZTable::InitKeyBuffer(const QString& KeyFields)
{
  ClearBuf(FKeyBuffer->Data);
  std::memset(FKeyBuffer->Data, 0, size_t(std::max(FRecSize, 1)));
  FKeyBuffer->KeyFI.clear();
  FKeyBuffer->Fields.clear();
  for (const QString& Part : KeyFields.split(QLatin1Char(';'))) {
    const QString Name = Part.trimmed();
    TQZField* Field = FieldByName(Name);
    if (!Field || IsBlobType(Field->DataType())) {
      throw EVolgaError(QStringLiteral("InitKeyBuffer: Error fields type!"));
    }
    FKeyBuffer->KeyFI.push_back(Field);
    FKeyBuffer->Fields.append(Name);
  }
  FKeyBuffer->FieldCount = std::int32_t(FKeyBuffer->KeyFI.size());
}

void TQZTable::SetKeyValues(const QVariantList& KeyValues)
{
  if (KeyValues.size() > qsizetype(FKeyBuffer->KeyFI.size())) {
    throw EQZTableError(EQZTableError::qeIndex,
                        QStringLiteral("List index out of bounds (%1)").arg(FKeyBuffer->KeyFI.size()));
  }
  for (qsizetype I = 0; I < KeyValues.size(); ++I) {
    const TQZField* Field = FKeyBuffer->KeyFI[size_t(I)];
    SetFieldFromItem(FKeyBuffer->Data + Field->Offset(), KeyValues[I], Field->ValueField());
  }
  FKeyBuffer->FieldCount = std::int32_t(KeyValues.size());
}

bool TQZTable::CanSearch() const
{
  if (!FActive) {
    ShowError(KNotActive);
    return false;
  }
  return true;
}

// Compares a record with the key over the first FieldCount key fields, with
// regard to case. With Partial a text matches when it begins with the key's.
int TQZTable::CompareWithKey(const std::uint8_t* Rec, bool Partial) const
{
  for (int I = 0; I < FKeyBuffer->FieldCount; ++I) {
    const TQZField* Field = FKeyBuffer->KeyFI[size_t(I)];
    const std::uint8_t* A = Rec + Field->Offset();
    const std::uint8_t* B = FKeyBuffer->Data + Field->Offset();
    if (Partial && (Field->DataType() == vftSmallStr || Field->DataType() == vftString)) {
      const QByteArray TextA = SlotBytes(A, Field->Slot());
      const QByteArray TextB = SlotBytes(B, Field->Slot());
      if (!TextA.isEmpty() && !TextB.isEmpty() && TextA.startsWith(TextB)) {
        continue;
      }
    }
    const int Result = CompareFieldValues(A, B, Field->ValueField(), false);
    if (Result != 0) {
      return Result;
    }
  }
  return 0;
}

bool TQZTable::UsesBinarySearch() const
{
  const int Count = FKeyBuffer->FieldCount;
  if (!FSorted || FSortFields.size() < Count) {
    return false;
  }
  for (int I = 0; I < Count; ++I) {
    if (FSortFields[I] != FKeyBuffer->Fields[I]) {
      return false;
    }
  }
  return true;
}

int TQZTable::SearchKey(int Start, bool Partial) const
{
  const int From = std::max(Start, 0);
  if (!UsesBinarySearch()) {
    for (int I = From; I < RecordCount(); ++I) {
      if (CompareWithKey(FData[size_t(I)].get(), Partial) == 0) {
        return I;
      }
    }
    return -1;
  }
  const bool Descend = FSortOptions.testFlag(vsoDescendSort);
  int Low = From;
  int High = RecordCount() - 1;
  int Found = -1;
  while (Low <= High) {
    const int Mid = (Low + High) / 2;
    const int Result = CompareWithKey(FData[size_t(Mid)].get(), Partial);
    if (Descend ? Result > 0 : Result < 0) {
      Low = Mid + 1;
    } else {
      High = Mid - 1;
      if (Result == 0) {
        Found = Mid;
      }
    }
  }
  return Found;
}

bool TQZTable::FindKey(bool FromFirstRec)
{
  const int Found = SearchKey(FromFirstRec ? 0 : FCurrentRec, false);
  if (Found < 0) {
    return false;
  }
  SetCurrent(Found);
  return true;
}

bool TQZTable::Find(const QString& KeyFields, const QVariantList& KeyValues, bool FromFirstRec)
{
  if (!CanSearch()) {
    return false;
  }
  InitKeyBuffer(KeyFields);
  SetKeyValues(KeyValues);
  return FindKey(FromFirstRec);
}

bool TQZTable::FindTab(const QString& KeyFields, const QString& KeyValues, bool FromFirstRec)
{
  if (!CanSearch()) {
    return false;
  }
  InitKeyBuffer(KeyFields);
  const QStringList Values = KeyValues.split(QLatin1Char('\t'));
  const int Reached = std::min(int(Values.size()), int(FKeyBuffer->KeyFI.size()));
  for (int I = 0; I < Reached; ++I) {
    const TQZField* Field = FKeyBuffer->KeyFI[size_t(I)];
    SetFieldFromText(FKeyBuffer->Data + Field->Offset(), EncodeText8(Values[I]), Field->ValueField());
  }
  FKeyBuffer->FieldCount = Reached;
  return FindKey(FromFirstRec);
}

bool TQZTable::FindAtBegin(const QString& KeyFields, const QVariantList& KeyValues, QStringList& FindValues,
                           bool FromFirstRec)
{
  if (!CanSearch()) {
    return false;
  }
  FindValues.clear();
  InitKeyBuffer(KeyFields);
  SetKeyValues(KeyValues);
  for (const TQZField* Field : FKeyBuffer->KeyFI) {
    if (Field->DataType() != vftSmallStr && Field->DataType() != vftString) {
      ShowError(QStringLiteral("Can not compate at begin not srting types!"));
      return false;
    }
  }
  const int First = SearchKey(FromFirstRec ? 0 : FCurrentRec, true);
  if (First < 0) {
    return false;
  }
  auto AddRecord = [&](int Index) {
    for (const TQZField* Field : FKeyBuffer->KeyFI) {
      FindValues.append(DecodeText8(SlotBytes(FData[size_t(Index)].get() + Field->Offset(), Field->Slot())));
    }
  };
  auto Matches = [&](int Index) { return CompareWithKey(FData[size_t(Index)].get(), true) == 0; };
  AddRecord(First);
  if (FSorted) {
    for (int I = First - 1; I >= 0 && Matches(I); --I) {
      AddRecord(I);
    }
    for (int I = First + 1; I < RecordCount() && Matches(I); ++I) {
      AddRecord(I);
    }
  } else {
    for (int I = First + 1; I < RecordCount(); ++I) {
      if (Matches(I)) {
        AddRecord(I);
      }
    }
  }
  return true;
}

// ---- Sorting -----------------------------------------------------------------

std::vector<TQZField*> TQZTable::SortFieldList(const QStringList& Names) const
{
  std::vector<TQZField*> Fields;
  for (const QString& Name : Names) {
    TQZField* Field = FieldByName(Name.trimmed());
    if (Field && !IsBlobType(Field->DataType())) {
      Fields.push_back(Field);
    }
  }
  return Fields;
}

int TQZTable::CompareRecords(const std::uint8_t* A, const std::uint8_t* B, const std::vector<TQZField*>& Fields,
                             bool IgnoreCase) const
{
  const bool Descend = FSortOptions.testFlag(vsoDescendSort);
  for (const TQZField* Field : Fields) {
    const int Result = CompareFieldValues(A + Field->Offset(), B + Field->Offset(), Field->ValueField(), IgnoreCase);
    if (Result != 0) {
      return Descend ? -Result : Result;
    }
  }
  return 0;
}

void TQZTable::Sort(const QString& FieldNames, bool IgnoreCase)
{
  if (FieldNames.isEmpty()) {
    FSorted = false;
    return;
  }
  const std::vector<TQZField*> Fields = SortFieldList(FieldNames.split(QLatin1Char(';')));
  if (Fields.empty()) {
    return;
  }
  std::sort(FData.begin(), FData.end(), [&](const TRecord& A, const TRecord& B) {
    return CompareRecords(A.get(), B.get(), Fields, IgnoreCase) < 0;
  });
  FSorted = true;
  FIgnoreCase = IgnoreCase;
  SetSortFields(FieldNames);
}

void TQZTable::SetSortFields(const QString& Text)
{
  QString Names = Text;
  Names.replace(QLatin1Char(','), QLatin1Char(';'));
  FSortFields.clear();
  for (const QString& Name : Names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    FSortFields.append(Name.trimmed());
  }
}

void TQZTable::SetSortOptions(TQZSortOptions Value)
{
  FSortOptions = Value;
  if (FActive) {
    Sort(SortFields(), Value.testFlag(vsoCaseInsensitive));
  }
}

void TQZTable::MoveInsertedToOrder()
{
  const std::vector<TQZField*> Fields = SortFieldList(FSortFields);
  if (!FSorted || Fields.empty() || FData.size() < 2) {
    return;
  }
  const std::uint8_t* Inserted = FData.back().get();
  // The first record that is not smaller than the new one (in sort order).
  int Low = 0;
  int High = RecordCount() - 2;
  int Place = -1;
  while (Low <= High) {
    const int Mid = (Low + High) / 2;
    if (CompareRecords(FData[size_t(Mid)].get(), Inserted, Fields, false) < 0) {
      Low = Mid + 1;
    } else {
      Place = Mid;
      High = Mid - 1;
    }
  }
  if (Place < 0) {
    return;
  }
  std::rotate(FData.begin() + Place, FData.end() - 1, FData.end());
  SetCurrent(Place);
}
