// The table stream of TVolgaCursor: writing, reading and the file save.

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "platform/CodePage.h"
#include "tables/ByteStream.h"
#include "tables/Sapphire.h"
#include "tables/VolgaCursor.h"

#include <QFileInfo>
#include <QIODevice>
#include <QUuid>

#include <cmath>

namespace {
constexpr int KMaxLayoutLength = 99999;
constexpr int KMaxNotesLength = 32767;
constexpr std::uint32_t KMaxTextLength = 8191;
constexpr std::uint32_t KMaxBlobLength = 1073741823;
constexpr char KEntryEnd = 0x12;
constexpr char KLayoutEnd = 0x14;

const QString KCorrupt = QStringLiteral("Buffer structure corruption!");
const QString KFieldSection = QStringLiteral("Error in buffer structure (field description section)");

QByteArray TypeLetter(const TVolgaField& Field)
{
  static const char KLetters[] = {'s', 'l', 'i', 'e', 'b', 'f', 'c', 'd', 'v', 't', 'a', '?', 's', 'o', 'm', 'r', 'g'};
  if (Field.DataType == vftSmallStr) {
    const int Size = Field.Size;
    return QByteArray(1, char(Size < 10 ? '0' + Size : 'A' + Size - 10));
  }
  if (Field.DataType == vftString || Field.DataType == vftUnknown) {
    return "s" + QByteArray::number(Field.Size);
  }
  return QByteArray(1, KLetters[Field.DataType]);
}

enum TLayoutResult { lrOk, lrFieldSection, lrCorrupt };

struct TParsedEntry {
  QString Origin = QStringLiteral("XXX");
  QString Name;
  TVolgaFieldType Type = vftUnknown;
  int Size = 0;
  QString DefValue;
  QString Description;
};

TLayoutResult ParseTypePart(const QByteArray& TypePart, TParsedEntry& Entry)
{
  const char Letter = TypePart[0];
  static const char KFixed[] = "liebfcdvtaomrg";
  static const TVolgaFieldType KFixedTypes[] = {vftSmallInt, vftInteger, vftLargeInt, vftBoolean,  vftDouble,
                                                vftCurrency, vftDate,    vftTime,     vftDateTime, vftAutoInc,
                                                vftBlob,     vftMemo,    vftFmtMemo,  vftGraphic};
  for (int I = 0; KFixed[I] != 0; ++I) {
    if (Letter == KFixed[I]) {
      Entry.Type = KFixedTypes[I];
      return lrOk;
    }
  }
  if (Letter == 's') {
    Entry.Type = vftString;
    const QByteArray Digits = TypePart.mid(1);
    if (Digits.isEmpty()) {
      Entry.Size = 100;
      return lrOk;
    }
    bool Ok = false;
    const uint Size = Digits.toUInt(&Ok, 10);
    if (!Ok || Size > 0xFFFF || Digits[0] == '+' || Digits[0] == '-') {
      return lrCorrupt;
    }
    Entry.Size = int(Size);
    return lrOk;
  }
  // A base-36 digit is the size of an inline text; any other letter is no
  // field kind this format knows.
  Entry.Type = vftSmallStr;
  if (Letter >= '0' && Letter <= '9') {
    Entry.Size = Letter - '0';
    return lrOk;
  }
  if (Letter >= 'A' && Letter <= 'Z') {
    Entry.Size = Letter - 'A' + 10;
    return lrOk;
  }
  return lrFieldSection;
}

TLayoutResult ParseEntry(const QByteArray& Text, TParsedEntry& Entry)
{
  const int Tilde = Text.indexOf('~');
  const QByteArray Head = Tilde < 0 ? Text : Text.left(Tilde);
  const int Blank = Head.indexOf(' ');
  if (Blank < 0 || Blank + 1 >= Head.size()) {
    return lrFieldSection;
  }
  const QByteArray NamePart = Head.left(Blank);
  const int Dot = NamePart.indexOf('.');
  if (Dot >= 0) {
    Entry.Origin = DecodeText8(NamePart.left(Dot));
  }
  Entry.Name = DecodeText8(Dot < 0 ? NamePart : NamePart.mid(Dot + 1));
  if (Tilde >= 0) {
    const QByteArray Tail = Text.mid(Tilde + 1);
    const int Second = Tail.indexOf('~');
    Entry.DefValue = Second < 0 ? QString() : DecodeText8(Tail.left(Second));
    Entry.Description = DecodeText8(Second < 0 ? Tail : Tail.mid(Second + 1));
  }
  return ParseTypePart(Head.mid(Blank + 1), Entry);
}
}  // namespace

