#pragma once
// The rules shared by every window that shows spots or raw cluster text: how
// a telnet line is coloured and when it is a spot a click may take, how a
// spot table is sorted, when a spot grid counts as scrolled away from its
// newest end and where it scrolls back to, and how a spot cell is shown. The
// windows (spots/gui/SpotGridsGui.h) apply them to their controls; the spot
// insertion and the favourites are reached through SpotGridHooks, which the
// main program registers at start-up. Main thread.

#include "spots/SpotsCall.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>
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

// What the spot windows ask of the program around them; an empty hook is a
// part that is not there.
struct TSpotGridHooks {
  // Puts the call into the QSO entry; ChangeFreq also tunes the active radio.
  std::function<void(const QString& Call, const QString& Info, bool ChangeFreq, const QString& Mode, quint64 FreqHz)>
      InsertSpot;
  // Adds a favourite spot and saves the favourites.
  std::function<void(const QString& Call, quint64 FreqHz, const QString& Band, const QString& Mode)> AddFavorite;
  // The receive frequency of the active radio in Hz, 0 without one.
  std::function<quint64()> ActiveRadioFreq;
  // The tolerance in Hz within which a spot is on a frequency.
  std::function<quint32()> FreqSpotDelta;
  // The services a call uses.
  std::function<void(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog)> IsUserOf;
  // The program's display texts of a frequency in MHz, a time of day and a
  // date; unset, kHz with one decimal, "HH:mm" and "dd-MM-yyyy".
  std::function<QString(double FreqMHz)> FreqText;
  std::function<QString(const QTime& Time)> TimeText;
  std::function<QString(const QDate& Date)> DateText;
  // The description of an IOTA reference ("EU-005"), empty when unknown.
  std::function<QString(const QString& IOTA)> IOTADescription;
  // The clubs of a call, comma-separated; empty when none.
  std::function<QString(const QString& Call)> Clubs;
};
TSpotGridHooks& SpotGridHooks();
// The texts of the hooks above, or their defaults.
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
// The hint over a spot's IOTA: the reference, ":" and its description.
QString SpotIOTAHintText(const QString& IOTA);
