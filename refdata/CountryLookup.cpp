#include "refdata/CountryLookup.h"

#include "Utils/GlobalVariable.h"
#include "Utils/RegularQZ.h"
#include "platform/DateTime.h"
#include "refdata/Locator.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <climits>
#include <unordered_map>

namespace {

TCountryTables GCountryTables;

// ---- Search index ------------------------------------------------------------

// The texts of a sorted table gathered into one buffer, so that the binary
// searches walk compact memory instead of one heap block per entry.
struct TTextIndex {
  QString Pool;
  std::vector<QStringView> Texts;

  void Build(const TPrefix_Records_Array& Records)
  {
    qsizetype total = 0;
    for (const TPrefix_Record& record : Records) {
      total += record.Pref.size();
    }
    Pool.clear();
    Pool.reserve(total);
    for (const TPrefix_Record& record : Records) {
      Pool += record.Pref;
    }
    Texts.clear();
    Texts.reserve(Records.size());
    qsizetype offset = 0;
    for (const TPrefix_Record& record : Records) {
      Texts.push_back(QStringView(Pool).sliced(offset, record.Pref.size()));
      offset += record.Pref.size();
    }
  }
};

// The entries of one first character: [Start, End] and the entry the binary
// search of the lookup lands on, from which the candidates are ranked.
struct TBlock {
  int Start = 0;
  int End = -1;
  int Hit = -1;  // -1: no entry begins with that character
  // The block's pattern entries: the index's Patterns from FirstPattern on,
  // while they lie in the block; none for most blocks.
  int FirstPattern = 0;
  bool HasPatterns = false;
};

// Characters that make a prefix entry a pattern of the scanner rather than
// plain text.
bool IsMaskChar(QChar C)
{
  switch (C.unicode()) {
    case u'\\':
    case u'?':
    case u'@':
    case u'$':
    case u'*':
    case u'[':
    case u'{':
    case u'%':
      return true;
    default:
      return false;
  }
}

// What the choice among the candidates of a key, and the look-up of the one
// chosen, read of a table entry: all of it but its text.
struct TCandidate {
  int Index = 0;
  qint32 LengthPrefix = 0;
  qint32 BeginDate = 0;
  qint32 EndDate = 0;
  quint32 CountryIndex = 0;
  quint16 WAZ = 0;
  quint16 ITU = 0;
  bool ExactLength = false;
  bool IsDistrictPref = false;

  static TCandidate Of(const TPrefix_Record& Record, int Index)
  {
    return {Index,      Record.LengthPrefix, Record.BeginDate,   Record.EndDate,       Record.CountryIndex,
            Record.WAZ, Record.ITU,          Record.ExactLength, Record.IsDistrictPref};
  }
};

// The plain entries as a tree of their characters: the entries that begin
// a key are the ones met walking its characters from the root, one step per
// character. A node is the slot of the link that leads to it, and the link
// holds the node's entries as candidates, so a step reads one link and the
// candidates beside each other, and no table row.
class TPlainTree {
public:
  void Build(const TPrefix_Records_Array& Records, const std::vector<bool>& IsLiteral)
  {
    // The tree with its nodes numbered as made, every parent before its children.
    struct TNode {
      quint32 Parent = 0;
      char16_t Char = 0;
      std::vector<int> Entries;
    };
    std::vector<TNode> nodes(1);
    std::unordered_map<quint64, quint32> children;
    for (size_t i = 0; i < Records.size(); ++i) {
      if (!IsLiteral[i] || Records[i].Pref.isEmpty()) {
        continue;
      }
      quint32 node = 0;
      for (const QChar c : Records[i].Pref) {
        const auto [child, made] = children.try_emplace((quint64(node) << 16) | c.unicode(), quint32(nodes.size()));
        if (made) {
          nodes.push_back({node, c.unicode(), {}});
        }
        node = child->second;
      }
      nodes[node].Entries.push_back(int(i));
    }
    // Half full at most: short probe runs, also for the step that finds no
    // link, in a table that stays in the cache.
    size_t size = 16;
    while (size < 2 * nodes.size()) {
      size *= 2;
    }
    std::vector<bool> hasChildren(nodes.size(), false);
    for (size_t n = 1; n < nodes.size(); ++n) {
      hasChildren[nodes[n].Parent] = true;
    }
    FShift = 64 - std::countr_zero(size);
    FMask = size - 1;
    FLinks.assign(size, TLink());
    FCandidates.clear();
    std::vector<quint32> slotOf(nodes.size(), Root());
    for (size_t n = 1; n < nodes.size(); ++n) {
      const quint64 key = LinkKey(slotOf[nodes[n].Parent], nodes[n].Char);
      size_t slot = Slot(key);
      while (FLinks[slot].Key != 0) {
        slot = (slot + 1) & FMask;
      }
      FLinks[slot] = {key, quint32(FCandidates.size()), quint32(nodes[n].Entries.size()), hasChildren[n]};
      for (const int entry : nodes[n].Entries) {
        FCandidates.push_back(TCandidate::Of(Records[entry], entry));
      }
      slotOf[n] = quint32(slot);
    }
  }

  // Visit(candidate) for each plain entry equal to the first k characters
  // of Key, k rising.
  template <typename TVisit>
  void Walk(QStringView Key, TVisit Visit) const
  {
    if (FLinks.empty()) {
      return;
    }
    // Visit may write anywhere: the tables are read through locals.
    const TLink* const links = FLinks.data();
    const TCandidate* const candidates = FCandidates.data();
    quint32 node = Root();
    for (const QChar c : Key) {
      const quint64 key = LinkKey(node, c.unicode());
      size_t slot = Slot(key);
      while (links[slot].Key != key) {
        if (links[slot].Key == 0) {
          return;
        }
        slot = (slot + 1) & FMask;
      }
      const TLink& link = links[slot];
      for (quint32 e = link.First; e < link.First + link.Count; ++e) {
        Visit(candidates[e]);
      }
      // Most walks end at a leaf: no probe for a link that is not there.
      if (!link.HasChildren) {
        return;
      }
      node = quint32(slot);
    }
  }

private:
  struct TLink {
    quint64 Key = 0;    // LinkKey of the parent's slot and the character; 0: unused
    quint32 First = 0;  // the node's candidates: FCandidates[First, First + Count)
    quint32 Count : 31 = 0;
    quint32 HasChildren : 1 = 0;
  };

