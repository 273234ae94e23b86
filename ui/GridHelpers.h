#pragma once
// Search and sort helpers shared by the windows that show log tables: the
// condition for a searched call (`TCallMaskType`) as a filter with bound
// values, and the sort fields of a clicked column. No state; any thread.

#include "logstore/LogFilterSort.h"

#include <QString>
#include <QStringList>

enum TCallMaskType { cmtExactMatch, cmtExactMatchWithSlashes, cmtHomeCall, cmtAtBegin, cmtUseMask };

// The station part of a call with prefixes or suffixes ("UA1ABC" of
// "DL/UA1ABC/P"): the longest part between slashes, the first when two are
// equally long.
QString HomeCallOf(const QString& Call);

// The condition on column Call for Kind, its values bound as parameters
// FindCall0 .. FindCall3 (never written into the SQL); an empty filter when
// Call is empty. LIKE patterns match the call's own "%" and "_" literally.
TFilterData GetCallMaskCondition(const QString& Call, TCallMaskType Kind);

// The sort fields of a click on the column of FieldName: "DateQSO",
// "TimeQSO" for either of them, else the field, then "DateQSO", "TimeQSO".
QStringList ColumnSortFields(const QString& FieldName);
