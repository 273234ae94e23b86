/*
 * Keeps the bookkeeping between databases, their datasets and the table passwords. A database
 * registers with the single session when constructed and leaves it when destroyed, while its
 * datasets report attaching, opening, pending changes and closing through callbacks that maintain
 * three lists of borrowed pointers. ApplyUpdates and CancelUpdates work from the pending list;
 * Restructure copies a table row by row into a new layout and saves it over the old file. For a
 * protected stream, ResolvePassword tries the stored passwords before AskPassword turns to the
 * handlers.
 */
#include "tables/VolgaSession.h"

#include "Utils/MessageBox.h"
#include "tables/TableErrors.h"
#include "tables/VolgaCursor.h"
#include "tables/VolgaTable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
void RemoveFrom(std::vector<TVolgaDataset*>& List, TVolgaDataset* DataSet)
{
  List.erase(std::remove(List.begin(), List.end(), DataSet), List.end());
}

void AddTo(std::vector<TVolgaDataset*>& List, TVolgaDataset* DataSet)
{
  if (std::find(List.begin(), List.end(), DataSet) == List.end()) {
    List.push_back(DataSet);
  }
}

TVolgaDataset* ItemAt(const std::vector<TVolgaDataset*>& List, int Index)
{
  return Index >= 0 && Index < int(List.size()) ? List[size_t(Index)] : nullptr;
}

// One line of a restructure list: "NewName=OldName,TypeName,Size".
struct TRestructureField {
  TFieldDef Def;
  QString OldName;
};

// For "Code=OldCode,,12" the new field is Code, fed from OldCode, of the default text type with
// size 12. An empty old name, as in "Code=,,12", gives a field with no source. An empty new name,
// a fourth part, an unknown type or a bad size throws.
TRestructureField ParseRestructureLine(const QString& Line)
{
  const QString Bad = QStringLiteral("Error in field descriptions for restructure");
  const int Equal = int(Line.indexOf(QLatin1Char('=')));
  TRestructureField Field;
  Field.Def.Name = (Equal < 0 ? Line : Line.left(Equal)).trimmed();
  if (Field.Def.Name.isEmpty()) {
    throw EVolgaError(Bad);
  }
  const QStringList Parts = Equal < 0 ? QStringList() : Line.mid(Equal + 1).split(QLatin1Char(','));
  if (Parts.size() > 3) {
    throw EVolgaError(Bad);
  }
  Field.OldName = Parts.value(0).trimmed();
  const QString TypeName = Parts.value(1).trimmed();
  // Text is the default type, so a line that names no type must still give a size to pass the
  // check at the end.
  Field.Def.DataType = vftString;
  if (!TypeName.isEmpty()) {
    const int Type = VolgaTypeFromName(TypeName);
    if (Type == vftUnknown) {
      throw EVolgaError(Bad);
    }
    Field.Def.DataType = TVolgaFieldType(Type);
  }
  const QString SizeText = Parts.value(2).trimmed();
  bool Ok = true;
  Field.Def.Size = SizeText.isEmpty() ? 0 : SizeText.toInt(&Ok);
  if (!Ok || Field.Def.Size < 0) {
    throw EVolgaError(Bad);
  }
  // A text field without a size could hold nothing.
  if ((Field.Def.DataType == vftString || Field.Def.DataType == vftSmallStr) && Field.Def.Size == 0) {
    throw EVolgaError(Bad);
  }
  return Field;
}
}  // namespace

// ---------------------------------------------------------------- TVolgaDatabase

TVolgaDatabase::TVolgaDatabase()
{
  VolgaSession().RegisterDatabase(this);
}

TVolgaDatabase::~TVolgaDatabase()
{
  // The loop walks a copy because DataSetDetached erases from FMembers, which would invalidate
  // iterators into the list itself.
  const std::vector<TVolgaDataset*> Members = FMembers;
  for (auto It = Members.rbegin(); It != Members.rend(); ++It) {
    try {
      (*It)->SetDatabase(nullptr);
    } catch (const EVolgaError&) {
      // A source with open clones cannot close; it only forgets the database.
    }
  }
  FMembers.clear();
  FDSList.clear();
  FUpdated.clear();
  VolgaSession().UnregisterDatabase(this);
}

// "C:\Data" is stored as "C:/Data/", so a file name can be appended directly. An empty path stays
// empty, which TVolgaTable takes as having no folder to add.
void TVolgaDatabase::SetDatabasePath(const QString& Value)
{
  QString Path = QString(Value).replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!Path.isEmpty() && !Path.endsWith(QLatin1Char('/'))) {
    Path += QLatin1Char('/');
  }
  FDatabasePath = Path;
}

TVolgaDataset* TVolgaDatabase::GetDataSet(int Index) const
{
  return ItemAt(FDSList, Index);
}

TVolgaDataset* TVolgaDatabase::GetUpdatedDataSet(int Index) const
{
  return ItemAt(FUpdated, Index);
}

