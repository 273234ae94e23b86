#include "refdata/CountryLoader.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/RegularQZ.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "refdata/CountryLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <optional>

namespace {

const QString cLineBreak = QStringLiteral("\r\n");
// At most this many problems are listed in the warning; the rest are counted.
constexpr int cMaxListedProblems = 30;

// Header masks: public file, district and user files, deleted-entity file.
const QString cPublicMask = QStringLiteral("%s:%p%d:%p%d:%p%s:%p%f:%p%f:%p%f:%p%s");
const QString cDistrictMask = QStringLiteral("%s:%p%d:%p%d:%p%s:%p%f:%p%f:%p%f:%p%s:%p%d:%p%d:%p%s:%p%s");
const QString cDeletedMask = QStringLiteral("%s:%p%d:%p%d:%p%s:%p%f:%p%f:%p%f:%p%s:%p%d:%p%s-%s");

// An entry is replaced by a later one with the same text and dates.
struct TEntryKey {
  QString Pref;
  qint32 BeginDate = 0;
  qint32 EndDate = 0;

  bool operator==(const TEntryKey& Other) const = default;
};

size_t qHash(const TEntryKey& Key, size_t Seed = 0)
{
  return qHashMulti(Seed, Key.Pref, Key.BeginDate, Key.EndDate);
}

// A date text YYYYMMDD as a day number; 0 when it is not a valid date.
qint32 DateTextToDayNumber(QStringView Text)
{
  if (Text.size() != 8 || !std::all_of(Text.begin(), Text.end(), [](QChar C) { return C >= u'0' && C <= u'9'; })) {
    return 0;
  }
  const QDate date(Text.left(4).toInt(), Text.mid(4, 2).toInt(), Text.mid(6, 2).toInt());
  return date.isValid() ? qint32(DateToSerial(date)) : 0;
}

// A zone number of a "[n]" or "(n)" group: decimal digits that fit 16 bits.
std::optional<quint16> ZoneNumber(QStringView Text)
{
  bool ok = false;
  const uint value = Text.toUInt(&ok);
  if (!ok || Text.isEmpty() || !std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.isDigit(); }) ||
      value > 0xFFFF) {
    return std::nullopt;
  }
  return quint16(value);
}

// Takes the first Open...Close group out of Item into Inside. False when the
// group has no closing character; Item is then left as it was.
bool TakeGroup(QString& Item, QChar Open, QChar Close, bool& Found, QString& Inside)
{
  Found = false;
  const qsizetype open = Item.indexOf(Open);
  if (open < 0) {
    return true;
  }
  const qsizetype close = Item.indexOf(Close, open + 1);
  if (close < 0) {
    return false;
  }
  Found = true;
  Inside = Item.mid(open + 1, close - open - 1);
  Item.remove(open, close - open + 1);
  return true;
}

// The length a mask stands for: its first group in braces counts as one.
qint32 MaskLength(const QString& Pref)
{
  const qsizetype open = Pref.indexOf(u'{');
  const qsizetype close = open < 0 ? -1 : Pref.indexOf(u'}', open + 1);
  return qint32(close < 0 ? Pref.size() : Pref.size() - (close - open));
}

// The tables one entity and its entries go to, with the index that finds
// an entry of the same text and dates.
struct TLoadTarget {
  TCountryData_Records_Array& Countries;
  TPrefix_Records_Array& Prefixes;
  TPrefix_Records_Array& ExactCalls;
  QHash<TEntryKey, int> PrefixMap;
  QHash<TEntryKey, int> ExactMap;
};

// One load of one file into the tables.
class TCountryFileLoader {
public:
  TCountryFileLoader(const QString& FileName, quint8 Flags, QStringList& Problems,
                     TCountryTables& Tables = CountryTables())
      : FFileName(FileName),
        FFlags(Flags),
        FProblems(Problems),
        FTables(Tables),
        FMain{Flags & clfDeleted ? FTables.DeletedCountries : FTables.Countries,
              Flags & clfDeleted ? FTables.DeletedPrefixes : FTables.Prefixes,
              Flags & clfDeleted ? FTables.DeletedExactCalls : FTables.ExactCalls,
              {},
              {}},
        FWAE{FTables.WAECountries, FTables.WAEPrefixes, FTables.WAEExactCalls, {}, {}},
        FAddon(QString())
  {
    // Opened read-only: a store without a file name is never saved.
    FAddon.CopyFromFile(QFileInfo(FileName).dir().filePath(QStringLiteral("country_addon_data.dat")));
    for (TLoadTarget* target : {&FMain, &FWAE}) {
      IndexEntries(target->Prefixes, target->PrefixMap);
      IndexEntries(target->ExactCalls, target->ExactMap);
    }
    FMain.Countries.reserve(std::max<size_t>(FMain.Countries.size(), 300));
  }