QByteArray TVolgaCursor::BuildFieldLayout() const
{
  QByteArray Layout;
  for (const auto& Field : FFldInfo) {
    QString Name = Field->Name;
    Name.replace(QLatin1Char(' '), QLatin1Char('_'));
    Layout += EncodeText8(Field->Origin.isEmpty() ? QStringLiteral("XXX") : Field->Origin);
    Layout += '.' + EncodeText8(Name) + ' ' + TypeLetter(*Field);
    if (!Field->DefValue.isEmpty() || !Field->Description.isEmpty()) {
      Layout += '~' + EncodeText8(Field->DefValue) + '~' + EncodeText8(Field->Description);
    }
    Layout += KEntryEnd;
  }
  Layout += KLayoutEnd;
  return Layout;
}

void TVolgaCursor::ResetLayout()
{
  Clear(false);
  FFldInfo.clear();
  FSlots.clear();
  FRecSize = 0;
  FAutoIncField = nullptr;
  FAutoIncName.clear();
  FNotes.clear();
}

void TVolgaCursor::ReportProgress(int Percent, int& Last) const
{
  if (FOnCallback && Percent != Last) {
    Last = Percent;
    FOnCallback(Percent);
  }
}

QByteArray TVolgaCursor::SaveToBytes()
{
  const bool Protect = !FPassword.isEmpty();
  QByteArray Out;
  TByteWriter Writer(Out);
  Writer.WriteLE<std::int32_t>(0);
  Writer.WriteByte(Protect ? 'P' : 'S');
  QByteArray Guid;
  if (Protect) {
    Guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
    TSapphire Cipher;
    FPasswBuf = MakeCheckBlock(Cipher, FPassword, Guid);
    Writer.Write(FPasswBuf.constData(), FPasswBuf.size());
  }
  FCiphered = Protect;
  const qsizetype CountPos = Writer.Pos();
  Writer.WriteLE<std::int32_t>(0);
  Writer.WriteLE<std::int32_t>(FieldCount());
  const QByteArray Layout = BuildFieldLayout();
  Writer.WriteLE<std::int32_t>(std::int32_t(Layout.size()));
  Writer.Write(Layout.constData(), Layout.size());
  const qsizetype BodyStart = Writer.Pos();
  // Notes longer than the 16-bit length allows are cut at a character boundary.
  const QByteArray Notes = EncodeText8Cut(FNotes, KMaxNotesLength);
  if (!Notes.isEmpty()) {
    Writer.WriteByte('*');
    Writer.WriteLE<std::int16_t>(std::int16_t(Notes.size()));
    Writer.Write(Notes.constData(), Notes.size());
  }
  std::int32_t Count = 0;
  int LastPercent = -1;
  const int Total = RecordCount();
  for (int I = 0; I < Total; ++I) {
    const TVolgaRecord* Rec = FData[size_t(I)].get();
    if (Rec->Status != vusDeleted && Rec->Status != vusAbsent && Rec->Data) {
      WriteStoredRecord(Writer, Rec->Data, FSlots);
      ++Count;
    }
    ReportProgress(int(std::lround((I * 100.0 + 100.0) / Total)), LastPercent);
  }
  Writer.PatchInt32(CountPos, Count);
  Writer.PatchInt32(0, std::int32_t(Out.size()));
  if (Protect) {
    TSapphire Cipher;
    Cipher.SetKey(QString::fromLatin1(Guid));
    Cipher.EncryptBuf(Out.data() + BodyStart, Out.size() - BodyStart);
  }
  return Out;
}

int TVolgaCursor::SaveToStream(QIODevice& AStream)
{
  const QByteArray Bytes = SaveToBytes();
  AStream.write(Bytes);
  return int(Bytes.size());
}

bool TVolgaCursor::ResolvePassword(const QByteArray& Block, QByteArray& Plain)
{
  if (FOnPassword) {
    return FOnPassword(*this, Block, Plain);
  }
  TSapphire Cipher;
  return !FPassword.isEmpty() && TryCheckBlock(Cipher, FPassword, Block, Plain);
}

