#include "contest/AwardCrosstab.h"

#include "platform/SqliteDatabase.h"

#include <QFileInfo>
#include <QRegularExpression>

const std::array<const char*, 6> QSLSentColumns = {"QSLS", "LoTWS", "eQSLS", "ClublogS", "HamlogS", "QSLRequest"};
const std::array<const char*, 16> QSLReceivedColumns = {
    "QSLR",   "LoTWR",  "eQSLR",  "ClublogR", "HamlogR", "QSOVerified", "User11", "User12",
    "User13", "User14", "User15", "User16",   "User17",  "User18",      "User19", "User20"};

const QString AwardsSchema = QStringLiteral("Awards");

namespace {

const std::array<const char*, 6> SentMarks = {"P", "L", "E", "C", "H", "R"};
const std::array<const char*, 16> ReceivedMarks = {"P",   "L",   "E",   "C",   "H",   "V",   "U11", "U12",
                                                   "U13", "U14", "U15", "U16", "U17", "U18", "U19", "U20"};

template <size_t N>
std::array<bool, N> AllWhenNone(const std::array<bool, N>& Flags)
{
  for (bool flag : Flags) {
    if (flag) {
      return Flags;
    }
  }
  std::array<bool, N> all;
  all.fill(true);
  return all;
}

// A flag column's sum over the group; zero (not NULL) where every row is NULL.
QString SumOf(const char* Column)
{
  return QStringLiteral("ifnull(sum(L.%1),0)").arg(QLatin1String(Column));
}

template <size_t N>
QStringList ChosenSums(const std::array<const char*, N>& Columns, const std::array<bool, N>& Chosen)
{
  QStringList sums;
  for (size_t i = 0; i < N; ++i) {
    if (Chosen[i]) {
      sums << SumOf(Columns[i]);
    }
  }
  return sums;
}

template <size_t N>
QStringList ChosenColumns(const std::array<const char*, N>& Columns, const std::array<bool, N>& Chosen,
                          const QString& Prefix, const QString& Suffix)
{
  QStringList list;
  for (size_t i = 0; i < N; ++i) {
    if (Chosen[i]) {
      list << Prefix + QLatin1String(Columns[i]) + Suffix;
    }
  }
  return list;
}

bool IsNonZero(const QString& Number)
{
  return Number.trimmed().toLongLong() != 0;
}

// The marks of the chosen methods whose sums in Part (joined by "_") are not
// zero, run together.
template <size_t N>
QString MarksOf(const QString& Part, const std::array<bool, N>& Chosen, const std::array<const char*, N>& Marks)
{
  const QStringList sums = Part.split(QLatin1Char('_'));
  QString marks;
  for (size_t i = 0; i < N && int(i) < sums.size(); ++i) {
    if (Chosen[i] && IsNonZero(sums[int(i)])) {
      marks += QLatin1String(Marks[i]);
    }
  }
  return marks;
}

QStringList QSLColumns()
{
  QStringList columns;
  for (const char* column : QSLSentColumns) {
    columns << QLatin1String(column);
  }
  for (const char* column : QSLReceivedColumns) {
    columns << QLatin1String(column);
  }
  return columns;
}

QStringList LogColumnList(const QStringList& Keys)
{
  return QStringList(Keys) << QStringLiteral("BandADIF") << QStringLiteral("Mode") << QStringLiteral("Call")
                           << QSLColumns();
}

QString UnionOfLogs(const QStringList& Logs, const QStringList& Columns, const QString& Condition,
                    const TDatePeriod& Period)
{
  const QString columns = Columns.join(QLatin1Char(','));
  QStringList selects;
  for (int i = 0; i < Logs.size(); ++i) {
    selects << QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + QuoteSqlName(Logs[i]) +
                   QStringLiteral(" WHERE ") + Condition +
                   Period.AddDatePeriodSQL(QStringLiteral("AND"), QString::number(i));
  }
  // Every QSO counts: a plain UNION would fold QSOs with equal values.
  return selects.join(QStringLiteral(" UNION ALL "));
}

}  // namespace

