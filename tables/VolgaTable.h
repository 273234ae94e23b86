#pragma once
// `TVolgaTable`, the concrete engine dataset that windows place on their
// forms: it loads its records from a table file, another table's cursor, a
// stream or its own field definitions, saves pending changes back, and offers
// the table-level operations (create, delete, rename, batch copy, grouping,
// delimited-text import). Main thread only; errors are EVolgaError.

#include "tables/VolgaDataset.h"

#include <QString>

#include <memory>
#include <vector>

enum TVolgaLoadMode { lmClear, lmFile, lmClone, lmStream };
enum TVolgaBatchMode { vbmAppend, vbmAppendUpdate, vbmCopy, vbmCopyDef };
enum TVolgaGroupKind { vgkSum, vgkMin, vgkMax, vgkAvg, vgkCount };

// One field definition of a table built from definitions (`lmClear`).
struct TFieldDef {
  QString Name;
  TVolgaFieldType DataType = vftUnknown;
  int Size = 0;
};

class TVolgaTable : public TVolgaDataset {
public:
  TVolgaTable();
  ~TVolgaTable() override;

  const QString& TableName() const { return FTableName; }
  // Closes; a non-empty name sets `lmFile`, an empty one `lmClear`.
  void SetTableName(const QString& Value);
  // The database's path before a name without a folder, else the name.
  QString FullTableName() const;
  TVolgaLoadMode LoadMode() const { return FLoadMode; }
  void SetLoadMode(TVolgaLoadMode Value);
  TVolgaDataset* CloneDS() const { return FCloneDS; }
  void SetCloneDS(TVolgaDataset* Value);
  const std::vector<TFieldDef>& FieldDefs() const { return FFieldDefs; }
  void SetFieldDefs(const std::vector<TFieldDef>& Value);
  bool StoreDefs() const { return FStoreDefs; }
  void SetStoreDefs(bool Value) { FStoreDefs = Value; }
  QString TableNotes() const;
  // A pending change of an open table.
  void SetTableNotes(const QString& Value);
  void SetDatabase(TVolgaDatabase* Value) override;

  void LoadFromFile(const QString& Fn);
  void LoadFromCursor(TVolgaDataset* CloneDB);
  void LoadFromStream(QIODevice& AStream);

  void CreateTable();
  void DeleteTable();
  // Refuses to replace an existing file.
  void RenameTable(const QString& NewTableName);
  int BatchMove(TVolgaDataset* ASource, TVolgaBatchMode AMode);
  bool GroupBy(TVolgaDataset* ASource, const QString& GroupFlds, TVolgaGroupKind Kind, const QString& SumFlds);
  // Header line of column names, then one record per line; quoted values
  // may hold the delimiter, quotes and line breaks.
  void ImportFromTxt(const QString& FileName, QChar Delimiter);
  void SetLastAutoInc(int NewValue);

  void CancelUpdates() override;
  void CommitUpdates() override;

protected:
  void LoadData() override;
  bool SaveData() override;
  void FreeCursor() override;
  void CloseCursor() override;
  TVolgaDataset* CursorSource() const override;

private:
  TVolgaCursor& OwnCursor();
  void BuildFromDefs(TVolgaCursor& Cursor) const;
  void LoadFromBytes(const QByteArray& Bytes);
  void CopyDefsFrom(TVolgaDataset* ASource);
  void ForgetSource();
  QString FullNameOf(const QString& Name) const;

  QString FTableName;
  TVolgaLoadMode FLoadMode = lmClear;
  bool FStoreDefs = false;
  TVolgaDataset* FCloneDS = nullptr;
  std::vector<TFieldDef> FFieldDefs;
  QIODevice* FExternalStream = nullptr;
  std::unique_ptr<TVolgaCursor> FOwnCursor;
};
