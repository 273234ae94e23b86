// Key search, text search, ranges and master-detail links of TVolgaDataset.

#include "platform/CodePage.h"
#include "tables/VolgaDataset.h"
#include "tables/VolgaFilter.h"

#include <algorithm>
#include <cstring>

namespace {
// Tab-separated values; the tab that ends the last value starts no other.
QStringList SplitTabValues(const QString& Text)
{
  // `"7\t\t"` splits into "7", "" and "", and dropping the last leaves two values, the second one
  // empty. Without the drop, text from GetTabValues, which puts a tab after each value, would
  // yield one value too many.
  QStringList Values = Text.split(QLatin1Char('\t'));
  if (Text.endsWith(QLatin1Char('\t'))) {
    Values.removeLast();
  }
  return Values;
}

// A single value becomes a list of one, so callers handle one key field and several alike. An
// invalid variant also gives a list of one, which is why LocateIndex tests the first element as
// well as the list's length.
QVariantList AsValueList(const QVariant& Value)
{
  if (Value.typeId() == QMetaType::QVariantList) {
    return Value.toList();
  }
  if (Value.typeId() == QMetaType::QStringList) {
    QVariantList List;
    for (const QString& Text : Value.toStringList()) {
      List << Text;
    }
    return List;
  }
  return QVariantList{Value};
}

// A key of 0 is not empty, because its text is "0".
bool IsEmptyKey(const QVariant& Value)
{
  return !Value.isValid() || Value.isNull() || Value.toString().isEmpty();
}
}  // namespace

// ---------------------------------------------------------------- key buffers

void TVolgaDataset::ClearKeyBuffer(TKeyBuffer& Buffer)
{
  // ClearBuf gets the buffer with its old contents still in place; zeroing first would leave it
  // nothing but zeros to work on.
  if (Buffer.Data) {
    FCursor->ClearBuf(Buffer.Data);
    std::memset(Buffer.Data, 0, size_t(FRecordSize));
  }
}

// Binds one of the key buffers to a new field list and drops the values it held, so any Fill call
// has to come after it. KeyFI describes the slots in the record layout and Fields the matching
// field objects; the two run in parallel.
void TVolgaDataset::PrepareKeyBuffer(TKeyIndex Kind, const QString& FieldNames)
{
  TKeyBuffer& Buffer = FKeyBuffers[Kind];
  ClearKeyBuffer(Buffer);
  Buffer.KeyFI.clear();
  Buffer.Fields.clear();
  GetKeyFieldList(*FCursor, Buffer.KeyFI, FieldNames);
  for (const QString& Name : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (TDataField* Field = FindField(Name)) {
      Buffer.Fields.push_back(Field);
    }
  }
  if (Buffer.Fields.size() != Buffer.KeyFI.size()) {
    VolgaError(QStringLiteral("There are calc or BLOB fields in list of key fields"));
  }
  Buffer.FieldCount = int(Buffer.KeyFI.size());
  Buffer.Exclusive = false;
}

// Expects a buffer that PrepareKeyBuffer has just bound. Surplus values are ignored, and too few
// shorten the key: two values for three fields set FieldCount to 2, so a search compares the first
// two fields only.
void TVolgaDataset::FillKeyFromList(TKeyBuffer& Buffer, const QVariantList& Values)
{
  const int Count = std::min(int(Values.size()), int(Buffer.KeyFI.size()));
  for (int I = 0; I < Count; ++I) {
    const TVolgaField& Field = *Buffer.KeyFI[size_t(I)];
    SetFieldFromItem(Buffer.Data + Field.Offset, Values[I], Field);
  }
  Buffer.FieldCount = Count;
}

// Same contract as FillKeyFromList, but each part is encoded to 8-bit text and parsed by the
// field's own type.
void TVolgaDataset::FillKeyFromText(TKeyBuffer& Buffer, const QString& Values)
{
  const QStringList Parts = SplitTabValues(Values);
  const int Count = std::min(int(Parts.size()), int(Buffer.KeyFI.size()));
  for (int I = 0; I < Count; ++I) {
    const TVolgaField& Field = *Buffer.KeyFI[size_t(I)];
    SetFieldFromText(Buffer.Data + Field.Offset, EncodeText8(Parts[I]), Field);
  }
  Buffer.FieldCount = Count;
}

