/*
 * Decides how spot tables and raw cluster lines are coloured, parsed, sorted, scrolled and worded,
 * without touching a control itself. A telnet line is classed by its shape and then handed to one
 * of two parsers. A sort choice goes through ResolveSpotSortField and BuildSpotSortOrder into an
 * order text, which SortSpotRows parses back into keys. The shared state is the peer pointer,
 * which supplies the display texts and the frequency tolerance, and one set of display switches.
 * Until SetSpotGridPeer is called, the built-in fallbacks apply.
 */
#include "spots/SpotGrids.h"

#include "Utils/IniFile.h"
#include "logstore/DataBaseModule.h"
#include "spots/ClusterParsing.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

// Not owned here. Each function that uses it tests for null first, so the windows also work before
// a peer is set.
TSpotGridPeer* GridPeer = nullptr;

const QString TimeOfGet = QStringLiteral("DateTimeOfGet");
const QString TimeSpot = QStringLiteral("DateTimeSpot");

bool IsBlankOrDigit(QChar C)
{
  return C == u' ' || C.isDigit();
}

bool HasLiveSpotShape(const QString& Line)
{
  return Line.size() >= 70 && Line.startsWith(QLatin1String("DX de"));
}

// The length test must come first: it is what makes reading the first three characters by index
// valid.
bool HasListingSpotShape(const QString& Line, TTelnetSpotUse Use)
{
  if (Line.size() < 70) {
    return false;
  }
  if (Use == tsuHint) {
    return IsBlankOrDigit(Line[0]) && (Line.endsWith(u'>') || Line.endsWith(QLatin1String(">*")));
  }
  return (IsBlankOrDigit(Line[0]) || IsBlankOrDigit(Line[1]) || IsBlankOrDigit(Line[2])) && Line.endsWith(u'>');
}

template <typename T>
int Compare(const T& A, const T& B)
{
  return A < B ? -1 : (B < A ? 1 : 0);
}

// Field is an index into SpotTableFields. The case numbers here, those in SpotTableValue and the
// order of that list must change together, or a column would sort by another column's value. An
// unknown index compares as equal.
int CompareField(const TSpotTableRow& A, const TSpotTableRow& B, int Field)
{
  const TSpot& a = A.Spot;
  const TSpot& b = B.Spot;
  switch (Field) {
    case 0:
      return Compare(a.GetDXCall(), b.GetDXCall());
    case 1:
      return Compare(a.Freq, b.Freq);
    case 2:
      return Compare(A.SpotterCall, B.SpotterCall);
    case 3:
      return Compare(a.GetInfo(), b.GetInfo());
    case 4:
      return Compare(a.DateTimeSpot, b.DateTimeSpot);
    case 5:
      return Compare(a.DateTimeOfGet, b.DateTimeOfGet);
    case 6:
      return Compare(a.CountryStatus, b.CountryStatus);
    case 7:
      return Compare(a.GetCountry(), b.GetCountry());
    case 8:
      return Compare(a.GetBandADIF(), b.GetBandADIF());
    case 9:
      return Compare(a.GetMode(), b.GetMode());
    case 10:
      return Compare(a.LoTWUser, b.LoTWUser);
    case 11:
      return Compare(a.eQSLUser, b.eQSLUser);
    case 12:
      return Compare(a.HamlogUser, b.HamlogUser);
    case 13:
      return Compare(a.GetIOTA(), b.GetIOTA());
    case 14:
      return Compare(a.BandName, b.BandName);
    default:
      return 0;
  }
}

struct TSortKey {
  int Field;
  bool Ascending;
};

// Turns an order text into sort keys, the most significant first. "Freq DESC, DateTimeOfGet DESC"
// gives field 1 descending, then field 5 descending. The blank after the comma is dropped by
// SkipEmptyParts. An item whose name is not in SpotTableFields is left out, and a direction that
// is missing or anything but DESC sorts ascending.
std::vector<TSortKey> ParseSortOrder(const QString& Order)
{
  std::vector<TSortKey> keys;
  for (const QString& item : Order.split(u',', Qt::SkipEmptyParts)) {
    const QStringList words = item.split(u' ', Qt::SkipEmptyParts);
    const int field = words.isEmpty() ? -1 : int(SpotTableFields().indexOf(words[0]));
    if (field >= 0) {
      keys.push_back({field, words.size() < 2 || words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) != 0});
    }
  }
  return keys;
}

}  // namespace

void SetSpotGridPeer(TSpotGridPeer* Peer)
{
  GridPeer = Peer;
}

void InsertSpotIntoEntry(const QString& Call, const QString& Info, bool ChangeFreq, const QString& Mode, quint64 FreqHz)
{
  if (GridPeer != nullptr) {
    GridPeer->InsertSpot(Call, Info, ChangeFreq, Mode, FreqHz);
  }
}

