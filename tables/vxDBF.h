#pragma once
// `TvxDBF` reads and writes one dBASE table (".dbf") record by record in the
// file, keeping only the header, the field descriptors and one record buffer in
// memory; beside the table it keeps a key index per field and a memo store
// (DBFIndex.h, DBFMemo.h). Used from one thread. It checks every length the file
// declares before reading, opens the file read-only until something is written,
// and reports errors to `OnError`/`OnWarn` or else through `MSG`.

#include "tables/DBFCodePage.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class TvxDBF;
class TDBFields;

// Field types by their letters C, D, T, F, L, M, N; any other letter is dbtUnknown.
enum TDBAsTypes { dbtString, dbtDate, dbtTime, dbtFloat, dbtLogical, dbtMemo, dbtNumber };
constexpr int dbtUnknown = 7;

enum TStatusWrite { dbfOK, dbfBusy, dbfCancel, dbfError };
enum TPostAct { dbfNew, dbfUpdate };
enum TFieldReq : quint8 { dbfUnique = 0, dbfDuplicates = 1 };
enum TSortByIndex : quint8 { dbfAscending = 0, dbfDescending = 1, dbfAlternative = 2 };

enum TLocateOption : unsigned { loCaseSensitive = 1, loPartialKey = 2, loNextLocate = 4 };
using TLocateOptionSet = unsigned;

using TCharrs11 = std::array<char, 11>;

// What the component raises: "No item found" and conversion errors of values.
class EDBFError : public std::runtime_error {
public:
  explicit EDBFError(const QString& Message) : std::runtime_error(Message.toStdString()) {}
};

// The first 32 bytes of a table file; integers little-endian in the file.
struct TDBFHeader {
  static constexpr int Size = 32;
  quint8 version = 0;
  quint8 year = 0;
  quint8 month = 0;
  quint8 day = 0;
  quint32 numRecs = 0;
  quint16 headLen = 0;
  quint16 recLen = 0;
  quint16 nets = 0;
  quint8 transaction = 0;  // the write lock flag
  quint8 encrypted = 0;
  std::array<quint8, 12> network{};
  quint8 mdxfile = 0;
  quint8 LangDrv = 0;
  quint16 labeled = 0;

  static TDBFHeader FromBytes(const QByteArray& Bytes);
  QByteArray ToBytes() const;
  void StampToday();
};

// One 32-byte field descriptor as stored in the file.
struct TDBFieldRec {
  static constexpr int Size = 32;
  TCharrs11 Name{};
  char what = 0;
  quint32 Data = 0;
  quint8 len = 0;
  quint8 places = 0;
  quint8 dfIdent = 0;
  quint8 idxtyp = 0;
  quint8 idxsrt = 0;
  TCharrs11 idx{};

  static TDBFieldRec FromBytes(const QByteArray& Bytes);
  QByteArray ToBytes() const;
};

// One field descriptor with typed access to its value in the owner's record.
class TDBField {
public:
  explicit TDBField(TDBFields* Collection);

  void Assign(const TDBField& Source);
  void Clear();

  const TDBFieldRec& Rec() const { return FDBFieldRec; }
  void SetRec(const TDBFieldRec& Rec) { FDBFieldRec = Rec; }

  QString FieldName() const;
  void SetFieldName(const QString& Name);
  int FieldType() const;
  char FieldLetter() const { return FDBFieldRec.what; }
  void SetFieldType(int Type);
  quint32 Tag() const { return FDBFieldRec.Data; }
  void SetTag(quint32 Value) { FDBFieldRec.Data = Value; }
  int FieldLength() const { return FDBFieldRec.len; }
  void SetFieldLength(int Value) { FDBFieldRec.len = quint8(Value); }
  int Places() const { return FDBFieldRec.places; }
  void SetPlaces(int Value) { FDBFieldRec.places = quint8(Value); }
  quint8 DataFieldIdent() const { return FDBFieldRec.dfIdent; }
  void SetDataFieldIdent(quint8 Value) { FDBFieldRec.dfIdent = Value; }
  TFieldReq IndexType() const { return TFieldReq(FDBFieldRec.idxtyp); }
  void SetIndexType(TFieldReq Value) { FDBFieldRec.idxtyp = Value; }
  TSortByIndex IndexSort() const { return TSortByIndex(FDBFieldRec.idxsrt); }
  void SetIndexSort(TSortByIndex Value) { FDBFieldRec.idxsrt = Value; }
  // The index file name ("NAME.IDX"), or empty when the field has no usable index.
  QString IndexName() const;
  void SetIndexName(const QString& Name);
  QString DisplayName() const;
  void SetDisplayName(const QString& Name) { FDisplayName = Name; }

