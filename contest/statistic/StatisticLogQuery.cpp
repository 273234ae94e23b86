#include "contest/statistic/StatisticLogQuery.h"

#include "Utils/IniFile.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "contest/statistic/QSLStatusKinds.h"
#include "platform/SqliteDatabase.h"
#include "refdata/CountryLookup.h"

#include <limits>
#include <vector>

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

// Whether a country key (main prefix, or P150C code when StatisticP150C() is
// on) names an entity of the loaded country tables; rows with an unknown key
// are not counted.
bool IsKnownCountryKey(const QString& Key)
{
  if (!StatisticP150C()) {
    return IsKnownMainPrefix(Key);
  }
  TCountryData data;
  GetCountryDataByP150C(Key, data);
  return !data.MainPref.isEmpty();
}

QString CheckedLogTable(const QString& LogName)
{
  if (!IsValidSqlName(LogName)) {
    throw TSqlError(QStringLiteral("Invalid log name: ") + LogName, 1);
  }
  return QuoteSqlName(LogName);
}

// Rows that store the statistics, also under the names of older versions,
// are not QSOs (Call compares without case).
QString QSORowsCondition()
{
  return QStringLiteral(" WHERE (Call IS NULL OR Call NOT IN (") + StatisticRowCallsSQL() + QStringLiteral("))");
}

// The rows come in one statement, or, with RowsPerRead, in runs of that many
// by KeyField: each run ends its read, so a long count never keeps the log's
// writers waiting. A statistic counts a repeated row once, so both give the
// same statistic. KeyField then comes first, before Columns.
class TLogRows {
public:
  TLogRows(const TStatistic& Statistic, TSqlConnection& Connection, const QString& Columns, const QString& LogName,
           int RowsPerRead)
      : FStatistic(Statistic), FRowsPerRead(RowsPerRead)
  {
    QString sql = (RowsPerRead > 0 ? QStringLiteral("SELECT KeyField, ") : QStringLiteral("SELECT DISTINCT ")) +
                  Columns + QStringLiteral(" FROM ") + QuoteSqlName(LogName) + QSORowsCondition() +
                  Statistic.DatePeriod.AddDatePeriodSQL(QStringLiteral("AND"), QString());
    if (RowsPerRead > 0) {
      sql += QStringLiteral(" AND KeyField > :Last ORDER BY KeyField LIMIT ") + QString::number(RowsPerRead);
    }
    FStatement = Connection.Prepare(sql);
    Rewind();
  }
  // The first column of Columns.
  int First() const { return FRowsPerRead > 0 ? 1 : 0; }
  TSqlStatement& Row() { return FStatement; }
  bool Next()
  {
    if (FStatement.Step()) {
      ++FInRun;
      if (FRowsPerRead > 0) {
        FLast = FStatement.ColumnInt64(0);
      }
      return true;
    }
    if (FRowsPerRead == 0 || FInRun < FRowsPerRead) {
      return false;
    }
    Rewind();
    return Next();
  }

private:
  void Rewind()
  {
    FStatement.Reset();
    FStatistic.DatePeriod.SetDatePeriodParameters(FStatement, QString());
    if (FRowsPerRead > 0) {
      FStatement.Bind(QStringLiteral(":Last"), FLast);
    }
    FInRun = 0;
  }

  const TStatistic& FStatistic;
  int FRowsPerRead;
  TSqlStatement FStatement;
  qint64 FLast = std::numeric_limits<qint64>::min();
  int FInRun = 0;
};

// Reads the rows, handing each to AddRow; stops when Step says so.
int ReadRows(TLogRows& Rows, const TStatisticLogOptions& Options,
             const std::function<void(TSqlStatement&, int)>& AddRow)
{
  int rows = 0;
  while (Rows.Next()) {
    ++rows;
    AddRow(Rows.Row(), Rows.First());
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
  TLogRows rows(Statistic, Connection, columns, LogName, Options.RowsPerRead);
  const bool byP150C = StatisticP150C();
  return ReadRows(rows, Options, [&](TSqlStatement& Row, int First) {
    const QString key = Row.ColumnText(First + (byP150C ? 1 : 0));
    if (key.isEmpty() || !IsKnownCountryKey(key)) {
      return;
    }
    bool confirmed = false;
    for (int column = First + 4; column < Row.ColumnCount() && !confirmed; ++column) {
      confirmed = Row.ColumnInt64(column) != 0;
    }
    Statistic.Add(key, Row.ColumnText(First + 2), -1, confirmed, Row.ColumnText(First + 3));
  });
}

int AddDupeRows(TStatistic& Statistic, TSqlConnection& Connection, const QString& LogName,
                const TStatisticLogOptions& Options)
{
  TLogRows rows(Statistic, Connection, QStringLiteral("Call, BandADIF, Mode"), LogName, Options.RowsPerRead);
  return ReadRows(rows, Options, [&](TSqlStatement& Row, int First) {
    Statistic.Add(Row.ColumnText(First), Row.ColumnText(First + 1), -1, false, Row.ColumnText(First + 2));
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

QByteArray ReadStoredStatisticText(TSqlConnection& Connection, const QString& LogName, const QString& Name)
{
  TSqlStatement select = Connection.Prepare(QStringLiteral("SELECT Address FROM ") + CheckedLogTable(LogName) +
                                            QStringLiteral(" WHERE Call = ?"));
  select.Bind(1, Name);
  std::vector<QByteArray> texts;
  while (select.Step()) {
    texts.push_back(select.ColumnBlob(0));
  }
  return texts.size() == 1 ? texts.front() : QByteArray();
}

void DeleteStoredStatisticRows(TSqlConnection& Connection, const QString& LogName, const QString& Name)
{
  TSqlStatement remove =
      Connection.Prepare(QStringLiteral("DELETE FROM ") + CheckedLogTable(LogName) + QStringLiteral(" WHERE Call = ?"));
  remove.Bind(1, Name);
  remove.Execute();
}

QByteArray TakeStoredStatisticText(TSqlConnection& Connection, const QString& LogName, const QString& Name, bool Keep)
{
  if (Keep) {
    return ReadStoredStatisticText(Connection, LogName, Name);
  }
  // Read and deleted at once: no writer comes in between.
  TSqlTransaction transaction(Connection);
  QByteArray text = ReadStoredStatisticText(Connection, LogName, Name);
  DeleteStoredStatisticRows(Connection, LogName, Name);
  transaction.Commit();
  return text;
}
