#pragma once
// The rules shared by every window that shows spots or raw cluster text: how
// a telnet line is coloured and when it is a spot a click may take, how a
// spot table is sorted, when a spot grid counts as scrolled away from its
// newest end and where it scrolls back to, and how a spot cell is shown. The
// windows (spots/gui/SpotGridsGui.h) apply them to their controls; the spot
// insertion, the favourites and the program's display formats are asked of
// the TSpotGridPeer the main program hands in once at start-up. Main thread.

#include "spots/SpotsCall.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <vector>

class TQZIniFile;

// The program-wide display switches of every spot grid.
struct TSpotGridSwitches {
  bool HighlightCallOnly = false;  // colour only the call cell by status
  bool HighlightOnFreq = true;     // frame the spots on the radio's frequency
  bool UseTableFontSize = false;   // keep the grid's font, take colour and style
};
TSpotGridSwitches& SpotGridSwitches();
// Sets the switches from section "ClusterForm" of a view's settings.
void ReadSpotGridSwitches(const TQZIniFile& ViewIni);

// What the spot windows ask of the program around them.
class TSpotGridPeer {
public:
  virtual ~TSpotGridPeer() = default;
  // Puts the call into the QSO entry; ChangeFreq also tunes the active radio.
  virtual void InsertSpot(const QString& Call, const QString& Info, bool ChangeFreq, const QString& Mode,
                          quint64 FreqHz) = 0;
  // Adds a favourite spot and saves the favourites.
  virtual void AddFavorite(const QString& Call, quint64 FreqHz, const QString& Band, const QString& Mode) = 0;
  // The tolerance in Hz within which a spot is on a frequency.
  virtual quint32 FreqSpotDelta() const = 0;
  // The program's display texts of a frequency in MHz, a time of day and a
  // date.
  virtual QString FreqText(double FreqMHz) const = 0;
  virtual QString TimeText(const QTime& Time) const = 0;
  virtual QString DateText(const QDate& Date) const = 0;
};
// Peer outlives its use; null: no entry, no favourites, no frequency frame,
// and the default texts below.
void SetSpotGridPeer(TSpotGridPeer* Peer);

// A spot into the QSO entry or the favourites through the peer; nothing
// without one.
void InsertSpotIntoEntry(const QString& Call, const QString& Info, bool ChangeFreq, const QString& Mode,
                         quint64 FreqHz);
void AddSpotToFavorites(const QString& Call, quint64 FreqHz, const QString& Band, const QString& Mode);
// The peer's frequency tolerance, 0 without one.
quint32 SpotFreqDelta();
// The peer's texts, or without one kHz with one decimal, "HH:mm" and
// "dd-MM-yyyy".
QString SpotFreqText(double FreqMHz);
QString SpotTimeText(const QTime& Time);
QString SpotDateText(const QDate& Date);

// ---- Telnet text

// The line matches "* DE *:*" (letter case ignored): a talk message.
bool IsTalkLine(const QString& Line);

enum TTelnetLineColour { tlcNone, tlcDXCall, tlcAnnounce, tlcWWV, tlcMessages };
// How a telnet line is coloured; tlcDXCall marks the characters
// TelnetDXCallFirst..TelnetDXCallLast of a "DX de" line of at least 40.
TTelnetLineColour TelnetLineColour(const QString& Line, bool HighlightDXCalls);
constexpr int TelnetDXCallFirst = 26;
constexpr int TelnetDXCallLast = 38;

// Which action looks at a telnet line: a click takes a listing line that has
// a blank or digit in its first three characters and ends in ">", a hint one
// whose first character is a blank or digit and that ends in ">" or ">*".
enum TTelnetSpotUse { tsuInsert, tsuHint };
// Parses a line of the shape a spot line has (at least 70 characters, a live
// "DX de" line or a listing line); false for any other line or no match.
bool ParseTelnetSpotLine(const QString& Line, TTelnetSpotUse Use, TSpot& Spot);

// ---- Sorting

// The fields of a spot table, in the order of TSpotTableRow's columns.
const QStringList& SpotTableFields();
// A value of a spot-table row by field name (invalid for an unknown field).
QVariant SpotTableValue(const TSpotTableRow& Row, const QString& Field);

// Field when it is a field of Fields other than "DateTimeOfGet", else
// "DateTimeSpot".
QString ResolveSpotSortField(const QStringList& Fields, const QString& Field);
// "Field ASC, DateTimeOfGet ASC"; a time sort orders by receiving time only.
QString BuildSpotSortOrder(const QString& Field, bool Ascending);
// Sorts rows by an order text of BuildSpotSortOrder (stable).
void SortSpotRows(std::vector<TSpotTableRow>& Rows, const QString& Order);

// ---- Scrolling

// A vertical scroll bar as ranges count it: Maximum is the end of the range,
// so the bar is at the bottom when Position + PageSize reaches it.
struct TScrollRange {
  int Position = 0;
  int Minimum = 0;
  int PageSize = 0;
  int Maximum = 0;
};
// PositionMode: 0 newest end by the sort, 1 always top, 2 always bottom.
// AllRowsShown: the grid has nothing to scroll.
bool IsSpotGridScrolledAway(bool TableOpen, bool AllRowsShown, const TScrollRange& Range, bool SortAscending,
                            int PositionMode);
enum TSpotScrollTarget { sstNone, sstTop, sstBottom };
TSpotScrollTarget SpotGridScrollTarget(bool Grouped, bool SortAscending, int PositionMode);

// ---- Cells

// The spot lies closer to the radio's frequency than the tolerance.
bool IsSpotOnRadioFreq(quint64 SpotFreq, quint64 RadioFreq, quint32 Delta);
// A cell's text and whether it is emphasised (bold, red unless highlighted).
struct TSpotCellText {
  QString Text;
  bool Emphasised = false;
};
// IOTA: a leading "*" marks an emphasised reference and is not shown.
TSpotCellText SpotIOTACellText(const QString& IOTA);
// A service flag: "+" emphasised, or an empty cell.
TSpotCellText SpotServiceCellText(bool Uses);
// The hint over a spot's IOTA: the reference, ":" and its description in
// the reference database (none while it is not open).
QString SpotIOTAHintText(const QString& IOTA);
