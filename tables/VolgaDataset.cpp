#include "tables/VolgaDataset.h"

#include "Utils/FileUtils.h"
#include "platform/CodePage.h"
#include "tables/CsvText.h"
#include "tables/ValueText.h"
#include "tables/VolgaExp.h"
#include "tables/VolgaFilter.h"
#include "tables/VolgaSession.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

void VolgaError(const QString& Text)
{
  throw EVolgaError(Text);
}

namespace {
const std::int32_t KDayZero = DayNumberFromSerial(0);
constexpr double KMSecsPerDay = 86400000.0;

double SerialFromSlot(const std::uint8_t* Slot, TVolgaFieldType Type)
{
  if (Type == vftDate) {
    return double(ReadSlot<std::int32_t>(Slot) - KDayZero);
  }
  if (Type == vftTime) {
    return double(ReadSlot<std::int32_t>(Slot)) / KMSecsPerDay;
  }
  return ReadSlot<double>(Slot) / KMSecsPerDay - KDayZero;
}

double SerialFromDateTime(const QDate& Date, const QTime& Time)
{
  const double Day = Date.isValid() ? double(DayNumberFromDate(Date) - KDayZero) : 0.0;
  return Day + (Time.isValid() ? double(MSecsFromTime(Time)) / KMSecsPerDay : 0.0);
}

bool IsNumericType(TVolgaFieldType Type)
{
  return Type == vftSmallInt || Type == vftInteger || Type == vftLargeInt || Type == vftDouble || Type == vftCurrency ||
         Type == vftAutoInc;
}

// Runs Action with the dataset's controls disabled, enabling them whatever
// happens.
class TControlsGuard {
public:
  explicit TControlsGuard(TVolgaDataset& DataSet) : FDataSet(DataSet) { FDataSet.DisableControls(); }
  ~TControlsGuard() { FDataSet.EnableControls(); }
  TControlsGuard(const TControlsGuard&) = delete;
  TControlsGuard& operator=(const TControlsGuard&) = delete;

private:
  TVolgaDataset& FDataSet;
};
}  // namespace

// ---------------------------------------------------------------- TDataField

TDataField::TDataField(TVolgaDataset* DataSet, const TVolgaField* Info, int Index)
    : FDataSet(DataSet), FInfo(Info), FIndex(Index)
{
}

const std::uint8_t* TDataField::Slot() const
{
  const std::uint8_t* Buf = FDataSet->ActiveBuffer();
  return Buf ? Buf + FInfo->Offset : nullptr;
}

void TDataField::Store(const std::function<void(std::uint8_t* Slot)>& Write)
{
  FDataSet->SetFieldData(this, Write);
}

bool TDataField::IsNull() const
{
  const std::uint8_t* S = Slot();
  if (!S) {
    return true;
  }
  switch (FInfo->DataType) {
    case vftDate:
      return ReadSlot<std::int32_t>(S) == 0;
    case vftDateTime:
      return ReadSlot<double>(S) == 0.0;
    case vftLargeInt:
      return ReadSlot<std::int64_t>(S) == 0;
    case vftSmallStr:
      return S[0] == 0;
    case vftString:
      return SlotText(S) == nullptr;
    case vftBlob:
    case vftMemo:
    case vftFmtMemo:
    case vftGraphic:
      return SlotBlobData(S) == nullptr || SlotBlobLength(S) == 0;
    case vftUnknown:
      return true;
    default:
      return false;
  }
}

QString TDataField::AsString() const
{
  if (IsNull()) {
    return QString();
  }
  return GetSlotText(Slot(), *FInfo, false);
}

void TDataField::SetAsString(const QString& Value)
{
  const QByteArray Text = EncodeText8(Value);
  Store([&](std::uint8_t* S) { SetFieldFromText(S, Text, *FInfo); });
}

qint64 TDataField::AsInteger() const
{
  if (IsNull()) {
    return 0;
  }
  const std::uint8_t* S = Slot();
  switch (FInfo->DataType) {
    case vftSmallInt:
    case vftBoolean:
      return ReadSlot<std::int16_t>(S);
    case vftInteger:
    case vftAutoInc:
      return ReadSlot<std::int32_t>(S);
    case vftLargeInt:
      return ReadSlot<std::int64_t>(S);
    default: {
      const double Value = AsFloat();
      return std::isfinite(Value) ? std::llround(Value) : 0;
    }
  }
}

void TDataField::SetAsInteger(qint64 Value)
{
  SetValue(QVariant(qlonglong(Value)));
}

double TDataField::AsFloat() const
{
  if (IsNull()) {
    return 0.0;
  }
  const std::uint8_t* S = Slot();
  switch (FInfo->DataType) {
    case vftDouble:
    case vftCurrency:
      return ReadSlot<double>(S);
    case vftDate:
    case vftTime:
    case vftDateTime:
      return SerialFromSlot(S, FInfo->DataType);
    case vftSmallStr:
    case vftString:
    case vftMemo:
    case vftFmtMemo: {
      double Value = 0;
      return ParseFloatText(AsString(), Value) ? Value : 0.0;
    }
    default:
      return double(AsInteger());
  }
}

void TDataField::SetAsFloat(double Value)
{
  SetValue(QVariant(Value));
}

bool TDataField::AsBoolean() const
{
  if (FInfo->DataType == vftBoolean) {
    return !IsNull() && ReadSlot<std::int16_t>(Slot()) != 0;
  }
  return AsFloat() != 0.0;
}

void TDataField::SetAsBoolean(bool Value)
{
  SetValue(QVariant(Value));
}

QVariant TDataField::Value() const
{
  if (IsNull()) {
    return QVariant();
  }
  const std::uint8_t* S = Slot();
  switch (FInfo->DataType) {
    case vftSmallInt:
    case vftInteger:
    case vftAutoInc:
      return QVariant(int(AsInteger()));
    case vftLargeInt:
      return QVariant(qlonglong(AsInteger()));
    case vftBoolean:
      return QVariant(AsBoolean());
    case vftDouble:
    case vftCurrency:
      return QVariant(AsFloat());
    case vftDate:
      return QVariant(DateFromDayNumber(ReadSlot<std::int32_t>(S)));
    case vftTime:
      return QVariant(TimeFromMSecs(ReadSlot<std::int32_t>(S)));
    case vftDateTime: {
      const auto Total = std::int64_t(ReadSlot<double>(S));
      return QVariant(
          QDateTime(DateFromDayNumber(std::int32_t(Total / 86400000)), TimeFromMSecs(std::int32_t(Total % 86400000))));
    }
    case vftBlob:
    case vftGraphic:
      return QVariant(AsBytes());
    default:
      return QVariant(AsString());
  }
}

