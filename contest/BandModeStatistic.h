#pragma once
// The band/mode statistic: per band (in frequency order) and per log mode or
// DXCC mode group, the QSOs worked and confirmed, with a total per band and
// per column. Runs on the caller's connection and thread; reads the log only.

#include "contest/AwardCrosstab.h"

#include <optional>

// How a pair is shown: "W/C", "W" or "C".
enum TStatisticCellFormat { sfWkdCfm, sfWkd, sfCfm };
QString FormatCounts(const TWkdCfmCount& Count, TStatisticCellFormat Format);

struct TBandModeRow {
  QString Band;
  double BandType = 0;                         // the band in MHz, the sort key
  QVector<std::optional<TWkdCfmCount>> Cells;  // empty where nothing was counted
  TWkdCfmCount Total;
};

struct TBandModeStatistic {
  QStringList Columns;
  QVector<TBandModeRow> Rows;
  QVector<TWkdCfmCount> ColumnTotals;
  TWkdCfmCount Total;
};

// The statistic of Choice. Without Groups the columns are Choice.Modes; with
// Groups (DXCC mode groups, Choice.Modes holding their log modes) the modes
// are summed into CW, PHONE and DIGITAL and the columns are Groups; other
// groups count nowhere.
TBandModeStatistic BandModeStatistic(TSqlConnection& Connection, const TLogCountsChoice& Choice,
                                     const QStringList& Groups = {});
