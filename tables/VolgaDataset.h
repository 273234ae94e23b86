#pragma once
// `TVolgaDataset`, the dataset of the SQL-capable engine: an ordered and
// filtered view over a `TVolgaCursor`, with the data framework's states,
// events, field objects and bookmarks, cached updates, defaults, sums, exports
// and (VolgaDatasetSearch.cpp) key search, ranges and master-detail links.
// Windows, `TVolgaTableModel` and the converters use it on the main thread. It
// never shows a window; every error is raised as EVolgaError.

#include "tables/TableErrors.h"
#include "tables/TableTypes.h"
#include "tables/VolgaCursor.h"
#include "tables/VolgaParser.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TVolgaDataset;
class TVolgaDatabase;
class TVolgaMasterLink;
class TVolgaFilter;
class QIODevice;

// The data framework's dataset states.
enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsInternalCalc
};

// Options of `Locate` (the framework's loCaseInsensitive and loPartialKey;
// prefixed because the DBF component names its own search options lo...).
enum TVolgaLocateOption { vloCaseInsensitive = 0x1, vloPartialKey = 0x2 };
using TVolgaLocateOptions = unsigned;

// A bookmark is the record reference; valid while the record is in the view.
using TBookmark = const TVolgaRecord*;

using TDataSetNotifyEvent = std::function<void(TVolgaDataset* DataSet)>;
using TFilterRecordEvent = std::function<void(TVolgaDataset* DataSet, bool& Accept)>;
using TDestroyRecDataEvent = std::function<void(TVolgaDataset* Sender, void*& RecordData)>;
using TCallbackEvent = std::function<void(TVolgaDataset* Sender, int Percent)>;

// A field object: one field of the dataset, read and written in the buffer
// that the dataset's state selects.
class TDataField {
public:
  TDataField(TVolgaDataset* DataSet, const TVolgaField* Info, int Index);

  TVolgaDataset* DataSet() const { return FDataSet; }
  const TVolgaField* Info() const { return FInfo; }
  const QString& FieldName() const { return FInfo->Name; }
  TVolgaFieldType DataType() const { return FInfo->DataType; }
  int Size() const { return FInfo->Size; }
  int Index() const { return FIndex; }
  bool IsBlob() const { return IsBlobType(FInfo->DataType); }
  bool RightAligned() const { return FInfo->Align == 1; }

  QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FInfo->Name : FDisplayLabel; }
  void SetDisplayLabel(const QString& Value) { FDisplayLabel = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  const QString& Origin() const { return FOrigin; }
  void SetOrigin(const QString& Value) { FOrigin = Value; }
  const QString& DefaultExpression() const { return FDefaultExpression; }
  void SetDefaultExpression(const QString& Value) { FDefaultExpression = Value; }

  // Null: stored bytes all zero, except that the fixed numeric kinds, the
  // Boolean and the time always read as values.
  bool IsNull() const;
  // The display text (empty for null).
  QString AsString() const;
  void SetAsString(const QString& Value);
  qint64 AsInteger() const;
  void SetAsInteger(qint64 Value);
  // Numbers; the date and time kinds as day serials (days since 1899-12-30).
  double AsFloat() const;
  void SetAsFloat(double Value);
  bool AsBoolean() const;
  void SetAsBoolean(bool Value);
  // Typed value: int, qlonglong, bool, double, QDate, QTime, QDateTime,
  // QString or QByteArray (blobs); invalid for null.
  QVariant Value() const;
  // An invalid or null variant clears the field.
  void SetValue(const QVariant& Value);
  // The block of a blob field (the blob stream's content).
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray& Value);
  void Clear();
  // The value before the current edit (the record's undo copy).
  QVariant OldValue() const;

private:
  const std::uint8_t* Slot() const;
  void Store(const std::function<void(std::uint8_t* Slot)>& Write);

  TVolgaDataset* FDataSet;
  const TVolgaField* FInfo;
  int FIndex;
  QString FDisplayLabel;
  bool FReadOnly = false;
  bool FVisible = true;
  QString FOrigin;
  QString FDefaultExpression;
};

