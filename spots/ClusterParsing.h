#pragma once
// The cluster-line parsers: a live "DX de" line and a line of a cluster's
// answer to SH/DX become a `TSpot` with frequency, calls, comment and time,
// completed with band, mode, country and IOTA from the band plan, the mode
// table and the country tables. The main program parses the lines of its
// telnet windows on the main thread; the spot server parses on its telnet
// receive threads, each on its own records. Stateless apart from the contest
// hook; any thread. A line from the network is never trusted: a frequency of
// 0, outside every band of the band plan or above 300 GHz, a time that is no
// time of day, or a spotter that is no call is no spot (a local skimmer's
// status query aside, see IsSkimmerStatusQuery).

#include "spots/Spot.h"

#include <QString>
#include <QStringList>

#include <functional>

// The highest frequency a spot may carry.
constexpr quint64 MaxSpotFreqHz = 300'000'000'000ULL;

// The modes of the open contest (empty while none is open). The contest
// window registers its list at start-up on the main thread; unregistered, no
// contest limits the band-plan mode.
void SetSpotContestModesHook(std::function<QStringList()> Hook);

// Completes a parsed spot (FromListing: the line was a SH/DX listing line).
using TCompleteSpot = std::function<void(TSpot& Spot, bool FromListing)>;

// Parses a live line ("DX de " spotter ":" kHz DX-call comment HHMM "Z" ...).
// The spot is cleared first, and cleared again when the line does not match
// (false). Complete fills the rest before the IOTA reference is taken from
// the comment; the overload without it uses CompleteParsedSpot.
bool ParseDXSpotLine(const QString& Line, TSpot& Spot);
bool ParseDXSpotLine(const QString& Line, TSpot& Spot, const TCompleteSpot& Complete);
// Parses one SH/DX listing line (kHz DX-call DD-Mon-YYYY HHMM "Z" comment
// "<" spotter ">"); the date is read and not used.
bool ParseShowDXLine(const QString& Line, TSpot& Spot);
bool ParseShowDXLine(const QString& Line, TSpot& Spot, const TCompleteSpot& Complete);

// A local skimmer asks for our status with a live line of the call XX9XXX
// above 455 MHz, outside every band: it parses, to be answered, not filed.
bool IsSkimmerStatusQuery(const TSpot& Spot);

// The IOTA reference of the spot's comment, or none.
void SetIOTAFromComment(TSpot& Spot);

// The UTC day serial of a spot time given in hours and minutes: today, or
// yesterday when the time lies more than 0.042 day after the time of day of
// Now (a UTC day serial; the overload without it takes the current time).
double SpotTimeToDateTime(int Hours, int Minutes);
double SpotTimeToDateTime(int Hours, int Minutes, double Now);

// Fills what a cluster line does not carry: ADIF band, mode (the first mode
// of the mode table that begins the upper-cased comment, else the band plan's
// mode limited to ContestModes), country main prefix, receiving time (for a
// listing line both times become the earlier of the spot time and now) and
// band value. The overload without ContestModes asks the contest hook.
void CompleteParsedSpot(TSpot& Spot, bool FromListing);
void CompleteParsedSpot(TSpot& Spot, bool FromListing, const QStringList& ContestModes);
