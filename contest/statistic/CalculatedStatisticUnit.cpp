/*
 * Turns QSOs or a stored text into compact numbered records and answers status questions from
 * them. A key's text is hashed to a slot, the slot gives its number in FKeys, and the key points
 * to a run of entries whose names are numbers into FSubKeyNames. Adding, joining and loading all
 * go through KeyNumber and SubKeyNumber, so their entries are alike. The public methods that touch
 * these containers take FLock, which is not recursive; the private helpers expect it held and must
 * not call back into those methods.
 */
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

// A change of the flag does not touch subkeys already recorded: they keep the mode names that were
// in force when they were added.
std::atomic<bool> DXCCModeFlag{false};
std::atomic<bool> P150CFlag{false};

// The mode as the statistic counts it. Taken before the statistic's lock,
// since the mode table has a lock of its own.
QString CountedMode(const QString& Mode)
{
  // Add and GetStatus must both map through here, or a query would look for a mode name that was
  // never recorded.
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
  // The QString made here selects the plain overload above, not this template again.
  return StoredBoolean(Value.toString());
}

char16_t Unit(QChar C)
{
  return C.unicode();
}

char16_t Unit(char C)
{
  // Where char is signed, a plain conversion would turn the byte 0xE9 into 0xFFE9 instead of
  // 0x00E9, and the hash would differ from that of the same UTF-16 text.
  return uchar(C);
}

// The same number for a text in UTF-16 or Latin-1.
template <typename TView>
size_t TextHash(TView Text)
{
  // XOR, then multiply, as FNV-1a does, but one step per character unit instead of per byte. The
  // view type must not influence the result: a key loaded from Latin-1 is later looked up as
  // UTF-16.
  size_t hash = 14695981039346656037ULL;
  for (const auto c : Text) {
    hash = (hash ^ Unit(c)) * 1099511628211ULL;
  }
  return hash;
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
    const size_t hash = TextHash(SubKey);
    // Different names may share a hash, so each candidate is compared with the real name before
    // its number is used.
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
  TStatistic& FStatistic;
  std::unordered_multimap<size_t, quint32> FNumbers;
};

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
    // The names are quoted without escaping, so a name added to StatisticRowCalls must not contain
    // an apostrophe.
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
  ClearKeys();
}

// These containers hold numbers into one another and must be emptied together; a new one belongs
// here and in SwapKeys. FEncoding and DatePeriod stay, since they are not part of the keys.
void TStatistic::ClearKeys()
{
  FKeys = {};
  FKeyText = {};
  FEntries = TEntryPool();
  FFreeRuns = {};
  FSlots = {};
  FSubKeyNames.clear();
  FSubKeyNumbers.clear();
}

// Locks neither side: the caller must see to it that no other thread uses either object's keys.
void TStatistic::SwapKeys(TStatistic& Other)
{
  FKeys.swap(Other.FKeys);
  FKeyText.swap(Other.FKeyText);
  FEntries.swap(Other.FEntries);
  FFreeRuns.swap(Other.FFreeRuns);
  FSlots.swap(Other.FSlots);
  FSubKeyNames.swap(Other.FSubKeyNames);
  FSubKeyNumbers.swap(Other.FSubKeyNumbers);
}

bool TStatistic::IsEmpty() const
{
  const std::lock_guard lock(FLock);
  return FKeys.empty();
}

// The view points into FKeyText and is invalid once this statistic adds or drops a key.
QStringView TStatistic::KeyText(const TKey& Key) const
{
  return QStringView(FKeyText.data() + Key.TextStart, qsizetype(Key.TextLength));
}

template <typename TView>
qint64 TStatistic::FindKey(TView Text) const
{
  if (FSlots.empty()) {
    return -1;
  }
  const size_t mask = FSlots.size() - 1;
  // Probes slot by slot and wraps at the end: with 64 slots the mask is 63, and slot 63 is
  // followed by slot 0. The loop has no other bound, so it relies on ReserveKeys leaving at least
  // half of the slots free.
  for (size_t slot = TextHash(Text) & mask;; slot = (slot + 1) & mask) {
    const quint32 taken = FSlots[slot];
    if (taken == 0) {
      return -1;
    }
    if (KeyText(FKeys[taken - 1]) == Text) {
      return taken - 1;
    }
  }
}

