/*
 * Gives a dataset its rows by filling a cursor from field definitions, a file or a stream, or by
 * borrowing the cursor of another open dataset. FLoadMode selects the source in LoadData and the
 * destination in SaveData, and FCursor points either at the table's own cursor or at the borrowed
 * one. Setters that change the source close the table first, so the old source is still in place
 * during the close. On top of this lie file operations, batch copying, grouping and text import,
 * which work through the ordinary Append, Edit and Post calls.
 */
#include "tables/VolgaTable.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "tables/CsvText.h"
#include "tables/VolgaSession.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

namespace {
QString OpenFileError(const QString& Name)
{
  return QStringLiteral("Error opening file %1").arg(Name);
}

bool HasFolder(const QString& Name)
{
  return Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\'));
}

// "Unit Price" becomes "Unit_Price". BuildFromDefs names the fields this way, so code looking up a
// copied field must convert the source name too.
QString FieldNameOf(const QString& Name)
{
  return QString(Name).replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Disables the controls of a dataset for the life of the guard.
class TDisabledControls {
public:
  explicit TDisabledControls(TVolgaDataset* DataSet) : FDataSet(DataSet) { FDataSet->DisableControls(); }
  ~TDisabledControls() { FDataSet->EnableControls(); }
  // A copied guard would enable the controls twice for one disable.
  TDisabledControls(const TDisabledControls&) = delete;
  TDisabledControls& operator=(const TDisabledControls&) = delete;

private:
  TVolgaDataset* FDataSet;
};
}  // namespace

TVolgaTable::TVolgaTable() = default;

TVolgaTable::~TVolgaTable()
{
  // Clones borrow this table's cursor: they close and forget it first.
  const std::vector<TVolgaDataset*> Clones = this->Clones();
  // Closing a clone calls RemoveClone on this table, so the loop uses a copy of the list.
  // ForgetSource then keeps a later Open of the clone from reaching a destroyed table.
  for (TVolgaDataset* Clone : Clones) {
    Clone->Close();
    if (auto* Table = dynamic_cast<TVolgaTable*>(Clone)) {
      Table->ForgetSource();
    }
  }
  // An exception leaving a destructor would end the program. The close comes before
  // SetDatabase(nullptr) because FullTableName needs the database's folder.
  try {
    Close();
  } catch (const EVolgaError&) {
    // Nothing left that could refuse.
  }
  SetDatabase(nullptr);
  FreeCursor();
}

void TVolgaTable::ForgetSource()
{
  FCloneDS = nullptr;
  FLoadMode = lmClear;
}

// ---------------------------------------------------------------- properties

void TVolgaTable::SetTableName(const QString& Value)
{
  Close();
  FTableName = Value;
  FLoadMode = Value.isEmpty() ? lmClear : lmFile;
}

// With the folder "C:/Data/", "orders.dat" becomes "C:/Data/orders.dat". A name that has a slash
// of its own is kept, with backslashes turned into slashes, and the database folder is not added.
QString TVolgaTable::FullNameOf(const QString& Name) const
{
  if (!HasFolder(Name) && Database() && !Database()->DatabasePath().isEmpty()) {
    return Database()->DatabasePath() + Name;
  }
  return QString(Name).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString TVolgaTable::FullTableName() const
{
  return FullNameOf(FTableName);
}

void TVolgaTable::SetLoadMode(TVolgaLoadMode Value)
{
  if (Value != FLoadMode) {
    Close();
    FLoadMode = Value;
  }
}

void TVolgaTable::SetCloneDS(TVolgaDataset* Value)
{
  Close();
  // Only remembers the source; the clone is registered with it when LoadData runs.
  FCloneDS = Value;
  FLoadMode = Value ? lmClone : lmClear;
}

void TVolgaTable::SetFieldDefs(const std::vector<TFieldDef>& Value)
{
  FFieldDefs = Value;
  // The definitions count as the table's own only in lmClear, so callers that switch to that mode
  // must do so before this call.
  FStoreDefs = FLoadMode == lmClear;
}

void TVolgaTable::SetDatabase(TVolgaDatabase* Value)
{
  TVolgaDataset::SetDatabase(Value);
  // Drops the folder from the table name, so that FullNameOf resolves it inside the database.
  // "C:\Old\orders.dat" becomes "orders.dat". A name set after this call keeps its folder.
  if (Value && !Value->DatabasePath().isEmpty()) {
    FTableName = QFileInfo(QString(FTableName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
  }
}

QString TVolgaTable::TableNotes() const
{
  return FCursor ? FCursor->Notes() : QString();
}

void TVolgaTable::SetTableNotes(const QString& Value)
{
  if (!FCursor) {
    return;
  }
  FCursor->SetNotes(Value);
  if (Active()) {
    IncNeedToSave();
  }
}

// ---------------------------------------------------------------- loading and saving

TVolgaCursor& TVolgaTable::OwnCursor()
{
  if (!FOwnCursor) {
    FOwnCursor = std::make_unique<TVolgaCursor>();
  }
  FOwnCursor->Clear(true);
  InitCursor(FOwnCursor.get());
  FCursor = FOwnCursor.get();
  return *FOwnCursor;
}

void TVolgaTable::BuildFromDefs(TVolgaCursor& Cursor) const
{
  if (FFieldDefs.empty()) {
    throw EVolgaError(QStringLiteral("Error creating table (no field descriptions)"));
  }
  for (const TFieldDef& Def : FFieldDefs) {
    Cursor.AddField(FieldNameOf(Def.Name), Def.DataType, Def.Size);
  }
}

void TVolgaTable::LoadFromBytes(const QByteArray& Bytes)
{
  QString Msg;
  if (!OwnCursor().LoadFromBytes(Bytes, Msg)) {
    // FCursor points into FOwnCursor, so both are cleared together and no dangling pointer is left
    // after a failed load.
    FOwnCursor.reset();
    FCursor = nullptr;
    throw EVolgaError(QStringLiteral("Error opening table: ") + Msg);
  }
  // A partial open keeps what was read and tells why the rest is missing.
  if (!Msg.isEmpty()) {
    MSG(Msg, QStringLiteral("Error"), mbOK | mbIconError);
  }
}

void TVolgaTable::LoadData()
{
  switch (FLoadMode) {
    case lmClear:
      BuildFromDefs(OwnCursor());
      return;
    case lmFile: {
      const QString Name = FullTableName();
      QByteArray Bytes;
      if (!QFileInfo(Name).isFile() || !ReadFromFile(Name, Bytes)) {
        throw EVolgaError(OpenFileError(Name));
      }
      LoadFromBytes(Bytes);
      return;
    }
    case lmClone:
      if (!FCloneDS || !FCloneDS->Active()) {
        throw EVolgaError(QStringLiteral("Cloned table is not active!"));
      }
      // Paired with RemoveClone in CloseCursor. The source keeps ownership of the cursor.
      FCloneDS->AddClone(this);
      FCursor = FCloneDS->Cursor();
      return;
    case lmStream:
      if (!FExternalStream) {
        throw EVolgaError(QStringLiteral("Loading stream is not assigned"));
      }
      LoadFromBytes(FExternalStream->readAll());
      return;
  }
}

// Returns false only when a file could not be written. A clone has no file of its own: it writes
// the source's shared cursor to the source's file and then resyncs the source's view. Tables built
// from definitions or read from a stream have nowhere to save and report true.
bool TVolgaTable::SaveData()
{
  if (!NeedToSave()) {
    return true;
  }
  if (FLoadMode == lmFile) {
    return SaveToFile(FullTableName());
  }
  auto* Source = dynamic_cast<TVolgaTable*>(FCloneDS);
  if (FLoadMode == lmClone && Source) {
    const bool Saved = Source->SaveToFile(Source->FullTableName());
    Source->ResyncView();
    return Saved;
  }
  return true;
}

void TVolgaTable::FreeCursor()
{
  if (FCursor == FOwnCursor.get()) {
    FCursor = nullptr;
  }
  FOwnCursor.reset();
}

// Acts only on a borrowed cursor, so that closing a clone lets go of it without destroying it. An
// own cursor is left for FreeCursor.
void TVolgaTable::CloseCursor()
{
  if (FLoadMode == lmClone && FCursor && FCursor != FOwnCursor.get()) {
    if (FCloneDS) {
      FCloneDS->RemoveClone(this);
    }
    FCursor = nullptr;
  }
}

TVolgaDataset* TVolgaTable::CursorSource() const
{
  return FLoadMode == lmClone && Active() ? FCloneDS : nullptr;
}

void TVolgaTable::LoadFromFile(const QString& Fn)
{
  Close();
  SetTableName(Fn);
  Open();
}

void TVolgaTable::LoadFromCursor(TVolgaDataset* CloneDB)
{
  Close();
  SetCloneDS(CloneDB);
  Open();
}

void TVolgaTable::LoadFromStream(QIODevice& AStream)
{
  Close();
  FLoadMode = lmStream;
  // The stream stays the caller's and is remembered only for this call. Both exits clear the
  // pointer, so opening the table again later throws instead of reading a stream that may be gone.
  FExternalStream = &AStream;
  try {
    Open();
  } catch (...) {
    FExternalStream = nullptr;
    throw;
  }
  FExternalStream = nullptr;
}

// A clone shares its source's cursor, so the source leaves the database's pending list along with
// it.
void TVolgaTable::CancelUpdates()
{
  TVolgaDataset::CancelUpdates();
  if (FLoadMode == lmClone && FCloneDS && Database()) {
    Database()->RemoveUpdated(FCloneDS);
  }
}

void TVolgaTable::CommitUpdates()
{
  TVolgaDataset::CommitUpdates();
  if (FLoadMode == lmClone && FCloneDS && Database()) {
    Database()->RemoveUpdated(FCloneDS);
  }
}

// ---------------------------------------------------------------- table files

void TVolgaTable::CreateTable()
{
  CheckInactive();
  TVolgaCursor Cursor;
  BuildFromDefs(Cursor);
  const QString Name = FullTableName();
  // An empty name must be caught here, because FullNameOf would turn it into the database folder
  // itself.
  if (FTableName.isEmpty() ||
      !Cursor.SaveToFile(Name, SaveOptions(), SortOptions().testFlag(vsoCaseInsensitive), IndexFieldNames())) {
    throw EVolgaError(OpenFileError(Name));
  }
}

void TVolgaTable::DeleteTable()
{
  CheckInactive();
  const QString Name = FullTableName();
  if (!QFileInfo(Name).isFile()) {
    throw EVolgaError(OpenFileError(Name));
  }
  if (!QFile::remove(Name)) {
    throw EVolgaError(QStringLiteral("Cannot delete file %1").arg(Name));
  }
}

// Moving a table over another file would destroy that file without a word:
// an existing target is refused.
void TVolgaTable::RenameTable(const QString& NewTableName)
{
  CheckInactive();
  const QString OldName = FullTableName();
  if (!QFileInfo(OldName).isFile()) {
    throw EVolgaError(OpenFileError(OldName));
  }
  const QString NewName = FullNameOf(NewTableName);
  if (QFileInfo::exists(NewName)) {
    throw EVolgaError(QStringLiteral("Cannot rename table %1: file %2 already exists").arg(OldName, NewName));
  }
  if (!QFile::rename(OldName, NewName)) {
    throw EVolgaError(QStringLiteral("Cannot rename table %1 to %2").arg(OldName, NewName));
  }
  // Changed only after the file has moved, so a failed rename leaves the table on its old file.
  FTableName = NewTableName;
}

// ---------------------------------------------------------------- batch copy

void TVolgaTable::CopyDefsFrom(TVolgaDataset* ASource)
{
  Close();
  std::vector<TFieldDef> Defs;
  for (int I = 0; I < ASource->FieldCount(); ++I) {
    const TDataField* Field = ASource->Fields(I);
    Defs.push_back(TFieldDef{FieldNameOf(Field->FieldName()), Field->DataType(), Field->Size()});
  }
  // The copy is built from the definitions, whatever the table held before.
  FLoadMode = lmClear;
  // Must follow the change to lmClear, or FStoreDefs would be set to false.
  SetFieldDefs(Defs);
  SetDatabase(ASource->Database());
  SetUniqueFieldNames(ASource->UniqueFieldNames());
  SetRangeFieldNames(ASource->RangeFieldNames());
  SetIndexFieldNames(ASource->IndexFieldNames());
  SetNotes(ASource->Notes());
}

// Returns the number of source rows processed. The two copy modes first rebuild this table from
// the source's fields, and vbmCopyDef stops there with 0. vbmAppendUpdate edits the row whose
// unique fields match and appends where none does; without usable unique fields it only appends.
int TVolgaTable::BatchMove(TVolgaDataset* ASource, TVolgaBatchMode AMode)
{
  if (!ASource || ASource == this) {
    throw EVolgaError(QStringLiteral("Source for copying is not assigned or same as destination"));
  }
  const bool OpenedHere = !ASource->Active();
  if (OpenedHere) {
    try {
      ASource->Open();
    } catch (const EVolgaError&) {
      throw EVolgaError(QStringLiteral("Error opening source table for copying"));
    }
  }
  // Closes the source on every exit, exceptions included, but only if this call opened it. The
  // guards declared later are destroyed first, so the controls are enabled again before the close.
  struct TCloseAfter {
    TVolgaDataset* Source;
    bool Close;
    ~TCloseAfter()
    {
      if (Close) {
        Source->Close();
      }
    }
  } CloseAfter{ASource, OpenedHere};
  TDisabledControls SourceControls(ASource);
  ASource->CheckBrowseMode();
  ASource->First();
  if (AMode == vbmCopy || AMode == vbmCopyDef) {
    CopyDefsFrom(ASource);
  }
  Open();
  if (AMode == vbmCopyDef) {
    return 0;
  }
  TDisabledControls OwnControls(this);
  std::vector<TDataField*> Keys;
  if (AMode == vbmAppendUpdate) {
    for (const QString& Name : UniqueFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      if (TDataField* Field = ASource->FindField(Name)) {
        Keys.push_back(Field);
      }
    }
  }
  const bool Update = AMode == vbmAppendUpdate && !Keys.empty();
  std::vector<std::pair<TDataField*, TDataField*>> Values;
  for (int I = 0; I < ASource->FieldCount(); ++I) {
    TDataField* From = ASource->Fields(I);
    TDataField* To = FindField(FieldNameOf(From->FieldName()));
    // Key fields are left out: a row found by its key already holds them, and an appended row gets
    // them separately.
    if (To && std::find(Keys.begin(), Keys.end(), From) == Keys.end()) {
      Values.emplace_back(From, To);
    }
  }
  int Count = 0;
  for (; !ASource->Eof(); ASource->Next()) {
    QString KeyText;
    for (const TDataField* Key : Keys) {
      // FindTab receives each key value followed by a tab, the last one included.
      KeyText += Key->AsString() + QLatin1Char('\t');
    }
    if (Update && FindTab(UniqueFieldNames(), KeyText, true)) {
      Edit();
    } else {
      Append();
      for (TDataField* Key : Keys) {
        if (TDataField* To = FindField(FieldNameOf(Key->FieldName()))) {
          To->SetValue(Key->Value());
        }
      }
    }
    for (const auto& [From, To] : Values) {
      // A null in the source is not copied, so an updated row keeps its present value.
      if (From->IsNull()) {
        continue;
      }
      try {
        To->SetValue(From->Value());
      } catch (const EVolgaError&) {
        // A value the field refuses is left out; the copy goes on.
      }
    }
    Post();
    ++Count;
  }
  First();
  return Count;
}

// ---------------------------------------------------------------- grouping

bool TVolgaTable::GroupBy(TVolgaDataset* ASource, const QString& GroupFlds, TVolgaGroupKind Kind,
                          const QString& SumFlds)
{
  // Sorting the source by the group fields puts equal groups side by side, and one pass then
  // writes a row for each. Rows A 2, A 4, B 5 give sums A 6 and B 5, averages 3 and 5, counts 2
  // and 1.
  if (Active() || !ASource || !ASource->Active()) {
    return false;
  }
  std::vector<TDataField*> Groups;
  std::vector<TDataField*> Sums;
  std::vector<TFieldDef> Defs;
  for (const QString& Name : GroupFlds.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    Groups.push_back(ASource->FieldByName(Name));
    Defs.push_back(TFieldDef{Groups.back()->FieldName(), Groups.back()->DataType(), Groups.back()->Size()});
  }
  for (const QString& Name : SumFlds.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    TDataField* Field = ASource->FieldByName(Name);
    Sums.push_back(Field);
    TFieldDef Def{Field->FieldName(), Field->DataType(), Field->Size()};
    // Sums and averages need a floating type and counts an integer; minimum and maximum keep the
    // source type because the value itself is copied.
    if (Kind == vgkSum || Kind == vgkAvg) {
      Def = TFieldDef{Field->FieldName(), vftDouble, 0};
    } else if (Kind == vgkCount) {
      Def = TFieldDef{Field->FieldName(), vftInteger, 0};
    }
    Defs.push_back(Def);
  }
  FLoadMode = lmClear;
  SetFieldDefs(Defs);
  Open();

  const TDataSetNotifyEvent KeptScroll = ASource->AfterScroll;
  const TVolgaSortOptions KeptOptions = ASource->SortOptions();
  const QString KeptIndex = ASource->IndexFieldNames();
  const int KeptRecNo = ASource->RecNo();
  // Puts the source back on every exit. The sort order comes before the record number, which
  // refers to that order, and AfterScroll comes last so that the handler does not see these moves.
  struct TRestore {
    TVolgaDataset* Source;
    const TDataSetNotifyEvent& Scroll;
    TVolgaSortOptions Options;
    const QString& Index;
    int RecNo;
    ~TRestore()
    {
      Source->SetSortOptions(Options);
      Source->SetIndexFieldNames(Index);
      Source->SetRecNo(RecNo);
      Source->AfterScroll = Scroll;
    }
  } Restore{ASource, KeptScroll, KeptOptions, KeptIndex, KeptRecNo};

  ASource->AfterScroll = nullptr;
  // For minimum and maximum the sum fields join the sort key, so the first row of a group holds
  // the extreme of the first sum field. Values 4, 9, 6 are read as 9, 6, 4 for vgkMax, and 9 is
  // copied.
  TVolgaSortOptions Options = KeptOptions & ~TVolgaSortOptions(vsoDescendSort);
  if (Kind == vgkMax) {
    Options |= vsoDescendSort;
  }
  ASource->SetSortOptions(Options);
  const bool WithSums = (Kind == vgkMin || Kind == vgkMax) && !SumFlds.isEmpty();
  ASource->SetIndexFieldNames(WithSums ? GroupFlds + QLatin1Char(';') + SumFlds : GroupFlds);

  ASource->First();
  while (!ASource->Eof()) {
    const QString Group = ASource->GetTabValues(GroupFlds);
    Append();
    for (TDataField* Field : Groups) {
      FieldByName(Field->FieldName())->SetValue(Field->Value());
    }
    std::vector<double> Totals;
    for (TDataField* Field : Sums) {
      Totals.push_back(Field->AsFloat());
      if (Kind == vgkMin || Kind == vgkMax) {
        FieldByName(Field->FieldName())->SetValue(Field->Value());
      }
    }
    int Count = 1;
    // Stops on the first row of the next group, which is why the outer loop has no Next of its
    // own. Totals and Count already include the group's first row.
    for (ASource->Next(); !ASource->Eof() && ASource->GetTabValues(GroupFlds) == Group; ASource->Next()) {
      for (size_t I = 0; I < Sums.size(); ++I) {
        Totals[I] += Sums[I]->AsFloat();
      }
      ++Count;
    }
    for (size_t I = 0; I < Sums.size(); ++I) {
      TDataField* Target = FieldByName(Sums[I]->FieldName());
      if (Kind == vgkSum) {
        Target->SetAsFloat(Totals[I]);
      } else if (Kind == vgkAvg) {
        Target->SetAsFloat(Totals[I] / Count);
      } else if (Kind == vgkCount) {
        Target->SetAsInteger(Count);
      }
    }
    Post();
  }
  return true;
}

// ---------------------------------------------------------------- text import

void TVolgaTable::ImportFromTxt(const QString& FileName, QChar Delimiter)
{
  CheckActive();
  CheckBrowseMode();
  if (!QFileInfo(FileName).isFile()) {
    throw EVolgaError(OpenFileError(FileName));
  }
  QString Text;
  if (!ReadTextFromFile(FileName, teNone, Text)) {
    return;
  }
  const std::vector<QStringList> Lines = ParseCsvText(Text, Delimiter);
  if (Lines.empty()) {
    return;
  }
  TDisabledControls Controls(this);
  const QStringList& Header = Lines.front();
  std::vector<int> KeyColumns;
  for (const QString& Name : UniqueFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const auto It = std::find_if(Header.begin(), Header.end(), [&](const QString& Column) {
      return Column.trimmed().compare(Name.trimmed(), Qt::CaseInsensitive) == 0;
    });
    KeyColumns.push_back(It == Header.end() ? -1 : int(It - Header.begin()));
  }
  // Updating needs every unique field among the header columns, compared without regard to case.
  // If one is absent, marked -1 above, each line is appended.
  const bool Update = !KeyColumns.empty() && std::find(KeyColumns.begin(), KeyColumns.end(), -1) == KeyColumns.end();
  for (size_t L = 1; L < Lines.size(); ++L) {
    const QStringList& Values = Lines[L];
    QString Key;
    for (int Column : KeyColumns) {
      Key += Values.value(Column) + QLatin1Char('\t');
    }
    if (Update && FindTab(UniqueFieldNames(), Key, true)) {
      Edit();
    } else {
      Append();
    }
    // A line shorter than the header leaves the remaining fields untouched, and surplus values are
    // ignored. Key columns are written here as well, which fills them in appended rows.
    for (int C = 0; C < Header.size() && C < Values.size(); ++C) {
      TDataField* Field = FindField(Header[C]);
      if (!Field) {
        continue;
      }
      try {
        Field->SetAsString(Values[C]);
      } catch (const EVolgaError&) {
        // A value the field refuses is left out; the import goes on.
      }
    }
    Post();
  }
}

void TVolgaTable::SetLastAutoInc(int NewValue)
{
  CheckActive();
  CheckBrowseMode();
  // In a clone this is the source's cursor, so the new value applies to both tables.
  FCursor->SetLastAutoInc(NewValue);
}