// Shared entry to dsSetKey. FKeyBuffer points into FKeyBuffers, so whatever is changed in this
// state stays there for GotoKey, GotoNearest or ApplyRange. With Clear false the earlier values,
// field count and Exclusive flag survive, which is what sets the Edit methods apart from the Set
// methods.
void TVolgaDataset::EnterSetKey(TKeyIndex Kind, bool Clear)
{
  CheckActive();
  CheckBrowseMode();
  FKeyBuffer = &FKeyBuffers[Kind];
  if (Clear) {
    ClearKeyBuffer(*FKeyBuffer);
    FKeyBuffer->FieldCount = int(FKeyBuffer->KeyFI.size());
    FKeyBuffer->Exclusive = false;
  }
  SetState(dsSetKey);
}

// Guards the key properties below, which go through FKeyBuffer and so need a buffer chosen by
// EnterSetKey.
void TVolgaDataset::CheckSetKey() const
{
  if (FState != dsSetKey || !FKeyBuffer) {
    VolgaError(QStringLiteral("Current state is not dsSetKey"));
  }
}

void TVolgaDataset::SetKey()
{
  EnterSetKey(kiIndex, true);
}

void TVolgaDataset::EditKey()
{
  EnterSetKey(kiIndex, false);
}

void TVolgaDataset::SetRangeStart()
{
  EnterSetKey(kiRangeStart, true);
}

void TVolgaDataset::SetRangeEnd()
{
  EnterSetKey(kiRangeEnd, true);
}

void TVolgaDataset::EditRangeStart()
{
  EnterSetKey(kiRangeStart, false);
}

void TVolgaDataset::EditRangeEnd()
{
  EnterSetKey(kiRangeEnd, false);
}

bool TVolgaDataset::KeyExclusive() const
{
  CheckSetKey();
  return FKeyBuffer->Exclusive;
}

void TVolgaDataset::SetKeyExclusive(bool Value)
{
  CheckSetKey();
  FKeyBuffer->Exclusive = Value;
}

int TVolgaDataset::KeyFieldCount() const
{
  CheckSetKey();
  return FKeyBuffer->FieldCount;
}

// With three key fields, 5 is cut to 3 and -1 is raised to 0, so the count stays within KeyFI.
void TVolgaDataset::SetKeyFieldCount(int Value)
{
  CheckSetKey();
  FKeyBuffer->FieldCount = std::clamp(Value, 0, int(FKeyBuffer->KeyFI.size()));
}

// ---------------------------------------------------------------- searching

// Binary search needs the view sorted, with regard to case, by the searched
// fields or by an index that starts with them.
bool TVolgaDataset::UseBinarySearch(const QString& KeyFields) const
{
  if (!FIsSorted || FSortOptions.testFlag(vsoCaseInsensitive) || KeyFields.isEmpty()) {
    return false;
  }
  const QString Key = KeyFields.toUpper();
  const QString Index = FIndexFieldNames.toUpper();
  // The semicolon test keeps "NAME" from matching an index on "NAME2", while "A;B" does match
  // "A;B;C". Index.at stays in bounds: equal strings are settled before it, so a prefix that gets
  // this far is shorter than the index.
  return Key == Index || (Index.startsWith(Key) && Index.at(Key.size()) == QLatin1Char(';'));
}

// Negative when the record sorts before the key in ascending order; callers flip the sign for a
// descending view. Only the first Count fields take part.
int TVolgaDataset::CompareKey(const TVolgaRecord* Rec, const TKeyBuffer& Key, int Count) const
{
  return CompareRecordsByFields(Rec->Data, Key.Data, Key.KeyFI, Count);
}

// Returns the view position of the first match at or after Start, or -1. Binary may be passed as
// true only when UseBinarySearch has agreed to the key's fields, since the halving relies on the
// order of FSortList.
int TVolgaDataset::SearchKey(const TKeyBuffer& Key, int Start, bool Binary) const
{
  const int Count = RecordCount();
  Start = std::max(Start, 0);
  if (!Binary) {
    for (int I = Start; I < Count; ++I) {
      if (CompareKey(FSortList[size_t(I)], Key, Key.FieldCount) == 0) {
        return I;
      }
    }
    return -1;
  }
  // The first record that is not before the key in the view's direction.
  const int Direction = FSortOptions.testFlag(vsoDescendSort) ? -1 : 1;
  // In a descending view 9, 7, 7, 3 with key 7, the middle goes 2, 1, 0: the first two steps pull
  // High down to 1, the last moves Low up to 1, so the first of the two equal records wins. A
  // Start beyond the end skips the loop and gives -1.
  int Low = Start;
  int High = Count;
  while (Low < High) {
    const int Middle = Low + (High - Low) / 2;
    if (Direction * CompareKey(FSortList[size_t(Middle)], Key, Key.FieldCount) < 0) {
      Low = Middle + 1;
    } else {
      High = Middle;
    }
  }
  // Low may stand at the end or on a record with a greater key in view order, so the bound is
  // tested first and then equality.
  return Low < Count && CompareKey(FSortList[size_t(Low)], Key, Key.FieldCount) == 0 ? Low : -1;
}