  // The root is no slot.
  quint32 Root() const { return quint32(FLinks.size()); }
  // Never 0, which marks an unused slot; one compare tells a probe's link.
  static quint64 LinkKey(quint32 Parent, char16_t C) { return ((quint64(Parent) << 16) | C) + 1; }
  size_t Slot(quint64 Key) const { return size_t((Key * 0x9E3779B97F4A7C15ULL) >> FShift); }

  // Child links in one open-addressed table keyed by parent and character.
  std::vector<TLink> FLinks;
  int FShift = 64;
  size_t FMask = 0;
  std::vector<TCandidate> FCandidates;
};

struct TPrefixIndex {
  TTextIndex Text;
  std::vector<bool> IsLiteral;
  TPlainTree Plain;
  // Pattern entries in table order, with the length of their plain lead.
  std::vector<int> Patterns;
  std::vector<int> PatternLeads;
  std::array<TBlock, 128> AsciiBlocks;
};

// The exact-call texts with the entry the binary search of the lookup lands
// on for each, worked out once: most looked-up calls are no exact call, and
// a hash look-up tells that faster than a search of the whole table.
struct TExactIndex {
  TTextIndex Text;
  QHash<QStringView, int> Hits;
  // Two bits per cheap hash of each text, about sixteen bits per text (at
  // most 32 KB, which stays in the cache): a call with either bit clear is
  // no exact call, told without the hash look-up. One bit alone let about
  // one call in six through to it.
  std::vector<quint64> Present = std::vector<quint64>(1);
  quint32 PresentMask = 0;

  void Size(size_t Count)
  {
    size_t bits = 64;
    while (bits < 16 * Count && bits < (size_t(1) << 18)) {
      bits *= 2;
    }
    Present.assign(bits / 64, 0);
    PresentMask = quint32(bits - 1);
  }
  void Add(quint32 Hash)
  {
    Set(Hash);
    Set(SecondBit(Hash));
  }
  bool MayHold(quint32 Hash) const { return IsSet(Hash) && IsSet(SecondBit(Hash)); }

private:
  // Bits of the hash the first one does not use.
  static quint32 SecondBit(quint32 Hash) { return std::rotr(Hash * 0x9E3779B1U, 13); }
  void Set(quint32 Bit)
  {
    const quint32 bit = Bit & PresentMask;
    Present[bit / 64] |= quint64(1) << (bit % 64);
  }
  bool IsSet(quint32 Bit) const
  {
    const quint32 bit = Bit & PresentMask;
    return (Present[bit / 64] >> (bit % 64)) & 1;
  }
};

// The hash the exact-call indexes test a call by, worked out once per call,
// character by character.
class TExactCallHash {
public:
  void Add(QChar C) { FHash = (FHash ^ C.unicode()) * 16777619U; }
  quint32 Value() const { return FHash ^ (FHash >> 17); }

private:
  quint32 FHash = 2166136261U;
};

quint32 ExactCallHash(QStringView Text)
{
  TExactCallHash hash;
  for (const QChar c : Text) {
    hash.Add(c);
  }
  return hash.Value();
}

// The first two characters of the texts a table can match: a text whose
// lead is not among them matches no entry, which a few bit tests tell. The
// WAE tables are small and most calls fall outside them, so this spares
// their searches nearly always.
class TLeadFilter {
public:
  void Clear()
  {
    FPairs.reset();
    FAny = false;
  }
  // Lead: the plain start an entry demands of a matching text.
  void Add(QStringView Lead)
  {
    if (Lead.isEmpty() || !IsAscii(Lead[0]) || (Lead.size() > 1 && !IsAscii(Lead[1]))) {
      FAny = true;
    } else if (Lead.size() == 1) {
      for (size_t second = 0; second <= Ascii; ++second) {
        FPairs.set(Pair(Lead[0].unicode(), second));
      }
    } else {
      FPairs.set(Pair(Lead[0].unicode(), Lead[1].unicode()));
    }
  }
  bool MayMatch(QStringView Text) const
  {
    if (FAny) {
      return true;
    }
    if (Text.isEmpty() || !IsAscii(Text[0])) {
      return !Text.isEmpty();
    }
    const size_t second = Text.size() == 1 ? Ascii : Text[1].unicode();
    return second > Ascii || FPairs.test(Pair(Text[0].unicode(), second));
  }

private:
  // Second character Ascii stands for the end of a one-character text.
  static constexpr size_t Ascii = 128;
  static bool IsAscii(QChar C) { return C.unicode() < Ascii; }
  static size_t Pair(size_t First, size_t Second) { return First * (Ascii + 1) + Second; }

