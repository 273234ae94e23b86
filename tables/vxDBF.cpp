/*
 * Reads and writes dBASE tables: a 32-byte header, 32-byte field descriptors, then records of one
 * fixed length. The fields of a table share one record buffer, FDBFBuffRec: Seek fills it from the
 * file, field getters and setters read and patch slices of it through Load and InternalSave, and
 * Post sends it back as a new or changed record. Open must succeed before records are read or
 * written. Record writes and deletions run between Cover and UnCover, which set and clear a lock
 * byte in the file itself. CreateDB and PackDBF replace whole files through a temporary one.
 */
#include "tables/vxDBF.h"

#include "Utils/MessageBox.h"
#include "platform/CodePage.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char DeletedFlag = '*';
constexpr char LiveFlag = ' ';
constexpr char HeaderEnd = 0x0D;
constexpr char EndOfFile = 0x1A;
constexpr int LockByte = 14;
constexpr int CountByte = 4;
constexpr int DateByte = 1;
// A letter's position is its dbt type number, so "C" is 0 and "N" is 6; the order must stay in
// step with those constants.
constexpr char TypeLetters[] = "CDTFLMN";
// More descriptors than a 16-bit header length can hold.
constexpr int MaxFields = (65535 - 33) / 32;

QByteArray LittleEndian32(quint32 Value)
{
  QByteArray bytes(4, '\0');
  qToLittleEndian(Value, bytes.data());
  return bytes;
}

// A name as the descriptor stores it: trimmed, cut at its first ".", at most
// 11 characters, upper case.
QByteArray StoredName(const QString& Name)
{
  QString name = Name.trimmed();
  name = name.left(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
  return EncodeText8Cut(name.left(11).toUpper(), 11);
}

// A name of 11 or more bytes fills the array without a closing zero, which NameText allows for by
// stopping at the array's end.
void CopyName(const QByteArray& Name, char Padding, TCharrs11& Target)
{
  Target.fill(Padding);
  std::copy_n(Name.constData(), std::min<qsizetype>(Name.size(), 11), Target.begin());
}

QString NameText(const TCharrs11& Bytes)
{
  const auto end = std::find(Bytes.begin(), Bytes.end(), '\0');
  return DecodeText8(QByteArray(Bytes.data(), int(end - Bytes.begin()))).trimmed();
}

// An index name from a file is used only when it cannot leave the table's folder.
bool IsSafeIndexName(const QString& Name)
{
  if (Name.isEmpty()) {
    return false;
  }
  return std::all_of(Name.begin(), Name.end(), [](QChar C) {
    return (C.unicode() < 128 && C.isLetterOrNumber()) || C == '_' || C == '-' || C == '$';
  });
}

// Digits of Text from Start: the number, or -1 when a character is no digit.
int DigitsAt(const QString& Text, int Start, int Count)
{
  // A text too short for the requested part counts as unreadable. From "20240229", start 4 and
  // count 2 give 2; callers pass a -1 for month or hour on to QDate or QTime, which then is
  // invalid.
  if (Text.size() < Start + Count) {
    return -1;
  }
  int value = 0;
  for (int i = Start; i < Start + Count; ++i) {
    if (!Text[i].isDigit()) {
      return -1;
    }
    value = value * 10 + Text[i].digitValue();
  }
  return value;
}

// Takes a comma or a point as the decimal mark: "12,5" gives 12.5, while "1.234,5" becomes
// "1.234.5" and fails. On failure Value is 0.
bool ParseLooseFloat(const QString& Text, double& Value)
{
  QString text = Text.trimmed();
  text.replace(',', '.');
  bool ok = false;
  Value = text.toDouble(&ok);
  return ok && !text.isEmpty();
}

}  // namespace

// ---------------------------------------------------------------- header

TDBFHeader TDBFHeader::FromBytes(const QByteArray& Bytes)
{
  // Bytes must hold at least 32 bytes, since the fixed offsets below are read without a check;
  // ReadStructure tests the size first.
  const auto* b = reinterpret_cast<const uchar*>(Bytes.constData());
  TDBFHeader h;
  h.version = b[0];
  h.year = b[1];
  h.month = b[2];
  h.day = b[3];
  h.numRecs = qFromLittleEndian<quint32>(b + 4);
  h.headLen = qFromLittleEndian<quint16>(b + 8);
  h.recLen = qFromLittleEndian<quint16>(b + 10);
  h.nets = qFromLittleEndian<quint16>(b + 12);
  h.transaction = b[14];
  h.encrypted = b[15];
  std::copy_n(b + 16, 12, h.network.begin());
  h.mdxfile = b[28];
  h.LangDrv = b[29];
  h.labeled = qFromLittleEndian<quint16>(b + 30);
  return h;
}

QByteArray TDBFHeader::ToBytes() const
{
  QByteArray bytes(Size, '\0');
  auto* b = reinterpret_cast<uchar*>(bytes.data());
  b[0] = version;
  b[1] = year;
  b[2] = month;
  b[3] = day;
  qToLittleEndian(numRecs, b + 4);
  qToLittleEndian(headLen, b + 8);
  qToLittleEndian(recLen, b + 10);
  qToLittleEndian(nets, b + 12);
  b[14] = transaction;
  b[15] = encrypted;
  std::copy_n(network.begin(), 12, b + 16);
  b[28] = mdxfile;
  b[29] = LangDrv;
  qToLittleEndian(labeled, b + 30);
  return bytes;
}

