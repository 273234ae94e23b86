/*
 * Holds the band plan, the mode list and the mode mappings in memory and answers lookups from
 * them. LoadBandModeTables builds new tables from the database, the profile file and the shipped
 * sub-modes, then swaps them in; PrepareBandModeTables first imports the bands or modes the
 * database lacks. Until a load has run, the tables are empty and lookups give their fallback
 * values. The frequency index stores positions in the band plan, so both must change together
 * under the band lock. Where locks nest, the band lock is taken first. The last frequency of each
 * band goes to an ini file opened on first use.
 */
#include "station/bandplan/BandModeFunctionUnit.h"

#include "Utils/FileUtils.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramLog.h"
#include "Utils/StringUtils.h"
#include "platform/CodePage.h"
#include "station/bandplan/BandModeFiles.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using TLock = std::lock_guard<std::recursive_mutex>;

// The frequency index of the band plan: every segment edge, sorted, and for
// each interval between two neighbouring edges the first segment covering it;
// beside it the distinct band values with the first segment of each, and
// the upper edge of each band with the segment that ends it there.
struct TBandPlanIndex {
  // Cover[i] speaks for the interval from Edges[i] to Edges[i + 1], so it has one entry fewer than
  // a filled Edges; -1 in it marks a gap between bands.
  std::vector<double> Edges;
  std::vector<int> Cover;
  std::vector<std::pair<double, int>> BandValues;
  std::vector<std::pair<double, int>> BandEnds;
};

// Re-entrant, as the lookups call each other under the lock.
std::recursive_mutex BandPlanLock;
// Taken after BandPlanLock where both are needed: ChooseModeForFreq calls GetModeDXCC while it
// holds the band lock. Code that holds this one and then waits for the band lock could deadlock
// with it.
std::recursive_mutex ModeTableLock;
std::recursive_mutex ExtProgModesLock;

// Under BandPlanLock.
std::vector<TBand> BandPlan;
TBandPlanIndex BandIndex;
std::vector<TProfileForFreq> ProfilesForFreq;
std::vector<TLogModeToADIFMode> LogModesToADIFModes;
std::vector<TADIFModeToLogMode> ADIFModesToLogModes;
// The log modes that ADIF knows only as a sub-mode (FT4 is MFSK / FT4), with
// their ADIF mode: the shipped sub-mode rows whose sub-mode is a log mode.
// They map when no row of the mapping tables does.
std::vector<TSubModeRow> SubModeLogModes;
// The shipped sub-mode rows of a log mode whose sub-mode is no log mode
// (USB and LSB of SSB): a QSO that names such a sub-mode as its mode gets
// the log mode with that sub-mode.
std::vector<TSubModeRow> SubModesOfLogModes;
quint64 LastSavedFreq = 0;
QString LastSavedMode;
QString ProgramFolder;
QString DataFolder;
std::unique_ptr<TQZIniFile> LastFreqIni;

// Under ModeTableLock.
std::vector<TMode> ModeTable;

// Under ExtProgModesLock.
std::vector<TExtProgModeToLogmode> ExtProgModesToLogModes;