  std::bitset<Ascii*(Ascii + 1)> FPairs;
  bool FAny = false;
};

// One set of searchable tables: the DXCC tables or the WAE tables, with
// their search index.
struct TCountrySearch {
  const TCountryData_Records_Array& Countries;
  const TPrefix_Records_Array& Prefixes;
  const TPrefix_Records_Array& ExactCalls;
  TPrefixIndex PrefixIndex;
  TExactIndex ExactIndex;
  TLeadFilter PrefixLeads;
};

TCountrySearch GMain{GCountryTables.Countries, GCountryTables.Prefixes, GCountryTables.ExactCalls, {}, {}, {}};
TCountrySearch GWAE{GCountryTables.WAECountries, GCountryTables.WAEPrefixes, GCountryTables.WAEExactCalls, {}, {}, {}};

// The first row of each main prefix and P-150-C code: the look-ups by them
// run for nearly every log row and spot.
struct TCountryKeyIndex {
  QHash<QString, int> MainPrefixes;
  QHash<QString, int> DeletedMainPrefixes;
  QHash<QString, int> P150C;
};

TCountryKeyIndex GKeys;

QChar FirstChar(QStringView Text)
{
  return Text.isEmpty() ? QChar() : Text.front();
}

// The system's binary search over a sorted table: Compare(i) is negative when
// entry i sorts before the sought text, 0 on equality. Returns the hit or -1.
template <typename TCompare>
int SearchSorted(int Count, TCompare Compare)
{
  if (Count == 0) {
    return -1;
  }
  int lo = 0;
  int hi = Count - 1;
  for (;;) {
    const int mid = lo + (hi - lo) / 2;
    const int order = Compare(mid);
    if (order == 0) {
      return mid;
    }
    if (lo == hi) {
      return -1;
    }
    if (lo == mid) {
      lo = hi;
    } else if (order < 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
}

TBlock LocateBlock(const TTextIndex& Index, QChar First)
{
  const std::vector<QStringView>& texts = Index.Texts;
  TBlock block;
  block.Hit =
      SearchSorted(int(texts.size()), [&](int I) { return int(FirstChar(texts[I]).unicode()) - First.unicode(); });
  if (block.Hit < 0) {
    return block;
  }
  const auto byFirst = [](QStringView Text, QChar C) { return FirstChar(Text) < C; };
  const auto firstBelow = [](QChar C, QStringView Text) { return C < FirstChar(Text); };
  block.Start = int(std::lower_bound(texts.begin(), texts.end(), First, byFirst) - texts.begin());
  block.End = int(std::upper_bound(texts.begin(), texts.end(), First, firstBelow) - texts.begin()) - 1;
  return block;
}

TBlock LocateBlockWithPatterns(const TPrefixIndex& Index, QChar First)
{
  TBlock block = LocateBlock(Index.Text, First);
  const std::vector<int>& patterns = Index.Patterns;
  block.FirstPattern = int(std::lower_bound(patterns.begin(), patterns.end(), block.Start) - patterns.begin());
  block.HasPatterns =
      block.Hit >= 0 && block.FirstPattern < int(patterns.size()) && patterns[size_t(block.FirstPattern)] <= block.End;
  return block;
}

TBlock BlockOf(const TPrefixIndex& Index, QChar First)
{
  if (First.unicode() < Index.AsciiBlocks.size()) {
    return Index.AsciiBlocks[First.unicode()];
  }
  return LocateBlockWithPatterns(Index, First);
}

void BuildLeadFilter(const TPrefix_Records_Array& Prefixes, TLeadFilter& Leads)
{
  Leads.Clear();
  for (const TPrefix_Record& record : Prefixes) {
    const auto mask = std::find_if(record.Pref.begin(), record.Pref.end(), IsMaskChar);
    Leads.Add(QStringView(record.Pref).left(mask - record.Pref.begin()));
  }
}

void BuildPrefixIndex(const TPrefix_Records_Array& Records, TPrefixIndex& Index)
{
  Index.Text.Build(Records);
  Index.IsLiteral.assign(Records.size(), true);
  Index.Patterns.clear();
  Index.PatternLeads.clear();
  for (size_t i = 0; i < Records.size(); ++i) {
    const QString& pref = Records[i].Pref;
    const auto mask = std::find_if(pref.begin(), pref.end(), IsMaskChar);
    if (mask != pref.end()) {
      Index.IsLiteral[i] = false;
      Index.Patterns.push_back(int(i));
      Index.PatternLeads.push_back(int(mask - pref.begin()));
    }
  }
  for (size_t c = 0; c < Index.AsciiBlocks.size(); ++c) {
    Index.AsciiBlocks[c] = LocateBlockWithPatterns(Index, QChar(char16_t(c)));
  }
  Index.Plain.Build(Records, Index.IsLiteral);
}

void BuildExactIndex(const TPrefix_Records_Array& Records, TExactIndex& Index)
{
  Index.Text.Build(Records);
  const std::vector<QStringView>& texts = Index.Text.Texts;
  Index.Hits.clear();
  Index.Hits.reserve(qsizetype(texts.size()));
  Index.Size(texts.size());
  for (const QStringView text : texts) {
    Index.Add(ExactCallHash(text));
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0 && texts[i] == texts[i - 1]) {
      continue;
    }
    // Only a run of equal texts needs the search: it orders the run.
    const QStringView call = texts[i];
    const bool single = i + 1 == texts.size() || texts[i + 1] != call;
    Index.Hits.insert(call,
                      single ? int(i) : SearchSorted(int(texts.size()), [&](int I) { return texts[I].compare(call); }));
  }
}

// ---- Periods -------------------------------------------------------------------

bool IsUndated(qint32 BeginDate, qint32 EndDate)
{
  return BeginDate == 0 && EndDate == 0;
}

bool IsPeriodValid(qint32 BeginDate, qint32 EndDate, qint32 Date)
{
  if (BeginDate > 0 && EndDate > 0) {
    return BeginDate <= Date && Date <= EndDate;
  }
  if (BeginDate > 0 && EndDate == 0) {
    return BeginDate <= Date;
  }
  if (BeginDate == 0 && EndDate > 0) {
    return Date <= EndDate;
  }
  return false;
}

// ---- Table searches -------------------------------------------------------------

// FindExactRecord past its bit test: kept out of line, so the test that
// nearly every call fails costs no call.
[[gnu::noinline]] int FindExactRecordOfHeldHash(const TCountrySearch& Search, QStringView Call, qint32 Date)
{
  const TPrefix_Records_Array& records = Search.ExactCalls;
  const std::vector<QStringView>& texts = Search.ExactIndex.Text.Texts;
  const auto found = Search.ExactIndex.Hits.constFind(Call);
  if (found == Search.ExactIndex.Hits.constEnd()) {
    return -1;
  }
  const int hit = *found;
  int first = hit;
  while (first > 0 && texts[first - 1] == Call) {
    --first;
  }
  int last = hit;
  while (last + 1 < int(texts.size()) && texts[last + 1] == Call) {
    ++last;
  }
  // The run in the order hit, backwards, forwards; dated entries first.
  const auto pick = [&](auto Accept) {
    for (int i = hit; i >= first; --i) {
      if (Accept(records[i])) {
        return i;
      }
    }
    for (int i = hit + 1; i <= last; ++i) {
      if (Accept(records[i])) {
        return i;
      }
    }
    return -1;
  };
  const int dated = pick([&](const TPrefix_Record& R) { return IsPeriodValid(R.BeginDate, R.EndDate, Date); });
  if (dated >= 0) {
    return dated;
  }
  return pick([](const TPrefix_Record& R) { return IsUndated(R.BeginDate, R.EndDate); });
}

// The exact-call entry chosen for Call at Date, or -1; Hash is
// ExactCallHash(Call).
int FindExactRecord(const TCountrySearch& Search, QStringView Call, quint32 Hash, qint32 Date)
{
  return Search.ExactIndex.MayHold(Hash) ? FindExactRecordOfHeldHash(Search, Call, Date) : -1;
}

// The choice among the prefix candidates. Candidates are visited from the hit
// of the block backwards, then forwards; Rank is that visiting order, so the
// choice does not depend on the order in which the index finds them.
struct TPrefixChoice {
  int KeyLength = 0;
  TCandidate Stopper;  // an entry that ends the search
  int StopRank = INT_MAX;
  TCandidate Best;  // the longest ordinary entry
  int BestRank = INT_MAX;

  // Considers Entry when it counts at Date; Block gives its rank.
  void Consider(const TCandidate& Entry, qint32 Date, const TBlock& Block)
  {
    if (!IsUndated(Entry.BeginDate, Entry.EndDate) && !IsPeriodValid(Entry.BeginDate, Entry.EndDate, Date)) {
      return;
    }
    const int index = Entry.Index;
    const int rank = index <= Block.Hit ? Block.Hit - index : index - Block.Start;
    if (Entry.ExactLength) {
      if (Entry.LengthPrefix == KeyLength) {
        Stop(Entry, rank);
      }
      return;
    }
    if (Entry.IsDistrictPref) {
      Stop(Entry, rank);
      return;
    }
    if (BestRank == INT_MAX || Entry.LengthPrefix > Best.LengthPrefix ||
        (Entry.LengthPrefix == Best.LengthPrefix && rank < BestRank)) {
      Best = Entry;
      BestRank = rank;
    }
  }

  void Stop(const TCandidate& Entry, int Rank)
  {
    if (Rank < StopRank) {
      Stopper = Entry;
      StopRank = Rank;
    }
  }

  // Null when no entry was taken.
  const TCandidate* Chosen() const { return StopRank != INT_MAX ? &Stopper : BestRank != INT_MAX ? &Best : nullptr; }
};

// Plain entries that begin Key.
void ConsiderPlainEntries(const TCountrySearch& Search, QStringView Key, qint32 Date, const TBlock& Block,
                          TPrefixChoice& Choice)
{
  Search.PrefixIndex.Plain.Walk(Key, [&](const TCandidate& Entry) { Choice.Consider(Entry, Date, Block); });
}

// Pattern entries of the block whose plain lead begins Key, matched by the
// scanner: the whole mask used, Key allowed to go on.
void ConsiderPatternEntries(const TCountrySearch& Search, QStringView Key, qint32 Date, const TBlock& Block,
                            TPrefixChoice& Choice)
{
  const TPrefix_Records_Array& records = Search.Prefixes;
  const std::vector<int>& patterns = Search.PrefixIndex.Patterns;
  QString key;
  for (auto it = patterns.begin() + Block.FirstPattern; it != patterns.end() && *it <= Block.End; ++it) {
    const int i = *it;
    const TPrefix_Record& record = records[i];
    const int lead = Search.PrefixIndex.PatternLeads[it - patterns.begin()];
    if (Key.size() < lead || !std::equal(Key.begin(), Key.begin() + lead, record.Pref.begin())) {
      continue;
    }
    if (key.isNull()) {
      key = Key.toString();
    }
    if (ScanStringQZ(key, record.Pref, std::span<const TScanValue>(), soMaskMayEndFirst, u'.') > 0) {
      Choice.Consider(TCandidate::Of(record, i), Date, Block);
    }
  }
}

// The prefix entry chosen for Key at Date into Found; false for none.
bool FindPrefixCandidate(const TCountrySearch& Search, QStringView Key, qint32 Date, TCandidate& Found)
{
  if (Key.isEmpty()) {
    return false;
  }
  const TBlock block = BlockOf(Search.PrefixIndex, Key.front());
  if (block.Hit < 0) {
    return false;
  }
  TPrefixChoice choice;
  choice.KeyLength = int(Key.size());
  ConsiderPlainEntries(Search, Key, Date, block, choice);
  if (block.HasPatterns) {
    ConsiderPatternEntries(Search, Key, Date, block, choice);
  }
  const TCandidate* chosen = choice.Chosen();
  if (chosen != nullptr) {
    Found = *chosen;
  }
  return chosen != nullptr;
}

// The index of the prefix entry chosen for Key at Date, or -1.
int FindPrefixRecord(const TCountrySearch& Search, QStringView Key, qint32 Date)
{
  TCandidate found;
  return FindPrefixCandidate(Search, Key, Date, found) ? found.Index : -1;
}

int FindPrefixRecord(QStringView Key, qint32 Date)
{
  return FindPrefixRecord(GMain, Key, Date);
}

// The entity row of an entry; null when the entry names none.
const TCountryData* EntityOf(const TCountrySearch& Search, const TCandidate& Entry)
{
  return Entry.CountryIndex < Search.Countries.size() ? &Search.Countries[Entry.CountryIndex] : nullptr;
}

// The zones of an entry: its overrides, else those of its entity Row.
void EntryZones(const TCandidate& Entry, const TCountryData* Row, qint32& WAZ, qint32& ITU)
{
  WAZ = Entry.WAZ != 0 ? Entry.WAZ : Row != nullptr ? Row->WAZ : 0;
  ITU = Entry.ITU != 0 ? Entry.ITU : Row != nullptr ? Row->ITU : 0;
}

// Target = Source, without touching the reference counts when Target holds
// that text already (a look-up often lands on the entity of the one before).
void ShareText(QString& Target, const QString& Source)
{
  // Two null texts share no data, but there is nothing to assign either.
  if (!Target.isSharedWith(Source) && !(Target.isNull() && Source.isNull())) {
    Target = Source;
  }
}

// Data = Row, text by text: every member of TCountryData but the prefix and
// home call, which are the looked-up call's own (a new member joins here).
void AssignCountryRow(const TCountryData& Row, TCountryData& Data)
{
  ShareText(Data.MainPref, Row.MainPref);
  ShareText(Data.P150C, Row.P150C);
  ShareText(Data.Country, Row.Country);
  ShareText(Data.Continent, Row.Continent);
  Data.WAZ = Row.WAZ;
  Data.ITU = Row.ITU;
  Data.Lon = Row.Lon;
  Data.Lat = Row.Lat;
  Data.UTC = Row.UTC;
  Data.FlagNumer = Row.FlagNumer;
  Data.ADIFCode = Row.ADIFCode;
  Data.IsDistrictPref = Row.IsDistrictPref;
  ShareText(Data.State, Row.State);
  Data.BeginDate = Row.BeginDate;
  Data.EndDate = Row.EndDate;
}

// The country row of a chosen entry, with the entry's zone overrides; the
// prefix and home call are left as they are.
void TakeEntry(const TCountrySearch& Search, const TCandidate& Entry, TCountryData& Data)
{
  const TCountryData* row = EntityOf(Search, Entry);
  if (row != nullptr) {
    AssignCountryRow(*row, Data);
  } else {
    ClearCountryData(Data);
  }
  EntryZones(Entry, row, Data.WAZ, Data.ITU);
}

void TakePrefixEntry(const TCandidate& Entry, TCountryData& Data)
{
  TakeEntry(GMain, Entry, Data);
  Data.IsDistrictPref = Entry.IsDistrictPref;
}

// The main prefix of the entity a prefix search for Key finds ("" for none).
QStringView MainPrefixOf(QStringView Key, qint32 Date)
{
  const int index = FindPrefixRecord(Key, Date);
  if (index < 0) {
    return {};
  }
  const quint32 country = GMain.Prefixes[index].CountryIndex;
  return country < GMain.Countries.size() ? QStringView(GMain.Countries[country].MainPref) : QStringView();
}

// ---- Calls ------------------------------------------------------------------------

bool IsUpperLetter(QChar C)
{
  return unsigned(C.unicode() - u'A') < 26U;
}

// B, F, G, I, K, M, N, R, U and W: one bit test per call on the hot path.
bool IsSingleLetterPrefix(QChar C)
{
  constexpr auto bit = [](char16_t Letter) { return quint32(1) << (Letter - u'A'); };
  constexpr quint32 letters = bit(u'B') | bit(u'F') | bit(u'G') | bit(u'I') | bit(u'K') | bit(u'M') | bit(u'N') |
                              bit(u'R') | bit(u'U') | bit(u'W');
  return IsUpperLetter(C) && ((letters >> (C.unicode() - u'A')) & 1U) != 0;
}

bool IsDigit(QChar C)
{
  return unsigned(C.unicode() - u'0') < 10U;
}

// Compared here rather than by the string library: a call into it per
// suffix tried, for every portable call.
bool IsRemovableSuffix(QStringView Part)
{
  return std::any_of(cRemovableSuffixes.begin(), cRemovableSuffixes.end(), [&](QStringView Suffix) {
    return Suffix.size() == Part.size() && std::equal(Suffix.begin(), Suffix.end(), Part.begin());
  });
}

// The home call's shape as the ITU series allow it: a prefix of one or two
// letters, or of a digit and one or two letters ("4X", "3DA"); a group of
// one digit, or up to four in special-event calls ("4X75A", "DL100R"); a
// suffix of one to four characters that begins and ends with a letter
// ("K1A", "HB9YOTA", "JH8Y0H").
bool HasCallShape(QStringView Call)
{
  const qsizetype length = Call.size();
  const qsizetype prefixStart = length > 0 && IsDigit(Call[0]) ? 1 : 0;
  qsizetype at = prefixStart;
  while (at < length && at - prefixStart < 2 && IsUpperLetter(Call[at])) {
    ++at;
  }
  if (at == prefixStart) {
    return false;
  }
  const qsizetype digitsStart = at;
  while (at < length && IsDigit(Call[at])) {
    ++at;
  }
  const qsizetype digits = at - digitsStart;
  const QStringView suffix = Call.sliced(at);
  return digits >= 1 && digits <= 4 && !suffix.isEmpty() && suffix.size() <= 4 && IsUpperLetter(suffix.front()) &&
         IsUpperLetter(suffix.back());
}

// ParseCall on views into the caller's call text.
struct TCallParts {
  bool Valid = false;
  bool ValidForDXCC = true;
  QStringView HomeCall;
  QStringView FlashCall;
  QChar DigitAfterFlash;
};

bool IsCallPartText(QStringView Part)
{
  return !Part.isEmpty() &&
         std::all_of(Part.begin(), Part.end(), [](QChar C) { return IsUpperLetter(C) || IsDigit(C); });
}

// Splits at "/" and blanks into at most 4 parts; false when there are more.
bool SplitCallParts(QStringView Call, std::array<QStringView, 4>& Parts, int& Count)
{
  Count = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= Call.size(); ++i) {
    if (i < Call.size() && Call[i] != u'/' && Call[i] != u' ') {
      continue;
    }
    if (Count == int(Parts.size())) {
      return false;
    }
    Parts[Count++] = Call.sliced(start, i - start);
    start = i + 1;
  }
  return true;
}

// Whether Call is one plain part, and its ExactCallHash, in one pass over
// its characters.
bool IsCallPartTextHashing(QStringView Call, quint32& Hash)
{
  TExactCallHash hash;
  bool plain = !Call.isEmpty();
  for (const QChar c : Call) {
    hash.Add(c);
    plain &= IsUpperLetter(c) | IsDigit(c);
  }
  Hash = hash.Value();
  return plain;
}

// SplitCall of a call of more than one part (Result reset, sizes checked):
// out of line, so the plain call's path stays short.
[[gnu::noinline]] void SplitCallOfParts(QStringView Call, qint32 Date, bool CheckShape, TCallParts& Result)
{
  std::array<QStringView, 4> parts;
  int count = 0;
  if (!SplitCallParts(Call, parts, count) || count > 3) {
    return;
  }
  std::array<QStringView, 3> kept;
  int keptCount = 0;
  for (int i = count - 1; i >= 0; --i) {
    const QStringView part = parts[i];
    if (!IsCallPartText(part)) {
      return;
    }
    if (i == 0) {
      kept[keptCount++] = part;
    } else if (part.size() == 1 && IsDigit(part[0])) {
      Result.DigitAfterFlash = part[0];
    } else if (IsRemovableSuffix(part)) {
      continue;
    } else if (part == u"AM" || part == u"MM") {
      Result.ValidForDXCC = false;
    } else if (FindPrefixRecord(part, Date) >= 0) {
      kept[keptCount++] = part;
    }
  }
  if (keptCount == 0 || keptCount > 2) {
    return;
  }
  // kept holds the parts last first.
  if (keptCount == 1) {
    Result.HomeCall = kept[0];
  } else {
    const QStringView a = kept[1];
    const QStringView b = kept[0];
    const bool aIsHome = a.size() > b.size() || (a.size() == b.size() && MainPrefixOf(b, Date) == b);
    Result.HomeCall = aIsHome ? a : b;
    Result.FlashCall = aIsHome ? b : a;
  }
  Result.Valid = !CheckShape || HasCallShape(Result.HomeCall);
}

// OnePart: IsCallPartText(Call), which the caller has worked out.
void SplitCall(QStringView Call, qint32 Date, bool CheckShape, bool OnePart, TCallParts& Result)
{
  // Member by member: a whole new record is built on the stack and copied,
  // and its bytes reread before the stores of its flags have landed.
  Result.Valid = false;
  Result.ValidForDXCC = true;
  Result.HomeCall = {};
  Result.FlashCall = {};
  Result.DigitAfterFlash = QChar();
  if (Call.isEmpty() || Call.size() > 15 || (Call.size() == 1 && !IsSingleLetterPrefix(Call[0]))) {
    return;
  }
  // Most calls are one plain part, told without the split.
  if (OnePart) {
    Result.HomeCall = Call;
    Result.Valid = !CheckShape || HasCallShape(Call);
    return;
  }
  SplitCallOfParts(Call, Date, CheckShape, Result);
}

// A prefix of at most 16 characters, kept on the stack. The characters are
// left uninitialised: the record is made for every look-up.
struct TShortText {
  static constexpr int Capacity = 16;
  char16_t Chars[Capacity];
  int Length = 0;