template <typename TView>
quint32 TStatistic::KeyNumber(TView Text)
{
  if (const qint64 found = FindKey(Text); found >= 0) {
    return quint32(found);
  }
  // Room comes first, because growing places the existing keys anew. The new key goes into the
  // slots last, since its hash is read back from the text just stored.
  ReserveKeys(FKeys.size() + 1);
  const auto number = quint32(FKeys.size());
  FKeys.push_back({quint32(FKeyText.size()), quint32(Text.size()), 0, 0, 0});
  for (const auto c : Text) {
    FKeyText.push_back(Unit(c));
  }
  PlaceInSlots(number);
  return number;
}

void TStatistic::DropNewestKey()
{
  // No key came after it, so no other key's search runs through its slot.
  *std::find(FSlots.begin(), FSlots.end(), quint32(FKeys.size())) = 0;
  // The newest key's text is the tail of FKeyText, so cutting at its start removes exactly that
  // text.
  FKeyText.resize(FKeys.back().TextStart);
  FKeys.pop_back();
}

// Keeps the slot count a power of two and at least twice the keys. The 33rd key needs 66 slots,
// more than 64, so the table becomes 128 and every key is placed again under the new mask. Zero
// keys in an empty table allocate nothing, which FindKey allows for.
void TStatistic::ReserveKeys(size_t Keys)
{
  if (Keys * 2 <= FSlots.size()) {
    return;
  }
  size_t slotCount = 64;
  while (slotCount < Keys * 2) {
    slotCount *= 2;
  }
  FKeys.reserve(Keys);
  FSlots.assign(slotCount, 0);
  for (quint32 key = 0; key < FKeys.size(); ++key) {
    PlaceInSlots(key);
  }
}

// Does not look for an equal text, so the key must not be in the slots yet. Stores the number plus
// one because 0 marks a free slot.
void TStatistic::PlaceInSlots(quint32 Key)
{
  const size_t mask = FSlots.size() - 1;
  size_t slot = TextHash(KeyText(FKeys[Key])) & mask;
  while (FSlots[slot] != 0) {
    slot = (slot + 1) & mask;
  }
  FSlots[slot] = Key + 1;
}

// The number is the name's index in FSubKeyNames. Names are only appended until the keys are
// cleared, so numbers held in entries stay valid. Letter case counts: "CW" and "cw" are two names.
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

const TStatistic::TSubKeyEntry* TStatistic::Find(const TKey& Key, qint64 Name) const
{
  // A key without entries has no run yet, and the pool may not even have a first block to point
  // into.
  if (Key.EntryCount == 0) {
    return nullptr;
  }
  const TSubKeyEntry* entries = FEntries.Run(Key.EntryStart);
  for (quint32 i = 0; i < Key.EntryCount; ++i) {
    // Name may be -1 from KnownSubKeyNumber; a 31-bit unsigned number never equals it, so an
    // unknown name is simply not found.
    if (entries[i].Name == Name) {
      return entries + i;
    }
  }
  return nullptr;
}

void TStatistic::Mark(quint32 Key, quint32 Name, bool Confirmed)
{
  if (const TSubKeyEntry* found = Find(FKeys[Key], Name)) {
    const_cast<TSubKeyEntry*>(found)->Confirmed |= quint32(Confirmed);
    return;
  }
  Append(Key, {Name, Confirmed});
}

// The first value wins here, unlike in Mark: after "CW=0", a later "CW=-1" under the same key
// changes nothing.
void TStatistic::AddOnce(quint32 Key, quint32 Name, bool Confirmed)
{
  if (Find(FKeys[Key], Name) == nullptr) {
    Append(Key, {Name, Confirmed});
  }
}

