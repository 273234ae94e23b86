#include "logstore/ImportMerge.h"

#include "Utils/GlobalVariable.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/StringUtils.h"
#include "logstore/ADIFReader.h"
#include "logstore/JetDatabase.h"
#include "logstore/NewItemsCheck.h"
#include "logstore/QSOSave.h"
#include "logstore/StateCounty.h"
#include "platform/CodePage.h"
#include "refdata/CallSignHelpers.h"
#include "refdata/CountryLookup.h"
#include "refdata/Locator.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace {

// Indexes of the log fields the import sets by name; the field model is
// fixed once the program runs, so they are looked up once.
struct TImportFields {
  int Call = GetFieldTagIndex(QStringLiteral("Call"));
  int DateQSO = GetFieldTagIndex(QStringLiteral("DateQSO"));
  int TimeQSO = GetFieldTagIndex(QStringLiteral("TimeQSO"));
  int Freq = GetFieldTagIndex(QStringLiteral("Freq"));
  int BandADIF = GetFieldTagIndex(QStringLiteral("BandADIF"));
  int BandType = GetFieldTagIndex(QStringLiteral("BandType"));
  int Mode = GetFieldTagIndex(QStringLiteral("Mode"));
  int WWLoc = GetFieldTagIndex(QStringLiteral("WWLoc"));
  int ContestName = GetFieldTagIndex(QStringLiteral("ContestName"));
  int Operator = GetFieldTagIndex(QStringLiteral("Operator"));
  int MyState = GetFieldTagIndex(QStringLiteral("MyState"));
  int MyCounty = GetFieldTagIndex(QStringLiteral("MyCounty"));
  int MyIOTA = GetFieldTagIndex(QStringLiteral("MyIOTA"));
  int MyLocator = GetFieldTagIndex(QStringLiteral("MyLocator"));
  int MyWFF = GetFieldTagIndex(QStringLiteral("MyWFF"));
  int MyRIG = GetFieldTagIndex(QStringLiteral("MyRIG"));
  int MyPower = GetFieldTagIndex(QStringLiteral("MyPower"));
  int MyAnt = GetFieldTagIndex(QStringLiteral("MyAnt"));
  int QSLRequest = GetFieldTagIndex(QStringLiteral("QSLRequest"));
  int QSLR = GetFieldTagIndex(QStringLiteral("QSLR"));
  int Prefix = GetFieldTagIndex(QStringLiteral("Prefix"));
  int Distance = GetFieldTagIndex(QStringLiteral("Distance"));
  int Country = GetFieldTagIndex(QStringLiteral("Country"));
  int WAZ = GetFieldTagIndex(QStringLiteral("WAZ"));
  int ITU = GetFieldTagIndex(QStringLiteral("ITU"));
  int FlagNumer = GetFieldTagIndex(QStringLiteral("FlagNumer"));
  int State = GetFieldTagIndex(QStringLiteral("State"));
  int County = GetFieldTagIndex(QStringLiteral("County"));
  int CountryByHand = GetFieldTagIndex(QString::fromLatin1(CountryByHandField));
  int Color = GetFieldTagIndex(QStringLiteral("Color"));
  int DateQSOOff = GetFieldTagIndex(QStringLiteral("DateQSO_Off"));
  int TimeQSOOff = GetFieldTagIndex(QStringLiteral("TimeQSO_Off"));
  int FreqRx = GetFieldTagIndex(QStringLiteral("Freq_Rx"));
  int BandADIFRx = GetFieldTagIndex(QStringLiteral("BandADIF_Rx"));
  int P150C = GetFieldTagIndex(QStringLiteral("P150C"));
  int Continent = GetFieldTagIndex(QStringLiteral("Continent"));
  int StationCallsign = GetFieldTagIndex(QStringLiteral("StationCallsign"));
  int IOTA = GetFieldTagIndex(QStringLiteral("IOTA"));
  int HamlogR = GetFieldTagIndex(QStringLiteral("HamlogR"));
};

// The service flags of the confirmation downloads, from synchLoTW on.
struct TServiceFlags {
  const char* Sent;
  const char* Received;
};
const TServiceFlags* ServiceFlags(int ImportType)
{
  static const TServiceFlags flags[] = {
      {"LoTWS", "LoTWR"}, {"ClublogS", "ClublogR"}, {"eQSLS", "eQSLR"}, {"HamlogS", "HamlogR"}};
  return ImportType >= synchLoTW && ImportType <= synchHamlog ? &flags[ImportType - synchLoTW] : nullptr;
}

// Half an hour in days: the widest distance of a downloaded record from its
// logged QSO.
constexpr double ServiceMatchWindow = 0.0208333;

const TImportFields& Fields()
{
  static const TImportFields fields;
  return fields;
}

// Fields the explicit steps set (dates, times, bands and frequencies, the
// window's options, the own station, QSL flags, the country data, states and
// counties); the general rule leaves them alone.
constexpr const char* ExplicitImportFields[] = {
    "DateQSO", "TimeQSO",    "Freq",        "BandADIF",  "BandType",    "ContestName", "Operator",
    "MyState", "MyCounty",   "MyIOTA",      "MyLocator", "MyWFF",       "MyRIG",       "MyPower",
    "MyAnt",   "QSLRequest", "QSLR",        "Prefix",    "Country",     "WAZ",         "ITU",
    "State",   "County",     "TimeQSO_Off", "Freq_Rx",   "BandADIF_Rx", "P150C",       "HamlogR"};
// The completion of a duplicate leaves the QSO's date, time, band, entity
// and receive band alone.
constexpr const char* KeptOnDupeCompletionFields[] = {"DateQSO",  "TimeQSO", "Freq",        "BandADIF",
                                                      "BandType", "Country", "BandADIF_Rx", "P150C"};

// The fields of Names as a flag by field index.
template <size_t Count>
std::array<bool, FieldTagCount> FieldFlags(const char* const (&Names)[Count])
{
  std::array<bool, FieldTagCount> flags{};
  for (const char* name : Names) {
    flags[size_t(GetFieldTagIndex(QLatin1String(name)))] = true;
  }
  return flags;
}

bool IsExplicitImportField(int Index)
{
  static const std::array<bool, FieldTagCount> flags = FieldFlags(ExplicitImportFields);
  return flags[size_t(Index)];
}
bool IsKeptOnDupeCompletion(int Index)
{
  static const std::array<bool, FieldTagCount> flags = FieldFlags(KeptOnDupeCompletionFields);
  return flags[size_t(Index)];
}

const QByteArray& Slot(const TADIFRecord& Record, int Index)
{
  return Record[Index];
}
// Most slots of a record are empty: their text is the empty (not null) text
// without a trip through the decoder.
QString SlotText(const TADIFRecord& Record, int Index)
{
  const QByteArray& slot = Slot(Record, Index);
  return slot.isEmpty() ? QString(QLatin1String("")) : DecodeText8(slot);
}

bool IsAscii(QByteArrayView Bytes)
{
  return std::all_of(Bytes.begin(), Bytes.end(), [](char C) { return (unsigned char)C < 0x80; });
}

// True when the slot's bytes are UTF-8 that decodes and encodes back to the
// same bytes, so they can go to the log as they are; Units gets the length
// of the decoded text. Deliberately narrow: every byte sequence the decoder
// could change (invalid, overlong or surrogate sequences, and all of U+F000
// to U+FFFF with the byte-order mark among them) is refused and takes the
// decoding road.
bool IsPlainUtf8(QByteArrayView Bytes, qsizetype& Units)
{
  // Nearly every value is ASCII, one unit a byte.
  if (IsAscii8(Bytes)) {
    Units = Bytes.size();
    return true;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(Bytes.data());
  const qsizetype size = Bytes.size();
  const auto follows = [&](qsizetype At, unsigned char Low, unsigned char High) {
    return At < size && p[At] >= Low && p[At] <= High;
  };
  Units = 0;
  for (qsizetype i = 0; i < size;) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      i += 1;
      Units += 1;
    } else if (c >= 0xC2 && c <= 0xDF && follows(i + 1, 0x80, 0xBF)) {
      i += 2;
      Units += 1;
    } else if (((c == 0xE0 && follows(i + 1, 0xA0, 0xBF)) || (c >= 0xE1 && c <= 0xEC && follows(i + 1, 0x80, 0xBF)) ||
                (c == 0xED && follows(i + 1, 0x80, 0x9F)) || (c == 0xEE && follows(i + 1, 0x80, 0xBF))) &&
               follows(i + 2, 0x80, 0xBF)) {
      i += 3;
      Units += 1;
    } else if (((c == 0xF0 && follows(i + 1, 0x90, 0xBF)) || (c >= 0xF1 && c <= 0xF3 && follows(i + 1, 0x80, 0xBF)) ||
                (c == 0xF4 && follows(i + 1, 0x80, 0x8F))) &&
               follows(i + 2, 0x80, 0xBF) && follows(i + 3, 0x80, 0xBF)) {
      i += 4;
      Units += 2;
    } else {
      return false;
    }
  }
  return true;
}