void TDataField::SetValue(const QVariant& Value)
{
  const bool InvalidDate = (Value.typeId() == QMetaType::QDate && !Value.toDate().isValid()) ||
                           (Value.typeId() == QMetaType::QTime && !Value.toTime().isValid()) ||
                           (Value.typeId() == QMetaType::QDateTime && !Value.toDateTime().isValid());
  if (!Value.isValid() || Value.isNull() || InvalidDate) {
    Clear();
    return;
  }
  QVariant Item = Value;
  switch (Value.typeId()) {
    case QMetaType::QDate:
      Item = QVariant(SerialFromDateTime(Value.toDate(), QTime()));
      break;
    case QMetaType::QTime:
      Item = QVariant(SerialFromDateTime(QDate(), Value.toTime()));
      break;
    case QMetaType::QDateTime:
      Item = QVariant(SerialFromDateTime(Value.toDateTime().date(), Value.toDateTime().time()));
      break;
    case QMetaType::QByteArray:
      SetAsBytes(Value.toByteArray());
      return;
    default:
      break;
  }
  Store([&](std::uint8_t* S) { SetFieldFromItem(S, Item, *FInfo); });
}

QByteArray TDataField::AsBytes() const
{
  const std::uint8_t* S = Slot();
  if (!S || IsNull()) {
    return QByteArray();
  }
  if (IsBlob()) {
    return QByteArray(reinterpret_cast<const char*>(SlotBlobData(S)), qsizetype(SlotBlobLength(S)));
  }
  return EncodeText8(AsString());
}

void TDataField::SetAsBytes(const QByteArray& Value)
{
  if (!IsBlob()) {
    SetAsString(DecodeText8(Value));
    return;
  }
  Store([&](std::uint8_t* S) {
    ClearSlot(S, FInfo->Slot());
    SetSlotBlob(S, Value.constData(), std::uint32_t(Value.size()));
  });
}

void TDataField::Clear()
{
  Store([&](std::uint8_t* S) { ClearSlot(S, FInfo->Slot()); });
}

QVariant TDataField::OldValue() const
{
  const TDataSetState Saved = FDataSet->FState;
  FDataSet->FSavedState = Saved;
  FDataSet->FState = dsOldValue;
  const QVariant Result = Value();
  FDataSet->FState = Saved;
  return Result;
}

// ---------------------------------------------------------------- TVolgaDataLink

TVolgaDataLink::~TVolgaDataLink()
{
  SetDataSet(nullptr);
}

void TVolgaDataLink::SetDataSet(TVolgaDataset* Value)
{
  if (FDataSet == Value) {
    return;
  }
  if (FDataSet) {
    auto& Links = FDataSet->FDataLinks;
    Links.erase(std::remove(Links.begin(), Links.end(), this), Links.end());
  }
  FDataSet = Value;
  if (FDataSet) {
    FDataSet->FDataLinks.push_back(this);
  }
  ActiveChanged();
}

// ---------------------------------------------------------------- TVolgaDataset: life

TVolgaDataset::TVolgaDataset() = default;

TVolgaDataset::~TVolgaDataset()
{
  // A derived class closes itself; here only what no virtual needs is undone.
  ReleaseEditBuffer();
  FreeKeyBuffers();
  FFields.clear();
  FMasterLink.reset();
  for (TVolgaDataLink* Link : FDataLinks) {
    Link->FDataSet = nullptr;
  }
  if (FDatabase) {
    FDatabase->DataSetClosed(this);
    FDatabase->DataSetDetached(this);
  }
}

void TVolgaDataset::CheckActive() const
{
  if (!Active()) {
    VolgaError(QStringLiteral("Cannot do this operation on closed dataset"));
  }
}

void TVolgaDataset::CheckInactive() const
{
  if (Active()) {
    VolgaError(QStringLiteral("Cannot perform this operation on an open dataset"));
  }
}

void TVolgaDataset::SetActive(bool Value)
{
  if (Value) {
    Open();
  } else {
    Close();
  }
}

void TVolgaDataset::Open()
{
  if (Active()) {
    return;
  }
  FireEvent(BeforeOpen);
  try {
    InternalOpen();
  } catch (...) {
    FreeKeyBuffers();
    FFields.clear();
    FSortList.clear();
    FLoadedBuf = false;
    throw;
  }
  FState = dsBrowse;
  MoveTo(FSortList.empty() ? -1 : 0);
  FBof = true;
  FEof = FSortList.empty();
  FireEvent(AfterOpen);
  NotifyLinks([](TVolgaDataLink* Link) { Link->ActiveChanged(); });
}

void TVolgaDataset::InternalOpen()
{
  QElapsedTimer Timer;
  Timer.start();
  FCurRec = -1;
  LoadData();
  FLoadSize = StreamSize();
  CreateFields();
  for (int K = kiIndex; K <= kiRangeEnd; ++K) {
    FKeyBuffers[K].Kind = TKeyIndex(K);
    FKeyBuffers[K].Data = FCursor->NewRecBuf();
  }
  PrepareKeyBuffer(kiIndex, FIndexFieldNames);
  PrepareKeyBuffer(kiRangeStart, FRangeFieldNames);
  PrepareKeyBuffer(kiRangeEnd, FRangeFieldNames);
  ApplyMasterRange();
  SortRecords(true);
  FLoadedBuf = true;
  FLoadTime = Timer.elapsed();
  if (FDatabase) {
    FDatabase->DataSetOpened(this);
  }
}

void TVolgaDataset::Close()
{
  if (!Active()) {
    return;
  }
  if (!FCloneList.empty()) {
    VolgaError(QStringLiteral("Cloned tables are not closed before source dataset is closed!"));
  }
  FireEvent(BeforeClose);
  if (FState == dsEdit || FState == dsInsert) {
    Cancel();
  }
  InternalClose();
  FState = dsInactive;
  FireEvent(AfterClose);
  NotifyLinks([](TVolgaDataLink* Link) { Link->ActiveChanged(); });
}

void TVolgaDataset::InternalClose()
{
  FreeKeyBuffers();
  FFields.clear();
  FCurRec = -1;
  FBof = FEof = true;
  FLoadSize = 0;
  FLoadTime = 0;
  FSortList.clear();
  FLoadedBuf = false;
  FIsRanged = false;
  if (FDatabase) {
    FDatabase->DataSetClosed(this);
  }
  FNeedToSave = 0;
  CloseCursor();
}

