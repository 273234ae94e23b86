// The searches, key indexes and memo store of `TvxDBF`.

#include "tables/DBFIndex.h"
#include "tables/DBFMemo.h"
#include "tables/vxDBF.h"

#include <QFileInfo>

#include <cmath>

namespace {

// Splits delimited text as the system's string lists do: ";" separates, so do
// blanks and control characters, and double quotes group ("" is one quote).
QStringList SplitDelimited(const QString& Text)
{
  QStringList items;
  const auto isBlank = [](QChar C) { return C.unicode() >= 1 && C.unicode() <= ' '; };
  qsizetype i = 0;
  const qsizetype n = Text.size();
  while (i < n && isBlank(Text[i])) {
    ++i;
  }
  // Each pass takes one item and then at most one ";" with the blanks around it, so "NAME; CITY"
  // gives two items, "a b" also gives two, and "a;;b" gives "a", an empty item and "b".
  while (i < n) {
    QString item;
    if (Text[i] == '"') {
      // Inside quotes blanks and ";" are ordinary characters. On a doubled quote the index steps
      // to the second one, which is then added, so "a""b" within quotes keeps one quote between a
      // and b. A quote left open takes the rest of the text.
      for (++i; i < n; ++i) {
        if (Text[i] == '"') {
          if (i + 1 < n && Text[i + 1] == '"') {
            ++i;
          } else {
            ++i;
            break;
          }
        }
        item += Text[i];
      }
    } else {
      const qsizetype start = i;
      while (i < n && Text[i] > ' ' && Text[i] != ';') {
        ++i;
      }
      item = Text.mid(start, i - start);
    }
    items << item;
    while (i < n && isBlank(Text[i])) {
      ++i;
    }
    if (i < n && Text[i] == ';') {
      // A separator at the very end still stands for one more, empty item: "a;" gives "a" and "".
      // The outer loop would end before adding it.
      if (i + 1 == n) {
        items << QString();
      }
      do {
        ++i;
      } while (i < n && isBlank(Text[i]));
    }
  }
  return items;
}

// The plain comparison of `Locate`, by the case and partial-key options.
bool PlainMatch(const QString& Text, const QString& Value, TLocateOptionSet Options)
{
  const bool caseSensitive = Options & loCaseSensitive;
  if (Options & loPartialKey) {
    return caseSensitive ? Value.contains(Text) : Value.toUpper().contains(Text.toUpper());
  }
  return Text.compare(Value, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// Accepts a decimal comma as well as a point: "3,5" and " 3.5 " both give 3.5. Empty text, or text
// with both marks such as "1,234.5", does not convert and gives false.
bool ToNumber(const QString& Text, double& Value)
{
  QString text = Text.trimmed();
  text.replace(',', '.');
  bool ok = false;
  Value = text.toDouble(&ok);
  return ok;
}

// -1, 0 or 1 by the field's type, or false when the texts do not convert.
bool CompareByType(int Type, const QString& Text, const QString& Value, int& Result)
{
  if (Type == dbtFloat || Type == dbtNumber) {
    double a = 0;
    double b = 0;
    // Both texts must convert; otherwise Result stays untouched and the caller must not use it.
    if (!ToNumber(Text, a) || !ToNumber(Value, b)) {
      return false;
    }
    Result = a < b ? -1 : (a > b ? 1 : 0);
    return true;
  }
  if (Type == dbtLogical) {
    bool okA = false;
    bool okB = false;
    // Logical values are compared as whole numbers, so "0" sorts before "1", while a letter such
    // as "T" does not convert and makes the function return false.
    const qint64 a = Text.trimmed().toLongLong(&okA);
    const qint64 b = Value.trimmed().toLongLong(&okB);
    Result = a < b ? -1 : (a > b ? 1 : 0);
    return okA && okB;
  }
  // The remaining types compare as text without regard to case. The result may be a number other
  // than -1, 0 or 1, so callers should test only its sign.
  Result = Text.compare(Value, Qt::CaseInsensitive);
  return true;
}

// Tests one field of the current record against one value of `Locate`, which may start with a
// comparison operator. Without an operator, or with "=", the case and partial-key options decide
// through `PlainMatch`; the other operators go by the field's type. A null field passes any
// condition, which leaves the decision to the other key fields.
bool FieldPasses(const TDBField& Field, const QString& Value, TLocateOptionSet Options)
{
  if (Field.IsNull()) {
    return true;
  }
  const QString text = Field.AsString();
  // The first prefix that fits wins, so the two-character operators must stand before "<" and ">".
  // Otherwise "<=5" would be taken as "<" with "=5" left as the value, instead of "<=" with "5".
  static const char* const Operators[] = {"=", "<>", "<=", ">=", "<", ">"};
  QString op;
  for (const char* candidate : Operators) {
    if (Value.startsWith(QLatin1String(candidate))) {
      op = QLatin1String(candidate);
      break;
    }
  }
  const QString rest = Value.mid(op.size());
  const TLocateOptionSet plainOptions = Options & ~TLocateOptionSet(loNextLocate);
  if (op.isEmpty() || op == QLatin1String("=")) {
    return PlainMatch(text, rest, plainOptions);
  }
  // An unknown type gives no order to compare by, so such a field can match only with "=" or with
  // no operator.
  if (Field.FieldType() == dbtUnknown) {
    return false;
  }
  int result = 0;
  if (!CompareByType(Field.FieldType(), text, rest, result)) {
    return PlainMatch(text, rest, plainOptions);
  }
  if (op == QLatin1String("<>")) {
    return result != 0;
  }
  if (op == QLatin1String("<=")) {
    return result <= 0;
  }
  if (op == QLatin1String(">=")) {
    return result >= 0;
  }
  return op == QLatin1String("<") ? result < 0 : result > 0;
}

}  // namespace

// ---------------------------------------------------------------- searches

void TvxDBF::ReportProgress(const QString& Operation, int Progress, int& Last)
{
  // Reports only when the percentage changes, so a loop over 1000 records does not call the
  // handler 1000 times. Callers start Last at -1, which lets a first value of 0 through.
  if (Progress != Last && OnProgress) {
    OnProgress(this, Operation, Progress);
  }
  Last = Progress;
}

// Gives the field's bytes just as they stand in the record buffer, neither decoded nor trimmed.
// The buffer must already hold the wanted record, so `MakeIndex` seeks before each call.
QByteArray TvxDBF::StoredKey(int FieldIndex) const
{
  return FDBFBuffRec.mid(FieldOffset(FieldIndex), FDBFields.GetItem(FieldIndex)->FieldLength());
}

// Indexes are looked for in the table's own folder, whatever folder they were made in. An empty
// result means that the field has no usable index, and callers must check for it before touching a
// file.
QString TvxDBF::IndexPath(const TDBField& Field) const
{
  const QString name = Field.IndexName();
  return name.isEmpty() ? QString() : QFileInfo(FDBFName).absolutePath() + '/' + name;
}

// Uses the field's index file when there is one, and otherwise reads record by record. From counts
// only for the record scan, where a negative value means 0; with an index the whole index is
// searched. An unknown field, a closed table and an empty one all give -1.
qint32 TvxDBF::Search(const QString& Key, const QString& Value, qint32 From)
{
  if (!FDBFExist || !FDBFIsOpened || FDBFHeader.numRecs == 0) {
    return -1;
  }
  const int index = FDBFields.IndexOf(Key);
  if (index < 0) {
    return -1;
  }
  const TDBField& field = *FDBFields.GetItem(index);
  const QString path = IndexPath(field);
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    return SearchIndex(path, field, Value);
  }
  for (qint32 r = std::max(From, 0); r < RecordsCount(); ++r) {
    Seek(r);
    if (field.AsString().compare(Value, Qt::CaseInsensitive) == 0) {
      return r;
    }
  }
  return -1;
}

// Walks the index entries in their stored order. Without `OnFound` the first accepted entry ends
// the search and its record number is returned. With `OnFound` the search seeks each accepted
// record, calls the handler and goes on, so the handler receives the matches and the return value
// is -1.
qint32 TvxDBF::SearchIndex(const QString& Path, const TDBField& Field, const QString& Value)
{
  TDBFIndex index(Path, Field.FieldLength(), FCodePage);
  const TDBFIndexRead read = index.Read();
  if (read == irBadSize) {
    ReportError(QStringLiteral("Error of reading IDX \"%1\"").arg(Path));
    return -1;
  }
  if (read == irCannotOpen) {
    ReportError(QStringLiteral("Cannot open IDX \"%1\"").arg(Path));
    return -1;
  }
  const auto& entries = index.Entries();
  int last = -1;
  for (size_t n = 0; n < entries.size(); ++n) {
    const QString key = index.KeyText(entries[n].Key);
    bool accept = false;
    bool cancel = false;
    // An `OnQuery` handler replaces the built-in comparison altogether; an entry it leaves alone
    // is not accepted, as both flags start false.
    if (OnQuery) {
      OnQuery(this, Path, Value, key, accept, cancel);
    } else {
      accept = Value.compare(key, Qt::CaseInsensitive) == 0;
    }
    if (accept) {
      Seek(entries[n].Rec);
      if (!OnFound) {
        return entries[n].Rec;
      }
      OnFound(this);
    }
    // Cancelling reports 100 so that a progress display can finish. Otherwise three entries give
    // 33, 67 and 100. The cancel flag is looked at after acceptance, so an entry both accepted and
    // cancelled is still delivered.
    const int progress = cancel ? 100 : int(std::lround((n + 1) * 100.0 / entries.size()));
    ReportProgress(QStringLiteral("Search by key"), progress, last);
    if (cancel) {
      return -1;
    }
  }
  return -1;
}

// Finds the first record in which all the key fields pass, pairing names and values by position:
// "NAME;AGE" with "Smith;>=30" asks for both conditions. A value containing blanks must be in
// double quotes, or it splits into several.
bool TvxDBF::Locate(const QString& KeyFields, const QString& KeyValues, TLocateOptionSet Options)
{
  if (!FDBFIsOpened || FDBFHeader.numRecs == 0) {
    return false;
  }
  const QStringList names = SplitDelimited(KeyFields);
  const QStringList values = SplitDelimited(KeyValues);
  std::vector<const TDBField*> fields;
  for (const QString& name : names) {
    fields.push_back(FDBFields.GetItem(FieldForKey(name)));
  }
  // A further search goes on after the record the last one found.
  const qint32 start = (Options & loNextLocate) ? std::max(FDBFCurrRec + 1, 0) : 0;
  for (qint32 r = start; r < RecordsCount(); ++r) {
    Seek(r);
    bool all = true;
    for (size_t i = 0; i < fields.size() && all; ++i) {
      // A field with no value at its position is tested against empty text.
      all = FieldPasses(*fields[i], i < size_t(values.size()) ? values[int(i)] : QString(), Options);
    }
    if (all) {
      return true;
    }
  }
  // After a miss the cursor is not put back to where it was before the call.
  return false;
}

// ---------------------------------------------------------------- key indexes

void TvxDBF::MakeIndex(const QString& IdxName, const QString& Key, TFieldReq IdxType, TSortByIndex idxsorting)
{
  if (!FDBFIsOpened || FDBFHeader.numRecs == 0) {
    return;
  }
  int fieldIndex = -1;
  for (int i = 0; i < FDBFields.Count() && fieldIndex < 0; ++i) {
    // The name must match in case here, unlike in `IndexOf`; only blanks around Key are ignored.
    if (FDBFields.GetItem(i)->FieldName() == Key.trimmed()) {
      fieldIndex = i;
    }
  }
  if (fieldIndex < 0) {
    ReportError(QStringLiteral("Cannot create IDX"));
    return;
  }
  TDBField& field = *FDBFields.GetItem(fieldIndex);
  // The descriptor gets the bare file name, while the index itself is written to IdxName as given.
  // `IndexPath` later joins that name to the table's folder, so an index meant for `Search` has to
  // be made there.
  field.SetIndexName(QFileInfo(IdxName).fileName());
  field.SetIndexType(IdxType);
  field.SetIndexSort(idxsorting);

  // The loop below moves the cursor through the whole table, so the position is kept and sought
  // again before writing.
  const qint32 current = FDBFCurrRec;
  TDBFIndex index(IdxName, field.FieldLength(), FCodePage);
  int last = -1;
  for (qint32 r = 0; r < RecordsCount(); ++r) {
    Seek(r);
    const QByteArray key = StoredKey(fieldIndex);
    // For a unique index the first record with a key keeps it; later ones are reported and left
    // out, and the build goes on.
    if (IdxType == dbfUnique && index.HoldsKey(key)) {
      ReportError(QStringLiteral("Duplicate in Unique"));
    } else {
      index.Entries().push_back({r, key});
    }
    ReportProgress(QStringLiteral("Make index sort"), int(std::lround((r + 1) * 100.0 / RecordsCount())), last);
  }
  if (OnProgress) {
    OnProgress(this, QStringLiteral("Write indes sort"), last);
  }
  index.Sort(idxsorting, [this](QStringList& List) {
    if (OnAltSort) {
      OnAltSort(this, List);
    }
  });
  Seek(current);
  if (!index.Write()) {
    ReportError(QStringLiteral("Cannot create IDX"));
  }
}

bool TvxDBF::ReIndex()
{
  // The lock is tested before it is taken, so a table already marked is left alone. Once the lock
  // is held the result is true: errors within `MakeIndex` are reported but do not change it.
  if (IsMarked() || !Cover()) {
    return false;
  }
  const QString folder = QFileInfo(FDBFName).absolutePath() + '/';
  for (int i = 0; i < FDBFields.Count(); ++i) {
    const TDBField& field = *FDBFields.GetItem(i);
    if (!field.IndexName().isEmpty()) {
      MakeIndex(folder + field.IndexName(), field.FieldName(), dbfDuplicates, dbfAscending);
    }
  }
  UnCover();
  return true;
}

// Puts the record in the buffer into the index of each indexed field under number R, so the buffer
// must hold that record's new values. Does nothing and succeeds unless `StoreByIndex` is set.
bool TvxDBF::UpdateIndexes(qint32 R)
{
  if (!FDBFStoreByIndex) {
    return true;
  }
  // Every index is checked before any is written, so a refused key leaves
  // all of them as they were.
  std::vector<TDBFIndex> changed;
  for (int i = 0; i < FDBFields.Count(); ++i) {
    const TDBField& field = *FDBFields.GetItem(i);
    const QString path = IndexPath(field);
    if (path.isEmpty()) {
      continue;
    }
    TDBFIndex index(path, field.FieldLength(), FCodePage);
    // A missing index file is no error: the work then starts from an index that was not read. A
    // file that exists but cannot be read stops the update before anything is written.
    if (QFileInfo(path).isFile() && index.Read() != irOK) {
      ReportError(QStringLiteral("Cannot open IDX \"%1\"").arg(path));
      return false;
    }
    const QByteArray key = StoredKey(i);
    if (field.IndexType() == dbfUnique && index.HoldsKey(key, R)) {
      ReportWarn(QStringLiteral("Duplicate in Unique"));
      return false;
    }
    index.Put(R, key);
    index.Sort(field.IndexSort(), [this](QStringList& List) {
      if (OnAltSort) {
        OnAltSort(this, List);
      }
    });
    changed.push_back(std::move(index));
  }
  for (const TDBFIndex& index : changed) {
    // A failed write ends the loop, and the indexes written before it keep their new entry.
    if (!index.Write()) {
      ReportError(QStringLiteral("Cannot open IDX \"%1\"").arg(index.Path()));
      return false;
    }
  }
  return true;
}

// Takes record R out of the existing index files, whether or not `StoreByIndex` is set. An index
// that fails is reported and passed over, so the others are still updated.
void TvxDBF::RemoveIndexes(qint32 R)
{
  for (int i = 0; i < FDBFields.Count(); ++i) {
    const TDBField& field = *FDBFields.GetItem(i);
    const QString path = IndexPath(field);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
      continue;  // nothing indexed yet, so nothing to take out
    }
    TDBFIndex index(path, field.FieldLength(), FCodePage);
    if (index.Read() != irOK) {
      ReportError(QStringLiteral("Cannot open IDX \"%1\"").arg(path));
      continue;
    }
    index.Remove(R);
    if (!index.Write()) {
      ReportWarn(QStringLiteral("Cannot create IDX"));
    }
  }
}