// The blanks QString::trimmed takes away, as far as ASCII goes.
bool IsAsciiSpace(char C)
{
  return C == ' ' || (C >= '\t' && C <= '\r');
}

// A text of the duplicate key as UTF-16 units. ASCII bytes are widened on
// the stack; anything else is decoded.
class TKeyText {
public:
  TKeyText(QByteArrayView Bytes, bool Trim)
  {
    if (!IsAscii(Bytes)) {
      FText = DecodeText8(Bytes.toByteArray());
      FView = Trim ? QStringView(FText = FText.trimmed()) : QStringView(FText);
      return;
    }
    if (Trim) {
      while (!Bytes.isEmpty() && IsAsciiSpace(Bytes.front())) {
        Bytes = Bytes.sliced(1);
      }
      while (!Bytes.isEmpty() && IsAsciiSpace(Bytes.back())) {
        Bytes.chop(1);
      }
    }
    FUnits.resize(Bytes.size());
    std::copy(Bytes.begin(), Bytes.end(), FUnits.begin());
    FView = QStringView(FUnits.constData(), FUnits.size());
  }
  explicit TKeyText(const QString& Text) : FText(Text), FView(FText) {}
  TKeyText(const TKeyText&) = delete;
  TKeyText& operator=(const TKeyText&) = delete;

  QStringView View() const { return FView; }

private:
  QVarLengthArray<char16_t, 64> FUnits;
  QString FText;
  QStringView FView;
};

// The reserved calls of the statistics rows, compared without case as the
// log compares calls; an ASCII call needs no decoding for that.
bool IsStatisticRowSlot(const TADIFRecord& Record, int Index)
{
  const QByteArray& call = Slot(Record, Index);
  if (!IsAscii(call)) {
    return IsStatisticRowCall(DecodeText8(call));
  }
  return std::any_of(std::begin(StatisticRowCalls), std::end(StatisticRowCalls),
                     [&call](const char* Name) { return call.compare(Name, Qt::CaseInsensitive) == 0; });
}

// Calls are upper case in the log and in the country look-up; ADIF lets
// them come in any case. ASCII is raised in place, anything else through
// the text.
void UpperCaseCallSlot(TADIFRecord& Record)
{
  QByteArray& call = Record[Fields().Call];
  if (!IsAscii(call)) {
    call = EncodeText8(DecodeText8(call).toUpper());
    return;
  }
  if (std::any_of(call.cbegin(), call.cend(), [](char C) { return C >= 'a' && C <= 'z'; })) {
    for (char& c : call) {
      c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
  }
}

// The slots' state and county split by the rule of Separator (empty: the
// entity has none); false when there is no county to split. A state the
// record gives stands: the state part of the county fills only an empty one,
// and a county that does not start with the given state ("Fairfax, City
// of" beside VA) is a name of its own, kept whole.
bool SplitStateCountySlots(const TADIFRecord& Record, int StateIndex, int CountyIndex, const QString& Separator,
                           QString& State, QString& County)
{
  if (Slot(Record, CountyIndex).isEmpty()) {
    return false;
  }
  const QString given = SlotText(Record, StateIndex);
  const QString county = SlotText(Record, CountyIndex);
  SplitStateCountyBySeparator(Separator, given, county, State, County);
  if (given.trimmed().isEmpty()) {
    return true;
  }
  if (State.trimmed().compare(given.trimmed(), Qt::CaseInsensitive) != 0) {
    County = county;
  }
  State = given;
  return true;
}

// A rejected record; the message opens its error entry.
class EImportRejected : public std::runtime_error {
public:
  explicit EImportRejected(const QString& Message) : std::runtime_error(Message.toStdString()) {}
};

// Hour and minute of an ADIF time ("HHMM" or "HHMMSS"); false when the text
// is shorter than four characters or not digits there.
bool ReadHourMinute(const QByteArray& Text, int& Hour, int& Minute)
{
  if (Text.size() < 4) {
    return false;
  }
  const auto digit = [&Text](int At) { return Text[At] >= '0' && Text[At] <= '9'; };
  // Four digits, as every time of a file is written, are read from the
  // bytes; anything else goes through the number reader, which takes signs
  // and blanks.
  if (digit(0) && digit(1) && digit(2) && digit(3)) {
    Hour = (Text[0] - '0') * 10 + (Text[1] - '0');
    Minute = (Text[2] - '0') * 10 + (Text[3] - '0');
    return true;
  }
  bool hourOk = false;
  bool minuteOk = false;
  const QByteArrayView text(Text);
  Hour = text.first(2).toInt(&hourOk);
  Minute = text.sliced(2, 2).toInt(&minuteOk);
  return hourOk && minuteOk;
}

// A frequency as nearly every file writes it (digits with at most one ".")
// is read straight from its bytes; any other text goes through the loose
// reader, which knows the other separators.
double ReadFrequency(const TADIFRecord& Record, int Index)
{
  const QByteArray& bytes = Slot(Record, Index);
  int points = 0;
  bool plain = !bytes.isEmpty();
  for (const char c : bytes) {
    points += c == '.' ? 1 : 0;
    plain = plain && ((c >= '0' && c <= '9') || c == '.');
  }
  double value = 0;
  if (plain && points <= 1 &&
      std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value).ptr ==
          bytes.constData() + bytes.size()) {
    return value;
  }
  return StrToFloatLoose(SlotText(Record, Index), 0);
}

double TimeSerial(int Hour, int Minute)
{
  return (Hour * 60 + Minute) / 1440.0;
}

// "<" + name + ":" + length + "> " + value: how a bad value is quoted in an
// error entry.
QString QuotedSlot(const TADIFRecord& Record, int Index)
{
  const QByteArray& value = Slot(Record, Index);
  return QStringLiteral("<%1:%2> %3")
      .arg(QString::fromLatin1(FieldTags[size_t(Index)].FromADIFName))
      .arg(value.size())
      .arg(DecodeText8(value));
}

[[noreturn]] void RejectSlot(const TADIFRecord& Record, const QString& Message, int Index)
{
  throw EImportRejected(Message + QStringLiteral(": ") + QuotedSlot(Record, Index));
}

qint32 ReadInteger(const TADIFRecord& Record, int Index)
{
  // Plain digits, as nearly every file writes them, are read from the bytes.
  const QByteArray& bytes = Slot(Record, Index);
  if (!bytes.isEmpty() && bytes.size() <= 9 &&
      std::all_of(bytes.begin(), bytes.end(), [](char C) { return C >= '0' && C <= '9'; })) {
    return std::accumulate(bytes.begin(), bytes.end(), qint32(0),
                           [](qint32 Value, char C) { return Value * 10 + (C - '0'); });
  }
  bool ok = false;
  const qint32 value = SlotText(Record, Index).trimmed().toInt(&ok);
  if (!ok) {
    RejectSlot(Record, QStringLiteral("'%1' is not a valid integer value").arg(SlotText(Record, Index)), Index);
  }
  return value;
}

// An ADIF Number with decimals ("250.5", "-.5"): a legal value that an
// integer column holds rounded, as the writer compares it with the value
// kept as written.
bool IsADIFDecimalNumber(QByteArrayView Text)
{
  if (Text.startsWith('-')) {
    Text = Text.sliced(1);
  }
  const qsizetype point = Text.indexOf('.');
  const auto digits = [](QByteArrayView Part) {
    return std::all_of(Part.begin(), Part.end(), [](char C) { return C >= '0' && C <= '9'; });
  };
  return point >= 0 && Text.size() > 1 && digits(Text.first(point)) && digits(Text.sliced(point + 1));
}

qint32 ReadGeneralInteger(const TADIFRecord& Record, int Index)
{
  const QByteArray& bytes = Slot(Record, Index);
  if (IsADIFDecimalNumber(bytes)) {
    const double value = std::nearbyint(QByteArrayView(bytes).toDouble());
    if (std::abs(value) <= std::numeric_limits<qint32>::max()) {
      return qint32(value);
    }
  }
  return ReadInteger(Record, Index);
}

// A value of the general rule in its field's type; throws EImportRejected
// when it does not convert.
QVariant ReadGeneralValue(const TADIFRecord& Record, int Index)
{
  const TFieldTag& tag = FieldTags[size_t(Index)];
  const QString text = SlotText(Record, Index);
  switch (tag.DataType) {
    case ftString:
      return tag.Size > 0 ? CutTextToFieldSize(tag.Size, text) : text;
    case ftBoolean:
      return text.trimmed().toUpper() == QLatin1String("Y");
    case ftFloat:
      return StrToFloatLoose(text, 0);
    case ftInteger:
      return ReadGeneralInteger(Record, Index);
    case ftDate: {
      const int date = ADIFToDate(Slot(Record, Index));
      if (date < 0) {
        RejectSlot(Record, QStringLiteral("'%1' is not a valid date").arg(text), Index);
      }
      return double(date);
    }
    case ftTime: {
      const double time = ADIFToTime(Slot(Record, Index));
      if (time < 0) {
        RejectSlot(Record, QStringLiteral("'%1' is not a valid time").arg(text), Index);
      }
      return time;
    }
    default:
      return text;
  }
}