  void Append(QStringView Text)
  {
    for (QChar c : Text) {
      Append(c);
    }
  }
  void Append(QChar C)
  {
    if (Length < Capacity) {
      Chars[Length++] = C.unicode();
    }
  }
  QStringView View() const { return QStringView(Chars, Length); }
};

// Part begins with "3DA" (Eswatini), whose prefix is three characters;
// told without a call into the string library on this hot path.
bool Is3DA(QStringView Part)
{
  return Part.size() >= 3 && Part[0] == u'3' && Part[1] == u'D' && Part[2] == u'A';
}

// GetCallPrefix on views: Prefix is a view into Part, or into Buffer when
// it is not a lead of Part; Key is either Prefix or Part itself.
void CallPrefixOf(QStringView Part, QChar Digit, TShortText& Buffer, QStringView& Prefix, QStringView& Key)
{
  Buffer.Length = 0;
  Prefix = Buffer.View();
  Key = {};
  if (Part.isEmpty()) {
    return;
  }
  qsizetype start = 2;
  if (IsSingleLetterPrefix(Part[0])) {
    start = 1;
  } else if (Is3DA(Part)) {
    start = 3;
  }
  qsizetype runStart = start;
  while (runStart < Part.size() && !IsDigit(Part[runStart])) {
    ++runStart;
  }
  if (runStart < Part.size()) {
    qsizetype runEnd = runStart;
    while (runEnd + 1 < Part.size() && IsDigit(Part[runEnd + 1])) {
      ++runEnd;
    }
    if (Digit.isNull()) {
      // The most common case, kept a view: no characters copied.
      Prefix = Part.left(std::min(runEnd + 1, qsizetype(TShortText::Capacity)));
      Key = Part;
      return;
    }
    Buffer.Append(Part.left(runStart));
    Buffer.Append(Digit);
  } else {
    if (Digit.isNull()) {
      Digit = u'0';
    }
    if (Part.size() == 1) {
      if (!IsSingleLetterPrefix(Part[0])) {
        return;
      }
      Buffer.Append(Part);
    } else if (Is3DA(Part)) {
      Buffer.Append(u"3DA");
    } else {
      Buffer.Append(Part.left(2));
    }
    Buffer.Append(Digit);
  }
  Prefix = Buffer.View();
  Key = Prefix;
}

// A QString for a view into Whole without copying when it is all of Whole.
QString TextOf(QStringView View, const QString& Whole)
{
  if (View.size() == Whole.size() && View.data() == Whole.constData()) {
    return Whole;
  }
  return View.toString();
}

// Target = View, written into Target's own buffer when it has one, which a
// caller that looks up call after call with one record always has.
void AssignText(QString& Target, QStringView View)
{
  constexpr qsizetype ShortTextCapacity = 15;
  if (!Target.isDetached() || Target.capacity() < View.size()) {
    Target = QString(std::max(View.size(), ShortTextCapacity), Qt::Uninitialized);
  }
  if (Target.size() != View.size()) {
    Target.resize(View.size());
  }
  std::copy(View.begin(), View.end(), Target.data());
}

// The first row Match accepts, or the empty record.
template <typename TMatch>
void TakeRow(const TCountryData_Records_Array& Rows, TMatch Match, TCountryData& Data)
{
  ClearCountryData(Data);
  const auto it = std::find_if(Rows.begin(), Rows.end(), Match);
  if (it != Rows.end()) {
    Data = *it;
  }
}

void TakeIndexedRow(const TCountryData_Records_Array& Rows, const QHash<QString, int>& Index, const QString& Key,
                    TCountryData& Data)
{
  ClearCountryData(Data);
  const auto found = Index.constFind(Key);
  if (found != Index.constEnd()) {
    Data = Rows[size_t(found.value())];
  }
}

void BuildKeyIndex(const TCountryData_Records_Array& Rows, QString TCountryData::*Key, QHash<QString, int>& Index)
{
  Index.clear();
  Index.reserve(qsizetype(Rows.size()));
  for (size_t i = 0; i < Rows.size(); ++i) {
    const QString& key = Rows[i].*Key;
    if (!Index.contains(key)) {
      Index.insert(key, int(i));
    }
  }
}

void AddOnce(QStringList& Strings, const QString& Text)
{
  if (!Strings.contains(Text)) {
    Strings.append(Text);
  }
}

// The entries one call matches: its parts, its WPX prefix and search key,
// and the exact-call or prefix entry of the DXCC tables (-1: none). Prefix
// and Key may point into PrefixBuffer, so a match is never copied.
struct TCallMatch {
  TCallParts Parts;
  TShortText PrefixBuffer;
  QStringView Prefix;
  QStringView Key;
  quint32 Hash = 0;  // ExactCallHash of the call
  int Exact = -1;
  bool HasEntry = false;  // the prefix entry Entry was chosen
  TCandidate Entry;
};

bool MatchCall(const QString& Call, qint32 Date, TCallMatch& Match)
{
  const bool onePart = IsCallPartTextHashing(Call, Match.Hash);
  SplitCall(Call, Date, false, onePart, Match.Parts);
  if (!Match.Parts.Valid) {
    return false;
  }
  const TCallParts& parts = Match.Parts;
  Match.Exact = FindExactRecord(GMain, Call, Match.Hash, Date);
  CallPrefixOf(parts.FlashCall.isEmpty() ? parts.HomeCall : parts.FlashCall, parts.DigitAfterFlash, Match.PrefixBuffer,
               Match.Prefix, Match.Key);
  // The "0" that WPX adds to a portable prefix without a digit belongs to
  // the prefix only: the entity is that of the prefix as written, as the
  // country file means it (OH/ is Finland, OH0 would be Aland).
  if (!parts.FlashCall.isEmpty() && parts.DigitAfterFlash.isNull()) {
    Match.Key = parts.FlashCall;
  }
  Match.HasEntry = Match.Exact < 0 && parts.ValidForDXCC && FindPrefixCandidate(GMain, Match.Key, Date, Match.Entry);
  return true;
}

// The WAE entry that knows the call better than its DXCC match: a WAE exact
// call, or a WAE prefix longer than the DXCC prefix. None for a call without
// an entity, for a DXCC exact call or a district match, which decide alone.
bool FindWAEEntry(const QString& Call, qint32 Date, const TCallMatch& Match, TCandidate& Found)
{
  if (Match.Exact < 0 && (!Match.HasEntry || Match.Entry.IsDistrictPref)) {
    return false;
  }
  const int exact = FindExactRecord(GWAE, Call, Match.Hash, Date);
  if (exact >= 0) {
    Found = TCandidate::Of(GWAE.ExactCalls[exact], exact);
    return true;
  }
  if (Match.Exact >= 0 || !GWAE.PrefixLeads.MayMatch(Match.Key)) {
    return false;
  }
  return FindPrefixCandidate(GWAE, Match.Key, Date, Found) && Found.LengthPrefix > Match.Entry.LengthPrefix;
}

// GetCountryDataForCall, with the WAE country instead of the DXCC entity
// when WAECountry is set.
void LookUpCall(const QString& Call, qint32 Date, bool WAECountry, TCountryData& Data)
{
  TCallMatch match;
  if (!MatchCall(Call, Date, match)) {
    ClearCountryData(Data);
    return;
  }
  // The row is copied over the caller's record once; clearing it first
  // would touch every text twice on this hot path. TakeEntry leaves the
  // caller's prefix and home call buffers, which take this call's texts.
  if (match.Exact >= 0) {
    TakeEntry(GMain, TCandidate::Of(GMain.ExactCalls[match.Exact], match.Exact), Data);
  } else if (match.HasEntry) {
    TakePrefixEntry(match.Entry, Data);
  } else {
    ClearCountryData(Data);
  }
  TCandidate wae;
  if (FindWAEEntry(Call, Date, match, wae)) {
    if (WAECountry) {
      // A WAE country is a part of its DXCC entity: flag and code stay.
      const qint32 flag = Data.FlagNumer;
      const qint32 code = Data.ADIFCode;
      TakeEntry(GWAE, wae, Data);
      Data.FlagNumer = flag;
      Data.ADIFCode = code;
    } else {
      EntryZones(wae, EntityOf(GWAE, wae), Data.WAZ, Data.ITU);
    }
  }
  AssignText(Data.Prefix, match.Prefix);
  // Copied even when it is the whole call: sharing the call's text would
  // cost two atomic reference counts per look-up, and drop the buffer the
  // next portable call would need.
  AssignText(Data.HomeCall, match.Parts.HomeCall);
}

}  // namespace