QString WithSlash(const QString& Folder)
{
  return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// Caller holds BandPlanLock.
QString BandPlanProgramFolder()
{
  if (ProgramFolder.isEmpty()) {
    return WithSlash(ProgramFolderPath());
  }
  return ProgramFolder;
}

// Caller holds BandPlanLock. Without a data folder of its own, the program folder serves for the
// ini files too.
QString DataFolderPath()
{
  return DataFolder.isEmpty() ? BandPlanProgramFolder() : DataFolder;
}

// Caller holds BandPlanLock, and the reference is good only while it does: SetBandModeFolders and
// FreeBandModeTables destroy the object under that lock.
TQZIniFile& LastFreqStore()
{
  if (!LastFreqIni) {
    LastFreqIni = std::make_unique<TQZIniFile>(DataFolderPath() + QStringLiteral("INI/LastFreq.ini"));
  }
  return *LastFreqIni;
}

// ---- Building the band plan ---------------------------------------------

void AddSegment(std::vector<TBand>& Bands, std::vector<TProfileForFreq>& Profiles, const TBandRow& Row)
{
  Bands.push_back(
      {Row.BandName, Row.BandADIF, Row.LowFreq, Row.HighFreq, Row.Mode, Row.Color, StrToTrxMode(Row.TrxMode)});
  // Only a row that opens a segment gets here, so the profile of a row merged into the segment
  // before it is not used. The entry takes the edges as they stand now; later changes to the
  // segment in BuildBandPlan do not reach it.
  const QString profile = Row.Profile.trimmed();
  if (!profile.isEmpty()) {
    const TBand& band = Bands.back();
    TProfileForFreq entry;
    entry.Profile = profile;
    entry.Low = band.Low;
    entry.High = band.High;
    entry.BandName = band.BandName;
    Profiles.push_back(std::move(entry));
  }
}

// Rows in band order become segments: consecutive rows of one band and one
// mode merge, and segments of one band with different modes meet without gap
// or overlap.
void BuildBandPlan(const std::vector<TBandRow>& Rows, std::vector<TBand>& Bands, std::vector<TProfileForFreq>& Profiles)
{
  for (const TBandRow& row : Rows) {
    if (!row.Visible) {
      continue;
    }
    // Only the last segment is compared, which is why the rows must come in band order: a band
    // that returns after another one starts a new segment instead of joining its earlier one.
    if (Bands.empty() || Bands.back().ADIFBandName != row.BandADIF) {
      AddSegment(Bands, Profiles, row);
    } else if (Bands.back().Mode != row.Mode) {
      AddSegment(Bands, Profiles, row);
      TBand& previous = Bands[Bands.size() - 2];
      // The lower edge of the new segment wins. If CW ends at 14.065 or 14.075 and the next mode
      // of the band starts at 14.070, CW is made to end at 14.070 in both cases.
      if (previous.High != Bands.back().Low) {
        previous.High = Bands.back().Low;
      }
    } else {
      // The lower edge stays that of the first row, so merging relies on rows of rising frequency;
      // max keeps a row nested inside the segment from shortening it.
      Bands.back().High = std::max(Bands.back().High, row.HighFreq);
    }
  }
}

TBandPlanIndex BuildBandIndex(const std::vector<TBand>& Bands)
{
  TBandPlanIndex index;
  for (const TBand& band : Bands) {
    index.Edges.push_back(band.Low);
    index.Edges.push_back(band.High);
  }
  // Sorted and without duplicates, as FindSegment searches it by halves. Segments 14.000 to 14.070
  // and 14.070 to 14.350 give the edges 14.000, 14.070 and 14.350, and then the cover 0, 1.
  std::sort(index.Edges.begin(), index.Edges.end());
  index.Edges.erase(std::unique(index.Edges.begin(), index.Edges.end()), index.Edges.end());
  // A segment covers a whole interval or none of it, as both its edges are
  // among the index's edges.
  for (size_t i = 0; i + 1 < index.Edges.size(); ++i) {
    int first = -1;
    // The search stops at the first hit, so where segments overlap, the earlier one in the plan
    // owns the interval.
    for (size_t s = 0; s < Bands.size() && first < 0; ++s) {
      if (Bands[s].Low <= index.Edges[i] && index.Edges[i + 1] <= Bands[s].High) {
        first = int(s);
      }
    }
    index.Cover.push_back(first);
  }
  for (size_t s = 0; s < Bands.size(); ++s) {
    index.BandValues.emplace_back(Bands[s].BandName, int(s));
  }
  // Stable, so the first segment of each value stays in front.
  std::stable_sort(index.BandValues.begin(), index.BandValues.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  index.BandValues.erase(std::unique(index.BandValues.begin(), index.BandValues.end(),
                                     [](const auto& A, const auto& B) { return A.first == B.first; }),
                         index.BandValues.end());
  // A band's upper edge belongs to it, as ADIF's band limits are inclusive
  // (14.350 MHz is 20 m, 54.000 MHz is 6 m); the edges between the segments
  // of one band stay with the segment above.
  QHash<QString, int> lastOfBand;
  for (size_t s = 0; s < Bands.size(); ++s) {
    const auto last = lastOfBand.constFind(Bands[s].ADIFBandName);
    // Picks the segment with the highest upper edge of each band; the strict comparison keeps the
    // earlier segment when two end at the same frequency.
    if (last == lastOfBand.cend() || Bands[size_t(*last)].High < Bands[s].High) {
      lastOfBand.insert(Bands[s].ADIFBandName, int(s));
    }
  }
  for (const int s : std::as_const(lastOfBand)) {
    // A segment of no width covers no interval, so it gets no inclusive upper edge either.
    if (Bands[size_t(s)].Low < Bands[size_t(s)].High) {
      index.BandEnds.emplace_back(Bands[size_t(s)].High, s);
    }
  }
  // The hash hands out its values in no fixed order, while FindExactValue needs a sorted list.
  // Pairs sort by frequency and then by position, so of two bands ending at the same frequency the
  // earlier segment is found.
  std::sort(index.BandEnds.begin(), index.BandEnds.end());
  return index;
}

void ReadProfileData(std::vector<TProfileForFreq>& Profiles, const QString& FileName)
{
  TQZIniFile ini(FileName);
  ini.SaveWhenExit = false;
  for (TProfileForFreq& entry : Profiles) {
    // Each profile name is a section of the file. A missing section or key leaves empty texts and
    // UseGPS off, so a profile that exists only in the band table still gets an entry.
    const QString& section = entry.Profile;
    const auto read = [&ini, &section](const char* Key) {
      return ini.ReadString(section, QLatin1String(Key), QString());
    };
    entry.Callsign = read("Callsign");
    entry.Operator = read("Operator");
    entry.Name = read("Name");
    entry.QTH = read("QTH");
    entry.Locator = read("Locator");
    entry.State = read("State");
    entry.County = read("County");
    entry.IOTA = read("IOTA");
    entry.WFF = read("WFF");
    entry.Trcvr = read("Trcvr");
    entry.Antenna = read("Antenna");
    entry.Power = read("Power");
    entry.User1 = read("User1");
    entry.User2 = read("User2");
    entry.User3 = read("User3");
    entry.UseGPS = ini.ReadBool(section, QStringLiteral("UseGPS"), false);
  }
}

// ---- Band lookups (caller holds BandPlanLock) ---------------------------------

// The first segment of a sorted (value, segment) list whose value equals
// Freq, -1 when none.
int FindExactValue(const std::vector<std::pair<double, int>>& Values, double Freq)
{
  const auto it = std::lower_bound(Values.begin(), Values.end(), Freq,
                                   [](const std::pair<double, int>& A, double F) { return A.first < F; });
  // The match is exact to the last bit. It can work for computed values because a division is
  // rounded to the nearest double: 14350 / 1000.0 and 14350000 / 1000000.0 both give the same
  // 14.35.
  return (it != Values.end() && it->first == Freq) ? it->second : -1;
}

// The first segment whose value equals Freq, -1 when none.
int FindBandValue(double Freq)
{
  return FindExactValue(BandIndex.BandValues, Freq);
}

// The earlier in band-plan order of two segments, -1 standing for none.
int FirstSegment(int A, int B)
{
  // With 3 and 1 the result is 1, with -1 and 4 it is 4, and with 3 and -1 it is 3; only two -1
  // give -1.
  return A < 0 || (B >= 0 && B < A) ? B : A;
}

// The first segment that holds Freq by the segment rule, -1 when none.
int FindSegment(double Freq)
{
  const auto& edges = BandIndex.Edges;
  int byRange = -1;
  // upper_bound puts a frequency that lies on an edge into the interval above it. With the edges
  // 14.000, 14.070 and 14.350, 14.070 gives Cover[1], while 14.350 reaches the end of the list and
  // finds no interval.
  const auto it = std::upper_bound(edges.begin(), edges.end(), Freq);
  if (it != edges.begin() && it != edges.end()) {
    byRange = BandIndex.Cover[size_t(it - edges.begin() - 1)];
  }
  // Three rules are joined: the interval, the inclusive top edge of a band, and a Freq that is
  // itself a band value, such as 14. If they name different segments, the one earlier in the plan
  // wins, whichever rule found it.
  return FirstSegment(FirstSegment(byRange, FindExactValue(BandIndex.BandEnds, Freq)), FindBandValue(Freq));
}

// The segment whose band value is nearest to Freq at a distance below Freq;
// on equal distances the first segment. -1 when none qualifies.
int FindNearestBand(double Freq)
{
  const auto& values = BandIndex.BandValues;
  // The values are sorted and distinct, so only the neighbour on each side of Freq can be the
  // nearest.
  const auto it = std::lower_bound(values.begin(), values.end(), Freq,
                                   [](const std::pair<double, int>& A, double F) { return A.first < F; });
  int best = -1;
  // Starting from Freq itself demands a value closer to Freq than zero is. For Freq 5 a band value
  // of 10 is 5 away and does not qualify, but 7 does; for Freq 0 nothing can.
  double bestDistance = Freq;
  const auto consider = [&](const std::pair<double, int>& Value) {
    const double distance = std::fabs(Value.first - Freq);
    if (distance < bestDistance || (best >= 0 && distance == bestDistance && Value.second < best)) {
      bestDistance = distance;
      best = Value.second;
    }
  };
  if (it != values.begin()) {
    consider(*(it - 1));
  }
  if (it != values.end()) {
    consider(*it);
  }
  return best;
}

quint64 MHzToHz(double MHz)
{
  // Rounded, not cut: the product can fall a hair below the whole number, and a plain cast would
  // then lose 1 Hz.
  return quint64(std::llround(MHz * 1000000.0));
}

// ---- Mode lookups (caller holds ModeTableLock) ----------------------------------

bool ModeMatches(const QString& RowMode, const QString& Mode)
{
  // Either text may contain the other, with case respected: a row "PSK" matches "PSK31" and the
  // reverse. An empty row name is ruled out because each text contains the empty one. For the same
  // reason an empty Mode would match the first named row, so the callers sort it out beforehand.
  return !RowMode.isEmpty() && (RowMode.contains(Mode) || Mode.contains(RowMode));
}

// The first match in table order wins, so the order of the rows matters where names contain one
// another. The pointer leads into ModeTable and must not outlive the caller's lock.
const TMode* FindModeRow(const QString& Mode)
{
  for (const TMode& row : ModeTable) {
    if (ModeMatches(row.ModeName, Mode)) {
      return &row;
    }
  }
  return nullptr;
}

// The steps of GetModeDataFromFreq, under the band lock; the caller reports
// an exception once the lock is released.
void ChooseModeForFreq(QString& ModeName, quint32& RadioMode, const QStringList* AllowedModes, double Freq)
{
  const TLock lock(BandPlanLock);
  const int segment = FindSegment(Freq);
  // Without a segment both outputs keep what GetModeDataFromFreq put in them: an empty mode and
  // TrxModeUnknown.
  if (segment >= 0) {
    ModeName = BandPlan[size_t(segment)].Mode;
    RadioMode = BandPlan[size_t(segment)].TrxMode;
  }
  if (AllowedModes == nullptr || AllowedModes->isEmpty()) {
    return;
  }
  if (!ModeName.isEmpty() && AllowedModes->contains(ModeName)) {
    return;
  }
  // Looks for an allowed mode of the same DXCC group as the segment's mode, in the order of the
  // list. RadioMode then stays that of the segment. A list of one entry needs no search, as the
  // fallback below picks that entry anyway.
  if (!ModeName.isEmpty() && AllowedModes->size() > 1) {
    const QString group = GetModeDXCC(ModeName);
    for (const QString& allowed : *AllowedModes) {
      if (GetModeDXCC(allowed) == group) {
        ModeName = allowed;
        return;
      }
    }
  }
  ModeName = AllowedModes->first();
  // The mode no longer comes from the segment, so the radio mode is looked up anew; it becomes
  // TrxModeUnknown when the plan has no segment of that mode at Freq.
  RadioMode = GetTrxModeForMode(ModeName, Freq);
}

}  // namespace

// ---- Folders and loading ----------------------------------------------------

void SetBandModeFolders(const QString& AProgramFolder, const QString& ADataFolder)
{
  const TLock lock(BandPlanLock);
  // The open store belongs to the old folder. Dropping it makes the next access open
  // INI/LastFreq.ini under the new one.
  LastFreqIni.reset();
  ProgramFolder = AProgramFolder.isEmpty() ? QString() : WithSlash(AProgramFolder);
  DataFolder = ADataFolder.isEmpty() ? QString() : WithSlash(ADataFolder);
}

void FreeBandModeTables()
{
  // Held to the end, with the other two locks taken inside it in the order LoadBandModeTables
  // uses, so the two functions cannot block each other. The folders are kept, so a later load
  // looks in the same places.
  const TLock bandLock(BandPlanLock);
  LastFreqIni.reset();
  BandPlan.clear();
  BandIndex = {};
  ProfilesForFreq.clear();
  LogModesToADIFModes.clear();
  ADIFModesToLogModes.clear();
  SubModeLogModes.clear();
  SubModesOfLogModes.clear();
  LastSavedFreq = 0;
  LastSavedMode.clear();
  {
    const TLock modeLock(ModeTableLock);
    ModeTable.clear();
  }
  const TLock extLock(ExtProgModesLock);
  ExtProgModesToLogModes.clear();
}

namespace {

// The file's full name, or an empty text after the "not found" box.
QString ShippedFile(const char* Name)
{
  QString folder;
  {
    // Held only while the folder is read: the message box below may stay open for long, and
    // lookups in other threads must not wait for it.
    const TLock lock(BandPlanLock);
    folder = BandPlanProgramFolder();
  }
  const QString relative = QStringLiteral("DATA/") + QLatin1String(Name);
  if (!QFileInfo(folder + relative).isFile()) {
    MSG(QStringLiteral("File ") + folder + relative + QStringLiteral(" not found!"), QStringLiteral("Error"),
        mbOK | mbIconError);
    return QString();
  }
  return folder + relative;
}

// The rows of the shipped DATA/SubModes.txt; none (and no message) without
// the file.
std::vector<TSubModeRow> ReadShippedSubModes()
{
  QString fileName;
  {
    const TLock lock(BandPlanLock);
    fileName = BandPlanProgramFolder() + QStringLiteral("DATA/SubModes.txt");
  }
  std::vector<TSubModeRow> rows;
  if (!QFileInfo(fileName).isFile() || !ReadSubModeRows(fileName, rows)) {
    return {};
  }
  return rows;
}

bool IsModeName(const std::vector<TMode>& Modes, const QString& Name, Qt::CaseSensitivity Case)
{
  return std::any_of(Modes.begin(), Modes.end(), [&](const TMode& M) { return M.ModeName.compare(Name, Case) == 0; });
}

// The rows whose sub-mode is a log mode (FT4 of MFSK).
std::vector<TSubModeRow> SubModeLogModesOf(std::vector<TSubModeRow> Rows, const std::vector<TMode>& Modes)
{
  std::erase_if(Rows, [&](const TSubModeRow& R) { return !IsModeName(Modes, R.SubMode, Qt::CaseSensitive); });
  return Rows;
}

// The rows of a log mode whose sub-mode is no log mode (USB of SSB).
std::vector<TSubModeRow> SubModesOfLogModesOf(std::vector<TSubModeRow> Rows, const std::vector<TMode>& Modes)
{
  std::erase_if(Rows, [&](const TSubModeRow& R) {
    // The sub-mode is compared without case because NormalizeModeAndSubMode compares that way too.
    // A row whose sub-mode differs from a listed mode only in case would otherwise turn that mode
    // into another one.
    return !IsModeName(Modes, R.Mode, Qt::CaseSensitive) || IsModeName(Modes, R.SubMode, Qt::CaseInsensitive);
  });
  return Rows;
}

}  // namespace

void ImportBandPlan(TBandModeDatabase& Database)
{
  const QString fileName = ShippedFile("BandPlan.txt");
  std::vector<TBandRow> rows;
  // The whole file is read first, so a bad line leaves the table untouched.
  if (!fileName.isEmpty() && ReadBandPlanRows(fileName, rows)) {
    Database.RebuildBands(rows);
  }
}

void ImportModes(TBandModeDatabase& Database)
{
  const QString fileName = ShippedFile("Modes.txt");
  std::vector<TModeRow> rows;
  // A missing or unreadable file leaves the database table as it is; the rebuild runs only after
  // the whole file has been read.
  if (!fileName.isEmpty() && ReadModeRows(fileName, rows)) {
    Database.RebuildModes(rows);
  }
}

// Fills the database table only. LoadBandModeTables takes its sub-mode rows from the shipped file,
// so the lookups here do not depend on this import.
void ImportSubModes(TBandModeDatabase& Database)
{
  const QString fileName = ShippedFile("SubModes.txt");
  std::vector<TSubModeRow> rows;
  if (!fileName.isEmpty() && ReadSubModeRows(fileName, rows)) {
    Database.ReplaceSubModes(rows);
  }
}

void LoadBandModeTables(TBandModeDatabase& Database)
{
  // Everything is read and built first and swapped in at the end, so workers
  // never wait on the database for a lookup.
  std::vector<TBand> bands;
  std::vector<TProfileForFreq> profiles;
  BuildBandPlan(Database.ReadVisibleBands(), bands, profiles);
  TBandPlanIndex index = BuildBandIndex(bands);
  std::vector<TMode> modes;
  for (const TModeRow& row : Database.ReadVisibleModes()) {
    if (row.Visible) {
      modes.push_back({row.Mode, row.ModeDXCC, row.Report});
    }
  }
  QString profileFile;
  {
    const TLock lock(BandPlanLock);
    profileFile = DataFolderPath() + QStringLiteral("INI/profile.ini");
  }
  // Must follow BuildBandPlan, which creates the entries with their names and edges; this step
  // only fills in the station data.
  ReadProfileData(profiles, profileFile);
  std::vector<TLogModeToADIFMode> toADIF = Database.ReadLogModesToADIFModes();
  std::vector<TADIFModeToLogMode> fromADIF = Database.ReadADIFModesToLogModes();
  const std::vector<TSubModeRow> subModes = ReadShippedSubModes();
  // Both filters compare with the visible modes gathered above, so hiding a mode also changes how
  // sub-modes are mapped.
  std::vector<TSubModeRow> subModeLogModes = SubModeLogModesOf(subModes, modes);
  std::vector<TSubModeRow> subModesOfLogModes = SubModesOfLogModesOf(subModes, modes);
  std::vector<TExtProgModeToLogmode> extProg = Database.ReadExtProgModesToLogModes();

  // One hold of the band lock spans the swap of the plan, its index, the profiles and the
  // mappings, so no lookup can use positions of the old index in the new plan.
  const TLock bandLock(BandPlanLock);
  BandPlan = std::move(bands);
  BandIndex = std::move(index);
  ProfilesForFreq = std::move(profiles);
  LogModesToADIFModes = std::move(toADIF);
  ADIFModesToLogModes = std::move(fromADIF);
  SubModeLogModes = std::move(subModeLogModes);
  SubModesOfLogModes = std::move(subModesOfLogModes);
  {
    const TLock modeLock(ModeTableLock);
    ModeTable = std::move(modes);
  }
  const TLock extLock(ExtProgModesLock);
  ExtProgModesToLogModes = std::move(extProg);
}

void PrepareBandModeTables(TBandModeDatabase& Database)
{
  // The imports come before the load, which reads the database. An exception from a bad band edge
  // passes through here, and the tables in memory then stay as they were.
  if (!Database.HasLogTable(QStringLiteral("Bands"))) {
    ImportBandPlan(Database);
  }
  if (!Database.HasLogTable(QStringLiteral("Modes"))) {
    ImportModes(Database);
  }
  LoadBandModeTables(Database);
}

// ---- Band lookups ---------------------------------------------------------------

double GetBandFromFreq(double Freq)
{
  const TLock lock(BandPlanLock);
  const int segment = FindSegment(Freq);
  return segment < 0 ? 0 : BandPlan[size_t(segment)].BandName;
}

std::vector<TBand> GetBandPlanSegments()
{
  const TLock lock(BandPlanLock);
  // A copy, so the caller can walk it without the lock while a reload replaces the plan.
  return BandPlan;
}

qint32 GetBandColorFromFreq(double Freq)
{
  const TLock lock(BandPlanLock);
  const int segment = FindSegment(Freq);
  return segment < 0 ? 0 : BandPlan[size_t(segment)].Color;
}

QString GetBandADIFFromFreq(double Freq)
{
  const TLock lock(BandPlanLock);
  const int segment = FindSegment(Freq);
  return segment < 0 ? QString() : BandPlan[size_t(segment)].ADIFBandName;
}

QString GetNearestBandADIF(double Freq)
{
  const TLock lock(BandPlanLock);
  int segment = FindSegment(Freq);
  if (segment < 0) {
    // Outside the segments the nearest band value decides, not the nearest edge: with the band
    // values 14 and 18, 15 gives the band of 14.
    segment = FindNearestBand(Freq);
  }
  return segment < 0 ? QString() : BandPlan[size_t(segment)].ADIFBandName;
}

QString GetBandADIFFromBand(double Band)
{
  const TLock lock(BandPlanLock);
  // Takes a band value, not a frequency: 14 finds its band, but 14.1 does not and gives an empty
  // text.
  const int segment = FindBandValue(Band);
  return segment < 0 ? QString() : BandPlan[size_t(segment)].ADIFBandName;
}

double GetBandFromBandADIF(const QString& Name)
{
  // Only the argument is raised to upper case, so "20m" finds a plan entry "20M"; IsBandADIF, in
  // contrast, wants the exact text.
  const QString upper = Name.toUpper();
  const TLock lock(BandPlanLock);
  for (const TBand& band : BandPlan) {
    if (band.ADIFBandName == upper) {
      return band.BandName;
    }
  }
  return 0;
}

bool IsBandADIF(const QString& Name)
{
  if (Name.isEmpty()) {
    return false;
  }
  const TLock lock(BandPlanLock);
  return std::any_of(BandPlan.begin(), BandPlan.end(), [&Name](const TBand& B) { return B.ADIFBandName == Name; });
}

void GetBandLimits(const QString& ADIFName, double& Low, double& High)
{
  Low = 0;
  High = 0;
  bool found = false;
  const TLock lock(BandPlanLock);
  for (const TBand& band : BandPlan) {
    if (band.ADIFBandName == ADIFName) {
      // A band has a segment for each change of mode, so the limits span them all: 14.000 to
      // 14.070 and 14.070 to 14.350 give 14.000 and 14.350. The flag is needed because min against
      // the starting 0 would stay 0. An unknown band leaves both at 0.
      Low = found ? std::min(Low, band.Low) : band.Low;
      High = found ? std::max(High, band.High) : band.High;
      found = true;
    }
  }
}

void GetBandLimitsHz(const QString& ADIFName, quint64& Low, quint64& High)
{
  double low = 0;
  double high = 0;
  GetBandLimits(ADIFName, low, high);
  Low = MHzToHz(low);
  High = MHzToHz(high);
}

double GetSegmentLowFreq(const QString& ADIFName, const QString& Mode)
{
  if (ADIFName.isEmpty() || Mode.isEmpty()) {
    return 0;
  }
  const TLock lock(BandPlanLock);
  for (const TBand& band : BandPlan) {
    if (band.ADIFBandName == ADIFName && band.Mode == Mode) {
      return band.Low;
    }
  }
  return 0;
}

quint32 GetTrxModeForMode(const QString& Mode, double Freq)
{
  const TLock lock(BandPlanLock);
  for (const TBand& band : BandPlan) {
    // Both edges count here, unlike in FindSegment: on an edge shared by two segments it is the
    // asked mode that tells them apart.
    if (band.Mode == Mode && band.Low <= Freq && Freq <= band.High) {
      return band.TrxMode;
    }
  }
  return TrxModeUnknown;
}

void GetModeDataFromFreq(QString& ModeName, quint32& RadioMode, const QStringList* AllowedModes, double Freq)
{
  ModeName.clear();
  RadioMode = TrxModeUnknown;
  try {
    ChooseModeForFreq(ModeName, RadioMode, AllowedModes, Freq);
  } catch (const std::exception& E) {
    // Shown after the locks are released, so the main thread can go on.
    MSG(TextWithCause(QStringLiteral("Error GetModeDataFromFreq!"), E), QStringLiteral("Error GetModeDataFromFreq!"));
  }
}

void FillBandADIFList(QStringList& Strings, bool Clear)
{
  if (Clear) {
    Strings.clear();
  }
  const TLock lock(BandPlanLock);
  for (const TBand& band : BandPlan) {
    // Several segments carry the same band name, and each name goes in once, in plan order.
    // Without Clear, entries already in the list are kept and also stop duplicates.
    if (!Strings.contains(band.ADIFBandName, Qt::CaseInsensitive)) {
      Strings.append(band.ADIFBandName);
    }
  }
}

void FillBandList(QStringList& Strings, bool Clear)
{
  if (Clear) {
    Strings.clear();
  }
  const TLock lock(BandPlanLock);
  for (const TBand& band : BandPlan) {
    const QString text = FloatToStrGeneral(band.BandName).trimmed();
    if (!Strings.contains(text, Qt::CaseInsensitive)) {
      Strings.append(text);
    }
  }
}

// ---- Per-frequency profiles ----------------------------------------------------

int GetProfileIndexForFreq(double Freq)
{
  const TLock lock(BandPlanLock);
  for (size_t i = 0; i < ProfilesForFreq.size(); ++i) {
    const TProfileForFreq& entry = ProfilesForFreq[i];
    // The upper edge is left out, so where two entries meet the frequency on the edge goes to the
    // upper one. Freq may also be a plain band value.
    if ((entry.Low <= Freq && Freq < entry.High) || Freq == entry.BandName) {
      return int(i);
    }
  }
  return -1;
}

bool GetProfileForFreq(int Index, TProfileForFreq& Profile)
{
  const TLock lock(BandPlanLock);
  // The index comes from an earlier call, and a reload in between may have made the list shorter,
  // so it is checked again here.
  if (Index < 0 || size_t(Index) >= ProfilesForFreq.size()) {
    return false;
  }
  Profile = ProfilesForFreq[size_t(Index)];
  return true;
}

// ---- Last frequency and mode ----------------------------------------------------

void SaveLastFreqAndMode(const QString& ModeName, quint64 FreqHz)
{
  const TLock lock(BandPlanLock);
  // A repeat of the last pair ends here, without a search or a write to the store. The pair is
  // remembered even when the frequency lies in no segment and nothing is stored.
  if (FreqHz == LastSavedFreq && ModeName == LastSavedMode) {
    return;
  }
  LastSavedFreq = FreqHz;
  LastSavedMode = ModeName;
  const double mhz = FreqHz / 1000000.0;
  const int segment = FindSegment(mhz);
  if (segment < 0) {
    return;
  }
  // The band name is the section, so each band keeps its own last frequency and mode: 14074000 Hz
  // is stored as 14.074 in the section of its band.
  const QString& section = BandPlan[size_t(segment)].ADIFBandName;
  TQZIniFile& ini = LastFreqStore();
  ini.WriteFloat(section, QStringLiteral("LastFreq"), mhz);
  ini.WriteString(section, QStringLiteral("LastMode"), ModeName);
}

void GetLastFreqAndMode(const QString& ADIFName, quint64& FreqHz, QString& ModeName, bool UseBandEdge)
{
  const TLock lock(BandPlanLock);
  const TQZIniFile& ini = LastFreqStore();
  FreqHz = MHzToHz(ini.ReadFloat(ADIFName, QStringLiteral("LastFreq"), 0));
  // 0 stands for nothing stored. The lower band edge then takes its place, and for an unknown band
  // the result is still 0.
  if (FreqHz == 0 && UseBandEdge) {
    quint64 high = 0;
    GetBandLimitsHz(ADIFName, FreqHz, high);
  }
  ModeName = ini.ReadString(ADIFName, QStringLiteral("LastMode"), QString());
}

void WriteHerzInPoint(const QString& Section, quint64 Value, const QString& Prefix)
{
  const TLock lock(BandPlanLock);
  LastFreqStore().WriteUInt64(Section, Prefix + QStringLiteral("_HerzInPoint"), Value);
}

quint64 ReadHerzInPoint(const QString& Section, const QString& Prefix)
{
  const TLock lock(BandPlanLock);
  const quint64 value = LastFreqStore().ReadUInt64(Section, Prefix + QStringLiteral("_HerzInPoint"), 100);
  // The limits apply on reading, whatever was written: a stored 0 comes back as 10 and 9000 as
  // 5000, while a missing value gives 100.
  return std::clamp<quint64>(value, 10, 5000);
}

void WriteLastFreqValue(const QString& Section, const QString& Ident, quint64 Value)
{
  const TLock lock(BandPlanLock);
  LastFreqStore().WriteUInt64(Section, Ident, Value);
}

quint64 ReadLastFreqValue(const QString& Section, const QString& Ident, quint64 Default)
{
  const TLock lock(BandPlanLock);
  return LastFreqStore().ReadUInt64(Section, Ident, Default);
}

// ---- Mode lookups ----------------------------------------------------------------

QString GetModeDXCC(const QString& Mode)
{
  if (Mode.isEmpty()) {
    return QString();
  }
  const TLock lock(ModeTableLock);
  const TMode* row = FindModeRow(Mode);
  if (row == nullptr) {
    return QString();
  }
  const QString group = row->ModeDXCC.toUpper();
  // RTTY is folded into DIGITAL, so the result fits the three groups that FillModeDXCCList offers.
  return group == QLatin1String("RTTY") ? QStringLiteral("DIGITAL") : group;
}

QString GetDefaultReport(const QString& Mode)
{
  const QString defaultReport = QStringLiteral("599");
  if (Mode.isEmpty() || Mode == QLatin1String("???")) {
    return defaultReport;
  }
  const TLock lock(ModeTableLock);
  const TMode* row = FindModeRow(Mode);
  return row == nullptr ? defaultReport : row->Report;
}

bool IsKnownMode(const QString& Mode, bool ByGroup, bool Exact)
{
  if (Mode.isEmpty()) {
    return false;
  }
  const TLock lock(ModeTableLock);
  return std::any_of(ModeTable.begin(), ModeTable.end(), [&](const TMode& Row) {
    // ByGroup compares with the group as the table has it, so RTTY is not folded into DIGITAL
    // here. Exact chooses between the full name and the loose match of ModeMatches; the group test
    // comes on top of either.
    return (ByGroup && Row.ModeDXCC == Mode) || (Exact && Row.ModeName == Mode) ||
           (!Exact && ModeMatches(Row.ModeName, Mode));
  });
}

QString GetModeForModeType(const QString& Mode, TModeType ModeType, bool Quoted)
{
  if (ModeType == mtLogModeFromDXCCMode) {
    QStringList names;
    const TLock lock(ModeTableLock);
    for (const TMode& row : ModeTable) {
      if (row.ModeDXCC == Mode) {
        // Two names A and B give quoted texts joined by a comma for use in SQL, or plain "A" and
        // "B" with a line feed after each, the last included.
        names.append(Quoted ? QuotedSQL(row.ModeName.toUpper()) : row.ModeName.toUpper() + QLatin1Char('\n'));
      }
    }
    return names.join(Quoted ? QStringLiteral(",") : QString());
  }
  const QString text = ModeType == mtDXCC ? GetModeDXCC(Mode) : Mode;
  return Quoted ? QuotedSQL(text) : text;
}

QString GetModeListForModeDXCC(const QString& Group, const QString& Separator, bool Quoted)
{
  QString list;
  {
    const TLock lock(ModeTableLock);
    for (const TMode& row : ModeTable) {
      if (row.ModeDXCC != Group) {
        continue;
      }
      const QString item = (Quoted ? QuotedSQL(row.ModeName) : row.ModeName) + Separator;
      if (!list.contains(item)) {
        list += item;
      }
    }
  }
  if (!list.isEmpty()) {
    // Each item was added with its separator, so the last one is cut off: "USB,LSB," becomes
    // "USB,LSB". An empty list has none to cut.
    list.chop(Separator.size());
  }
  return list;
}

void FillModeList(QStringList& Strings, bool Clear)
{
  if (Clear) {
    Strings.clear();
  }
  const TLock lock(ModeTableLock);
  for (const TMode& row : ModeTable) {
    if (!Strings.contains(row.ModeName, Qt::CaseInsensitive)) {
      Strings.append(row.ModeName);
    }
  }
}

void FillModeDXCCList(QStringList& Strings, bool Clear)
{
  if (Clear) {
    Strings.clear();
  }
  Strings << QStringLiteral("CW") << QStringLiteral("PHONE") << QStringLiteral("DIGITAL");
}

// ---- Mode mappings ----------------------------------------------------------------

void LogModeToADIFMode(const QString& Mode, const QString& SubMode, QByteArray& ADIFMode, QByteArray& ADIFSubMode)
{
  // The outputs start as the log's own texts, so a mode that no table maps passes through
  // unchanged.
  ADIFMode = EncodeText8(Mode);
  ADIFSubMode = EncodeText8(SubMode);
  const TLock lock(BandPlanLock);
  for (const TLogModeToADIFMode& row : LogModesToADIFModes) {
    if (row.LogMode == Mode && row.LogSubMode == SubMode) {
      ADIFMode = EncodeText8(row.ADIFMode);
      ADIFSubMode = EncodeText8(row.ADIFSubMode);
      return;
    }
  }
  // The fallback below sets a sub-mode of its own and would overwrite a given one, so it serves
  // only modes without a sub-mode: FT4 alone becomes MFSK with FT4.
  if (!SubMode.isEmpty()) {
    return;
  }
  for (const TSubModeRow& row : SubModeLogModes) {
    if (row.SubMode == Mode) {
      ADIFMode = EncodeText8(row.Mode);
      ADIFSubMode = EncodeText8(row.SubMode);
      return;
    }
  }
}

bool ADIFModeToLogMode(const QByteArray& ADIFMode, const QByteArray& ADIFSubMode, QString& Mode, QString& SubMode)
{
  const TLock lock(BandPlanLock);
  for (const TADIFModeToLogMode& row : ADIFModesToLogModes) {
    if (row.ADIFMode == ADIFMode && row.ADIFSubMode == ADIFSubMode) {
      Mode = row.LogMode;
      SubMode = row.LogSubMode;
      return true;
    }
  }
  // The reverse of the fallback in LogModeToADIFMode: MFSK with FT4 becomes the log mode FT4 with
  // an empty sub-mode. The mapping table comes first, so its rows can override this.
  for (const TSubModeRow& row : SubModeLogModes) {
    if (EncodeText8(row.Mode) == ADIFMode && EncodeText8(row.SubMode) == ADIFSubMode) {
      Mode = row.SubMode;
      SubMode.clear();
      return true;
    }
  }
  QString mode = DecodeText8(ADIFMode);
  QString subMode = DecodeText8(ADIFSubMode);
  // Works on local copies, so Mode and SubMode stay untouched when the result is false. The call
  // takes the band lock a second time, which the recursive mutex allows.
  if (NormalizeModeAndSubMode(mode, subMode)) {
    Mode = mode;
    SubMode = subMode;
    return true;
  }
  return false;
}

bool NormalizeModeAndSubMode(QString& Mode, QString& SubMode)
{
  const TLock lock(BandPlanLock);
  for (const TSubModeRow& row : SubModesOfLogModes) {
    if (row.SubMode.compare(Mode, Qt::CaseInsensitive) == 0) {
      // A given sub-mode is kept; only an empty one is filled, in the spelling of the table: "usb"
      // alone becomes SSB with USB.
      if (SubMode.isEmpty()) {
        SubMode = row.SubMode;
      }
      Mode = row.Mode;
      return true;
    }
  }
  return false;
}

bool ExtProgModeToLogMode(const QString& ExtProgMode, QString& Mode, QString& SubMode)
{
  const TLock lock(ExtProgModesLock);
  for (const TExtProgModeToLogmode& row : ExtProgModesToLogModes) {
    if (row.ExtProgMode == ExtProgMode) {
      Mode = row.LogMode;
      SubMode = row.LogSubMode;
      return true;
    }
  }
  return false;
}

// ---- Formatting ---------------------------------------------------------------------

QString FreqHzToKHzStr(quint64 FreqHz)
{
  return QString::number(FreqHz / 1000.0, 'f', 1);
}

QString BandToStr(double Band)
{
  // Rounds to four decimals to drop the noise of floating-point values; the general format then
  // leaves out trailing zeros, so 3.50004 gives "3.5".
  return QString::number(std::round(Band * 10000.0) / 10000.0, 'g', 15);
}