// Common last step of the searches. A negative index leaves the position and the Bof and Eof flags
// as they were. BeforeScroll is not fired here, so that is left to the caller.
bool TVolgaDataset::GotoFound(int Index)
{
  if (Index < 0) {
    return false;
  }
  MoveTo(Index);
  FBof = FEof = false;
  Scrolled();
  return true;
}

// Looks for the values held in the kiIndex buffer, whether typed in after SetKey or filled by
// FindKey. BeforeScroll fires ahead of the search, so it comes even when nothing is found.
bool TVolgaDataset::GotoKey()
{
  CheckActive();
  if (FState == dsSetKey) {
    SetState(dsBrowse);
  }
  FireEvent(BeforeScroll);
  const int Found = SearchKey(FKeyBuffers[kiIndex], 0, UseBinarySearch(FIndexFieldNames));
  return GotoFound(Found);
}

void TVolgaDataset::GotoNearest()
{
  CheckActive();
  if (FState == dsSetKey) {
    SetState(dsBrowse);
  }
  // The partition below works only on an ordered view, so an unsorted one is sorted first.
  if (!FIsSorted) {
    SortRecords(false);
  }
  const TKeyBuffer& Key = FKeyBuffers[kiIndex];
  const int Direction = FSortOptions.testFlag(vsoDescendSort) ? -1 : 1;
  // Finds the first record not before the key: with 10, 20, 30 ascending, key 15 lands on 20. Key
  // 35 has no such record, so the cursor stays put and no scroll event fires.
  const auto Place = std::partition_point(FSortList.begin(), FSortList.end(), [&](const TVolgaRecord* Rec) {
    return Direction * CompareKey(Rec, Key, Key.FieldCount) < 0;
  });
  if (Place == FSortList.end()) {
    return;
  }
  FireEvent(BeforeScroll);
  GotoFound(int(Place - FSortList.begin()));
}

// Fewer values than index fields search by the leading fields alone, through the FieldCount that
// FillKeyFromList sets.
bool TVolgaDataset::FindKey(const QVariantList& KeyValues)
{
  CheckActive();
  CheckBrowseMode();
  PrepareKeyBuffer(kiIndex, FIndexFieldNames);
  FillKeyFromList(FKeyBuffers[kiIndex], KeyValues);
  return GotoKey();
}

void TVolgaDataset::FindNearest(const QVariantList& KeyValues)
{
  CheckActive();
  CheckBrowseMode();
  PrepareKeyBuffer(kiIndex, FIndexFieldNames);
  FillKeyFromList(FKeyBuffers[kiIndex], KeyValues);
  GotoNearest();
}

// Body shared by Find and FindTab, which differ only in how Fill writes the values. Fill has to
// run between preparing the buffer, which wipes it, and the search, which reads it.
bool TVolgaDataset::SearchFields(const QString& KeyFields, bool FromFirstRec,
                                 const std::function<void(TKeyBuffer&)>& Fill)
{
  CheckActive();
  CheckBrowseMode();
  FireEvent(BeforeScroll);
  PrepareKeyBuffer(kiSearch, KeyFields);
  Fill(FKeyBuffers[kiSearch]);
  // Starting one past the current record lets repeated calls step through the matches without
  // finding the same one again.
  const int Start = FromFirstRec ? 0 : FCurRec + 1;
  return GotoFound(SearchKey(FKeyBuffers[kiSearch], Start, UseBinarySearch(KeyFields)));
}

bool TVolgaDataset::Find(const QString& KeyFields, const QVariantList& KeyValues, bool FromFirstRec)
{
  return SearchFields(KeyFields, FromFirstRec, [&](TKeyBuffer& Key) { FillKeyFromList(Key, KeyValues); });
}