// The same for a value not yet made a QVariant: a value of that type that
// has the same bits (a text: the same null state and characters).
template <typename T>
bool SameInsertValue(const QVariant& Current, const T& Value)
{
  if (Current.metaType() != QMetaType::fromType<T>()) {
    return false;
  }
  const T& current = *static_cast<const T*>(Current.constData());
  if constexpr (std::is_same_v<T, QString>) {
    return current.isNull() == Value.isNull() && current == Value;
  } else if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<quint64>(current) == std::bit_cast<quint64>(Value);
  } else {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, bool>, "a type the insert takes as it is");
    return current == Value;
  }
}

bool IsEmptyValue(const QVariant& Value)
{
  return Value.isNull() || !Value.isValid() || Value.toString().isEmpty();
}

qint64 TickCount()
{
  // Started once, whichever thread asks first.
  static const QElapsedTimer timer = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return timer.elapsed();
}

constexpr qint64 CounterDisplayInterval = 500;  // ms

// The duplicate check's compare, as SQL: the same call, band and mode (the
// log compares them without regard to ASCII letter case) on the same day in
// the same minute. The index below stands in front of it and asks it only
// about QSOs that share a hash with the record.
const char* const DupeCondition =
    " Call = ?1 AND BandADIF = ?2 COLLATE NOCASE AND Mode = ?3 COLLATE NOCASE"
    " AND CAST(DateQSO AS INTEGER) = ?4 AND CAST(ROUND(TimeQSO * 1440) AS INTEGER) = ?5";

// One text of the key as UTF-16 units (or ASCII bytes, which are the same
// units), folded as the NOCASE compare folds it (ASCII letters only), into a
// running 64-bit hash.
template <typename TUnit>
quint64 HashUnits(quint64 Hash, const TUnit* Begin, const TUnit* End)
{
  for (const TUnit* p = Begin; p != End; ++p) {
    char16_t unit = char16_t(*p);
    if (unit >= u'a' && unit <= u'z') {
      unit = char16_t(unit - u'a' + u'A');
    }
    Hash = (Hash ^ unit) * 0x100000001b3ULL;
  }
  return (Hash ^ 0xffffU) * 0x100000001b3ULL;  // ends the text: "AB"+"C" is not "A"+"BC"
}

quint64 HashText(quint64 Hash, QStringView Text)
{
  return HashUnits(Hash, Text.utf16(), Text.utf16() + Text.size());
}

// A text column of a logged QSO as its key's text hashes it. ASCII, as
// nearly every call, band and mode is, hashes from SQLite's bytes; anything
// else is decoded as the column's text.
quint64 HashColumn(quint64 Hash, const TSqlStatement& Row, int Column)
{
  const QByteArrayView bytes = Row.ColumnBytes(Column);
  if (IsAscii(bytes)) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return HashUnits(Hash, data, data + bytes.size());
  }
  return HashText(Hash, QString::fromUtf8(bytes));
}

quint64 MixNumber(quint64 Hash, qint64 Value)
{
  Hash ^= quint64(Value) + 0x9e3779b97f4a7c15ULL + (Hash << 6) + (Hash >> 2);
  Hash ^= Hash >> 31;
  Hash *= 0xbf58476d1ce4e5b9ULL;
  return Hash ^ (Hash >> 29);
}

constexpr quint64 DupeHashSeed = 0xcbf29ce484222325ULL;

// The hash of a duplicate key leaves band and mode out: the log's call index
// holds call, date and time, so the log's keys are read from the index, a
// tenth of the table's pages. QSOs that differ only in band or mode share a
// hash, and the SQL compare tells them apart.
quint64 DupeHash(QStringView Call, qint64 Date, qint64 Minute)
{
  return MixNumber(MixNumber(HashText(DupeHashSeed, Call), Date), Minute);
}

// The same hash of a logged QSO, from a row of KeyField, Call, day and
// minute.
quint64 DupeHashOfRow(const TSqlStatement& Row)
{
  return MixNumber(MixNumber(HashColumn(DupeHashSeed, Row, 1), Row.ColumnInt64(2)), Row.ColumnInt64(3));
}

}  // namespace

TImportType SynchronisationOfSentFlag(const QString& SentField)
{
  for (int type = synchLoTW; type <= synchHamlog; ++type) {
    if (SentField == QLatin1String(ServiceFlags(type)->Sent)) {
      return TImportType(type);
    }
  }
  return importADIF;
}

// The duplicate keys of every QSO in the log, loaded once the import has
// looked up more than a few records (a small log at once) and grown with
// each QSO it inserts: the check then costs a hash look-up instead of a
// query per record, and works as fast while the import has the log's
// indexes dropped. The first records of a larger log are looked up in the
// table itself, so a merge of a single QSO (sent by a decoder program)
// never reads a large log whole. Holds only a 64-bit hash and the KeyField of
// each QSO (an open-addressing table, 16 bytes a slot); a hash that matches is
// confirmed by the SQL compare on that one row, so QSOs that merely share a
// hash are never taken for duplicates.
class TImportDupeIndex {
public:
  TImportDupeIndex(TSqlConnection& Connection, const QString& Table, std::function<void()> BeforeConfirm)
      : FConnection(Connection), FTable(QuoteSqlName(Table)), FBeforeConfirm(std::move(BeforeConfirm))
  {
    FConfirm = Connection.Prepare(QStringLiteral("SELECT 1 FROM ") + FTable +
                                  QStringLiteral(" WHERE KeyField = ?6 AND") + QLatin1String(DupeCondition));
    FDirect = Connection.Prepare(QStringLiteral("SELECT KeyField FROM ") + FTable + QStringLiteral(" WHERE") +
                                 QLatin1String(DupeCondition) + QStringLiteral(" ORDER BY KeyField LIMIT 1"));
  }

  // A QSO the import inserted, by the texts of its key.
  void AddInserted(QStringView Call, double Date, double Time, qint64 KeyField)
  {
    // Before the log is read, the table itself answers (and holds it).
    if (!FLoaded) {
      return;
    }
    Add(DupeHash(Call, qint64(Date), qint64(std::round(Time * 1440))), KeyField);
  }

  // The smallest KeyField of a logged QSO that the SQL compare finds equal
  // to the key; 0 when none.
  qint64 Find(QStringView Call, QStringView Band, QStringView Mode, qint64 Date, qint64 Minute)
  {
    // A few records (a logged QSO sent by another program) are looked up in
    // the log's call index; only a longer import reads the whole log once.
    if (!FLoaded && FDirectLookups == 0 && LargestKeyField() <= SmallLog) {
      Load();
    }
    if (!FLoaded && FDirectLookups < DirectLookupLimit) {
      ++FDirectLookups;
      return FindInTable(Call, Band, Mode, Date, Minute);
    }
    if (!FLoaded) {
      Load();
    }
    const quint64 hash = DupeHash(Call, Date, Minute);
    // Mostly none or one: no allocation per record.
    QVarLengthArray<qint64, 8> candidates;
    for (size_t slot = hash & FMask; FSlots.size() != 0 && FSlots[slot].KeyField != EmptySlot;
         slot = (slot + 1) & FMask) {
      if (FSlots[slot].Hash == hash) {
        candidates.push_back(FSlots[slot].KeyField);
      }
    }
    std::sort(candidates.begin(), candidates.end());
    for (qint64 key : candidates) {
      if (Confirm(key, Call, Band, Mode, Date, Minute)) {
        return key;
      }
    }
    return 0;
  }

private:
  struct TSlot {
    quint64 Hash;
    qint64 KeyField;
  };
  static constexpr qint64 EmptySlot = std::numeric_limits<qint64>::min();

  void Add(quint64 Hash, qint64 KeyField)
  {
    Reserve(FUsed + 1);
    size_t slot = Hash & FMask;
    while (FSlots[slot].KeyField != EmptySlot) {
      slot = (slot + 1) & FMask;
    }
    FSlots[slot] = {Hash, KeyField};
    ++FUsed;
  }

  // Linear probing stays short up to 70 % of the slots used.
  bool HasRoom(size_t Entries) const { return Entries * 10 <= FSlots.size() * 7; }

  // Room for Entries: the table at least doubles (4096 slots at least) when
  // it grows.
  void Reserve(size_t Entries)
  {
    if (HasRoom(Entries)) {
      return;
    }
    size_t size = std::max<size_t>(4096, FSlots.size() * 2);
    while (size * 7 < Entries * 10) {
      size *= 2;
    }
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(size, TSlot{0, EmptySlot});
    FMask = FSlots.size() - 1;
    FUsed = 0;
    for (const TSlot& entry : old) {
      if (entry.KeyField != EmptySlot) {
        Add(entry.Hash, entry.KeyField);
      }
    }
  }