// Example: A fills entries 0 to 3 and B 4 to 7, so the pool ends at 8. A fifth entry for A cannot
// follow entry 3, so MoveRun gives A eight places from 8 on, and places 0 to 3 become free for
// another run.
void TStatistic::Append(quint32 Key, TSubKeyEntry Entry)
{
  TKey& key = FKeys[Key];
  if (key.EntryRoom == 0) {
    key.EntryStart = FEntries.Take(1);
    key.EntryRoom = 1;
  } else if (key.EntryCount == key.EntryRoom) {
    if (FEntries.GrowsInPlace(key.EntryStart + key.EntryCount)) {
      // The newest key grows in place, as every key of a load does.
      FEntries.Take(1);
      ++key.EntryRoom;
    } else if (key.EntryCount < TEntryPool::BlockSize) {
      MoveRun(key);
    } else {
      return;  // more subkeys than a log has bands and modes
    }
  }
  FEntries.Run(key.EntryStart)[key.EntryCount++] = Entry;
}

quint32 TStatistic::TEntryPool::Take(quint32 Count)
{
  // A run must lie inside one block. With the end at 262142 and a Count of 4, the last two places
  // of the first block are passed over and the run starts at 262144.
  if ((FEnd & (BlockSize - 1)) + Count > BlockSize) {
    FEnd = (FEnd | (BlockSize - 1)) + 1;
  }
  if ((FEnd >> BlockBits) >= FBlocks.size()) {
    // The entries are left uninitialized, so nothing may read past a run's EntryCount.
    FBlocks.push_back(std::make_unique_for_overwrite<TSubKeyEntry[]>(BlockSize));
  }
  const quint32 start = FEnd;
  FEnd += Count;
  return start;
}

void TStatistic::MoveRun(TKey& Key)
{
  // Runs that move have room for a power of two of entries; the place a run
  // leaves serves the next run of its size.
  size_t size = 0;
  // Finds the smallest room of 4, 8, 16 and so on that is larger than EntryCount: 3 entries get 4
  // places, 4 entries get 8.
  while ((quint32(4) << size) <= Key.EntryCount) {
    ++size;
  }
  const quint32 room = std::min(quint32(4) << size, TEntryPool::BlockSize);
  if (FFreeRuns.size() <= size) {
    FFreeRuns.resize(size + 1);
  }
  quint32 start = 0;
  if (!FFreeRuns[size].empty()) {
    start = FFreeRuns[size].back();
    FFreeRuns[size].pop_back();
  } else {
    start = FEntries.Take(room);
  }
  // The copy comes before the old run is listed as free. The two runs cannot overlap, as the new
  // one is from the free list or the end of the pool.
  std::copy_n(FEntries.Run(Key.EntryStart), Key.EntryCount, FEntries.Run(start));
  if (Key.EntryRoom >= 4) {
    size_t left = 0;
    // A run that grew in place can have any room, so it is listed under the largest size it can
    // hold: room 9 counts as 8. Listing it higher would let its next user write into a neighbour.
    // Runs with room below 4 are not reused.
    while ((quint32(4) << (left + 1)) <= Key.EntryRoom) {
      ++left;
    }
    if (FFreeRuns.size() <= left) {
      FFreeRuns.resize(left + 1);
    }
    FFreeRuns[left].push_back(Key.EntryStart);
  }
  Key.EntryStart = start;
  Key.EntryRoom = room;
}

void TStatistic::Add(const QString& StatisticField, const QString& Band, double Date, bool IsCfm, const QString& Mode)
{
  if (StatisticField.isEmpty() || Band.isEmpty() || Mode.isEmpty()) {
    return;
  }
  // Both ends of the period count as inside, and a Date of 0 or less is counted whatever the
  // period is.
  if (Date > 0 &&
      ((DatePeriod.UseFrom() && Date < DatePeriod.FromDate()) || (DatePeriod.UseTo() && Date > DatePeriod.ToDate()))) {
    return;
  }
  const QString mode = CountedMode(Mode);
  const QString bandMode = BandModeKey(Band, mode);
  const std::lock_guard lock(FLock);
  const quint32 key = KeyNumber(QStringView(StatisticField));
  // "DL" on "20M" in "CW" marks "ALL", "20M", "CW" and "20M#CW". The confirmation goes to all
  // four, which GetStatus relies on for its early return.
  for (const QString* subKey : {&AllSubKey, &Band, &mode, &bandMode}) {
    Mark(key, SubKeyNumber(*subKey), IsCfm);
  }
}