// An observer of a dataset (a view model, a master link). The dataset calls it
// on the main thread, never while its controls are disabled.
class TVolgaDataLink {
public:
  TVolgaDataLink() = default;
  virtual ~TVolgaDataLink();
  TVolgaDataLink(const TVolgaDataLink&) = delete;
  TVolgaDataLink& operator=(const TVolgaDataLink&) = delete;

  TVolgaDataset* DataSet() const { return FDataSet; }
  void SetDataSet(TVolgaDataset* Value);

  virtual void ActiveChanged() {}
  // The view changed as a whole (rebuilt, record added or removed).
  virtual void DataSetChanged() {}
  // The current record moved.
  virtual void DataSetScrolled() {}
  // A value of the current record changed, or it was posted (Field none).
  virtual void RecordChanged(TDataField* Field) {}
  virtual void StateChanged() {}

private:
  friend class TVolgaDataset;
  TVolgaDataset* FDataSet = nullptr;
};

class TVolgaDataset {
public:
  TVolgaDataset();
  virtual ~TVolgaDataset();
  TVolgaDataset(const TVolgaDataset&) = delete;
  TVolgaDataset& operator=(const TVolgaDataset&) = delete;

  // The component name, used in error texts.
  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  static QString Version() { return QStringLiteral("RedirAR Engine v5.10"); }

  // ---- opening and closing
  void Open();
  void Close();
  bool Active() const { return FState != dsInactive; }
  void SetActive(bool Value);
  TDataSetState State() const { return FState; }
  TVolgaCursor* Cursor() const { return FCursor; }

  // ---- fields
  int FieldCount() const { return int(FFields.size()); }
  TDataField* Fields(int Index) const;
  TDataField* FindField(const QString& Name) const;
  // Raises "Field '%s' not found".
  TDataField* FieldByName(const QString& Name) const;
  bool ExistField(const QString& Fn) const { return FindField(Fn) != nullptr; }
  QVariant FieldValues(const QString& FieldName) const;
  void SetFieldValues(const QString& FieldName, const QVariant& Value);