  // Values, read and written through the owner's record buffer.
  QString AsString() const;
  void SetAsString(const QString& Value);
  bool AsBoolean() const;
  void SetAsBoolean(bool Value);
  qint64 AsInteger() const;
  void SetAsInteger(qint64 Value);
  double AsFloat() const;
  void SetAsFloat(double Value);
  double AsCurrency() const;
  void SetAsCurrency(double Value);
  QDate AsDate() const;
  void SetAsDate(const QDate& Value);
  QTime AsTime() const;
  void SetAsTime(const QTime& Value);
  // The memo of this field written into Folder (the caller's) as
  // "<block>.<ext>"; gives that path, or empty when there is none.
  QString MemoToFile(const QString& Folder) const;
  // Stores the file as a new memo block and its number in the field.
  bool SetAsMemo(const QString& FileName);

  bool IsNull() const;
  bool IsNotNull() const { return !IsNull(); }
  bool BeginString(const QString& Prm) const;
  bool EndingString(const QString& Prm) const;
  bool ContainString(const QString& Prm) const;

private:
  TvxDBF* Table() const;
  QString RawText() const;
  void Store(const QString& Text) const;
  void StoreNumber(double Value, int Decimals) const;

  TDBFieldRec FDBFieldRec;
  TDBFields* FOwner;
  QString FDisplayName;
};

// The owned collection of a table's field descriptors.
class TDBFields {
public:
  explicit TDBFields(TvxDBF* Owner = nullptr) : FOwner(Owner) {}
  TDBFields(const TDBFields&) = delete;
  TDBFields& operator=(const TDBFields&) = delete;

  TvxDBF* Owner() const { return FOwner; }
  int Count() const { return int(FItems.size()); }
  TDBField* Add();
  TDBField* CreateField(const QString& FieldName);
  void Clear() { FItems.clear(); }

  // First field whose trimmed name equals AName without regard to case, or -1.
  int IndexOf(const QString& AName) const;
  TDBField* FindByName(const QString& Value) const;
  TDBField* GetFieldValue(const QString& FieldName) const { return FindByName(FieldName); }
  void SetFieldValue(const QString& FieldName, const TDBField& Value);
  // Raises "No item found" for an index out of range.
  TDBField* GetItem(int Index) const;
  void SetItem(int Index, const TDBField& Value);
  TDBField* operator[](int Index) const { return GetItem(Index); }
  bool IsEqual(const TDBFields& Value) const;
  void RemoveField(TDBField* Value);

private:
  TvxDBF* FOwner;
  std::vector<std::unique_ptr<TDBField>> FItems;
};