QString BuildTransformHead(const TQSLChoice& Choice, TCrosstabKind Kind)
{
  const auto sent = AllWhenNone(Choice.Sent);
  const auto received = AllWhenNone(Choice.Received);
  const QString slash = QStringLiteral("||'/'||");
  switch (Kind) {
    case ckDetail: {
      const QString under = QStringLiteral("||'_'||");
      // Every method, whatever is chosen: the reader picks the chosen ones.
      return ChosenSums(QSLSentColumns, AllWhenNone(std::array<bool, 6>{})).join(under) + slash +
             ChosenSums(QSLReceivedColumns, AllWhenNone(std::array<bool, 16>{})).join(under);
    }
    case ckCounts:
      return QStringLiteral("ifnull(sum(L.Call<>''),0)") + slash + QStringLiteral("ifnull(sum(L.Call<>'' AND (") +
             ChosenColumns(QSLReceivedColumns, received, QStringLiteral("L."), QStringLiteral("<>0"))
                 .join(QStringLiteral(" OR ")) +
             QStringLiteral(")),0)");
    case ckChosenSums:
      return QLatin1Char('(') + ChosenSums(QSLSentColumns, sent).join(QLatin1Char('+')) + QLatin1Char(')') + slash +
             QLatin1Char('(') + ChosenSums(QSLReceivedColumns, received).join(QLatin1Char('+')) + QLatin1Char(')');
  }
  return QString();
}

TCfmWkd GetCfmWkd(const QString& CellValue, bool Detail, const TQSLChoice& Choice)
{
  TCfmWkd result;
  const int slash = CellValue.indexOf(QLatin1Char('/'));
  if (CellValue.trimmed().isEmpty() || slash < 0) {
    return result;
  }
  const QString sentPart = CellValue.left(slash);
  const QString receivedPart = CellValue.mid(slash + 1);
  if (!Detail) {
    if (IsNonZero(receivedPart)) {
      return {cwCfm, QStringLiteral("Cfm")};
    }
    if (IsNonZero(sentPart)) {
      return {cwSnt, QStringLiteral("Snt")};
    }
    return {cwWkd, QStringLiteral("Wkd")};
  }
  const QString received = MarksOf(receivedPart, Choice.Received, ReceivedMarks);
  if (!received.isEmpty()) {
    return {cwCfm, received};
  }
  const QString sent = MarksOf(sentPart, Choice.Sent, SentMarks);
  if (!sent.isEmpty()) {
    return {cwSnt, sent};
  }
  return {cwWkd, QStringLiteral("Wkd")};
}

