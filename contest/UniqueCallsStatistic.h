#pragma once
// The unique-calls table: every distinct call of the chosen QSOs with, per
// band, how often it was worked and confirmed; and what the log grid's find
// panel gets to show one call's QSOs within the same period. Runs on the
// caller's connection and thread; reads the log only.

#include "contest/AwardCrosstab.h"

// One row per call (sorted), one column per chosen band.
TCrosstab UniqueCallsTable(TSqlConnection& Connection, const TLogCountsChoice& Choice);

// A band cell's letter: "C" when confirmed at least once, else "W" when
// worked, else empty.
QString UniqueCallMark(const QString& Cell);
// The hint over a band cell: "Wkd: " count, a line break, "Cfm: " count.
QString UniqueCallHint(const QString& Cell);
// "Calls = " count " (" modes ")" and the period's text.
QString UniqueCallsCaption(int Calls, const QStringList& Modes, const TDatePeriod& Period);

// The find panel's date filter for Period: off without bounds; else from the
// lower date (day 0 without one) to the end of the upper date (Today
// without one).
struct TFindDateFilter {
  bool UseTime = false;
  double FromDate = 0;
  double ToDate = 0;
};
TFindDateFilter FindDateFilterOf(const TDatePeriod& Period, double Today);