void TStatistic::TakeFrom(TStatistic& Source)
{
  TStatistic taken(ID);
  {
    // Source's lock is released before this object's own is taken, so two statistics taking from
    // each other cannot deadlock.
    const std::lock_guard lock(Source.FLock);
    taken.SwapKeys(Source);
  }
  const std::lock_guard lock(FLock);
  // The larger side stays as it is and the smaller joins it: a statistic
  // computed elsewhere is taken over whole, never copied key by key.
  if (taken.FKeys.size() > FKeys.size()) {
    SwapKeys(taken);
  }
  // Subkey numbers are private to each statistic: "CW" may be 2 in one and 5 in the other. This
  // table translates the taken numbers once per name instead of once per entry.
  std::vector<quint32> joined;
  joined.reserve(size_t(taken.FSubKeyNames.size()));
  for (const QString& name : taken.FSubKeyNames) {
    joined.push_back(SubKeyNumber(name));
  }
  for (const TKey& takenKey : taken.FKeys) {
    const quint32 key = KeyNumber(taken.KeyText(takenKey));
    for (quint32 i = 0; i < takenKey.EntryCount; ++i) {
      const TSubKeyEntry& entry = taken.FEntries.Run(takenKey.EntryStart)[i];
      Mark(key, joined[entry.Name], entry.Confirmed);
    }
  }
}

int TStatistic::GetStatus(const QString& StatisticField, const QString& Band, const QString& Mode) const
{
  const QString mode = CountedMode(Mode);
  const std::lock_guard lock(FLock);
  const qint64 number = FindKey(QStringView(StatisticField));
  if (number < 0) {
    return stAllStatisticBits;
  }
  const TKey& key = FKeys[size_t(number)];
  const auto find = [&](const QString& SubKey) { return Find(key, KnownSubKeyNumber(SubKey)); };
  // Starts from 0x1FF1 and clears bits as subkeys are found. With only an unconfirmed 20M CW QSO,
  // asking for 20M CW gives 0x01F1, and asking for 40M CW gives 0x0BF1, since just the mode is
  // known.
  int bits = stAllStatisticBits & ~stNewCountry;
  const TSubKeyEntry* all = find(AllSubKey);
  if (all != nullptr && all->Confirmed) {
    bits &= ~stNotCfm;
  }
  if (const TSubKeyEntry* bandMode = find(BandModeKey(Band, mode))) {
    bits &= ~(stNewModeOnThisBand | stNewMode | stNewBand | stNewBandMode);
    if (bandMode->Confirmed) {
      // A confirmed pair means that band and mode are confirmed too, so looking them up could
      // clear nothing more.
      return bits & ~(stNotCfmModeOnThisBand | stNotCfmMode | stNotCfmBand | stNotCfmBandMode);
    }
  }
  // Still needed after an unconfirmed pair, because the band may be confirmed through another
  // mode. The combined band-and-mode bits go as soon as either the band or the mode qualifies.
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
  const qint64 number = FindKey(QStringView(StatisticField));
  if (number < 0) {
    return asNew;
  }
  const TKey& key = FKeys[size_t(number)];
  // A stored text can hold a "[key]" line with no subkeys; such a key counts as worked.
  if (key.EntryCount == 0) {
    return asWkd;
  }
  const TSubKeyEntry* begin = FEntries.Run(key.EntryStart);
  // Looks at every entry and not just "ALL", since a loaded key need not have that subkey.
  const bool confirmed =
      std::any_of(begin, begin + key.EntryCount, [](const TSubKeyEntry& Entry) { return Entry.Confirmed != 0; });
  return confirmed ? asCfm : asWkd;
}