void TvxDBF::RemoveIndex(const QString& Name)
{
  // Byte 28 is `mdxfile`: 4 bytes of version and date, 4 of record count, 6 for the three 16-bit
  // values, 2 single bytes and 12 of `network` come before it. The copy in memory changes only
  // after the write succeeds, so the two stay alike.
  if (!WriteAt(28, QByteArray(1, '\0'))) {
    ReportWarn(QStringLiteral("Cannot open table"));
    return;
  }
  FDBFHeader.mdxfile = 0;
  const QFileInfo info(Name);
  // Only the last suffix is replaced, so "a.b.idx" leads to "a.b.mdx". The result is not checked,
  // and a file that is not there causes no report.
  QFile::remove(info.path() + '/' + info.completeBaseName() + ".mdx");
}

// ---------------------------------------------------------------- memo store

QString TvxDBF::MemoFileName() const
{
  // The memo store lies beside the table under the same base name: "cust.v2.dbf" gives
  // "cust.v2.DBT". The capital letters of the suffix matter on file systems that tell case apart.
  const QFileInfo info(FDBFName);
  return info.path() + '/' + info.completeBaseName() + ".DBT";
}

qint32 TvxDBF::GetLastNoOfMemo()
{
  return TDBFMemoStore(MemoFileName()).LastNo();
}

