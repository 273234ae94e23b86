#include "logstore/ADIFReader.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/DataBaseModule.h"
#include "logstore/FieldTags.h"
#include "platform/CodePage.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

char AsciiUpper(char C)
{
  return (C >= 'a' && C <= 'z') ? char(C - 'a' + 'A') : C;
}

bool SameTextNoCase(const char* P, qint64 Len, std::string_view Name)
{
  if (Len != qint64(Name.size())) {
    return false;
  }
  for (qint64 i = 0; i < Len; ++i) {
    if (AsciiUpper(P[i]) != AsciiUpper(Name[i])) {
      return false;
    }
  }
  return true;
}

bool IsStatisticRowCallBytes(const QByteArray& Call)
{
  static const std::vector<std::string_view> names(std::begin(StatisticRowCalls), std::end(StatisticRowCalls));
  return std::any_of(names.begin(), names.end(),
                     [&Call](std::string_view Name) { return SameTextNoCase(Call.constData(), Call.size(), Name); });
}

// One 64-bit word of eight bytes, the first in its lowest byte.
static_assert(std::endian::native == std::endian::little, "the byte searches read words as little-endian");
quint64 Word(const char* P)
{
  quint64 word;
  std::memcpy(&word, P, sizeof word);
  return word;
}

constexpr quint64 LowBits = 0x0101010101010101ULL;
constexpr quint64 HighBits = 0x8080808080808080ULL;

// The first C in P..End, or null. Most spans the walk searches are a few
// bytes long (a value, the gap behind it): eight bytes are tested at once
// within the word (the lowest byte flagged is always a true match), and
// only a long span goes to memchr.
const char* FindByte(const char* P, const char* End, char C)
{
  constexpr qint64 ShortSpan = 32;
  const quint64 pattern = LowBits * static_cast<unsigned char>(C);
  for (const char* shortEnd = End - P > ShortSpan ? P + ShortSpan : End; shortEnd - P >= 8; P += 8) {
    const quint64 word = Word(P) ^ pattern;
    const quint64 found = (word - LowBits) & ~word & HighBits;
    if (found != 0) {
      return P + std::countr_zero(found) / 8;
    }
  }
  if (End - P >= 8) {
    return static_cast<const char*>(std::memchr(P, C, size_t(End - P)));
  }
  for (; P < End; ++P) {
    if (*P == C) {
      return P;
    }
  }
  return nullptr;
}

// Names and keys compared here are a few bytes long, where a loop beats a
// call of memcmp.
bool SameBytes(const char* A, const char* B, size_t Len)
{
  for (; Len >= 8; A += 8, B += 8, Len -= 8) {
    if (Word(A) != Word(B)) {
      return false;
    }
  }
  for (size_t i = 0; i < Len; ++i) {
    if (A[i] != B[i]) {
      return false;
    }
  }
  return true;
}

// The bytes a tag's name and length are searched for: its end, the start of
// another tag, and the colons before its length and type.
struct TTagBytes {
  std::array<bool, 256> Special{};
  constexpr TTagBytes()
  {
    Special[size_t('>')] = true;
    Special[size_t('<')] = true;
    Special[size_t(':')] = true;
  }
  bool operator[](char C) const { return Special[static_cast<unsigned char>(C)]; }
};
constexpr TTagBytes TagBytes;

// Digits only, nothing else; false for an empty text or on overflow.
bool ParseDecimal(const char* P, qint64 Len, qint64& Value)
{
  if (Len <= 0 || Len > 18) {
    return false;
  }
  Value = 0;
  for (qint64 i = 0; i < Len; ++i) {
    if (P[i] < '0' || P[i] > '9') {
      return false;
    }
    Value = Value * 10 + (P[i] - '0');
  }
  return true;
}

