#include "contest/statistic/CalculatedStatisticUnit.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <unordered_map>

const QString CountryStatisticName = QStringLiteral("CountryStatistic");
const QString DupeQSOStatisticName = QStringLiteral("DupeQSO");

namespace {

const QByteArray VersionText = QByteArrayLiteral("Ver.1.1");
// A longer version text is not the text form.
constexpr qint32 MaxVersionLength = 50;
const QString AllSubKey = QStringLiteral("ALL");

std::atomic<bool> DXCCModeFlag{false};
std::atomic<bool> P150CFlag{false};

// The mode as the statistic counts it. Taken before the statistic's lock,
// since the mode table has a lock of its own.
QString CountedMode(const QString& Mode)
{
  return StatisticDXCCMode() ? GetModeDXCC(Mode) : Mode;
}

QString BandModeKey(const QString& Band, const QString& Mode)
{
  return Band + QLatin1Char('#') + Mode;
}

// A stored subkey value: a number (non-zero is True) or True/False in any
// letter case; nothing for anything else.
std::optional<bool> StoredBoolean(const QString& Value)
{
  bool isNumber = false;
  const double number = Value.toDouble(&isNumber);
  if (isNumber) {
    return number != 0;
  }
  if (Value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  if (Value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    return false;
  }
  return std::nullopt;
}

// The same for a view, without a string for the values the text form writes.
template <typename TView>
std::optional<bool> StoredBoolean(TView Value)
{
  if (Value == QLatin1String("-1")) {
    return true;
  }
  if (Value == QLatin1String("0")) {
    return false;
  }
  return StoredBoolean(Value.toString());
}

}  // namespace

// The subkey numbers of a load by their text: a stored text repeats a few
// subkey names over and over, and one seen before costs no string.
class TStatistic::TSubKeyCache {
public:
  explicit TSubKeyCache(TStatistic& Statistic) : FStatistic(Statistic) {}

  template <typename TView>
  quint32 Number(TView SubKey)
  {
    const size_t hash = Hash(SubKey);
    const auto [first, last] = FNumbers.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (FStatistic.FSubKeyNames[it->second] == SubKey) {
        return it->second;
      }
    }
    const quint32 number = FStatistic.SubKeyNumber(SubKey.toString());
    FNumbers.emplace(hash, number);
    return number;
  }

private:
  template <typename TView>
  static size_t Hash(TView Text)
  {
    size_t hash = 14695981039346656037ULL;
    for (const auto c : Text) {
      hash = (hash ^ Unit(c)) * 1099511628211ULL;
    }
    return hash;
  }
  static char16_t Unit(QChar C) { return C.unicode(); }
  static char16_t Unit(char C) { return uchar(C); }

  TStatistic& FStatistic;
  std::unordered_multimap<size_t, quint32> FNumbers;
};

namespace {

}  // namespace