bool TvxDBF::SaveMemo(qint32 No, const QString& FName)
{
  // A missing source file gives false without a report; only a failed append calls `ReportError`.
  if (!QFileInfo(FName).isFile()) {
    return false;
  }
  const TDBFMemoStore store(MemoFileName());
  // A No of -1 stands for the number that `LastNo` gives at this moment. The number used is not
  // returned, so a caller that has to keep it must get it from `GetLastNoOfMemo` first.
  if (store.Append(No == -1 ? store.LastNo() : No, FName) != mrOK) {
    ReportError(QStringLiteral("Error of memo opening"));
    return false;
  }
  return true;
}

bool TvxDBF::LoadMemo(qint32 No, QString& FName)
{
  const TDBFMemoResult result = TDBFMemoStore(MemoFileName()).Load(No, FName);
  // Only an I/O error is reported; any other failure shows just in the false result, so the caller
  // must check it.
  if (result == mrIOError) {
    ReportError(QStringLiteral("Error of memo opening"));
  }
  return result == mrOK;
}

bool TvxDBF::EraseMemo(qint32 No)
{
  const TDBFMemoResult result = TDBFMemoStore(MemoFileName()).Erase(No);
  if (result == mrIOError) {
    ReportError(QStringLiteral("Error of memo opening"));
  }
  return result == mrOK;
}