void TVolgaDataset::FreeKeyBuffers()
{
  for (TKeyBuffer& Buffer : FKeyBuffers) {
    if (Buffer.Data && FCursor) {
      FCursor->ClearData(Buffer.Data);
    }
    Buffer.Data = nullptr;
    Buffer.KeyFI.clear();
    Buffer.Fields.clear();
    Buffer.FieldCount = 0;
    Buffer.Exclusive = false;
  }
  FKeyBuffer = nullptr;
}

void TVolgaDataset::CreateFields()
{
  FFields.clear();
  FRecordSize = FCursor->RecSize();
  for (int I = 0; I < FCursor->FieldCount(); ++I) {
    FFields.push_back(std::make_unique<TDataField>(this, FCursor->GetFieldInfo(I), I));
  }
  SetOriginToFields();
}

void TVolgaDataset::SetOriginToFields()
{
  for (auto& Field : FFields) {
    Field->SetOrigin(FOrigin);
  }
}

void TVolgaDataset::InitCursor(TVolgaCursor* Cursor)
{
  Cursor->SetPassword(FPassword);
  Cursor->SetPartialOpen(FPartialOpen);
  Cursor->SetOnCallback([this](int Percent) {
    if (OnCallback) {
      OnCallback(this, Percent);
    }
  });
  Cursor->SetOnDestroyRec([this](void*& Data) {
    if (OnDestroyRecordData) {
      OnDestroyRecordData(this, Data);
    }
  });
  Cursor->SetOnPassword([](TVolgaCursor& C, const QByteArray& Block, QByteArray& Plain) {
    return VolgaSession().ResolvePassword(C, Block, Plain);
  });
}

void TVolgaDataset::SetDatabase(TVolgaDatabase* Value)
{
  if (FDatabase == Value) {
    return;
  }
  Close();
  if (FDatabase) {
    FDatabase->DataSetDetached(this);
  }
  FDatabase = Value;
  if (FDatabase) {
    FDatabase->DataSetAttached(this);
  }
}

// ---------------------------------------------------------------- fields and buffers

TDataField* TVolgaDataset::Fields(int Index) const
{
  return Index >= 0 && Index < FieldCount() ? FFields[size_t(Index)].get() : nullptr;
}

TDataField* TVolgaDataset::FindField(const QString& Name) const
{
  const QString Wanted = Name.trimmed();
  for (const auto& Field : FFields) {
    if (Field->FieldName().compare(Wanted, Qt::CaseInsensitive) == 0) {
      return Field.get();
    }
  }
  return nullptr;
}

TDataField* TVolgaDataset::FieldByName(const QString& Name) const
{
  TDataField* Field = FindField(Name);
  if (!Field) {
    VolgaError(QStringLiteral("Field '%1' not found").arg(Name));
  }
  return Field;
}

QVariant TVolgaDataset::FieldValues(const QString& FieldName) const
{
  return FieldByName(FieldName)->Value();
}

void TVolgaDataset::SetFieldValues(const QString& FieldName, const QVariant& Value)
{
  FieldByName(FieldName)->SetValue(Value);
}

TVolgaRecord* TVolgaDataset::CurrentRecord() const
{
  return ViewRecord(FCurRec);
}

TVolgaRecord* TVolgaDataset::ViewRecord(int Row) const
{
  return Row >= 0 && Row < int(FSortList.size()) ? FSortList[size_t(Row)] : nullptr;
}

QString TVolgaDataset::ViewText(int Row, const TDataField* Field) const
{
  TVolgaRecord* Rec = ViewRecord(Row);
  if (!Rec || !Field) {
    return QString();
  }
  if (FState == dsEdit && Rec == FEditRec) {
    return Field->AsString();
  }
  return const_cast<TVolgaDataset*>(this)->ViewTextOf(Rec, Field);
}

const std::uint8_t* TVolgaDataset::ActiveBuffer() const
{
  switch (FState) {
    case dsBrowse: {
      const TVolgaRecord* Rec = CurrentRecord();
      return Rec ? Rec->Data : nullptr;
    }
    case dsEdit:
    case dsInsert:
    case dsNewValue:
      return FEditBuf;
    case dsSetKey:
      return FKeyBuffer ? FKeyBuffer->Data : nullptr;
    case dsFilter:
      return FFiltRec ? FFiltRec->Data : nullptr;
    case dsOldValue: {
      const TVolgaRecord* Rec = FEditRec ? FEditRec : CurrentRecord();
      if (Rec && Rec->OldData) {
        return Rec->OldData;
      }
      if (FSavedState == dsEdit || FSavedState == dsInsert) {
        return FEditBuf;
      }
      return Rec ? Rec->Data : nullptr;
    }
    default:
      return nullptr;
  }
}

std::uint8_t* TVolgaDataset::WritableBuffer()
{
  return const_cast<std::uint8_t*>(ActiveBuffer());
}

void TVolgaDataset::SetFieldData(TDataField* Field, const std::function<void(std::uint8_t* Slot)>& Write)
{
  const TDataSetState S = FState;
  const bool Allowed = S == dsEdit || S == dsInsert || S == dsSetKey || S == dsCalcFields || S == dsFilter ||
                       S == dsNewValue || S == dsInternalCalc;
  if (!Allowed) {
    VolgaError(QStringLiteral("Table is not in edit or insert mode"));
  }
  if (S == dsCalcFields) {
    VolgaError(QStringLiteral("Cannot edit CalcFields"));
  }
  const bool KeyOrFilter = S == dsSetKey || S == dsFilter;
  if (Field->ReadOnly() && !KeyOrFilter) {
    VolgaError(QStringLiteral("Field '%1' is read only!").arg(Field->DisplayLabel()));
  }
  if (Field->DataType() == vftAutoInc && !KeyOrFilter) {
    return;
  }
  std::uint8_t* Buf = WritableBuffer();
  if (!Buf) {
    return;
  }
  Write(Buf + Field->Info()->Offset);
  if (!KeyOrFilter) {
    FieldChanged(Field);
  }
}

// ---------------------------------------------------------------- notifications

void TVolgaDataset::NotifyLinks(const std::function<void(TVolgaDataLink*)>& Call)
{
  if (FDisableCount > 0) {
    return;
  }
  const std::vector<TVolgaDataLink*> Links = FDataLinks;
  for (TVolgaDataLink* Link : Links) {
    if (std::find(FDataLinks.begin(), FDataLinks.end(), Link) != FDataLinks.end()) {
      Call(Link);
    }
  }
}

void TVolgaDataset::DataChanged()
{
  NotifyLinks([](TVolgaDataLink* Link) { Link->DataSetChanged(); });
}

void TVolgaDataset::Scrolled()
{
  FireEvent(AfterScroll);
  NotifyLinks([](TVolgaDataLink* Link) { Link->DataSetScrolled(); });
}