  // How many records are looked up in the table before the log is read
  // into the index. A log of up to SmallLog QSOs is read at once: that
  // costs less than looking records up one by one, each behind a write of
  // the QSOs inserted before it.
  static constexpr int DirectLookupLimit = 64;
  static constexpr qint64 SmallLog = 1024;

  qint64 LargestKeyField()
  {
    FBeforeConfirm();
    return FConnection.QueryValue(QStringLiteral("SELECT coalesce(max(KeyField), 0) FROM ") + FTable).toLongLong();
  }

  // Reads the key of every logged QSO, those this import inserted included.
  void Load()
  {
    // Sized once for the log's keys and a quarter more, so a large log is
    // not read into a table that doubles again and again.
    const qint64 largest = LargestKeyField();
    Reserve(size_t(std::max<qint64>(largest + largest / 4, 1)));
    TSqlStatement rows = FConnection.Prepare(
        QStringLiteral("SELECT KeyField, Call, CAST(DateQSO AS INTEGER),"
                       " CAST(ROUND(TimeQSO * 1440) AS INTEGER) FROM ") +
        FTable + QStringLiteral(" WHERE Call IS NOT NULL AND DateQSO IS NOT NULL AND TimeQSO IS NOT NULL"));
    // Each key goes into the table a few rows after its slot was asked for
    // from memory, so the table's cache misses wait beside the reading.
    constexpr size_t Ahead = 16;
    std::array<TSlot, Ahead> coming{};
    size_t read = 0;
    while (rows.Step()) {
      const TSlot entry{DupeHashOfRow(rows), rows.ColumnInt64(0)};
      __builtin_prefetch(&FSlots[entry.Hash & FMask], 1);
      TSlot& place = coming[read++ % Ahead];
      if (read > Ahead) {
        Add(place.Hash, place.KeyField);
      }
      place = entry;
    }
    for (size_t i = read > Ahead ? read - Ahead : 0; i < read; ++i) {
      Add(coming[i % Ahead].Hash, coming[i % Ahead].KeyField);
    }
    FLoaded = true;
  }

  // Binds the key to the compare's parameters 1 to 5.
  static void BindKey(TSqlStatement& Statement, QStringView Call, QStringView Band, QStringView Mode, qint64 Date,
                      qint64 Minute)
  {
    Statement.Bind(1, Call.toString());
    Statement.Bind(2, Band.toString());
    Statement.Bind(3, Mode.toString());
    Statement.Bind(4, Date);
    Statement.Bind(5, Minute);
  }

  qint64 FindInTable(QStringView Call, QStringView Band, QStringView Mode, qint64 Date, qint64 Minute)
  {
    FBeforeConfirm();
    BindKey(FDirect, Call, Band, Mode, Date, Minute);
    const qint64 key = FDirect.Step() ? FDirect.ColumnInt64(0) : 0;
    FDirect.Reset();
    return key;
  }

  bool Confirm(qint64 KeyField, QStringView Call, QStringView Band, QStringView Mode, qint64 Date, qint64 Minute)
  {
    FBeforeConfirm();
    BindKey(FConfirm, Call, Band, Mode, Date, Minute);
    FConfirm.Bind(6, KeyField);
    const bool same = FConfirm.Step();
    FConfirm.Reset();
    return same;
  }

  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FUsed = 0;
  TSqlConnection& FConnection;
  QString FTable;
  TSqlStatement FConfirm;
  TSqlStatement FDirect;
  int FDirectLookups = 0;
  bool FLoaded = false;
  // Makes the QSOs inserted so far readable by the compare.
  std::function<void()> FBeforeConfirm;
};

// Points the merge at the record it handles, for that record only.
class TImportMerge::TRecordScope {
public:
  TRecordScope(TADIFRecord*& Current, TADIFRecord& Record) : FCurrent(Current), FPrevious(Current)
  {
    FCurrent = &Record;
  }
  ~TRecordScope() { FCurrent = FPrevious; }
  TRecordScope(const TRecordScope&) = delete;
  TRecordScope& operator=(const TRecordScope&) = delete;

private:
  TADIFRecord*& FCurrent;
  TADIFRecord* FPrevious;
};

struct TImportMerge::TRecordState {
  qint32 Date = -1;
  qint32 DateOff = -1;
  int Hour = 0;
  int Minute = 0;
  int HourOff = 0;
  int MinuteOff = 0;
  QString Band;
  double Freq = 0;
  double BandType = 0;
  QString BandRx;
  double FreqRx = 0;
  TCountryData CountryData;
  // A value of the general rule could not be given; the QSO went in without
  // it.
  bool BadValue = false;
};

TImportContext CurrentImportContext()
{
  TImportContext context;
  context.Separators = ReadStateCountySeparators();
  context.OwnSeparator = OwnStateCountySeparator(MyData.FCountySeparator);
  context.State = MyData.GetState();
  context.County = MyData.GetCounty();
  context.Locator = MyData.GetLocator();
  context.IOTA = MyData.GetIOTA();
  context.WFF = MyData.GetWFF();
  context.Rig = MyData.GetTrcvr();
  context.Power = MyData.GetPower();
  context.Antenna = MyData.GetAntenna();
  context.Home = MyData.HomeCoordinate;
  return context;
}

TImportMerge::TImportMerge(TLogDataModule& Module, const TImportOptions& Options, const TImportProgress& Progress)
    : TImportMerge(Module.LogConnection, Module.LogName(), Options, CurrentImportContext(), Progress)
{
  FModule = &Module;
  FModule->DisableLogFunction(false);
}

TImportMerge::TImportMerge(TSqlConnection& Connection, const QString& LogName, const TImportOptions& Options,
                           TImportContext Context, const TImportProgress& Progress)
    : FConnection(Connection),
      FLogName(LogName),
      FOptions(Options),
      FProgress(Progress),
      FContext(std::move(Context)),
      FBulk(std::make_unique<TLogBulkInsert>(Connection, LogName, FValues))
{
  if (FOptions.HasImportWindow && FOptions.CheckForDoubleQSO) {
    FDupes = std::make_unique<TImportDupeIndex>(FConnection, FLogName, [this] { WritePending(); });
  }
  ResetInsertValues(FValues);
  FDefaults = FValues;
}

// A value of the insert being made. A field that keeps the value of the
// insert before is not marked changed, so the insert does not convert it
// again: consecutive QSOs of a file mostly share their dates, country data,
// flags and zones.
template <typename T>
void TImportMerge::SetInsertValue(int Index, const T& Value)
{
  if (!FHoldsValue[size_t(Index)]) {
    FHoldsValue[size_t(Index)] = true;
    FSetFields.push_back(Index);
  }
  FSetByRecord[size_t(Index)] = true;
  QVariant& current = FValues[size_t(Index)];
  if (!SameInsertValue(current, Value)) {
    current = QVariant(Value);
    RememberChanged(Index);
  }
}

// A record sets a few of the 99 fields, and nothing else inserts while the
// import's transaction runs: the fields set before (by the last insert or a
// rejected record since) are set again or, at EndInsertValues, go back to
// their defaults. The texts given as bytes are remembered until the next
// insert, which binds them again.
void TImportMerge::BeginInsertValues()
{
  for (int index : FSetFields) {
    FSetByRecord[size_t(index)] = false;
  }
  for (const TInsertText& text : FTexts) {
    FIsText[size_t(text.Index)] = false;
    RememberChanged(text.Index);
  }
  FTexts.clear();
}

void TImportMerge::EndInsertValues()
{
  const auto left = std::remove_if(FSetFields.begin(), FSetFields.end(), [this](int Index) {
    if (FSetByRecord[size_t(Index)]) {
      return false;
    }
    QVariant& current = FValues[size_t(Index)];
    if (!SameInsertValue(current, FDefaults[size_t(Index)])) {
      current = FDefaults[size_t(Index)];
      RememberChanged(Index);
    }
    FHoldsValue[size_t(Index)] = false;
    return true;
  });
  FSetFields.erase(left, FSetFields.end());
}

void TImportMerge::RememberChanged(int Index)
{
  if (!FIsChanged[size_t(Index)]) {
    FIsChanged[size_t(Index)] = true;
    FChangedSinceInsert.push_back(Index);
  }
}

TImportMerge::~TImportMerge()
{
  FDupes.reset();
  FServiceQuery = TSqlStatement();
  FBulk.reset();  // rolls back unless committed
  if (FModule != nullptr) {
    FModule->EnableLogFunction();
  }
}

void TImportMerge::Commit()
{
  FDupes.reset();
  FServiceQuery = TSqlStatement();
  WritePending();
  FBulk->Commit();
}

// Writes the QSOs the bulk insert still holds. One the table refuses is not
// in the log: it counts as bad instead of imported, with the reason in the
// error file.
void TImportMerge::WritePending()
{
  FBulk->Flush([this](const TSqlError& E, qint64 Offset) { CountRefused(E, Offset); });
}

