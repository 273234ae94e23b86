#pragma once
// What the cluster window computes for its spot pages, kept apart from the
// window so tests drive it without one: the band buttons and the filter texts
// they write, the caption of a filtered page, the rebuilding and sorting of
// the general and alarm tables from the spot stores, which alarm spots are
// purged, the colour a spot is resent to a TCI radio with, and the web
// address a right click on a call opens. Main thread.

#include "spots/SpotsCall.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <vector>

// One band button: its name (part of the component name and the filter) and
// caption.
struct TClusterBandButton {
  const char* Name;
  const char* Caption;
};
constexpr int ClusterBandButtonCount = 14;
const std::array<TClusterBandButton, ClusterBandButtonCount>& ClusterBandButtons();

// The bands the VHF button stands for, each enclosed in "#".
const QString& VHFBandList();
// The filter a band button sets: "#20M#", the VHF list enclosed in one more
// "#" at each end, empty for "All".
QString BandFilterForButton(const QString& Name);
// The button a stored filter belongs to: the VHF button for the VHF filter,
// the band between the outer "#" when a button has that name, else empty.
QString ButtonForBandFilter(const QString& Filter);
// An empty filter passes everything; an empty value passes no other filter.
bool PassesSpotFilter(const QString& Filter, const QString& Value);
// What a page caption gets for its filter: "(filter on)" for several bands,
// "(20M)" for one, nothing without a filter.
QString BandFilterCaption(const QString& Filter);

// The band button that follows the radio: "VHF" above 70 MHz transmit,
// else the button of the receive band, "All" when there is none.
QString BandButtonForRadio(quint64 TxFreqHz, const QString& RxBand);

// The band and mode filters of the favourites from the ticked items of the
// band filter dialog: items beginning with a digit are bands, others modes.
void FavoriteFiltersFromTicks(const QStringList& Ticked, QString& BandFilter, QString& ModeFilter);

// A title click or refresh: a refresh or another field keeps the direction,
// asking again for the current field flips it.
void StepSpotSort(const QString& Field, bool UserAsked, QString& SortField, bool& Ascending);

// One spot table of the window, rebuilt from a store.
struct TSpotTableQuery {
  double TimeLifeSpot = 0;
  QString BandFilter;
  bool ShowOnlyColoredSpots = false;
  // Mode names each enclosed in "#" (empty: all); a call mask ("*", "?").
  QString ModeFilter;
  QString CallMask;
};
// The store's spots that pass the query, in the sort of SortField/Ascending.
std::vector<TSpotTableRow> BuildSpotTable(const TSpotsCall& Store, const TSpotTableQuery& Query,
                                          const QString& SortField, bool Ascending);

// An alarm spot that no longer counts as one: with a contest open neither bit
// 0x10 nor 0x20 is set, otherwise its top status is below 6.
bool IsNoLongerAlarm(quint32 CountryStatus, bool ContestOpen);

// The colours a TCI radio shows spots in, as the TCI client holds them.
struct TTCISpotColours {
  quint32 NewCountry = 0;
  quint32 NewBand = 0;
  quint32 NotConfirmedBand = 0;
  quint32 NotNeeded = 0;
};
// The colour of a spot as the system's colour value (grey for a duplicate or
// a spot of no status, then new country, new band, band not confirmed).
quint32 TCISpotColour(quint32 CountryStatus, const TTCISpotColours& Colours);
// One spot as a TCI radio's panorama shows it.
struct TTCISpot {
  QString Call;
  QString Mode;
  quint64 FreqHz = 0;
  quint32 Colour = 0;  // red-green-blue order (0xRRGGBB)
  QString Text;
};
TTCISpot TCISpotOf(const TSpot& Spot, const TTCISpotColours& Colours);

// The address of a right click on Call: every "%call%" of Template replaced
// by the percent-encoded call. A call from the cluster is anyone's text, so
// an address that is not http or https is refused (empty url).
QUrl RightClickAddress(const QString& Template, const QString& Call);
// A call-book look-up, the default of the right-click template.
inline const QString DefaultRightClickAddress = QStringLiteral("https://www.qrz.com/db/%call%");

// ---- Macro buttons of the telnet pages

// The settings section of the macro buttons of telnet page Connection (1-3):
// "TelnetMacros", "Telnet2Macros", "Telnet3Macros".
QString TelnetMacroSection(int Connection);
// What the four variables of a telnet macro stand for.
struct TTelnetMacroValues {
  QString Call;
  quint64 TxFreqHz = 0;
  QString Mode;
  QString Band;
};
// Replaces every "[CALL]", "[KHZ]" (the transmit frequency in whole kHz,
// rounded), "[MODE]" and "[BAND]" of Line.
QString ExpandTelnetMacroLine(QString Line, const TTelnetMacroValues& Values);
// Cuts a macro line at its bracket groups, left to right: the text before a
// group goes to Command when not empty, the group's word to Control; text
// after an unmatched "[" goes out whole as a command.
void RunTelnetMacroLine(const QString& Line, const std::function<void(const QString& Text)>& Command,
                        const std::function<void(const QString& Word)>& Control);