void TVolgaDataset::FieldChanged(TDataField* Field)
{
  NotifyLinks([Field](TVolgaDataLink* Link) { Link->RecordChanged(Field); });
}

void TVolgaDataset::EnableControls()
{
  if (FDisableCount > 0 && --FDisableCount == 0) {
    DataChanged();
  }
}

void TVolgaDataset::SetState(TDataSetState Value)
{
  if (FState == Value) {
    return;
  }
  FState = Value;
  NotifyLinks([](TVolgaDataLink* Link) { Link->StateChanged(); });
}

void TVolgaDataset::FireEvent(const TDataSetNotifyEvent& Event)
{
  if (Event) {
    Event(this);
  }
}

// ---------------------------------------------------------------- navigation

void TVolgaDataset::MoveTo(int Index)
{
  const int Count = int(FSortList.size());
  FCurRec = Count == 0 ? -1 : std::clamp(Index, 0, Count - 1);
}

void TVolgaDataset::First()
{
  CheckActive();
  CheckBrowseMode();
  FireEvent(BeforeScroll);
  MoveTo(0);
  FBof = true;
  FEof = FSortList.empty();
  Scrolled();
}

void TVolgaDataset::Last()
{
  CheckActive();
  CheckBrowseMode();
  FireEvent(BeforeScroll);
  MoveTo(RecordCount() - 1);
  FEof = true;
  FBof = FSortList.empty();
  Scrolled();
}

void TVolgaDataset::Next()
{
  CheckActive();
  CheckBrowseMode();
  if (FCurRec + 1 >= RecordCount()) {
    FEof = true;
    return;
  }
  FireEvent(BeforeScroll);
  MoveTo(FCurRec + 1);
  FBof = FEof = false;
  Scrolled();
}

void TVolgaDataset::Prior()
{
  CheckActive();
  CheckBrowseMode();
  if (FCurRec <= 0) {
    FBof = true;
    return;
  }
  FireEvent(BeforeScroll);
  MoveTo(FCurRec - 1);
  FBof = FEof = false;
  Scrolled();
}

int TVolgaDataset::MoveBy(int Distance)
{
  int Moved = 0;
  while (Distance > 0 && !Eof()) {
    const int Before = FCurRec;
    Next();
    if (FCurRec == Before) {
      break;
    }
    ++Moved;
    --Distance;
  }
  while (Distance < 0 && !Bof()) {
    const int Before = FCurRec;
    Prior();
    if (FCurRec == Before) {
      break;
    }
    --Moved;
    ++Distance;
  }
  return Moved;
}

void TVolgaDataset::SetRecNo(int Value)
{
  CheckActive();
  CheckBrowseMode();
  if (Value == RecNo() || FSortList.empty()) {
    return;
  }
  FireEvent(BeforeScroll);
  MoveTo(std::clamp(Value, 1, RecordCount()) - 1);
  FBof = FCurRec == 0;
  FEof = false;
  Scrolled();
}

int TVolgaDataset::ViewIndexOf(const TVolgaRecord* Rec) const
{
  if (!Rec) {
    return -1;
  }
  const auto It = std::find(FSortList.begin(), FSortList.end(), Rec);
  return It == FSortList.end() ? -1 : int(It - FSortList.begin());
}

// ---------------------------------------------------------------- bookmarks

TBookmark TVolgaDataset::GetBookmark() const
{
  return CurrentRecord();
}

void TVolgaDataset::GotoBookmark(TBookmark Bookmark)
{
  CheckActive();
  CheckBrowseMode();
  const int Index = ViewIndexOf(Bookmark);
  if (Index < 0) {
    VolgaError(QStringLiteral("Record not found"));
  }
  FireEvent(BeforeScroll);
  MoveTo(Index);
  FBof = FEof = false;
  Scrolled();
}

bool TVolgaDataset::BookmarkValid(TBookmark Bookmark) const
{
  return ViewIndexOf(Bookmark) >= 0;
}

int TVolgaDataset::CompareBookmarks(TBookmark A, TBookmark B) const
{
  if (!A || !B) {
    return (A ? 1 : 0) - (B ? 1 : 0);
  }
  if (A == B) {
    return 0;
  }
  return std::less<TBookmark>()(A, B) ? -1 : 1;
}

void* TVolgaDataset::RecordData() const
{
  const TVolgaRecord* Rec = CurrentRecord();
  return Rec ? Rec->RecordData : nullptr;
}

void TVolgaDataset::SetRecordData(void* Value)
{
  TVolgaRecord* Rec = CurrentRecord();
  if (!Rec) {
    return;
  }
  if (!Value && Rec->RecordData && OnDestroyRecordData) {
    OnDestroyRecordData(this, Rec->RecordData);
  }
  Rec->RecordData = Value;
}

// ---------------------------------------------------------------- the view

void TVolgaDataset::SortRecords(bool ToFirst)
{
  if (!FCursor) {
    return;
  }
  std::unique_ptr<TVolgaFilter> Filter;
  if (FFiltered && !FFilterFI.empty()) {
    Filter = std::make_unique<TVolgaFilter>(FFilterFI, *FCursor);
  }
  const bool WasBuilt = FLoadedBuf;
  TVolgaRecord* Remembered = nullptr;
  if (WasBuilt) {
    CheckBrowseMode();
    Remembered = CurrentRecord();
    FireEvent(BeforeScroll);
  }
  TControlsGuard Guard(*this);
  FSortList.clear();
  for (int I = 0; I < FCursor->RecordCount(); ++I) {
    TVolgaRecord* Rec = FCursor->GetData(I);
    if (RecordInView(Rec, Filter.get())) {
      FSortList.push_back(Rec);
    }
  }
  FIsSorted = false;
  if (!FKeyBuffers[kiIndex].KeyFI.empty()) {
    SortView();
    FIsSorted = true;
  }
  const int Found = WasBuilt && !ToFirst ? ViewIndexOf(Remembered) : -1;
  MoveTo(Found >= 0 ? Found : 0);
  FBof = Found <= 0;
  FEof = FSortList.empty();
  if (WasBuilt) {
    Scrolled();
  }
}

void TVolgaDataset::ResyncView()
{
  if (Active() && FLoadedBuf) {
    SortRecords(false);
  }
}

bool TVolgaDataset::RecordInView(const TVolgaRecord* Rec, const TVolgaFilter* Filter)
{
  if (!Rec || !Rec->Data || Rec->Status == vusAbsent) {
    return false;
  }
  if (Rec->Status == vusDeleted && !FShowDeleted) {
    return false;
  }
  if (FIsRanged && !RecordInRange(Rec)) {
    return false;
  }
  if (!FFiltered) {
    return true;
  }
  if (Filter && !Filter->Accept(Rec->Data, false)) {
    return false;
  }
  return !OnFilterRecord || AcceptByEvent(OnFilterRecord, const_cast<TVolgaRecord*>(Rec));
}