// A QSO the table refused, by the offset of its record: the records after
// it have been handled by then.
void TImportMerge::CountRefused(const TSqlError& Error, qint64 Offset)
{
  --Counters.ImportRecords;
  --Counters.AddRecords;
  ++Counters.BadRecords;
  WriteImportErrorEntry(TextWithCause(QStringLiteral("QSO not saved"), Error), Offset, nullptr, 0);
}

void TImportMerge::CountImportRecord(int Kind, int Percent)
{
  if (Kind == ickImport || Kind == ickImportAndBad) {
    ++Counters.ImportRecords;
  }
  if (Kind == ickDupe) {
    ++Counters.DupeRecords;
  }
  if (Kind == ickBad || Kind == ickImportAndBad) {
    ++Counters.BadRecords;
  }
  const qint64 now = TickCount();
  if (now - FLastActivity < CounterDisplayInterval) {
    return;
  }
  FLastActivity = now;
  if (FProgress.ShowCounters) {
    FProgress.ShowCounters(Percent, Counters);
  }
}

TADIFErrorLog TImportMerge::ReaderErrorLog() const
{
  if (Errors == nullptr) {
    return {};
  }
  return [Sink = Errors](const QByteArray& Entry) { Sink->Write(Entry); };
}

void TImportMerge::WriteImportErrorRecord(const QString& Message, const char* RecordText, int RecordLength)
{
  WriteImportErrorEntry(Message, FRecord != nullptr ? FRecord->Offset : -1, RecordText, RecordLength);
}

void TImportMerge::WriteImportErrorEntry(const QString& Message, qint64 Offset, const char* RecordText,
                                         int RecordLength)
{
  if (Errors == nullptr) {
    return;
  }
  const QByteArray rule(40, '-');
  QByteArray text = rule + "\r\n" + EncodeText8(Message);
  if (Offset >= 0) {
    text += RecordAtByteText(Offset);
  }
  text += "\r\n \r\n";
  if (RecordText != nullptr && RecordLength > 0) {
    text += QByteArray(RecordText, RecordLength) + "\r\n";
  }
  text += rule + "\r\n";
  Errors->Write(text);
}

bool TImportMerge::AddImportedQSOToLog(TADIFRecord& Record, int Percent, const char* RecordText, int RecordLength)
{
  if (FProgress.Aborted && FProgress.Aborted()) {
    return false;
  }
  const TRecordScope scope(FRecord, Record);
  ++Counters.TotalRecords;
  TRecordState state;
  try {
    // The rows that carry the log's stored statistics are never QSOs.
    if (IsStatisticRowSlot(*FRecord, Fields().Call)) {
      throw EImportRejected(QStringLiteral("Statistics record skipped:"));
    }
    CheckImportCall();
    CheckImportDate(state);
    CheckImportTime(state);
    ReadBandAndFreq(state);
    if (HandleDupe(state)) {
      WriteDupeRecord(RecordText, RecordLength);
      CountImportRecord(ickDupe, Percent);
      return true;
    }
    SetInsertParameters(state, RecordText, RecordLength);
    InsertRecord(state);
  } catch (const std::exception& E) {
    WriteImportErrorRecord(QString::fromUtf8(E.what()), RecordText, RecordLength);
    CountImportRecord(ickBad, Percent);
    return true;
  }
  CountImportRecord(state.BadValue ? ickImportAndBad : ickImport, Percent);
  return true;
}

// The call in upper case, as the country look-up and the log know calls;
// a record without one is no QSO.
void TImportMerge::CheckImportCall()
{
  UpperCaseCallSlot(*FRecord);
  const QByteArray& call = Slot(*FRecord, Fields().Call);
  if (std::all_of(call.begin(), call.end(), IsAsciiSpace)) {
    throw EImportRejected(QStringLiteral("Call Error: the record has no call"));
  }
}

void TImportMerge::CheckImportDate(TRecordState& State)
{
  const TImportFields& f = Fields();
  State.Date = ADIFToDate(Slot(*FRecord, f.DateQSO));
  State.DateOff = ADIFToDate(Slot(*FRecord, f.DateQSOOff));
  if (State.Date < 0) {
    State.Date = State.DateOff;
  }
  if (State.DateOff < 0) {
    State.DateOff = State.Date;
  }
  if (State.Date < 0) {
    throw EImportRejected(QStringLiteral("DateQSO Error:"));
  }
  if (FOptions.SetDateFrom > 0 && FOptions.SetDateTo > 0 &&
      (State.Date < FOptions.SetDateFrom || State.Date > FOptions.SetDateTo)) {
    throw EImportRejected(QStringLiteral("DateQSO out of range:"));
  }
}

void TImportMerge::CheckImportTime(TRecordState& State)
{
  const TImportFields& f = Fields();
  const bool on = ReadHourMinute(Slot(*FRecord, f.TimeQSO), State.Hour, State.Minute);
  const bool off = ReadHourMinute(Slot(*FRecord, f.TimeQSOOff), State.HourOff, State.MinuteOff);
  if (!on && !off) {
    throw EImportRejected(QStringLiteral("TimeQSO Error (except):"));
  }
  if (!on) {
    State.Hour = State.HourOff;
    State.Minute = State.MinuteOff;
  }
  if (!off) {
    State.HourOff = State.Hour;
    State.MinuteOff = State.Minute;
  }
  for (const auto& [hour, minute] : {std::pair(State.Hour, State.Minute), std::pair(State.HourOff, State.MinuteOff)}) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
      throw EImportRejected(QStringLiteral("TimeQSO Error:"));
    }
  }
}

void TImportMerge::ReadBandAndFreq(TRecordState& State)
{
  const TImportFields& f = Fields();
  State.Band = SlotText(*FRecord, f.BandADIF).trimmed();
  const bool hasFreq = !Slot(*FRecord, f.Freq).isEmpty();
  if (hasFreq) {
    State.Freq = ReadFrequency(*FRecord, f.Freq);
    State.BandType = GetBandFromFreq(State.Freq);
    if (State.Band.isEmpty()) {
      State.Band = GetBandADIFFromFreq(State.Freq);
    }
  } else if (!State.Band.isEmpty()) {
    State.BandType = GetBandFromBandADIF(State.Band);
    State.Freq = State.BandType;
  }
  State.BandRx = SlotText(*FRecord, f.BandADIFRx).trimmed();
  const bool hasFreqRx = !Slot(*FRecord, f.FreqRx).isEmpty();
  if (hasFreqRx) {
    State.FreqRx = ReadFrequency(*FRecord, f.FreqRx);
    if (State.BandRx.isEmpty()) {
      State.BandRx = GetBandADIFFromFreq(State.FreqRx);
    }
  } else if (!State.BandRx.isEmpty()) {
    State.FreqRx = GetBandFromBandADIF(State.BandRx);
  } else {
    State.FreqRx = State.Freq;
    State.BandRx = State.Band;
  }
}

bool TImportMerge::HandleDupe(const TRecordState& State)
{
  if (!FDupes) {
    return false;
  }
  const TKeyText call(Slot(*FRecord, Fields().Call), true);
  const TKeyText mode(Slot(*FRecord, Fields().Mode), true);
  const qint64 key = FDupes->Find(call.View(), State.Band, mode.View(), State.Date, State.Hour * 60 + State.Minute);
  if (key != 0 && FOptions.AddInfoForDupeQSO) {
    CompleteDupe(key);
  }
  return key != 0;
}

// Fills the found QSO's empty texts and false flags from the record; a
// value the QSO already has always wins.
void TImportMerge::CompleteDupe(qint64 KeyField)
{
  TLogRecord found;
  if (!ReadLogRow(FConnection, FLogName, KeyField, found)) {
    return;
  }
  // States and counties as a new QSO of the found one's entity takes them.
  const TImportFields& f = Fields();
  std::map<int, QString> split;
  const auto splitInto = [this, &split](int StateIndex, int CountyIndex, const QString& Separator) {
    QString state;
    QString county;
    if (SplitStateCountySlots(*FRecord, StateIndex, CountyIndex, Separator, state, county)) {
      split[StateIndex] = state;
      split[CountyIndex] = county;
    }
  };
  splitInto(f.State, f.County, EntitySeparator(found[size_t(f.Country)].toString()));
  splitInto(f.MyState, f.MyCounty, FContext.OwnSeparator);
  QList<int> changed;
  for (int i = 1; i < FieldTagCount; ++i) {
    const TFieldTag& tag = FieldTags[size_t(i)];
    const auto splitValue = split.find(i);
    if (IsKeptOnDupeCompletion(i) || ((*FRecord)[i].isEmpty() && splitValue == split.end())) {
      continue;
    }
    QVariant& current = found[size_t(i)];
    if ((tag.DataType == ftString || tag.DataType == ftMemo) && IsEmptyValue(current)) {
      const QVariant value = splitValue != split.end() ? QVariant(splitValue->second) : ReadGeneralValue(*FRecord, i);
      if (!IsEmptyValue(value)) {
        current = value;
        changed << i;
      }
    } else if (tag.DataType == ftBoolean && current.toInt() == 0 && SlotText(*FRecord, i).trimmed().toUpper() == "Y") {
      current = true;
      changed << i;
    }
  }
  CompleteImpliedValues(found, changed);
  UpdateLogRow(FConnection, FLogName, KeyField, found, changed);
}

