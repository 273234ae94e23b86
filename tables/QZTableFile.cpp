// The ".qzd" image of TQZTable: header, field description and records.

#include "Utils/FileUtils.h"
#include "platform/CodePage.h"
#include "tables/ByteStream.h"
#include "tables/QZTable.h"
#include "tables/TableErrors.h"

#include <QFileInfo>
#include <QIODevice>

namespace {
constexpr char KEntryEnd = 0x12;
constexpr char KDescriptionEnd = 0x14;
constexpr std::uint32_t KMaxValueLength = 0x3FFFFFFF;

[[noreturn]] void RaiseRead(const QString& Text)
{
  throw EQZTableError(EQZTableError::qeRead, Text);
}
[[noreturn]] void RaiseShort()
{
  RaiseRead(QStringLiteral("Stream read error"));
}

QByteArray KindMark(const TQZField& Field)
{
  static const char KLetters[] = {'s', 'l', 'i', 'e', 'b', 'f', 'c', 'd', 'v', 't', 'a', '?', 's', 'o', 'm', 'r', 'g'};
  if (Field.DataType() == vftSmallStr) {
    const int Size = Field.Size();
    return QByteArray(1, char(Size < 10 ? '0' + Size : 'A' + Size - 10));
  }
  if (Field.DataType() == vftString || Field.DataType() == vftUnknown) {
    return "s" + QByteArray::number(Field.Size());
  }
  return QByteArray(1, KLetters[Field.DataType()]);
}

// The kind and size of one description entry's mark. Any mark that is not a
// known letter or a base-36 digit is a damaged description.
void ParseKindMark(const QByteArray& Mark, TQZFieldType& Type, int& Size)
{
  static const char KFixed[] = "liebfcdvtaomrg";
  static const TQZFieldType KFixedTypes[] = {vftSmallInt, vftInteger, vftLargeInt, vftBoolean,  vftDouble,
                                             vftCurrency, vftDate,    vftTime,     vftDateTime, vftAutoInc,
                                             vftBlob,     vftMemo,    vftFmtMemo,  vftGraphic};
  if (Mark.isEmpty()) {
    RaiseShort();
  }
  const char Letter = Mark[0];
  bool Ok = false;
  const uint Digits = Mark.mid(1).toUInt(&Ok, 10);
  Size = Ok && Digits <= 0xFFFF ? int(Digits) : 0;
  for (int I = 0; KFixed[I] != 0; ++I) {
    if (Letter == KFixed[I]) {
      Type = KFixedTypes[I];
      return;
    }
  }
  if (Letter == 's') {
    Type = vftString;
    return;
  }
  Type = vftSmallStr;
  if (Letter >= '0' && Letter <= '9') {
    Size = Letter - '0';
  } else if (Letter >= 'A' && Letter <= 'Z') {
    Size = Letter - 'A' + 10;
  } else {
    RaiseShort();
  }
}
}  // namespace

QByteArray TQZTable::SaveToBytes() const
{
  QByteArray Description;
  for (int I = 0; I < FFields->Count(); ++I) {
    const TQZField& Field = *FFields->Fields(I);
    Description += EncodeText8(Field.FieldName()) + ' ' + KindMark(Field) + KEntryEnd;
  }
  Description += KDescriptionEnd;
  QByteArray Out;
  TByteWriter Writer(Out);
  Writer.WriteLE<std::int32_t>(0);
  Writer.WriteLE<std::int32_t>(0);
  Writer.WriteLE<std::int32_t>(std::int32_t(Description.size()));
  Writer.Write(Description.constData(), Description.size());
  for (const TRecord& Rec : FData) {
    WriteStoredRecord(Writer, Rec.get(), FSlots);
  }
  Writer.PatchInt32(0, std::int32_t(Out.size()));
  Writer.PatchInt32(4, std::int32_t(FData.size()));
  return Out;
}

int TQZTable::SaveToStream(QIODevice& AStream) const
{
  const QByteArray Bytes = SaveToBytes();
  AStream.write(Bytes);
  return int(Bytes.size());
}

bool TQZTable::SaveToFile(const QString& Fname, TQZSaveOptions Options, const QString& FieldNames, bool IgnoreCase)
{
  if (Options.testFlag(savSortOnIndex)) {
    Sort(FieldNames, IgnoreCase);
  }
  return WriteToFile(Fname, SaveToBytes());
}

void TQZTable::ReadDescription(const QByteArray& Description)
{
  EmptyTable();
  FFields->ClearFields();
  qsizetype Pos = 0;
  while (Pos < Description.size() && Description[Pos] != KDescriptionEnd) {
    const qsizetype End = Description.indexOf(KEntryEnd, Pos);
    if (End < 0) {
      RaiseShort();
    }
    const QByteArray Entry = Description.mid(Pos, End - Pos);
    const qsizetype Blank = Entry.indexOf(' ');
    if (Blank < 0) {
      RaiseShort();
    }
    TQZFieldType Type = vftUnknown;
    int Size = 0;
    ParseKindMark(Entry.mid(Blank + 1), Type, Size);
    FFields->AddField(DecodeText8(Entry.left(Blank)), Type, std::uint16_t(Size));
    Pos = End + 1;
  }
}

bool TQZTable::LoadFromBytes(const QByteArray& Bytes, qsizetype* Consumed)
{
  SetActive(false);
  TByteReader In(Bytes);
  std::int32_t Total = 0;
  std::int32_t Count = 0;
  std::int32_t DescriptionLength = 0;
  if (!In.ReadLE(Total) || !In.ReadLE(Count) || !In.ReadLE(DescriptionLength) || DescriptionLength < 0 ||
      DescriptionLength > In.Remaining()) {
    RaiseShort();
  }
  ReadDescription(QByteArray(In.Current(), DescriptionLength));
  In.Skip(DescriptionLength);
  // Records without fields take no bytes, so a forged count can't be checked
  // against the image: such a table reads no records.
  const int Records = FSlots.empty() ? 0 : Count;
  for (int I = 0; I < Records; ++I) {
    TRecord Rec = NewRecord();
    TRecordReadError Error;
    const TRecordReadResult Result = ReadStoredRecord(In, Rec.get(), FSlots, KMaxValueLength, KMaxValueLength, Error);
    if (Result != rrOk) {
      if (Result == rrShort) {
        RaiseShort();
      }
      if (Result == rrWrongLength) {
        RaiseRead(QStringLiteral("Error field length!"));
      }
      RaiseRead(QStringLiteral("Field %1 too large!").arg(FFields->Fields(Error.Field)->FieldName()));
    }
    FData.push_back(std::move(Rec));
  }
  SetCurrent(RecordCount() - 1);
  if (Consumed) {
    *Consumed = In.Pos();
  }
  return true;
}

bool TQZTable::LoadFromStream(QIODevice& Stream)
{
  const qint64 Start = Stream.pos();
  const QByteArray Bytes = Stream.readAll();
  qsizetype Consumed = 0;
  const bool Ok = LoadFromBytes(Bytes, &Consumed);
  if (!Stream.isSequential()) {
    Stream.seek(Start + Consumed);
  }
  return Ok;
}

bool TQZTable::LoadFromFile(const QString& FileName)
{
  if (!QFileInfo::exists(FileName)) {
    return false;
  }
  QByteArray Bytes;
  if (!ReadFromFile(FileName, Bytes)) {
    return false;
  }
  return LoadFromBytes(Bytes);
}