  void Load(QStringView Text)
  {
    // The public file holds about one entry per 12 characters.
    FMain.PrefixMap.reserve(FMain.PrefixMap.size() + Text.size() / 12);
    FMain.ExactMap.reserve(FMain.ExactMap.size() + Text.size() / 12);
    qsizetype start = 0;
    while (start < Text.size()) {
      qsizetype end = start;
      while (end < Text.size() && Text[end] != u'\r' && Text[end] != u'\n') {
        ++end;
      }
      ReadLine(Text.sliced(start, end - start));
      start = end + 1;
    }
    Finish();
  }

private:
  static void IndexEntries(const TPrefix_Records_Array& Records, QHash<TEntryKey, int>& Map)
  {
    Map.reserve(qsizetype(Records.size()));
    for (size_t i = 0; i < Records.size(); ++i) {
      Map.insert({Records[i].Pref, Records[i].BeginDate, Records[i].EndDate}, int(i));
    }
  }

  void ReadLine(QStringView Line)
  {
    if (Line.isEmpty()) {
      return;
    }
    const QChar first = Line.front();
    if (first >= u'A' && first <= u'Z') {
      ReadHeader(Line);
    } else if ((first == u' ' || first == u'\t') && FCurrent >= 0 && FTarget != nullptr) {
      ReadPrefixLine(Line);
    }
  }

  void AddProblem(const QString& Text) { FProblems.append(Text); }

  void AddHeaderProblem(QStringView Line)
  {
    AddProblem(QStringLiteral("Error convert data from ") + FFileName + cLineBreak + Line.toString());
  }

  // Scans the header into Row; false when the line did not fit its mask
  // (the fields read so far are kept).
  bool ScanHeader(const QString& Line, TCountryData& Row)
  {
    if (FFlags & clfDeleted) {
      QString beginText;
      QString endText;
      const bool fits = ScanStringQZ(Line, cDeletedMask,
                                     {&Row.Country, &Row.WAZ, &Row.ITU, &Row.Continent, &Row.Lat, &Row.Lon, &Row.UTC,
                                      &Row.MainPref, &Row.ADIFCode, &beginText, &endText}) > 0;
      Row.BeginDate = DateTextToDayNumber(beginText);
      Row.EndDate = DateTextToDayNumber(endText);
      return fits;
    }
    if (FFlags & clfDistrict) {
      Row.IsDistrictPref = true;
      return ScanStringQZ(Line, cDistrictMask,
                          {&Row.Country, &Row.WAZ, &Row.ITU, &Row.Continent, &Row.Lat, &Row.Lon, &Row.UTC,
                           &Row.MainPref, &Row.FlagNumer, &Row.ADIFCode, &Row.State, &Row.P150C},
                          soMaskMayEndFirst | soTextMayEndFirst) > 0;
    }
    const bool fits = ScanStringQZ(Line, cPublicMask,
                                   {&Row.Country, &Row.WAZ, &Row.ITU, &Row.Continent, &Row.Lat, &Row.Lon, &Row.UTC,
                                    &Row.MainPref}) > 0;
    Row.Lon = -Row.Lon;  // the public file counts longitude westwards
    return fits;
  }

  // The flag number and ADIF code of a public entity from the companion
  // file; false when its value is not "flag:code".
  bool ReadAddonData(TCountryData& Row)
  {
    const QString value = FAddon.ReadString(QString(), Row.MainPref, QStringLiteral("0:0"));
    const qsizetype colon = value.indexOf(u':');
    bool flagOk = false;
    bool codeOk = false;
    if (colon >= 0) {
      Row.FlagNumer = value.left(colon).trimmed().toInt(&flagOk);
      Row.ADIFCode = value.mid(colon + 1).trimmed().toInt(&codeOk);
    }
    return flagOk && codeOk;
  }