  // ---- navigation (records counted in the view)
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int Distance);
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  bool IsEmpty() const { return FSortList.empty(); }
  int RecordCount() const { return int(FSortList.size()); }
  // 1-based number of the current record, 0 without one.
  int RecNo() const { return FCurRec + 1; }
  void SetRecNo(int Value);
  // The view's Row-th record (0-based); none outside the view.
  TVolgaRecord* ViewRecord(int Row) const;
  // Text of a field of the view's Row-th record, as shown (the edit buffer
  // when Row is the record being edited).
  QString ViewText(int Row, const TDataField* Field) const;

  // ---- bookmarks
  TBookmark GetBookmark() const;
  void GotoBookmark(TBookmark Bookmark);
  bool BookmarkValid(TBookmark Bookmark) const;
  int CompareBookmarks(TBookmark A, TBookmark B) const;

  // ---- editing
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // Posts an edit or insert in progress and leaves the set-key state.
  void CheckBrowseMode();
  void Refresh();
  bool CanModify() const { return !FReadOnly && !FRecReadOnly; }
  void DisableControls() { ++FDisableCount; }
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // ---- view: sort and filter
  void SortRecords(bool ToFirst);
  const QString& IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const QString& Value);
  TVolgaSortOptions SortOptions() const { return FSortOptions; }
  void SetSortOptions(TVolgaSortOptions Value);
  bool IsSorted() const { return FIsSorted; }
  const QString& Filter() const { return FFilter; }
  // Raises the parser's error and keeps the previous filter when Value does
  // not parse.
  void SetFilter(const QString& Value);
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool Value);
  bool ShowDeleted() const { return FShowDeleted; }
  void SetShowDeleted(bool Value);

  // ---- cached updates and the pending-change counter
  virtual void ApplyUpdates();
  virtual void CancelUpdates();
  virtual void CommitUpdates();
  void RevertRecord();
  TVolgaUpdStatus UpdateStatus() const;
  bool IsChanged(const QString& FieldName) const;
  bool NeedToSave() const { return FNeedToSave > 0; }
  int NeedToSaveCount() const { return FNeedToSave; }

  // ---- engine operations
  void EmptyTable();
  void CopyRecord();
  bool CheckDuplicate(const QString& FieldName) const;
  QString GetListRecValues(const QString& FieldName, QChar Ch);
  double GetSum(const QString& FieldName);
  void SetListOfFields(const QString& KeyFields, const QVariantList& KeyValues);
  QString GetDescription(const QString& FieldName) const;
  void SetDescription(const QString& FieldName, const QString& Value);
  QString GetDefaultValue(const QString& FieldName) const;
  void SetDefaultValue(const QString& FieldName, const QString& Value);
  // False when the file could not be written (the error box was shown).
  bool SaveToFile(const QString& FileName);
  int SaveToStream(QIODevice& AStream);
  qint64 StreamSize() const;
  void ExportToTxt(const QString& FileName, QChar Delimiter);
  // Written and declared as UTF-8.
  void ExportToXML(const QString& FileName);
  void ExportToDBF(const QString& FileName, bool ToOEM);
  void ExportToExcel(const QString& FileName);
  bool IsPasswordProtected() const;
  QString Password() const { return FPassword; }
  void SetPassword(const QString& Value);

  // ---- key search, ranges, master-detail (VolgaDatasetSearch.cpp)
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  bool FindKey(const QVariantList& KeyValues);
  void FindNearest(const QVariantList& KeyValues);
  bool KeyExclusive() const;
  void SetKeyExclusive(bool Value);
  int KeyFieldCount() const;
  void SetKeyFieldCount(int Value);
  bool Find(const QString& KeyFields, const QVariantList& KeyValues, bool FromFirstRec);
  bool FindTab(const QString& KeyFields, const QString& KeyValues, bool FromFirstRec);
  bool Like(const QString& KeyFields, const QString& KeyValues, bool AtStartPos, bool FromFirstRec);
  void GotoCurrent(TVolgaDataset* DS);
  bool Locate(const QString& KeyFields, const QVariant& KeyValues, TVolgaLocateOptions Options);
  QVariant Lookup(const QString& KeyFields, const QVariant& KeyValues, const QString& ResultFields);
  bool FindRecord(bool Restart, bool GoForward);
  bool FindFirst() { return FindRecord(true, true); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  bool FindLast() { return FindRecord(true, false); }
  QString GetTabValues(const QString& KeyFields) const;
  int IndexFieldCount() const;
  TDataField* GetIndexField(int Index) const;
  void SetIndexField(int Index, const QVariant& Value);

  void SetRange(const QVariantList& StartValues, const QVariantList& EndValues);
  void SetRange(const QString& StartValues, const QString& EndValues);
  void ApplyRange();
  void CancelRange();
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  bool IsRanged() const { return FIsRanged; }
  const QString& RangeFieldNames() const { return FRangeFieldNames; }
  void SetRangeFieldNames(const QString& Value);

  TVolgaDataset* MasterSource() const;
  void SetMasterSource(TVolgaDataset* Value);
  QString MasterFields() const;
  void SetMasterFields(const QString& Value);

  // ---- properties
  TVolgaDatabase* Database() const { return FDatabase; }
  virtual void SetDatabase(TVolgaDatabase* Value);
  const QString& Origin() const { return FOrigin; }
  virtual void SetOrigin(const QString& Value) { FOrigin = Value; }
  const QString& Notes() const { return FNotes; }
  void SetNotes(const QString& Value) { FNotes = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool RecReadOnly() const { return FRecReadOnly; }
  void SetRecReadOnly(bool Value) { FRecReadOnly = Value; }
  const QString& UniqueFieldNames() const { return FUniqueFieldNames; }
  void SetUniqueFieldNames(const QString& Value) { FUniqueFieldNames = Value; }
  bool CheckKeyViolation() const { return FCheckViol; }
  void SetCheckKeyViolation(bool Value) { FCheckViol = Value; }
  bool PartialOpen() const { return FPartialOpen; }
  void SetPartialOpen(bool Value) { FPartialOpen = Value; }
  TVolgaSaveOptions SaveOptions() const { return FSaveOptions; }
  void SetSaveOptions(TVolgaSaveOptions Value) { FSaveOptions = Value; }
  void* RecordData() const;
  void SetRecordData(void* Value);
  int CloneCount() const { return int(FCloneList.size()); }
  // The tables that share this dataset's cursor.
  void AddClone(TVolgaDataset* Clone);
  void RemoveClone(TVolgaDataset* Clone);
  const std::vector<TVolgaDataset*>& Clones() const { return FCloneList; }
  // Rebuilds the view keeping the position (the shared cursor changed).
  void ResyncView();
  qint64 LoadSize() const { return FLoadSize; }
  qint64 LoadTime() const { return FLoadTime; }

  // ---- events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord;
  TFilterRecordEvent OnFilterRecord;
  TFilterRecordEvent OnFindRecord;
  TDataSetNotifyEvent OnNeedToSaveChange;
  TCallbackEvent OnCallback;
  TDestroyRecDataEvent OnDestroyRecordData;

protected:
  // Fills the cursor (FCursor) for an open; raises EVolgaError on failure.
  virtual void LoadData() = 0;
  // Saves the pending changes; false when the save failed.
  virtual bool SaveData() = 0;
  virtual void FreeCursor() = 0;
  // Called at the end of every close: a clone drops the borrowed cursor.
  virtual void CloseCursor() {}
  // The dataset whose cursor this one shares; none for the owner.
  virtual TVolgaDataset* CursorSource() const { return nullptr; }
  virtual void SetOriginToFields();
  // The view's records changed outside the dataset (a clone saved the shared
  // cursor): rebuild it keeping the position.
  void SharedCursorChanged();
  // A fresh cursor wired to this dataset's password and events.
  void InitCursor(TVolgaCursor* Cursor);
  void CheckActive() const;
  void CheckInactive() const;
  void IncNeedToSave(bool WithEvent = true);
  void DecNeedToSave();
  void ResetNeedToSave();

  TVolgaCursor* FCursor = nullptr;
  QString FPassword;

private:
  friend class TDataField;
  friend class TVolgaDataLink;
  friend class TVolgaMasterLink;

  // One key buffer: a record buffer holding key values, and its key fields.
  // Nested so that its name is the dataset's own: TQZTable has a key buffer
  // of the same plain name in this library, and two namespace-scope types of
  // one name would share one implicit destructor at link time.
  struct TKeyBuffer {
    std::uint8_t* Data = nullptr;
    TKeyIndex Kind = kiIndex;
    TVolgaFieldList KeyFI;
    std::vector<TDataField*> Fields;
    bool Exclusive = false;
    int FieldCount = 0;
  };

  // field values
  const std::uint8_t* ActiveBuffer() const;
  std::uint8_t* WritableBuffer();
  void SetFieldData(TDataField* Field, const std::function<void(std::uint8_t* Slot)>& Write);
  void CreateFields();
  void DestroyFields();

  // open/close
  void InternalOpen();
  void InternalClose();
  void FreeKeyBuffers();

  // view
  bool RecordInView(const TVolgaRecord* Rec, const TVolgaFilter* Filter);
  bool RecordInRange(const TVolgaRecord* Rec) const;
  bool AcceptByEvent(const TFilterRecordEvent& Event, TVolgaRecord* Rec);
  void SortView();
  int CompareForSort(const TVolgaRecord* A, const TVolgaRecord* B) const;
  QString ViewTextOf(TVolgaRecord* Rec, const TDataField* Field);
  void RunExport(const std::function<void()>& Export);
  int ViewIndexOf(const TVolgaRecord* Rec) const;
  TVolgaRecord* CurrentRecord() const;
  void MoveTo(int Index);
  void InsertInOrder();

  // editing
  void DoBeforeEdit();
  void DoBeforeInsert();
  void DoBeforeDelete();
  void DoOnNewRecord();
  void InternalPost();
  void InternalCancel();
  void InternalDelete();
  void CheckKeyViolationOf(const TVolgaRecord* Rec, const QString& Prefix) const;
  void ApplyDefault(TDataField* Field, const QString& Default);
  void SetState(TDataSetState Value);
  void FireEvent(const TDataSetNotifyEvent& Event);
  void ReleaseEditBuffer();

  // notifications
  void NotifyLinks(const std::function<void(TVolgaDataLink*)>& Call);
  void DataChanged();
  void Scrolled();
  void FieldChanged(TDataField* Field);

  // key buffers (VolgaDatasetSearch.cpp)
  TKeyBuffer& KeyBuffer(TKeyIndex Kind) { return FKeyBuffers[Kind]; }
  void PrepareKeyBuffer(TKeyIndex Kind, const QString& FieldNames);
  void ClearKeyBuffer(TKeyBuffer& Buffer);
  void FillKeyFromList(TKeyBuffer& Buffer, const QVariantList& Values);
  void FillKeyFromText(TKeyBuffer& Buffer, const QString& Values);
  void EnterSetKey(TKeyIndex Kind, bool Clear);
  bool UseBinarySearch(const QString& KeyFields) const;
  int SearchKey(const TKeyBuffer& Key, int Start, bool Binary) const;
  int CompareKey(const TVolgaRecord* Rec, const TKeyBuffer& Key, int Count) const;
  bool GotoFound(int Index);
  bool SearchFields(const QString& KeyFields, bool FromFirstRec, const std::function<void(TKeyBuffer&)>& Fill);
  int LocateIndex(const QString& KeyFields, const QVariant& KeyValues, TVolgaLocateOptions Options);
  bool LocateMatch(TVolgaRecord* Rec, const std::vector<TDataField*>& Fields, const QVariantList& Keys,
                   TVolgaLocateOptions Options);
  void MasterChanged();
  void MasterDisabled();
  void CopyMasterFields();
  void ApplyMasterRange();
  void CheckSetKey() const;

  QString FName;
  TDataSetState FState = dsInactive;
  int FRecordSize = 0;
  int FCurRec = -1;
  bool FBof = true;
  bool FEof = true;
  std::vector<TVolgaRecord*> FSortList;
  std::vector<std::unique_ptr<TDataField>> FFields;
  QString FOrigin;
  QString FNotes;
  bool FReadOnly = false;
  bool FRecReadOnly = false;
  QString FIndexFieldNames;
  QString FRangeFieldNames;
  QString FUniqueFieldNames;
  bool FLoadedBuf = false;
  bool FIsRanged = false;
  bool FPartialOpen = false;
  TVolgaRecord* FFiltRec = nullptr;
  std::vector<TVolgaDataset*> FCloneList;
  bool FCheckViol = false;
  bool FShowDeleted = false;
  std::unique_ptr<TVolgaMasterLink> FMasterLink;
  qint64 FLoadTime = 0;
  qint64 FLoadSize = 0;
  TVolgaSortOptions FSortOptions;
  TVolgaSaveOptions FSaveOptions;
  TVolgaDatabase* FDatabase = nullptr;
  bool FIsSorted = false;
  TKeyBuffer FKeyBuffers[4];
  TKeyBuffer* FKeyBuffer = nullptr;
  int FNeedToSave = 0;
  std::vector<TVolgaCField> FFilterFI;
  QString FFilter;
  bool FFiltered = false;
  // The record being edited or inserted; none in the other states.
  std::uint8_t* FEditBuf = nullptr;
  TVolgaRecord* FEditRec = nullptr;
  TDataSetState FSavedState = dsInactive;
  int FDisableCount = 0;
  std::vector<TVolgaDataLink*> FDataLinks;
};

// The detail's link to its master: follows the master's current record and
// narrows the detail to the records whose range fields equal the master's
// fields.
class TVolgaMasterLink : public TVolgaDataLink {
public:
  explicit TVolgaMasterLink(TVolgaDataset* Detail) : FDetail(Detail) {}
  const QString& FieldNames() const { return FFieldNames; }
  void SetFieldNames(const QString& Value) { FFieldNames = Value; }

  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled() override;
  void RecordChanged(TDataField* Field) override;

private:
  TVolgaDataset* FDetail;
  QString FFieldNames;
};

// The 8-character unique code of the "UNICOD" default.
QString MakeUniqueCode();

// Raises the engine's database error.
[[noreturn]] void VolgaError(const QString& Text);
