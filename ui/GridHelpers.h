#pragma once
// Search and sort helpers shared by the windows that show log tables: the
// condition for a searched call (`TCallMaskType`) as a filter with bound
// values, the SELECT of a log query, the search of a field's text in the log
// view, the sort fields of a clicked column and the moves of a scroll bar
// beside a grid. No state; the functions on the log data module run on the
// main thread, the others on any thread.

#include "logstore/LogFilterSort.h"

#include <QString>
#include <QStringList>

#include <vector>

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

class TDatePeriod;
class TLogDataModule;
class TLogRows;
class TSqlConnection;
class TSqlStatement;

// ---- The SELECT of a log query

// A log query's text and the values its parameters are bound to.
struct TLogSelectSQL {
  QString CommandText;
  std::vector<TFilterParamData> Params;
};

// The SELECT of LogName's QSOs whose call matches Call by Kind. With
// UseFilter on the active log and a main filter set: the module's select
// text, the main filter's condition and its values, the call's condition and
// Tail (Period is not applied then). Otherwise every log field of LogName
// (quoted), with the call's condition, Tail and Period (the period's
// condition goes before a Tail that is an ORDER BY); without a call a Tail
// that is no ORDER BY is the condition. Tail is the caller's own SQL text.
TLogSelectSQL BuildLogSelectSQL(const TLogDataModule& Module, const QString& LogName, const QString& Call,
                                const QString& Tail, bool UseFilter, const TDatePeriod* Period, TCallMaskType Kind);
// Prepares Select on Connection with its values bound. TSqlError when the
// text does not prepare.
TSqlStatement PrepareLogSelect(TSqlConnection& Connection, const TLogSelectSQL& Select);

// ---- Search in the log view

// The first row of Rows from From on (Forward) or from From back whose log
// field FieldName equals Text (letter case ignored for texts) or, with
// BeginsWith, begins with it; -1 when none does, FieldName is no log field
// or the query fails. One query reads only the keys of the matching QSOs;
// Text is bound and matched literally ("%" and "_" are no wildcards).
int FindRowInLogRows(TLogRows& Rows, const QString& FieldName, const QString& Text, bool BeginsWith, int From,
                     bool Forward);
// Move the module's cursor to the first, the next after the current or the
// previous before the current matching QSO of the view. False, the cursor
// unmoved, when there is none (the search does not wrap).
bool FindFirstInDataSet(TLogDataModule& Module, const QString& FieldName, const QString& Text, bool BeginsWith);
bool FindNextInDataSet(TLogDataModule& Module, const QString& FieldName, const QString& Text, bool BeginsWith);
bool FindPriorInDataSet(TLogDataModule& Module, const QString& FieldName, const QString& Text, bool BeginsWith);

// Rows' table has a column named Name (exact, letter case counts).
bool DataSetHasField(TLogRows& Rows, const QString& Name);

// ---- A scroll bar beside a grid

enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// The row a scroll bar's Code moves a view of Count rows to from Current:
// one row, PageRows rows, to ScrollPos (tracking), the first or the last
// row; position and end of scroll stay. Clipped to the rows; -1 when there
// are none.
int ScrollTargetRow(int Current, int Count, int PageRows, TScrollCode Code, int ScrollPos);