bool TVolgaDataset::RecordInRange(const TVolgaRecord* Rec) const
{
  const TKeyBuffer& Start = FKeyBuffers[kiRangeStart];
  const TKeyBuffer& End = FKeyBuffers[kiRangeEnd];
  const int Low = CompareRecordsByFields(Rec->Data, Start.Data, Start.KeyFI, Start.FieldCount);
  if (Low < 0 || (Low == 0 && Start.Exclusive)) {
    return false;
  }
  const int High = CompareRecordsByFields(Rec->Data, End.Data, End.KeyFI, End.FieldCount);
  return !(High > 0 || (High == 0 && End.Exclusive));
}

bool TVolgaDataset::AcceptByEvent(const TFilterRecordEvent& Event, TVolgaRecord* Rec)
{
  const TDataSetState Saved = FState;
  TVolgaRecord* SavedRec = FFiltRec;
  FState = dsFilter;
  FFiltRec = Rec;
  bool Accept = true;
  try {
    Event(this, Accept);
  } catch (...) {
    FState = Saved;
    FFiltRec = SavedRec;
    throw;
  }
  FState = Saved;
  FFiltRec = SavedRec;
  return Accept;
}

int TVolgaDataset::CompareForSort(const TVolgaRecord* A, const TVolgaRecord* B) const
{
  const bool IgnoreCase = FSortOptions.testFlag(vsoCaseInsensitive);
  const bool Descend = FSortOptions.testFlag(vsoDescendSort);
  for (const TVolgaField* Field : FKeyBuffers[kiIndex].KeyFI) {
    int Result = CompareFieldValues(A->Data + Field->Offset, B->Data + Field->Offset, *Field, IgnoreCase);
    if (Descend) {
      Result = -Result;
    }
    if (Result != 0) {
      return Result;
    }
  }
  return 0;
}

void TVolgaDataset::SortView()
{
  std::lock_guard<std::mutex> Lock(VolgaSortLock());
  std::stable_sort(FSortList.begin(), FSortList.end(),
                   [this](const TVolgaRecord* A, const TVolgaRecord* B) { return CompareForSort(A, B) < 0; });
}

// The record just appended at the end of the view moves to the first place
// whose record is not below it in the view's order.
void TVolgaDataset::InsertInOrder()
{
  if (FSortList.size() < 2) {
    return;
  }
  TVolgaRecord* NewRec = FSortList.back();
  const auto End = FSortList.end() - 1;
  const auto Place = std::partition_point(FSortList.begin(), End,
                                          [&](const TVolgaRecord* Rec) { return CompareForSort(Rec, NewRec) < 0; });
  if (Place == End) {
    return;
  }
  const int Index = int(Place - FSortList.begin());
  FSortList.pop_back();
  FSortList.insert(FSortList.begin() + Index, NewRec);
  FCurRec = Index;
}

void TVolgaDataset::SetIndexFieldNames(const QString& Value)
{
  FIndexFieldNames = Value;
  if (Active()) {
    CheckBrowseMode();
    PrepareKeyBuffer(kiIndex, Value);
    SortRecords(false);
  }
}

void TVolgaDataset::SetSortOptions(TVolgaSortOptions Value)
{
  FSortOptions = Value;
  if (Active()) {
    SortRecords(false);
  }
}

void TVolgaDataset::SetFilter(const QString& Value)
{
  std::vector<TVolgaCField> Conditions;
  if (!Value.isEmpty()) {
    TVolgaParser Parser;
    Parser.ParseText(EncodeText8(Value));
    Parser.PrepareFilterExpr(Conditions, 0);
    // A filter naming unknown fields fails here, before it replaces the old one.
    if (Active() && FFiltered) {
      std::vector<TVolgaCField> Probe = Conditions;
      TVolgaFilter Check(Probe, *FCursor);
    }
  }
  FFilterFI = std::move(Conditions);
  FFilter = Value;
  if (Active()) {
    CheckBrowseMode();
    SortRecords(false);
  }
}

void TVolgaDataset::SetFiltered(bool Value)
{
  if (FFiltered == Value) {
    return;
  }
  FFiltered = Value;
  if (Active()) {
    CheckBrowseMode();
    SortRecords(true);
    First();
  }
}

void TVolgaDataset::SetShowDeleted(bool Value)
{
  if (FShowDeleted == Value) {
    return;
  }
  FShowDeleted = Value;
  if (Active()) {
    SortRecords(false);
  }
}

// ---------------------------------------------------------------- editing

void TVolgaDataset::CheckBrowseMode()
{
  if (!Active()) {
    return;
  }
  if (FState == dsEdit || FState == dsInsert) {
    Post();
  } else if (FState == dsSetKey) {
    SetState(dsBrowse);
  }
}

void TVolgaDataset::ReleaseEditBuffer()
{
  if (FEditBuf && FCursor) {
    FCursor->ClearData(FEditBuf);
  }
  FEditBuf = nullptr;
  FEditRec = nullptr;
}

void TVolgaDataset::Edit()
{
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) {
    return;
  }
  if (FSortList.empty()) {
    Insert();
    return;
  }
  CheckBrowseMode();
  DoBeforeEdit();
  TVolgaRecord* Rec = CurrentRecord();
  // A deleted record refuses the undo copy: the edit is silently abandoned.
  if (!FCursor->CreateUndoCopy(Rec)) {
    return;
  }
  IncNeedToSave();
  FEditBuf = FCursor->NewRecBuf();
  FCursor->CopyRecordBuf(Rec->Data, FEditBuf);
  FEditRec = Rec;
  SetState(dsEdit);
  FireEvent(AfterEdit);
}

void TVolgaDataset::DoBeforeEdit()
{
  if (!CanModify()) {
    VolgaError(QStringLiteral("Read-only record cannot be changed"));
  }
  FireEvent(BeforeEdit);
}

void TVolgaDataset::DoBeforeInsert()
{
  if (FReadOnly) {
    VolgaError(QStringLiteral("You have read only access, you can not add records!"));
  }
  FireEvent(BeforeInsert);
}

void TVolgaDataset::DoBeforeDelete()
{
  if (!CanModify()) {
    VolgaError(QStringLiteral("Read-only record cannot be deleted"));
  }
  FireEvent(BeforeDelete);
}