bool TVolgaCursor::ReadHeaderAndLayout(TByteReader& In, QString& Msg, int& RecordCount, QByteArray& PlainBlock)
{
  std::int32_t Total = 0;
  std::uint8_t Kind = 0;
  if (!In.ReadLE(Total) || !In.ReadLE(Kind)) {
    Msg = KCorrupt;
    return false;
  }
  if (Kind == 'E') {
    const QString Text = QString::fromUtf16(reinterpret_cast<const char16_t*>(In.Current()), In.Remaining() / 2);
    Msg = Text.left(Text.indexOf(QChar(0)));
    return false;
  }
  if (Kind != 'P' && Kind != 'S') {
    Msg = KCorrupt;
    return false;
  }
  if (Kind == 'P') {
    QByteArray Block(KCheckBlockSize, 0);
    if (!In.Read(Block.data(), KCheckBlockSize)) {
      Msg = KCorrupt;
      return false;
    }
    if (!ResolvePassword(Block, PlainBlock)) {
      Msg = QStringLiteral("Invalid password. Table cannot be open");
      return false;
    }
    FPasswBuf = Block;
  }
  std::int32_t FieldTotal = 0;
  std::int32_t LayoutLength = 0;
  if (!In.ReadLE(RecordCount) || !In.ReadLE(FieldTotal) || !In.ReadLE(LayoutLength) || FieldTotal < 0 ||
      LayoutLength < 0 || LayoutLength > KMaxLayoutLength || LayoutLength > In.Remaining()) {
    Msg = KCorrupt;
    return false;
  }
  const QByteArray Layout(In.Current(), LayoutLength);
  In.Skip(LayoutLength);
  if (!ParseFieldLayout(Layout, FieldTotal, Msg)) {
    return false;
  }
  FCiphered = Kind == 'P';
  return true;
}

bool TVolgaCursor::ReadTableStream(TByteReader& In, QString& Msg, int& RecordCount, QByteArray& PlainBlock)
{
  Msg.clear();
  ResetLayout();
  const bool Ok = ReadHeaderAndLayout(In, Msg, RecordCount, PlainBlock);
  if (!Ok && Msg.isEmpty()) {
    Msg = KCorrupt;
  }
  return Ok;
}

bool TVolgaCursor::ParseFieldLayout(const QByteArray& Layout, int Count, QString& Msg)
{
  int Pos = 0;
  for (int I = 0; I < Count; ++I) {
    const int End = Layout.indexOf(KEntryEnd, Pos);
    if (End < 0 || End == Pos) {
      Msg = KFieldSection;
      return false;
    }
    TParsedEntry Entry;
    const TLayoutResult Result = ParseEntry(Layout.mid(Pos, End - Pos), Entry);
    if (Result != lrOk) {
      Msg = Result == lrCorrupt ? KCorrupt : KFieldSection;
      return false;
    }
    TVolgaField* Field = AddField(Entry.Name, Entry.Type, Entry.Size, Entry.Origin);
    Field->DefValue = Entry.DefValue;
    Field->Description = Entry.Description;
    Pos = End + 1;
  }
  return true;
}

bool TVolgaCursor::ReadNotes(TByteReader& In, int Declared, QString& Msg)
{
  const qsizetype Needed = Declared == 0 ? 3 : FieldCount();
  if (In.Remaining() < Needed || In.Remaining() < 1 || *In.Current() != '*') {
    return true;
  }
  In.Skip(1);
  std::int16_t Length = 0;
  if (!In.ReadLE(Length) || Length < 0 || Length > In.Remaining()) {
    Msg = KCorrupt;
    return false;
  }
  FNotes = DecodeText8(QByteArray(In.Current(), Length));
  In.Skip(Length);
  return true;
}

bool TVolgaCursor::ReadRecords(TByteReader& In, int Declared, QString& Msg, int& Read)
{
  Read = 0;
  int LastPercent = -1;
  // A table without fields has records of no bytes: nothing can be read for
  // them, and a forged count must not make the loop run for ever.
  if (FieldCount() == 0) {
    return true;
  }
  while (In.Remaining() >= FieldCount() && Read < Declared) {
    const qsizetype Start = In.Pos();
    std::uint8_t* Buf = NewRecBuf();
    TRecordReadError Error;
    const TRecordReadResult Result = ReadStoredRecord(In, Buf, FSlots, KMaxTextLength, KMaxBlobLength, Error);
    if (Result != rrOk) {
      ClearData(Buf);
      if (Result == rrShort) {
        return true;
      }
      const QString Name = FFldInfo[size_t(Error.Field)]->Name;
      const char* Format = Result == rrWrongLength   ? "Field '%1' has wrong length %2 in record %3"
                           : Result == rrTextTooLong ? "String field '%1' has wrong length %2 in record %3"
                                                     : "BLOB field '%1' has wrong length %2 in record %3";
      Msg = QString::fromLatin1(Format).arg(Name).arg(Error.Value).arg(Read + 1);
      return false;
    }
    auto Rec = std::make_unique<TVolgaRecord>();
    Rec->Data = Buf;
    Rec->Status = vusUnmodified;
    Rec->Size = std::int32_t(In.Pos() - Start);
    ++Read;
    bool Accept = true;
    if (FFilterClause) {
      FFilterClause(this, Rec.get(), Accept);
    }
    if (Accept) {
      FData.push_back(std::move(Rec));
    } else {
      FreeRecord(Rec.get());
    }
    ReportProgress(int(std::lround(Read * 100.0 / Declared)), LastPercent);
  }
  return true;
}