void TVolgaDatabase::DataSetAttached(TVolgaDataset* DataSet)
{
  AddTo(FMembers, DataSet);
}

void TVolgaDatabase::DataSetDetached(TVolgaDataset* DataSet)
{
  RemoveFrom(FMembers, DataSet);
  RemoveFrom(FDSList, DataSet);
  RemoveFrom(FUpdated, DataSet);
}

void TVolgaDatabase::DataSetOpened(TVolgaDataset* DataSet)
{
  AddTo(FDSList, DataSet);
}

// A closed dataset stays in FMembers, since it still belongs to the database and may be opened
// again.
void TVolgaDatabase::DataSetClosed(TVolgaDataset* DataSet)
{
  RemoveFrom(FDSList, DataSet);
  RemoveFrom(FUpdated, DataSet);
}

void TVolgaDatabase::AddUpdated(TVolgaDataset* DataSet)
{
  AddTo(FUpdated, DataSet);
}

void TVolgaDatabase::RemoveUpdated(TVolgaDataset* DataSet)
{
  RemoveFrom(FUpdated, DataSet);
}

void TVolgaDatabase::CheckOwn(TVolgaDataset* DataSet) const
{
  if (!DataSet || DataSet->Database() != this) {
    throw EVolgaError(
        QStringLiteral("Dataset %1 is not belong to this database").arg(DataSet ? DataSet->Name() : QString()));
  }
}

void TVolgaDatabase::ApplyUpdates(const std::vector<TVolgaDataset*>& ADataSets)
{
  // With nothing pending the call ends here, even when datasets were passed in, so their ownership
  // is not checked either.
  if (FUpdated.empty()) {
    return;
  }
  // CommitUpdates can shrink FUpdated, as TVolgaTable's version does through RemoveUpdated, so
  // both loops run over a copy.
  const std::vector<TVolgaDataset*> List = ADataSets.empty() ? FUpdated : ADataSets;
  for (TVolgaDataset* DataSet : List) {
    CheckOwn(DataSet);
    DataSet->CheckBrowseMode();
    DataSet->ApplyUpdates();
  }
  for (TVolgaDataset* DataSet : List) {
    DataSet->CommitUpdates();
  }
}

void TVolgaDatabase::CancelUpdates(const std::vector<TVolgaDataset*>& ADataSets)
{
  const std::vector<TVolgaDataset*> List = ADataSets.empty() ? FUpdated : ADataSets;
  for (auto It = List.rbegin(); It != List.rend(); ++It) {
    CheckOwn(*It);
    (*It)->CancelUpdates();
  }
}

// The lines are parsed before a table is opened, so a bad description fails early. Rows are then
// copied in memory, and the target file is written only by the last step: a value that a new field
// refuses with an exception ends the work before the old file is replaced.
void TVolgaDatabase::Restructure(const QString& Fn, const QStringList& AList)
{
  if (AList.isEmpty() || Fn.isEmpty()) {
    throw EVolgaError(QStringLiteral("No field descriptions or TableName is empty"));
  }
  std::vector<TRestructureField> Fields;
  for (const QString& Line : AList) {
    Fields.push_back(ParseRestructureLine(Line));
  }
  TVolgaTable Old;
  Old.SetDatabase(this);
  Old.SetTableName(Fn);
  Old.Open();
  TVolgaTable New;
  New.SetDatabase(this);
  std::vector<TFieldDef> Defs;
  for (const TRestructureField& Field : Fields) {
    Defs.push_back(Field.Def);
  }
  New.SetFieldDefs(Defs);
  New.SetSaveOptions(savAutoBackup);
  // The new table must be open before its notes are set, since SetTableNotes does nothing without
  // a cursor.
  New.Open();
  New.SetTableNotes(Old.TableNotes());
  for (const TRestructureField& Field : Fields) {
    if (!Field.OldName.isEmpty()) {
      New.SetDescription(Field.Def.Name, Old.GetDescription(Field.OldName));
      New.SetDefaultValue(Field.Def.Name, Old.GetDefaultValue(Field.OldName));
    }
  }
  for (Old.First(); !Old.Eof(); Old.Next()) {
    New.Append();
    for (const TRestructureField& Field : Fields) {
      const TDataField* Source = Field.OldName.isEmpty() ? nullptr : Old.FindField(Field.OldName);
      if (Source && !Source->IsNull()) {
        New.FieldByName(Field.Def.Name)->SetValue(Source->Value());
      }
    }
    New.Post();
  }
  New.Cursor()->SetPassword(Old.Cursor()->Password());
  const QString Target = Old.FullTableName();
  Old.Close();
  if (!New.SaveToFile(Target)) {
    throw EVolgaError(QStringLiteral("Error opening file %1").arg(Target));
  }
}

// ---------------------------------------------------------------- TVolgaSession

TVolgaSession::TVolgaSession() = default;

TVolgaSession::~TVolgaSession() = default;