// ---- Tables ------------------------------------------------------------------------

TCountryTables& CountryTables()
{
  return GCountryTables;
}

void RebuildCountrySearchIndex()
{
  for (TCountrySearch* search : {&GMain, &GWAE}) {
    BuildPrefixIndex(search->Prefixes, search->PrefixIndex);
    BuildExactIndex(search->ExactCalls, search->ExactIndex);
    BuildLeadFilter(search->Prefixes, search->PrefixLeads);
  }
  BuildKeyIndex(GCountryTables.Countries, &TCountryData::MainPref, GKeys.MainPrefixes);
  BuildKeyIndex(GCountryTables.DeletedCountries, &TCountryData::MainPref, GKeys.DeletedMainPrefixes);
  BuildKeyIndex(GCountryTables.Countries, &TCountryData::P150C, GKeys.P150C);
}

qint32 TodayDayNumber()
{
  return qint32(DateToSerial(QDateTime::currentDateTimeUtc().date()));
}

// ---- Lookups ------------------------------------------------------------------------

void ClearCountryData(TCountryData& Data)
{
  const qint32 beginDate = Data.BeginDate;
  const qint32 endDate = Data.EndDate;
  Data = TCountryData();
  Data.BeginDate = beginDate;
  Data.EndDate = endDate;
}

