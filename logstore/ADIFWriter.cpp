#include "logstore/ADIFWriter.h"

#include "Utils/GlobalVariable.h"
#include "Utils/ProgramVersion.h"
#include "logstore/ADIFReader.h"
#include "logstore/LogDataSet.h"
#include "logstore/StateCounty.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QVarLengthArray>

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// How one entry's value is built.
enum TWriteRule : unsigned char {
  wrText,
  wrMode,
  wrSubMode,
  wrMyCounty,
  wrCountry,
  wrCounty,
  wrZone,
  wrQSLLegend,
  wrColor,
  wrBoolean,
  wrQSLR,
  wrFreq,
  wrDistance,
  wrNothing,
  wrDate,
  wrTime,
};

TWriteRule RuleOf(const TFieldTag& Tag)
{
  const QString& name = Tag.FieldName;
  if (name == QLatin1String("Mode")) {
    return wrMode;
  }
  if (name == QLatin1String("SubMode")) {
    return wrSubMode;
  }
  if (name == QLatin1String("MyCounty")) {
    return wrMyCounty;
  }
  if (name == QLatin1String("Country")) {
    return wrCountry;
  }
  if (name == QLatin1String("County")) {
    return wrCounty;
  }
  if (name == QLatin1String("WAZ") || name == QLatin1String("ITU")) {
    return wrZone;
  }
  if (name == QLatin1String("QSLR_Legend") || name == QLatin1String("QSLS_Legend")) {
    return wrQSLLegend;
  }
  if (name == QLatin1String("Color")) {
    return wrColor;
  }
  if (name == QLatin1String("QSLR")) {
    return wrQSLR;
  }
  switch (Tag.DataType) {
    case ftBoolean:
      return wrBoolean;
    case ftFloat:
      if (name == QLatin1String("Freq") || name == QLatin1String("Freq_Rx")) {
        return wrFreq;
      }
      return name == QLatin1String("Distance") ? wrDistance : wrNothing;
    case ftDate:
      return wrDate;
    case ftTime:
      return wrTime;
    default:
      return wrText;
  }
}

}  // namespace

// The field indexes the rules read and each entry's rule, resolved from the
// field table when a writer is made.
struct TADIFWriterFields {
  int Call, Mode, SubMode, MyState, MyCounty, Country, State, County, QSLRequest, Name, BandADIF, FreqRx, BandADIFRx,
      Info;
  // One field a record may write, in field order. NameId numbers its ADIF
  // name among Names.
  struct TEntry {
    int Index;
    TWriteRule Rule;
    // A text column (ftString, ftMemo), whose empty text is no value.
    bool Text;
    int NameId;
    // "<" + the ADIF name + ":", the start of its field.
    QByteArray Opening;
  };
  // The fields of a file, and the part of them an online service gets: a
  // record walks these instead of testing every field's flags.
  std::vector<TEntry> FileEntries;
  std::vector<TEntry> ServiceEntries;
  // The fields a record reads (its entries and the fields its rules look
  // at), in field order, and the place of each field among them (-1: not
  // read).
  std::vector<int> Columns;
  std::array<int, FieldTagCount> ColumnOf;
  // The ADIF names a kept field may stand for: every entry's and COMMENT's.
  // NamesByKey finds them by the name with ASCII letters in lower case and
  // every other byte above 127 as one, which no folding of case tells
  // apart; the names found are then compared as the record compares them.
  std::vector<QByteArray> Names;
  QMultiHash<QByteArray, int> NamesByKey;
  int CommentNameId = -1;
  qsizetype LongestName = 0;
};

