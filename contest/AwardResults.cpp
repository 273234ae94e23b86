#include "contest/AwardResults.h"

#include "Utils/HintText.h"
#include "Utils/StringUtils.h"
#include "logstore/FieldTags.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"

#include <QRegularExpression>

namespace {

bool IsNonZero(const QString& Number)
{
  return Number.trimmed().toLongLong() != 0;
}

QStringList Zeros(int Count)
{
  return QStringList(QVector<QString>(Count, QStringLiteral("0")));
}

}  // namespace

QString MergeCfmWkdPart(const QString& Merged, const QString& New, bool Received, bool Detail)
{
  if (!Detail) {
    return IsNonZero(New) ? QStringLiteral("1") : Merged;
  }
  const int count = Received ? int(QSLReceivedColumns.size()) : int(QSLSentColumns.size());
  QStringList merged = Merged.isEmpty() ? Zeros(count) : Merged.split(QLatin1Char('_'));
  const QStringList numbers = New.split(QLatin1Char('_'));
  for (int i = 0; i < merged.size() && i < numbers.size(); ++i) {
    if (IsNonZero(numbers[i])) {
      merged[i] = numbers[i].trimmed();
    }
  }
  return merged.join(QLatin1Char('_'));
}

TCrosstab GroupModeColumns(const TCrosstab& Table, const QStringList& Groups, const TNameLookup& GroupOf, bool Detail)
{
  TCrosstab grouped;
  grouped.KeyColumns = Table.KeyColumns;
  grouped.Columns = Groups;
  grouped.Keys = Table.Keys;
  QVector<int> groupOfColumn;
  for (const QString& mode : Table.Columns) {
    groupOfColumn << Groups.indexOf(GroupOf(mode));
  }
  for (const QStringList& cells : Table.Cells) {
    QStringList merged(QVector<QString>(Groups.size()));
    for (int column = 0; column < cells.size(); ++column) {
      const int group = groupOfColumn[column];
      if (group < 0 || cells[column].isEmpty()) {
        continue;
      }
      QString& cell = merged[group];
      if (cell.isEmpty()) {
        cell = cells[column];
        continue;
      }
      const QStringList old = cell.split(QLatin1Char('/'));
      const QStringList add = cells[column].split(QLatin1Char('/'));
      cell = MergeCfmWkdPart(old.value(0), add.value(0), false, Detail) + QLatin1Char('/') +
             MergeCfmWkdPart(old.value(1), add.value(1), true, Detail);
    }
    grouped.Cells << merged;
  }
  return grouped;
}

QString CriteriaContinent(const QString& Field, const QString& Value)
{
  TCountryData data;
  ClearCountryData(data);
  // The tables spell main prefixes and codes in upper case.
  if (Field == QLatin1String("Country")) {
    GetCountryDataByMainPrefix(Value.toUpper(), data);
  } else if (Field == QLatin1String("P150C")) {
    GetCountryDataByP150C(Value.toUpper(), data);
  } else if (Field == QLatin1String("Call")) {
    static const QRegularExpression leading(QStringLiteral("^[A-Z0-9]+"));
    const QString prefix = leading.match(Value.toUpper()).captured(0);
    if (prefix.isEmpty()) {
      return QString();
    }
    GetCountryDataForCall(prefix, TodayDayNumber(), data);
  }
  return data.Continent;
}

namespace {

bool SkipResultRow(const TCrosstab& Table, int Row, const TAwardShowChoice& Choice)
{
  if (!Choice.Continents.isEmpty() && Choice.ContinentOf && !Table.Keys[Row].isEmpty()) {
    const QString continent = Choice.ContinentOf(Table.Keys[Row].first());
    if (!continent.isEmpty() && !Choice.Continents.contains(continent)) {
      return true;
    }
  }
  if (Choice.OnlyNotCfmAtAll) {
    for (const QString& cell : Table.Cells[Row]) {
      if (GetCfmWkd(cell, Choice.Detail, Choice.Methods).CfmWkdType == cwCfm) {
        return true;
      }
    }
  }
  return false;
}

void BlankConfirmedCells(QStringList& Cells, const TAwardShowChoice& Choice)
{
  for (QString& cell : Cells) {
    if (GetCfmWkd(cell, Choice.Detail, Choice.Methods).CfmWkdType == cwCfm) {
      cell.clear();
    }
  }
}

}  // namespace

TCrosstab ShownAwardRows(const TCrosstab& Table, const TAwardShowChoice& Choice)
{
  TCrosstab shown;
  shown.KeyColumns = Table.KeyColumns;
  shown.Columns = Table.Columns;
  for (int row = 0; row < Table.Keys.size(); ++row) {
    if (SkipResultRow(Table, row, Choice)) {
      continue;
    }
    QStringList cells = Table.Cells[row];
    if (Choice.OnlyNotCfm) {
      BlankConfirmedCells(cells, Choice);
    }
    shown.Keys << Table.Keys[row];
    shown.Cells << cells;
  }
  return shown;
}