TDXInfoHintValues DXInfoHintValuesOf(const TCountryData& Data)
{
  TDXInfoHintValues values;
  values.MainPref = Data.MainPref;
  values.Country = Data.Country;
  values.P150C = Data.P150C;
  values.Continent = Data.Continent;
  values.WAZ = Data.WAZ;
  values.ITU = Data.ITU;
  if (MyData.HomeCoordinateKnown()) {
    const TGeoPosition home = MyData.HomeCoordinate;
    values.ShortPathHeading = GetAzimuth(home.Lat, home.Lon, Data.Lat, Data.Lon);
    values.DistanceKm = GetDistance(home.Lat, home.Lon, Data.Lat, Data.Lon);
  }
  return values;
}

void GetCountryDataForCall(const QString& Call, qint32 Date, TCountryData& Data)
{
  LookUpCall(Call, Date, false, Data);
}

void GetWAECountryDataForCall(const QString& Call, qint32 Date, TCountryData& Data)
{
  LookUpCall(Call, Date, true, Data);
}

void GetCountryDataForCallInEntity(const QString& Call, qint32 Date, quint16 Code, TCountryData& Data)
{
  TCountryData byCall;
  GetCountryDataForCall(Call, Date, byCall);
  if (Code != 0 && !byCall.MainPref.isEmpty() && byCall.ADIFCode == Code) {
    Data = std::move(byCall);
    return;
  }
  GetCountryDataByADIFCode(Code, Data);
  Data.Prefix = byCall.Prefix;
  Data.HomeCall = byCall.HomeCall;
}