void TVolgaCursor::AfterLoad()
{
  if (!FAutoIncField) {
    return;
  }
  Sort(FAutoIncField->Name, false);
  FLastAutoInc = FData.empty() ? 0 : ReadSlot<std::int32_t>(FData.back()->Data + FAutoIncField->Offset);
}

bool TVolgaCursor::LoadBody(QByteArray& Bytes, TByteReader& In, int Declared, const QByteArray& PlainBlock,
                            QString& Msg)
{
  if (FCiphered) {
    TSapphire Cipher;
    Cipher.SetKey(QString::fromLatin1(PlainBlock.left(KCheckTextSize)));
    Cipher.DecryptBuf(Bytes.data() + In.Pos(), In.Remaining());
  }
  int Read = 0;
  bool Ok = ReadNotes(In, Declared, Msg) && ReadRecords(In, Declared, Msg, Read);
  if (Ok && Read != Declared && !FIsFiltered) {
    Msg =
        QStringLiteral("Number of records read (%1) does not match declared record count (%2)").arg(Read).arg(Declared);
    Ok = false;
  }
  return Ok;
}

bool TVolgaCursor::LoadFromBytes(const QByteArray& Bytes, QString& Msg)
{
  // A private copy: a protected body is deciphered in place, and the reader
  // must see that same buffer.
  QByteArray Work = Bytes;
  Work.detach();
  TByteReader In(Work.constData(), Work.size());
  int Declared = 0;
  QByteArray PlainBlock;
  const bool HeaderOk = ReadTableStream(In, Msg, Declared, PlainBlock);
  bool Ok = HeaderOk && LoadBody(Work, In, Declared, PlainBlock, Msg);
  // A partial open keeps what the body gave up to its error, and the message.
  if (!Ok && HeaderOk && FPartialOpen) {
    Ok = true;
  }
  if (!Ok) {
    Clear(true);
    return false;
  }
  AfterLoad();
  return true;
}

bool TVolgaCursor::LoadFromStream(QIODevice& Stream, QString& Msg)
{
  return LoadFromBytes(Stream.readAll(), Msg);
}

bool TVolgaCursor::LoadFieldInfoFromBytes(const QByteArray& Bytes, QString& Msg)
{
  TByteReader In(Bytes);
  int Declared = 0;
  QByteArray PlainBlock;
  if (!ReadTableStream(In, Msg, Declared, PlainBlock)) {
    Clear(true);
    return false;
  }
  return true;
}

bool TVolgaCursor::LoadFieldInfo(QIODevice& Stream, QString& Msg)
{
  const qint64 Start = Stream.pos();
  const QByteArray Bytes = Stream.readAll();
  const bool Ok = LoadFieldInfoFromBytes(Bytes, Msg);
  if (!Stream.isSequential()) {
    Stream.seek(Start);
  }
  return Ok;
}

bool TVolgaCursor::SaveToFile(const QString& Fname, TVolgaSaveOptions Options, bool IgnoreCase,
                              const QString& FieldNames)
{
  if (Options.testFlag(savAutoBackup) && QFileInfo::exists(Fname)) {
    const QFileInfo Info(Fname);
    const QString Backup = Info.path() + QLatin1Char('/') + Info.completeBaseName() + QStringLiteral(".~d");
    if (!CopyFileTo(Fname, Backup)) {
      MSG(QStringLiteral("Can not copy %1 to %2").arg(Fname, Backup), QStringLiteral("Error!"), mbOK | mbIconError);
      return false;
    }
  }
  if (Options.testFlag(savSortOnIndex)) {
    Sort(FieldNames, IgnoreCase);
  }
  return WriteToFile(Fname, SaveToBytes());
}
