#pragma once
// The filter and the sort of the log view: conditions with named parameters
// joined into one WHERE text, and a list of sort fields turned into one ORDER
// BY text. Values never enter the SQL text: they stay parameters and are bound
// by BindFilterParams. Sort field names come from view files, so only names
// of the log field model reach the SQL, and always quoted. Owned by the log
// data module; main thread only.

#include "logstore/FieldTags.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TSqlStatement;

// One query parameter of a filter condition.
struct TFilterParamData {
  TFilterParamData() = default;
  TFilterParamData(const QString& AName, TFieldType ADataType, const QVariant& AValue)
      : Name(AName), DataType(ADataType), Value(AValue)
  {
  }
  // As written in the condition after ":".
  QString Name;
  TFieldType DataType = ftUnknown;
  QVariant Value;
};

// One condition: SQL without "WHERE", with ":Name" parameters.
struct TFilterData {
  QString FilterStr;
  std::vector<TFilterParamData> Params;
  // A database the condition reads besides the log (the user database of a
  // club condition), attached as FilterDatabaseSchema on the connection that
  // runs it; empty when none.
  QString AttachedFile;

  // Params from a date period (day serials): "BeginDateQSO" and/or
  // "EndDateQSO" as ftDate. Both only when the to-date is not before the
  // from-date; then the from-bound alone, else the to-bound alone. The caller
  // writes the matching condition.
  void CreateFilterParamDataFromDatePeriod(bool UseFrom, double FromDate, bool UseTo, double ToDate);
};

using PFilterData = std::unique_ptr<TFilterData>;

// The schema name under which a filter's AttachedFile is attached.
inline constexpr const char* FilterDatabaseSchema = "FilterDB";

class TLogFilter {
public:
  TFilterData MainFilter;
  std::vector<PFilterData> AdditionalFilters;

  void ClearMainFilter();
  // Takes Value when its FilterStr is not empty; an empty one is left with
  // the caller (Value stays set).
  void AddAdditionalFilters(PFilterData& Value);
  void ClearAdditionalFilterStrings();
  // " WHERE a AND b " or empty.
  QString GetTotalFilterString() const;
  // Some condition is set.
  bool HasConditions() const { return !GetTotalFilterString().isEmpty(); }
  // A copy of this filter with Main as its main condition.
  TLogFilter WithMainFilter(const TFilterData& Main) const;
};

class TLogSort {
public:
  QStringList Fields;
  bool ASC = true;

  void AddSortField(const QString& Field) { Fields.append(Field); }
  void Clear() { Fields.clear(); }
  // The ORDER BY text (with its " WHERE/AND Photo <> ''" prefix when sorting
  // by pictures); Filter tells which of the two the prefix needs. An empty
  // list becomes DateQSO, TimeQSO first.
  QString GetSortString(const TLogFilter& Filter);
  // The first sort field, "TimeQSO" and unknown names made "DateQSO".
  QString SortField();
};

// What the view's query puts after its FROM: the filter's WHERE text and the
// sort's ORDER BY text. A filter is checked and run in this one text.
QString GetWhereAndOrderString(const TLogFilter& Filter, TLogSort& Sort);

// Field when it is a column of the log and not "TimeQSO"; "DateQSO" otherwise.
QString GetSortFieldName(const QString& Field);

// Gives each parameter of the main filter, then of each additional filter,
// its value on Statement, converted by its DataType. A name that the
// statement does not use is skipped; a name used twice gets the value set
// last.
void BindFilterParams(TSqlStatement& Statement, const TLogFilter& Filter);
// The value as bound for a column of Type: texts as text, Booleans 0/1,
// integers as integers, floats, dates and times as day serials (QDate,
// QTime and QDateTime values are converted). Null stays null.
QVariant FilterParamValue(TFieldType Type, const QVariant& Value);
