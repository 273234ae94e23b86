#pragma once
// `TVolgaCursor`, the record store under every open table of the SQL-capable
// engine: its fields, its records with their change status and undo copies,
// the auto-increment counter, the notes and the password, and the table
// stream that keeps all of it on disk (VolgaCursorStream.cpp). The dataset
// and the session build on it. One thread at a time (the main thread); its
// sort takes the engine's process-wide sort lock.

#include "tables/TableTypes.h"
#include "tables/VolgaField.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TByteReader;

enum TVolgaUpdStatus { vusUnmodified, vusModified, vusInserted, vusDeleted, vusAbsent };

struct TVolgaRecord {
  std::uint8_t* Data = nullptr;
  std::uint8_t* OldData = nullptr;
  void* RecordData = nullptr;
  TVolgaUpdStatus Status = vusUnmodified;
  std::int32_t Size = 0;
};

class TVolgaCursor;
using TCursorFilterEvent = std::function<void(TVolgaCursor* Sender, TVolgaRecord* pRec, bool& Accept)>;
using TDestroyCursorRecEvent = std::function<void(void*& RecordData)>;
using TCursorCallbackEvent = std::function<void(int Percent)>;
// Finds the password of a protected stream from its stored check block: true
// with the deciphered block in Plain, the fitting password then set on the
// cursor. The session installs one that also asks the user; without it only
// the cursor's own password is tried.
using TCursorPasswordEvent = std::function<bool(TVolgaCursor& Cursor, const QByteArray& Block, QByteArray& Plain)>;

class TVolgaCursor {
public:
  TVolgaCursor();
  ~TVolgaCursor();
  TVolgaCursor(const TVolgaCursor&) = delete;
  TVolgaCursor& operator=(const TVolgaCursor&) = delete;

  // Appends a field at the end of the record layout (a table without records).
  // A vftSmallStr longer than 35 becomes a vftString.
  TVolgaField* AddField(const QString& Name, TVolgaFieldType Type, int Size, const QString& Origin = "XXX");

  void Clear(bool WithFields);
  void ClearBuf(std::uint8_t* RecBuf) const;
  void ClearData(std::uint8_t*& RecBuf) const;
  // A zero-filled buffer of the record size.
  std::uint8_t* NewRecBuf() const;
  void CopyRecordBuf(const std::uint8_t* SourceBuf, std::uint8_t* DestBuf) const;
  bool CreateUndoCopy(TVolgaRecord* pRec);
  bool SaveRecord(const std::uint8_t* Buf, TVolgaRecord* CurRec, QString& Msg);
  bool DeleteRecord(TVolgaRecord* CurRec, QString& Msg);
  void UndoRecord(TVolgaRecord* pRec);
  void CancelUpdates();
  void CommitUpdates();
  bool CheckDuplicate(const std::uint8_t* Buf, const TVolgaRecord* NonCheckedRec, const QString& Fn) const;

  TVolgaField* FindFieldInfo(const QString& Name) const;
  TVolgaField* GetFieldInfo(int Index) const;
  TVolgaRecord* GetData(int Index) const;
  // The display text of a field of a record (of its undo copy with IsOld).
  void GetFieldText(const TVolgaField* FI, const TVolgaRecord* P, QString& Text, bool YearFirst, bool IsOld) const;
  // Sorts the whole store by the ";"-separated field names; deleted and absent
  // records go after the live ones.
  void Sort(const QString& FieldNames, bool IgnoreCase);
  void SetLastAutoInc(std::int32_t NewValue);

  // The table stream (its layout is fixed byte by byte).
  int SaveToStream(QIODevice& AStream);
  QByteArray SaveToBytes();
  bool LoadFromStream(QIODevice& Stream, QString& Msg);
  bool LoadFromBytes(const QByteArray& Bytes, QString& Msg);
  bool LoadFieldInfo(QIODevice& Stream, QString& Msg);
  bool LoadFieldInfoFromBytes(const QByteArray& Bytes, QString& Msg);
  // Writes the table to Fname (temporary file, then rename). With
  // savAutoBackup an existing file is first copied to its ".~d" name. False
  // when the file could not be written (the error box has been shown).
  bool SaveToFile(const QString& Fname, TVolgaSaveOptions Options, bool IgnoreCase, const QString& FieldNames);