void TVolgaDataset::Insert()
{
  CheckActive();
  CheckBrowseMode();
  DoBeforeInsert();
  IncNeedToSave();
  FEditBuf = FCursor->NewRecBuf();
  FEditRec = nullptr;
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    Cancel();
    throw;
  }
  FireEvent(AfterInsert);
}

void TVolgaDataset::Append()
{
  Insert();
}

void TVolgaDataset::DoOnNewRecord()
{
  for (auto& Field : FFields) {
    QString Default = Field->DefaultExpression();
    if (Default.isEmpty()) {
      Default = Field->Info()->DefValue;
    }
    if (!Default.isEmpty()) {
      ApplyDefault(Field.get(), Default);
    }
  }
  CopyMasterFields();
  FireEvent(OnNewRecord);
}

// Defaults are written straight into the new record: a read-only field still
// gets its default.
void TVolgaDataset::ApplyDefault(TDataField* Field, const QString& Default)
{
  const TVolgaField& Info = *Field->Info();
  std::uint8_t* Slot = FEditBuf + Info.Offset;
  const QString Upper = Default.trimmed().toUpper();
  const QDateTime Now = QDateTime::currentDateTime();
  const TVolgaFieldType Type = Info.DataType;
  if (Upper == QLatin1String("TODAY") && Type == vftDate) {
    SetFieldFromItem(Slot, QVariant(SerialFromDateTime(Now.date(), QTime())), Info);
  } else if (Upper == QLatin1String("NOW") && (Type == vftDate || Type == vftTime || Type == vftDateTime)) {
    SetFieldFromItem(Slot, QVariant(SerialFromDateTime(Now.date(), Now.time())), Info);
  } else if (Upper == QLatin1String("UNICOD") && (Type == vftSmallStr || Type == vftString)) {
    SetFieldFromText(Slot, EncodeText8(MakeUniqueCode()), Info);
  } else {
    SetFieldFromText(Slot, EncodeText8(Default), Info);
  }
}

void TVolgaDataset::Post()
{
  if (FState == dsSetKey) {
    SetState(dsBrowse);
    return;
  }
  if (FState != dsEdit && FState != dsInsert) {
    return;
  }
  FireEvent(BeforePost);
  const bool WasInsert = FState == dsInsert;
  InternalPost();
  ReleaseEditBuffer();
  SetState(dsBrowse);
  FireEvent(AfterPost);
  if (WasInsert) {
    DataChanged();
  } else {
    FieldChanged(nullptr);
  }
}

void TVolgaDataset::CheckKeyViolationOf(const TVolgaRecord* Rec, const QString& Prefix) const
{
  if (FCheckViol && !FUniqueFieldNames.isEmpty() && FCursor->CheckDuplicate(FEditBuf, Rec, FUniqueFieldNames)) {
    VolgaError(Prefix + QStringLiteral("Key violation"));
  }
}

void TVolgaDataset::InternalPost()
{
  QString Msg;
  if (FState == dsEdit) {
    TVolgaRecord* Rec = FEditRec;
    const QString Prefix = QStringLiteral("Error saving record: ");
    CheckKeyViolationOf(Rec, Prefix);
    if (!FCursor->SaveRecord(FEditBuf, Rec, Msg)) {
      VolgaError(Prefix + Msg);
    }
    const TVolgaFieldList& Keys = FKeyBuffers[kiIndex].KeyFI;
    if (!FIndexFieldNames.isEmpty() && Rec->OldData && CompareRecordsByFields(Rec->Data, Rec->OldData, Keys, -1) != 0) {
      FIsSorted = false;
    }
    return;
  }
  const QString Prefix = QStringLiteral("Error saving new record: ");
  CheckKeyViolationOf(nullptr, Prefix);
  if (!FCursor->SaveRecord(FEditBuf, nullptr, Msg)) {
    VolgaError(Prefix + Msg);
  }
  FSortList.push_back(FCursor->GetData(FCursor->RecordCount() - 1));
  FCurRec = RecordCount() - 1;
  FBof = FEof = false;
  if (FSortOptions.testFlag(vsoInsertInOrder) && !FIndexFieldNames.isEmpty() && FIsSorted) {
    InsertInOrder();
  }
}

void TVolgaDataset::Cancel()
{
  if (FState == dsSetKey) {
    SetState(dsBrowse);
    return;
  }
  if (FState != dsEdit && FState != dsInsert) {
    return;
  }
  FireEvent(BeforeCancel);
  InternalCancel();
  ReleaseEditBuffer();
  SetState(dsBrowse);
  FireEvent(AfterCancel);
  FieldChanged(nullptr);
}

void TVolgaDataset::InternalCancel()
{
  if (FState == dsEdit) {
    FCursor->UndoRecord(FEditRec);
  }
  DecNeedToSave();
}

void TVolgaDataset::Delete()
{
  CheckActive();
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (FSortList.empty()) {
    VolgaError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  }
  CheckBrowseMode();
  DoBeforeDelete();
  FireEvent(BeforeScroll);
  InternalDelete();
  FireEvent(AfterDelete);
  Scrolled();
  DataChanged();
  SharedCursorChanged();
}

void TVolgaDataset::InternalDelete()
{
  FShowDeleted = false;
  QString Msg;
  if (!FCursor->DeleteRecord(CurrentRecord(), Msg)) {
    VolgaError(QStringLiteral("Error deleting record: ") + Msg);
  }
  FSortList.erase(FSortList.begin() + FCurRec);
  MoveTo(FCurRec);
  FEof = FSortList.empty();
  IncNeedToSave();
}

// ---------------------------------------------------------------- updates

void TVolgaDataset::IncNeedToSave(bool WithEvent)
{
  if (++FNeedToSave != 1) {
    return;
  }
  if (FDatabase) {
    FDatabase->AddUpdated(this);
  }
  if (WithEvent) {
    FireEvent(OnNeedToSaveChange);
  }
}

void TVolgaDataset::DecNeedToSave()
{
  if (FNeedToSave <= 0 || --FNeedToSave != 0) {
    return;
  }
  if (FDatabase) {
    FDatabase->RemoveUpdated(this);
  }
  FireEvent(OnNeedToSaveChange);
}

void TVolgaDataset::ResetNeedToSave()
{
  FNeedToSave = 0;
  if (FDatabase) {
    FDatabase->RemoveUpdated(this);
  }
  FireEvent(OnNeedToSaveChange);
}

void TVolgaDataset::ApplyUpdates()
{
  CheckBrowseMode();
  if (!SaveData()) {
    VolgaError(QStringLiteral("Error saving table %1").arg(FName));
  }
}

void TVolgaDataset::CancelUpdates()
{
  if (!Active() || FNeedToSave == 0) {
    return;
  }
  Cancel();
  FCursor->CancelUpdates();
  FShowDeleted = false;
  SortRecords(false);
  ResetNeedToSave();
  SharedCursorChanged();
}