void ParseCall(const QString& Call, qint32 Date, bool CheckShape, TCallData& Data)
{
  TCallParts parts;
  SplitCall(Call, Date, CheckShape, IsCallPartText(Call), parts);
  Data.Valid = parts.Valid;
  Data.ValidForDXCC = parts.ValidForDXCC;
  Data.HomeCall = TextOf(parts.HomeCall, Call);
  Data.FlashCall = parts.FlashCall.toString();
  Data.DigitAfterFlash = parts.DigitAfterFlash;
}

void GetCallPrefix(const QString& Part, QChar Digit, QString& Prefix, QString& Key)
{
  TShortText buffer;
  QStringView prefix;
  QStringView key;
  CallPrefixOf(Part, Digit, buffer, prefix, key);
  Prefix = prefix.toString();
  Key = key.data() == Part.constData() ? Part : key.toString();
}

void FindExactCall(const QString& Call, qint32 Date, TCountryData& Data)
{
  ClearCountryData(Data);
  const int index = FindExactRecord(GMain, Call, ExactCallHash(Call), Date);
  if (index >= 0) {
    TakeEntry(GMain, TCandidate::Of(GMain.ExactCalls[index], index), Data);
  }
}

void FindPrefix(const QString& Key, qint32 Date, TCountryData& Data)
{
  ClearCountryData(Data);
  TCandidate found;
  if (FindPrefixCandidate(GMain, Key, Date, found)) {
    TakePrefixEntry(found, Data);
  }
}