QString GetConfirmedCondition(const TQSLChoice& Choice)
{
  const QStringList conditions = ChosenColumns(QSLReceivedColumns, Choice.Received, QString(), QStringLiteral("<>0"));
  if (conditions.isEmpty()) {
    return QString();
  }
  return QStringLiteral(" AND (") + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QStringList GetCheckedSQLList(const QStringList& Items, const QVector<bool>& Checked)
{
  QStringList checked;
  for (int i = 0; i < Items.size(); ++i) {
    if (i < Checked.size() && Checked[i]) {
      checked << Items[i];
    }
  }
  return checked.isEmpty() ? Items : checked;
}

QString LiteralDatePeriodSQL(const TDatePeriod& Period)
{
  return Period.AddDatePeriodSQL(QStringLiteral("AND"), QString())
      .replace(QStringLiteral(":BeginDateQSO"), QString::number(Period.FromDate(), 'g', 17))
      .replace(QStringLiteral(":EndDateQSO"), QString::number(Period.ToDate(), 'g', 17));
}

QString BoundInList(TCrosstabQuery& Query, const QString& Column, const QString& Prefix, const QStringList& Values)
{
  QStringList names;
  for (int i = 0; i < Values.size(); ++i) {
    const QString name = QLatin1Char(':') + Prefix + QString::number(i);
    Query.Binds.insert(name, Values[i]);
    names << name;
  }
  return Column + QStringLiteral(" IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString LogUnionSource(const QStringList& Logs, const QStringList& Keys, const QString& Condition,
                       const TDatePeriod& Period)
{
  return QLatin1Char('(') + UnionOfLogs(Logs, LogColumnList(Keys), Condition, Period) + QStringLiteral(") AS L ");
}

QString GroupedLogSource(const QStringList& Logs, const QStringList& Keys, const QStringList& KeyNames,
                         const QString& Condition, const TDatePeriod& Period, const QStringList& Groups,
                         const QStringList& Sums)
{
  const QStringList summed = Sums.isEmpty() ? QSLColumns() : Sums;
  QStringList sums;
  for (const QString& column : summed) {
    sums << QStringLiteral("sum(%1) AS %1").arg(column);
  }
  const QString group = (KeyNames + Groups).join(QLatin1Char(','));
  return QStringLiteral("(SELECT ") + group + QLatin1Char(',') + sums.join(QLatin1Char(',')) +
         QStringLiteral(" FROM (") + UnionOfLogs(Logs, Keys + Groups + summed, Condition, Period) +
         QStringLiteral(") GROUP BY ") + group + QStringLiteral(") AS L ");
}

QStringList HeadSumColumns(const TQSLChoice& Choice, TCrosstabKind Kind)
{
  if (Kind == ckDetail) {
    return QSLColumns();
  }
  return ChosenColumns(QSLSentColumns, AllWhenNone(Choice.Sent), QString(), QString()) +
         ChosenColumns(QSLReceivedColumns, AllWhenNone(Choice.Received), QString(), QString());
}

TCrosstab RunCrosstab(TSqlConnection& Connection, const TCrosstabQuery& Query, const QStringList& Columns)
{
  const QString sql = QStringLiteral("SELECT ") + Query.Select + QStringLiteral(", ") + Query.Pivot +
                      QStringLiteral(" AS CrosstabPivot, ") + Query.Head + QStringLiteral(" AS CrosstabCell FROM ") +
                      Query.From + QStringLiteral(" GROUP BY ") + Query.GroupBy + QStringLiteral(", ") + Query.Pivot +
                      Query.OrderBy;
  // The group sort of a large log runs on helper threads.
  Connection.Execute(QStringLiteral("PRAGMA threads=4"));
  TSqlStatement statement = Connection.Prepare(sql);
  for (auto bind = Query.Binds.cbegin(); bind != Query.Binds.cend(); ++bind) {
    statement.Bind(bind.key(), bind.value());
  }
  for (int i = 0; i < Query.LogCount; ++i) {
    Query.Period.SetDatePeriodParameters(statement, QString::number(i));
  }
  TCrosstab result;
  result.KeyColumns = Query.KeyColumns;
  result.Columns = Columns;
  QHash<QString, int> columnOf;
  for (int i = 0; i < Columns.size(); ++i) {
    columnOf.insert(Columns[i], i);
  }
  QHash<QStringList, int> rowOf;
  const int keyCount = Query.KeyColumns.size();
  while (statement.Step()) {
    QStringList keys;
    for (int k = 0; k < keyCount; ++k) {
      keys << statement.ColumnText(k);
    }
    auto row = rowOf.find(keys);
    if (row == rowOf.end()) {
      row = rowOf.insert(keys, result.Keys.size());
      result.Keys << keys;
      result.Cells << QStringList(QVector<QString>(Columns.size()));
    }
    if (statement.IsNull(keyCount)) {
      continue;  // a reference no QSO matches
    }
    const auto column = columnOf.constFind(statement.ColumnText(keyCount));
    if (column != columnOf.cend()) {
      result.Cells[row.value()][column.value()] = statement.ColumnText(keyCount + 1);
    }
  }
  return result;
}

TAttachedAwards::TAttachedAwards(TSqlConnection& Connection, const QString& AwardsBaseFile) : FConnection(Connection)
{
  // ATTACH would make a missing file; an award database is never made here.
  if (!QFileInfo(AwardsBaseFile).isFile()) {
    throw TSqlError(QStringLiteral("Award database not found: %1").arg(AwardsBaseFile), 14);
  }
  TSqlStatement attach = Connection.Prepare(QStringLiteral("ATTACH DATABASE ? AS ") + QuoteSqlName(AwardsSchema));
  attach.Bind(1, AwardsBaseFile);
  attach.Execute();
}

TAttachedAwards::~TAttachedAwards()
{
  try {
    FConnection.Execute(QStringLiteral("DETACH DATABASE ") + QuoteSqlName(AwardsSchema));
  } catch (const TSqlError&) {
    // A statement still open on the award database keeps it attached until
    // the connection closes; nothing is lost.
  }
}

TAwardDefinition ReadAwardDefinition(TSqlConnection& Connection, const QString& Award, const QString& Schema)
{
  TSqlStatement select = Connection.Prepare(
      QStringLiteral("SELECT FirstField, SecondField, ThridField, FirstFieldVisible, SecondFieldVisible FROM ") +
      QuoteSqlName(Schema) + QStringLiteral(".AwardsList WHERE AwardName = ?"));
  select.Bind(1, Award);
  TAwardDefinition definition;
  definition.AwardName = Award;
  if (select.Step()) {
    definition.FirstField = select.ColumnText(0);
    definition.SecondField = select.ColumnText(1);
    definition.ThridField = select.ColumnText(2);
    definition.FirstFieldVisible = select.ColumnInt64(3) != 0;
    definition.SecondFieldVisible = select.ColumnInt64(4) != 0;
  }
  return definition;
}

namespace {

const QStringList CriteriaColumns = {QStringLiteral("FirstCriteria"), QStringLiteral("SecondCriteria"),
                                     QStringLiteral("ThridCriteria")};

QString AwardTable(const QString& Award)
{
  return QuoteSqlName(AwardsSchema) + QLatin1Char('.') + QuoteSqlName(Award);
}

// The log value a criterion is matched on: a locator award counts squares
// (four characters) or fields (two).
QString KeyExpression(const QString& Field, bool BigWWLoc)
{
  if (Field == QLatin1String("WWLoc")) {
    return QStringLiteral("substr(WWLoc,1,%1) AS WWLoc").arg(BigWWLoc ? 2 : 4);
  }
  return QuoteSqlName(Field);
}

// Zones stored as text ("01") match the numeric zones of the log. Texts
// match in any letter case: an award made from the country file's own
// spelling ("FO/c") counts the log's upper-case main prefix ("FO/C").
QString JoinCondition(const QString& Field, const QString& Criteria)
{
  const QString log = QStringLiteral("L.") + QuoteSqlName(Field);
  const QString criteria = QStringLiteral("D.") + Criteria;
  if (Field == QLatin1String("WAZ") || Field == QLatin1String("ITU")) {
    return log + QStringLiteral(" = CAST(") + criteria + QStringLiteral(" AS INTEGER)");
  }
  return log + QStringLiteral(" = ") + criteria + QStringLiteral(" COLLATE NOCASE");
}

void AddOrder(QString& OrderBy, const QString& Expression)
{
  OrderBy += (OrderBy.isEmpty() ? QStringLiteral(" ORDER BY ") : QStringLiteral(",")) + Expression;
}

}  // namespace

bool HasAwardCriteriaRows(TSqlConnection& Connection, const QString& Award)
{
  return Connection.QueryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + AwardTable(Award) + QLatin1Char(')'))
             .toLongLong() != 0;
}

int AwardVisibleCriteria(const TAwardDefinition& Award)
{
  if (!Award.ThridField.isEmpty()) {
    return Award.SecondFieldVisible ? (Award.FirstFieldVisible ? 3 : 2) : 1;
  }
  if (!Award.SecondField.isEmpty()) {
    return Award.FirstFieldVisible ? 2 : 1;
  }
  return 1;
}

TCrosstab OpenAwardCrosstab(TSqlConnection& Connection, const TAwardDefinition& Award, const TAwardFilter& Filter,
                            bool ByBands)
{
  QStringList fields = {Award.FirstField, Award.SecondField, Award.ThridField};
  while (!fields.isEmpty() && fields.last().isEmpty()) {
    fields.removeLast();
  }
  const bool bigWWLoc = !fields.isEmpty() && fields[0] == QLatin1String("BigWWLoc");
  if (bigWWLoc) {
    fields[0] = QStringLiteral("WWLoc");
  }
  const bool freeMode = !HasAwardCriteriaRows(Connection, Award.AwardName);

  TCrosstabQuery query;
  query.KeyColumns = fields;
  query.Period = Filter.Period;
  query.LogCount = Filter.Logs.size();
  const TCrosstabKind kind = Filter.ShowMethod ? ckDetail : ckChosenSums;
  query.Head = BuildTransformHead(Filter.Methods, kind);

  QStringList select, group, joins, keys, keyNames;
  QString orderBy, notWorked;
  QString condition;
  for (int level = 0; level < fields.size(); ++level) {
    const QString log = QStringLiteral("L.") + QuoteSqlName(fields[level]);
    const QString key = freeMode ? log : QStringLiteral("D.") + CriteriaColumns[level];
    select << key + QStringLiteral(" AS ") + QuoteSqlName(fields[level]);
    group << key;
    keys << KeyExpression(fields[level], bigWWLoc && level == 0);
    keyNames << QuoteSqlName(fields[level]);
    if (freeMode) {
      condition += QuoteSqlName(fields[level]) + QStringLiteral("<>'' AND ");
      if (level > 0 || Award.FirstFieldVisible) {
        AddOrder(orderBy, key);
      }
      continue;
    }
    joins << JoinCondition(fields[level], CriteriaColumns[level]);
    notWorked = QStringLiteral(" WHERE ") + log + QStringLiteral(" IS NULL");
    const bool ordered = level == 2 || (level == 1 && Filter.SortItem <= 1) ||
                         (level == 0 && Filter.SortItem == 0 && Award.FirstFieldVisible);
    if (ordered) {
      AddOrder(orderBy, key);
    }
  }
  condition += BoundInList(query, QStringLiteral("Mode"), QStringLiteral("mode"), Filter.Modes) +
               QStringLiteral(" AND ") +
               BoundInList(query, QStringLiteral("BandADIF"), QStringLiteral("band"), Filter.Bands);
  if (!Filter.Operators.isEmpty()) {
    condition += QStringLiteral(" AND ") +
                 BoundInList(query, QStringLiteral("Operator"), QStringLiteral("op"), Filter.Operators);
  }
  if (!Filter.Propagation.isEmpty()) {
    condition += QStringLiteral(" AND ") +
                 BoundInList(query, QStringLiteral("PropagationMode"), QStringLiteral("prop"), Filter.Propagation);
  }
  if (!Filter.Continents.isEmpty()) {
    condition += QStringLiteral(" AND ") +
                 BoundInList(query, QStringLiteral("Continent"), QStringLiteral("cont"), Filter.Continents);
  }
  if (Filter.OnlyCfm) {
    condition += GetConfirmedCondition(Filter.Methods);
  }
  // The QSOs are summed per key, band and mode first, so the join with the
  // award's references works on a few thousand rows, not on every QSO.
  query.Pivot = ByBands ? QStringLiteral("L.BandADIF") : QStringLiteral("L.Mode");
  const QString pivotColumn = ByBands ? QStringLiteral("BandADIF") : QStringLiteral("Mode");
  query.From = GroupedLogSource(Filter.Logs, keys, keyNames, condition, Filter.Period, {pivotColumn},
                                HeadSumColumns(Filter.Methods, kind));
  if (!freeMode) {
    const bool onlyWorked = Filter.OnlyWkdCfm || Filter.OnlyCfm || Filter.OnlyNotCfm || Filter.OnlyNotCfmAtAll;
    query.From += (onlyWorked ? QStringLiteral("INNER JOIN ") : QStringLiteral("RIGHT JOIN ")) +
                  AwardTable(Award.AwardName) + QStringLiteral(" AS D ON ") + joins.join(QStringLiteral(" AND "));
    if (Filter.OnlyNotWkd) {
      query.From += notWorked;
    }
  }
  query.Select = select.join(QStringLiteral(", "));
  query.GroupBy = group.join(QStringLiteral(", "));
  query.OrderBy = orderBy;
  return RunCrosstab(Connection, query, ByBands ? Filter.Bands : Filter.Modes);
}

QStringList DistinctLogValues(TSqlConnection& Connection, const QStringList& Logs, const QString& Column)
{
  const QString column = QuoteSqlName(Column);
  QStringList selects;
  for (const QString& log : Logs) {
    selects << QStringLiteral("SELECT %1 AS V, min(Freq) AS F FROM %2 WHERE %1<>'' GROUP BY %1")
                   .arg(column, QuoteSqlName(log));
  }
  if (selects.isEmpty()) {
    return {};
  }
  TSqlStatement select =
      Connection.Prepare(QStringLiteral("SELECT V FROM (") + selects.join(QStringLiteral(" UNION ALL ")) +
                         QStringLiteral(") GROUP BY V ORDER BY min(F), V"));
  QStringList values;
  while (select.Step()) {
    values << select.ColumnText(0);
  }
  return values;
}

TCrosstab LogCountsCrosstab(TSqlConnection& Connection, const TLogCountsChoice& Choice, const QString& Key,
                            const QString& Pivot, const QStringList& Columns)
{
  TCrosstabQuery query;
  const QString key = QStringLiteral("L.") + QuoteSqlName(Key);
  query.KeyColumns = {Key};
  query.Select = key + QStringLiteral(" AS ") + QuoteSqlName(Key);
  query.GroupBy = key;
  query.OrderBy = QStringLiteral(" ORDER BY ") + key;
  query.Pivot = QStringLiteral("L.") + QuoteSqlName(Pivot);
  query.Head = BuildTransformHead(Choice.Confirmed, ckCounts);
  query.Period = Choice.Period;
  query.LogCount = Choice.Logs.size();
  const QString condition = BoundInList(query, QStringLiteral("BandADIF"), QStringLiteral("band"), Choice.Bands) +
                            QStringLiteral(" AND ") +
                            BoundInList(query, QStringLiteral("Mode"), QStringLiteral("mode"), Choice.Modes);
  // Only the columns the counts read reach the sort.
  QStringList columns = QStringList{QuoteSqlName(Key), QuoteSqlName(Pivot), QStringLiteral("Call")} +
                        ChosenColumns(QSLReceivedColumns, AllWhenNone(Choice.Confirmed.Received), QString(), QString());
  columns.removeDuplicates();  // the key may be the call itself
  query.From =
      QLatin1Char('(') + UnionOfLogs(Choice.Logs, columns, condition, Choice.Period) + QStringLiteral(") AS L ");
  return RunCrosstab(Connection, query, Columns);
}

namespace {

qint64 LenientNumber(const QString& Text)
{
  static const QRegularExpression number(QStringLiteral("^\\s*(-?\\d+)"));
  const QRegularExpressionMatch match = number.match(Text);
  return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

}  // namespace

TWkdCfmCount ReadCountsCell(const QString& Cell)
{
  const int slash = Cell.indexOf(QLatin1Char('/'));
  if (slash < 0) {
    return {LenientNumber(Cell), 0};
  }
  return {LenientNumber(Cell.left(slash)), LenientNumber(Cell.mid(slash + 1))};
}