void AddSpotToFavorites(const QString& Call, quint64 FreqHz, const QString& Band, const QString& Mode)
{
  if (GridPeer != nullptr) {
    GridPeer->AddFavorite(Call, FreqHz, Band, Mode);
  }
}

quint32 SpotFreqDelta()
{
  return GridPeer != nullptr ? GridPeer->FreqSpotDelta() : 0;
}

QString SpotFreqText(double FreqMHz)
{
  return GridPeer != nullptr ? GridPeer->FreqText(FreqMHz) : QString::number(FreqMHz * 1000.0, 'f', 1);
}

QString SpotTimeText(const QTime& Time)
{
  return GridPeer != nullptr ? GridPeer->TimeText(Time) : Time.toString(QStringLiteral("HH:mm"));
}

QString SpotDateText(const QDate& Date)
{
  return GridPeer != nullptr ? GridPeer->DateText(Date) : Date.toString(QStringLiteral("dd-MM-yyyy"));
}

// One instance made at the first call and returned by reference, so a change made through it is
// seen by every later caller.
TSpotGridSwitches& SpotGridSwitches()
{
  static TSpotGridSwitches switches;
  return switches;
}

// The defaults given here repeat the initial values of TSpotGridSwitches, so a view without these
// keys gets the same display as a program that has read no view yet. Keep the two in step.
void ReadSpotGridSwitches(const TQZIniFile& ViewIni)
{
  const QString section = QStringLiteral("ClusterForm");
  TSpotGridSwitches& switches = SpotGridSwitches();
  switches.HighlightCallOnly = ViewIni.ReadBool(section, QStringLiteral("HighlightCallMenu_Checked"), false);
  switches.HighlightOnFreq = ViewIni.ReadBool(section, QStringLiteral("HighlightSpotsOnFreqMenu_Checked"), true);
  switches.UseTableFontSize = ViewIni.ReadBool(section, QStringLiteral("UseGridFontForSpotsMenu_Checked"), false);
}

