/*
 * Builds the SQL for searching calls in a log and moves the log cursor to matching rows. A
 * searched call becomes a condition with named parameters, which is joined with the active main
 * filter or a date period, and the values travel beside the text until the statement is prepared
 * and bound. The row search asks the database for matching keys and then walks the view's rows, so
 * hits follow the order on screen. The first, next and prior searches differ only in start row and
 * direction.
 */
#include "ui/GridHelpers.h"

#include "contest/statistic/SelectPeriodUnit.h"
#include "logstore/LogDataModule.h"
#include "logstore/LogRows.h"
#include "platform/SqliteDatabase.h"

#include <algorithm>

namespace {

// The backslash is escaped as well, since it is the escape character itself: "A_1%" becomes
// "A\_1\%". The result is meant only for a LIKE with the ESCAPE clause that LikeOf writes; in an
// equality the added backslashes would be compared as text.
QString EscapeLike(const QString& Text)
{
  QString result;
  for (const QChar c : Text) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
      result += QLatin1Char('\\');
    }
    result += c;
  }
  return result;
}

QString Param(int Number)
{
  return QStringLiteral("FindCall") + QString::number(Number);
}

QString LikeOf(int Number)
{
  return QStringLiteral("Call LIKE :") + Param(Number) + QStringLiteral(" ESCAPE '\\'");
}

}  // namespace

QString HomeCallOf(const QString& Call)
{
  QString home;
  for (const QString& part : Call.split(QLatin1Char('/'))) {
    // The strict comparison keeps the earlier part on a tie: "DL/UA1ABC/P" has lengths 2, 6 and 1
    // and gives "UA1ABC".
    if (part.size() > home.size()) {
      home = part;
    }
  }
  return home;
}

TFilterData GetCallMaskCondition(const QString& Call, TCallMaskType Kind)
{
  TFilterData filter;
  if (Call.isEmpty()) {
    return filter;
  }
  // The parameter number is the list's size before the append, so the add calls must run in the
  // order of the numbers used in FilterStr.
  auto add = [&filter](const QString& Value) {
    filter.Params.emplace_back(Param(int(filter.Params.size())), ftString, Value);
  };
  switch (Kind) {
    case cmtExactMatch:
      filter.FilterStr = QStringLiteral("Call = :") + Param(0);
      add(Call);
      break;
    // For "DL/UA1ABC/P" this looks for "UA1ABC" alone, "UA1ABC/%", "%/UA1ABC" and "%/UA1ABC/%", so
    // the slashes keep "UA1ABCD" out. The outer brackets hold the ORs together when the condition
    // is joined to others with AND. The equality gets the plain home call, the patterns the
    // escaped one.
    case cmtExactMatchWithSlashes: {
      const QString home = HomeCallOf(Call);
      const QString like = EscapeLike(home);
      filter.FilterStr = QStringLiteral("(Call = :") + Param(0) + QStringLiteral(" OR ") + LikeOf(1) +
                         QStringLiteral(" OR ") + LikeOf(2) + QStringLiteral(" OR ") + LikeOf(3) + QLatin1Char(')');
      add(home);
      add(like + QStringLiteral("/%"));
      add(QStringLiteral("%/") + like);
      add(QStringLiteral("%/") + like + QStringLiteral("/%"));
      break;
    }
    // Looser than the slash form: "%UA1ABC%" also finds "UA1ABCD".
    case cmtHomeCall:
      filter.FilterStr = LikeOf(0);
      add(QLatin1Char('%') + EscapeLike(HomeCallOf(Call)) + QLatin1Char('%'));
      break;
    case cmtAtBegin:
      filter.FilterStr = LikeOf(0);
      add(EscapeLike(Call) + QLatin1Char('%'));
      break;
    case cmtUseMask:
      filter.FilterStr = LikeOf(0);
      add(QLatin1Char('%') + EscapeLike(Call) + QLatin1Char('%'));
      break;
  }
  return filter;
}

QStringList ColumnSortFields(const QString& FieldName)
{
  const QStringList dateTime = {QStringLiteral("DateQSO"), QStringLiteral("TimeQSO")};
  if (dateTime.contains(FieldName)) {
    return dateTime;
  }
  return QStringList{FieldName} + dateTime;
}

