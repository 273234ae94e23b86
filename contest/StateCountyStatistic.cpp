#include "contest/StateCountyStatistic.h"

#include "platform/SqliteDatabase.h"

namespace {

const QStringList AreaColumns = {QStringLiteral("Country"), QStringLiteral("State"), QStringLiteral("County")};

// Any QSO of the area, on Band when one is given.
bool AnyRow(TSqlConnection& Log, const QString& LogTable, const QStringList& Keys, const QString* Band)
{
  QStringList conditions;
  for (int i = 0; i < Keys.size() && i < AreaColumns.size(); ++i) {
    conditions << AreaColumns[i] + QStringLiteral(" = ?");
  }
  if (Band != nullptr) {
    conditions << QStringLiteral("BandADIF = ?");
  }
  TSqlStatement select =
      Log.Prepare(QStringLiteral("SELECT 1 FROM ") + QuoteSqlName(LogTable) + QStringLiteral(" WHERE ") +
                  conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1"));
  int index = 1;
  for (int i = 0; i < Keys.size() && i < AreaColumns.size(); ++i) {
    select.Bind(index++, Keys[i]);
  }
  if (Band != nullptr) {
    select.Bind(index, *Band);
  }
  return select.Step();
}

}  // namespace

TAreaNeed GetAreaNeed(TSqlConnection& Log, const QString& LogTable, const QStringList& Keys, const QString& Band)
{
  if (!AnyRow(Log, LogTable, Keys, nullptr)) {
    return anNeedAnyBand;
  }
  return AnyRow(Log, LogTable, Keys, &Band) ? anNotNeeded : anNeedOnBand;
}

TAreaLabel AreaNeedLabel(const QString& Title, TAreaNeed Need, const QString& Band)
{
  switch (Need) {
    case anNeedAnyBand:
      return {Title + QStringLiteral(": Need on any B/M"), QColor(Qt::red), true};
    case anNeedOnBand:
      return {Title + QStringLiteral(": Need on ") + Band, QColor(Qt::darkGreen), true};
    case anNotNeeded:
      break;
  }
  return {Title + QStringLiteral(": Not need on ") + Band, QColor(Qt::black), false};
}

TAreaLabel PlainAreaLabel(const QString& Title)
{
  return {Title + QLatin1Char(':'), QColor(Qt::black), false};
}

TAreaLabel AreaStatusLabel(TSqlConnection& Log, const QString& LogTable, const QString& Title, const QStringList& Keys,
                           const QString& Band)
{
  if (Keys.contains(QString())) {
    return PlainAreaLabel(Title);
  }
  return AreaNeedLabel(Title, GetAreaNeed(Log, LogTable, Keys, Band), Band);
}
