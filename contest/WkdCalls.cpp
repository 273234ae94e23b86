#include "contest/WkdCalls.h"

#include "contest/AwardCrosstab.h"
#include "platform/SqliteDatabase.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

QStringList ParseCallsList(const QString& Text)
{
  QStringList calls;
  for (const QString& line : Text.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
    if (!line.trimmed().isEmpty()) {
      calls << line.trimmed();
    }
  }
  calls.sort();
  calls.removeDuplicates();
  return calls;
}

QString WkdCallsSlotName(const QString& Band, const QString& Mode)
{
  return Band + QLatin1Char('_') + Mode;
}

QString WkdCallsSlotTitle(const QString& Band, const QString& Mode)
{
  QString mode = Mode;
  if (mode == QLatin1String("PHONE")) {
    mode = QStringLiteral("PH");
  } else if (mode == QLatin1String("DIGITAL")) {
    mode = QStringLiteral("DIG");
  }
  return Band + QLatin1Char('\n') + mode;
}

namespace {

// The list as the temporary table WkdCallsList of the connection, filled by
// one statement from the list bound as a JSON array: no transaction, so the
// reader never takes the log file's write lock.
void FillCallsTable(TSqlConnection& Log, const QStringList& Calls)
{
  Log.Execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS WkdCallsList (Call TEXT PRIMARY KEY)"));
  Log.Execute(QStringLiteral("DELETE FROM temp.WkdCallsList"));
  TSqlStatement insert =
      Log.Prepare(QStringLiteral("INSERT OR IGNORE INTO temp.WkdCallsList SELECT value FROM json_each(?)"));
  insert.Bind(1, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(Calls)).toJson(QJsonDocument::Compact)));
  insert.Execute();
}

}  // namespace

TWkdCallsTable BuildWkdCallsTable(TSqlConnection& Log, const QString& LogTable, const QStringList& Calls,
                                  const QStringList& Bands, const QStringList& Modes, TModeType ModeType,
                                  const TDatePeriod& Period)
{
  TWkdCallsTable table;
  table.Calls = Calls;
  QHash<QString, int> slotOf;
  for (const QString& band : Bands) {
    for (const QString& mode : Modes) {
      slotOf.insert(WkdCallsSlotName(band, mode), table.Slots.size());
      table.Slots << WkdCallsSlotName(band, mode);
    }
  }
  table.Worked = QVector<QVector<bool>>(Calls.size(), QVector<bool>(table.Slots.size()));
  table.SlotCounts = QVector<int>(table.Slots.size());
  QHash<QString, int> rowOf;
  for (int i = 0; i < Calls.size(); ++i) {
    rowOf.insert(Calls[i], i);
  }
  QStringList logModes = Modes;
  if (ModeType == mtLogModeFromDXCCMode) {
    logModes.clear();
    for (const QString& group : Modes) {
      logModes << GetModeListForModeDXCC(group, QStringLiteral(","), false).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
  }
  FillCallsTable(Log, Calls);
  TCrosstabQuery binds;
  const QString sql = QStringLiteral("SELECT L.Call, L.BandADIF, L.Mode FROM ") + QuoteSqlName(LogTable) +
                      QStringLiteral(" AS L JOIN temp.WkdCallsList AS W ON W.Call = L.Call WHERE ") +
                      BoundInList(binds, QStringLiteral("L.BandADIF"), QStringLiteral("Band"), Bands) +
                      QStringLiteral(" AND ") +
                      BoundInList(binds, QStringLiteral("L.Mode"), QStringLiteral("Mode"), logModes) +
                      Period.AddDatePeriodSQL(QStringLiteral("AND"), QString());
  TSqlStatement select = Log.Prepare(sql);
  for (auto bind = binds.Binds.cbegin(); bind != binds.Binds.cend(); ++bind) {
    select.Bind(bind.key(), bind.value());
  }
  Period.SetDatePeriodParameters(select, QString());
  while (select.Step()) {
    const int row = rowOf.value(select.ColumnText(0), -1);
    const QString mode = ModeType == mtLogModeFromDXCCMode ? GetModeDXCC(select.ColumnText(2)) : select.ColumnText(2);
    const int slot = slotOf.value(WkdCallsSlotName(select.ColumnText(1), mode), -1);
    if (row >= 0 && slot >= 0) {
      table.Worked[row][slot] = true;
    }
  }
  select = TSqlStatement();
  // The temporary table lives only for this query.
  Log.Execute(QStringLiteral("DELETE FROM temp.WkdCallsList"));
  for (const QVector<bool>& row : table.Worked) {
    for (int slot = 0; slot < row.size(); ++slot) {
      table.SlotCounts[slot] += row[slot];
    }
  }
  for (int count : table.SlotCounts) {
    table.Total += count;
  }
  return table;
}
