#pragma once
// `TStatistic`: the in-memory record of which keys (entities or calls) the
// open log has worked and confirmed, per band, per mode and per band + mode.
// The log store fills it and stores it as a text row of the log; the spot
// machine asks it for status bits from its worker threads. Every operation
// holds the object's own lock for its whole run and takes no other lock
// while holding it. It never reads the database itself.

#include "contest/statistic/SelectPeriodUnit.h"
#include "platform/CodePage.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QIODevice;
class TQZIniFile;

enum TAreaStatistic { asNew, asWkd, asCfm };

// Status bits of GetStatus; the spot-status vocabulary adds further bits
// that a statistic never sets.
enum : int {
  stNotNeed = 0x0001,
  stNotCfmModeOnThisBand = 0x0010,
  stNotCfmMode = 0x0020,
  stNotCfmBand = 0x0040,
  stNotCfmBandMode = 0x0080,
  stNotCfm = 0x0100,
  stNewModeOnThisBand = 0x0200,
  stNewMode = 0x0400,
  stNewBand = 0x0800,
  stNewBandMode = 0x1000,
  stNewCountry = 0x2000,
  stAllStatisticBits = 0x3FF1,
};

// The two statistics of the main program and the names of their log rows.
constexpr quint8 CountryStatisticID = 1;
constexpr quint8 DupeQSOStatisticID = 2;
extern const QString CountryStatisticName;  // "CountryStatistic"
extern const QString DupeQSOStatisticName;  // "DupeQSO"

// The Call values of log rows that store a statistic, not a QSO: the two
// statistic names and the names older versions stored them under.
constexpr const char* StatisticRowCalls[] = {"CountryStatistic", "DupeQSO", "DXCC_Statistic", "DXCCStatisticList",
                                             "DupeQSOList"};

// True for a log row that stores a statistic, not a QSO: its Call is one of
// StatisticRowCalls (compared without case, as the log compares calls).
bool IsStatisticRowCall(const QString& Call);
// StatisticRowCalls as the quoted items of an SQL "IN (...)" list.
QString StatisticRowCallsSQL();

// Program-wide flags of [ColorOfCountryStatus] in the main settings, read by
// the main form at start-up: DXCCMode counts modes by their DXCC mode group,
// P150C keys the country statistic by the P150C code. Any thread may read.
void SetStatisticDXCCMode(bool Value);
bool StatisticDXCCMode();
void SetStatisticP150C(bool Value);
bool StatisticP150C();
// Reads both flags from the section (defaults False).
void ReadStatisticFlags(const TQZIniFile& MainSettings);

class TStatistic {
public:
  // Subkey name -> confirmed.
  using TSubKeys = QHash<QString, bool>;

  // An empty statistic; its period is read from section IDStr + "DatePeriod"
  // of the registered main settings (left empty while none is registered).
  TStatistic(quint8 ID, const QString& IDStr);
  TStatistic(const TStatistic&) = delete;
  TStatistic& operator=(const TStatistic&) = delete;

  void Clear();
  bool IsEmpty() const;

  // Records one QSO under "ALL", Band, Mode and Band + "#" + Mode. Nothing
  // for an empty key, band or mode; a Date above 0 outside the period is not
  // counted. Mode is the log's mode: the DXCC group mapping is applied here.
  void Add(const QString& StatisticField, const QString& Band, double Date, bool IsCfm, const QString& Mode);
  // Takes every key of Source (which is left empty) as if its QSOs had been
  // added here: a statistic computed elsewhere joins what was added since.
  void TakeFrom(TStatistic& Source);
  // The status bits of a key for a band and mode (stAllStatisticBits for an
  // unknown key).
  int GetStatus(const QString& StatisticField, const QString& Band, const QString& Mode) const;
  TAreaStatistic AreaStatistic(const QString& StatisticField) const;

  // The text form: a 32-bit little-endian length, "Ver.1.1", then per key a
  // line "[key]" and per subkey "subkey=-1" or "subkey=0", CR LF each.
  void SaveToStream(QIODevice& AStream) const;
  // Clears, then reads the text form; false when the stream is not in it
  // (the keys read before a bad value stay).
  bool LoadFromStream(QIODevice& AStream);

  // A copy of one key's subkeys (empty when absent); for reports and tests.
  TSubKeys SubKeys(const QString& StatisticField) const;
  int KeyCount() const;