// The tag length as written; blanks around the digits are tolerated.
bool ParseTagLength(const char* P, qint64 Len, qint64& Value)
{
  if (ParseDecimal(P, Len, Value)) {
    return true;
  }
  while (Len > 0 && *P == ' ') {
    ++P;
    --Len;
  }
  while (Len > 0 && P[Len - 1] == ' ') {
    --Len;
  }
  return ParseDecimal(P, Len, Value);
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (which
// QDate counts in), for years from 1 on.
constexpr qint64 DaysFromCivil(qint64 Year, qint64 Month, qint64 Day)
{
  Year -= Month <= 2 ? 1 : 0;
  const qint64 era = Year / 400;
  const qint64 yearOfEra = Year - era * 400;
  const qint64 dayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Count digits at P, nothing else. Dates and times have digits of fixed
// places, read without a loop over a length.
template <int Count>
bool ReadDigits(const char* P, qint64& Value)
{
  Value = 0;
  for (int i = 0; i < Count; ++i) {
    const unsigned digit = unsigned(P[i] - '0');
    if (digit > 9) {
      return false;
    }
    Value = Value * 10 + digit;
  }
  return true;
}

bool IsLeapYear(qint64 Year)
{
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

qint64 DaysInMonth(qint64 Year, qint64 Month)
{
  static constexpr qint64 Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

// How a value is stored in its slot. A value of a multi-line text given
// again in the same record is joined to the first on a line of its own; any
// other field given twice damages its record (two records merged by a
// broken end tag, or a writer's fault): joined, the values would make a
// call or a date that was never in the file.
enum TSlotAction : unsigned char { saReplace, saUpper, saAppend };

// ADIF's COMMENT, which no log field reads by default: it has a slot of the
// reader's own, and the record's Info takes it when the record has no NOTES.
constexpr int CommentSlot = FieldTagCount;

struct TNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view Name) const { return std::hash<std::string_view>()(Name); }
};

// The table's import names, upper case, each to the first entry that reads
// it, with the way each entry stores its value. Built per walk from the log
// field table, which the settings dialog may change between imports.
class TADIFNameTable {
public:
  TADIFNameTable()
  {
    for (int i = 1; i < FieldTagCount; ++i) {
      const TFieldTag& tag = FieldTags[size_t(i)];
      FActions[size_t(i)] = ActionOf(tag);
      FTypes[size_t(i)] = tag.DataType;
      FSizes[size_t(i)] = tag.Size;
      if (tag.FromADIFName.isEmpty()) {
        continue;
      }
      std::string name = tag.FromADIFName.toStdString();
      for (char& c : name) {
        c = AsciiUpper(c);
      }
      FIndexes.emplace(std::move(name), i);  // the first entry keeps the name
    }
    FDistanceIndex = GetFieldTagIndex(QStringLiteral("Distance"));
    FMyCountyIndex = GetFieldTagIndex(QStringLiteral("MyCounty"));
    // Only while no field reads COMMENT itself (INI/ADIF.ini may name one).
    FIndexes.emplace("COMMENT", CommentSlot);
    FActions[size_t(CommentSlot)] = saReplace;
  }

  // -1 when no entry reads that name.
  int Find(const char* Name, qint64 Len) const
  {
    if (Len <= 0 || Len > qint64(sizeof(FBuffer))) {
      return -1;
    }
    for (qint64 i = 0; i < Len; ++i) {
      FBuffer[i] = AsciiUpper(Name[i]);
    }
    const auto it = FIndexes.find(std::string_view(FBuffer, size_t(Len)));
    return it == FIndexes.end() ? -1 : it->second;
  }

  TSlotAction Action(int Index) const { return FActions[size_t(Index)]; }

  // True when the column of Index cannot give Value back as written, so the
  // field is kept as ADIF text as well.
  bool KeepsAsText(int Index, const char* Value, qint64 Len) const
  {
    if (Index == CommentSlot) {
      return false;
    }
    const qint64 size = FSizes[size_t(Index)];
    switch (FTypes[size_t(Index)]) {
      case ftTime:
        // The column keeps hours and minutes: seconds but 00, or a text
        // it does not take.
        return Len != 4 && !(Len == 6 && Value[4] == '0' && Value[5] == '0');
      case ftBoolean:
        return !(Len == 1 && AsciiUpper(Value[0]) == 'Y');
      case ftString:
        // MY_CNTY is written back only while the own country is known. (The
        // import keeps a DXCC that its country tables do not give back.)
        // No more characters than bytes: only a longer text needs counting.
        return (size > 0 && Len > size && Utf8Characters(Value, Len) > size) || Index == FMyCountyIndex;
      case ftFloat:
        return Index == FDistanceIndex && std::memchr(Value, '.', size_t(Len)) != nullptr;
      default:
        return false;
    }
  }

private:
  static TSlotAction ActionOf(const TFieldTag& Tag)
  {
    static const QStringList upper = {QStringLiteral("BandADIF"), QStringLiteral("WWLoc"), QStringLiteral("IOTA"),
                                      QStringLiteral("BandADIF_Rx")};
    // ADIF's multi-line strings.
    static const QList<QByteArray> multiLine = {"NOTES", "ADDRESS", "QSLMSG", "RIG"};
    if (upper.contains(Tag.FieldName)) {
      return saUpper;
    }
    return Tag.DataType == ftMemo || multiLine.contains(Tag.FromADIFName.toUpper()) ? saAppend : saReplace;
  }

  // Characters of UTF-8 text (bytes that start one).
  static qint64 Utf8Characters(const char* Value, qint64 Len)
  {
    return std::count_if(Value, Value + Len, [](char C) { return (static_cast<unsigned char>(C) & 0xC0) != 0x80; });
  }

  std::unordered_map<std::string, int, TNameHash, std::equal_to<>> FIndexes;
  std::array<TSlotAction, FieldTagCount + 1> FActions{};
  // The table's types and sizes, at hand for every value.
  std::array<TFieldType, FieldTagCount + 1> FTypes{};
  std::array<qint32, FieldTagCount + 1> FSizes{};
  int FDistanceIndex = -1;
  int FMyCountyIndex = -1;
  mutable char FBuffer[64];
};

bool HasLowerCase(const char* Value, qint64 Len)
{
  return std::any_of(Value, Value + Len, [](char C) { return C >= 'a' && C <= 'z'; });
}

// The value stands in its slot as a view into the text walked; only a value
// joined to another or raised to upper case gets bytes of its own.
[[gnu::always_inline]] inline void StoreValue(QByteArray& Slot, TSlotAction Action, const char* Value, qint64 Len)
{
  if (Action == saAppend && !Slot.isEmpty()) {
    // Each value given again is a line of its own, as ADIF's multi-line
    // texts break lines.
    Slot.append("\r\n", 2).append(Value, Len);
  } else if (Action == saUpper && HasLowerCase(Value, Len)) {
    Slot = QByteArray(Value, Len);
    for (char& c : Slot) {
      c = AsciiUpper(c);
    }
  } else {
    Slot = QByteArray::fromRawData(Value, Len);
  }
}

// A view of Bytes, which outlive the slot that shows them.
QByteArray ViewOf(const QByteArray& Bytes)
{
  return Bytes.isEmpty() ? QByteArray() : QByteArray::fromRawData(Bytes.constData(), Bytes.size());
}

// The log's mode and sub-mode of a record's ADIF mode and sub-mode. ADIF
// enumerations ignore letter case: the mapping tables are asked with the
// values as read and then upper-cased, and a value no mapping takes is given
// the log's own spelling of that mode or sub-mode; one unknown everywhere
// stays as read. Each pair is worked out once per walk and then read from a
// map, so a record costs one hash look-up.
class TADIFModeMatcher {
public:
  void Convert(QByteArray& Mode, QByteArray& SubMode)
  {
    if (Mode.isEmpty() && SubMode.isEmpty()) {
      return;
    }
    // A file mostly switches between a few modes.
    for (const TKnownPair* recent : FRecent) {
      if (recent != nullptr && IsKeyOf(recent->first, Mode, SubMode)) {
        Store(recent->second, Mode, SubMode);
        return;
      }
    }
    FKey.assign(Mode.constData(), size_t(Mode.size()));
    FKey += '\0';
    FKey.append(SubMode.constData(), size_t(SubMode.size()));
    auto it = FKnown.find(FKey);
    if (it == FKnown.end()) {
      TModePair pair = Match(Mode, SubMode);
      // A file of endless made-up modes must not grow the map without end.
      if (FKnown.size() >= MaxKnownPairs) {
        Mode = pair.Mode;
        SubMode = pair.SubMode;
        return;
      }
      it = FKnown.emplace(FKey, std::move(pair)).first;
    }
    // Nodes of the map stay where they are while it grows.
    FRecent[FNextRecent] = &*it;
    FNextRecent = (FNextRecent + 1) % FRecent.size();
    Store(it->second, Mode, SubMode);
  }

private:
  struct TModePair {
    QByteArray Mode;
    QByteArray SubMode;
  };

  // The pairs stay in the map (its nodes never move) for the whole walk.
  using TKnownPair = std::pair<const std::string, TModePair>;

  // Key is Mode, a zero byte and SubMode.
  static bool IsKeyOf(const std::string& Key, const QByteArray& Mode, const QByteArray& SubMode)
  {
    const size_t modeSize = size_t(Mode.size());
    return Key.size() == modeSize + 1 + size_t(SubMode.size()) && Key[modeSize] == '\0' &&
           SameBytes(Key.data(), Mode.constData(), modeSize) &&
           SameBytes(Key.data() + modeSize + 1, SubMode.constData(), size_t(SubMode.size()));
  }

  static void Store(const TModePair& Pair, QByteArray& Mode, QByteArray& SubMode)
  {
    Mode = ViewOf(Pair.Mode);
    SubMode = ViewOf(Pair.SubMode);
  }
  static constexpr size_t MaxKnownPairs = 4096;

  TModePair Match(const QByteArray& Mode, const QByteArray& SubMode)
  {
    QString logMode;
    QString logSubMode;
    if (ADIFModeToLogMode(Mode, SubMode, logMode, logSubMode)) {
      return {EncodeText8(logMode), EncodeText8(logSubMode)};
    }
    // QByteArray raises ASCII letters only, as ADIF's case rule asks.
    const QByteArray upperMode = Mode.toUpper();
    const QByteArray upperSubMode = SubMode.toUpper();
    if ((upperMode != Mode || upperSubMode != SubMode) &&
        ADIFModeToLogMode(upperMode, upperSubMode, logMode, logSubMode)) {
      return {EncodeText8(logMode), EncodeText8(logSubMode)};
    }
    return {LogSpelling(LogModes(), Mode), LogSpelling(LogSubModes(), SubMode)};
  }

  static QByteArray LogSpelling(const QHash<QString, QString>& Names, const QByteArray& Value)
  {
    if (Value.isEmpty()) {
      return Value;
    }
    const auto it = Names.constFind(DecodeText8(Value).toUpper());
    return it == Names.constEnd() ? Value : EncodeText8(it.value());
  }

  // The names by their upper case; the first of two that differ only in
  // case wins.
  static QHash<QString, QString> ByUpperCase(const QStringList& Names)
  {
    QHash<QString, QString> names;
    for (const QString& name : Names) {
      const QString upper = name.toUpper();
      if (!names.contains(upper)) {
        names.insert(upper, name);
      }
    }
    return names;
  }

  // The modes of the log's mode table.
  const QHash<QString, QString>& LogModes()
  {
    if (!FLogModesRead) {
      QStringList modes;
      FillModeList(modes, true);
      FLogModes = ByUpperCase(modes);
      FLogModesRead = true;
    }
    return FLogModes;
  }

  // The sub-modes of the user database; none while it is not open.
  const QHash<QString, QString>& LogSubModes()
  {
    if (!FLogSubModesRead) {
      QStringList subModes;
      if (TDataBaseModule* module = DataBaseModule()) {
        module->GetAllSubModesNameList(subModes, true);
      }
      FLogSubModes = ByUpperCase(subModes);
      FLogSubModesRead = true;
    }
    return FLogSubModes;
  }

  std::unordered_map<std::string, TModePair> FKnown;
  // The pairs met last, newest replacing oldest.
  std::array<const TKnownPair*, 4> FRecent{};
  size_t FNextRecent = 0;
  std::string FKey;
  QHash<QString, QString> FLogModes;
  QHash<QString, QString> FLogSubModes;
  bool FLogModesRead = false;
  bool FLogSubModesRead = false;
};

// A tag name met behind a field, with the colon after it, and the entry that
// reads it (-1: none; 0: no name met yet, or one too long to keep).
struct TNameGuess {
  // Room for whole words behind the name, so it is compared word by word.
  static constexpr size_t Room = 40;
  char Name[Room + 8] = {};
  size_t Size = 0;
  int Index = 0;
  // Nearly every name with its colon fits two words: their bytes and the
  // mask of the bytes that count, so such a name is compared at once.
  std::array<quint64, 2> Head{};
  std::array<quint64, 2> HeadMask{};

  void Set(const char* TagName, size_t Len, int EntryIndex)
  {
    std::memset(Name, 0, sizeof Name);
    Size = 0;
    Index = 0;
    if (Len < Room) {
      std::memcpy(Name, TagName, Len);
      Name[Len] = ':';
      Size = Len + 1;
      Index = EntryIndex;
    }
    for (size_t word = 0; word < Head.size(); ++word) {
      const size_t bytes = std::min<size_t>(8, Size > 8 * word ? Size - 8 * word : 0);
      HeadMask[word] = bytes == 0 ? 0 : ~quint64(0) >> (64 - 8 * bytes);
      Head[word] = Word(Name + 8 * word) & HeadMask[word];
    }
  }

  // The text at P (which runs to End) starts with the name and its colon.
  bool StartsAt(const char* P, const char* End) const
  {
    if (Index == 0 || size_t(End - P) < Size) {
      return false;
    }
    if (Size <= 16 && End - P >= 16) {
      return (Word(P) & HeadMask[0]) == Head[0] && (Word(P + 8) & HeadMask[1]) == Head[1];
    }
    size_t i = 0;
    for (; i + 8 <= Size; i += 8) {
      if (Word(P + i) != Word(Name + i)) {
        return false;
      }
    }
    if (i == Size) {
      return true;
    }
    // The last bytes: one word where the text has room, else byte by byte.
    const size_t rest = Size - i;
    if (size_t(End - P) - i >= 8) {
      const quint64 mask = ~quint64(0) >> (64 - 8 * rest);
      return ((Word(P + i) ^ Word(Name + i)) & mask) == 0;
    }
    return SameBytes(P + i, Name + i, rest);
  }
};

// The two names met last behind a field: a field a record may leave out
// gives two names that follow it.
using TNameGuesses = std::array<TNameGuess, 2>;

// One walk over one text. Tags are read in order, values skipped by their
// lengths, so a "<EOH>" or "<EOR>" inside a value is no tag. The header is
// what comes before an end-of-header tag met ahead of every end-of-record
// tag; a text without one has no header. A record that is not handed over
// (damaged, cut off by the end of the text, refused) is counted bad and goes
// to the error log with its byte offset and the reason.
class TADIFWalker {
public:
  TADIFWalker(const char* Text, qint64 Size, const TADIFRecordHandler& Handler, const TADIFErrorLog& ErrorLog)
      : FText(Text), FSize(Size), FHandler(Handler), FErrorLog(ErrorLog)
  {
    FCallIndex = GetFieldTagIndex(QStringLiteral("Call"));
    FModeIndex = GetFieldTagIndex(QStringLiteral("Mode"));
    FSubModeIndex = GetFieldTagIndex(QStringLiteral("SubMode"));
    FInfoIndex = GetFieldTagIndex(QStringLiteral("Info"));
  }

  void Run()
  {
    FRecord.Clear();
    while (FCursor < FSize && !FStopped) {
      // A field's value mostly leads straight to the next tag.
      const char* lt = FText[FCursor] == '<' ? FText + FCursor : FindByte(FText + FCursor, FText + FSize, '<');
      if (lt == nullptr) {
        break;
      }
      const qint64 tagStart = lt - FText;
      if (FRecordStart < 0) {
        FRecordStart = tagStart;
      }
      // Whatever happens in the tag, the walk goes on behind its "<".
      FCursor = tagStart + 1;
      try {
        ReadTag(tagStart + 1);
      } catch (const std::exception& E) {
        Refuse(QByteArray(E.what()));
      }
    }
    if (!FStopped) {
      EndOfText();
    }
    FinishRecord();
  }

  TADIFReadResult Result;

private:
  QByteArray& Slot(int Index) { return Index == CommentSlot ? FComment : FRecord[Index]; }

  // The tag whose name starts at NameStart: up to its ">", or, when another
  // "<" or the end of the text comes first, a tag without its ">". One pass
  // over the tag finds its end and the colons before its length and type.
  void ReadTag(qint64 NameStart)
  {
    const char* p = FText + NameStart;
    const char* const end = FText + FSize;
    const char* colon = nullptr;
    const char* typeColon = nullptr;
    // A name one of the guesses expects, with its colon, needs no scan.
    const TNameGuesses& guesses = Guesses();
    const TNameGuess* guessed = nullptr;
    for (const TNameGuess& guess : guesses) {
      if (guess.StartsAt(p, end)) {
        guessed = &guess;
        colon = p + guess.Size - 1;
        p = colon + 1;
        break;
      }
    }
    // Behind an expected name mostly come the digits of the length and the
    // ">": read in the same pass.
    if (guessed != nullptr) {
      quint64 length = 0;
      const char* digit = p;
      for (; digit < end && unsigned(*digit - '0') <= 9; ++digit) {
        length = length * 10 + unsigned(*digit - '0');
      }
      if (digit > p && digit - p <= 18 && digit < end && *digit == '>') {
        const char* const tag = FText + NameStart;
        FCursor = digit + 1 - FText;
        HandleField(tag, digit - tag, colon - tag, qint64(length), guessed);
        return;
      }
    }
    for (; p < end; ++p) {
      if (!TagBytes[*p]) {
        continue;
      }
      const char c = *p;
      if (c == '>') {
        HandleTag(NameStart, p - FText, colon, typeColon, guessed);
        return;
      }
      if (c == '<') {
        break;
      }
      if (colon == nullptr) {
        colon = p;
      } else if (typeColon == nullptr) {
        typeColon = p;
      }
    }
    BrokenTag(NameStart, p - FText);
  }

  // The tag runs from NameStart up to the ">" at TagEnd; Colon and TypeColon
  // are its first two colons, null when it has fewer. Guessed: the guess
  // that expected its name, or null.
  void HandleTag(qint64 NameStart, qint64 TagEnd, const char* Colon, const char* TypeColon, const TNameGuess* Guessed)
  {
    const char* tag = FText + NameStart;
    const qint64 tagLen = TagEnd - NameStart;
    FCursor = TagEnd + 1;
    if (Colon == nullptr) {
      if (tagLen >= 3 && SameTextNoCase(tag, 3, "EOR")) {
        EndOfRecord(TagEnd + 1);
      } else if (FInHeader && SameTextNoCase(tag, tagLen, "EOH")) {
        FinishRecord();
        FInHeader = false;
      }
      return;  // any other bare tag is passed over
    }
    const char* lengthText = Colon + 1;
    const qint64 lengthLen = (TypeColon != nullptr ? TypeColon : FText + TagEnd) - lengthText;
    qint64 length = 0;
    if (ParseTagLength(lengthText, lengthLen, length)) {
      HandleField(tag, tagLen, Colon - tag, length, Guessed);
    }
  }

  // The field whose tag (name, length and maybe type) runs over TagLen
  // bytes from Tag, its name the first NameLen of them, and whose value of
  // Length bytes starts at the cursor.
  [[gnu::always_inline]] void HandleField(const char* Tag, qint64 TagLen, qint64 NameLen, qint64 Length,
                                          const TNameGuess* Guessed)
  {
    if (Length < 1) {
      return;
    }
    const bool pastEnd = Length > FSize - FCursor;
    Length = std::min(Length, FSize - FCursor);
    // A value may hold "<EOR>" (ADIF counts bytes, not tags): its length is
    // the truth when it lies within the text and a tag or the end of the
    // text follows it. Only a value that does not is searched for the tag.
    const qint64 nextTag = pastEnd ? -1 : NextTagBehind(FCursor + Length);
    const qint64 endTag = nextTag >= 0 ? -1 : FindEndOfRecordTag(FCursor, FCursor + Length);
    if (endTag >= 0) {
      RunsAcrossRecordEnd(Tag, TagLen, endTag);
      return;
    }
    FCutAtEnd = FCutAtEnd || pastEnd;
    const int index = Guessed != nullptr ? TakeGuess(*Guessed) : FindName(Tag, NameLen);
    const char* const value = FText + FCursor;
    bool joined = false;
    if (index > 0) {
      QByteArray& slot = Slot(index);
      const TSlotAction action = FNames.Action(index);
      if (!slot.isEmpty() && action != saAppend) {
        GivenTwice(Tag, NameLen);
      }
      joined = !slot.isEmpty();
      StoreValue(slot, action, value, Length);
      FRecordHasField = true;
    }
    // The whole field as the file wrote it, from its "<".
    const char* const field = Tag - 1;
    const qint64 fieldLen = value + Length - field;
    if (index == CommentSlot) {
      FCommentField = QByteArray::fromRawData(field, fieldLen);
    } else if (joined) {
      KeepJoinedPart(index, field, fieldLen);
    } else if (index <= 0 || FNames.KeepsAsText(index, value, Length)) {
      if (index > 0) {
        FKeptWhole[size_t(index)] = true;
      } else if (FInHeader || !FUserFields.empty()) {
        KeepUserField(Tag, NameLen, Length);
      }
      FRecord.Extra.append(field, fieldLen);
    }
    // Only blanks lie up to the next tag: the walk goes on there.
    FCursor = nextTag >= 0 ? nextTag : FCursor + Length;
  }

  // A part of a multi-line text given again: once its first part is kept
  // as written, every part is, and the import joins them again; else the
  // joined text is kept at the record's end when its column cannot hold it
  // (KeepJoinedTexts). These and the user fields are rare: kept out of the
  // walk's loop, which they would only make longer.
  [[gnu::noinline]] void KeepJoinedPart(int Index, const char* Field, qint64 FieldLen)
  {
    if (FKeptWhole[size_t(Index)]) {
      FRecord.Extra.append(Field, FieldLen);
    } else if (std::find(FJoined.begin(), FJoined.end(), Index) == FJoined.end()) {
      FJoined.push_back(Index);
    }
  }

  [[gnu::noinline]] void KeepJoinedTexts()
  {
    for (int index : FJoined) {
      const QByteArray& text = FRecord[index];
      if (FNames.KeepsAsText(index, text.constData(), text.size())) {
        FRecord.Extra +=
            '<' + FieldTags[size_t(index)].FromADIFName + ':' + QByteArray::number(text.size()) + '>' + text;
      }
    }
  }

  // The header's definitions of user-defined fields (USERDEFn, its value
  // the field's name and maybe a list or range behind a "," or "{"), by the
  // field's name in upper case; a record's field of such a name keeps its
  // definition beside it, so the export can define it again.
  [[gnu::noinline]] void KeepUserField(const char* Name, qint64 NameLen, qint64 Length)
  {
    if (FInHeader && NameLen > 7 && SameTextNoCase(Name, 7, "USERDEF")) {
      std::string fieldName;
      for (const char* p = FText + FCursor; p < FText + FCursor + Length && *p != ',' && *p != '{'; ++p) {
        if (*p != ' ') {
          fieldName += AsciiUpper(*p);
        }
      }
      QByteArray definition(Name - 1, FCursor + Length - (Name - 1 - FText));
      FUserFields.emplace(std::move(fieldName), std::move(definition));
      return;
    }
    if (FUserFields.empty() || NameLen > qint64(sizeof FNameBuffer)) {
      return;
    }
    for (qint64 i = 0; i < NameLen; ++i) {
      FNameBuffer[i] = AsciiUpper(Name[i]);
    }
    const auto definition = FUserFields.find(std::string_view(FNameBuffer, size_t(NameLen)));
    if (definition != FUserFields.end()) {
      FRecord.Extra.append(definition->second);
    }
  }

  // A damaged length: the value of the tag would take the end of its record
  // and the records behind it. The record ends at the end-of-record tag at
  // EndTag.
  void RunsAcrossRecordEnd(const char* Tag, qint64 TagLen, qint64 EndTag)
  {
    RejectRecord("The field <" + QByteArray(Tag, TagLen) + "> runs across the end of the record", EndTag + 5);
    FCursor = EndTag + 5;
  }

  void GivenTwice(const char* Name, qint64 NameLen)
  {
    MarkDamaged("The field <" + QByteArray(Name, NameLen) + "> is given twice in the record");
  }

  // The entry that reads the field named by Name: mostly the one that
  // followed the field before it last time, as the records of a file give
  // their fields in one order (Guess); else the name table's.
  TNameGuesses& Guesses() { return FGuesses[size_t(FLastIndex + 1)]; }

  int TakeGuess(const TNameGuess& Guess)
  {
    FLastIndex = Guess.Index;
    return FLastIndex;
  }

  // A name no guess expected replaces the older guess.
  int FindName(const char* Name, qint64 Len)
  {
    TNameGuesses& guesses = Guesses();
    const int index = FNames.Find(Name, Len);
    guesses[1] = guesses[0];
    guesses[0].Set(Name, size_t(Len), index);
    FLastIndex = index;
    return index;
  }

  // The next "<" from Position on, or the end of the text, when only blanks
  // lie before it; -1 when anything else does.
  qint64 NextTagBehind(qint64 Position) const
  {
    for (; Position < FSize; ++Position) {
      const char c = FText[Position];
      if (c == '<') {
        return Position;
      }
      if (c != ' ' && (c < '\t' || c > '\r')) {
        return -1;
      }
    }
    return FSize;
  }

  // A tag from NameStart to End with no ">": an end-of-record tag so broken
  // still ends its record, which is refused; any other makes its record
  // damaged. Broken tags in the header's free text go with the header.
  void BrokenTag(qint64 NameStart, qint64 End)
  {
    FCursor = End;
    if (End - NameStart >= 3 && SameTextNoCase(FText + NameStart, 3, "EOR")) {
      RejectRecord("The end-of-record tag has no \">\"", End);
      return;
    }
    MarkDamaged("A tag has no \">\"");
  }

  // The position of an end-of-record tag whose "<" lies in From..To, or -1.
  qint64 FindEndOfRecordTag(qint64 From, qint64 To) const
  {
    for (const char* p = FText + From; (p = FindByte(p, FText + To, '<')) != nullptr; ++p) {
      if (FText + FSize - p >= 5 && SameTextNoCase(p, 5, "<EOR>")) {
        return p - FText;
      }
    }
    return -1;
  }

  void EndOfRecord(qint64 RecordEnd)
  {
    if (!FDamage.isEmpty()) {
      RejectRecord(FDamage, RecordEnd);
      return;
    }
    FInHeader = false;
    // Until the handler returns, a refusal ends this record.
    FAtRecordEnd = true;
    if (!FJoined.empty()) {
      KeepJoinedTexts();
    }
    CommentIntoInfo();
    FModes.Convert(FRecord[FModeIndex], FRecord[FSubModeIndex]);
    if (IsStatisticRowCallBytes(FRecord[FCallIndex])) {
      throw EADIFRecordRejected("The call is the reserved name of a statistics row, not a QSO");
    }
    const int percent = 100 - int(std::trunc(100.0 * double(FSize - FCursor) / double(FSize)));
    FRecord.Offset = FRecordStart;
    const bool goOn = FHandler(FRecord, percent, FText + FRecordStart, int(RecordEnd - FRecordStart));
    FAtRecordEnd = false;
    if (!goOn) {
      FStopped = true;
      Result.Stopped = true;
      return;
    }
    ++Result.Records;
    FinishRecord();
  }

  // The log has no field for COMMENT: a record without NOTES keeps it as
  // its Info too.
  void CommentIntoInfo()
  {
    if (FComment.isEmpty() || FInfoIndex <= 0) {
      return;
    }
    // COMMENT has no column: kept as read, also when it stands in Info.
    FRecord.Extra += FCommentField;
    if (FRecord[FInfoIndex].isEmpty()) {
      FRecord[FInfoIndex] = FComment;
    }
  }

  // A record that holds a log field when the text ends has lost its end.
  void EndOfText()
  {
    if (FRecordStart >= 0 && FRecordHasField) {
      Result.LastRecordCut = true;
      RejectRecord(FCutAtEnd ? "A field's length runs past the end of the file"
                             : "The file ends inside the record: its <EOR> is missing",
                   FSize);
    }
  }

  // A refusal while the record is read: at its end it is rejected at once,
  // before it the record is marked and rejected at its end.
  void Refuse(const QByteArray& Reason)
  {
    if (FAtRecordEnd) {
      RejectRecord(Reason, FCursor);
    } else {
      MarkDamaged(Reason);
    }
  }

  // The first damage found is the one reported.
  void MarkDamaged(const QByteArray& Reason)
  {
    if (FDamage.isEmpty()) {
      FDamage = Reason;
    }
  }

  void FinishRecord()
  {
    FJoined.clear();
    FKeptWhole.reset();
    FRecord.Clear();
    FComment = QByteArray();
    FCommentField = QByteArray();
    FDamage.clear();
    FRecordStart = -1;
    FLastIndex = -1;
    FRecordHasField = false;
    FCutAtEnd = false;
  }

  // A record that is not handed over: the error log gets the reason, the
  // record's byte offset and its text up to TextEnd.
  void RejectRecord(const QByteArray& Reason, qint64 TextEnd)
  {
    FAtRecordEnd = false;
    FInHeader = false;
    ++Result.Bad;
    if (FErrorLog && FRecordStart >= 0) {
      const QByteArray rule(40, '-');
      QByteArray text = rule + "\r\n" + Reason + RecordAtByteText(FRecordStart) + "\r\n \r\n";
      text.append(FText + FRecordStart, TextEnd - FRecordStart);
      text += "\r\n" + rule + "\r\n";
      FErrorLog(text);
    }
    FinishRecord();
  }

  const char* FText;
  qint64 FSize;
  const TADIFRecordHandler& FHandler;
  const TADIFErrorLog& FErrorLog;
  TADIFNameTable FNames;
  // The names last met behind each entry (by its index + 1; 0 for the start
  // of a record or a name no entry reads).
  std::array<TNameGuesses, FieldTagCount + 2> FGuesses;
  int FLastIndex = -1;
  TADIFModeMatcher FModes;
  // USERDEFn fields of the header, whole, by the name they define.
  std::unordered_map<std::string, QByteArray, TNameHash, std::equal_to<>> FUserFields;
  char FNameBuffer[64];
  TADIFRecord FRecord;
  // The fields of the record kept as written from their first part on,
  // and the multi-line texts given more than once.
  std::bitset<FieldTagCount + 1> FKeptWhole;
  std::vector<int> FJoined;
  QByteArray FComment;
  // COMMENT as the file wrote it.
  QByteArray FCommentField;
  // Why the record being read cannot be taken; empty while it is whole.
  QByteArray FDamage;
  qint64 FCursor = 0;
  qint64 FRecordStart = -1;
  int FCallIndex = -1;
  int FModeIndex = -1;
  int FSubModeIndex = -1;
  int FInfoIndex = -1;
  // No end-of-header or end-of-record tag yet: what is read may be a header.
  bool FInHeader = true;
  // The record holds a value of a log field (so it would have been a QSO).
  bool FRecordHasField = false;
  // A value of the record was cut by the end of the text.
  bool FCutAtEnd = false;
  bool FAtRecordEnd = false;
  bool FStopped = false;
};

}  // namespace

QByteArray RecordAtByteText(qint64 Offset)
{
  return " (record at byte " + QByteArray::number(Offset) + ")";
}

void TADIFRecord::Clear()
{
  Offset = -1;
  if (!Extra.isEmpty()) {
    Extra.resize(0);
  }
  for (size_t word = 0; word < FTouched.size(); ++word) {
    for (quint64 bits = FTouched[word]; bits != 0; bits &= bits - 1) {
      // Slots a handler only read are mostly empty already.
      QByteArray& value = FValues[word * 64 + size_t(std::countr_zero(bits))];
      if (!value.isEmpty()) {
        value = QByteArray();
      }
    }
    FTouched[word] = 0;
  }
}

void TADIFRecord::SetByFieldName(const QString& FieldName, const QString& Value)
{
  const QByteArray bytes = EncodeText8(Value);
  for (int i = 1; i < FieldTagCount; ++i) {
    if (FieldTags[size_t(i)].FieldName == FieldName) {
      (*this)[i] = bytes;
    }
  }
}

// Read from the digits without a QDate: every record has its dates.
int ADIFToDate(const QByteArray& Text)
{
  constexpr qint64 epoch = DaysFromCivil(1899, 12, 30);
  qint64 year = 0;
  qint64 month = 0;
  qint64 day = 0;
  const char* p = Text.constData();
  if (Text.size() != 8 || !ReadDigits<4>(p, year) || !ReadDigits<2>(p + 4, month) || !ReadDigits<2>(p + 6, day)) {
    return -1;
  }
  // There is no year 0.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return -1;
  }
  return int(DaysFromCivil(year, month, day) - epoch);
}

double ADIFToTime(const QByteArray& Text)
{
  const char* p = Text.constData();
  qint64 hour = 0;
  qint64 minute = 0;
  qint64 second = 0;
  if ((Text.size() != 6 && Text.size() != 4) || !ReadDigits<2>(p, hour) || !ReadDigits<2>(p + 2, minute) ||
      (Text.size() == 6 && !ReadDigits<2>(p + 4, second))) {
    return -1;
  }
  if (hour > 23 || minute > 59 || second > 59) {
    return -1;
  }
  // As TimeToSerial gives it: milliseconds of the day over those of a day.
  return double(((hour * 60 + minute) * 60 + second) * 1000) / 86400000.0;
}

bool ParseADIFText(const char* Text, qint64 Size, const TADIFRecordHandler& Handler, const TADIFErrorLog& ErrorLog,
                   TADIFReadResult* Result)
{
  if (Text != nullptr && Size > 0) {
    TADIFWalker walker(Text, Size, Handler, ErrorLog);
    walker.Run();
    if (Result != nullptr) {
      *Result = walker.Result;
    }
  } else if (Result != nullptr) {
    *Result = TADIFReadResult();
  }
  return true;
}

bool ImportADIFFile(const QString& FileName, const TADIFRecordHandler& Handler, const TADIFErrorLog& ErrorLog,
                    TADIFReadResult* Result)
{
  TADIFReadResult result;
  TMappedFile file(FileName);
  if (file.Content() == nullptr) {
    result.FileRead = false;
    if (Result != nullptr) {
      *Result = result;
    }
    MSG(QStringLiteral("Can not read file:\r\n") + FileName, QStringLiteral("Error convert from ADIF!"),
        mbOK | mbIconError);
    return false;
  }
  bool done = false;
  try {
    done = ParseADIFText(file.Content(), file.Size(), Handler, ErrorLog, &result);
  } catch (const std::exception& E) {
    MSG(TextWithCause(QStringLiteral("Error ConvertFromADIFStr!"), E), QStringLiteral("Error convert from ADIF!"),
        mbOK | mbIconError);
  }
  // A file without a single record (no ADIF at all, another encoding) is
  // said to be so, not ended as an import of nothing.
  if (done && !result.Stopped && result.Records == 0 && result.Bad == 0) {
    MSG(QStringLiteral("No QSO found in file\r\n") + FileName, QStringLiteral("Error convert from ADIF!"),
        mbOK | mbIconWarning);
  }
  if (Result != nullptr) {
    *Result = result;
  }
  return done;
}