// What the values a completion gave imply, in the same change: the
// distance to a locator it filled in, when the QSO has none.
void TImportMerge::CompleteImpliedValues(TLogRecord& Found, QList<int>& Changed)
{
  const TImportFields& f = Fields();
  QVariant& distance = Found[size_t(f.Distance)];
  if (!Changed.contains(f.WWLoc) || !(IsEmptyValue(distance) || distance.toDouble() == 0)) {
    return;
  }
  if (!Slot(*FRecord, f.Distance).isEmpty()) {
    distance = StrToFloatLoose(SlotText(*FRecord, f.Distance), 0);
  } else if (FContext.HomeKnown()) {
    TCountryData data;
    GetCountryDataByMainPrefix(Found[size_t(f.Country)].toString(), data);
    distance = LocatorDistance(data);
  } else {
    return;
  }
  Changed << f.Distance;
}

// A duplicate goes whole to the duplicates file, as the file gave it (or,
// from a line or a row, as an ADIF record of its values), so that what the
// log kept out can be read again.
void TImportMerge::WriteDupeRecord(const char* RecordText, int RecordLength)
{
  if (Dupes == nullptr) {
    return;
  }
  if (RecordText != nullptr && RecordLength > 0) {
    Dupes->Write(QByteArray(RecordText, RecordLength) + "\r\n");
    return;
  }
  QByteArray record;
  for (int i = 1; i < FieldTagCount; ++i) {
    const QByteArray& value = Slot(*FRecord, i);
    const QByteArray& name = FieldTags[size_t(i)].FromADIFName;
    if (!value.isEmpty() && !name.isEmpty()) {
      record += '<' + name + ':' + QByteArray::number(value.size()) + '>' + value + ' ';
    }
  }
  Dupes->Write(record + FRecord->Extra + "<EOR>\r\n");
}

void TImportMerge::SetInsertParameters(TRecordState& State, const char* RecordText, int RecordLength)
{
  const TImportFields& f = Fields();
  BeginInsertValues();
  SetInsertValue(f.DateQSO, double(State.Date));
  SetInsertValue(f.TimeQSO, TimeSerial(State.Hour, State.Minute));
  SetInsertValue(f.DateQSOOff, double(State.DateOff));
  SetInsertValue(f.TimeQSOOff, TimeSerial(State.HourOff, State.MinuteOff));
  SetInsertValue(f.BandADIF, State.Band);
  SetInsertValue(f.Freq, State.Freq);
  SetInsertValue(f.BandType, State.BandType);
  SetInsertValue(f.BandADIFRx, State.BandRx);
  SetInsertValue(f.FreqRx, State.FreqRx);
  SetSlotOrOption(f.ContestName, FOptions.SetContestName);
  SetOwnStationParameters();
  SetSlotOrOption(f.StationCallsign, FOptions.SetStationCallsign);
  SetSlotOrOption(f.Operator, FOptions.SetOperator);
  const QString qslReceived = SlotText(*FRecord, f.QSLR).trimmed().toUpper();
  SetInsertValue(f.QSLR, qslReceived == QLatin1String("Y"));
  SetInsertValue(f.QSLRequest, qslReceived == QLatin1String("R"));
  SetCountryParameters(State);
  SetStateCounty(f.State, f.County, EntitySeparator(State.CountryData.MainPref));
  // Without a known own position there is nothing to measure from: the QSO
  // keeps the unknown distance, as one entered by hand does.
  if (!Slot(*FRecord, f.WWLoc).isEmpty() && FContext.HomeKnown()) {
    SetInsertValue(f.Distance, LocatorDistance(State.CountryData));
  }
  SetGeneralParameters(State, RecordText, RecordLength);
  if (Slot(*FRecord, f.Color).isEmpty()) {
    SetInsertValue(f.Color, 0xFFFFFF);
  }
  EndInsertValues();
}

// The slot's text as the value of the text field Index. An empty slot
// leaves the field at its default, which is that same empty text.
void TImportMerge::SetSlotText(int Index)
{
  if (Slot(*FRecord, Index).isEmpty() && FieldTags[size_t(Index)].DataType == ftString) {
    return;
  }
  if (!SetInsertText(Index)) {
    SetInsertValue(Index, SlotText(*FRecord, Index));
  }
}

// A state and a county (STATE and CNTY, or MY_STATE and MY_CNTY) split by
// the entity's rule, as the writer joins them again. Without a county the
// state goes as the slot's bytes.
void TImportMerge::SetStateCounty(int StateIndex, int CountyIndex, const QString& Separator)
{
  QString state;
  QString county;
  if (!SplitStateCountySlots(*FRecord, StateIndex, CountyIndex, Separator, state, county)) {
    SetSlotText(StateIndex);
    return;
  }
  SetInsertValue(StateIndex, state);
  SetInsertValue(CountyIndex, county);
}

// Main prefixes are upper case in the country data and the log, as the
// map's keys are.
QString TImportMerge::EntitySeparator(const QString& MainPref) const
{
  return FContext.Separators.value(MainPref);
}

// The distance from the own position to the record's locator, else to its
// entity's position.
double TImportMerge::LocatorDistance(const TCountryData& Data)
{
  const QByteArray& locator = Slot(*FRecord, Fields().WWLoc);
  auto known = FLocatorDistances.constFind(locator);
  if (known == FLocatorDistances.constEnd()) {
    const QString text = SlotText(*FRecord, Fields().WWLoc);
    const double distance = IsValidLocator(text)
                                ? GetDistanceFromLocator(text, 0, 0, FContext.Home.Lat, FContext.Home.Lon)
                                : std::numeric_limits<double>::quiet_NaN();
    // The key gets bytes of its own: the slot is a view into the text read.
    known = FLocatorDistances.insert(QByteArray(locator.constData(), locator.size()), distance);
  }
  if (!std::isnan(*known)) {
    return *known;
  }
  return GetDistanceFromLocator(SlotText(*FRecord, Fields().WWLoc), Data.Lat, Data.Lon, FContext.Home.Lat,
                                FContext.Home.Lon);
}

// The window's value when the operator gave one, else the slot's text.
void TImportMerge::SetSlotOrOption(int Index, const QString& Option)
{
  if (Option.isEmpty()) {
    SetSlotText(Index);
  } else {
    SetInsertValue(Index, Option);
  }
}

void TImportMerge::SetOwnStationParameters()
{
  const TImportFields& f = Fields();
  if (!FOptions.ProfileData) {
    SetStateCounty(f.MyState, f.MyCounty, FContext.OwnSeparator);
    for (int index : {f.MyLocator, f.MyIOTA, f.MyWFF, f.MyRIG, f.MyPower, f.MyAnt}) {
      SetSlotText(index);
    }
    return;
  }
  SetInsertValue(f.MyState, FContext.State);
  SetInsertValue(f.MyCounty, FContext.County);
  SetInsertValue(f.MyLocator, FContext.Locator);
  SetInsertValue(f.MyIOTA, FContext.IOTA);
  SetInsertValue(f.MyWFF, FContext.WFF);
  SetInsertValue(f.MyRIG, FContext.Rig);
  SetInsertValue(f.MyPower, FContext.Power);
  SetInsertValue(f.MyAnt, FContext.Antenna);
}

void TImportMerge::SetCountryParameters(TRecordState& State)
{
  const TImportFields& f = Fields();
  TCountryData& data = State.CountryData;
  const QString call = SlotText(*FRecord, f.Call).trimmed();
  bool countryDiffers = false;
  if (!Slot(*FRecord, f.Country).isEmpty()) {
    const qint32 code = ReadInteger(*FRecord, f.Country);
    if (!FOptions.HasImportWindow || FOptions.IgnoreDXCC) {
      GetCountryDataForCallInEntity(call, State.Date, quint16(code), data);
    } else {
      GetCountryDataForCall(call, State.Date, data);
      countryDiffers = code != data.ADIFCode;
    }
    // The log keeps the entity by its prefix, and the export gives the
    // number of that entity: a number the country tables do not give back
    // (0, no entity, or tables without numbers) is kept as read.
    if (code <= 0 || data.ADIFCode != code) {
      const QByteArray& number = Slot(*FRecord, f.Country);
      // Appended piece by piece into room made once: no temporary arrays.
      QByteArray& extra = FRecord->Extra;
      char length[24];
      const char* lengthEnd = std::to_chars(length, length + sizeof length, number.size()).ptr;
      extra.reserve(extra.size() + 7 + (lengthEnd - length) + number.size());
      extra.append("<DXCC:").append(QByteArrayView(length, lengthEnd)).append('>').append(number);
    }
  } else {
    GetCountryDataForCall(call, State.Date, data);
  }
  SetInsertValue(f.CountryByHand, countryDiffers);
  SetInsertValue(f.Country, data.MainPref);
  SetInsertValue(f.P150C, Slot(*FRecord, f.P150C).isEmpty() ? data.P150C : SlotText(*FRecord, f.P150C));
  SetInsertValue(f.Continent, data.Continent);
  SetInsertValue(f.FlagNumer, data.FlagNumer);
  SetInsertValue(f.Prefix, Slot(*FRecord, f.Prefix).isEmpty() ? data.Prefix : SlotText(*FRecord, f.Prefix));
  SetInsertValue(f.WAZ, Slot(*FRecord, f.WAZ).isEmpty() ? data.WAZ : ReadInteger(*FRecord, f.WAZ));
  SetInsertValue(f.ITU, Slot(*FRecord, f.ITU).isEmpty() ? data.ITU : ReadInteger(*FRecord, f.ITU));
}