bool IsStatisticRowCall(const QString& Call)
{
  for (const char* name : StatisticRowCalls) {
    if (Call.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

QString StatisticRowCallsSQL()
{
  QStringList calls;
  for (const char* call : StatisticRowCalls) {
    calls << QLatin1Char('\'') + QLatin1String(call) + QLatin1Char('\'');
  }
  return calls.join(QStringLiteral(", "));
}

void SetStatisticDXCCMode(bool Value)
{
  DXCCModeFlag = Value;
}

bool StatisticDXCCMode()
{
  return DXCCModeFlag;
}

void SetStatisticP150C(bool Value)
{
  P150CFlag = Value;
}

bool StatisticP150C()
{
  return P150CFlag;
}

void ReadStatisticFlags(const TQZIniFile& MainSettings)
{
  const QString section = QStringLiteral("ColorOfCountryStatus");
  SetStatisticDXCCMode(MainSettings.ReadBool(section, QStringLiteral("DXCCMode"), false));
  SetStatisticP150C(MainSettings.ReadBool(section, QStringLiteral("P150C"), false));
}

TStatistic::TStatistic(quint8 ID, const QString& IDStr) : ID(ID), IDStr(IDStr)
{
  if (const TQZIniFile* settings = MainIniFile()) {
    DatePeriod.ReadDatePeriod(*settings, IDStr + QStringLiteral("DatePeriod"));
  }
}

void TStatistic::Clear()
{
  const std::lock_guard lock(FLock);
  List.clear();
  FSubKeyNames.clear();
  FSubKeyNumbers.clear();
}

bool TStatistic::IsEmpty() const
{
  const std::lock_guard lock(FLock);
  return List.isEmpty();
}

quint32 TStatistic::SubKeyNumber(const QString& SubKey)
{
  const auto found = FSubKeyNumbers.constFind(SubKey);
  if (found != FSubKeyNumbers.constEnd()) {
    return found.value();
  }
  const auto number = quint32(FSubKeyNames.size());
  FSubKeyNames.append(SubKey);
  FSubKeyNumbers.insert(SubKey, number);
  return number;
}

qint64 TStatistic::KnownSubKeyNumber(const QString& SubKey) const
{
  const auto found = FSubKeyNumbers.constFind(SubKey);
  return found == FSubKeyNumbers.constEnd() ? -1 : qint64(found.value());
}

const TStatistic::TSubKeyEntry* TStatistic::Find(const TEntries& Entries, qint64 Name)
{
  for (const TSubKeyEntry& entry : Entries) {
    if (entry.Name == Name) {
      return &entry;
    }
  }
  return nullptr;
}

void TStatistic::Mark(TEntries& Entries, quint32 Name, bool Confirmed)
{
  for (TSubKeyEntry& entry : Entries) {
    if (entry.Name == Name) {
      entry.Confirmed = entry.Confirmed || Confirmed;
      return;
    }
  }
  Entries.push_back({Name, Confirmed});
}

void TStatistic::AddOnce(TEntries& Entries, quint32 Name, bool Confirmed)
{
  if (Find(Entries, Name) == nullptr) {
    Entries.push_back({Name, Confirmed});
  }
}

void TStatistic::Add(const QString& StatisticField, const QString& Band, double Date, bool IsCfm, const QString& Mode)
{
  if (StatisticField.isEmpty() || Band.isEmpty() || Mode.isEmpty()) {
    return;
  }
  if (Date > 0 &&
      ((DatePeriod.UseFrom() && Date < DatePeriod.FromDate()) || (DatePeriod.UseTo() && Date > DatePeriod.ToDate()))) {
    return;
  }
  const QString mode = CountedMode(Mode);
  const QString bandMode = BandModeKey(Band, mode);
  const std::lock_guard lock(FLock);
  TEntries& entries = List[StatisticField];
  for (const QString* subKey : {&AllSubKey, &Band, &mode, &bandMode}) {
    Mark(entries, SubKeyNumber(*subKey), IsCfm);
  }
}

void TStatistic::TakeFrom(TStatistic& Source)
{
  QHash<QString, TEntries> taken;
  QStringList names;
  QHash<QString, quint32> numbers;
  {
    const std::lock_guard lock(Source.FLock);
    taken.swap(Source.List);
    names.swap(Source.FSubKeyNames);
    numbers.swap(Source.FSubKeyNumbers);
  }
  const std::lock_guard lock(FLock);
  // The larger side stays as it is and the smaller joins it: a statistic
  // computed elsewhere is taken over whole, never copied key by key.
  if (taken.size() > List.size()) {
    List.swap(taken);
    FSubKeyNames.swap(names);
    FSubKeyNumbers.swap(numbers);
  }
  std::vector<quint32> joined;
  joined.reserve(size_t(names.size()));
  for (const QString& name : names) {
    joined.push_back(SubKeyNumber(name));
  }
  for (auto key = taken.begin(); key != taken.end(); ++key) {
    TEntries& entries = List[key.key()];
    for (const TSubKeyEntry& entry : key.value()) {
      Mark(entries, joined[entry.Name], entry.Confirmed);
    }
  }
}

int TStatistic::GetStatus(const QString& StatisticField, const QString& Band, const QString& Mode) const
{
  const QString mode = CountedMode(Mode);
  const std::lock_guard lock(FLock);
  const auto key = List.constFind(StatisticField);
  if (key == List.constEnd()) {
    return stAllStatisticBits;
  }
  const TEntries& entries = key.value();
  const auto find = [&](const QString& SubKey) { return Find(entries, KnownSubKeyNumber(SubKey)); };
  int bits = stAllStatisticBits & ~stNewCountry;
  const TSubKeyEntry* all = find(AllSubKey);
  if (all != nullptr && all->Confirmed) {
    bits &= ~stNotCfm;
  }
  if (const TSubKeyEntry* bandMode = find(BandModeKey(Band, mode))) {
    bits &= ~(stNewModeOnThisBand | stNewMode | stNewBand | stNewBandMode);
    if (bandMode->Confirmed) {
      return bits & ~(stNotCfmModeOnThisBand | stNotCfmMode | stNotCfmBand | stNotCfmBandMode);
    }
  }
  if (const TSubKeyEntry* band = find(Band)) {
    bits &= ~(stNewBand | stNewBandMode);
    if (band->Confirmed) {
      bits &= ~(stNotCfmBand | stNotCfmBandMode);
    }
  }
  if (const TSubKeyEntry* modeKey = find(mode)) {
    bits &= ~(stNewMode | stNewBandMode);
    if (modeKey->Confirmed) {
      bits &= ~(stNotCfmMode | stNotCfmBandMode);
    }
  }
  return bits;
}

TAreaStatistic TStatistic::AreaStatistic(const QString& StatisticField) const
{
  const std::lock_guard lock(FLock);
  const auto key = List.constFind(StatisticField);
  if (key == List.constEnd()) {
    return asNew;
  }
  for (const TSubKeyEntry& entry : key.value()) {
    if (entry.Confirmed) {
      return asCfm;
    }
  }
  return asWkd;
}

TStatistic::TSubKeys TStatistic::SubKeys(const QString& StatisticField) const
{
  const std::lock_guard lock(FLock);
  TSubKeys subKeys;
  for (const TSubKeyEntry& entry : List.value(StatisticField)) {
    subKeys.insert(FSubKeyNames[entry.Name], entry.Confirmed);
  }
  return subKeys;
}

int TStatistic::KeyCount() const
{
  const std::lock_guard lock(FLock);
  return int(List.size());
}

void TStatistic::SaveToStream(QIODevice& AStream) const
{
  QString text;
  {
    const std::lock_guard lock(FLock);
    for (auto key = List.constBegin(); key != List.constEnd(); ++key) {
      text += QLatin1Char('[') + key.key() + QStringLiteral("]\r\n");
      for (const TSubKeyEntry& entry : key.value()) {
        text += FSubKeyNames[entry.Name] + (entry.Confirmed ? QStringLiteral("=-1\r\n") : QStringLiteral("=0\r\n"));
      }
    }
  }
  QByteArray bytes(4, '\0');
  qToLittleEndian<qint32>(qint32(VersionText.size()), bytes.data());
  bytes += VersionText;
  bytes += EncodeText8(text);
  AStream.seek(0);
  AStream.write(bytes);
}

bool TStatistic::LoadFromStream(QIODevice& AStream)
{
  const std::lock_guard lock(FLock);
  List.clear();
  FSubKeyNames.clear();
  FSubKeyNumbers.clear();
  AStream.seek(0);
  const QByteArray lengthBytes = AStream.read(4);
  if (lengthBytes.size() != 4) {
    return false;
  }
  const qint32 length = qFromLittleEndian<qint32>(lengthBytes.constData());
  if (length < 0 || length > MaxVersionLength) {
    return false;
  }
  QByteArray version = AStream.read(length);
  const qsizetype zero = version.indexOf('\0');
  if (zero >= 0) {
    version.truncate(zero);
  }
  if (version != VersionText) {
    return false;
  }
  // A buffer's bytes are read in place: a stored dupe statistic is tens of
  // megabytes.
  QByteArray rest;
  if (const auto* buffer = qobject_cast<const QBuffer*>(&AStream)) {
    const qint64 position = std::min<qint64>(AStream.pos(), buffer->data().size());
    rest = QByteArray::fromRawData(buffer->data().constData() + position, buffer->data().size() - position);
  } else {
    rest = AStream.readAll();
  }
  if (!FEncoding) {
    FEncoding = DetectByteOrderMark(rest);
  }
  // Nearly every stored text is ASCII (calls, prefixes, bands and modes),
  // which reads the same in every encoding: it is read in place.
  int markLength = 0;
  const TTextEncoding marked = DetectByteOrderMark(rest, &markLength);
  const bool eightBit = *FEncoding == teNone || *FEncoding == teUtf8;
  if (eightBit && (marked == teNone || marked == teUtf8)) {
    const QByteArrayView body = QByteArrayView(rest).sliced(marked == teUtf8 ? markLength : 0);
    if (IsAscii8(body)) {
      // One key per "[" at most: the list is made its size at once.
      List.reserve(qsizetype(std::count(body.begin(), body.end(), '[')));
      return LoadStatisticLines(QLatin1StringView(body.data(), body.size()));
    }
  }
  const QString text = DecodeTextFile(rest, *FEncoding);
  return LoadStatisticLines(QStringView(text));
}

template <typename TView>
bool TStatistic::LoadStatisticLines(TView Text)
{
  TSubKeyCache subKeyNumbers(*this);
  QString keyName;
  TEntries subKeys;
  bool pending = false;
  // A key already in the list is continued in place; a new one joins the list
  // when the next key opens or the text ends.
  const auto openKey = [&](const QString& Name) {
    if (pending) {
      List.insert(keyName, subKeys);
    }
    keyName = Name;
    pending = !List.contains(Name);
    subKeys = TEntries();
  };
  const auto currentKeys = [&]() -> TEntries& {
    if (!pending && !List.contains(keyName)) {
      pending = true;  // values before any key belong to the key ""
    }
    return pending ? subKeys : List[keyName];
  };
  for (qsizetype start = 0; start <= Text.size();) {
    qsizetype end = Text.indexOf(u'\n', start);
    if (end < 0) {
      end = Text.size();
    }
    const TView line = Text.sliced(start, end - start).trimmed();
    start = end + 1;
    if (line.isEmpty() || line == QLatin1String("=") || line.startsWith(u';')) {
      continue;
    }
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      openKey(line.size() < 2 ? QString() : line.sliced(1, line.size() - 2).trimmed().toString());
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
      continue;
    }
    const std::optional<bool> value = StoredBoolean(line.sliced(equals + 1).trimmed());
    if (!value) {
      return false;
    }
    AddOnce(currentKeys(), subKeyNumbers.Number(line.first(equals).trimmed()), *value);
  }
  if (pending) {
    List.insert(keyName, subKeys);
  }
  return true;
}