void TDBFHeader::StampToday()
{
  // Years since 1900, as dBASE and every other reader count them.
  const QDate today = QDate::currentDate();
  year = quint8(today.year() - 1900);
  month = quint8(today.month());
  day = quint8(today.day());
}

TDBFieldRec TDBFieldRec::FromBytes(const QByteArray& Bytes)
{
  const auto* b = reinterpret_cast<const uchar*>(Bytes.constData());
  TDBFieldRec r;
  std::copy_n(Bytes.constData(), 11, r.Name.begin());
  r.what = char(b[11]);
  r.Data = qFromLittleEndian<quint32>(b + 12);
  r.len = b[16];
  r.places = b[17];
  r.dfIdent = b[18];
  r.idxtyp = b[19];
  r.idxsrt = b[20];
  std::copy_n(Bytes.constData() + 21, 11, r.idx.begin());
  return r;
}

QByteArray TDBFieldRec::ToBytes() const
{
  QByteArray bytes(Size, '\0');
  auto* b = reinterpret_cast<uchar*>(bytes.data());
  std::copy_n(Name.begin(), 11, bytes.data());
  b[11] = uchar(what);
  qToLittleEndian(Data, b + 12);
  b[16] = len;
  b[17] = places;
  b[18] = dfIdent;
  b[19] = idxtyp;
  b[20] = idxsrt;
  std::copy_n(idx.begin(), 11, bytes.data() + 21);
  return bytes;
}

// ---------------------------------------------------------------- TDBField

TDBField::TDBField(TDBFields* Collection) : FOwner(Collection) {}

// The owner is not copied, so the field goes on reading and writing its own collection's table.
void TDBField::Assign(const TDBField& Source)
{
  FDBFieldRec = Source.FDBFieldRec;
  FDisplayName = Source.FDisplayName;
}

void TDBField::Clear()
{
  FDBFieldRec = TDBFieldRec();
}

QString TDBField::FieldName() const
{
  return NameText(FDBFieldRec.Name);
}

void TDBField::SetFieldName(const QString& Name)
{
  // Zero padding, as dBASE stores names: readers that cut at the first zero
  // would otherwise keep the blanks as part of the name.
  CopyName(StoredName(Name), '\0', FDBFieldRec.Name);
}

int TDBField::FieldType() const
{
  // strchr also finds the string's closing zero, so a descriptor with a zero type byte needs the
  // extra test to count as unknown.
  const char* found = std::strchr(TypeLetters, FDBFieldRec.what);
  return (found && FDBFieldRec.what != '\0') ? int(found - TypeLetters) : dbtUnknown;
}

void TDBField::SetFieldType(int Type)
{
  if (Type >= 0 && Type < dbtUnknown) {
    FDBFieldRec.what = TypeLetters[Type];
  }
}

QString TDBField::IndexName() const
{
  const QString name = NameText(FDBFieldRec.idx);
  return IsSafeIndexName(name) ? name + ".IDX" : QString();
}

void TDBField::SetIndexName(const QString& Name)
{
  CopyName(StoredName(Name), ' ', FDBFieldRec.idx);
}

QString TDBField::DisplayName() const
{
  return FDisplayName.isEmpty() ? QStringLiteral("TDBField") : FDisplayName;
}

TvxDBF* TDBField::Table() const
{
  return FOwner ? FOwner->Owner() : nullptr;
}

// The value comes from the shared record buffer, so the same field object follows each Seek that
// loads a record. The lookup is by name: of two fields with one name, the first is read.
QString TDBField::RawText() const
{
  TvxDBF* table = Table();
  return table ? table->Load(FieldName()) : QString();
}

// Changes the record buffer alone; nothing reaches the file until Post or Write. A field without a
// table drops the value.
void TDBField::Store(const QString& Text) const
{
  if (TvxDBF* table = Table()) {
    table->InternalSave(FieldName(), Text);
  }
}

void TDBField::StoreNumber(double Value, int Decimals) const
{
  // dBASE numbers always use "." whatever the user's locale: other programs
  // read these files.
  Store(QString::number(Value, 'f', Decimals).rightJustified(FieldLength()));
}

QString TDBField::AsString() const
{
  return RawText();
}

void TDBField::SetAsString(const QString& Value)
{
  Store(Value);
}

bool TDBField::AsBoolean() const
{
  return RawText().toUpper() == QLatin1String("T");
}

void TDBField::SetAsBoolean(bool Value)
{
  if (FieldType() == dbtLogical) {
    Store(Value ? QStringLiteral("T") : QStringLiteral("F"));
  }
}

// Blank or non-integer text gives 0, so "12.5" in a number field reads as 0 here, while AsFloat
// gives 12.5.
qint64 TDBField::AsInteger() const
{
  bool ok = false;
  const qint64 value = RawText().toLongLong(&ok);
  return ok ? value : 0;
}

void TDBField::SetAsInteger(qint64 Value)
{
  const int type = FieldType();
  if (type == dbtString || type == dbtNumber) {
    Store(QString::number(Value).rightJustified(FieldLength()));
  } else if (type == dbtFloat) {
    SetAsFloat(double(Value));
  }
}

double TDBField::AsFloat() const
{
  // N fields with decimals hold fractions too, so both numeric kinds read.
  const int type = FieldType();
  double value = 0;
  if ((type != dbtFloat && type != dbtNumber) || IsNull() || !ParseLooseFloat(RawText(), value)) {
    return 0;
  }
  return value;
}