  quint8 ID;
  QString IDStr;
  // Only QSOs inside this period are counted. Changed on the main thread only.
  TDatePeriod DatePeriod;

private:
  // One subkey of a key: its number in FSubKeyNames and whether confirmed.
  struct TSubKeyEntry {
    quint32 Name : 31;
    quint32 Confirmed : 1;
  };
  // One key: its text, a run of FKeyText, and its subkeys, a run of
  // FEntries with room for EntryRoom. A log holds few distinct bands and
  // modes but many keys (a dupe statistic has one per call, some hundred
  // thousand in a large log), so each subkey name is held once and a key
  // costs its text, these twenty bytes and four per subkey, with no block
  // of its own.
  struct TKey {
    quint32 TextStart;
    quint32 TextLength;
    quint32 EntryStart;
    quint32 EntryCount;
    quint32 EntryRoom;
  };

  // The runs of every key, in blocks that never move, so that the pool
  // grows without a copy of what it holds; a run lies inside one block.
  class TEntryPool {
  public:
    static constexpr quint32 BlockBits = 18;
    static constexpr quint32 BlockSize = quint32(1) << BlockBits;

    TSubKeyEntry* Run(quint32 Start) { return FBlocks[Start >> BlockBits].get() + (Start & (BlockSize - 1)); }
    const TSubKeyEntry* Run(quint32 Start) const
    {
      return FBlocks[Start >> BlockBits].get() + (Start & (BlockSize - 1));
    }
    // Room for Count (at most BlockSize) entries; their start.
    quint32 Take(quint32 Count);
    // Whether the run that ends at RunEnd can take one more entry in place.
    bool GrowsInPlace(quint32 RunEnd) const { return RunEnd == FEnd && (FEnd & (BlockSize - 1)) != 0; }
    void swap(TEntryPool& Other) noexcept
    {
      FBlocks.swap(Other.FBlocks);
      std::swap(FEnd, Other.FEnd);
    }

  private:
    std::vector<std::unique_ptr<TSubKeyEntry[]>> FBlocks;
    quint32 FEnd = 0;
  };

  class TSubKeyCache;

  // An empty statistic for a moment's use, without a period.
  explicit TStatistic(quint8 ID) : ID(ID) {}

  // Parses the lines of the text form (a QStringView, or a QLatin1StringView
  // of ASCII); false at a bad value. The caller holds the lock.
  template <typename TView>
  bool LoadStatisticLines(TView Text);
  // The number of a subkey name, made when new; the known number, -1 for
  // a name never used. The caller holds the lock.
  quint32 SubKeyNumber(const QString& SubKey);
  qint64 KnownSubKeyNumber(const QString& SubKey) const;
  // The number of key Text in FKeys, -1 when absent; KeyNumber makes it
  // (without subkeys) when new. The caller holds the lock.
  template <typename TView>
  qint64 FindKey(TView Text) const;
  template <typename TView>
  quint32 KeyNumber(TView Text);
  QStringView KeyText(const TKey& Key) const;
  // The entry of subkey Name in Key, or null.
  const TSubKeyEntry* Find(const TKey& Key, qint64 Name) const;
  // Records the subkey; a confirmation is never taken back.
  void Mark(quint32 Key, quint32 Name, bool Confirmed);
  // Adds the subkey unless the key has it already (as a load does).
  void AddOnce(quint32 Key, quint32 Name, bool Confirmed);
  // Appends the entry to the key's run, which grows in place at the end of
  // the pool or moves where it has room.
  void Append(quint32 Key, TSubKeyEntry Entry);
  // Moves the key's run where it has room for one more entry.
  void MoveRun(TKey& Key);
  // Room for Keys keys in the slots.
  void ReserveKeys(size_t Keys);
  void PlaceInSlots(quint32 Key);
  // Takes the key made last out again (its subkeys stay unused in the pool).
  void DropNewestKey();
  void ClearKeys();
  void SwapKeys(TStatistic& Other);

  mutable std::mutex FLock;
  std::vector<TKey> FKeys;
  std::vector<char16_t> FKeyText;
  TEntryPool FEntries;
  // The starts of the runs left behind, by size: room for 4 << size.
  std::vector<std::vector<quint32>> FFreeRuns;
  // The keys by the hash of their text, open addressing: the key's number
  // + 1, 0 for a free slot; a power of two, at most half full.
  std::vector<quint32> FSlots;
  QStringList FSubKeyNames;
  QHash<QString, quint32> FSubKeyNumbers;
  // The encoding found by the first load, used for the later ones.
  std::optional<TTextEncoding> FEncoding;
};