TStatistic::TSubKeys TStatistic::SubKeys(const QString& StatisticField) const
{
  const std::lock_guard lock(FLock);
  TSubKeys subKeys;
  if (const qint64 number = FindKey(QStringView(StatisticField)); number >= 0) {
    const TKey& key = FKeys[size_t(number)];
    for (quint32 i = 0; i < key.EntryCount; ++i) {
      const TSubKeyEntry& entry = FEntries.Run(key.EntryStart)[i];
      subKeys.insert(FSubKeyNames[entry.Name], entry.Confirmed != 0);
    }
  }
  return subKeys;
}

int TStatistic::KeyCount() const
{
  const std::lock_guard lock(FLock);
  return int(FKeys.size());
}

void TStatistic::SaveToStream(QIODevice& AStream) const
{
  QString text;
  {
    // The lock covers only the building of the text; encoding and writing run without it, so a
    // slow stream does not hold up other threads.
    const std::lock_guard lock(FLock);
    for (const TKey& key : FKeys) {
      text += QLatin1Char('[');
      text += KeyText(key);
      text += QStringLiteral("]\r\n");
      for (quint32 i = 0; i < key.EntryCount; ++i) {
        const TSubKeyEntry& entry = FEntries.Run(key.EntryStart)[i];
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
  ClearKeys();
  AStream.seek(0);
  const QByteArray lengthBytes = AStream.read(4);
  if (lengthBytes.size() != 4) {
    return false;
  }
  const qint32 length = qFromLittleEndian<qint32>(lengthBytes.constData());
  // Checked before the read, so that the first bytes of some other format are not taken as a huge
  // or negative length.
  if (length < 0 || length > MaxVersionLength) {
    return false;
  }
  QByteArray version = AStream.read(length);
  // A version padded with zero bytes is accepted: only the part before the first one is compared.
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
    // This array does not own its bytes, so the buffer must stay unchanged until the lines are
    // parsed.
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
  // Looked at again for this text, because FEncoding may come from an earlier load and this text
  // may carry a different mark or none.
  const TTextEncoding marked = DetectByteOrderMark(rest, &markLength);
  const bool eightBit = *FEncoding == teNone || *FEncoding == teUtf8;
  if (eightBit && (marked == teNone || marked == teUtf8)) {
    const QByteArrayView body = QByteArrayView(rest).sliced(marked == teUtf8 ? markLength : 0);
    if (IsAscii8(body)) {
      // One key per "[" at most: the key list is made its size at once.
      ReserveKeys(size_t(std::count(body.begin(), body.end(), '[')));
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
  // Values before any key belong to the key "". A key first met here joins
  // the statistic only once its lines have all read well.
  std::optional<quint32> key;
  bool newKey = false;
  const auto openKey = [&](auto Name) {
    const size_t keys = FKeys.size();
    key = KeyNumber(Name);
    // False when the text names a key a second time: that key then keeps its earlier values, even
    // if a bad value follows.
    newKey = FKeys.size() > keys;
  };
  // Start may equal the size: a text ending in a line feed yields one last empty line, which is
  // skipped, and then the loop ends.
  for (qsizetype start = 0; start <= Text.size();) {
    qsizetype end = Text.indexOf(u'\n', start);
    if (end < 0) {
      end = Text.size();
    }
    // Trimming also removes the CR that is left of each CR LF.
    const TView line = Text.sliced(start, end - start).trimmed();
    start = end + 1;
    if (line.isEmpty() || line == QLatin1String("=") || line.startsWith(u';')) {
      continue;
    }
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      openKey(line.size() < 2 ? TView() : line.sliced(1, line.size() - 2).trimmed());
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
      continue;
    }
    // Read before the key "" is opened, so a bad value ahead of any key line leaves no key behind.
    // "CW=" is such a value: an empty text is neither a number nor True or False.
    const std::optional<bool> value = StoredBoolean(line.sliced(equals + 1).trimmed());
    if (!value) {
      if (newKey) {
        DropNewestKey();
      }
      return false;
    }
    if (!key) {
      openKey(QStringView());
    }
    AddOnce(*key, subKeyNumbers.Number(line.first(equals).trimmed()), *value);
  }
  return true;
}