// ---- Table access ---------------------------------------------------------------------

void GetCountryDataByMainPrefix(const QString& MainPref, TCountryData& Data)
{
  if (MainPref.startsWith(u'-')) {
    TakeIndexedRow(GCountryTables.DeletedCountries, GKeys.DeletedMainPrefixes, MainPref, Data);
  } else {
    TakeIndexedRow(GCountryTables.Countries, GKeys.MainPrefixes, MainPref, Data);
  }
}

bool IsKnownMainPrefix(const QString& MainPref)
{
  // A row with an empty main prefix names no entity.
  return !MainPref.isEmpty() &&
         (MainPref.startsWith(u'-') ? GKeys.DeletedMainPrefixes : GKeys.MainPrefixes).contains(MainPref);
}

void GetCountryDataByP150C(const QString& Code, TCountryData& Data)
{
  TakeIndexedRow(GCountryTables.Countries, GKeys.P150C, Code, Data);
}

void GetCountryDataByName(const QString& Country, TCountryData& Data)
{
  TakeRow(
      GCountryTables.Countries, [&](const TCountryData& Row) { return Row.Country == Country; }, Data);
}

void GetCountryDataByADIFCode(quint16 Code, TCountryData& Data)
{
  ClearCountryData(Data);
  if (Code == 0) {
    return;
  }
  TakeRow(
      GCountryTables.Countries, [&](const TCountryData& Row) { return Row.ADIFCode == Code; }, Data);
  if (Data.MainPref.isEmpty()) {
    Data.ADIFCode = -1;
  }
}

void GetCountryDataByIndex(int Index, TCountryData& Data)
{
  ClearCountryData(Data);
  if (Index >= 0 && Index < int(GCountryTables.Countries.size())) {
    Data = GCountryTables.Countries[Index];
  }
}

int LastCountryIndex()
{
  return int(GCountryTables.Countries.size()) - 1;
}

void FillMainPrefixList(QStringList& Strings, bool IncludeDeleted, const QString& Continent)
{
  Strings.clear();
  const QString continent = Continent.toUpper();
  const auto addFrom = [&](const TCountryData_Records_Array& Rows) {
    for (const TCountryData& row : Rows) {
      if (continent.isEmpty() || row.Continent == continent) {
        AddOnce(Strings, row.MainPref);
      }
    }
  };
  addFrom(GCountryTables.Countries);
  if (IncludeDeleted) {
    addFrom(GCountryTables.DeletedCountries);
  }
}

void FillP150CList(QStringList& Strings, const QString& Continent)
{
  Strings.clear();
  const QString continent = Continent.toUpper();
  for (const TCountryData& row : GCountryTables.Countries) {
    if (continent.isEmpty() || row.Continent == continent) {
      AddOnce(Strings, row.P150C);
    }
  }
}

void FillCountryMemTable(const std::function<void(const TCountryData&)>& InsertRow)
{
  QStringList mainPrefixes;
  QStringList p150cCodes;
  for (const TCountryData& row : GCountryTables.Countries) {
    if (row.IsDistrictPref && mainPrefixes.contains(row.MainPref) && p150cCodes.contains(row.P150C)) {
      continue;
    }
    mainPrefixes.append(row.MainPref);
    p150cCodes.append(row.P150C);
    InsertRow(row);
  }
}