class TvxDBF {
public:
  using TNotifyEvent = std::function<void(TvxDBF* Sender)>;
  using TDBFError = std::function<void(TvxDBF* Sender, const QString& ErrorMsg)>;
  using TDBFMakeItems = std::function<void(TvxDBF* Sender, int& Posit, TCharrs11& INname, char& IWhat, quint8& ILen,
                                           quint8& IPlaces, TCharrs11& IDXName, TFieldReq& Req, TSortByIndex& Sort)>;
  using TDBFProgress = std::function<void(TvxDBF* Sender, const QString& Operace, int Progress)>;
  using TDBFPassword = std::function<void(TvxDBF* Sender, QString& Pass)>;
  using TDBFAssigned = std::function<void(TvxDBF* Sender, QString& FName)>;
  using TDBFBeforeConfirm = std::function<void(TvxDBF* Sender, const QString& FName, bool& Confirm)>;
  using TDBFConfirm = std::function<void(TvxDBF* Sender, bool& Confirm)>;
  using TDBFNavigate = std::function<void(TvxDBF* Sender, qint32 Position)>;
  using TDBFOpened = std::function<void(TvxDBF* Sender, bool IsOpened)>;
  using TDBFChange = std::function<void(TvxDBF* Sender, bool& Cancel)>;
  using TDBFActualize = std::function<void(TvxDBF* Sender, TPostAct Status)>;
  using TDBFQuery = std::function<void(TvxDBF* Sender, const QString& IdxName, const QString& IdxField,
                                       const QString& Key, bool& Accept, bool& Cancel)>;
  using TDBFAltSort = std::function<void(TvxDBF* Sender, QStringList& TblIdx)>;

  TvxDBF();
  ~TvxDBF();
  TvxDBF(const TvxDBF&) = delete;
  TvxDBF& operator=(const TvxDBF&) = delete;

  // --- file and state
  QString FileName() const { return FDBFName; }
  void SetFileName(const QString& Name);
  QString Password() const { return FDBFPassword.toLower(); }
  void SetPassword(const QString& P) { FDBFPassword = P; }
  bool ReadOnly() const { return FDBFReadOnly; }
  void SetReadOnly(bool Value) { FDBFReadOnly = Value; }
  bool SaveOnClose() const { return FDBFSaveOnClose; }
  void SetSaveOnClose(bool Value) { FDBFSaveOnClose = Value; }
  bool StoreByIndex() const { return FDBFStoreByIndex; }
  void SetStoreByIndex(bool Value) { FDBFStoreByIndex = Value; }
  bool FileIsExist() const { return FDBFExist; }
  bool FileIsOpen() const { return FDBFIsOpened; }
  // True when the component cannot write: read-only, no file, or not open.
  bool Active() const { return FDBFReadOnly || !FDBFExist || !FDBFIsOpened; }
  // The language driver written by `CreateDB`; 0 keeps the system code page.
  quint8 LanguageDriver() const { return FLanguageDriver; }
  void SetLanguageDriver(quint8 Value) { FLanguageDriver = Value; }
  const TDBFHeader& Header() const { return FDBFHeader; }

  bool Open();
  void Close();

  // --- cursor
  void Seek(qint32 R);
  void GotoStart();
  void GotoEnd();
  void GotoNext();
  void GotoPrev();
  void First() { GotoStart(); }
  void Last() { GotoEnd(); }
  void Next() { GotoNext(); }
  void Prior() { GotoPrev(); }
  bool Bof() const { return FDBFCurrRec == 0; }
  bool Eof() const { return FDBFCurrRec == qint64(FDBFHeader.numRecs) - 1; }
  qint32 CurrRec() const { return FDBFCurrRec; }
  qint32 RecordsCount() const { return qint32(FDBFHeader.numRecs); }
  int FieldsCount() const { return FDBFields.Count(); }
  bool CurrentRecDeleted() const { return !FDBFBuffRec.isEmpty() && FDBFBuffRec[0] == '*'; }

  // --- field texts in the record buffer; an unknown Key raises "No item found"
  QString Load(const QString& Key);
  void InternalLoad(const QString& Key, QString& Rec);
  void InternalSave(const QString& Key, const QString& Rec);

  // --- record changes
  void Append() { FDBFCurrRec = -1; }
  void Post();
  void Update(qint32 R);
  void Cancel();
  TStatusWrite Write(qint32 R);
  void InternalAppend();
  TStatusWrite Delete(qint32 R);

  // --- creating and packing
  void ClearFields() { FDBFields.Clear(); }
  bool MakeField(int posit, const QString& iname, char iFldType, int ilen, int iplaces, const QString& idxnme,
                 TFieldReq iUnique, TSortByIndex iSorting);
  void CreateDB(const QString& fname);
  bool PackDBF();