TVolgaSession& VolgaSession()
{
  // Built on first use. The TVolgaDatabase constructor calls this function, so the session is
  // complete before a static database is, and is therefore destroyed after it; the database
  // destructor can still unregister.
  static TVolgaSession Session;
  return Session;
}

TVolgaDatabase* TVolgaSession::GetDatabase(int Index) const
{
  return Index >= 0 && Index < DatabaseCount() ? FDatabases[size_t(Index)] : nullptr;
}

void TVolgaSession::RegisterDatabase(TVolgaDatabase* Database)
{
  FDatabases.push_back(Database);
}

void TVolgaSession::UnregisterDatabase(TVolgaDatabase* Database)
{
  FDatabases.erase(std::remove(FDatabases.begin(), FDatabases.end(), Database), FDatabases.end());
}

void TVolgaSession::AddPassword(const QString& Passw)
{
  if (Passw.isEmpty() || FPasswords.contains(Passw, Qt::CaseInsensitive)) {
    return;
  }
  FPasswords << Passw;
  std::sort(FPasswords.begin(), FPasswords.end(),
            [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
}

void TVolgaSession::DeletePassword(const QString& Passw)
{
  FPasswords.removeIf([&](const QString& Item) { return Item.compare(Passw, Qt::CaseInsensitive) == 0; });
}

// A password that fits is stored in the cursor, so its next protected block succeeds on the first
// test. False means that the handler cancelled, is not installed, or ran out of tries.
bool TVolgaSession::ResolvePassword(TVolgaCursor& Cursor, const QByteArray& Block, QByteArray& Plain)
{
  if (!Cursor.Password().isEmpty() && TryCheckBlock(FSapphire, Cursor.Password(), Block, Plain)) {
    return true;
  }
  for (const QString& Passw : FPasswords) {
    if (TryCheckBlock(FSapphire, Passw, Block, Plain)) {
      Cursor.SetPassword(Passw);
      return true;
    }
  }
  return AskPassword(Cursor, Block, Plain);
}

bool TVolgaSession::AskPassword(TVolgaCursor& Cursor, const QByteArray& Block, QByteArray& Plain)
{
  if (TryCount < 1) {
    TryCount = 3;
  }
  QString Passw = Cursor.Password();
  for (int Try = 1; Try <= TryCount; ++Try) {
    if (!OnPassword || !OnPassword(Passw)) {
      return false;
    }
    if (TryCheckBlock(FSapphire, Passw, Block, Plain)) {
      AddPassword(Passw);
      Cursor.SetPassword(Passw);
      return true;
    }
    // With TryCount 3 the flag is true after tries 1 and 2 and false after try 3.
    // OnInvalidPassword may clear it to stop early, but setting it on the last try gains nothing,
    // as the loop ends there anyway.
    bool TryAgain = Try < TryCount;
    if (OnInvalidPassword) {
      OnInvalidPassword(Passw, TryAgain);
    } else if (TryAgain) {
      MSG(QStringLiteral("Password is invalid. Try again"), QStringLiteral("Error"), mbOK | mbIconError);
    }
    if (!TryAgain) {
      return false;
    }
  }
  return false;
}

bool TVolgaSession::CheckStreamHeader(QIODevice& AStream)
{
  TVolgaCursor Scratch;
  Scratch.SetOnPassword(
      [this](TVolgaCursor& C, const QByteArray& Block, QByteArray& Plain) { return ResolvePassword(C, Block, Plain); });
  QString Msg;
  return Scratch.LoadFieldInfo(AStream, Msg) && Msg.isEmpty();
}

void TVolgaSession::GetTableNames(const QString& DatabasePath, const QString& Pattern, bool Extensions,
                                  QStringList& List)
{
  // Serves to bring the path into the same form as the registered ones before comparing. Its
  // constructor has put it into FDatabases too, so the loop must skip it, or it could match
  // itself.
  TVolgaDatabase Temporary;
  Temporary.SetDatabasePath(DatabasePath);
  for (TVolgaDatabase* Database : FDatabases) {
    if (Database != &Temporary &&
        Database->DatabasePath().compare(Temporary.DatabasePath(), Qt::CaseInsensitive) == 0) {
      GetTableNames(*Database, Pattern, Extensions, List);
      return;
    }
  }
  GetTableNames(Temporary, Pattern, Extensions, List);
}

void TVolgaSession::GetTableNames(const TVolgaDatabase& Database, const QString& Pattern, bool Extensions,
                                  QStringList& List)
{
  const QDir Folder(Database.DatabasePath().isEmpty() ? QStringLiteral(".") : Database.DatabasePath());
  const QStringList Names = Folder.entryList({Pattern}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& Name : Names) {
    // The name is cut at its first dot, so "orders.old.dat" becomes "orders". Names are appended
    // to List, which keeps what it held, and folders matching the pattern are included.
    List << (Extensions ? Name : Name.left(Name.indexOf(QLatin1Char('.')) < 0 ? Name.size() : Name.indexOf('.')));
  }
}