namespace {

// The bands of ADIF 3.1.6 with their limits in MHz.
struct TADIFBandLimits {
  const char* Band;
  double Lower;
  double Upper;
};
constexpr TADIFBandLimits ADIFBandLimits[] = {
    {"2190M", 0.1357, 0.1378}, {"630M", 0.472, 0.479},  {"560M", 0.501, 0.504},
    {"160M", 1.8, 2.0},        {"80M", 3.5, 4.0},       {"60M", 5.06, 5.45},
    {"40M", 7.0, 7.3},         {"30M", 10.1, 10.15},    {"20M", 14.0, 14.35},
    {"17M", 18.068, 18.168},   {"15M", 21.0, 21.45},    {"12M", 24.890, 24.99},
    {"10M", 28.0, 29.7},       {"8M", 40, 45},          {"6M", 50, 54},
    {"5M", 54.000001, 69.9},   {"4M", 70, 71},          {"2M", 144, 148},
    {"1.25M", 222, 225},       {"70CM", 420, 450},      {"33CM", 902, 928},
    {"23CM", 1240, 1300},      {"13CM", 2300, 2450},    {"9CM", 3300, 3500},
    {"6CM", 5650, 5925},       {"3CM", 10000, 10500},   {"1.25CM", 24000, 24250},
    {"6MM", 47000, 47200},     {"4MM", 75500, 81000},   {"2.5MM", 119980, 123000},
    {"2MM", 134000, 149000},   {"1MM", 241000, 250000}, {"SUBMM", 300000, 7500000},
};

// The entry of the ADIF band of that name; -1 for a band ADIF does not know.
int FindADIFBandLimits(const QString& Band)
{
  for (size_t i = 0; i < std::size(ADIFBandLimits); ++i) {
    if (Band.compare(QLatin1String(ADIFBandLimits[i].Band), Qt::CaseInsensitive) == 0) {
      return int(i);
    }
  }
  return -1;
}

// MHz lies outside the ADIF band of entry Limits; false for no entry.
bool IsOutsideADIFBand(int Limits, double MHz)
{
  if (Limits < 0) {
    return false;
  }
  const TADIFBandLimits& limits = ADIFBandLimits[size_t(Limits)];
  return MHz < limits.Lower || MHz > limits.Upper;
}

// One field of a row's fields kept as ADIF text.
struct TKeptField {
  QByteArrayView Name;
  QByteArrayView Value;
  // The whole field as the file wrote it.
  QByteArrayView Text;
  // The column now says otherwise (the QSO was edited): the column is
  // written instead.
  bool Outdated = false;
};
// Mostly a few.
using TKeptFields = QVarLengthArray<TKeptField, 16>;

// USERDEFn: a header field, which the import keeps beside the values of
// the field it defines.
bool IsUserFieldDefinition(QByteArrayView Name)
{
  return Name.size() > 7 && Name.first(7).compare("USERDEF", Qt::CaseInsensitive) == 0 &&
         std::all_of(Name.begin() + 7, Name.end(), [](char C) { return C >= '0' && C <= '9'; });
}

TKeptFields ReadKeptFields(QByteArrayView Text)
{
  TKeptFields fields;
  qsizetype at = 0;
  while ((at = Text.indexOf('<', at)) >= 0) {
    const qsizetype close = Text.indexOf('>', at);
    const qsizetype colon = Text.indexOf(':', at);
    if (close < 0 || colon < 0 || colon > close) {
      break;
    }
    const qsizetype typeColon = Text.indexOf(':', colon + 1);
    const qsizetype lengthEnd = typeColon >= 0 && typeColon < close ? typeColon : close;
    bool ok = false;
    const qsizetype length = std::clamp<qsizetype>(
        Text.sliced(colon + 1, lengthEnd - colon - 1).trimmed().toLongLong(&ok), 0, Text.size() - close - 1);
    fields.push_back({Text.sliced(at + 1, colon - at - 1), Text.sliced(close + 1, length),
                      Text.sliced(at, close + 1 + length - at)});
    at = close + 1 + length;
  }
  return fields;
}

// The key of NamesByKey for Name, made in Buffer (of Name's size at least).
QByteArray NameKey(QByteArrayView Name, char* Buffer)
{
  for (qsizetype i = 0; i < Name.size(); ++i) {
    const uchar c = uchar(Name[i]);
    Buffer[i] = c >= 0x80 ? char(0x80) : char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return QByteArray::fromRawData(Buffer, Name.size());
}

// The kept field each ADIF name of Fields stands for, by name id: the first
// one of that name in any case, -1 for none.
using TKeptOfName = QVarLengthArray<int, 128>;
void MatchKeptFields(const TADIFWriterFields& Fields, const TKeptFields& Kept, TKeptOfName& KeptOf)
{
  KeptOf.resize(qsizetype(Fields.Names.size()));
  std::fill(KeptOf.begin(), KeptOf.end(), -1);
  char buffer[256];
  for (qsizetype k = 0; k < Kept.size(); ++k) {
    const QByteArrayView name = Kept[k].Name;
    if (name.size() > Fields.LongestName || name.size() > qsizetype(sizeof(buffer))) {
      continue;
    }
    const QByteArray key = NameKey(name, buffer);
    for (auto id = Fields.NamesByKey.constFind(key); id != Fields.NamesByKey.constEnd() && id.key() == key; ++id) {
      if (KeptOf[*id] < 0 && name.compare(Fields.Names[size_t(*id)], Qt::CaseInsensitive) == 0) {
        KeptOf[*id] = int(k);
      }
    }
  }
}

TKeptField* KeptFieldOf(TKeptFields& Kept, const TKeptOfName& KeptOf, int NameId)
{
  return Kept.isEmpty() || KeptOf[NameId] < 0 ? nullptr : &Kept[KeptOf[NameId]];
}

// The kept text still stands for what the column holds: the column has
// nothing or less of it (a time without its seconds, a text cut to the
// column, a distance without decimals), so it was not edited since.
bool KeptFieldHolds(TWriteRule Rule, QByteArrayView Column, QByteArrayView Kept)
{
  if (Column.isEmpty() || Kept.startsWith(Column) || Kept.compare(Column, Qt::CaseInsensitive) == 0) {
    return true;
  }
  if (Rule == wrTime) {
    return Kept.first(std::min<qsizetype>(4, Kept.size())) == Column.first(std::min<qsizetype>(4, Column.size()));
  }
  bool columnNumber = false;
  bool keptNumber = false;
  const double column = Column.toDouble(&columnNumber);
  const double kept = Kept.toDouble(&keptNumber);
  return columnNumber && keptNumber && std::nearbyint(kept) == column;
}

std::unique_ptr<TADIFWriterFields> ResolveWriterFields()
{
  auto f = std::make_unique<TADIFWriterFields>();
  // The fields a record reads: those its rules look at, then its entries.
  std::bitset<FieldTagCount> read;
  const auto index = [&read](const char* Name) {
    const int i = GetFieldTagIndex(QLatin1String(Name));
    if (i >= 0) {
      read.set(size_t(i));
    }
    return i;
  };
  f->Call = index("Call");
  f->Mode = index("Mode");
  f->SubMode = index("SubMode");
  f->MyState = index("MyState");
  f->MyCounty = index("MyCounty");
  f->Country = index("Country");
  f->State = index("State");
  f->County = index("County");
  f->QSLRequest = index("QSLRequest");
  f->Name = index("Name");
  f->BandADIF = index("BandADIF");
  f->FreqRx = index("Freq_Rx");
  f->BandADIFRx = index("BandADIF_Rx");
  f->Info = index("Info");
  const auto nameId = [&f](const QByteArray& Name) {
    const auto known = std::find(f->Names.begin(), f->Names.end(), Name);
    if (known != f->Names.end()) {
      return int(known - f->Names.begin());
    }
    f->Names.push_back(Name);
    f->LongestName = std::max(f->LongestName, Name.size());
    QByteArray key(Name.size(), Qt::Uninitialized);
    NameKey(Name, key.data());
    f->NamesByKey.insert(key, int(f->Names.size() - 1));
    return int(f->Names.size() - 1);
  };
  for (int i = 1; i < FieldTagCount; ++i) {
    const TFieldTag& tag = FieldTags[size_t(i)];
    if (!tag.ADIFVisible || !tag.ExportToADIFFile || tag.ToADIFName.isEmpty()) {
      continue;
    }
    const TADIFWriterFields::TEntry entry{i, RuleOf(tag), tag.DataType == ftString || tag.DataType == ftMemo,
                                          nameId(tag.ToADIFName), '<' + tag.ToADIFName + ':'};
    f->FileEntries.push_back(entry);
    read.set(size_t(i));
    if (tag.SendToServers) {
      f->ServiceEntries.push_back(entry);
    }
  }
  f->CommentNameId = nameId("COMMENT");
  f->ColumnOf.fill(-1);
  for (int i = 0; i < FieldTagCount; ++i) {
    if (read.test(size_t(i))) {
      f->ColumnOf[size_t(i)] = int(f->Columns.size());
      f->Columns.push_back(i);
    }
  }
  return f;
}

// Null, or a text without characters. Numbers and Booleans always have a
// text, so they need no conversion to tell.
bool IsEmptyColumn(const QVariant& Column)
{
  // The type is asked once: each ask is a call into Qt, for every field of
  // every row.
  switch (Column.typeId()) {
    case QMetaType::UnknownType:
      return true;
    case QMetaType::QString:
      return static_cast<const QString*>(Column.constData())->isEmpty();
    case QMetaType::QByteArray:
      return static_cast<const QByteArray*>(Column.constData())->isEmpty();
    default:
      return Column.isNull();
  }
}

inline char* WriteNumber(char* Out, qint64 Value);

// A key to look bytes up by, without a copy of them.
QByteArray RawBytes(QByteArrayView Bytes)
{
  return QByteArray::fromRawData(Bytes.data(), Bytes.size());
}

QByteArrayView ViewOf(const std::string& Bytes)
{
  return QByteArrayView(Bytes.data(), qsizetype(Bytes.size()));
}

// Scratch becomes the 8-bit text of a number, of a text.
QByteArrayView SetNumberText(std::string& Scratch, qint64 Value)
{
  Scratch.resize(24);
  Scratch.resize(size_t(WriteNumber(Scratch.data(), Value) - Scratch.data()));
  return ViewOf(Scratch);
}

// A log row as values by field index.
class TRecordRow {
public:
  explicit TRecordRow(const TLogRecord& Row) : FRow(Row) {}
  // Null, or a text without characters, whether the column is a text one
  // (Text) or not.
  bool IsEmpty(int Index, bool /*Text*/) const { return IsEmptyColumn(FRow[size_t(Index)]); }
  QString Text(int Index) const { return Index < 0 ? QString() : FRow[size_t(Index)].toString(); }
  // The types a row holds are read straight; any other is converted.
  bool Bool(int Index) const
  {
    if (Index < 0) {
      return false;
    }
    const QVariant& column = FRow[size_t(Index)];
    return column.typeId() == QMetaType::Bool ? *static_cast<const bool*>(column.constData()) : column.toBool();
  }
  double Double(int Index) const
  {
    const QVariant& column = FRow[size_t(Index)];
    return column.typeId() == QMetaType::Double ? *static_cast<const double*>(column.constData()) : column.toDouble();
  }
  qint64 Integer(int Index) const
  {
    const QVariant& column = FRow[size_t(Index)];
    return column.typeId() == QMetaType::Int ? *static_cast<const int*>(column.constData()) : column.toLongLong();
  }
  // The column as 8-bit text, made in Scratch.
  QByteArrayView Text8(int Index, std::string& Scratch) const
  {
    const QVariant& column = FRow[size_t(Index)];
    const int type = column.typeId();
    if (type == QMetaType::QString) {
      return EncodeText8Into(Scratch, *static_cast<const QString*>(column.constData()));
    }
    if (type == QMetaType::Int || type == QMetaType::LongLong) {
      return SetNumberText(Scratch, column.toLongLong());
    }
    return EncodeText8Into(Scratch, column.toString());
  }

private:
  const TLogRecord& FRow;
};

// The current row of a query that selects the log's fields in field order,
// or the values of a row function's call that holds the writer's columns:
// ColumnOf gives each field's place among them (null: the field's index).
// Texts leave the database as the UTF-8 it stores, which is the 8-bit code
// page, so they are written straight from SQLite's bytes without a detour
// through QString or a copy. Each column is read from SQLite once, with its
// class and value together: an export reads millions of them. A value of
// another class than its field's (a text where a number belongs) takes
// SQLite's own conversion.
template <typename TSource>
class TQueryRow {
public:
  // The values of a row function's call are all read at once, Count of
  // them; a statement's columns as they are asked for.
  TQueryRow(const TSource& Row, const int* ColumnOf, int Count) : FRow(Row), FColumnOf(ColumnOf)
  {
    if constexpr (ReadAtOnce) {
      Row.ColumnsRead(Count, FValues.data());
    }
  }
  // Null; a text column (Text) also with an empty text, as in a row of
  // values: nothing is written of either, and the rules that join a text
  // to another write nothing without it. Each column is read once, and
  // most of a row's fields end here.
  bool IsEmpty(int Index, bool Text) const
  {
    const TSqlColumnValue& value = Value(Index);
    return value.IsNull() || (Text && (value.Type == sctText || value.Type == sctBlob) && value.Size == 0);
  }
  QString Text(int Index) const
  {
    if (Index < 0) {
      return QString();
    }
    const TSqlColumnValue& value = Value(Index);
    if (value.IsNull()) {
      return QString();
    }
    return value.Type == sctText ? QString::fromUtf8(value.Data, value.Size) : FRow.ColumnText(Column(Index));
  }
  bool Bool(int Index) const { return Index >= 0 && Integer(Index) != 0; }
  double Double(int Index) const
  {
    const TSqlColumnValue& value = Value(Index);
    return IsNumberOrNull(value) ? value.Float : FRow.ColumnDouble(Column(Index));
  }
  qint64 Integer(int Index) const
  {
    const TSqlColumnValue& value = Value(Index);
    return IsNumberOrNull(value) ? value.Integer : FRow.ColumnInt64(Column(Index));
  }
  // Valid until the next row; Scratch holds the text of a number. Some
  // texts serve two entries (the call, the bands): each is read once.
  QByteArrayView Text8(int Index, std::string& Scratch) const
  {
    if (FieldTags[size_t(Index)].DataType == ftInteger) {
      return SetNumberText(Scratch, Integer(Index));
    }
    const TSqlColumnValue& value = Value(Index);
    if (value.Type == sctText || value.IsNull()) {
      return value.Bytes();
    }
    return FRow.ColumnBytes(Column(Index));
  }

private:
  static constexpr bool ReadAtOnce = std::is_same_v<TSource, TSqlValues>;
  static bool IsNumberOrNull(const TSqlColumnValue& Value) { return Value.Type != sctText && Value.Type != sctBlob; }
  // Every field a record reads has a column.
  int Column(int Index) const { return FColumnOf != nullptr ? FColumnOf[Index] : Index; }
  const TSqlColumnValue& Value(int Index) const
  {
    if constexpr (ReadAtOnce) {
      return FValues[size_t(Column(Index))];
    } else {
      if (!FRead[size_t(Index)]) {
        FValues[size_t(Index)] = FRow.ColumnRead(Index);
        FRead[size_t(Index)] = true;
      }
      return FValues[size_t(Index)];
    }
  }

  const TSource& FRow;
  const int* FColumnOf;
  // By column; a statement's are left unset until read: FRead tells which
  // are.
  mutable std::array<TSqlColumnValue, FieldTagCount> FValues;
  mutable std::bitset<FieldTagCount> FRead;
};

// The writers of a value's text into Out, which has room for it (NumberRoom
// at most); each returns the end of what it wrote. The fixed text of any
// double fits in NumberRoom: at most 309 digits before the point, or "-0."
// and 324 decimals.
constexpr qsizetype NumberRoom = 400;

char* WriteAnyNumber(char* Out, qint64 Value)
{
  return std::to_chars(Out, Out + 24, Value).ptr;
}

inline char* WriteNumber(char* Out, qint64 Value)
{
  // Most numbers written are byte counts and zones of one or two digits.
  if (Value >= 0 && Value < 100) {
    if (Value >= 10) {
      *Out++ = char('0' + Value / 10);
    }
    *Out++ = char('0' + Value % 10);
    return Out;
  }
  return WriteAnyNumber(Out, Value);
}

char* WritePadded(char* Out, int Value, int Width)
{
  for (int i = Width - 1; i >= 0; --i) {
    Out[i] = char('0' + Value % 10);
    Value /= 10;
  }
  return Out + Width;
}

// Text becomes the bytes from Begin to End: emptied, not freed, as a writer
// reuses one buffer for every record.
void SetText(QByteArray& Text, const char* Begin, const char* End)
{
  Text.resize(0);
  Text.append(Begin, End - Begin);
}

// "HHMMSS", nothing for a time that is not a number.
char* WriteTime(char* Out, double Time)
{
  if (!std::isfinite(Time)) {
    return Out;
  }
  // The time of day only, rounded to the second.
  const qint64 seconds = std::llround((Time - std::floor(Time)) * 86400.0) % 86400;
  Out = WritePadded(Out, int(seconds / 3600), 2);
  Out = WritePadded(Out, int(seconds / 60 % 60), 2);
  return WritePadded(Out, int(seconds % 60), 2);
}

// The shortest text that reads back as the same number: every digit the
// value holds and no trailing zero; nothing for a value that is not a
// number.
char* WriteFreq(char* Out, double Freq)
{
  if (!std::isfinite(Freq)) {
    return Out;
  }
  // Nearly every frequency is a whole number of Hz: when the millionths
  // give the value back exactly, their digits with the point set in are
  // that shortest text. Below 2^32 MHz the value's own precision is finer
  // than a millionth, so no other text of six decimals or fewer reads back
  // as the value, and a text of more decimals is longer.
  if (Freq > 0 && Freq < 4294967296.0) {
    const qint64 millionths = qint64(std::nearbyint(Freq * 1e6));
    if (double(millionths) / 1e6 == Freq) {
      Out = WriteNumber(Out, millionths / 1000000);
      int fraction = int(millionths % 1000000);
      if (fraction == 0) {
        return Out;
      }
      int digits = 6;
      for (; fraction % 10 == 0; fraction /= 10) {
        --digits;
      }
      *Out = '.';
      return WritePadded(Out + 1, fraction, digits);
    }
  }
  return std::to_chars(Out, Out + NumberRoom, Freq, std::chars_format::fixed).ptr;
}

bool IsASCII(QByteArrayView Text)
{
  return std::all_of(Text.begin(), Text.end(), [](char C) { return uchar(C) < 0x80; });
}

// The ADIF letter of a legend that names a route, else null.
const char* QSLRouteLetter(QByteArrayView Legend)
{
  struct TRoute {
    const char* Letter;
    const char* Name;
  };
  static constexpr TRoute Routes[] = {{"B", "BURO"}, {"D", "DIRECT"}, {"G", "GLOBAL"}};
  // Most legends are empty or longer than any route's name.
  if (Legend.isEmpty() || Legend.size() > 6) {
    return nullptr;
  }
  for (const TRoute& route : Routes) {
    if (Legend.compare(QByteArrayView(route.Letter), Qt::CaseInsensitive) == 0 ||
        Legend.compare(QByteArrayView(route.Name), Qt::CaseInsensitive) == 0) {
      return route.Letter;
    }
  }
  return nullptr;
}

// Legend8 is the legend as 8-bit text, Legend gives it as text. A legend of
// ASCII is compared byte by byte; any other is folded as text first, as a
// few letters outside ASCII have an ASCII capital.
template <typename TLegend>
QByteArrayView QSLLegendToADIF(QByteArrayView Legend8, const TLegend& Legend)
{
  const char* letter = IsASCII(Legend8) ? QSLRouteLetter(Legend8) : QSLRouteLetter(Legend().toUpper().toUtf8());
  return letter != nullptr ? QByteArrayView(letter) : Legend8;
}

char* CopyBytes(char* Out, QByteArrayView Bytes)
{
  if (!Bytes.isEmpty()) {
    std::memcpy(Out, Bytes.data(), size_t(Bytes.size()));
  }
  return Out + Bytes.size();
}

// The record being built, in a buffer of the writer that only grows; it
// goes to the caller's text in one piece. A field is then a few copies into
// room made once: an export appends millions of them.
class TRecordText {
public:
  explicit TRecordText(std::string& Buffer) : FBuffer(Buffer) {}
  // Room for Bytes more, valid until the next call.
  char* Room(size_t Bytes)
  {
    if (FUsed + Bytes > FBuffer.size()) {
      FBuffer.resize(std::max(2 * FBuffer.size(), FUsed + Bytes));
    }
    return FBuffer.data() + FUsed;
  }
  // What was written into the room up to End is the record's.
  void Keep(const char* End) { FUsed = size_t(End - FBuffer.data()); }
  void Append(QByteArrayView Bytes) { Keep(CopyBytes(Room(size_t(Bytes.size())), Bytes)); }
  QByteArrayView Bytes() const { return QByteArrayView(FBuffer.data(), qsizetype(FUsed)); }

private:
  std::string& FBuffer;
  size_t FUsed = 0;
};

// Opening ("<" + the name + ":"), the byte count, ">", Value and " ".
void AppendField(TRecordText& Record, QByteArrayView Opening, QByteArrayView Value)
{
  char* out = Record.Room(size_t(Opening.size() + Value.size()) + 24);
  out = CopyBytes(out, Opening);
  out = WriteNumber(out, Value.size());
  *out++ = '>';
  out = CopyBytes(out, Value);
  *out++ = ' ';
  Record.Keep(out);
}

}  // namespace

TADIFWriterSettings DefaultADIFWriterSettings()
{
  TADIFWriterSettings settings;
  settings.MyCountry = MyData.FCountry;
  settings.MyCountySeparator = MyData.FCountySeparator;
  return settings;
}

TADIFWriter::TADIFWriter(TADIFWriterSettings Settings) : FSettings(std::move(Settings)), FFields(ResolveWriterFields())
{
  if (!FSettings.ADIFCodeOfMainPrefix) {
    FSettings.ADIFCodeOfMainPrefix = [](const QString& MainPref) {
      TCountryData data;
      GetCountryDataByMainPrefix(MainPref, data);
      return data.MainPref.isEmpty() ? -1 : data.ADIFCode;
    };
  }
  if (!FSettings.StateCountySeparator) {
    FSettings.StateCountySeparator = [](const QString& MainPref) {
      QString separator;
      GetStateCountySeparator(MainPref, separator);
      return separator;
    };
  }
}

TADIFWriter::~TADIFWriter() = default;

// The entity is looked up again only when the country's bytes change; the
// look-up itself takes the text as the row gives it.
template <typename TRow>
void TADIFWriter::LookUpCountry(const TRow& Row)
{
  const int index = FFields->Country;
  const QByteArrayView bytes = Row.Text8(index, FText8);
  if (FCountryKnown && bytes == ViewOf(FLastMainPref)) {
    return;
  }
  FLastMainPref.assign(bytes.data(), size_t(bytes.size()));
  FCountryKnown = true;
  const auto seen = FCountriesSeen.constFind(RawBytes(bytes));
  if (seen != FCountriesSeen.constEnd()) {
    FADIFCode = seen->first;
    FCountySeparator = seen->second;
    return;
  }
  const QString mainPref = Row.Text(index);
  FADIFCode = mainPref.isEmpty() ? -1 : FSettings.ADIFCodeOfMainPrefix(mainPref);
  FCountySeparator = mainPref.isEmpty() ? QString() : FSettings.StateCountySeparator(mainPref);
  if (FCountriesSeen.size() < MaxValuesSeen) {
    FCountriesSeen.insert(bytes.toByteArray(), {FADIFCode, FCountySeparator});
  }
}

bool TADIFWriter::AppendADIFRecord(const TLogRecord& Row, TADIFExportType ExportType, QByteArray& Text,
                                   QByteArrayView Extra)
{
  return AppendRecord(TRecordRow(Row), ExportType, Text, Extra);
}

bool TADIFWriter::AppendADIFRecord(const TSqlStatement& Query, TADIFExportType ExportType, QByteArray& Text,
                                   QByteArrayView Extra)
{
  return AppendRecord(TQueryRow<TSqlStatement>(Query, nullptr, FieldTagCount), ExportType, Text, Extra);
}

bool TADIFWriter::AppendADIFRecord(const TSqlValues& Values, TADIFExportType ExportType, QByteArray& Text,
                                   QByteArrayView Extra)
{
  return AppendRecord(TQueryRow<TSqlValues>(Values, FFields->ColumnOf.data(), SelectedColumnCount()), ExportType, Text,
                      Extra);
}

QString TADIFWriter::SelectedColumns() const
{
  QStringList names;
  for (int i : FFields->Columns) {
    names.append(QuoteSqlName(FieldTags[size_t(i)].FieldName));
  }
  return names.join(u',');
}

int TADIFWriter::SelectedColumnCount() const
{
  return int(FFields->Columns.size());
}

// Each band is looked up once: its bytes find it again.
template <typename TRow>
const TADIFWriter::TBandSeen& TADIFWriter::LookUpBand(const TRow& Row, int Index)
{
  const QByteArrayView bytes = Row.Text8(Index, FBandText8);
  const auto seen = FBandsSeen.constFind(RawBytes(bytes));
  if (seen != FBandsSeen.constEnd()) {
    return *seen;
  }
  const QString band = Row.Text(Index).trimmed();
  FBandUnseen.Empty = band.isEmpty();
  FBandUnseen.StandIn = FBandUnseen.Empty ? 0 : GetBandFromBandADIF(band);
  FBandUnseen.Limits = FindADIFBandLimits(band);
  return FBandsSeen.size() < MaxValuesSeen ? *FBandsSeen.insert(bytes.toByteArray(), FBandUnseen) : FBandUnseen;
}

template <typename TRow>
void TADIFWriter::LookUpMode(const TRow& Row)
{
  const TADIFWriterFields& fields = *FFields;
  const QByteArrayView mode = Row.Text8(fields.Mode, FText8);
  const QByteArrayView subMode = Row.Text8(fields.SubMode, FSubModeText8);
  if (FModeKnown && mode == ViewOf(FLastMode) && subMode == ViewOf(FLastSubMode)) {
    return;
  }
  FLastMode.assign(mode.data(), size_t(mode.size()));
  FLastSubMode.assign(subMode.data(), size_t(subMode.size()));
  FModeKnown = true;
  const auto seen = FModesSeen.constFind({RawBytes(mode), RawBytes(subMode)});
  if (seen != FModesSeen.constEnd()) {
    FADIFMode = seen->first;
    FADIFSubMode = seen->second;
    return;
  }
  LogModeToADIFMode(Row.Text(fields.Mode), Row.Text(fields.SubMode), FADIFMode, FADIFSubMode);
  if (FModesSeen.size() < MaxValuesSeen) {
    FModesSeen.insert({mode.toByteArray(), subMode.toByteArray()}, {FADIFMode, FADIFSubMode});
  }
}

// A call of only ASCII letters is compared byte by byte; any other goes the
// text road, which folds case as the log does.
template <typename TRow>
bool TADIFWriter::IsStatisticRow(const TRow& Row)
{
  const int index = FFields->Call;
  const QByteArrayView call = Row.Text8(index, FText8);
  if (!IsASCII(call)) {
    return IsStatisticRowCall(Row.Text(index));
  }
  return std::any_of(std::begin(StatisticRowCalls), std::end(StatisticRowCalls), [call](const char* Name) {
    const QByteArrayView name(Name);
    return call.size() == name.size() && call.compare(name, Qt::CaseInsensitive) == 0;
  });
}

template <typename TRow>
bool TADIFWriter::AppendRecord(const TRow& Row, TADIFExportType ExportType, QByteArray& Text, QByteArrayView Extra)
{
  const TADIFWriterFields& fields = *FFields;
  if (IsStatisticRow(Row)) {
    return false;
  }
  LookUpCountry(Row);
  LookUpMode(Row);
  const bool toService = ExportType >= adifExportLoTW;
  TKeptFields kept = ReadKeptFields(Extra);
  TKeptOfName keptOf;
  if (!kept.isEmpty()) {
    MatchKeptFields(fields, kept, keptOf);
  }
  TRecordText record(FRecord);
  char number[NumberRoom];
  for (const TADIFWriterFields::TEntry& entry : toService ? fields.ServiceEntries : fields.FileEntries) {
    const int i = entry.Index;
    const TWriteRule rule = entry.Rule;
    TKeptField* keptField = KeptFieldOf(kept, keptOf, entry.NameId);
    const bool empty = rule != wrMode && rule != wrSubMode && Row.IsEmpty(i, entry.Text);
    if (empty && keptField == nullptr) {
      continue;
    }
    const QByteArrayView value = empty ? QByteArrayView() : GetADIFFieldText(i, rule, Row, number);
    if (keptField != nullptr && KeptFieldHolds(rule, value, keptField->Value)) {
      continue;  // written as the file had it, below
    }
    // A NOTES that a kept COMMENT filled on import is that COMMENT.
    if (i == fields.Info && keptField == nullptr && !kept.isEmpty()) {
      const TKeptField* comment = KeptFieldOf(kept, keptOf, fields.CommentNameId);
      if (comment != nullptr && comment->Value == value) {
        continue;
      }
    }
    if (keptField != nullptr) {
      keptField->Outdated = true;
    }
    if (!value.isEmpty()) {
      AppendField(record, entry.Opening, value);
    }
  }
  if (ExportType == adifExportEQSL) {
    // Written even when empty; its length counts the bytes written.
    AppendField(record,
                "<QSLMSG:", EQSLMessage(Row.Text(fields.Name), Row.Text(fields.BandADIF), Row.Text(fields.Mode)));
  }
  bool definesUserFields = false;
  for (const TKeptField& field : kept) {
    // A definition of a user-defined field goes to the file's header.
    if (IsUserFieldDefinition(field.Name)) {
      definesUserFields = true;
    } else if (!field.Outdated) {
      record.Append(field.Text);
    }
  }
  if (definesUserFields) {
    FUserFields.Add(Extra);
  }
  record.Append("<EOR>");
  Text.append(record.Bytes());
  return true;
}

// The value of one entry, empty for none: a view of the row's own bytes, of
// a text the writer keeps, or of the text of a number made in Number (of
// NumberRoom bytes).
template <typename TRow>
QByteArrayView TADIFWriter::GetADIFFieldText(int Index, TWriteRuleCode Rule, const TRow& Row, char* Number)
{
  const auto numberText = [Number](const char* End) { return QByteArrayView(Number, End - Number); };
  const TADIFWriterFields& fields = *FFields;
  switch (TWriteRule(Rule)) {
    case wrText:
      return Row.Text8(Index, FText8);
    case wrMode:
      return FADIFMode;
    case wrSubMode:
      return FADIFSubMode;
    case wrMyCounty:
      if (!FSettings.MyCountry.isEmpty()) {
        FCounty = EncodeText8(JoinStateCounty(Row.Text(fields.MyState),
                                              OwnStateCountySeparator(FSettings.MyCountySeparator), Row.Text(Index)));
        return FCounty;
      }
      break;
    case wrCountry:
      if (FADIFCode >= 1) {
        return numberText(WriteNumber(Number, FADIFCode));
      }
      break;
    case wrCounty:
      FCounty = EncodeText8(JoinStateCounty(Row.Text(fields.State), FCountySeparator, Row.Text(Index)));
      return FCounty;
    case wrZone: {
      // ADIF knows no zone 0: a station without an entity (/MM, /AM) has
      // none.
      const qint64 zone = Row.Integer(Index);
      if (zone >= 1) {
        return numberText(WriteNumber(Number, zone));
      }
      break;
    }
    case wrQSLLegend:
      return QSLLegendToADIF(Row.Text8(Index, FText8), [&Row, Index] { return Row.Text(Index); });
    case wrColor: {
      const qint64 color = Row.Integer(Index);
      if (color != 0xFFFFFF) {
        return numberText(WriteNumber(Number, color));
      }
      break;
    }
    case wrBoolean:
      if (Row.Bool(Index)) {
        return "Y";
      }
      break;
    case wrQSLR:
      if (Row.Bool(Index)) {
        return "Y";
      }
      if (Row.Bool(fields.QSLRequest)) {
        return "R";
      }
      break;
    case wrFreq: {
      // A QSO logged with a band only holds the band's stand-in frequency,
      // which may lie outside the band (18 for 17M): that one is not
      // written.
      const double freq = Row.Double(Index);
      const TBandSeen& band = LookUpBand(Row, Index == fields.FreqRx ? fields.BandADIFRx : fields.BandADIF);
      if (band.Empty || freq != band.StandIn || !IsOutsideADIFBand(band.Limits, freq)) {
        return numberText(WriteFreq(Number, freq));
      }
      break;
    }
    case wrDistance: {
      // A negative distance is the log's "unknown" (-1), no distance to
      // hand on.
      const double distance = Row.Double(Index);
      if (std::isfinite(distance) && distance >= 0) {
        // Halves go to the even neighbour (the default rounding mode).
        return numberText(WriteNumber(Number, qint64(std::nearbyint(distance))));
      }
      break;
    }
    case wrDate: {
      // Consecutive QSOs are mostly of one day.
      const double date = Row.Double(Index);
      if (date != FLastDate) {
        DateToADIF(date, FLastDateText);
        FLastDate = date;
      }
      return FLastDateText;
    }
    case wrTime:
      return numberText(WriteTime(Number, Row.Double(Index)));
    case wrNothing:
      break;
  }
  return {};
}

QByteArray TADIFWriter::EQSLMessage(QString Name, const QString& Band, const QString& Mode) const
{
  if (Name.isEmpty()) {
    Name = QStringLiteral("OM");
  }
  QString message = FSettings.EQSLMessage;
  message.replace(QLatin1String("[OP]"), Name);
  message.replace(QLatin1String("[BAND]"), Band);
  message.replace(QLatin1String("[MODE]"), Mode);
  return EncodeText8(message);
}

void TADIFUserFields::Add(QByteArrayView Extra)
{
  for (const TKeptField& field : ReadKeptFields(Extra)) {
    if (!IsUserFieldDefinition(field.Name)) {
      continue;
    }
    // The tag's type indicator, behind the length.
    const QByteArrayView tag = field.Text.first(field.Text.indexOf('>'));
    const qsizetype typeColon = tag.lastIndexOf(':');
    const QByteArrayView type = typeColon > tag.indexOf(':') ? tag.sliced(typeColon + 1) : QByteArrayView();
    // The name it defines, ahead of an enumeration or a range.
    qsizetype nameEnd = field.Value.size();
    for (const char stop : {',', '{'}) {
      const qsizetype at = field.Value.indexOf(stop);
      nameEnd = at >= 0 ? std::min(nameEnd, at) : nameEnd;
    }
    const QByteArrayView name = field.Value.first(nameEnd);
    const QByteArray key = name.trimmed().toByteArray().toUpper();
    if (key.isEmpty() || FNames.contains(key)) {
      continue;
    }
    FNames.append(key);
    FDefinitions.append({type.toByteArray(), field.Value.toByteArray()});
  }
}

QByteArray TADIFUserFields::HeaderText() const
{
  QByteArray text;
  for (qsizetype i = 0; i < FDefinitions.size(); ++i) {
    const auto& [type, value] = FDefinitions[i];
    text += "<USERDEF" + QByteArray::number(i + 1) + ':' + QByteArray::number(value.size()) +
            (type.isEmpty() ? QByteArray() : ':' + type) + '>' + value + "\r\n";
  }
  return text;
}

void GetADIFHeader(QByteArray& Text, const TADIFUserFields& UserFields)
{
  const QLocale locale = QLocale::system();
  const QDateTime now = QDateTime::currentDateTime();
  const QString generated = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                            locale.toString(now.time(), QLocale::LongFormat);
  const QByteArray version = EncodeText8(GetProgramVersionText());
  Text = "ADIF Export from Zelqo\r\n";
  Text += "Logs generated on " + EncodeText8(generated) + "\r\n";
  Text += "\r\n";
  Text += "<PROGRAMID:5>ZELQO\r\n";
  Text += "<PROGRAMVERSION:" + QByteArray::number(version.size()) + ">" + version + "\r\n";
  // The version whose fields and enumerations (bands, modes, sub-modes) the
  // writer writes.
  Text += "<ADIF_VER:5>" + QByteArray(ADIFVersionWritten) + "\r\n";
  Text += UserFields.HeaderText();
  Text += "<EOH>\r\n";
}

bool GetADIFRecord(const TLogRecord& Row, QByteArray& Text, TADIFExportType ExportType,
                   const TADIFWriterSettings& Settings)
{
  Text.clear();
  TADIFWriter writer(Settings);
  return writer.AppendADIFRecord(Row, ExportType, Text);
}

bool GetADIFRecord(const TLogDataSet& DataSet, QByteArray& Text, TADIFExportType ExportType,
                   const TADIFWriterSettings& Settings)
{
  TLogRecord row;
  DataSet.GetRecord(row);
  return GetADIFRecord(row, Text, ExportType, Settings);
}

void DateToADIF(double Date, QByteArray& Text)
{
  // Emptied, not freed: a writer reuses one buffer for every record.
  Text.resize(0);
  if (!(Date >= 1)) {
    return;
  }
  const QDate date = SerialToDate(Date);
  if (!date.isValid()) {
    return;
  }
  char buffer[8];
  WritePadded(WritePadded(WritePadded(buffer, date.year(), 4), date.month(), 2), date.day(), 2);
  Text.append(buffer, sizeof(buffer));
}

void TimeToADIF(double Time, QByteArray& Text)
{
  char buffer[NumberRoom];
  SetText(Text, buffer, WriteTime(buffer, Time));
}

void FreqToADIF(double Freq, QByteArray& Text)
{
  char buffer[NumberRoom];
  SetText(Text, buffer, WriteFreq(buffer, Freq));
}

void GetQSLServiceName(TADIFExportType ExportType, QString& Text)
{
  switch (ExportType) {
    case adifExportLoTW:
      Text = QStringLiteral("LoTW");
      return;
    case adifExportEQSL:
      Text = QStringLiteral("eQSL");
      return;
    case adifExportClublog:
      Text = QStringLiteral("Clublog");
      return;
    case adifExportHamlog:
      Text = QStringLiteral("Hamlog");
      return;
    case adifExportHRDlog:
      Text = QStringLiteral("HRDlognet");
      return;
    case adifExportQRZCOM:
      Text = QStringLiteral("QRZCOM");
      return;
    default:
      Text = ExportType > adifExportMultiple ? QStringLiteral("MultipleServices") : QString();
  }
}

void GetQSLServiceSentField(TADIFExportType ExportType, QString& Text)
{
  switch (ExportType) {
    case adifExportLoTW:
      Text = QStringLiteral("LoTWS");
      return;
    case adifExportEQSL:
      Text = QStringLiteral("eQSLS");
      return;
    case adifExportClublog:
      Text = QStringLiteral("ClublogS");
      return;
    case adifExportHamlog:
      Text = QStringLiteral("HamlogS");
      return;
    default:
      Text.clear();
  }
}
