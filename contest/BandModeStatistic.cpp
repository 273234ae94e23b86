#include "contest/BandModeStatistic.h"

#include "station/bandplan/BandModeFunctionUnit.h"

#include <algorithm>

namespace {

const QStringList CountedGroups = {QStringLiteral("CW"), QStringLiteral("PHONE"), QStringLiteral("DIGITAL")};

void Add(TWkdCfmCount& Sum, const TWkdCfmCount& Count)
{
  Sum.Worked += Count.Worked;
  Sum.Confirmed += Count.Confirmed;
}

// Each log mode's column of a result row, or the counted groups' sums.
QVector<std::optional<TWkdCfmCount>> RowCells(const QStringList& Modes, const QStringList& Cells,
                                              const QStringList& Groups)
{
  QVector<std::optional<TWkdCfmCount>> result(Groups.isEmpty() ? Modes.size() : Groups.size());
  for (int i = 0; i < Modes.size(); ++i) {
    if (Cells[i].isEmpty()) {
      continue;
    }
    int column = i;
    if (!Groups.isEmpty()) {
      const QString group = GetModeDXCC(Modes[i]);
      column = CountedGroups.contains(group) ? int(Groups.indexOf(group)) : -1;
    }
    if (column >= 0) {
      TWkdCfmCount& cell = result[column].emplace(result[column].value_or(TWkdCfmCount()));
      Add(cell, ReadCountsCell(Cells[i]));
    }
  }
  return result;
}

}  // namespace

QString FormatCounts(const TWkdCfmCount& Count, TStatisticCellFormat Format)
{
  switch (Format) {
    case sfWkd:
      return QString::number(Count.Worked);
    case sfCfm:
      return QString::number(Count.Confirmed);
    case sfWkdCfm:
      break;
  }
  return QStringLiteral("%1/%2").arg(Count.Worked).arg(Count.Confirmed);
}

TBandModeStatistic BandModeStatistic(TSqlConnection& Connection, const TLogCountsChoice& Choice,
                                     const QStringList& Groups)
{
  const TCrosstab table =
      LogCountsCrosstab(Connection, Choice, QStringLiteral("BandADIF"), QStringLiteral("Mode"), Choice.Modes);
  TBandModeStatistic statistic;
  statistic.Columns = Groups.isEmpty() ? Choice.Modes : Groups;
  statistic.ColumnTotals.resize(statistic.Columns.size());
  for (int i = 0; i < table.Keys.size(); ++i) {
    TBandModeRow row;
    row.Band = table.Keys[i].first();
    row.BandType = GetBandFromBandADIF(row.Band);
    row.Cells = RowCells(table.Columns, table.Cells[i], Groups);
    for (int column = 0; column < row.Cells.size(); ++column) {
      if (row.Cells[column]) {
        Add(row.Total, *row.Cells[column]);
        Add(statistic.ColumnTotals[column], *row.Cells[column]);
      }
    }
    Add(statistic.Total, row.Total);
    statistic.Rows << row;
  }
  std::stable_sort(statistic.Rows.begin(), statistic.Rows.end(),
                   [](const TBandModeRow& A, const TBandModeRow& B) { return A.BandType < B.BandType; });
  return statistic;
}
