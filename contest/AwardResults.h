#pragma once
// What the award window makes of a computed award table before it shows it:
// rows left out for their continent or because they are confirmed somewhere,
// confirmed cells emptied, mode columns merged into DXCC mode groups, and the
// worked and confirmed totals. Logic only; the caller's thread.

#include "contest/AwardCrosstab.h"

#include <functional>

// A look-up of a name: a log mode's DXCC group, a criterion's continent.
using TNameLookup = std::function<QString(const QString&)>;

// Merges one part of a cell (before or after "/") into a group's part. In
// Detail each method's sum that is not zero is taken over (an empty part
// starts as six zeros, or sixteen for a Received part); otherwise the part
// becomes "1" once a merged number is not zero.
QString MergeCfmWkdPart(const QString& Merged, const QString& New, bool Received, bool Detail);

// Table's mode columns merged into Groups (GroupOf gives a mode's group);
// modes of other groups are dropped. The columns become Groups.
TCrosstab GroupModeColumns(const TCrosstab& Table, const QStringList& Groups, const TNameLookup& GroupOf, bool Detail);

// The continent of an award row's first criterion Value bound to Field:
// the entity of a Country main prefix, of a P150C code, or of a Call's
// leading letters and digits today; empty when unknown or for other fields.
QString CriteriaContinent(const QString& Field, const QString& Value);

// The window's choices that shape the shown rows (not the query).
struct TAwardShowChoice {
  bool Detail = false;  // "Show Cfm/Wkd method"
  TQSLChoice Methods;
  QStringList Continents;        // rows of other known continents are left out
  TNameLookup ContinentOf;       // a row's continent from its first key
  bool OnlyNotCfm = false;       // confirmed cells are emptied
  bool OnlyNotCfmAtAll = false;  // rows with a confirmed cell are left out
};

// The rows of Table the window shows, with confirmed cells emptied under
// "Only NOT cfm QSO".
TCrosstab ShownAwardRows(const TCrosstab& Table, const TAwardShowChoice& Choice);

// Per column the rows worked (a cell that is not empty) and confirmed, and
// the rows with any worked or confirmed cell.
struct TAwardTotals {
  QVector<int> Worked;
  QVector<int> Confirmed;
  int WorkedReferences = 0;
  int ConfirmedReferences = 0;
};
TAwardTotals AwardTotals(const TCrosstab& Table, bool Detail, const TQSLChoice& Methods);

// The line above the totals: the count the active filter asks for, else
// rows "/" worked references "/" confirmed references.
QString WkdCfmLabelText(const TAwardFilter& Filter, int Rows, const TAwardTotals& Totals);

// The QSOs behind award cells for the QSO list window, which runs the
// statement on each log ("%LOGNAME%") without parameters: every value is an
// SQL literal, quotes doubled. KeyRows are the references that count (one
// row for a data cell, every shown row for a totals cell); Column the band
// (ByBands) or the log modes of the clicked column, none for a criteria
// column, which keeps the filter's bands and modes.
QString AwardCellStatement(const TAwardDefinition& Award, const QVector<QStringList>& KeyRows,
                           const TAwardFilter& Filter, bool ByBands, const QStringList& Column);

// The hint over a criteria cell of an award row: for Country the DX
// information hint of the entity with that main prefix, for P150C that of the
// P150C code (heading and distance from the station's home position), for
// IOTA the reference, a line break and IOTADescription's text; empty for the
// other fields, which show no hint.
QString AwardCriteriaHint(const QString& Field, const QString& Value, const TNameLookup& IOTADescription);