bool TVolgaDataset::FindTab(const QString& KeyFields, const QString& KeyValues, bool FromFirstRec)
{
  return SearchFields(KeyFields, FromFirstRec, [&](TKeyBuffer& Key) { FillKeyFromText(Key, KeyValues); });
}

// Compares displayed text in upper case, so it scans record by record whatever the sort order.
// Fields and values pair up by position and must be equal in number: "NAME;CITY" with "iv\tmos"
// finds Ivanov in Moscow, while "iv" alone returns false.
bool TVolgaDataset::Like(const QString& KeyFields, const QString& KeyValues, bool AtStartPos, bool FromFirstRec)
{
  CheckActive();
  CheckBrowseMode();
  TVolgaFieldList Fields;
  GetKeyFieldList(*FCursor, Fields, KeyFields);
  QStringList Values = SplitTabValues(KeyValues);
  if (KeyFields.isEmpty() || KeyValues.isEmpty() || int(Fields.size()) != int(Values.size())) {
    return false;
  }
  for (QString& Value : Values) {
    Value = Value.toUpper();
  }
  for (int I = FromFirstRec ? 0 : FCurRec + 1; I < RecordCount(); ++I) {
    const TVolgaRecord* Rec = FSortList[size_t(I)];
    bool All = true;
    for (size_t F = 0; F < Fields.size() && All; ++F) {
      const QString Text = GetSlotText(Rec->Data + Fields[F]->Offset, *Fields[F], false).toUpper();
      All = AtStartPos ? Text.startsWith(Values[int(F)]) : Text.contains(Values[int(F)]);
    }
    if (All) {
      FireEvent(BeforeScroll);
      return GotoFound(I);
    }
  }
  return false;
}

void TVolgaDataset::GotoCurrent(TVolgaDataset* DS)
{
  CheckActive();
  if (!DS || !DS->Active()) {
    return;
  }
  CheckBrowseMode();
  DS->CheckBrowseMode();
  // Datasets on one cursor can pass a bookmark between them, tried only if this dataset accepts
  // it. Otherwise the record is looked up by its unique fields, whose names must agree apart from
  // case; if it isn't found, the position stays.
  if (FCursor == DS->FCursor) {
    if (BookmarkValid(DS->GetBookmark())) {
      GotoBookmark(DS->GetBookmark());
    }
    return;
  }
  if (FUniqueFieldNames.compare(DS->FUniqueFieldNames, Qt::CaseInsensitive) != 0) {
    VolgaError(QStringLiteral("Key fields in the tables do not match"));
  }
  FindTab(FUniqueFieldNames, DS->GetTabValues(DS->FUniqueFieldNames), true);
}

// Builds the text that FindTab and the text form of SetRange take apart again. Without an active
// buffer each field still adds its tab, so two fields give two empty values and the count still
// fits the field list.
QString TVolgaDataset::GetTabValues(const QString& KeyFields) const
{
  QString Result;
  const std::uint8_t* Buf = ActiveBuffer();
  TVolgaFieldList Fields;
  if (FCursor) {
    GetKeyFieldList(*FCursor, Fields, KeyFields);
  }
  for (const TVolgaField* Field : Fields) {
    if (Buf) {
      Result += GetSlotText(Buf + Field->Offset, *Field, false);
    }
    Result += QLatin1Char('\t');
  }
  return Result;
}

// ---------------------------------------------------------------- Locate, Lookup, FindRecord