// Every other field the record names. A value that does not convert is
// reported and left out; the QSO goes in without it.
void TImportMerge::SetGeneralParameters(TRecordState& State, const char* RecordText, int RecordLength)
{
  for (int i = FRecord->NextTouched(1); i < FieldTagCount; i = FRecord->NextTouched(i + 1)) {
    const TFieldTag& tag = FieldTags[size_t(i)];
    if (IsExplicitImportField(i) || tag.FromADIFName.isEmpty() || Slot(*FRecord, i).isEmpty()) {
      continue;
    }
    if (SetInsertText(i)) {
      continue;
    }
    try {
      SetInsertValue(i, ReadGeneralValue(*FRecord, i));
      if (tag.DataType == ftInteger) {
        KeepDecimalNumber(i);
      }
    } catch (const EImportRejected& E) {
      WriteImportErrorRecord(QString::fromUtf8(E.what()), RecordText, RecordLength);
      State.BadValue = true;
      SetInsertValue(i, QVariant());
      (*FRecord)[i].clear();
    }
  }
}

// An integer column holds a Number with decimals (A_INDEX 250.5) rounded:
// the QSO keeps the value as written beside it, as the export writes it.
void TImportMerge::KeepDecimalNumber(int Index)
{
  const QByteArray& value = Slot(*FRecord, Index);
  if (IsADIFDecimalNumber(value)) {
    FRecord->Extra +=
        '<' + FieldTags[size_t(Index)].FromADIFName + ':' + QByteArray::number(value.size()) + '>' + value;
  }
}

// A text field whose slot holds plain UTF-8 within the field's size is
// given to the insert as the slot's bytes: the value the general rule would
// make of it, without the trip through QString and back.
bool TImportMerge::SetInsertText(int Index)
{
  const TFieldTag& tag = FieldTags[size_t(Index)];
  if (tag.DataType != ftMemo && (tag.DataType != ftString || tag.Size <= 0)) {
    return false;
  }
  qsizetype units = 0;
  const QByteArray& value = (*FRecord)[Index];
  if (!IsPlainUtf8(value, units) || (tag.DataType == ftString && units > tag.Size)) {
    return false;
  }
  FTexts.push_back({Index, value.constData(), value.size()});
  FIsText[size_t(Index)] = true;
  return true;
}

void TImportMerge::InsertRecord(const TRecordState& State)
{
  if (FOptions.HasImportWindow && NewItems != nullptr) {
    // The check reads the log, which must hold every QSO before this one.
    WritePending();
    NewItems->CheckForNew(*FRecord, State.CountryData, TimeSerial(State.Hour, State.Minute), State.Date);
  }
  // What can differ from the previous insert: the fields changed since
  // then, each once.
  FChanged.clear();
  for (int index : FChangedSinceInsert) {
    if (!FIsText[size_t(index)]) {
      FChanged.push_back(index);
    }
  }
  // Bytes that are no plain UTF-8 (a file in another code page) are kept as
  // they are, so the lengths of their tags stay right.
  const QByteArray& extra = FRecord->Extra;
  qsizetype units = 0;
  const qint64 key =
      FBulk->Insert(FChanged, FTexts, {extra, extra.isEmpty() || IsPlainUtf8(extra, units)}, FRecord->Offset);
  for (int index : FChangedSinceInsert) {
    FIsChanged[size_t(index)] = false;
  }
  FChangedSinceInsert.clear();
  FBulk->TakeRefused([this](const TSqlError& E, qint64 Offset) { CountRefused(E, Offset); });
  AddInsertedToDupes(key);
  ++Counters.AddRecords;
  if (FOptions.CountInStatistic && FModule != nullptr) {
    ValuesOfTexts();
    FModule->CountIntakeQSO(FValues);
  }
}

// The key of the QSO just inserted, from the values it went in with (a NULL
// key field never compares equal, so such a QSO is left out, as the SQL
// compare leaves it).
void TImportMerge::AddInsertedToDupes(qint64 KeyField)
{
  if (!FDupes) {
    return;
  }
  const TImportFields& f = Fields();
  const TLogRecord& values = FValues;
  for (int index : {f.Call, f.BandADIF, f.Mode, f.DateQSO, f.TimeQSO}) {
    if (!FIsText[size_t(index)] && (!values[size_t(index)].isValid() || values[size_t(index)].isNull())) {
      return;
    }
  }
  const auto text = [&](int Index) {
    return FIsText[size_t(Index)] ? TKeyText(Slot(*FRecord, Index), false) : TKeyText(values[size_t(Index)].toString());
  };
  const TKeyText call = text(f.Call);
  FDupes->AddInserted(call.View(), values[size_t(f.DateQSO)].toDouble(), values[size_t(f.TimeQSO)].toDouble(),
                      KeyField);
}

// The texts given as bytes become values in InsertValues, as the statistic
// reads the QSO from there.
void TImportMerge::ValuesOfTexts()
{
  for (const TInsertText& text : FTexts) {
    SetInsertValue(text.Index, ReadGeneralValue(*FRecord, text.Index));
  }
}

bool TImportMerge::ConfirmQSOFromServiceRecord(TADIFRecord& Record, int Percent, const char* RecordText,
                                               int RecordLength)
{
  if (FProgress.Aborted && FProgress.Aborted()) {
    return false;
  }
  const TRecordScope scope(FRecord, Record);
  const TImportFields& f = Fields();
  try {
    UpperCaseCallSlot(*FRecord);
    TCountryData data;
    const TCountryData* country = nullptr;
    if (!Slot(*FRecord, f.Country).isEmpty() && (!FOptions.IgnoreDXCC || FOptions.CheckNewItems)) {
      GetCountryDataByADIFCode(quint16(ReadInteger(*FRecord, f.Country)), data);
      country = &data;
    } else if (FOptions.CheckNewItems) {
      GetCountryDataForCall(SlotText(*FRecord, f.Call).trimmed(), TodayDayNumber(), data);
      country = &data;
    }
    const qint32 date = ADIFToDate(Slot(*FRecord, f.DateQSO));
    const double time = ADIFToTime(Slot(*FRecord, f.TimeQSO));
    if (date < 0 || time < 0) {
      throw EImportRejected(QStringLiteral("DateQSO Error:"));
    }
    const qint64 key = FindServiceQSO(date + time);
    if (key == 0) {
      if (FOptions.AddQSO) {
        return AddImportedQSOToLog(Record, Percent, RecordText, RecordLength);
      }
      ++Counters.TotalRecords;
      if (Errors != nullptr && RecordText != nullptr) {
        Errors->Write(QByteArray(RecordText, RecordLength) + "\r\n");
      }
      return true;
    }
    TLogRecord qso;
    ReadLogRow(FConnection, FLogName, key, qso);
    QList<int> changed;
    CorrectServiceQSO(qso, changed, country);
    MarkServiceFlags(qso, changed, country, time, date);
    UpdateLogRow(FConnection, FLogName, key, qso, changed);
  } catch (const std::exception& E) {
    ++Counters.TotalRecords;
    WriteImportErrorRecord(QString::fromUtf8(E.what()), RecordText, RecordLength);
    CountImportRecord(ickBad, Percent);
    return true;
  }
  ++Counters.TotalRecords;
  CountImportRecord(ickImport, Percent);
  return true;
}

// The logged QSO of the record's call, band and mode nearest to Moment
// within half an hour (the later one of two equally near); 0 when none.
qint64 TImportMerge::FindServiceQSO(double Moment)
{
  WritePending();
  if (!FServiceQuery.IsValid()) {
    FServiceQuery = FConnection.Prepare(
        QStringLiteral("SELECT KeyField FROM ") + QuoteSqlName(FLogName) +
        QStringLiteral(" WHERE Call = ?1 AND BandADIF = ?2 COLLATE NOCASE AND Mode = ?3 COLLATE NOCASE"
                       " AND ABS(DateQSO + TimeQSO - ?4) <= ?5"
                       " ORDER BY ABS(DateQSO + TimeQSO - ?4), DateQSO + TimeQSO DESC LIMIT 1"));
  }
  const TImportFields& f = Fields();
  FServiceQuery.Bind(1, SlotText(*FRecord, f.Call).trimmed());
  FServiceQuery.Bind(2, SlotText(*FRecord, f.BandADIF).trimmed());
  FServiceQuery.Bind(3, SlotText(*FRecord, f.Mode).trimmed());
  FServiceQuery.Bind(4, Moment);
  FServiceQuery.Bind(5, ServiceMatchWindow);
  const qint64 key = FServiceQuery.Step() ? FServiceQuery.ColumnInt64(0) : 0;
  FServiceQuery.Reset();
  return key;
}