namespace {

bool IsOrderBy(const QString& Tail)
{
  return Tail.trimmed().startsWith(QStringLiteral("ORDER"), Qt::CaseInsensitive);
}

void AppendParams(std::vector<TFilterParamData>& Target, const std::vector<TFilterParamData>& Source)
{
  Target.insert(Target.end(), Source.begin(), Source.end());
}

// The main filter belongs to the log open in the module, so it is used only when that same log is
// queried, letter case aside, and its text is not blank.
bool UsesActiveFilter(const TLogDataModule& Module, const QString& LogName, bool UseFilter)
{
  return UseFilter && !Module.LogName().isEmpty() && Module.LogName().compare(LogName, Qt::CaseInsensitive) == 0 &&
         !Module.Filter.MainFilter.FilterStr.trimmed().isEmpty();
}

// The date period's condition after "AND" and its values.
TFilterData PeriodCondition(const TDatePeriod* Period)
{
  TFilterData period;
  if (Period == nullptr) {
    return period;
  }
  period.FilterStr = Period->AddDatePeriodSQL(QStringLiteral("AND"), QString());
  // Values are created only along with a condition, so that none is left without a parameter in
  // the text.
  if (!period.FilterStr.isEmpty()) {
    period.CreateFilterParamDataFromDatePeriod(Period->UseFrom(), Period->FromDate(), Period->UseTo(),
                                               Period->ToDate());
  }
  return period;
}

}  // namespace

TLogSelectSQL BuildLogSelectSQL(const TLogDataModule& Module, const QString& LogName, const QString& Call,
                                const QString& Tail, bool UseFilter, const TDatePeriod* Period, TCallMaskType Kind)
{
  const TFilterData call = GetCallMaskCondition(Call, Kind);
  TLogSelectSQL select;
  if (UsesActiveFilter(Module, LogName, UseFilter)) {
    const TFilterData& main = Module.Filter.MainFilter;
    select.CommandText = Module.SelectString + QStringLiteral(" WHERE ") + main.FilterStr;
    if (!call.FilterStr.isEmpty()) {
      select.CommandText += QStringLiteral(" AND ") + call.FilterStr;
    }
    select.CommandText += Tail;
    AppendParams(select.Params, main.Params);
    AppendParams(select.Params, call.Params);
    return select;
  }
  select.CommandText = LogSelectString(LogName);
  // The period's text is made to follow an "AND", so it is added only where the call's condition
  // stands before it.
  if (!call.FilterStr.isEmpty()) {
    const TFilterData period = PeriodCondition(Period);
    // An ORDER BY ends the statement: the period's condition goes before it.
    const bool periodFirst = IsOrderBy(Tail);
    select.CommandText += QStringLiteral(" WHERE ") + call.FilterStr;
    // Tail " ORDER BY DateQSO" comes last, after the period; a Tail that carries on the condition
    // comes straight after the call, before the period. Tail is appended as it is, so it must
    // bring its own leading space.
    select.CommandText += periodFirst ? period.FilterStr + Tail : Tail + period.FilterStr;
    AppendParams(select.Params, call.Params);
    AppendParams(select.Params, period.Params);
  } else if (!Tail.isEmpty()) {
    select.CommandText += IsOrderBy(Tail) ? Tail : QStringLiteral(" WHERE ") + Tail;
  }
  return select;
}

TSqlStatement PrepareLogSelect(TSqlConnection& Connection, const TLogSelectSQL& Select)
{
  TSqlStatement statement = Connection.Prepare(Select.CommandText);
  // The values are wrapped in a filter because BindFilterParams takes a whole TLogFilter; only the
  // main part is filled.
  TLogFilter values;
  values.MainFilter.Params = Select.Params;
  BindFilterParams(statement, values);
  return statement;
}