  // The entity of a header line, or nothing when it is rejected. A "*"
  // entity is a country of the WAE list only: it goes to the WAE tables.
  std::optional<TCountryData> ParseHeader(QStringView Line, bool& IsWAE)
  {
    IsWAE = false;
    QString line = Line.trimmed().toString();
    if (line.endsWith(u':')) {
      line.chop(1);
    }
    line = line.trimmed();
    TCountryData row;
    if (!ScanHeader(line, row)) {
      AddHeaderProblem(Line);
      if (row.MainPref.isEmpty()) {
        return std::nullopt;
      }
    }
    if (row.MainPref.isEmpty()) {
      AddHeaderProblem(Line);
      return std::nullopt;
    }
    if (FFlags & clfDeleted) {
      return row;
    }
    IsWAE = row.MainPref.startsWith(u'*');
    row.MainPref = row.MainPref.toUpper();
    if (row.P150C.isEmpty()) {
      row.P150C = row.MainPref == u"UA9" ? QStringLiteral("UA") : row.MainPref;
    }
    // A WAE country's flag and code are those of its DXCC entity.
    if (!(FFlags & clfDistrict) && !IsWAE && !ReadAddonData(row)) {
      AddHeaderProblem(Line);
      return std::nullopt;
    }
    return row;
  }

  void ReadHeader(QStringView Line)
  {
    FCurrent = -1;
    FTarget = nullptr;
    bool isWAE = false;
    std::optional<TCountryData> row = ParseHeader(Line, isWAE);
    if (!row) {
      return;
    }
    FTarget = isWAE ? &FWAE : &FMain;
    TCountryData_Records_Array& countries = FTarget->Countries;
    if (FFlags & clfMergeByName) {
      const auto same = std::find_if(countries.begin(), countries.end(),
                                     [&](const TCountryData& Existing) { return Existing.Country == row->Country; });
      if (same != countries.end()) {
        *same = std::move(*row);
        FCurrent = int(same - countries.begin());
        return;
      }
    }
    countries.push_back(std::move(*row));
    FCurrent = int(countries.size()) - 1;
  }

  void ReadPrefixLine(QStringView Line)
  {
    QString text = Line.toString();
    text.remove(u' ');
    text.chop(1);  // the "," or ";" that ends a line of the public layout
    for (QStringView item : QStringView(text).tokenize(u',')) {
      ReadItem(item.trimmed());
    }
  }

  void ReadItem(QStringView Text)
  {
    if (Text.isEmpty()) {
      return;
    }
    TPrefix_Record record;
    const bool exact = Text.front() == u'=';
    QString item = (exact ? Text.sliced(1) : Text).toString();
    if (!exact && item == u"KG4") {
      // A Guantanamo call has exactly two letters after KG4; longer ones are
      // ordinary US calls.
      item = QStringLiteral("KG4**!");
    }
    if (item.endsWith(u'!')) {
      item.chop(1);
      record.ExactLength = true;
    }
    if (!ReadDateGroup(item, record) || !ReadZoneGroups(item, record)) {
      return;
    }
    if (item.isEmpty()) {
      return;
    }
    record.Pref = std::move(item);
    record.LengthPrefix = MaskLength(record.Pref);
    record.CountryIndex = quint32(FCurrent);
    record.IsDistrictPref = (FFlags & clfDistrict) != 0;
    AddEntry(exact ? FTarget->ExactCalls : FTarget->Prefixes, exact ? FTarget->ExactMap : FTarget->PrefixMap,
             std::move(record));
  }

  // "<begin-end>": the entry's period. A group without its ">" is reported
  // and the entry kept undated with its text as written.
  bool ReadDateGroup(QString& Item, TPrefix_Record& Record)
  {
    bool found = false;
    QString inside;
    if (!TakeGroup(Item, u'<', u'>', found, inside)) {
      AddProblem(QStringLiteral("Error in ") + Item + QStringLiteral(" (") + FFileName + u')');
      return true;
    }
    const qsizetype dash = inside.indexOf(u'-');
    if (found && dash >= 0) {
      Record.BeginDate = DateTextToDayNumber(QStringView(inside).left(dash));
      Record.EndDate = DateTextToDayNumber(QStringView(inside).sliced(dash + 1));
    }
    return true;
  }

  // "[n]" the ITU zone, "(n)" the CQ zone. A broken group skips the entry.
  bool ReadZoneGroups(QString& Item, TPrefix_Record& Record)
  {
    const QString original = Item;
    const auto readZone = [&](QChar Open, QChar Close, quint16& Zone) {
      bool found = false;
      QString inside;
      if (!TakeGroup(Item, Open, Close, found, inside)) {
        return false;
      }
      if (!found) {
        return true;
      }
      const std::optional<quint16> zone = ZoneNumber(inside);
      Zone = zone.value_or(0);
      return zone.has_value();
    };
    if (readZone(u'[', u']', Record.ITU) && readZone(u'(', u')', Record.WAZ)) {
      return true;
    }
    AddProblem(QStringLiteral("Error in zone of ") + original + QStringLiteral(" (") + FFileName +
               QStringLiteral("): entry skipped"));
    return false;
  }