void TDBField::SetAsFloat(double Value)
{
  const int type = FieldType();
  if (type == dbtString || type == dbtFloat) {
    StoreNumber(Value, Places());
  }
}

// Unlike AsFloat, it throws EDBFError on blank or non-numeric text and ignores the field type. The
// result is rounded to four decimals: 1.23456 becomes 12345.6, then 12346, then 1.2346.
double TDBField::AsCurrency() const
{
  const QString text = RawText();
  double value = 0;
  if (!ParseLooseFloat(text, value)) {
    throw EDBFError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  }
  return std::round(value * 10000.0) / 10000.0;
}

void TDBField::SetAsCurrency(double Value)
{
  const int type = FieldType();
  if (type == dbtString || type == dbtFloat || type == dbtNumber) {
    StoreNumber(Value, Places());
  }
}

QDate TDBField::AsDate() const
{
  if (FieldType() != dbtDate || IsNull()) {
    return {};
  }
  const QString text = RawText();
  return QDate(DigitsAt(text, 0, 4), DigitsAt(text, 4, 2), DigitsAt(text, 6, 2));
}

void TDBField::SetAsDate(const QDate& Value)
{
  const int type = FieldType();
  if (type == dbtString || type == dbtDate) {
    Store(Value.isValid() ? Value.toString(QStringLiteral("yyyyMMdd")) : QString());
  }
}

QTime TDBField::AsTime() const
{
  if (FieldType() != dbtTime || IsNull()) {
    return {};
  }
  const QString text = RawText();
  return QTime(DigitsAt(text, 0, 2), DigitsAt(text, 2, 2), DigitsAt(text, 4, 2));
}

void TDBField::SetAsTime(const QTime& Value)
{
  const int type = FieldType();
  if (type == dbtString || type == dbtTime) {
    Store(Value.isValid() ? Value.toString(QStringLiteral("hhmmss")) : QString());
  }
}

// A memo field holds a block number, not the memo itself. For block 12 LoadMemo is given Folder/12
// as the file name, and the name is returned when it succeeds. Type B is tested by its letter
// because FieldType has no number for it.
QString TDBField::MemoToFile(const QString& Folder) const
{
  TvxDBF* table = Table();
  const bool memoKind = FieldType() == dbtMemo || FDBFieldRec.what == 'B';
  bool ok = false;
  const int block = RawText().toInt(&ok);
  if (!table || !memoKind || IsNull() || !ok || block < 0 || Folder.isEmpty()) {
    return {};
  }
  QString name = Folder + '/' + QString::number(block);
  return table->LoadMemo(block, name) ? name : QString();
}

bool TDBField::SetAsMemo(const QString& FileName)
{
  TvxDBF* table = Table();
  if (!table || FieldType() != dbtMemo) {
    return false;
  }
  // The memo is saved before the field is touched, so a failed save leaves the old block number in
  // the record. The new number still needs a Post.
  const qint32 block = table->GetLastNoOfMemo();
  if (!table->SaveMemo(block, FileName)) {
    return false;
  }
  Store(QString::number(block));
  return true;
}

bool TDBField::IsNull() const
{
  // RawText is already trimmed, so a field of blanks is empty here; a date of eight zeros also
  // counts as no date.
  const QString text = RawText();
  return text.isEmpty() || (FieldType() == dbtDate && text == QLatin1String("00000000"));
}

bool TDBField::BeginString(const QString& Prm) const
{
  const QString text = RawText();
  return !Prm.isEmpty() && text.size() >= Prm.size() && text.left(Prm.size()).compare(Prm, Qt::CaseInsensitive) == 0;
}

bool TDBField::EndingString(const QString& Prm) const
{
  const QString text = RawText();
  return !Prm.isEmpty() && text.size() >= Prm.size() && text.right(Prm.size()).compare(Prm, Qt::CaseInsensitive) == 0;
}

bool TDBField::ContainString(const QString& Prm) const
{
  return RawText().contains(Prm);
}

// ---------------------------------------------------------------- TDBFields

TDBField* TDBFields::Add()
{
  // The collection owns the field; the returned pointer survives later additions, because the
  // vector moves only the owning pointers, but dies with RemoveField.
  FItems.push_back(std::make_unique<TDBField>(this));
  return FItems.back().get();
}

TDBField* TDBFields::CreateField(const QString& FieldName)
{
  TDBField* field = Add();
  field->SetFieldName(FieldName);
  return field;
}