bool TVolgaDataset::LocateMatch(TVolgaRecord* Rec, const std::vector<TDataField*>& Fields, const QVariantList& Keys,
                                TVolgaLocateOptions Options)
{
  // Keys is indexed by field position, so it must hold at least as many values as Fields;
  // LocateIndex checks this beforehand.
  for (size_t I = 0; I < Fields.size(); ++I) {
    const QVariant& Key = Keys[int(I)];
    TDataField* Field = Fields[I];
    // Field objects read the record in FFiltRec while the state is dsFilter, so a record can be
    // tested without moving to it. All values are fetched before the state is put back, which
    // leaves a single place to restore it.
    const TDataSetState Saved = FState;
    FState = dsFilter;
    FFiltRec = Rec;
    const bool Null = Field->IsNull();
    const QString Text = Field->AsString();
    const double Number = Field->AsFloat();
    FState = Saved;
    FFiltRec = nullptr;
    // A null on either side never matches, not even null against null.
    if (Null || !Key.isValid() || Key.isNull()) {
      return false;
    }
    const TVolgaFieldType Type = Field->DataType();
    const bool IsText = Type == vftSmallStr || Type == vftString || Type == vftMemo || Type == vftFmtMemo;
    if (IsText) {
      const Qt::CaseSensitivity Case = (Options & vloCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
      const QString KeyText = Key.toString();
      const bool Match = (Options & vloPartialKey) ? Text.startsWith(KeyText, Case) : Text.compare(KeyText, Case) == 0;
      if (!Match) {
        return false;
      }
    } else if (Key.canConvert<double>() && Key.typeId() != QMetaType::QString) {
      // Strings can convert to double too, so they are excluded above: a key of integer 5 is
      // compared as a number, but "5" is compared with the field's text.
      if (Number != Key.toDouble()) {
        return false;
      }
    } else if (Text != Key.toString()) {
      return false;
    }
  }
  return true;
}

// Returns a view position or -1 and moves nothing, which lets Locate and Lookup share it. Without
// options the key goes through the kiSearch buffer and may use binary search; with options each
// record is tested by LocateMatch.
int TVolgaDataset::LocateIndex(const QString& KeyFields, const QVariant& KeyValues, TVolgaLocateOptions Options)
{
  const QVariantList Keys = AsValueList(KeyValues);
  if (FSortList.empty() || KeyFields.trimmed().isEmpty() || Keys.isEmpty() || IsEmptyKey(Keys.first())) {
    return -1;
  }
  if (Options == 0) {
    PrepareKeyBuffer(kiSearch, KeyFields);
    TKeyBuffer& Key = FKeyBuffers[kiSearch];
    const int Count = std::min(int(Keys.size()), int(Key.KeyFI.size()));
    for (int I = 0; I < Count; ++I) {
      // An empty key after the first leaves its slot zeroed but still counts towards FieldCount,
      // so the record's slot is compared with a zeroed one rather than skipped.
      if (!IsEmptyKey(Keys[I])) {
        const TVolgaField& Field = *Key.KeyFI[size_t(I)];
        SetFieldFromText(Key.Data + Field.Offset, EncodeText8(Keys[I].toString()), Field);
      }
    }
    Key.FieldCount = Count;
    return Count == 0 ? -1 : SearchKey(Key, 0, UseBinarySearch(KeyFields));
  }
  std::vector<TDataField*> Fields;
  for (const QString& Name : KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    Fields.push_back(FieldByName(Name));
  }
  // Surplus keys are ignored here, but too few are refused, unlike the path without options, which
  // then compares the leading fields only.
  if (int(Fields.size()) > Keys.size()) {
    return -1;
  }
  for (int I = 0; I < RecordCount(); ++I) {
    if (LocateMatch(FSortList[size_t(I)], Fields, Keys, Options)) {
      return I;
    }
  }
  return -1;
}

bool TVolgaDataset::Locate(const QString& KeyFields, const QVariant& KeyValues, TVolgaLocateOptions Options)
{
  CheckActive();
  CheckBrowseMode();
  const int Found = LocateIndex(KeyFields, KeyValues, Options);
  if (Found < 0) {
    return false;
  }
  // Fired only once a match is known, so a failed Locate raises no scroll event.
  FireEvent(BeforeScroll);
  return GotoFound(Found);
}

// Reads from the found record without moving the cursor. One result field gives its plain value,
// several give a list, and no match gives an invalid variant.
QVariant TVolgaDataset::Lookup(const QString& KeyFields, const QVariant& KeyValues, const QString& ResultFields)
{
  CheckActive();
  CheckBrowseMode();
  const int Found = LocateIndex(KeyFields, KeyValues, 0);
  if (Found < 0) {
    return QVariant();
  }
  QVariantList Values;
  const TDataSetState Saved = FState;
  FState = dsFilter;
  FFiltRec = FSortList[size_t(Found)];
  for (const QString& Name : ResultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const TDataField* Field = FindField(Name);
    // An unknown name still takes its place in the list, so the results stay aligned with
    // ResultFields.
    Values << (Field ? Field->Value() : QVariant());
  }
  FState = Saved;
  FFiltRec = nullptr;
  return Values.size() == 1 ? Values.first() : QVariant(Values);
}

bool TVolgaDataset::FindRecord(bool Restart, bool GoForward)
{
  CheckActive();
  CheckBrowseMode();
  // With the filter on, the view is walked with the ordinary moves. Success when not restarting
  // shows as a changed FCurRec; at either end it stays the same and the result is false.
  if (FFiltered) {
    if (Restart) {
      GoForward ? First() : Last();
      return !IsEmpty();
    }
    const int Before = FCurRec;
    GoForward ? Next() : Prior();
    return FCurRec != Before;
  }
  std::unique_ptr<TVolgaFilter> Filter;
  std::vector<TVolgaCField> Conditions = FFilterFI;
  if (!Conditions.empty()) {
    Filter = std::make_unique<TVolgaFilter>(Conditions, *FCursor);
  }
  const int Step = GoForward ? 1 : -1;
  // A restart begins at the first or last record by direction; otherwise the search starts beside
  // the current one, so that record can't be found again.
  int I = Restart ? (GoForward ? 0 : RecordCount() - 1) : FCurRec + Step;
  for (; I >= 0 && I < RecordCount(); I += Step) {
    TVolgaRecord* Rec = FSortList[size_t(I)];
    const bool ByText = !Filter || Filter->Accept(Rec->Data, false);
    // Both tests must pass. With neither conditions nor a handler every record qualifies, and the
    // search stops at the first one it looks at.
    if (ByText && (!OnFilterRecord || AcceptByEvent(OnFilterRecord, Rec))) {
      return GotoFound(I);
    }
  }
  return false;
}

// ---------------------------------------------------------------- index fields

int TVolgaDataset::IndexFieldCount() const
{
  return Active() ? int(FKeyBuffers[kiIndex].KeyFI.size()) : 0;
}

TDataField* TVolgaDataset::GetIndexField(int Index) const
{
  // A closed dataset fails here as well, before Fields is indexed.
  if (!Active() || Index < 0 || Index >= IndexFieldCount()) {
    VolgaError(QStringLiteral("Index is out of range"));
  }
  return FKeyBuffers[kiIndex].Fields[size_t(Index)];
}

void TVolgaDataset::SetIndexField(int Index, const QVariant& Value)
{
  GetIndexField(Index)->SetValue(Value);
}

// ---------------------------------------------------------------- ranges

void TVolgaDataset::SetRangeFieldNames(const QString& Value)
{
  FRangeFieldNames = Value;
  // While closed, only the names are kept. On an open dataset the old range values are lost, and
  // the view isn't rebuilt until a range is applied.
  if (Active()) {
    PrepareKeyBuffer(kiRangeStart, Value);
    PrepareKeyBuffer(kiRangeEnd, Value);
  }
}

// Each bound is cut to its own number of values, so start and end may cover different numbers of
// leading range fields.
void TVolgaDataset::SetRange(const QVariantList& StartValues, const QVariantList& EndValues)
{
  CheckActive();
  CheckBrowseMode();
  PrepareKeyBuffer(kiRangeStart, FRangeFieldNames);
  PrepareKeyBuffer(kiRangeEnd, FRangeFieldNames);
  FillKeyFromList(FKeyBuffers[kiRangeStart], StartValues);
  FillKeyFromList(FKeyBuffers[kiRangeEnd], EndValues);
  ApplyRange();
}

void TVolgaDataset::SetRange(const QString& StartValues, const QString& EndValues)
{
  CheckActive();
  CheckBrowseMode();
  PrepareKeyBuffer(kiRangeStart, FRangeFieldNames);
  PrepareKeyBuffer(kiRangeEnd, FRangeFieldNames);
  FillKeyFromText(FKeyBuffers[kiRangeStart], StartValues);
  FillKeyFromText(FKeyBuffers[kiRangeEnd], EndValues);
  ApplyRange();
}

void TVolgaDataset::ApplyRange()
{
  CheckActive();
  if (FState == dsSetKey) {
    SetState(dsBrowse);
  }
  // The flag goes up before SortRecords so that the view is rebuilt with the range in force; First
  // then leaves the old position, which may lie outside it.
  FIsRanged = true;
  SortRecords(true);
  First();
}

// The bounds stay in their key buffers, so a later ApplyRange can use them again.
void TVolgaDataset::CancelRange()
{
  CheckActive();
  CheckBrowseMode();
  FIsRanged = false;
  SortRecords(false);
}

// ---------------------------------------------------------------- master-detail

TVolgaDataset* TVolgaDataset::MasterSource() const
{
  return FMasterLink ? FMasterLink->DataSet() : nullptr;
}

QString TVolgaDataset::MasterFields() const
{
  return FMasterLink ? FMasterLink->FieldNames() : QString();
}

void TVolgaDataset::SetMasterSource(TVolgaDataset* Value)
{
  // Walks up the chain of masters from the new one: if B already has A as master, giving A the
  // master B meets A again and is refused. The check precedes any change, so the old link stays. A
  // null Value skips the loop and detaches the master.
  for (TVolgaDataset* Master = Value; Master; Master = Master->MasterSource()) {
    if (Master == this) {
      VolgaError(QStringLiteral("Circular data link"));
    }
  }
  if (!FMasterLink) {
    FMasterLink = std::make_unique<TVolgaMasterLink>(this);
  }
  FMasterLink->SetDataSet(Value);
}

void TVolgaDataset::SetMasterFields(const QString& Value)
{
  if (!FMasterLink) {
    FMasterLink = std::make_unique<TVolgaMasterLink>(this);
  }
  FMasterLink->SetFieldNames(Value);
  // Called directly so that new field names take effect at once, without waiting for the master to
  // scroll.
  MasterChanged();
}

// Target of all the link's notifications. It turns the master's current values into a range on the
// detail, or drops the range when there is no usable master.
void TVolgaDataset::MasterChanged()
{
  if (!Active()) {
    return;
  }
  TVolgaDataset* Master = MasterSource();
  if (!Master || !Master->Active() || MasterFields().isEmpty()) {
    MasterDisabled();
    return;
  }
  // In dsSetKey the master's fields serve a search key rather than a record, so the detail keeps
  // its present range.
  if (Master->State() == dsSetKey) {
    return;
  }
  CheckBrowseMode();
  const QString Values = Master->GetTabValues(MasterFields());
  // Equal bounds select the records that match the master: a master value of 7 gives "7\t" for
  // both ends, a range from 7 to 7.
  SetRange(Values, Values);
}

void TVolgaDataset::MasterDisabled()
{
  // Cancels whatever range is in force, including one set by a direct SetRange call.
  if (Active() && FIsRanged) {
    CancelRange();
  }
}

// At open, before the first view is built.
void TVolgaDataset::ApplyMasterRange()
{
  // Fills the bounds as SetRange would but only raises FIsRanged, without sorting or moving,
  // because there is no view yet to rebuild.
  TVolgaDataset* Master = MasterSource();
  if (!Master || !Master->Active() || MasterFields().isEmpty()) {
    return;
  }
  const QString Values = Master->GetTabValues(MasterFields());
  PrepareKeyBuffer(kiRangeStart, FRangeFieldNames);
  PrepareKeyBuffer(kiRangeEnd, FRangeFieldNames);
  FillKeyFromText(FKeyBuffers[kiRangeStart], Values);
  FillKeyFromText(FKeyBuffers[kiRangeEnd], Values);
  FIsRanged = true;
}

void TVolgaDataset::CopyMasterFields()
{
  TVolgaDataset* Master = MasterSource();
  if (!Master || !Master->Active()) {
    return;
  }
  const QStringList MasterNames = MasterFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const QStringList DetailNames = FRangeFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // Names pair up by position and the shorter list decides: master fields "ID;CODE" against the
  // single range field "ORDER_ID" copy ID into ORDER_ID and leave CODE out.
  const int Count = std::min(MasterNames.size(), DetailNames.size());
  for (int I = 0; I < Count; ++I) {
    const QVariant Value = Master->FieldByName(MasterNames[I])->Value();
    FieldByName(DetailNames[I])->SetValue(Value);
  }
}

void TVolgaMasterLink::ActiveChanged()
{
  FDetail->MasterChanged();
}

void TVolgaMasterLink::DataSetChanged()
{
  FDetail->MasterChanged();
}

void TVolgaMasterLink::DataSetScrolled()
{
  FDetail->MasterChanged();
}

// A change to a single field arrives with Field set and is ignored, so the detail isn't rebuilt at
// each edit of the master.
void TVolgaMasterLink::RecordChanged(TDataField* Field)
{
  // A posted or cancelled master record may carry other key values.
  if (!Field && DataSet() && DataSet()->State() == dsBrowse) {
    FDetail->MasterChanged();
  }
}
