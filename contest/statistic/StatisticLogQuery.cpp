#include "contest/statistic/StatisticLogQuery.h"

#include "Utils/IniFile.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "contest/statistic/QSLStatusKinds.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"

namespace {

QStringList AllReceivedColumns()
{
  QStringList columns;
  for (const TQSLKind& kind : ReceivedQSLKinds) {
    columns << QLatin1String(kind.Column);
  }
  return columns;
}

// The counting columns, checked against the known ones so that no other text
// reaches the statement.
QStringList CheckedReceivedColumns(const QStringList& Columns)
{
  const QStringList known = AllReceivedColumns();
  if (Columns.isEmpty()) {
    return known;
  }
  for (const QString& column : Columns) {
    if (!known.contains(column)) {
      throw TSqlError(QStringLiteral("Unknown QSL column: ") + column, 1);
    }
  }
  return Columns;
}

bool IsKnownCountryKey(const QString& Key)
{
  if (!StatisticP150C()) {
    return IsKnownMainPrefix(Key);
  }
  TCountryData data;
  GetCountryDataByP150C(Key, data);
  return !data.MainPref.isEmpty();
}

// Rows that store the statistics, also under the names of older versions,
// are not QSOs (Call compares without case).
QString QSORowsCondition()
{
  return QStringLiteral(" WHERE (Call IS NULL OR Call NOT IN (") + StatisticRowCallsSQL() + QStringLiteral("))");
}

TSqlStatement PrepareLogQuery(const TStatistic& Statistic, TSqlConnection& Connection, const QString& Columns,
                              const QString& LogName)
{
  const QString sql = QStringLiteral("SELECT DISTINCT ") + Columns + QStringLiteral(" FROM ") + QuoteSqlName(LogName) +
                      QSORowsCondition() + Statistic.DatePeriod.AddDatePeriodSQL(QStringLiteral("AND"), QString());
  TSqlStatement statement = Connection.Prepare(sql);
  Statistic.DatePeriod.SetDatePeriodParameters(statement, QString());
  return statement;
}

// Reads the rows, handing each to AddRow; stops when Step says so.
int ReadRows(TSqlStatement& Statement, const TStatisticLogOptions& Options,
             const std::function<void(TSqlStatement&)>& AddRow)
{
  int rows = 0;
  while (Statement.Step()) {
    ++rows;
    AddRow(Statement);
    if (Options.Step && !Options.Step()) {
      break;
    }
  }
  return rows;
}

int AddCountryRows(TStatistic& Statistic, TSqlConnection& Connection, const QString& LogName,
                   const TStatisticLogOptions& Options)
{
  const QStringList qslColumns = CheckedReceivedColumns(Options.ReceivedQSLColumns);
  const QString columns = QStringLiteral("Country, P150C, BandADIF, Mode, ") + qslColumns.join(QStringLiteral(", "));
  TSqlStatement statement = PrepareLogQuery(Statistic, Connection, columns, LogName);
  const bool byP150C = StatisticP150C();
  const auto isKnown = Options.IsKnownCountry ? Options.IsKnownCountry : IsKnownCountryKey;
  return ReadRows(statement, Options, [&](TSqlStatement& Row) {
    const QString key = Row.ColumnText(byP150C ? 1 : 0);
    if (key.isEmpty() || !isKnown(key)) {
      return;
    }
    bool confirmed = false;
    for (int column = 4; column < Row.ColumnCount() && !confirmed; ++column) {
      confirmed = Row.ColumnInt64(column) != 0;
    }
    Statistic.Add(key, Row.ColumnText(2), -1, confirmed, Row.ColumnText(3));
  });
}

int AddDupeRows(TStatistic& Statistic, TSqlConnection& Connection, const QString& LogName,
                const TStatisticLogOptions& Options)
{
  TSqlStatement statement = PrepareLogQuery(Statistic, Connection, QStringLiteral("Call, BandADIF, Mode"), LogName);
  return ReadRows(statement, Options, [&](TSqlStatement& Row) {
    Statistic.Add(Row.ColumnText(0), Row.ColumnText(1), -1, false, Row.ColumnText(2));
  });
}

}  // namespace

QStringList ReceivedQSLColumns(const TQZIniFile& MainSettings)
{
  const auto counted = ReadQSLKinds(&MainSettings, ReceivedQSLKinds);
  QStringList columns;
  for (size_t i = 0; i < counted.size(); ++i) {
    if (counted[i]) {
      columns << QLatin1String(ReceivedQSLKinds[i].Column);
    }
  }
  return columns.isEmpty() ? AllReceivedColumns() : columns;
}

int AddLogToStatistic(TStatistic& Statistic, TSqlConnection& Connection, const QString& LogName,
                      const TStatisticLogOptions& Options)
{
  if (!IsValidSqlName(LogName)) {
    throw TSqlError(QStringLiteral("Invalid log name: ") + LogName, 1);
  }
  if (Statistic.ID == CountryStatisticID) {
    return AddCountryRows(Statistic, Connection, LogName, Options);
  }
  return AddDupeRows(Statistic, Connection, LogName, Options);
}
