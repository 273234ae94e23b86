#include "tables/VolgaCursor.h"

#include <QStringList>

#include <algorithm>

TVolgaCursor::TVolgaCursor() = default;

TVolgaCursor::~TVolgaCursor()
{
  Clear(true);
}

TVolgaField* TVolgaCursor::AddField(const QString& Name, TVolgaFieldType Type, int Size, const QString& Origin)
{
  auto Field = std::make_unique<TVolgaField>();
  if (Type == vftSmallStr && Size > 35) {
    Type = vftString;
  }
  Field->Name = Name;
  Field->Origin = Origin;
  Field->DataType = Type;
  Field->Size = (Type == vftSmallStr || Type == vftString) ? std::uint16_t(Size) : 0;
  Field->DataSize = VolgaStorageSize(Type, Field->Size);
  Field->Offset = FRecSize;
  Field->Align = IsAlignedType(Type) ? 1 : 0;
  FRecSize += Field->DataSize;
  FSlots.push_back(Field->Slot());
  if (Type == vftAutoInc && !FAutoIncField) {
    FAutoIncField = Field.get();
    FAutoIncName = Name;
  }
  FFldInfo.push_back(std::move(Field));
  return FFldInfo.back().get();
}

void TVolgaCursor::FreeRecord(TVolgaRecord* pRec)
{
  ClearData(pRec->OldData);
  ClearData(pRec->Data);
  if (FOnDestroyRec && pRec->RecordData) {
    FOnDestroyRec(pRec->RecordData);
  }
  pRec->RecordData = nullptr;
}

void TVolgaCursor::Clear(bool WithFields)
{
  for (const auto& Rec : FData) {
    FreeRecord(Rec.get());
  }
  FData.clear();
  FLastAutoInc = 0;
  if (!WithFields) {
    return;
  }
  FCiphered = false;
  FAutoIncName.clear();
  FAutoIncField = nullptr;
  FNotes.clear();
  FFldInfo.clear();
  FSlots.clear();
  FRecSize = 0;
  FPasswBuf.clear();
  FPassword.clear();
}

void TVolgaCursor::ClearBuf(std::uint8_t* RecBuf) const
{
  ClearRecordSlots(RecBuf, FSlots);
}

void TVolgaCursor::ClearData(std::uint8_t*& RecBuf) const
{
  FreeRecordBuffer(RecBuf, FSlots);
}

std::uint8_t* TVolgaCursor::NewRecBuf() const
{
  return NewRecordBuffer(FRecSize);
}

void TVolgaCursor::CopyRecordBuf(const std::uint8_t* SourceBuf, std::uint8_t* DestBuf) const
{
  CopyRecordSlots(DestBuf, SourceBuf, FSlots);
}

bool TVolgaCursor::CreateUndoCopy(TVolgaRecord* pRec)
{
  if (!pRec || pRec->Status == vusDeleted || pRec->Status == vusAbsent) {
    return false;
  }
  if (!pRec->OldData) {
    pRec->OldData = NewRecBuf();
    CopyRecordBuf(pRec->Data, pRec->OldData);
  }
  return true;
}

bool TVolgaCursor::IndexOfRecord(const TVolgaRecord* pRec) const
{
  return std::any_of(FData.begin(), FData.end(), [pRec](const auto& Rec) { return Rec.get() == pRec; });
}

std::int32_t TVolgaCursor::StoredSize(const std::uint8_t* Buf) const
{
  return StoredRecordSize(Buf, FSlots);
}

bool TVolgaCursor::SaveRecord(const std::uint8_t* Buf, TVolgaRecord* CurRec, QString& Msg)
{
  TVolgaRecord* Rec = CurRec;
  if (Rec) {
    if (!IndexOfRecord(Rec)) {
      Msg = QStringLiteral("Record is not found");
      return false;
    }
    if (Rec->Status == vusDeleted || Rec->Status == vusAbsent) {
      Msg = QStringLiteral("Record has been deleted");
      return false;
    }
    if (Rec->Status == vusUnmodified) {
      Rec->Status = vusModified;
    }
  } else {
    Rec = FData.emplace_back(std::make_unique<TVolgaRecord>()).get();
    Rec->Status = vusInserted;
    Rec->Data = NewRecBuf();
  }
  if (Rec->Data != Buf) {
    CopyRecordBuf(Buf, Rec->Data);
  }
  if (!CurRec && FAutoIncField) {
    ++FLastAutoInc;
    WriteSlot<std::int32_t>(Rec->Data + FAutoIncField->Offset, FLastAutoInc);
  }
  Rec->Size = StoredSize(Rec->Data);
  return true;
}

void TVolgaCursor::MakeAbsent(TVolgaRecord* pRec)
{
  FreeRecord(pRec);
  pRec->Status = vusAbsent;
}

bool TVolgaCursor::DeleteRecord(TVolgaRecord* CurRec, QString& Msg)
{
  if (!CurRec || !IndexOfRecord(CurRec)) {
    Msg = QStringLiteral("Record is not found");
    return false;
  }
  if (CurRec->Status == vusDeleted || CurRec->Status == vusAbsent) {
    Msg = QStringLiteral("Record has been deleted");
    return false;
  }
  if (CurRec->Status == vusInserted) {
    MakeAbsent(CurRec);
  } else {
    CurRec->Status = vusDeleted;
  }
  return true;
}