int TDBFields::IndexOf(const QString& AName) const
{
  for (int i = 0; i < Count(); ++i) {
    if (FItems[i]->FieldName().compare(AName, Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

TDBField* TDBFields::FindByName(const QString& Value) const
{
  const int index = IndexOf(Value);
  return index < 0 ? nullptr : FItems[index].get();
}

// An unknown name is ignored, where SetItem throws on a bad index. Assign copies the descriptor,
// so the field takes over Value's name and width as well.
void TDBFields::SetFieldValue(const QString& FieldName, const TDBField& Value)
{
  if (TDBField* field = FindByName(FieldName)) {
    field->Assign(Value);
  }
}

TDBField* TDBFields::GetItem(int Index) const
{
  if (Index < 0 || Index >= Count()) {
    throw EDBFError(QStringLiteral("No item found"));
  }
  return FItems[Index].get();
}

void TDBFields::SetItem(int Index, const TDBField& Value)
{
  GetItem(Index)->Assign(Value);
}

// Compares names and texts position by position without regard to letter case. The texts come from
// each side's current record, so the result can change as either table moves; types and lengths
// are not compared.
bool TDBFields::IsEqual(const TDBFields& Value) const
{
  if (Count() != Value.Count()) {
    return false;
  }
  for (int i = 0; i < Count(); ++i) {
    const TDBField& mine = *FItems[i];
    const TDBField& theirs = *Value.FItems[i];
    if (mine.FieldName().compare(theirs.FieldName(), Qt::CaseInsensitive) != 0 ||
        mine.AsString().compare(theirs.AsString(), Qt::CaseInsensitive) != 0) {
      return false;
    }
  }
  return true;
}

void TDBFields::RemoveField(TDBField* Value)
{
  std::erase_if(FItems, [Value](const std::unique_ptr<TDBField>& Item) { return Item.get() == Value; });
}

// ---------------------------------------------------------------- TvxDBF: state

TvxDBF::TvxDBF() : FDBFields(this) {}

TvxDBF::~TvxDBF()
{
  Close();
}

// Open relies on the existence flag taken here, so a file that appears later is not noticed until
// the name is set again; CreateDB and PackDBF refresh the flag themselves.
void TvxDBF::SetFileName(const QString& Name)
{
  Close();
  FDBFName = Name;
  if (OnAsSigned) {
    OnAsSigned(this, FDBFName);
  }
  // The path stays as given: file systems here are case-sensitive.
  FDBFExist = QFileInfo(FDBFName).isFile();
}

void TvxDBF::ReportError(const QString& Message)
{
  if (OnError) {
    OnError(this, Message);
  } else {
    MSG(Message, QStringLiteral("Error"), mbOK | mbIconError);
  }
}

void TvxDBF::ReportWarn(const QString& Message)
{
  if (OnWarn) {
    OnWarn(this, Message);
  } else {
    MSG(Message, QStringLiteral("Warning"), mbOK | mbIconWarning);
  }
}

bool TvxDBF::Open()
{
  Close();
  if (!FDBFExist) {
    return false;
  }
  QString given;
  if (OnPassword) {
    OnPassword(this, given);
  }
  // An empty FDBFPassword turns the check off; otherwise the text given by OnPassword must match
  // exactly, and without a handler it stays empty and fails.
  if (!FDBFPassword.isEmpty() && FDBFPassword != given) {
    ReportError(QStringLiteral("No password match"));
    return false;
  }
  // Reading never changes the file: it opens for writing only when a write comes.
  FDBFHandle.setFileName(FDBFName);
  if (!FDBFHandle.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    ReportError(QStringLiteral("Cannot open DBF file"));
    return false;
  }
  if (!ReadStructure()) {
    FDBFHandle.close();
    return false;
  }
  // The flag must be set before Seek, which does nothing on a closed table. With no records,
  // Seek(0) leaves the blank buffer from ReadStructure.
  FDBFIsOpened = true;
  FModified = false;
  Seek(0);
  if (OnOpened) {
    OnOpened(this, true);
  }
  return true;
}

// Reads the header and the descriptors, checking every declared length against
// the others and the file size; reports a damaged file and gives false.
bool TvxDBF::ReadStructure()
{
  const auto damaged = [this](const QString& Reason) {
    ReportError(QStringLiteral("Cannot open DBF file") + "\n" + FDBFName + ": " + Reason);
    return false;
  };
  const QByteArray headerBytes = FDBFHandle.read(TDBFHeader::Size);
  if (headerBytes.size() != TDBFHeader::Size) {
    return damaged(QStringLiteral("the file is shorter than a table header"));
  }
  FDBFHeader = TDBFHeader::FromBytes(headerBytes);
  // The smallest header is 33 bytes, the fixed part and the end mark; this also keeps the
  // subtraction below positive.
  if (FDBFHeader.headLen < TDBFHeader::Size + 1 || FDBFHeader.headLen > FDBFHandle.size()) {
    return damaged(QStringLiteral("the header length does not fit the file"));
  }
  const QByteArray area = FDBFHandle.read(FDBFHeader.headLen - TDBFHeader::Size);
  FDBFields.Clear();
  // Descriptors run in steps of 32 bytes until the 0x0D mark or the end of the area; bytes behind
  // the mark are skipped.
  for (int pos = 0; pos < area.size() && area[pos] != HeaderEnd; pos += TDBFieldRec::Size) {
    if (pos + TDBFieldRec::Size > area.size()) {
      return damaged(QStringLiteral("the field descriptors run past the header"));
    }
    FDBFields.Add()->SetRec(TDBFieldRec::FromBytes(area.mid(pos, TDBFieldRec::Size)));
  }
  FDBFCountItems = FDBFields.Count();
  if (FDBFCountItems == 0) {
    return damaged(QStringLiteral("the table has no fields"));
  }
  const QString structure = CheckedStructure(FDBFHandle.size());
  if (!structure.isEmpty()) {
    return damaged(structure);
  }
  FCodePage = TDBFCodePage(FDBFHeader.LangDrv);
  FDBFBuffRec = QByteArray(FDBFHeader.recLen, LiveFlag);
  return true;
}

// Why the record layout cannot be read, or empty when it can.
QString TvxDBF::CheckedStructure(qint64 FileSize) const
{
  // The first byte of a record is its deletion flag, so fields of 10 and 8 bytes need a record
  // length of at least 19; a longer one is accepted.
  int width = 1;
  for (int i = 0; i < FDBFields.Count(); ++i) {
    width += FDBFields.GetItem(i)->FieldLength();
  }
  if (FDBFHeader.recLen < width) {
    return QStringLiteral("the record length is shorter than its fields");
  }
  // Computed in 64 bits because count times length can pass the 32-bit range. A header of 65 bytes
  // and 3 records of 20 need 125 bytes; the end mark is not required.
  const qint64 end = qint64(FDBFHeader.headLen) + qint64(FDBFHeader.numRecs) * FDBFHeader.recLen;
  if (end > FileSize) {
    return QStringLiteral("the file is shorter than its records");
  }
  return {};
}

void TvxDBF::Close()
{
  if (!FDBFIsOpened) {
    return;
  }
  FDBFHandle.seek(FDBFHandle.size() - 1);
  const bool hasEndMark = FDBFHandle.read(1) == QByteArray(1, EndOfFile);
  if (!hasEndMark) {
    if (FDBFReadOnly || IsMarked()) {
      ReportError(QStringLiteral("Missing EOF mark"));
    } else if (FModified || FDBFSaveOnClose) {
      // Only a table this component wrote to, or was asked to save, is mended.
      if (FDBFSaveOnClose && FDBFCurrRec >= 0 && FDBFCurrRec < RecordsCount()) {
        Write(FDBFCurrRec);
      }
      if (MakeWritable()) {
        WriteAt(FDBFHandle.size(), QByteArray(1, EndOfFile));
      }
    }
  }
  FDBFHandle.close();
  // OnClosed sees the table as closed, yet the record buffer is cleared after it, so the handler
  // can still read the last values.
  FDBFIsOpened = false;
  FModified = false;
  if (OnClosed) {
    OnClosed(this);
  }
  FDBFBuffRec.clear();
}

// ---------------------------------------------------------------- TvxDBF: writing

bool TvxDBF::CanWrite() const
{
  return !FDBFReadOnly && FDBFExist && FDBFIsOpened;
}

// Reopens the table for writing the first time something is written.
bool TvxDBF::MakeWritable()
{
  if (FDBFReadOnly || !FDBFIsOpened) {
    return false;
  }
  if (FDBFHandle.openMode() & QIODevice::WriteOnly) {
    return true;
  }
  // An open QFile cannot change its mode, so it is closed and opened again. When write access is
  // refused, the read-only open keeps the table readable. The file position is lost, so writers
  // seek afterwards.
  FDBFHandle.close();
  if (FDBFHandle.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    return true;
  }
  FDBFHandle.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  return false;
}

bool TvxDBF::WriteAt(qint64 Position, const QByteArray& Bytes)
{
  if (!MakeWritable() || !FDBFHandle.seek(Position)) {
    return false;
  }
  // Set before the write, so that even a partial write lets Close add a missing end mark.
  FModified = true;
  return FDBFHandle.write(Bytes) == Bytes.size();
}

// Writes the date stamp and the record count of the in-memory header.
bool TvxDBF::WriteHeaderBytes()
{
  FDBFHeader.StampToday();
  const QByteArray header = FDBFHeader.ToBytes();
  // Just bytes 1 to 7 are written, which leaves the lock byte and the rest of the header on disk
  // as they are.
  return WriteAt(DateByte, header.mid(DateByte, 3)) && WriteAt(CountByte, header.mid(CountByte, 4));
}

// With a header of 65 bytes and records of 20, record 2 starts at byte 105; numbering starts at 0.
qint64 TvxDBF::RecordPosition(qint32 R) const
{
  return qint64(FDBFHeader.headLen) + qint64(R) * FDBFHeader.recLen;
}

// Reads the byte from the file, not from FDBFHeader, so a lock set by another program is seen. It
// moves the file position; callers must seek again.
bool TvxDBF::IsMarked()
{
  if (!FDBFIsOpened || !FDBFHandle.seek(LockByte)) {
    return false;
  }
  return FDBFHandle.read(1) == QByteArray(1, '\1');
}

// Sets the lock for one write or deletion. After a true result the caller must reach UnCover on
// each path, or the byte stays set and later writes report busy.
bool TvxDBF::Cover()
{
  if (IsMarked()) {
    return false;
  }
  if (!WriteAt(LockByte, QByteArray(1, '\1'))) {
    ReportWarn(QStringLiteral("File too remote"));
    return false;
  }
  FDBFHeader.transaction = 1;
  return true;
}

void TvxDBF::UnCover()
{
  if (!IsMarked()) {
    return;
  }
  if (!WriteAt(LockByte, QByteArray(1, '\0'))) {
    ReportWarn(QStringLiteral("File too remote"));
    return;
  }
  FDBFHeader.transaction = 0;
}

void TvxDBF::IncNumRec()
{
  if (FDBFHandle.seek(CountByte)) {
    const QByteArray count = FDBFHandle.read(4);
    if (count.size() == 4) {
      FDBFHeader.numRecs = qFromLittleEndian<quint32>(count.constData());
    }
  }
  ++FDBFHeader.numRecs;
  WriteAt(CountByte, LittleEndian32(FDBFHeader.numRecs));
}

// Writes the current buffer as record R, whichever record it was loaded from. dbfBusy means the
// lock byte was already set; dbfError covers a bad number, a read-only table and a failed or
// cancelled write.
TStatusWrite TvxDBF::Write(qint32 R)
{
  if (!CanWrite() || R < 0 || R >= RecordsCount()) {
    return dbfError;
  }
  if (IsMarked()) {
    return dbfBusy;
  }
  if (!Cover()) {
    return dbfError;
  }
  const TStatusWrite status = WriteRecordAndIndexes(R) ? dbfOK : dbfError;
  UnCover();
  return status;
}

// The body of a write under the lock: change handler, indexes, the record and
// the date stamp. Gives false when cancelled, refused or failed.
bool TvxDBF::WriteRecordAndIndexes(qint32 R)
{
  FDBFCurrRec = R;
  bool cancel = false;
  if (OnChange) {
    OnChange(this, cancel);
  }
  // Indexes come before the record: when their update is refused, the record on disk stays
  // unchanged.
  if (cancel || !UpdateIndexes(R)) {
    return false;
  }
  // Writing a record also makes a deleted record live again.
  FDBFBuffRec[0] = LiveFlag;
  const bool written = WriteAt(RecordPosition(R), FDBFBuffRec) && WriteHeaderBytes();
  if (!written) {
    ReportError(QStringLiteral("Error writing table"));
  }
  if (OnChanged) {
    OnChanged(this);
  }
  return written;
}

void TvxDBF::InternalAppend()
{
  if (!CanWrite() || IsMarked() || !Cover()) {
    return;
  }
  if (OnActualize) {
    OnActualize(this, dbfNew);
  }
  // Another writer may have appended since this table was opened.
  const quint32 before = FDBFHeader.numRecs;
  if (FDBFHandle.seek(CountByte)) {
    const QByteArray count = FDBFHandle.read(4);
    const quint32 fileCount = count.size() == 4 ? qFromLittleEndian<quint32>(count.constData()) : before;
    // The count from the file is accepted only when its records fit the file's size; otherwise the
    // count in memory stands.
    if (RecordPosition(qint32(fileCount)) <= FDBFHandle.size()) {
      FDBFHeader.numRecs = fileCount;
    }
  }
  // Numbers start at 0, so with 3 records the new one is number 3. The count in memory goes up
  // before the write because WriteRecordAndIndexes stores it together with the date.
  const qint32 added = qint32(FDBFHeader.numRecs);
  ++FDBFHeader.numRecs;
  // The record and its end mark go first, the count last: a failure in between
  // leaves a table that still reads.
  if (!WriteRecordAndIndexes(added)) {
    FDBFHeader.numRecs = added;
  } else if (!WriteAt(RecordPosition(added + 1), QByteArray(1, EndOfFile)) || !WriteHeaderBytes()) {
    ReportError(QStringLiteral("Cannot add new item"));
  } else {
    Seek(added);
    if (OnAdded) {
      OnAdded(this);
    }
  }
  UnCover();
}

// Marks the record with "*" in its first byte; its data stays in the file until PackDBF. Writing
// the record again revives it. The result is dbfCancel when OnDelete clears the confirmation.
TStatusWrite TvxDBF::Delete(qint32 R)
{
  if (!CanWrite() || R < 0 || R >= RecordsCount()) {
    return dbfError;
  }
  if (IsMarked()) {
    return dbfBusy;
  }
  if (!Cover()) {
    return dbfError;
  }
  bool confirm = true;
  if (OnDelete) {
    OnDelete(this, confirm);
  }
  TStatusWrite status = dbfCancel;
  if (confirm) {
    status = dbfOK;
    if (!WriteAt(RecordPosition(R), QByteArray(1, DeletedFlag)) || !WriteHeaderBytes()) {
      ReportError(QStringLiteral("Cannot delete item"));
      status = dbfError;
    } else if (R == FDBFCurrRec && !FDBFBuffRec.isEmpty()) {
      FDBFBuffRec[0] = DeletedFlag;
    }
    RemoveIndexes(R);
  }
  if (OnDeleted) {
    OnDeleted(this);
  }
  UnCover();
  return status;
}

// Position -1 means a new record: Seek(-1) selects it without changing the buffer, so the fields
// can be filled and then appended. GotoPrev from record 0 leads there too.
void TvxDBF::Post()
{
  if (FDBFCurrRec == -1) {
    InternalAppend();
  } else {
    Update(FDBFCurrRec);
  }
}

void TvxDBF::Update(qint32 R)
{
  if (OnActualize) {
    OnActualize(this, dbfUpdate);
  }
  const qint32 current = FDBFCurrRec;
  Write(current);
  Seek(current);
}

void TvxDBF::Cancel()
{
  // Blanks the whole buffer, flag byte included, rather than reading the record again; the
  // position stays, and Seek brings the stored values back.
  FDBFBuffRec.fill(LiveFlag);
}

// ---------------------------------------------------------------- TvxDBF: cursor and fields

void TvxDBF::Seek(qint32 R)
{
  if (!FDBFExist || !FDBFIsOpened) {
    return;
  }
  // The position is taken even when R is out of range; the buffer then keeps the bytes it held
  // before, and OnLoaded does not run.
  FDBFCurrRec = R;
  if (R < 0 || R >= RecordsCount() || !FDBFHandle.seek(RecordPosition(R))) {
    return;
  }
  const QByteArray record = FDBFHandle.read(FDBFHeader.recLen);
  if (record.size() == FDBFHeader.recLen) {
    FDBFBuffRec = record;
    if (OnLoaded) {
      OnLoaded(this);
    }
  }
}

void TvxDBF::Navigate(qint32 R)
{
  Seek(R);
  if (OnNavigate) {
    OnNavigate(this, R);
  }
}

void TvxDBF::GotoStart()
{
  Navigate(0);
}

void TvxDBF::GotoEnd()
{
  Navigate(RecordsCount() - 1);
}

void TvxDBF::GotoNext()
{
  Navigate(FDBFCurrRec + 1);
}

void TvxDBF::GotoPrev()
{
  Navigate(FDBFCurrRec - 1);
}

// Offset 0 is the deletion flag, so after fields of 10 and 8 bytes the third starts at 19.
int TvxDBF::FieldOffset(int Index) const
{
  int offset = 1;
  for (int i = 0; i < Index; ++i) {
    offset += FDBFields.GetItem(i)->FieldLength();
  }
  return offset;
}

// Field names are matched without regard to letter case: other writers store
// them in lower case too.
int TvxDBF::FieldForKey(const QString& Key) const
{
  const int index = FDBFields.IndexOf(Key.trimmed());
  if (index < 0) {
    throw EDBFError(QStringLiteral("No item found"));
  }
  return index;
}

void TvxDBF::InternalLoad(const QString& Key, QString& Rec)
{
  const int index = FieldForKey(Key);
  Rec = FCodePage.Decode(FDBFBuffRec.mid(FieldOffset(index), FDBFields.GetItem(index)->FieldLength()));
}

QString TvxDBF::Load(const QString& Key)
{
  QString text;
  InternalLoad(Key.trimmed(), text);
  return text.trimmed();
}

// Numbers and memo block numbers are padded on the left, other types on the right: "42" in a
// numeric field of 6 bytes gets four blanks in front. Encode must not return more bytes than the
// width it is given.
QByteArray TvxDBF::EncodeField(const TDBField& Field, const QString& Text) const
{
  const int width = Field.FieldLength();
  QByteArray bytes = FCodePage.Encode(Text, width);
  const QByteArray blanks(width - bytes.size(), ' ');
  const int type = Field.FieldType();
  const bool rightAligned = type == dbtFloat || type == dbtMemo || type == dbtNumber;
  return rightAligned ? blanks + bytes : bytes + blanks;
}

void TvxDBF::InternalSave(const QString& Key, const QString& Rec)
{
  const int index = FieldForKey(Key);
  const TDBField& field = *FDBFields.GetItem(index);
  const int offset = FieldOffset(index);
  if (offset + field.FieldLength() > FDBFBuffRec.size()) {
    return;  // a field defined after the table was opened has no place in the record
  }
  FDBFBuffRec.replace(offset, field.FieldLength(), EncodeField(field, Rec));
}

QString TvxDBF::GetVersion() const
{
  switch (FDBFHeader.version) {
    case 2:
    case 251:
      return QStringLiteral("FoxBASE");
    case 3:
      return QStringLiteral("FoxBASE+/Dbase III plus, no memo");
    case 48:
      return QStringLiteral("Visual FoxPro");
    case 49:
      return QStringLiteral("Visual FoxPro, autoincrement enabled");
    case 50:
      return QStringLiteral("Visual FoxPro with field type Varchar or Varbinary");
    case 67:
      return QStringLiteral("dBASE IV SQL table files, no memo");
    case 99:
      return QStringLiteral("dBASE IV SQL system files, no memo");
    case 131:
      return QStringLiteral("FoxBASE+/dBASE III PLUS, with memo");
    case 139:
      return QStringLiteral("dBASE IV with memo");
    case 203:
      return QStringLiteral("dBASE IV SQL table files, with memo");
    case 229:
      return QStringLiteral("HiPer-Six format with SMT memo file");
    case 245:
      return QStringLiteral("FoxPro 2.x (or earlier) with memo");
    default:
      return {};
  }
}

// Reports and returns null where TDBFields::GetItem would throw. FDBFCountItems is set when the
// structure is read, so fields added afterwards are out of reach here.
TDBField* TvxDBF::GetField(int Index)
{
  if (Index < 0 || Index >= FDBFCountItems || Index >= FDBFields.Count()) {
    ReportError(QStringLiteral("Field with number %1 not present").arg(Index));
    return nullptr;
  }
  return FDBFields.GetItem(Index);
}

TDBField* TvxDBF::GetFieldByName(const QString& Key)
{
  TDBField* field = FDBFields.FindByName(Key);
  if (!field) {
    ReportError(QStringLiteral("Bad field definition"));
  }
  return field;
}

TDBField* TvxDBF::Explore(const QString& Key) const
{
  if (!FDBFIsOpened || FDBFHeader.numRecs == 0) {
    return nullptr;
  }
  return FDBFields.FindByName(Key.trimmed());
}

// ---------------------------------------------------------------- TvxDBF: creating and packing

bool TvxDBF::MakeField(int posit, const QString& iname, char iFldType, int ilen, int iplaces, const QString& idxnme,
                       TFieldReq iUnique, TSortByIndex iSorting)
{
  const char type = char(QChar::toUpper(ushort(uchar(iFldType))));
  const bool needsWidth = type == 'C' || type == 'F' || type == 'N';
  // Length and places must fit one byte each in the descriptor. C, F and N need a positive length;
  // the switch below gives D, T, L and M fixed ones.
  if (iname.trimmed().isEmpty() || (needsWidth && ilen <= 0) || ilen > 255 || iplaces < 0 || iplaces > 255) {
    ReportError(QStringLiteral("Bad field definition"));
    return false;
  }
  int width = ilen;
  switch (type) {
    case 'D':
      width = 8;
      break;
    case 'T':
      width = 6;
      break;
    case 'L':
      width = 1;
      break;
    case 'M':
      width = 10;
      break;
    default:
      break;
  }
  TDBField* field = FDBFields.CreateField(iname);
  TDBFieldRec rec = field->Rec();
  rec.what = type;
  rec.len = quint8(width);
  rec.places = type == 'F' ? quint8(iplaces) : 0;
  field->SetRec(rec);
  field->SetIndexName(idxnme);
  field->SetIndexSort(iSorting);
  field->SetIndexType(iUnique);
  return true;
}

// Asks OnMakeFields for one field per call until it sets the position to -1; MaxFields ends the
// loop if it never does. Unlike in MakeField, lengths are taken as given, so the handler must
// supply 8 for a date, for example.
void TvxDBF::CreateFieldsFromHandler()
{
  for (int posit = 0; posit < MaxFields; ++posit) {
    TCharrs11 name{};
    TCharrs11 idxName{};
    char what = 0;
    quint8 len = 0;
    quint8 places = 0;
    TFieldReq req = dbfDuplicates;
    TSortByIndex sort = dbfAscending;
    int position = posit;
    OnMakeFields(this, position, name, what, len, places, idxName, req, sort);
    if (position == -1) {
      return;
    }
    TDBField* field = FDBFields.CreateField(NameText(name));
    TDBFieldRec rec = field->Rec();
    rec.what = char(QChar::toUpper(ushort(uchar(what))));
    rec.len = len;
    rec.places = places;
    field->SetRec(rec);
    field->SetIndexName(NameText(idxName));
    field->SetIndexType(req);
    field->SetIndexSort(sort);
  }
}

void TvxDBF::CreateDB(const QString& fname)
{
  Close();
  if (FDBFields.Count() == 0 && OnMakeFields) {
    CreateFieldsFromHandler();
  }
  int recLen = 1;
  for (int i = 0; i < FDBFields.Count(); ++i) {
    recLen += FDBFields.GetItem(i)->FieldLength();
  }
  const int fields = FDBFields.Count();
  if (fields == 0 || fields > MaxFields || recLen > 65535) {
    ReportError(QStringLiteral("Cannot create new DBF file"));
    return;
  }
  TDBFHeader header;
  header.version = 3;
  header.StampToday();
  // 32 bytes of header, 32 per field and 1 end mark: 2 fields give 97. MaxFields keeps the sum
  // within 16 bits, at most 32 * 2046 + 33 = 65505.
  header.headLen = quint16(32 * fields + 33);
  header.recLen = quint16(recLen);
  header.LangDrv = FLanguageDriver;
  QByteArray bytes = header.ToBytes();
  for (int i = 0; i < fields; ++i) {
    bytes += FDBFields.GetItem(i)->Rec().ToBytes();
  }
  bytes += HeaderEnd;
  bytes += EndOfFile;
  // QSaveFile writes to a temporary file, so a failure before commit leaves an existing table as
  // it was. The new table is not opened here; Open must follow.
  QSaveFile file(fname);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    ReportError(QStringLiteral("Cannot create new DBF file"));
    return;
  }
  FDBFName = fname;
  FDBFExist = true;
}

// Writes the live records, with the header and descriptors as they are, to a
// new file that then replaces the table in one rename.
bool TvxDBF::WritePackedFile()
{
  QByteArray head;
  if (FDBFHandle.seek(0)) {
    head = FDBFHandle.read(FDBFHeader.headLen);
  }
  if (head.size() != FDBFHeader.headLen) {
    return false;
  }
  QSaveFile file(FDBFName);
  if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size()) {
    return false;
  }
  quint32 live = 0;
  for (qint32 r = 0; r < RecordsCount(); ++r) {
    FDBFHandle.seek(RecordPosition(r));
    const QByteArray record = FDBFHandle.read(FDBFHeader.recLen);
    if (record.size() != FDBFHeader.recLen) {
      return false;
    }
    if (record[0] != DeletedFlag) {
      file.write(record);
      ++live;
    }
  }
  file.write(QByteArray(1, EndOfFile));
  TDBFHeader header = FDBFHeader;
  header.numRecs = live;
  header.transaction = 0;
  header.StampToday();
  // The live count is known only now, so the first 32 bytes are overwritten with the final header;
  // the descriptors behind them stay.
  file.seek(0);
  file.write(header.ToBytes());
  // commit fails if an earlier write to the file failed, which covers the unchecked writes above.
  return file.commit();
}

bool TvxDBF::PackDBF()
{
  bool confirm = true;
  if (OnErase) {
    OnErase(this, QFileInfo(FDBFName).fileName(), confirm);
  }
  if (!confirm || FDBFReadOnly) {
    return false;
  }
  Close();
  FDBFExist = QFileInfo(FDBFName).isFile();
  if (!Open()) {
    return false;
  }
  // A writer at work on the table would lose its changes.
  if (IsMarked()) {
    return false;
  }
  const bool packed = WritePackedFile();
  // The handle still refers to the replaced file, so it must be closed before Open can reach the
  // new one.
  Close();
  if (!packed) {
    ReportError(QStringLiteral("Error writing table"));
    return false;
  }
  if (OnErased) {
    OnErased(this);
  }
  if (Open()) {
    // Packing shifts record numbers: with record 1 removed, old record 2 becomes 1, so indexes
    // built on the old numbers must be rebuilt.
    ReIndex();
  }
  return true;
}