void TImportMerge::CorrectServiceQSO(TLogRecord& QSO, QList<int>& Changed, const TCountryData* Data)
{
  const TImportFields& f = Fields();
  const auto set = [&](int Index, const QVariant& Value) {
    QVariant& current = QSO[size_t(Index)];
    if (current != Value) {
      current = Value;
      if (!Changed.contains(Index)) {
        Changed << Index;
      }
    }
  };
  if (Data != nullptr && !Slot(*FRecord, f.Country).isEmpty() && !FOptions.IgnoreDXCC &&
      QSO[size_t(f.Country)].toString() != Data->MainPref && Data->ADIFCode > 0) {
    set(f.Country, Data->MainPref);
    set(f.WAZ, Data->WAZ);
    set(f.ITU, Data->ITU);
    set(f.FlagNumer, Data->FlagNumer);
    set(f.CountryByHand, true);
  }
  const QString grid = SlotText(*FRecord, f.WWLoc).trimmed();
  if (IsValidLocator(grid) && grid.size() > QSO[size_t(f.WWLoc)].toString().size()) {
    set(f.WWLoc, grid);
    if (FContext.HomeKnown()) {
      set(f.Distance, GetDistanceFromLocator(grid, 0, 0, FContext.Home.Lat, FContext.Home.Lon));
    }
  }
  if (!Slot(*FRecord, f.WAZ).isEmpty()) {
    set(f.WAZ, ReadInteger(*FRecord, f.WAZ));
  }
  if (!Slot(*FRecord, f.ITU).isEmpty()) {
    set(f.ITU, ReadInteger(*FRecord, f.ITU));
  }
  if (FOptions.ImportType != synchHamlog) {
    if (!Slot(*FRecord, f.State).isEmpty()) {
      set(f.State, ReadGeneralValue(*FRecord, f.State));
    }
    // CNTY split by the rule of the QSO's entity; a split that finds no
    // state leaves the QSO's own.
    QString state;
    QString county;
    if (SplitStateCountySlots(*FRecord, f.State, f.County, EntitySeparator(QSO[size_t(f.Country)].toString()), state,
                              county) &&
        county != QSO[size_t(f.County)].toString()) {
      if (!state.isEmpty()) {
        set(f.State, CutTextToFieldSize(FieldTags[size_t(f.State)].Size, state));
      }
      set(f.County, CutTextToFieldSize(FieldTags[size_t(f.County)].Size, county));
    }
  }
  if (!Slot(*FRecord, f.IOTA).isEmpty()) {
    set(f.IOTA, ReadGeneralValue(*FRecord, f.IOTA));
  }
}

void TImportMerge::MarkServiceFlags(TLogRecord& QSO, QList<int>& Changed, const TCountryData* Data, double Time,
                                    qint32 Date)
{
  const TServiceFlags* flags = ServiceFlags(FOptions.ImportType);
  if (flags == nullptr) {
    return;
  }
  const TImportFields& f = Fields();
  const int sent = GetFieldTagIndex(QLatin1String(flags->Sent));
  const int received = GetFieldTagIndex(QLatin1String(flags->Received));
  if (!QSO[size_t(sent)].toBool()) {
    QSO[size_t(sent)] = true;
    Changed << sent;
  }
  bool confirms = true;
  if (FOptions.ImportType == synchLoTW) {
    confirms = SlotText(*FRecord, f.QSLR).trimmed().toUpper() == QLatin1String("Y");
  } else if (FOptions.ImportType == synchHamlog) {
    confirms = SlotText(*FRecord, f.HamlogR).trimmed().toUpper() == QLatin1String("Y");
  }
  if (confirms && !QSO[size_t(received)].toBool()) {
    if (NewItems != nullptr && Data != nullptr) {
      NewItems->CheckForNew(*FRecord, *Data, Time, Date);
    }
    QSO[size_t(received)] = true;
    Changed << received;
  }
}

// ---- QSOs that other programs and stations send

TImportOptions IntakeImportOptions()
{
  TImportOptions options;
  options.HasImportWindow = true;
  options.CheckForDoubleQSO = true;
  options.IgnoreDXCC = true;
  options.CountInStatistic = true;
  return options;
}

namespace {

// The message line of an import error entry (the line after its rule).
QString ErrorEntryMessage(const QByteArray& Entry)
{
  const QList<QByteArray> lines = Entry.split('\n');
  return lines.size() > 1 ? DecodeText8(lines[1]).trimmed() : DecodeText8(Entry).trimmed();
}

// The intake's error entries: while the texts are read, the message of the
// last one for the record at hand; once Committing, a note of its own each.
class TIntakeErrors final : public TImportFileSink {
public:
  explicit TIntakeErrors(TIntakeResult& Result) : FResult(Result) {}
  void Write(const QByteArray& Entry) override
  {
    if (Committing) {
      FResult.Notes.push_back({-1, false, {}, {}, {}, ErrorEntryMessage(Entry)});
    } else {
      LastError = ErrorEntryMessage(Entry);
    }
  }

  QString LastError;
  bool Committing = false;

private:
  TIntakeResult& FResult;
};

}  // namespace

TIntakeResult MergeIntakeADIF(TLogDataModule& Module, const QList<QByteArray>& Texts)
{
  TIntakeResult result;
  try {
    TImportMerge merge(Module, IntakeImportOptions());
    TIntakeErrors errors(result);
    merge.Errors = &errors;
    const TImportFields& f = Fields();
    for (qsizetype textIndex = 0; textIndex < Texts.size(); ++textIndex) {
      const QByteArray& text = Texts[textIndex];
      TADIFReadResult read;
      // The record the reader rejects next, when the handler saw it.
      std::optional<TIntakeNote> rejected;
      ParseADIFText(
          text.constData(), text.size(),
          [&](TADIFRecord& Record, int Percent, const char* RecordText, int Length) {
            TIntakeNote note{textIndex,
                             false,
                             DecodeText8(Record[f.Call]).trimmed().toUpper(),
                             DecodeText8(Record[f.DateQSO]).trimmed(),
                             DecodeText8(Record[f.TimeQSO]).trimmed(),
                             QString()};
            if (!IsValidCall(note.Call, QString())) {
              rejected = note;
              throw EADIFRecordRejected("the record has no valid call");
            }
            const TImportCounters before = merge.Counters;
            const bool goOn = merge.AddImportedQSOToLog(Record, Percent, RecordText, Length);
            note.Dupe = merge.Counters.DupeRecords > before.DupeRecords;
            // A record stored with a bad value counts as bad too, but is in the log.
            if (merge.Counters.BadRecords > before.BadRecords && merge.Counters.ImportRecords == before.ImportRecords) {
              note.Reason = errors.LastError;
            }
            if (note.Dupe || !note.Reason.isEmpty()) {
              result.Notes.push_back(note);
            }
            return goOn;
          },
          [&](const QByteArray& Entry) {
            TIntakeNote note = rejected.value_or(TIntakeNote{textIndex, false, {}, {}, {}, {}});
            note.Reason = ErrorEntryMessage(Entry);
            result.Notes.push_back(note);
            rejected.reset();
          },
          &read);
      result.Records += read.Records + read.Bad;
      result.Refused += read.Bad;
    }
    // What the log refuses when the rows are written is not known by text.
    errors.Committing = true;
    merge.Commit();
    result.Stored = merge.Counters.AddRecords;
    result.Dupes = merge.Counters.DupeRecords;
    result.Refused += merge.Counters.BadRecords;
  } catch (const TSqlError& E) {
    result.Error = QString::fromUtf8(E.what());
    result.Stored = 0;
    result.Dupes = 0;
    result.Notes.clear();
  }
  return result;
}

qint64 FindDupeQSO(TLogDataModule& Module, const TLogRecord& Values)
{
  const TImportFields& f = Fields();
  const auto text = [&Values](int Index) { return Values[size_t(Index)].toString().trimmed(); };
  // The minute the log keeps of the time: its seconds are dropped, as they
  // are when the QSO is saved (the margin covers a time that is a whole
  // minute in the log's day fraction).
  const qint64 minute = qint64(std::floor(Values[size_t(f.TimeQSO)].toDouble() * 1440 + 1e-6));
  TImportDupeIndex index(Module.LogConnection, Module.LogName(), [] {});
  return index.Find(text(f.Call), text(f.BandADIF), text(f.Mode), qint64(Values[size_t(f.DateQSO)].toDouble()), minute);
}