void TVolgaCursor::UndoRecord(TVolgaRecord* pRec)
{
  if (!pRec) {
    return;
  }
  if (pRec->OldData) {
    if (!pRec->Data) {
      pRec->Data = NewRecBuf();
    }
    CopyRecordBuf(pRec->OldData, pRec->Data);
    ClearData(pRec->OldData);
  }
  pRec->Status = vusUnmodified;
  pRec->Size = pRec->Data ? StoredSize(pRec->Data) : 0;
}

void TVolgaCursor::CancelUpdates()
{
  for (const auto& Rec : FData) {
    if (Rec->Status == vusModified || Rec->Status == vusDeleted) {
      UndoRecord(Rec.get());
    } else if (Rec->Status == vusInserted) {
      MakeAbsent(Rec.get());
    }
  }
}

void TVolgaCursor::CommitUpdates()
{
  for (const auto& Rec : FData) {
    if (Rec->Status == vusDeleted) {
      MakeAbsent(Rec.get());
    } else if (Rec->Status != vusAbsent) {
      Rec->Status = vusUnmodified;
      ClearData(Rec->OldData);
    }
  }
}

bool TVolgaCursor::CheckDuplicate(const std::uint8_t* Buf, const TVolgaRecord* NonCheckedRec, const QString& Fn) const
{
  TVolgaFieldList Fields;
  if (Fn.isEmpty()) {
    for (const auto& Field : FFldInfo) {
      Fields.push_back(Field.get());
    }
  } else {
    GetKeyFieldList(*this, Fields, Fn);
  }
  for (const auto& Rec : FData) {
    if (Rec.get() == NonCheckedRec || Rec->Status == vusDeleted || Rec->Status == vusAbsent) {
      continue;
    }
    if (CompareRecordsByFields(Buf, Rec->Data, Fields, -1) == 0) {
      return true;
    }
  }
  return false;
}

TVolgaField* TVolgaCursor::FindFieldInfo(const QString& Name) const
{
  for (const auto& Field : FFldInfo) {
    if (Field->Name.compare(Name, Qt::CaseInsensitive) == 0) {
      return Field.get();
    }
  }
  return nullptr;
}

TVolgaField* TVolgaCursor::GetFieldInfo(int Index) const
{
  return Index >= 0 && Index < int(FFldInfo.size()) ? FFldInfo[size_t(Index)].get() : nullptr;
}

TVolgaRecord* TVolgaCursor::GetData(int Index) const
{
  return Index >= 0 && Index < int(FData.size()) ? FData[size_t(Index)].get() : nullptr;
}

void TVolgaCursor::GetFieldText(const TVolgaField* FI, const TVolgaRecord* P, QString& Text, bool YearFirst,
                                bool IsOld) const
{
  Text.clear();
  if (!FI || !P) {
    return;
  }
  const std::uint8_t* Buf = IsOld && P->OldData ? P->OldData : P->Data;
  if (Buf) {
    Text = GetSlotText(Buf + FI->Offset, *FI, YearFirst);
  }
}

void TVolgaCursor::Sort(const QString& FieldNames, bool IgnoreCase)
{
  TVolgaFieldList Fields;
  GetKeyFieldList(*this, Fields, FieldNames);
  if (Fields.empty()) {
    return;
  }
  std::lock_guard<std::mutex> Guard(VolgaSortLock());
  // Deleted and absent records carry no usable data: they go after the live
  // ones, which keeps the order strict and weak as std::sort requires.
  auto IsDead = [](const TVolgaRecord* Rec) { return Rec->Status == vusDeleted || Rec->Status == vusAbsent; };
  std::sort(FData.begin(), FData.end(), [&](const auto& A, const auto& B) {
    const bool DeadA = IsDead(A.get());
    const bool DeadB = IsDead(B.get());
    if (DeadA || DeadB) {
      return !DeadA && DeadB;
    }
    for (const TVolgaField* Field : Fields) {
      const int Result = CompareFieldValues(A->Data + Field->Offset, B->Data + Field->Offset, *Field, IgnoreCase);
      if (Result != 0) {
        return Result < 0;
      }
    }
    return false;
  });
}

void TVolgaCursor::SetLastAutoInc(std::int32_t NewValue)
{
  if (!FAutoIncField) {
    return;
  }
  Sort(FAutoIncField->Name, false);
  std::int32_t Last = 0;
  for (auto It = FData.rbegin(); It != FData.rend(); ++It) {
    if ((*It)->Data && (*It)->Status != vusDeleted && (*It)->Status != vusAbsent) {
      Last = ReadSlot<std::int32_t>((*It)->Data + FAutoIncField->Offset);
      break;
    }
  }
  FLastAutoInc = std::max(Last, NewValue);
}

void TVolgaCursor::SetFilterClause(TCursorFilterEvent Value)
{
  FFilterClause = std::move(Value);
  FIsFiltered = bool(FFilterClause);
}

void GetKeyFieldList(const TVolgaCursor& Cursor, TVolgaFieldList& List, const QString& Names)
{
  const QStringList Parts = Names.split(QLatin1Char(';'));
  for (const QString& Part : Parts) {
    const QString Name = Part.trimmed();
    if (Name.isEmpty()) {
      continue;
    }
    const TVolgaField* Field = Cursor.FindFieldInfo(Name);
    if (Field && !IsBlobType(Field->DataType)) {
      List.push_back(Field);
    }
  }
}