  // --- the write lock in header byte 14
  bool Cover();
  void UnCover();
  bool IsMarked();
  void IncNumRec();

  // --- fields
  QString GetVersion() const;
  TDBField* GetField(int Index);
  TDBField* GetFieldByName(const QString& Key);
  TDBField* Explore(const QString& Key) const;
  TDBField* Fields(int Index) { return GetField(Index); }
  TDBField* FieldByName(const QString& Key) { return GetFieldByName(Key); }
  TDBFields& DBFields() { return FDBFields; }

  // --- searches, key indexes and memo store (vxDBFSearch.cpp)
  qint32 Search(const QString& Key, const QString& Value, qint32 From);
  qint32 Find(const QString& Key, const QString& Value) { return Search(Key, Value, 0); }
  bool Locate(const QString& KeyFields, const QString& KeyValues, TLocateOptionSet Options);
  void MakeIndex(const QString& IdxName, const QString& Key, TFieldReq IdxType, TSortByIndex idxsorting);
  bool ReIndex();
  bool UpdateIndexes(qint32 R);
  void RemoveIndexes(qint32 R);
  void RemoveIndex(const QString& Name);
  QString IndexPath(const TDBField& Field) const;
  QString MemoFileName() const;
  qint32 GetLastNoOfMemo();
  bool SaveMemo(qint32 No, const QString& FName);
  bool LoadMemo(qint32 No, QString& FName);
  bool EraseMemo(qint32 No);

  // --- reports: to the handlers, else a message box
  void ReportError(const QString& Message);
  void ReportWarn(const QString& Message);

  TDBFError OnError;
  TDBFError OnWarn;
  TDBFMakeItems OnMakeFields;
  TDBFBeforeConfirm OnErase;
  TNotifyEvent OnAdded;
  TDBFAltSort OnAltSort;
  TDBFChange OnChange;
  TNotifyEvent OnChanged;
  TDBFConfirm OnDelete;
  TDBFActualize OnActualize;
  TNotifyEvent OnDeleted;
  TDBFPassword OnPassword;
  TDBFOpened OnOpened;
  TDBFAssigned OnAsSigned;
  TNotifyEvent OnFound;
  TNotifyEvent OnErased;
  TDBFNavigate OnNavigate;
  TDBFProgress OnProgress;
  TNotifyEvent OnClosed;
  TNotifyEvent OnLoaded;
  TDBFQuery OnQuery;

private:
  friend class TDBField;

  QString CheckedStructure(qint64 FileSize) const;
  bool ReadStructure();
  int FieldOffset(int Index) const;
  int FieldForKey(const QString& Key) const;
  bool CanWrite() const;
  bool MakeWritable();
  bool WriteAt(qint64 Position, const QByteArray& Bytes);
  bool WriteHeaderBytes();
  bool WriteRecordAndIndexes(qint32 R);
  qint64 RecordPosition(qint32 R) const;
  void Navigate(qint32 R);
  QByteArray EncodeField(const TDBField& Field, const QString& Text) const;
  void CreateFieldsFromHandler();
  bool WritePackedFile();
  QByteArray StoredKey(int FieldIndex) const;
  qint32 SearchIndex(const QString& Path, const TDBField& Field, const QString& Value);
  void ReportProgress(const QString& Operation, int Progress, int& Last);

  QString FDBFName;
  bool FDBFIsOpened = false;
  bool FDBFStoreByIndex = false;
  QFile FDBFHandle;
  bool FDBFExist = false;
  bool FDBFReadOnly = false;
  bool FDBFSaveOnClose = false;
  bool FModified = false;
  TDBFHeader FDBFHeader;
  QString FDBFPassword;
  QByteArray FDBFBuffRec;
  qint32 FDBFCurrRec = 0;
  qint32 FDBFCountItems = 0;
  quint8 FLanguageDriver = 0;
  TDBFCodePage FCodePage;
  TDBFields FDBFields;
};
