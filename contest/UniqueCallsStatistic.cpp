#include "contest/UniqueCallsStatistic.h"

#include <cmath>

TCrosstab UniqueCallsTable(TSqlConnection& Connection, const TLogCountsChoice& Choice)
{
  return LogCountsCrosstab(Connection, Choice, QStringLiteral("Call"), QStringLiteral("BandADIF"), Choice.Bands);
}

QString UniqueCallMark(const QString& Cell)
{
  const TWkdCfmCount count = ReadCountsCell(Cell);
  if (Cell.isEmpty()) {
    return QString();
  }
  if (count.Confirmed >= 1) {
    return QStringLiteral("C");
  }
  return count.Worked >= 1 ? QStringLiteral("W") : QString();
}

QString UniqueCallHint(const QString& Cell)
{
  const TWkdCfmCount count = ReadCountsCell(Cell);
  return QStringLiteral("Wkd: %1\nCfm: %2").arg(count.Worked).arg(count.Confirmed);
}

QString UniqueCallsCaption(int Calls, const QStringList& Modes, const TDatePeriod& Period)
{
  // A long mode list would make the title unreadable: the first few name it.
  constexpr qsizetype NamedModes = 3;
  const QString modes = Modes.size() <= NamedModes + 1
                            ? Modes.join(QLatin1Char(','))
                            : Modes.first(NamedModes).join(QLatin1Char(',')) +
                                  QStringLiteral(" and %1 more").arg(Modes.size() - NamedModes);
  return QStringLiteral("Calls = %1 (%2)").arg(Calls).arg(modes) + Period.GetString();
}

TFindDateFilter FindDateFilterOf(const TDatePeriod& Period, double Today)
{
  TFindDateFilter filter;
  filter.UseTime = Period.UseFrom() || Period.UseTo();
  if (filter.UseTime) {
    filter.FromDate = Period.UseFrom() ? std::floor(Period.FromDate()) : 0;
    // The end of the upper day, as the find panel's time edit holds it.
    filter.ToDate = std::floor(Period.UseTo() ? Period.ToDate() : Today) + 0.99999999;
  }
  return filter;
}