TAwardTotals AwardTotals(const TCrosstab& Table, bool Detail, const TQSLChoice& Methods)
{
  TAwardTotals totals;
  totals.Worked.resize(Table.Columns.size());
  totals.Confirmed.resize(Table.Columns.size());
  for (const QStringList& cells : Table.Cells) {
    bool worked = false;
    bool confirmed = false;
    for (int column = 0; column < cells.size(); ++column) {
      const TCfmWkdType type = GetCfmWkd(cells[column], Detail, Methods).CfmWkdType;
      if (type == cwNone) {
        continue;
      }
      worked = true;
      ++totals.Worked[column];
      if (type == cwCfm) {
        confirmed = true;
        ++totals.Confirmed[column];
      }
    }
    totals.WorkedReferences += worked;
    totals.ConfirmedReferences += confirmed;
  }
  return totals;
}

QString WkdCfmLabelText(const TAwardFilter& Filter, int Rows, const TAwardTotals& Totals)
{
  if (Filter.OnlyCfm) {
    return QString::number(Rows) + QStringLiteral(" Cfm");
  }
  if (Filter.OnlyNotCfm) {
    return QString::number(Rows) + QStringLiteral("not Cfm");
  }
  if (Filter.OnlyNotWkd) {
    return QString::number(Rows) + QStringLiteral(" not Wkd");
  }
  if (Filter.OnlyNotCfmAtAll) {
    return QString::number(Totals.WorkedReferences) + QStringLiteral(" not Cfm at all");
  }
  return QStringLiteral("%1/%2/%3").arg(Rows).arg(Totals.WorkedReferences).arg(Totals.ConfirmedReferences);
}

namespace {

QString Quoted(const QStringList& Values)
{
  return StringsToQuotedCommaText(Values);
}

// The log value a criterion level is matched on, and its literals; texts in
// any letter case, as the award table joins them.
QString LevelCondition(const QString& Field, bool BigWWLoc, const QStringList& Values)
{
  QString column = QuoteSqlName(Field) + QStringLiteral(" COLLATE NOCASE");
  QString values = Quoted(Values);
  if (Field == QLatin1String("WWLoc")) {
    column = QStringLiteral("substr(WWLoc,1,%1) COLLATE NOCASE").arg(BigWWLoc ? 2 : 4);
  } else if (Field == QLatin1String("WAZ") || Field == QLatin1String("ITU")) {
    column = QuoteSqlName(Field);
    QStringList numbers;
    for (const QString& value : Values) {
      numbers << QString::number(value.toInt());
    }
    values = numbers.join(QLatin1Char(','));
  }
  return column + QStringLiteral(" IN (") + values + QLatin1Char(')');
}

}  // namespace

QString AwardCellStatement(const TAwardDefinition& Award, const QVector<QStringList>& KeyRows,
                           const TAwardFilter& Filter, bool ByBands, const QStringList& Column)
{
  const QStringList fields = {Award.FirstField, Award.SecondField, Award.ThridField};
  QStringList parts;
  for (int level = 0; level < fields.size() && !fields[level].isEmpty(); ++level) {
    QStringList values;
    for (const QStringList& keys : KeyRows) {
      if (level < keys.size() && !values.contains(keys[level])) {
        values << keys[level];
      }
    }
    const bool bigWWLoc = level == 0 && fields[0] == QLatin1String("BigWWLoc");
    parts << LevelCondition(bigWWLoc ? QStringLiteral("WWLoc") : fields[level], bigWWLoc, values);
  }
  const bool bandColumn = ByBands && !Column.isEmpty();
  const bool modeColumn = !ByBands && !Column.isEmpty();
  parts << QStringLiteral("BandADIF IN (") + Quoted(bandColumn ? Column : Filter.Bands) + QLatin1Char(')');
  parts << QStringLiteral("Mode IN (") + Quoted(modeColumn ? Column : Filter.Modes) + QLatin1Char(')');
  return FieldTagsSelectTemplate + QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND ")) +
         LiteralDatePeriodSQL(Filter.Period);
}

namespace {

QString CountryHint(const TCountryData& Data)
{
  return DXInfoHintText(DXInfoHintValuesOf(Data));
}

}  // namespace

QString AwardCriteriaHint(const QString& Field, const QString& Value, const TNameLookup& IOTADescription)
{
  TCountryData data;
  ClearCountryData(data);
  if (Field == QLatin1String("Country")) {
    GetCountryDataByMainPrefix(Value.toUpper(), data);
    return CountryHint(data);
  }
  if (Field == QLatin1String("P150C")) {
    GetCountryDataByP150C(Value.toUpper(), data);
    return CountryHint(data);
  }
  if (Field == QLatin1String("IOTA")) {
    return Value + QStringLiteral("\r\n") + (IOTADescription ? IOTADescription(Value) : QString());
  }
  return QString();
}