void TVolgaDataset::CommitUpdates()
{
  if (!Active() || FNeedToSave == 0) {
    return;
  }
  FCursor->CommitUpdates();
  FShowDeleted = false;
  SortRecords(false);
  ResetNeedToSave();
  SharedCursorChanged();
}

// Records of a shared cursor may have been freed: every other dataset on the
// same cursor rebuilds its view.
void TVolgaDataset::SharedCursorChanged()
{
  TVolgaDataset* Source = CursorSource() ? CursorSource() : this;
  std::vector<TVolgaDataset*> Sharers = Source->FCloneList;
  Sharers.push_back(Source);
  for (TVolgaDataset* DataSet : Sharers) {
    if (DataSet != this) {
      DataSet->ResyncView();
    }
  }
}

void TVolgaDataset::RevertRecord()
{
  if (FState == dsEdit || FState == dsInsert) {
    Cancel();
    return;
  }
  TVolgaRecord* Rec = CurrentRecord();
  if (!Rec || (Rec->Status != vusModified && Rec->Status != vusDeleted)) {
    return;
  }
  FCursor->UndoRecord(Rec);
  DecNeedToSave();
  FieldChanged(nullptr);
}

TVolgaUpdStatus TVolgaDataset::UpdateStatus() const
{
  const TVolgaRecord* Rec = FState == dsInsert ? nullptr : CurrentRecord();
  return FState == dsInsert ? vusInserted : (Rec ? Rec->Status : vusUnmodified);
}

bool TVolgaDataset::IsChanged(const QString& FieldName) const
{
  const TDataField* Field = FindField(FieldName);
  if (!Field || FSortList.empty()) {
    return true;
  }
  return Field->Value() != Field->OldValue();
}

void TVolgaDataset::AddClone(TVolgaDataset* Clone)
{
  FCloneList.push_back(Clone);
}

void TVolgaDataset::RemoveClone(TVolgaDataset* Clone)
{
  FCloneList.erase(std::remove(FCloneList.begin(), FCloneList.end(), Clone), FCloneList.end());
}

// ---------------------------------------------------------------- engine operations

void TVolgaDataset::Refresh()
{
  CheckActive();
  CheckBrowseMode();
  const bool KeepPlace = !FUniqueFieldNames.isEmpty() && CurrentRecord();
  const QString Kept = KeepPlace ? GetTabValues(FUniqueFieldNames) : QString();
  FireEvent(BeforeScroll);
  ApplyUpdates();
  FShowDeleted = false;
  FreeKeyBuffers();
  FFields.clear();
  FSortList.clear();
  FLoadedBuf = false;
  LoadData();
  CreateFields();
  for (int K = kiIndex; K <= kiRangeEnd; ++K) {
    FKeyBuffers[K].Kind = TKeyIndex(K);
    FKeyBuffers[K].Data = FCursor->NewRecBuf();
  }
  PrepareKeyBuffer(kiRangeStart, FRangeFieldNames);
  PrepareKeyBuffer(kiRangeEnd, FRangeFieldNames);
  ApplyMasterRange();
  PrepareKeyBuffer(kiIndex, FIndexFieldNames);
  SortRecords(true);
  FLoadedBuf = true;
  // The reloaded table holds what was saved: nothing is pending any more.
  FNeedToSave = 0;
  if (FDatabase) {
    FDatabase->RemoveUpdated(this);
  }
  if (KeepPlace) {
    PrepareKeyBuffer(kiSearch, FUniqueFieldNames);
    FillKeyFromText(FKeyBuffers[kiSearch], Kept);
    const int Found = SearchKey(FKeyBuffers[kiSearch], 0, UseBinarySearch(FUniqueFieldNames));
    FCurRec = Found;
  }
  Scrolled();
  DataChanged();
}

void TVolgaDataset::EmptyTable()
{
  CheckActive();
  TControlsGuard Guard(*this);
  ReleaseEditBuffer();
  FState = dsBrowse;
  FCursor->Clear(false);
  FSortList.clear();
  FCurRec = -1;
  FBof = FEof = true;
  SharedCursorChanged();
}

void TVolgaDataset::CopyRecord()
{
  CheckActive();
  CheckBrowseMode();
  const TVolgaRecord* Source = CurrentRecord();
  if (!Source) {
    return;
  }
  std::uint8_t* Copy = FCursor->NewRecBuf();
  FCursor->CopyRecordBuf(Source->Data, Copy);
  try {
    Append();
    for (auto& Field : FFields) {
      if (FUniqueFieldNames.contains(Field->FieldName(), Qt::CaseInsensitive)) {
        continue;
      }
      const TVolgaField& Info = *Field->Info();
      SetFieldData(Field.get(), [&](std::uint8_t* Slot) { CopySlot(Slot, Copy + Info.Offset, Info.Slot()); });
    }
  } catch (...) {
    FCursor->ClearData(Copy);
    throw;
  }
  FCursor->ClearData(Copy);
}

bool TVolgaDataset::CheckDuplicate(const QString& FieldName) const
{
  const std::uint8_t* Buf = ActiveBuffer();
  if (!Active() || !Buf) {
    return false;
  }
  const TVolgaRecord* Self = FState == dsInsert ? nullptr : CurrentRecord();
  return FCursor->CheckDuplicate(Buf, Self, FieldName);
}

QString TVolgaDataset::GetListRecValues(const QString& FieldName, QChar Ch)
{
  TDataField* Field = FindField(FieldName);
  if (!Field || !OnFindRecord) {
    return QString();
  }
  QString Result;
  for (int I = 0; I < FCursor->RecordCount(); ++I) {
    TVolgaRecord* Rec = FCursor->GetData(I);
    if (!Rec->Data || Rec->Status == vusDeleted || Rec->Status == vusAbsent) {
      continue;
    }
    if (AcceptByEvent(OnFindRecord, Rec)) {
      Result += ViewTextOf(Rec, Field) + Ch;
    }
  }
  return Result;
}

QString TVolgaDataset::ViewTextOf(TVolgaRecord* Rec, const TDataField* Field)
{
  const TDataSetState Saved = FState;
  TVolgaRecord* SavedRec = FFiltRec;
  FState = dsFilter;
  FFiltRec = Rec;
  const QString Text = Field->AsString();
  FState = Saved;
  FFiltRec = SavedRec;
  return Text;
}