  int FieldCount() const { return int(FFldInfo.size()); }
  int RecordCount() const { return int(FData.size()); }
  int RecSize() const { return FRecSize; }
  const TVolgaField* FieldInfo(int Index) const { return GetFieldInfo(Index); }
  TVolgaRecord* RecData(int Index) const { return GetData(Index); }
  const TCursorFilterEvent& FilterClause() const { return FFilterClause; }
  void SetFilterClause(TCursorFilterEvent Value);
  bool PartialOpen() const { return FPartialOpen; }
  void SetPartialOpen(bool Value) { FPartialOpen = Value; }
  const QString& Password() const { return FPassword; }
  void SetPassword(const QString& Value) { FPassword = Value; }
  bool Ciphered() const { return FCiphered; }
  const QString& Notes() const { return FNotes; }
  void SetNotes(const QString& Value) { FNotes = Value; }
  std::int32_t LastAutoInc() const { return FLastAutoInc; }
  const TVolgaField* AutoIncField() const { return FAutoIncField; }
  void SetOnDestroyRec(TDestroyCursorRecEvent Value) { FOnDestroyRec = std::move(Value); }
  void SetOnCallback(TCursorCallbackEvent Value) { FOnCallback = std::move(Value); }
  void SetOnPassword(TCursorPasswordEvent Value) { FOnPassword = std::move(Value); }

  // The slot list of the record layout, for the record codec.
  const std::vector<TSlotDesc>& Slots() const { return FSlots; }

private:
  bool IndexOfRecord(const TVolgaRecord* pRec) const;
  void MakeAbsent(TVolgaRecord* pRec);
  void FreeRecord(TVolgaRecord* pRec);
  std::int32_t StoredSize(const std::uint8_t* Buf) const;
  QByteArray BuildFieldLayout() const;
  bool ParseFieldLayout(const QByteArray& Layout, int Count, QString& Msg);
  bool ReadTableStream(TByteReader& In, QString& Msg, int& RecordCount, QByteArray& PlainBlock);
  bool ReadHeaderAndLayout(TByteReader& In, QString& Msg, int& RecordCount, QByteArray& PlainBlock);
  bool ResolvePassword(const QByteArray& Block, QByteArray& Plain);
  bool LoadBody(QByteArray& Bytes, TByteReader& In, int Declared, const QByteArray& PlainBlock, QString& Msg);
  bool ReadNotes(TByteReader& In, int Declared, QString& Msg);
  bool ReadRecords(TByteReader& In, int Declared, QString& Msg, int& Read);
  void AfterLoad();
  void ResetLayout();
  void ReportProgress(int Percent, int& Last) const;

  std::vector<std::unique_ptr<TVolgaRecord>> FData;
  std::vector<std::unique_ptr<TVolgaField>> FFldInfo;
  std::vector<TSlotDesc> FSlots;
  int FRecSize = 0;
  bool FPartialOpen = false;
  TCursorFilterEvent FFilterClause;
  bool FIsFiltered = false;
  QString FPassword;
  QByteArray FPasswBuf;
  bool FCiphered = false;
  std::int32_t FLastAutoInc = 0;
  QString FAutoIncName;
  TVolgaField* FAutoIncField = nullptr;
  TDestroyCursorRecEvent FOnDestroyRec;
  QString FNotes;
  TCursorCallbackEvent FOnCallback;
  TCursorPasswordEvent FOnPassword;
};

// Appends to List the fields named in the ";"-separated Names (blanks around a
// name ignored); unknown names and the blob kinds are skipped.
void GetKeyFieldList(const TVolgaCursor& Cursor, TVolgaFieldList& List, const QString& Names);