bool IsTalkLine(const QString& Line)
{
  static const QRegularExpression mask(
      QStringLiteral("^.* DE .*:.*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return mask.match(Line).hasMatch();
}

TTelnetLineColour TelnetLineColour(const QString& Line, bool HighlightDXCalls)
{
  // This test has to come before IsTalkLine. A live line such as "DX de CALL: 14025.0" also fits
  // the talk mask, because letter case is ignored and a colon follows. The branch therefore always
  // returns, with tlcNone when highlighting is off or the line is too short, and never falls
  // through to the talk colour.
  if (Line.startsWith(QLatin1String("DX de"))) {
    return HighlightDXCalls && Line.size() >= TelnetDXCallLast + 2 ? tlcDXCall : tlcNone;
  }
  if (Line.startsWith(QLatin1String("To ALL"))) {
    return tlcAnnounce;
  }
  if (Line.startsWith(QLatin1String("WWV"))) {
    return tlcWWV;
  }
  return IsTalkLine(Line) ? tlcMessages : tlcNone;
}

bool ParseTelnetSpotLine(const QString& Line, TTelnetSpotUse Use, TSpot& Spot)
{
  // The live shape is tried first because the third character of "DX de" is a blank, so such a
  // line ending in ">" would also pass as a listing line for tsuInsert. A live line that its
  // parser rejects is not tried as a listing.
  if (HasLiveSpotShape(Line)) {
    return ParseDXSpotLine(Line, Spot);
  }
  if (HasListingSpotShape(Line, Use)) {
    return ParseShowDXLine(Line, Spot);
  }
  return false;
}

// The position of a name here is the field number used by CompareField, SpotTableValue and
// ParseSortOrder. A new field needs a case in both switches.
const QStringList& SpotTableFields()
{
  static const QStringList fields = {QStringLiteral("DXCall"),
                                     QStringLiteral("Freq"),
                                     QStringLiteral("SpotterCall"),
                                     QStringLiteral("Info"),
                                     TimeSpot,
                                     TimeOfGet,
                                     QStringLiteral("CountryStatus"),
                                     QStringLiteral("Country"),
                                     QStringLiteral("BandADIF"),
                                     QStringLiteral("Mode"),
                                     QStringLiteral("LoTWUser"),
                                     QStringLiteral("eQSLUser"),
                                     QStringLiteral("HamlogUser"),
                                     QStringLiteral("IOTA"),
                                     QStringLiteral("BandName")};
  return fields;
}

QVariant SpotTableValue(const TSpotTableRow& Row, const QString& Field)
{
  const TSpot& s = Row.Spot;
  // An unknown name gives index -1, which lands in the default case and returns an invalid
  // QVariant.
  switch (SpotTableFields().indexOf(Field)) {
    case 0:
      return s.GetDXCall();
    case 1:
      return s.Freq;
    case 2:
      return Row.SpotterCall;
    case 3:
      return s.GetInfo();
    case 4:
      return s.DateTimeSpot;
    case 5:
      return s.DateTimeOfGet;
    case 6:
      return s.CountryStatus;
    case 7:
      return s.GetCountry();
    case 8:
      return s.GetBandADIF();
    case 9:
      return s.GetMode();
    case 10:
      return s.LoTWUser;
    case 11:
      return s.eQSLUser;
    case 12:
      return s.HamlogUser;
    case 13:
      return s.GetIOTA();
    case 14:
      return s.BandName;
    default:
      return {};
  }
}

// Receiving time is never offered as the chosen field. It is reported as DateTimeSpot, which
// BuildSpotSortOrder turns back into DateTimeOfGet for the actual sort. An empty or unknown field
// ends up as the time sort too.
QString ResolveSpotSortField(const QStringList& Fields, const QString& Field)
{
  if (Field != TimeOfGet && !Field.isEmpty() && Fields.contains(Field)) {
    return Field;
  }
  return TimeSpot;
}

// "Freq" descending gives "Freq DESC, DateTimeOfGet DESC". The second key takes the same
// direction, so spots with equal values keep their time order on the side the sort direction
// implies. DateTimeSpot, DateTimeOfGet and an empty field all give the single key DateTimeOfGet.
QString BuildSpotSortOrder(const QString& Field, bool Ascending)
{
  const QString direction = Ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
  const QString field = Field == TimeSpot ? TimeOfGet : Field;
  if (field == TimeOfGet || field.isEmpty()) {
    return TimeOfGet + direction;
  }
  return field + direction + QStringLiteral(", ") + TimeOfGet + direction;
}

void SortSpotRows(std::vector<TSpotTableRow>& Rows, const QString& Order)
{
  const std::vector<TSortKey> keys = ParseSortOrder(Order);
  // The first key that differs decides. Rows equal in every key must return false in both
  // directions, as std::stable_sort requires a strict ordering, and they then keep their present
  // order. An order text without a valid key leaves the rows as they are.
  std::stable_sort(Rows.begin(), Rows.end(), [&keys](const TSpotTableRow& A, const TSpotTableRow& B) {
    for (const TSortKey& key : keys) {
      const int order = CompareField(A, B, key.Field);
      if (order != 0) {
        return key.Ascending ? order < 0 : order > 0;
      }
    }
    return false;
  });
}

bool IsSpotGridScrolledAway(bool TableOpen, bool AllRowsShown, const TScrollRange& Range, bool SortAscending,
                            int PositionMode)
{
  if (!TableOpen || AllRowsShown) {
    return false;
  }
  // With Minimum 0, PageSize 20 and Maximum 100, position 0 is the top and position 80 the bottom,
  // since 80 + 20 reaches 100. At position 50 both flags are true.
  const bool notAtTop = Range.Position > Range.Minimum;
  const bool notAtBottom = Range.Position + Range.PageSize < Range.Maximum;
  switch (PositionMode) {
    case 0:
      // Ascending order puts the newest spots last, so the grid counts as scrolled away when it is
      // not at the bottom. Descending order is the reverse.
      return SortAscending ? notAtBottom : notAtTop;
    case 1:
      return notAtTop;
    case 2:
      return notAtBottom;
    default:
      return false;
  }
}

// The modes must pick the same end that IsSpotGridScrolledAway measures from. A grouped grid is
// not scrolled at all.
TSpotScrollTarget SpotGridScrollTarget(bool Grouped, bool SortAscending, int PositionMode)
{
  if (Grouped) {
    return sstNone;
  }
  switch (PositionMode) {
    case 0:
      return SortAscending ? sstBottom : sstTop;
    case 1:
      return sstTop;
    case 2:
      return sstBottom;
    default:
      return sstNone;
  }
}

bool IsSpotOnRadioFreq(quint64 SpotFreq, quint64 RadioFreq, quint32 Delta)
{
  // The smaller value is subtracted from the larger because the frequencies are unsigned and a
  // negative difference would wrap to a huge number. The limit itself is outside: with Delta 100,
  // a distance of 99 matches and 100 does not. A Delta of 0, as SpotFreqDelta gives without a
  // peer, matches nothing.
  const quint64 distance = SpotFreq > RadioFreq ? SpotFreq - RadioFreq : RadioFreq - SpotFreq;
  return distance < Delta;
}

TSpotCellText SpotIOTACellText(const QString& IOTA)
{
  if (IOTA.startsWith(u'*')) {
    return {IOTA.mid(1), true};
  }
  return {IOTA, false};
}

QString SpotIOTAHintText(const QString& IOTA)
{
  // The leading "*" is stripped before the lookup, so the database is asked for the bare
  // reference: "*EU-005" is looked up and shown as "EU-005".
  const QString reference = SpotIOTACellText(IOTA).Text;
  TDataBaseModule* module = DataBaseModule();
  return reference + u':' + (module != nullptr ? module->GetIOTADescription(reference) : QString());
}

TSpotCellText SpotServiceCellText(bool Uses)
{
  return Uses ? TSpotCellText{QStringLiteral("+"), true} : TSpotCellText{};
}