double TVolgaDataset::GetSum(const QString& FieldName)
{
  const TDataField* Field = FindField(FieldName);
  if (!Field || !IsNumericType(Field->DataType())) {
    return 0.0;
  }
  const TDataSetState Saved = FState;
  TVolgaRecord* SavedRec = FFiltRec;
  FState = dsFilter;
  double Sum = 0.0;
  for (TVolgaRecord* Rec : FSortList) {
    FFiltRec = Rec;
    Sum += Field->AsFloat();
  }
  FState = Saved;
  FFiltRec = SavedRec;
  return Sum;
}

void TVolgaDataset::SetListOfFields(const QString& KeyFields, const QVariantList& KeyValues)
{
  if (FState != dsEdit && FState != dsInsert) {
    VolgaError(QStringLiteral("Table is not in edit or insert mode"));
  }
  const QStringList Names = KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const int Count = std::min(int(Names.size()), int(KeyValues.size()));
  for (int I = 0; I < Count; ++I) {
    FieldByName(Names[I])->SetValue(KeyValues[I]);
  }
}

QString TVolgaDataset::GetDescription(const QString& FieldName) const
{
  CheckActive();
  const TVolgaField* Info = FCursor->FindFieldInfo(FieldName);
  return Info ? Info->Description : QString();
}

void TVolgaDataset::SetDescription(const QString& FieldName, const QString& Value)
{
  CheckActive();
  if (TVolgaField* Info = FCursor->FindFieldInfo(FieldName)) {
    Info->Description = Value;
    IncNeedToSave(false);
  }
}

QString TVolgaDataset::GetDefaultValue(const QString& FieldName) const
{
  CheckActive();
  const TVolgaField* Info = FCursor->FindFieldInfo(FieldName);
  return Info ? Info->DefValue : QString();
}

void TVolgaDataset::SetDefaultValue(const QString& FieldName, const QString& Value)
{
  CheckActive();
  if (TVolgaField* Info = FCursor->FindFieldInfo(FieldName)) {
    Info->DefValue = Value;
    IncNeedToSave(false);
  }
}

bool TVolgaDataset::SaveToFile(const QString& FileName)
{
  if (!FCursor) {
    return false;
  }
  return FCursor->SaveToFile(FileName, FSaveOptions, FSortOptions.testFlag(vsoCaseInsensitive), FIndexFieldNames);
}

int TVolgaDataset::SaveToStream(QIODevice& AStream)
{
  return FCursor ? FCursor->SaveToStream(AStream) : 0;
}

qint64 TVolgaDataset::StreamSize() const
{
  return FCursor ? FCursor->SaveToBytes().size() : 0;
}

bool TVolgaDataset::IsPasswordProtected() const
{
  return FCursor && (FCursor->Ciphered() || !FCursor->Password().isEmpty());
}

void TVolgaDataset::SetPassword(const QString& Value)
{
  if (!Value.isEmpty()) {
    VolgaSession().AddPassword(Value);
  } else if (!FPassword.isEmpty()) {
    VolgaSession().DeletePassword(FPassword);
  }
  FPassword = Value;
  if (Active()) {
    FCursor->SetPassword(Value);
    IncNeedToSave(false);
  }
}

// ---------------------------------------------------------------- exports

// Runs an export with the controls disabled and the record number kept.
void TVolgaDataset::RunExport(const std::function<void()>& Export)
{
  CheckActive();
  CheckBrowseMode();
  const int Kept = RecNo();
  TControlsGuard Guard(*this);
  try {
    Export();
  } catch (...) {
    SetRecNo(Kept);
    throw;
  }
  SetRecNo(Kept);
}

void TVolgaDataset::ExportToTxt(const QString& FileName, QChar Delimiter)
{
  RunExport([&] {
    const bool Quote = Delimiter != QLatin1Char('\t');
    std::vector<TDataField*> Columns;
    QStringList Cells;
    for (auto& Field : FFields) {
      if (!Field->IsBlob()) {
        Columns.push_back(Field.get());
        Cells << Field->DisplayLabel();
      }
    }
    QString Text = CsvLine(Cells, Delimiter, Quote);
    for (First(); !Eof(); Next()) {
      Cells.clear();
      for (TDataField* Field : Columns) {
        Cells << Field->AsString();
      }
      Text += CsvLine(Cells, Delimiter, Quote);
    }
    WriteToFile(FileName, EncodeText8(Text));
  });
}

void TVolgaDataset::ExportToXML(const QString& FileName)
{
  RunExport([&] {
    TVolgaXMLConverter Converter;
    Converter.SetDataset(this);
    Converter.SetOrigin(FOrigin.isEmpty() ? QStringLiteral("Table") : FOrigin);
    Converter.OnCallback = [this](int Percent) {
      if (OnCallback) {
        OnCallback(this, Percent);
      }
    };
    Converter.XMLToFile(FileName);
  });
}

void TVolgaDataset::ExportToDBF(const QString& FileName, bool ToOEM)
{
  RunExport([&] {
    TRedirARFConverter Converter;
    Converter.SetDataset(this);
    Converter.SetToOEM(ToOEM);
    Converter.OnCallback = [this](int Percent) {
      if (OnCallback) {
        OnCallback(this, Percent);
      }
    };
    Converter.DBFToFile(FileName);
  });
}

void TVolgaDataset::ExportToExcel(const QString& FileName)
{
  RunExport([&] {
    TVolgaXLSConverter Converter;
    Converter.SetDataset(this);
    Converter.OnCallback = [this](int Percent) {
      if (OnCallback) {
        OnCallback(this, Percent);
      }
    };
    Converter.XLSToFile(FileName);
  });
}

// ---------------------------------------------------------------- unique code

namespace {
const char KCodeDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

void AppendDigits(QString& Code, std::int64_t Value, int Count)
{
  QString Part;
  for (int I = 0; I < Count; ++I) {
    Part.prepend(QLatin1Char(KCodeDigits[Value % 62]));
    Value /= 62;
  }
  Code += Part;
}
}  // namespace

QString MakeUniqueCode()
{
  static int Counter = -1;
  const QDateTime Now = QDateTime::currentDateTime();
  const QTime Time = Now.time();
  if (Counter < 0) {
    Counter = Time.hour() * 60 + Time.minute();
  } else {
    Counter = (Counter + 1) % 3844;
  }
  const QDateTime Epoch(QDate(2000, 11, 1), QTime(0, 0));
  std::int64_t Hours = Epoch.date().daysTo(Now.date()) * 24 + Time.hour();
  if (Hours >= 238328) {
    Hours -= 238328;
  }
  QString Code;
  AppendDigits(Code, Hours, 3);
  AppendDigits(Code, Time.minute() * 60 + Time.second(), 2);
  AppendDigits(Code, std::int64_t(Time.msec() / 10) * 1922 + Counter, 3);
  return Code;
}