namespace {

// The keys of the QSOs of Rows' table whose field matches, ascending.
std::vector<qint64> MatchingKeys(TLogRows& Rows, const QString& FieldName, const QString& Text, bool BeginsWith)
{
  const bool isText = GetFieldTagDataType(FieldName) == ftString || GetFieldTagDataType(FieldName) == ftMemo;
  QString sql = QStringLiteral("SELECT KeyField FROM ") + QuoteSqlName(Rows.Table()) + QStringLiteral(" WHERE ") +
                QuoteSqlName(FieldName);
  if (BeginsWith) {
    sql += QStringLiteral(" LIKE :FindText ESCAPE '\\'");
  } else {
    // Numbers and dates compare as numbers (the column's affinity), texts
    // without letter case as the old engine did.
    sql += isText ? QStringLiteral(" = :FindText COLLATE NOCASE") : QStringLiteral(" = :FindText");
  }
  TSqlStatement statement = Rows.Connection()->Prepare(sql);
  // Only the LIKE form needs escaping and the closing "%"; the equality has no wildcards and takes
  // Text unchanged.
  statement.Bind(QStringLiteral(":FindText"), BeginsWith ? EscapeLike(Text) + QLatin1Char('%') : Text);
  std::vector<qint64> keys;
  while (statement.Step()) {
    keys.push_back(statement.ColumnInt64(0));
  }
  // The query sets no order, and the caller's binary search needs ascending keys.
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

int FindRowInLogRows(TLogRows& Rows, const QString& FieldName, const QString& Text, bool BeginsWith, int From,
                     bool Forward)
{
  // The empty view has to leave here: the clamp below would otherwise get an upper bound of -1,
  // under its lower bound 0.
  if (!Rows.IsOpen() || GetFieldTagIndex(FieldName) < 0 || Rows.RecordCount() == 0) {
    return -1;
  }
  std::vector<qint64> keys;
  try {
    keys = MatchingKeys(Rows, FieldName, Text, BeginsWith);
  } catch (const TSqlError&) {
    return -1;
  }
  if (keys.empty()) {
    return -1;
  }
  const int step = Forward ? 1 : -1;
  // Walks the view in its own order and stops at the nearest hit, testing each key against the
  // sorted list. A start outside the view is pulled to its first or last row.
  for (int row = std::clamp(From, 0, Rows.RecordCount() - 1); row >= 0 && row < Rows.RecordCount(); row += step) {
    if (std::binary_search(keys.begin(), keys.end(), Rows.KeyAt(row))) {
      return row;
    }
  }
  return -1;
}

namespace {

bool FindAndMove(TLogDataModule& Module, const QString& FieldName, const QString& Text, bool BeginsWith, int From,
                 bool Forward)
{
  // FindRowInLogRows would clamp such a start. With 10 rows and the cursor on row 9, the next
  // search starts at 10 and must fail here, or it would test row 9 again and could report the
  // current QSO as the next one.
  if (From < 0 || From >= Module.RecordCount()) {
    return false;
  }
  const int row = FindRowInLogRows(Module.Rows, FieldName, Text, BeginsWith, From, Forward);
  return row >= 0 && Module.MoveTo(row);
}

}  // namespace

bool FindFirstInDataSet(TLogDataModule& Module, const QString& FieldName, const QString& Text, bool BeginsWith)
{
  return FindAndMove(Module, FieldName, Text, BeginsWith, 0, true);
}

bool FindNextInDataSet(TLogDataModule& Module, const QString& FieldName, const QString& Text, bool BeginsWith)
{
  // Starting one past the current row keeps the current QSO from being found again.
  return FindAndMove(Module, FieldName, Text, BeginsWith, Module.RecNo() + 1, true);
}

bool FindPriorInDataSet(TLogDataModule& Module, const QString& FieldName, const QString& Text, bool BeginsWith)
{
  // Without a current QSO the search starts at the last one.
  const int from = Module.RecNo() < 0 ? Module.RecordCount() - 1 : Module.RecNo() - 1;
  return FindAndMove(Module, FieldName, Text, BeginsWith, from, false);
}

bool DataSetHasField(TLogRows& Rows, const QString& Name)
{
  if (!Rows.IsOpen()) {
    return false;
  }
  return Rows.Connection()->ColumnNames(Rows.Table()).contains(Name, Qt::CaseSensitive);
}

// The cases may leave the range on purpose; the final clamp corrects them. With 10 rows, a page
// down of 5 from row 8 gives 13 and ends at 9.
int ScrollTargetRow(int Current, int Count, int PageRows, TScrollCode Code, int ScrollPos)
{
  if (Count <= 0) {
    return -1;
  }
  int target = Current;
  switch (Code) {
    case scLineUp:
      target = Current - 1;
      break;
    case scLineDown:
      target = Current + 1;
      break;
    case scPageUp:
      target = Current - PageRows;
      break;
    case scPageDown:
      target = Current + PageRows;
      break;
    case scTrack:
      target = ScrollPos;
      break;
    case scTop:
      target = 0;
      break;
    case scBottom:
      target = Count - 1;
      break;
    case scPosition:
    case scEndScroll:
      break;
  }
  return std::clamp(target, 0, Count - 1);
}