  static void AddEntry(TPrefix_Records_Array& Records, QHash<TEntryKey, int>& Map, TPrefix_Record&& Record)
  {
    const TEntryKey key{Record.Pref, Record.BeginDate, Record.EndDate};
    const auto it = Map.constFind(key);
    if (it != Map.constEnd()) {
      Records[*it] = std::move(Record);
      return;
    }
    Map.insert(key, int(Records.size()));
    Records.push_back(std::move(Record));
  }

  void Finish()
  {
    for (TLoadTarget* target : {&FMain, &FWAE}) {
      for (TPrefix_Records_Array* records : {&target->Prefixes, &target->ExactCalls}) {
        records->shrink_to_fit();
        std::stable_sort(records->begin(), records->end(),
                         [](const TPrefix_Record& A, const TPrefix_Record& B) { return A.Pref < B.Pref; });
      }
      target->Countries.shrink_to_fit();
    }
    // Only the live tables have a search index.
    if (&FTables == &CountryTables()) {
      RebuildCountrySearchIndex();
    }
  }

  QString FFileName;
  quint8 FFlags;
  QStringList& FProblems;
  TCountryTables& FTables;
  TLoadTarget FMain;  // the main tables, or the deleted-entity tables
  TLoadTarget FWAE;
  TQZIniFile FAddon;
  TLoadTarget* FTarget = nullptr;  // the current entity's tables
  int FCurrent = -1;               // row of the current entity; -1 while it is rejected
};

void ShowProblems(const QStringList& Problems)
{
  if (!Problems.isEmpty()) {
    MSG(CountryLoadWarningText(Problems), QStringLiteral("Error!"), mbOK | mbIconWarning);
  }
}

}  // namespace

bool LoadCountryTables(const QString& FileName, quint8 Flags, QStringList& Problems)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QString text = DecodeTextFile(file.readAll());
  file.close();
  TCountryFileLoader loader(FileName, Flags, Problems);
  loader.Load(text);
  return true;
}

bool CheckCountryFile(const QString& FileName, QStringList& Problems)
{
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    Problems.append(QStringLiteral("Can not load ") + FileName);
    return false;
  }
  TCountryTables scratch;
  TCountryFileLoader loader(FileName, 0, Problems, scratch);
  loader.Load(DecodeTextFile(file.readAll()));
  if (scratch.Countries.empty() || scratch.Prefixes.empty()) {
    Problems.append(QStringLiteral("No country found in ") + FileName);
    return false;
  }
  return true;
}

bool LoadCountryTables(const QString& FileName, quint8 Flags)
{
  QStringList problems;
  const bool loaded = LoadCountryTables(FileName, Flags, problems);
  ShowProblems(problems);
  return loaded;
}

void FreeCountryTables()
{
  CountryTables() = TCountryTables();
  RebuildCountrySearchIndex();
}

QString CountryLoadWarningText(const QStringList& Problems)
{
  QString text = QStringLiteral("The country data files were loaded with these problems:") + cLineBreak;
  for (int i = 0; i < Problems.size() && i < cMaxListedProblems; ++i) {
    text += cLineBreak + Problems[i];
  }
  if (Problems.size() > cMaxListedProblems) {
    text += cLineBreak + QStringLiteral("... and %1 more").arg(Problems.size() - cMaxListedProblems);
  }
  return text;
}

QString LoadCountryDataFiles(const QString& ProgramFolder)
{
  FreeCountryTables();
  const QDir folder(QDir(ProgramFolder).filePath(QStringLiteral("CountryData")));
  QStringList problems;
  const QString publicFile = folder.filePath(QStringLiteral("cty.dat"));
  if (!LoadCountryTables(publicFile, 0, problems)) {
    problems.append(QStringLiteral("Can not load ") + publicFile);
  }
  LoadCountryTables(folder.filePath(QStringLiteral("country_district.dat")), clfDistrict, problems);
  LoadCountryTables(folder.filePath(QStringLiteral("country_user.dat")), clfDistrict | clfMergeByName, problems);
  LoadCountryTables(folder.filePath(QStringLiteral("country_deleted.dat")), clfDeleted, problems);
  if (problems.isEmpty()) {
    return QString();
  }
  ShowProblems(problems);
  return CountryLoadWarningText(problems);
}
